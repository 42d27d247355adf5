#pragma once
// Elevation grids for the grid tests: synthetic grids written as EHdr pairs (".bil" and ".hdr") and
// turned into elevation files by the raster map tool, the Andorra window of the fixtures, and the
// samples of a ".bil" as the tests' own reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/maps/elevation/dem.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace dem_test {

inline std::string const kVentana = std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_ehdr.bil";
inline constexpr int kVentanaColumnas = 360;
inline constexpr int kVentanaFilas = 300;

inline std::string Ruta(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }

// The shipped datums and the projection catalogue's built-in projections, as the program starts with.
inline void Carga_Catalogos() {
  quorv_test::Carga_Datums_Del_Programa();
  quorv_test::NewTempSubdir("projections");
  DString error;
  ASSERT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
}

// The tool's exit code; its messages go to "make_rmap.err".
inline int Make_Rmap(std::string const& argumentos) {
  return quorv_test::RunCommand(std::string(QUORV_BIN_DIR) + "/make_rmap " + argumentos + " 2>" +
                                Ruta("make_rmap.err"));
}

// What a command prints on its standard output, through a file of the test's folder.
inline std::string Salida(std::string const& orden) {
  std::string const fichero = Ruta("salida.txt");
  quorv_test::RunCommand(orden + " > " + fichero);
  return quorv_test::ReadFileBytes(fichero);
}

// A synthetic grid: samples row by row from the top, with the geometry of its header.
struct Rejilla {
  int columnas = 0;
  int filas = 0;
  std::vector<int16_t> muestras;
  double ulx = 400000.0;
  double uly = 4700000.0;
  double paso = 30.0;
  int16_t Muestra(int c, int r) const { return muestras[static_cast<size_t>(r) * columnas + c]; }
  int16_t& Muestra(int c, int r) { return muestras[static_cast<size_t>(r) * columnas + c]; }
  // The projected position of fractional cell (col, row).
  double X(double col) const { return ulx + col * paso; }
  double Y(double row) const { return uly - row * paso; }
};

inline Rejilla Hace_Rejilla(int columnas, int filas, std::function<int(int, int)> const& z) {
  Rejilla g;
  g.columnas = columnas;
  g.filas = filas;
  g.muestras.resize(static_cast<size_t>(columnas) * filas);
  for (int r = 0; r < filas; ++r)
    for (int c = 0; c < columnas; ++c) g.Muestra(c, r) = static_cast<int16_t>(z(c, r));
  return g;
}

// The grid as an EHdr pair `nombre`.bil and `nombre`.hdr, little-endian as GDAL writes on this
// machine; answers the ".bil" path.
inline std::string Escribe_Ehdr(Rejilla const& g, std::string const& nombre) {
  std::string datos;
  for (int16_t v : g.muestras) {
    auto const u = static_cast<uint16_t>(v);
    datos.push_back(static_cast<char>(u & 0xFF));
    datos.push_back(static_cast<char>(u >> 8));
  }
  char cabecera[1024];
  std::snprintf(cabecera, sizeof cabecera,
                "BYTEORDER      I\nLAYOUT         BIL\nNROWS          %d\nNCOLS          %d\nNBANDS         1\n"
                "NBITS          16\nBANDROWBYTES   %d\nTOTALROWBYTES  %d\nPIXELTYPE      SIGNEDINT\n"
                "ULXMAP         %.15g\nULYMAP         %.15g\nXDIM           %.15g\nYDIM           %.15g\n"
                "NODATA         -32768\n",
                g.filas, g.columnas, 2 * g.columnas, 2 * g.columnas, g.ulx, g.uly, g.paso, g.paso);
  std::string const bil = Ruta(nombre + ".bil");
  EXPECT_TRUE(quorv_test::WriteFileBytes(bil, datos));
  EXPECT_TRUE(quorv_test::WriteFileBytes(Ruta(nombre + ".hdr"), cabecera));
  return bil;
}

// An elevation file made by the tool from a ".bil"; "--projection UTM --zone 31" suits the synthetic
// grids.
inline std::string Hace_Qdem(std::string const& bil, std::string const& nombre, std::string const& opciones) {
  std::string const qdem = Ruta(nombre + ".qdem");
  EXPECT_EQ(Make_Rmap(bil + " " + qdem + " " + opciones), 0) << quorv_test::ReadFileBytes(Ruta("make_rmap.err"));
  return qdem;
}

inline constexpr char kUtm[] = "--projection UTM --zone 31 --cell 128x128 --encoding 9";

// The samples of a little-endian ".bil", row by row from the top.
inline std::vector<int16_t> Muestras_Bil(std::string const& bil) {
  std::string const datos = quorv_test::ReadFileBytes(bil);
  std::vector<int16_t> v(datos.size() / 2);
  for (size_t i = 0; i < v.size(); ++i)
    v[i] = static_cast<int16_t>(static_cast<uint8_t>(datos[2 * i]) | static_cast<uint8_t>(datos[2 * i + 1]) << 8);
  return v;
}

// 1000 random points of the Andorra window, drawn from `semilla`, each with data in all four samples
// around it so that a bilinear altitude exists; (x, y) in degrees from the window's corner
// (`left`, `top`), whose cells are 1/1200 degree.
inline std::vector<std::pair<double, double>> Puntos_Con_Datos(double left, double top, unsigned semilla) {
  std::vector<int16_t> const muestras = Muestras_Bil(kVentana);
  int const w = kVentanaColumnas, h = kVentanaFilas;
  auto muestra = [&](int c, int r) { return muestras[static_cast<size_t>(r) * w + c]; };
  std::mt19937 azar(semilla);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::pair<double, double>> puntos;
  while (puntos.size() < 1000) {
    double const col = u(azar) * (w - 1), row = u(azar) * (h - 1);
    int const c = static_cast<int>(col), r = static_cast<int>(row);
    if (muestra(c, r) == -32768 || muestra(c + 1, r) == -32768 || muestra(c, r + 1) == -32768 ||
        muestra(c + 1, r + 1) == -32768)
      continue;
    puntos.emplace_back(left + col * (1 / 1200.0), top - row * (1 / 1200.0));
  }
  return puntos;
}

// GDAL's bilinear altitudes of the Andorra window at the points, one a line: gdalwarp -r bilinear
// -ot Float32 -of AAIGrid into a 1 x 1 target centred on each point, through GDAL's warp library in
// one process. Needs /usr/bin/python3 with python3-gdal.
inline std::string Alturas_Gdalwarp(std::vector<std::pair<double, double>> const& puntos) {
  std::string lista;
  char linea[64];
  for (auto [x, y] : puntos) {
    std::snprintf(linea, sizeof linea, "%.12f %.12f\n", x, y);
    lista += linea;
  }
  quorv_test::WriteFileBytes(Ruta("puntos.txt"), lista);
  std::string const programa =
      "from osgeo import gdal\n"
      "import sys\n"
      "gdal.UseExceptions()\n"
      "ds = gdal.Open(sys.argv[1])\n"
      "e = 1e-7\n"
      "for l in open(sys.argv[2]):\n"
      "    x, y = map(float, l.split())\n"
      "    r = gdal.Warp('/vsimem/p.asc', ds, format='AAIGrid', outputType=gdal.GDT_Float32,\n"
      "                  outputBounds=(x - e, y - e, x + e, y + e), width=1, height=1, resampleAlg='bilinear')\n"
      "    print(repr(float(r.ReadAsArray()[0][0])))\n"
      "    r = None\n";
  quorv_test::WriteFileBytes(Ruta("warp.py"), programa);
  return Salida("/usr/bin/python3 " + Ruta("warp.py") + " " + kVentana + " " + Ruta("puntos.txt"));
}

inline bool Abre(Tdem& dem, std::string const& ruta, DString& error, bool completo = true) {
  return dem.Open(quorv_test::Nombre(ruta), error, completo);
}

// gdalinfo's geotransform of a grid file (origin x, step x, 0, origin y, 0, step y, negative), and
// its size in cells; needs gdalinfo and /usr/bin/python3.
inline void Geometria_Gdalinfo(std::string const& fichero, double (&gt)[6], int& ancho, int& alto) {
  std::string const salida = Salida("gdalinfo -json " + fichero +
                                    " | /usr/bin/python3 -c 'import json,sys; d=json.load(sys.stdin); "
                                    "print(*d[\"geoTransform\"], *d[\"size\"])'");
  std::istringstream in(salida);
  for (double& v : gt) in >> v;
  in >> ancho >> alto;
  ASSERT_FALSE(in.fail()) << salida;
}

inline std::string Texto(DString const& d) { return d.c_str(); }

// A ".hdr" text read into `dem` from memory.
inline bool Lee_Cabecera(Tdem& dem, std::string const& texto, DString& error) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, texto.data(), static_cast<int>(texto.size()));
  return dem.Read_Header_Text(f, error);
}

// A header case of a table: where it expects an error, the read fails with that message and this gives
// false (the case ends there); otherwise the read must succeed.
inline bool Lee_Cabecera_Como(Tdem& dem, std::string const& texto, char const* error_esperado) {
  DString error;
  bool const leida = Lee_Cabecera(dem, texto, error);
  if (error_esperado != nullptr) {
    EXPECT_FALSE(leida);
    EXPECT_EQ(Texto(error), error_esperado);
    return false;
  }
  EXPECT_TRUE(leida) << Texto(error);
  return leida;
}

}  // namespace dem_test
