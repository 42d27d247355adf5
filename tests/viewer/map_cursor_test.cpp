// The map cursor drawn on the 16-bit rasterizer: grey lines across the view through its pixel and a
// black square of 3 x 3 pixels at it; nothing while it is off.

#include <gtest/gtest.h>

#include <string>

#include "engine/viewer/map_cursor.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"

namespace {

using namespace elements_test::plano;

constexpr int kLadoCursor = 40;
// The 5-6-5 form of the cursor's grey (119, 119, 119).
constexpr uint16_t kGrisCursor = ((119 >> 3) << 11) | ((119 >> 2) << 5) | (119 >> 3);

class CursorMapa : public geo_test::ConDatums {
 protected:
  CursorMapa() : lienzo_(kLadoCursor, kLadoCursor), dc_(kLadoCursor, kLadoCursor) {}
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    lienzo_.Fill(kBlanco);
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(kX0, kY0, 1.0f);
  }
  Lienzo lienzo_;
  elements_test::Mapa dc_;
};

TEST_F(CursorMapa, DrawsLinesThroughItsPixelAndASquareAtIt) {
  TMapCursor cursor;
  cursor.Center(dc_);
  ASSERT_TRUE(cursor.activo);
  EXPECT_EQ(cursor.pixel_x, 20);
  EXPECT_EQ(cursor.pixel_y, 20);
  EXPECT_TRUE(cursor.Move_Key(37, dc_));
  EXPECT_TRUE(cursor.Move_Key(38, dc_));
  EXPECT_FALSE(cursor.Move_Key(36, dc_));
  ASSERT_EQ(cursor.pixel_x, 19);
  ASSERT_EQ(cursor.pixel_y, 19);
  cursor.Draw(dc_);
  // The row and the column of the cursor are grey but where the square is.
  for (int i = 0; i < kLadoCursor - 1; ++i) {
    bool const cuadro = i >= 18 && i <= 21;
    if (!cuadro) {
      EXPECT_EQ(lienzo_.At(i, 19), kGrisCursor) << i;
      EXPECT_EQ(lienzo_.At(19, i), kGrisCursor) << i;
    }
  }
  for (int x = 18; x <= 20; ++x) {
    for (int y = 18; y <= 20; ++y) EXPECT_EQ(lienzo_.At(x, y), kNegro) << x << "," << y;
  }
  EXPECT_EQ(lienzo_.At(5, 5), kBlanco);
  EXPECT_EQ(lienzo_.At(30, 10), kBlanco);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(CursorMapa, OffDrawsNothing) {
  TMapCursor cursor;
  cursor.pixel_x = 10;
  cursor.pixel_y = 10;
  cursor.Draw(dc_);
  EXPECT_EQ(lienzo_.Cuenta(kBlanco), kLadoCursor * kLadoCursor);
}

}  // namespace
