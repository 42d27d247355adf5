/*
 * Checks the drawing context that places graph coordinates on screen through a scale for each axis
 * and a vertical offset. The first tests call the conversions directly; the fixture then draws
 * through them into a small 565 pixel array, where the tests look for lit pixels. Scales and
 * offset must be set before a drawing call, as they are applied during it.
 */
#include "engine/tracks/idc_graficas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

TEST(IDCgraficas, StartsWithUnitScalesAndNoMapScale) {
  IDCgraficas g;
  EXPECT_EQ(g.scale_x, 1.0f);
  EXPECT_EQ(g.scale_y, 1.0f);
  EXPECT_EQ(g.fixed_scale, 0.25f);
  EXPECT_EQ(g.offset_y, 0.0f);
  EXPECT_EQ(g.GetScale(), 0.0f);
  EXPECT_EQ(g.mode, 0);
  // Destroyed through the graph interface.
  IDCvector2D* v = new IDCgraficas();
  // Deleting through the base pointer needs a virtual destructor there.
  delete v;
}

TEST(IDCgraficas, ConversionsBetweenGraphScreenAndPixels) {
  IDCgraficas g;
  g.scale_x = 2.0f;
  g.scale_y = -1.5f;
  g.offset_y = 100.0f;
  // With these scales x doubles and y becomes 100 - 1.5 * y: 20.2 gives 69.7. Pixels are cut
  // towards zero, so -0.6 becomes 0 and not -1, and a value too large for 32 bits stops at
  // INT32_MAX.
  struct Caso {
    double x, y;
    double sx, sy;
    TPointIG px;
  } const casos[] = {
      {10.7, 20.2, 21.4, 69.7, {21, 69}},
      {-0.3, 70.0, -0.6, -5.0, {0, -5}},
      {1e12, 0.0, 2e12, 100.0, {INT32_MAX, 100}},
  };
  for (Caso const& c : casos) {
    vector2D s;
    TPointIG p(-9, -9);
    ASSERT_TRUE(g.GraphToScreen(vector2D(c.x, c.y), s));
    // The tolerance grows with the value, since 2e12 cannot be held to 1e-9.
    EXPECT_NEAR(s.x, c.sx, 1e-9 * (1 + std::abs(c.sx)));
    EXPECT_NEAR(s.y, c.sy, 1e-9);
    ASSERT_TRUE(g.GraphToPixel(vector2D(c.x, c.y), p));
    EXPECT_EQ(p, c.px) << c.x;
  }
  vector2D back;
  ASSERT_TRUE(g.PixelToGraph(TPointIG(21, 70), back));
  EXPECT_DOUBLE_EQ(back.x, 10.5);
  EXPECT_DOUBLE_EQ(back.y, 20.0);
  g.scale_y = 0.0f;
  back = vector2D(7.0, 7.0);
  // A zero scale cannot be undone: the call answers false and leaves the result as it was.
  EXPECT_FALSE(g.PixelToGraph(TPointIG(21, 70), back));
  EXPECT_EQ(back.x, 7.0);
}

// A 64 x 64 rasterizer under the graph context; graph units are 2 pixels across and 1 down, from row 10.
class IDCgraficasDibujo : public ::testing::Test {
 protected:
  IDCgraficasDibujo() : pixels_(64 * 64, 0) {
    raster_.SetBuffer(64, 64, 565, pixels_.data());
    g_.rasterizer = &raster_;
    g_.scale_x = 2.0f;
    g_.offset_y = 10.0f;
    g_.SetPen(TColorIG(0xFFFFFF), 1, 0);
    g_.SetBrush(TColorIG(0x00FF00), 0);
  }
  uint16_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * 64 + x]; }
  int Encendidos() const {
    int n = 0;
    for (uint16_t p : pixels_) n += p != 0;
    return n;
  }

  // Declared before the rasterizer and the context, so the buffer exists when they are given it
  // and goes away after them.
  std::vector<uint16_t> pixels_;
  TRasterizerZKV16s raster_;
  IDCgraficas g_;
};

TEST_F(IDCgraficasDibujo, LinesGoThroughTheGraphConversion) {
  // (1, 5) lands on pixel (2, 15): twice 1, and 5 plus the offset of 10.
  g_.MoveToGraph(1.0, 5.0);
  EXPECT_EQ(g_.pen_pos_x, 2);
  EXPECT_EQ(g_.pen_pos_y, 15);
  g_.LineToGraph(20.0, 5.0);
  EXPECT_NE(At(20, 15), 0);
  EXPECT_NE(At(38, 15), 0);
  EXPECT_EQ(At(20, 16), 0);
  EXPECT_EQ(At(50, 15), 0);
}

TEST_F(IDCgraficasDibujo, PolylineAndPolygonInGraphCoordinates) {
  vector2D const l[] = {{2.0, 2.0}, {10.0, 2.0}, {10.0, 30.0}};
  g_.PolylineWorld(l, 3, nullptr, 1);
  EXPECT_NE(At(10, 12), 0);  // (5, 2) in the graph
  EXPECT_NE(At(20, 30), 0);  // (10, 20)
  // Neither a count of zero nor a null array may be followed; these calls just have to return.
  g_.PolylineWorld(l, 0, nullptr, 1);
  g_.PolylineWorld(nullptr, 3, nullptr, 1);

  std::vector<uint16_t> const antes = pixels_;
  // On screen this is columns 40 to 56 and rows 40 to 55, about 16 by 15 pixels. The last check
  // asks for half that area, which leaves room for how the edges are drawn.
  vector2D const cuadro[] = {{20.0, 30.0}, {28.0, 30.0}, {28.0, 45.0}, {20.0, 45.0}};
  g_.PolygonWorld(cuadro, 0);
  EXPECT_EQ(pixels_, antes);
  g_.PolygonWorld(cuadro, 4);
  EXPECT_EQ(At(48, 48), Color565(TColorIG(0x00FF00)));  // inside: (24, 38)
  EXPECT_EQ(At(10, 50), 0);
  EXPECT_GT(Encendidos(), 16 * 15 / 2);
}

}  // namespace
