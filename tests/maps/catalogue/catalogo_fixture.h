#pragma once
// Map folders for the catalogue tests: IMP and OziExplorer maps over BMP images, own raster maps and
// elevation files from the raster map tool, hypermap folders and vector maps through the double, all
// in a folder of the test's own program folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "tests/maps/catalogos_mapas.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace catalogo_test {

namespace fs = std::filesystem;

inline std::string Texto(DString const& d) { return d.c_str(); }

// An IMP map text of a UTM zone 31 image of `ancho` x `alto` pixels: pixel (0, 0) at (e0, n0), `paso`
// metres per pixel, north up; `cabecera` and `mapa` add lines to those sections.
inline std::string Imp(std::string const& imagen, int ancho, int alto, double e0, double n0, double paso,
                       std::string const& cabecera = "", std::string const& mapa = "BitsPerPixel=24\r\n") {
  char b[2048];
  // No image line for an own raster map, whose file is its image.
  std::string const linea_imagen = imagen.empty() ? "" : "Bitmap=" + imagen + "\r\n";
  std::snprintf(b, sizeof b,
                "QuorvGPS MAP File\r\n<Header>\r\nProjection=0,UTM,31,N,\r\nCoordinates=0\r\nDatum=WGS 84\r\n%s"
                "</Header>\r\n<Map>\r\n%sBitmapWidth=%d\r\nBitmapHeight=%d\r\n%s</Map>\r\n<Calibration>\r\n"
                "P0=0,0,31T,%.3f,%.3f\r\nP1=%d,0,31T,%.3f,%.3f\r\nP2=%d,%d,31T,%.3f,%.3f\r\n</Calibration>\r\n",
                cabecera.c_str(), linea_imagen.c_str(), ancho, alto, mapa.c_str(), e0, n0, ancho, e0 + ancho * paso, n0,
                ancho, alto, e0 + ancho * paso, n0 - alto * paso);
  return b;
}

// Every test in its own program folder with a map folder "maps" that "Maps2" names, the index file
// and "borders.dat" beside the program.
class Catalogo : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = quorv_test::Prepara_Mapas();
    mapas = dir + "/maps";
    fs::create_directories(mapas);
    TConfig& config = TConfig::Global();
    config.Maps2 = quorv_test::Nombre(mapas).c_str();
    config.Maps2.Resplit();
    config.Scan_forMaps_Interval = TDifTemps(86400.0);
    config.Scan_forMaps_NextTime = false;
    TTemps ahora;
    ahora.Set_Ahora();
    config.LastTime_Scan_forMaps = ahora;
    Escribe_Bytes(Programa("borders.dat"), "borders");
    fs::remove(Programa("indexmap.dat"));
  }

  static std::string Programa(std::string const& nombre) { return quorv_test::TempDir() + "/" + nombre; }
  std::string Mapa(std::string const& nombre) const { return mapas + "/" + nombre; }
  static TStringNomFitx N(std::string const& ruta) { return quorv_test::Nombre(ruta); }

  static void Escribe_Bytes(std::string const& ruta, std::string const& bytes) {
    fs::create_directories(fs::path(ruta).parent_path());
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, bytes)) << ruta;
  }
  // An IMP map `base`.imp over its image `base`.bmp, 100 x 100 pixels, in the map folder (or below
  // it: the base may hold sub-folders).
  void Imp_Con_Bmp(std::string const& base, double e0, double n0, double paso, std::string const& cabecera = "",
                   std::string const& mapa = "BitsPerPixel=24\r\n") {
    std::string const solo = fs::path(base).filename().string();
    Escribe_Bytes(Mapa(base + ".bmp"), mapa_test::Bmp(100, 100, [](int x, int y) { return (x * 2) << 8 | y; }));
    Escribe_Bytes(Mapa(base + ".imp"), Imp(solo + ".bmp", 100, 100, e0, n0, paso, cabecera, mapa));
  }
  void Ozi_Con_Bmp(std::string const& base, double e0, double n0, double paso) {
    std::string const solo = fs::path(base).filename().string();
    Escribe_Bytes(Mapa(base + ".bmp"), mapa_test::Bmp(100, 100, [](int x, int) { return static_cast<uint32_t>(x); }));
    Escribe_Bytes(Mapa(base + ".map"), mapa_test::Ozi_Utm((solo + ".bmp").c_str(), 100, 100, e0, n0, paso));
  }
  // An own raster map whose calibration is an IMP text naming no image (the file is its image).
  void Rmap(std::string const& base, double e0, double n0, double paso) {
    std::string const bmp = Programa(base + "_fuente.bmp");
    Escribe_Bytes(bmp, mapa_test::Bmp(100, 100, [](int x, int y) { return static_cast<uint32_t>(x + y); }));
    std::string const texto = Programa(base + "_calibracion.imp");
    Escribe_Bytes(texto, Imp("", 100, 100, e0, n0, paso));
    ASSERT_EQ(dem_test::Make_Rmap(bmp + " " + Mapa(base + ".rmap") + " --extra-file " + texto), 0)
        << quorv_test::ReadFileBytes(dem_test::Ruta("make_rmap.err"));
  }
  // An elevation file of a synthetic grid of `paso` metres per cell.
  std::string Qdem(std::string const& base, int columnas, double paso, double ulx = 400000.0) {
    dem_test::Rejilla g = dem_test::Hace_Rejilla(columnas, columnas, [](int c, int r) { return 1000 + c - r; });
    g.paso = paso;
    g.ulx = ulx;
    g.uly = 4600000.0;
    std::string const bil = dem_test::Escribe_Ehdr(g, base);
    std::string const qdem = Mapa(base + ".qdem");
    EXPECT_EQ(dem_test::Make_Rmap(bil + " " + qdem + " " + dem_test::kUtm), 0)
        << quorv_test::ReadFileBytes(dem_test::Ruta("make_rmap.err"));
    return qdem;
  }
  // Moves the file's modification date by that many seconds.
  static void Mueve_Fecha(std::string const& ruta, int segundos) {
    fs::last_write_time(ruta, fs::last_write_time(ruta) + std::chrono::seconds(segundos));
  }

  // The full names of the catalogued maps, in catalogue order.
  static std::vector<std::string> Nombres(TIndiceMapas& c) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < c.Maps.Count(); ++i) v.emplace_back(c.Maps[i].nom.c_str());
    return v;
  }
  static std::vector<std::string> Nombres_Dem(TIndiceMapas& c) {
    std::vector<std::string> v;
    for (int32_t i = 0; i < c.Dems.Count(); ++i) v.emplace_back(c.Dems[i].nom.c_str());
    return v;
  }
  std::string Interno(std::string const& nombre) const { return N(Mapa(nombre)).c_str(); }

  // A point of a map's image (pixels, y down).
  static TPuntoCoord Punto(TMapa& mapa, double x, double y) {
    TPuntoCoord p;
    EXPECT_TRUE(mapa.Pixel_To_Coord(vector2D(x, y), p));
    return p;
  }

  std::string dir;
  std::string mapas;
};

}  // namespace catalogo_test
