#include "engine/maps/elevation/filtro_dib_dem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "tests/support/test_env.h"

namespace {

// A 16-bit tile of samples in the device's order.
void Tile(TDibIG& dib, int w, int h, int (*altura)(int x, int y)) {
  ASSERT_TRUE(dib.Crea(w, -h, 16));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, static_cast<uint16_t>(altura(x, y)));
}

uint8_t Byte(TDibIG const& dib, int x, int y) { return dib.GetBits()[y * dib.LineSizeBytes() + x]; }

// The DEM settings for one test, back to their defaults afterwards.
class FiltroDemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Hypsometric_Colors().Reset_Default();
    Ajusta(0, true, false, false);
  }
  void TearDown() override { Ajusta(0, true, false, false); }
  static void Ajusta(float salto, bool sombreado, bool curvas, bool relieve) {
    TConfig& c = TConfig::Global();
    TCriticalSectionLock lock(c.Seccion_Lecturas(), true);
    c.Salto_Color_Todo_DEM = salto;
    c.Sombreado_Todo_DEM = sombreado;
    c.Pintar_Curvas_Nivel_DEM = curvas;
    c.DrawMapsShadingRelief = relieve;
  }
};

TEST_F(FiltroDemTest, LevelOf) {
  TFiltroDibDemSombras f(true, 180, -32768);
  struct Caso {
    int v, s, nivel;
  } casos[] = {{1, 0, 2},     {5, 0, 5},      {-1, 0, -1},   {-32768, 0, -1}, {-32768, 100, 0}, {1, 100, 2},
               {99, 100, 2},  {150, 100, 100}, {0, 100, 0},  {-150, 100, -100}, {7, 1, 7},      {2999, 1000, 2000},
               {-9999, 1000, -9000}};
  for (auto const& c : casos) EXPECT_EQ(f.Level_Of(c.v, c.s), c.nivel) << c.v << " step " << c.s;
}

TEST_F(FiltroDemTest, ShiftFollowsTheScale) {
  struct Caso {
    int32_t escala_sombra;
    double escala;
    int k;
  } casos[] = {{180, 1.0, 0}, {50, 1.0, -2}, {0, 1.0, -8}, {1, 0.5, -8}, {90, 4.0, 1}, {256, 1.0, 1}, {-180, 1.0, 0}};
  for (auto const& c : casos) EXPECT_EQ(TFiltroDibDemSombras(true, c.escala_sombra, -9999).Shift(c.escala), c.k);
}

TEST_F(FiltroDemTest, ShadeLightsFromTheSouth) {
  TFiltroDibDemSombras f(true, 180, -9999);
  TDibIG llano;
  Tile(llano, 5, 4, [](int, int) { return 700; });
  TDibIG sombra;
  ASSERT_TRUE(f.Shade(llano, sombra, 1.0));
  ASSERT_EQ(sombra.Bits_Per_Pixel(), 8);
  EXPECT_EQ(sombra.Height(), -4);
  EXPECT_TRUE(sombra.EsSoloGrises());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Byte(sombra, x, y), 232);
  // Rising towards row 0 by 10 m a row: darker, the edge rows alike thanks to the halved shift.
  TDibIG rampa;
  Tile(rampa, 3, 5, [](int, int y) { return 1000 - 10 * y; });
  ASSERT_TRUE(f.Shade(rampa, sombra, 1.0));
  for (int y = 0; y < 5; ++y) EXPECT_EQ(Byte(sombra, 1, y), 212) << y;
  // Steep slopes are held within 64 and 255.
  TDibIG acantilado;
  Tile(acantilado, 2, 3, [](int, int y) { return y == 0 ? 3000 : (y == 1 ? 0 : -3000); });
  ASSERT_TRUE(f.Shade(acantilado, sombra, 1.0));
  EXPECT_EQ(Byte(sombra, 0, 1), 64);
  Tile(acantilado, 2, 3, [](int, int y) { return y == 0 ? -3000 : (y == 1 ? 0 : 3000); });
  ASSERT_TRUE(f.Shade(acantilado, sombra, 1.0));
  EXPECT_EQ(Byte(sombra, 0, 1), 255);
  // No data counts as -1 m.
  Tile(rampa, 1, 3, [](int, int y) { return y == 0 ? -32768 : 19; });
  ASSERT_TRUE(f.Shade(rampa, sombra, 1.0));
  EXPECT_EQ(Byte(sombra, 0, 1), 252);
}

TEST_F(FiltroDemTest, SamplesInTheOtherByteOrder) {
  TFiltroDibDemSombras f(false, 180, -9999);
  EXPECT_EQ(f.Sample(0x0201), 0x0102);
  EXPECT_EQ(f.Sample(0x00FF), -256);
  EXPECT_EQ(TFiltroDibDemSombras(true, 180, -9999).Sample(0xFFFF), -1);
}

// The 5-6-5 pixel of a level's colour times the light factor.
unsigned Esperado(int nivel, int factor) {
  TColorVariableParams& colores = Hypsometric_Colors();
  colores.Prepare_Tables();
  TCriticalSectionLock lock(colores.Seccion(), true);
  TColorIG c = colores.Get_Color_Int(nivel);
  auto escala = [factor](int v) { return std::min(v * factor >> 8, 255); };
  return TColorIG(escala(c.Red()), escala(c.Green()), escala(c.Blue())).Col16bits_565();
}

TEST_F(FiltroDemTest, ColorizeShadesFlatTilesBy232Or230) {
  TFiltroDibDemSombras f(true, 180, -9999);
  TDibIG llano;
  Tile(llano, 4, 3, [](int, int) { return 2000; });
  TDibIG color;
  ASSERT_TRUE(f.Colorize(llano, color, nullptr, 1.0));
  ASSERT_EQ(color.Bits_Per_Pixel(), 16);
  EXPECT_EQ(color.GetPixelFormat(), 565);
  EXPECT_EQ(color.Height(), -3);
  // Brown at 2000 m.
  EXPECT_NE(Esperado(2000, 232), 0u);
  EXPECT_EQ(color.GetPixelIndex(2, 1), Esperado(2000, 232));
  EXPECT_EQ(color.GetPixelIndex(0, 0), Esperado(2000, 232));
  Ajusta(0, false, false, false);
  ASSERT_TRUE(f.Colorize(llano, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(2, 1), Esperado(2000, 230));
  // The relief shading of the map set turns the tile's own shading off.
  Ajusta(0, true, false, true);
  ASSERT_TRUE(f.Colorize(llano, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(3, 2), Esperado(2000, 230));
  // A slope changes the factor as the grey shading does, held at 10 at least.
  Ajusta(0, true, false, false);
  TDibIG acantilado;
  Tile(acantilado, 1, 3, [](int, int y) { return y == 0 ? 3000 : (y == 1 ? 2000 : 1000); });
  ASSERT_TRUE(f.Colorize(acantilado, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(0, 1), Esperado(2000, 10));
  Tile(acantilado, 1, 3, [](int, int y) { return y == 0 ? 1000 : (y == 1 ? 2000 : 3000); });
  ASSERT_TRUE(f.Colorize(acantilado, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(0, 1), Esperado(2000, 2232));
}

TEST_F(FiltroDemTest, NoDataTakesLevelMinusOneOrZero) {
  TFiltroDibDemSombras f(true, 180, -9999);
  TDibIG tile;
  Tile(tile, 2, 2, [](int, int) { return -9999; });
  Ajusta(0, false, false, false);
  TDibIG color;
  ASSERT_TRUE(f.Colorize(tile, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(1, 1), Esperado(-1, 230));
  Ajusta(100, false, false, false);
  ASSERT_TRUE(f.Colorize(tile, color, nullptr, 1.0));
  EXPECT_EQ(color.GetPixelIndex(1, 1), Esperado(0, 230));
}

TEST_F(FiltroDemTest, ContourLinesOnTheHigherSide) {
  Ajusta(100, false, true, false);
  TFiltroDibDem f(true, 180, -9999);
  EXPECT_TRUE(f.Needs_Neighbours(1));
  EXPECT_FALSE(f.Needs_Neighbours(2));
  TDibIG tile;
  Tile(tile, 8, 6, [](int x, int) { return x < 4 ? 50 : 250; });
  TDibIG color;
  ASSERT_TRUE(f.Apply(tile, color, nullptr, 1.0, nullptr, 1));
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      bool negro = x == 4 && y >= 1 && y <= 4;
      EXPECT_EQ(color.GetPixelIndex(x, y) == 0, negro) << x << "," << y;
    }
  }
  // A lower tile above continues the line along the top row; the range's corner stays out.
  TDibIG arriba;
  Tile(arriba, 8, 6, [](int, int) { return 50; });
  VectorP<TDibIG> vecinos(4, 4, false);
  vecinos.Insert(&arriba);
  ASSERT_TRUE(f.Apply(tile, color, &vecinos, 1.0, nullptr, 1));
  EXPECT_EQ(color.GetPixelIndex(4, 0), 0u);
  EXPECT_EQ(color.GetPixelIndex(5, 0), 0u);
  EXPECT_NE(color.GetPixelIndex(6, 0), 0u);
  EXPECT_NE(color.GetPixelIndex(3, 0), 0u);
  // A neighbour of another size is not used.
  TDibIG otro;
  Tile(otro, 7, 6, [](int, int) { return 50; });
  VectorP<TDibIG> malos(4, 4, false);
  malos.Insert(&otro);
  ASSERT_TRUE(f.Apply(tile, color, &malos, 1.0, nullptr, 1));
  EXPECT_NE(color.GetPixelIndex(5, 0), 0u);
  // No contours at a step of 5 or less.
  Ajusta(5, false, true, false);
  EXPECT_FALSE(f.Needs_Neighbours(1));
  ASSERT_TRUE(f.Apply(tile, color, nullptr, 1.0, nullptr, 1));
  EXPECT_NE(color.GetPixelIndex(4, 2), 0u);
}

TEST_F(FiltroDemTest, WhatTheFiltersAcceptAndMake) {
  TFiltroDibDem colores(true, 180, -9999);
  TFiltroDibDemSombras sombras(true, 180, -9999);
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(2, 2, 24));
  EXPECT_EQ(colores.Accepts(d24), 0);
  EXPECT_EQ(colores.Accepts(TDibIG()), 0);
  TDibIG destino;
  EXPECT_FALSE(colores.Apply(d24, destino, nullptr, 1.0, nullptr, 1));
  EXPECT_FALSE(sombras.Apply(d24, destino, nullptr, 1.0, nullptr, 1));
  TDibIG tile;
  Tile(tile, 3, 3, [](int x, int y) { return 100 * x + y; });
  EXPECT_EQ(sombras.Accepts(tile), 16);
  ASSERT_TRUE(colores.Apply(tile, destino, nullptr, 1.0, nullptr, 2));
  EXPECT_EQ(destino.Bits_Per_Pixel(), 8);
  ASSERT_TRUE(sombras.Apply(tile, destino, nullptr, 1.0, nullptr, 1));
  EXPECT_EQ(destino.Bits_Per_Pixel(), 8);
  // Through the bitmap's own hook.
  ASSERT_TRUE(tile.Aplica_Filtro(&colores));
  EXPECT_EQ(tile.Bits_Per_Pixel(), 16);
  EXPECT_FALSE(d24.Aplica_Filtro(&sombras));
}

// The Pearson correlation of our shading of the tile with gdaldem's for a light from the azimuth,
// over the pixels gdaldem shades (it leaves the edges and the surroundings of no data at 0).
double Correlacion_Con_Gdaldem(int azimut) {
  std::string hgt = quorv_test::ReadFileBytes(std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_256.hgt");
  EXPECT_EQ(hgt.size(), 256u * 256 * 2);
  if (hgt.size() != 256u * 256 * 2) return 0;
  std::string dir = quorv_test::NewTempSubdir("gdaldem_" + std::to_string(azimut));
  EXPECT_TRUE(quorv_test::WriteFileBytes(dir + "/andorra.bil", hgt));
  EXPECT_TRUE(quorv_test::WriteFileBytes(dir + "/andorra.hdr",
                                         "BYTEORDER M\nLAYOUT BIL\nNROWS 256\nNCOLS 256\nNBANDS 1\nNBITS 16\n"
                                         "PIXELTYPE SIGNEDINT\nNODATA -32768\nULXMAP 45\nULYMAP -45\n"
                                         "XDIM 90\nYDIM 90\n"));
  EXPECT_EQ(quorv_test::RunCommand("gdaldem hillshade -q -az " + std::to_string(azimut) + " -of EHdr " + dir +
                                   "/andorra.bil " + dir + "/sombra.bil"),
            0);
  std::string peer = quorv_test::ReadFileBytes(dir + "/sombra.bil");
  EXPECT_EQ(peer.size(), 256u * 256);
  if (peer.size() != 256u * 256) return 0;
  // The samples as the file stores them, big-endian: the filter exchanges the bytes.
  TDibIG tile;
  EXPECT_TRUE(tile.Crea(256, -256, 16));
  for (int y = 0; y < 256; ++y) std::memcpy(tile.GetBits() + y * tile.LineSizeBytes(), hgt.data() + y * 512, 512);
  // Shade_Scale is twice the 90 m cells.
  TFiltroDibDemSombras f(false, 180, -32768);
  TDibIG sombra;
  EXPECT_TRUE(f.Shade(tile, sombra, 1.0));
  double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  int n = 0;
  for (int y = 1; y < 255; ++y) {
    for (int x = 1; x < 255; ++x) {
      auto p = static_cast<uint8_t>(peer[static_cast<size_t>(y) * 256 + x]);
      if (p == 0) continue;
      double a = Byte(sombra, x, y);
      double b = p;
      sx += a, sy += b, sxx += a * a, syy += b * b, sxy += a * b;
      ++n;
    }
  }
  EXPECT_GT(n, 60000);
  return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

// The shading darkens surfaces that rise towards the first row (north) and lightens those that fall
// towards it: a light from the north, gdaldem's azimuth 0, and the opposite of a light from the south.
TEST_F(FiltroDemTest, ShadingOfAndorraFollowsGdaldem) {
  if (!quorv_test::HaveProgram("gdaldem")) FAIL() << "needs gdaldem (gdal-bin)";
  double norte = Correlacion_Con_Gdaldem(0);
  double sur = Correlacion_Con_Gdaldem(180);
  EXPECT_GT(norte, 0.95) << "correlation with azimuth 0: " << norte;
  std::printf("correlation with gdaldem: azimuth 0 %.3f, azimuth 180 %.3f\n", norte, sur);
  EXPECT_LT(sur, -0.85) << "correlation with azimuth 180: " << sur;
}

}  // namespace
