#include <gtest/gtest.h>

#include <string>

#include "engine/maps/mapa.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

// The committed sample maps and cut-outs are what the tool makes from the tile, byte for byte.
TEST(MapasAndorra, TheToolMakesTheCommittedMapsAgain) {
  ASSERT_TRUE(quorv_test::HaveProgram("gdaldem")) << "gdaldem (package gdal-bin) is missing";
  ASSERT_TRUE(quorv_test::HaveProgram("gdal_translate")) << "gdal_translate (package gdal-bin) is missing";
  std::string const dir = quorv_test::TempDir();
  std::string const fuente = QUORV_SOURCE_DIR;
  ASSERT_EQ(quorv_test::RunCommand(fuente + "/tools/make_andorra_maps.sh " + std::string(QUORV_BIN_DIR) +
                                   "/make_rmap " + fuente + "/tests/fixtures/srtm/N42E001.hgt.zip " + dir + "/datos " +
                                   dir + "/fix 2>" + dir + "/err"),
            0)
      << quorv_test::ReadFileBytes(dir + "/err");
  struct Par {
    char const* hecho;
    std::string guardado;
  };
  Par const pares[] = {
      {"/datos/Andorra_relieve.rmap", fuente + "/data/maps/Andorra_relieve.rmap"},
      {"/datos/Andorra_relieve_detalle.rmap", fuente + "/data/maps/Andorra_relieve_detalle.rmap"},
      {"/fix/andorra_relieve_corte.rmap", std::string(QUORV_FIXTURES_DIR) + "/maps/andorra_relieve_corte.rmap"},
      {"/fix/andorra_relieve_detalle_corte.rmap",
       std::string(QUORV_FIXTURES_DIR) + "/maps/andorra_relieve_detalle_corte.rmap"},
  };
  for (Par const& p : pares) {
    std::string const hecho = quorv_test::ReadFileBytes(dir + p.hecho);
    EXPECT_FALSE(hecho.empty()) << p.hecho;
    EXPECT_TRUE(hecho == quorv_test::ReadFileBytes(p.guardado)) << p.hecho;
  }
}

// Each map reads with its corners where the tile puts them.
TEST(MapasAndorra, TheMapsAreCalibratedByTheTilesCorners) {
  quorv_test::Carga_Datums_Del_Programa();
  struct Caso {
    std::string ruta;
    int ancho, alto;
    double lon0, lat0, lon1, lat1;
  };
  double const p = 1.0 / 1200;
  std::string const datos = std::string(QUORV_SOURCE_DIR) + "/data/maps/";
  std::string const fix = std::string(QUORV_FIXTURES_DIR) + "/maps/";
  Caso const casos[] = {
      {datos + "Andorra_relieve.rmap", 400, 400, 1 - p / 2, 43 + p / 2, 2 + p / 2, 42 - p / 2},
      {datos + "Andorra_relieve_detalle.rmap", 480, 300, 1 - p / 2 + 480 * p, 43 + p / 2 - 400 * p,
       1 - p / 2 + 960 * p, 43 + p / 2 - 700 * p},
      {fix + "andorra_relieve_detalle_corte.rmap", 120, 80, 1 - p / 2 + 630 * p, 43 + p / 2 - 510 * p,
       1 - p / 2 + 750 * p, 43 + p / 2 - 590 * p},
  };
  for (Caso const& c : casos) {
    TMapa m(nullptr);
    DString error;
    ASSERT_TRUE(m.Lee(quorv_test::Nombre(c.ruta), error, nullptr)) << c.ruta << ": " << Texto(error);
    EXPECT_EQ(m.Bitmap_Width, c.ancho);
    EXPECT_EQ(m.Bitmap_Height, c.alto);
    TPuntoCoord a, b;
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(0, 0), a));
    ASSERT_TRUE(m.Pixel_To_Coord(vector2D(c.ancho, c.alto), b));
    TPuntoGrados ga, gb;
    ASSERT_TRUE(a.Get_Grados(ga));
    ASSERT_TRUE(b.Get_Grados(gb));
    EXPECT_NEAR(ga.lon, c.lon0, 1e-6) << c.ruta;
    EXPECT_NEAR(ga.lat, c.lat0, 1e-6) << c.ruta;
    EXPECT_NEAR(gb.lon, c.lon1, 1e-6) << c.ruta;
    EXPECT_NEAR(gb.lat, c.lat1, 1e-6) << c.ruta;
    ASSERT_TRUE(m.Load_Image(1, error, nullptr, 0, nullptr, nullptr)) << Texto(error);
  }
}

}  // namespace
