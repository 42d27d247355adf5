#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "engine/base/idioma_def_gps.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/datum.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/mapa.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/datums_programa.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

std::string Texto(DString const& d) { return d.c_str(); }

// A 24-bit BMP of the given size, all black: enough for GDAL to open the image a ".map" names.
std::string Bmp(int ancho, int alto) {
  return mapa_test::Bmp(ancho, alto, [](int, int) { return 0u; });
}

std::string Cabecera(char const* imagen, char const* datum, char const* msf) {
  std::string s = "OziExplorer Map Data File Version 2.2\r\nTest\r\n";
  s += imagen;
  s += "\r\n1 ,Map Code,\r\n";
  s += datum;
  s += ",WGS 84,   0.0000,   0.0000,WGS 84\r\n";
  s += msf;
  s += "\r\nReserved 2\r\nMagnetic Variation,,,E\r\n";
  return s;
}

std::string Geo(int n, int px, int py, int lat, double lat_min, int lon, double lon_min) {
  char b[200];
  std::snprintf(b, sizeof b, "Point%02d,xy,%5d,%5d,in, deg,%4d,%8.4f,N,%4d,%8.4f,E, grid,   ,           ,           ,N\r\n",
                n, px, py, lat, lat_min, lon, lon_min);
  return b;
}

std::string Utm(int n, int px, int py, int zona, double e, double no) {
  char b[200];
  std::snprintf(b, sizeof b, "Point%02d,xy,%5d,%5d,in, deg,    ,        ,N,    ,        ,E, grid, %d, %.1f, %.1f,N\r\n", n,
                px, py, zona, e, no);
  return b;
}

char const* const kGeo = "Map Projection,Latitude/Longitude,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
// OziExplorer's own name, the one GDAL needs to see the zone of the points.
char const* const kUtm =
    "Map Projection,(UTM) Universal Transverse Mercator,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";

class OziMap : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    dir = quorv_test::NewTempSubdir(::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  std::string Escribe(char const* nombre, std::string const& texto) {
    std::string const p = dir + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(p, texto));
    return p;
  }
  bool Lee(std::string const& p, TMapa& mapa, DString& error) {
    return mapa.Lee(quorv_test::Nombre(p), error, nullptr);
  }
  std::string dir;
};

// A map of 100 x 100 pixels over one degree, exactly affine.
std::string Geografico(char const* msf = "Reserved 1", int escala = 1) {
  return Cabecera("img.bmp", "WGS 84", msf) + kGeo + Geo(1, 0, 0, 10, 0, 5, 0) +
         Geo(2, 100 * escala, 100 * escala, 9, 0, 6, 0) + Geo(3, 100 * escala, 0, 10, 0, 6, 0) +
         "Projection Setup,,,,,,,,,,\r\n";
}

TEST_F(OziMap, ReadsAGeographicCalibration) {
  Escribe("img.bmp", Bmp(100, 100));
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee(Escribe("geo.map", Geografico()), mapa, error)) << Texto(error);
  EXPECT_EQ(mapa.Projection.Id(), 1);
  EXPECT_EQ(mapa.Calibration.Count(), 3);
  EXPECT_EQ(mapa.Bitmap_Width, 100);
  EXPECT_EQ(mapa.Bitmap_Height, 100);
  EXPECT_EQ(mapa.Fit_Mode, 1);
  EXPECT_TRUE(TStringNomFitx(mapa.Image_File.c_str()).nom_fitx_ext() == std::string("img.bmp"));
  TPuntoCoord c;
  ASSERT_TRUE(mapa.Pixel_To_Coord(vector2D(50, 50), c));
  TPuntoGrados g;
  c.Get_Grados(g);
  EXPECT_NEAR(g.lon, 5.5, 1e-6);
  EXPECT_NEAR(g.lat, 9.5, 1e-6);
}

// The scale factor divides every pixel value; a factor below 0.01 is none.
TEST_F(OziMap, ScaleFactor) {
  struct Caso {
    char const* msf;
    int escala;
  };
  for (Caso const c : {Caso{"MSF,2", 2}, Caso{"MSF,0.001", 1}, Caso{"Reserved 1", 1}}) {
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee(Escribe("msf.map", Geografico(c.msf, c.escala)), mapa, error)) << c.msf << Texto(error);
    ASSERT_TRUE(mapa.Calibration.Exists(1));
    EXPECT_DOUBLE_EQ(mapa.Calibration[1].pixel_x, 100.0) << c.msf;
    EXPECT_EQ(mapa.Bitmap_Width, 100) << c.msf;
  }
}

TEST_F(OziMap, Failures) {
  std::string const un_punto = Cabecera("img.bmp", "WGS 84", "") + kGeo + Geo(1, 0, 0, 10, 0, 5, 0);
  std::string const sin_ozi = "Some Map Data File\r\n" + Geografico().substr(Geografico().find("\r\n") + 2);
  std::string const datum = Cabecera("img.bmp", "Nowhere Datum", "") + kGeo + Geo(1, 0, 0, 10, 0, 5, 0);
  struct Caso {
    std::string texto;
    std::string error;
  };
  Caso const casos[] = {
      {sin_ozi, "This .MAP seems not to be an OziExplorer map file"},
      {un_punto, "Error: Could not read 2 calibration points."},
      {datum, Texto(TIdiomaDefGPS::Formato('E', 56, "", "Unknown datum: ")) + "Nowhere Datum"},
  };
  for (Caso const& c : casos) {
    TMapa mapa(nullptr);
    DString error;
    EXPECT_FALSE(Lee(Escribe("mal.map", c.texto), mapa, error));
    EXPECT_EQ(Texto(error), c.error);
  }
  TMapa mapa(nullptr);
  mapa.Image_File = "x.bmp";
  DString error;
  EXPECT_FALSE(Lee(dir + "/missing.map", mapa, error));
  EXPECT_EQ(Texto(error), "Map file not found.");
  EXPECT_TRUE(mapa.Image_File.IsEmpty());
}

// Three border points in degrees are too few to replace the border; four replace it.
TEST_F(OziMap, BorderInDegrees) {
  std::string const pie = "MMPLL,1, 5.100000, 9.900000\r\nMMPLL,2, 5.900000, 9.900000\r\nMMPLL,3, 5.900000, 9.100000\r\n";
  for (int n : {3, 4}) {
    std::string texto = Geografico() + pie;
    if (n == 4) texto += "MMPLL,4, 5.100000, 9.100000\r\n";
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee(Escribe("borde.map", texto), mapa, error)) << Texto(error);
    ASSERT_EQ(mapa.Main_Polygon.puntos.Count(), 4);
    TPuntoGrados g;
    mapa.Main_Polygon.puntos[0].Get_Grados(g);
    // Three leave the image's own corners as the border.
    EXPECT_NEAR(g.lon, n == 4 ? 5.1 : 5.0, 1e-5) << n;
    EXPECT_NEAR(g.lat, n == 4 ? 9.9 : 10.0, 1e-5) << n;
  }
}

// The size comes from "IWH" and "MMPXY" when present, else from the largest calibration pixel.
TEST_F(OziMap, ImageSize) {
  TMapa sin(nullptr);
  DString error;
  ASSERT_TRUE(Lee(Escribe("a.map", Geografico()), sin, error)) << Texto(error);
  EXPECT_EQ(sin.Bitmap_Width, 100);
  TMapa con(nullptr);
  ASSERT_TRUE(Lee(Escribe("b.map", Geografico() + "MMPXY,1,10,10\r\nIWH,Map Image Width/Height,250,180\r\n"), con,
                  error))
      << Texto(error);
  EXPECT_EQ(con.Bitmap_Width, 250);
  EXPECT_EQ(con.Bitmap_Height, 180);
  EXPECT_EQ(con.Polygon_Is_Clip, 1);
}

// An image on another drive is found by its bare name beside the map file.
TEST_F(OziMap, ImageByBareName) {
  Escribe("img.bmp", Bmp(100, 100));
  std::string texto = Geografico();
  texto.replace(texto.find("img.bmp"), 7, "C:\\Maps\\img.bmp");
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee(Escribe("otra.map", texto), mapa, error)) << Texto(error);
  EXPECT_TRUE(TStringNomFitx(mapa.Image_File.c_str()).Verifica_Existencia_Archivo()) << Texto(mapa.Image_File);
}

// A geographic calibration whose points were placed on a UTM grid: over a wide area the straight
// geographic fit is off by more than 5 % and the map is refitted in UTM; over a small one it stays.
TEST_F(OziMap, WideGeographicCalibrationRefitsInUtm) {
  struct Caso {
    double lado;  // metres per side
    int id;
  };
  for (Caso const c : {Caso{2000000.0, 0}, Caso{2000.0, 1}}) {
    // Pixels are metres east and south of (200 000, 7 000 000) in zone 31 north.
    std::string entrada;
    int const pix[5][2] = {{0, 0}, {1000, 0}, {0, 1000}, {1000, 1000}, {500, 500}};
    for (auto const& p : pix) {
      std::ostringstream l;
      l.precision(3);
      l << std::fixed << 200000.0 + p[0] * c.lado / 1000 << " " << 7000000.0 - p[1] * c.lado / 1000 << "\n";
      entrada += l.str();
    }
    std::string salida;
    std::string const comando = "printf '" + entrada + "' | cs2cs -f %.8f EPSG:32631 EPSG:4326 > '" + dir + "/geo.txt'";
    ASSERT_TRUE(quorv_test::HavePeer("cs2cs"));
    ASSERT_EQ(quorv_test::RunCommand(comando), 0);
    std::istringstream leido(quorv_test::ReadFileBytes(dir + "/geo.txt"));
    std::string texto = Cabecera("img.bmp", "WGS 84", "") + kGeo;
    for (int i = 0; i < 5; ++i) {
      double lat, lon;
      std::string resto;
      leido >> lat >> lon;
      std::getline(leido, resto);
      texto += Geo(i + 1, pix[i][0], pix[i][1], static_cast<int>(lat), (lat - static_cast<int>(lat)) * 60,
                   static_cast<int>(lon), (lon - static_cast<int>(lon)) * 60);
    }
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee(Escribe("ancho.map", texto), mapa, error)) << Texto(error);
    EXPECT_EQ(mapa.Projection.Id(), c.id) << c.lado;
  }
}

// The map's ground at pixel positions, against GDAL's reading of the same file.
TEST_F(OziMap, MatchesGdal) {
  ASSERT_TRUE(quorv_test::HavePeer("gdalinfo"));
  struct Caso {
    char const* nombre;
    std::string texto;
    int ancho;
    char const* datum;
    int zona;
    // GDAL's name of the datum in its coordinate system.
    char const* datum_gdal;
    // Metres (or degrees) between the two fits: 1e-6 where the points are exactly affine.
    double tolerancia;
  };
  Caso const casos[] = {
      {"geo", Geografico(), 100, "WGS 84", 0, "World Geodetic System 1984", 1e-6},
      {"utm2", Cabecera("C:\\Maps\\img.bmp", "WGS 84", "MSF,2") + kUtm + Utm(1, 0, 0, 31, 500000, 4600000) +
                   Utm(2, 400, 0, 31, 502000, 4600000) + Utm(3, 0, 400, 31, 500000, 4598000) +
                   "Projection Setup,,,,,,,,,,\r\nIWH,Map Image Width/Height,400,400\r\n",
       200, "WGS 84", 31, "World Geodetic System 1984", 1e-6},
      {"ed50", Cabecera("img.bmp", "European 1950", "") + kUtm + Utm(1, 0, 0, 30, 440000, 4470000) +
                   Utm(2, 200, 0, 30, 442000, 4470000) + Utm(3, 0, 200, 30, 440000, 4468000) +
                   "Projection Setup,,,,,,,,,,\r\n",
       200, "European 1950", 30, "European Datum 1950", 1e-6},
      // Five points, two of them a few metres off: both least-squares fits, GDAL's from pixels to the
      // ground and ours the other way round, stay within a centimetre of each other over the image.
      {"cinco", Cabecera("img.bmp", "WGS 84", "") + kUtm + Utm(1, 0, 0, 31, 500000, 4600000) +
                    Utm(2, 200, 0, 31, 502003, 4600000) + Utm(3, 0, 200, 31, 500000, 4597998) +
                    Utm(4, 200, 200, 31, 502000, 4598000) + Utm(5, 100, 100, 31, 501000, 4599000) +
                    "Projection Setup,,,,,,,,,,\r\n",
       200, "WGS 84", 31, "World Geodetic System 1984", 0.01},
  };
  for (Caso const& c : casos) {
    Escribe("img.bmp", Bmp(c.ancho, c.ancho));
    // Projected values are in the shown datum; GDAL gives them in the file's.
    *Coord_Settings().datum = Datums_Engine().Find_Datum(c.datum);
    std::string const p = Escribe((std::string(c.nombre) + ".map").c_str(), c.texto);
    TMapa mapa(nullptr);
    DString error;
    ASSERT_TRUE(Lee(p, mapa, error)) << c.nombre << Texto(error);
    std::string const json = dir + "/gdal.json";
    ASSERT_EQ(quorv_test::RunCommand("gdalinfo -json '" + p + "' > '" + json + "'"), 0) << c.nombre;
    std::string const js = quorv_test::ReadFileBytes(json);
    size_t const k = js.find("\"geoTransform\"");
    ASSERT_NE(k, std::string::npos) << c.nombre;
    double gt[6];
    std::string cuerpo = js.substr(js.find('[', k) + 1);
    for (char& ch : cuerpo) {
      if (ch == ',' || ch == '\n') ch = ' ';
    }
    std::istringstream in(cuerpo);
    for (double& v : gt) in >> v;
    double const w = c.ancho;
    for (vector2D const& px : {vector2D(0, 0), vector2D(w, 0), vector2D(0, w), vector2D(w, w), vector2D(w / 2, w / 2)}) {
      vector3D v;
      ASSERT_TRUE(mapa.Pixel_To_Projected(px, v));
      EXPECT_NEAR(v.x, gt[0] + px.x * gt[1] + px.y * gt[2], c.tolerancia) << c.nombre;
      EXPECT_NEAR(v.y, gt[3] + px.x * gt[4] + px.y * gt[5], c.tolerancia) << c.nombre;
    }
    // Both found the image beside the map, whatever folder the file named.
    EXPECT_EQ(Texto(mapa.Image_File), Texto(quorv_test::Nombre(dir + "/img.bmp"))) << c.nombre;
    EXPECT_NE(js.find("\"" + dir + "/img.bmp\""), std::string::npos) << c.nombre;
    // The coordinate system GDAL read from the same file.
    size_t const sistema = js.find("\"coordinateSystem\"");
    ASSERT_NE(sistema, std::string::npos) << c.nombre;
    std::string const wkt = js.substr(sistema, js.find("\"dataAxisToSRSAxisMapping\"", sistema) - sistema);
    EXPECT_NE(wkt.find(std::string("DATUM[\\\"") + c.datum_gdal + "\\\""), std::string::npos) << c.nombre << wkt;
    if (c.zona > 0) {
      EXPECT_EQ(mapa.Projection.Get_Zone() & 0xFF, c.zona) << c.nombre;
      EXPECT_NE(wkt.find("UTM zone " + std::to_string(c.zona) + "N"), std::string::npos) << c.nombre << wkt;
    } else {
      EXPECT_EQ(mapa.Projection.Id(), 1) << c.nombre;
      EXPECT_EQ(wkt.find("PROJCRS"), std::string::npos) << c.nombre << wkt;
    }
    EXPECT_EQ(mapa.Datum, Datums_Engine().Find_Datum(c.datum)) << c.nombre;
  }
  *Coord_Settings().datum = 0;
}

}  // namespace

namespace {

// Grid projections take the point's grid square from the zone word.
TEST_F(OziMap, GridSquarePoints) {
  std::string texto = Cabecera("img.bmp", "WGS 84", "") +
                      "Map Projection,(BNG) British National Grid,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  char const* const puntos[] = {
      "Point01,xy,    0,    0,in, deg,    ,        ,N,    ,        ,E, grid, TQ, 30000, 80000,N\r\n",
      "Point02,xy, 1000,    0,in, deg,    ,        ,N,    ,        ,E, grid, TQ, 40000, 80000,N\r\n",
      "Point03,xy,    0, 1000,in, deg,    ,        ,N,    ,        ,E, grid, TQ, 30000, 70000,N\r\n",
  };
  for (char const* p : puntos) texto += p;
  texto += "Projection Setup,,,,,,,,,,\r\n";
  TMapa mapa(nullptr);
  DString error;
  ASSERT_TRUE(Lee(Escribe("bng.map", texto), mapa, error)) << Texto(error);
  EXPECT_EQ(mapa.Projection.Id(), 6);
  ASSERT_EQ(mapa.Calibration.Count(), 3);
  // The grid position passes through the compact point, good to a few centimetres.
  EXPECT_NEAR(mapa.Calibration[0].proy_x, 530000.0, 0.05);
  EXPECT_NEAR(mapa.Calibration[0].proy_y, 180000.0, 0.05);
  EXPECT_NEAR(mapa.Calibration[2].proy_y, 170000.0, 0.05);
}

}  // namespace
