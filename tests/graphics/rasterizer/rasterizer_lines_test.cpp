/*
 * Draws thin, wide, dashed, translucent and soft lines on small canvases and checks the pixels
 * they leave. A Lienzo carries the canvas and exposes its rasterizer as r. A test sets pen, width
 * and style on r, draws, and then reads the picture back by pixel, row, extent or total count. Pen
 * state belongs to each canvas's rasterizer, whereas LineMethod is static and shared by the whole
 * process, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kV = 0xF800;

TEST(RasterizerLineTest, ThinLineLengthsAndSteps) {
  Lienzo h(16, 12);
  h.r.LineThin(TPointIG(0, 0), TPointIG(10, 0), kV);
  EXPECT_EQ(h.Fila(0, kV), "##########......");
  h.r.LineThin(TPointIG(0, 2), TPointIG(0, 2), kV);
  // A line of no length still marks its one pixel, although the longer horizontal line above drops
  // its end.
  EXPECT_EQ(h.At(0, 2), kV);

  Lienzo s(12, 12);
  s.r.LineThin(TPointIG(0, 0), TPointIG(2, 10), kV);
  for (int y = 0; y <= 10; ++y) EXPECT_NE(s.Extension(y, kV).first, -1) << y;
  // Rows 0 to 10 each hold a pixel, so a total of 11 leaves exactly one per row. A steep line
  // keeps its end pixel.
  EXPECT_EQ(s.Cuenta(kV), 11);
  EXPECT_EQ(s.At(2, 10), kV);

  Lienzo p(12, 4);
  p.r.LineThin(TPointIG(0, 0), TPointIG(10, 3), kV);
  EXPECT_EQ(p.Cuenta(kV), 10);
  EXPECT_EQ(p.Fila(0, kV), "####........");
  EXPECT_EQ(p.At(4, 1), kV);
  EXPECT_EQ(p.At(10, 3), 0);  // shallow lines leave their last pixel out
  // Drawn the other way round, the same pixels.
  Lienzo q(12, 4);
  q.r.LineThin(TPointIG(10, 3), TPointIG(0, 0), kV);
  EXPECT_EQ(q.Dibujo(kV), p.Dibujo(kV));
}

TEST(RasterizerLineTest, ClippingKeepsLinesInside) {
  Lienzo l(100, 100);
  TPointIG q1, q2;
  // The margin of 3 widens the box, so the start stops at x = -3 and x = 100 needs no cut. The
  // answers here fit three bits: 4 for a visible line, 2 for an end left unmoved, 1 for a start
  // left unmoved. Zero means nothing is visible.
  EXPECT_EQ(l.r.ClipLine(TPointIG(-100, 50), TPointIG(100, 50), q1, q2, 3), 6);
  EXPECT_EQ(q1, TPointIG(-3, 50));
  EXPECT_EQ(q2, TPointIG(100, 50));
  EXPECT_EQ(l.r.ClipLine(TPointIG(5, 5), TPointIG(50, 60), q1, q2, 0), 7);
  EXPECT_EQ(l.r.ClipLine(TPointIG(-10, -10), TPointIG(-5, 50), q1, q2, 0), 0);
  EXPECT_EQ(l.r.ClipLine(TPointIG(-10, 50), TPointIG(50, -10), q1, q2, 0), 4);
  EXPECT_EQ(l.r.ClipLine(TPointIG(-10, 50), TPointIG(200, 50), q1, q2, 0), 4);
  EXPECT_EQ(q1, TPointIG(0, 50));
  EXPECT_EQ(q2, TPointIG(99, 50));
  // Ends far beyond the 32-bit pixel range still land inside the buffer.
  l.r.SetPenWidth(7);
  l.r.SetPenStyle(0);
  l.r.SetPen(TColorIG(255, 0, 0));
  // The ends differ by 4294967295 on each axis, which does not fit a signed 32-bit integer.
  l.r.DrawLine(TPointIG(INT32_MIN, INT32_MIN), TPointIG(INT32_MAX, INT32_MAX), 1);
  l.r.DrawLine(TPointIG(-2000000000, 10), TPointIG(2000000000, 90), 0);
  l.r.LineThin(TPointIG(INT32_MAX, 0), TPointIG(INT32_MIN, 99), kV);
  EXPECT_GT(l.Cuenta(kV), 100);
  EXPECT_TRUE(l.GuardaIntacta());

  Lienzo b(100, 100);
  b.r.SetPenWidth(3);
  b.r.SetPenStyle(0);
  b.r.SetPen(TColorIG(255, 0, 0));
  b.r.DrawLine(TPointIG(-100, 50), TPointIG(100, 50), 0);
  EXPECT_EQ(b.Extension(49, kV), std::make_pair(0, 99));
  EXPECT_EQ(b.Extension(51, kV), std::make_pair(0, 99));
  // Rows 49 to 51, each 100 columns wide: clipping must not shorten or thin the band.
  EXPECT_EQ(b.Cuenta(kV), 300);
}

TEST(RasterizerLineTest, WidePenAlphaBlendsEveryPixelOfTheBand) {
  Lienzo l(40, 40);
  l.Fill(0xFFFF);
  l.r.SetPen(TColorIG(static_cast<int>(0x80000000u)));  // black at alpha 128
  l.r.DrawLine(TPointIG(2, 20), TPointIG(30, 20), 0);  // width 1: the alpha is not used
  EXPECT_EQ(l.At(10, 20), 0x0000);
  l.r.SetPenWidth(4);
  l.r.SetPenStyle(0);
  l.r.DrawLine(TPointIG(5, 5), TPointIG(30, 35), 0);
  int medios = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      uint16_t const v = l.At(x, y);
      // The opaque line already turned these 28 pixels black, and blending black over black gives
      // neither of the two expected values.
      if (y == 20 && x >= 2 && x < 30) continue;
      // Half black over white leaves 15, 31 and 15 in the 5-6-5 fields, which is 0x7BEF. A pixel
      // blended twice would be darker and fail here.
      EXPECT_TRUE(v == 0xFFFF || v == 0x7BEF) << x << "," << y;
      medios += v == 0x7BEF;
    }
  EXPECT_GT(medios, 100);
}

TEST(RasterizerLineTest, HorizontalAndVerticalBands) {
  Lienzo l(30, 30);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenWidth(5);
  l.r.SetPenStyle(0);
  l.r.DrawLine(TPointIG(2, 10), TPointIG(20, 10), 0);
  for (int y = 0; y < 30; ++y) {
    // Width 5 reaches two rows either side of row 10. The columns stop at 19 because the
    // horizontal band drops its end, while the vertical one below includes row 20.
    if (y >= 8 && y <= 12)
      EXPECT_EQ(l.Extension(y, kV), std::make_pair(2, 19)) << y;
    else
      EXPECT_EQ(l.Extension(y, kV).first, -1) << y;
  }
  Lienzo v(30, 30);
  v.r.SetPen(TColorIG(255, 0, 0));
  v.r.SetPenWidth(5);
  v.r.SetPenStyle(0);
  v.r.DrawLine(TPointIG(10, 2), TPointIG(10, 20), 0);
  for (int y = 0; y < 30; ++y) {
    if (y >= 2 && y <= 20)
      EXPECT_EQ(v.Extension(y, kV), std::make_pair(8, 12)) << y;
    else
      EXPECT_EQ(v.Extension(y, kV).first, -1) << y;
  }
}

TEST(RasterizerLineTest, DiagonalBandKeepsItsWidthAndRunsPastTheEnds) {
  Lienzo l(60, 60);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenWidth(6);
  l.r.SetPenStyle(0);
  l.r.DrawLine(TPointIG(10, 10), TPointIG(40, 50), 0);
  // Steep: one horizontal span per row, the pen width stretched by sqrt(1 + (3/4)^2) = 1.25.
  auto e = l.Extension(30, kV);
  EXPECT_EQ(e.second - e.first + 1, 8);
  // The band runs beyond both ends along the major axis, up to the box of its corners.
  EXPECT_NE(l.Extension(51, kV).first, -1);
  // Half the width is 3, so the corners lie 3 * 30 / 50 = 1.8 rows past the ends, at 8.2 and 51.8.
  // Rows 8 and 51 are the outermost ones touched.
  EXPECT_NE(l.Extension(8, kV).first, -1);
  EXPECT_EQ(l.Extension(52, kV).first, -1);
  EXPECT_EQ(l.Extension(7, kV).first, -1);
  EXPECT_EQ(l.r.pattern_index, 1);
  // The caller's pattern comes back.
  l.r.pattern_index = 4;
  l.r.DrawLine(TPointIG(10, 10), TPointIG(40, 50), 0);
  EXPECT_EQ(l.r.pattern_index, 4);
}

TEST(RasterizerLineTest, DashedWideLineStartsWithThirtyTwoSectionsOff) {
  Lienzo l(40, 200);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenWidth(8);
  l.r.SetPenStyle(1);
  EXPECT_EQ(l.r.dash_shift, 5);
  l.r.DrawLine(TPointIG(20, 0), TPointIG(20, 199), 0);
  // The last row lies on the bottom edge of the band's corner box, which excludes it.
  EXPECT_EQ(l.Extension(199, kV).first, -1);
  for (int y = 0; y < 199; ++y) {
    // A dash step spans 1 << 5 = 32 rows, and a row is off where (y >> 5) % 4 is 0: rows 0 to 31
    // and 128 to 159.
    bool const on = (y >= 32 && y < 128) || (y >= 160);
    EXPECT_EQ(l.Extension(y, kV).first != -1, on) << y;
  }
}

TEST(RasterizerLineTest, NullPenDrawsNothingOnStepPaths) {
  Lienzo l(20, 20);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenStyle(5);
  // The colour is passed in directly, so only the pen style can keep these lines off the canvas.
  l.r.LineThin(TPointIG(0, 0), TPointIG(19, 7), kV);
  l.r.LineThin(TPointIG(0, 3), TPointIG(19, 3), kV);
  l.r.SetPenWidth(6);
  l.r.SetPenStyle(5);
  l.r.DrawLine(TPointIG(0, 0), TPointIG(15, 19), 0);
  EXPECT_EQ(l.Cuenta(kV), 0);
}

TEST(RasterizerLineTest, PolylineCapsAndJoins) {
  TPointIG const pts[] = {{10, 10}, {30, 10}, {30, 30}};
  Lienzo l(50, 50);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenWidth(10);
  l.r.SetPenStyle(0);
  l.r.SetBrush(TColorIG(0, 0, 255));
  l.r.pattern_index = 3;
  l.r.Polyline(pts, 3, nullptr);
  EXPECT_EQ(l.At(5, 10), kV);   // start cap
  // The translucent pen below leaves this same point white, so the colour here comes from the join
  // and not from either segment.
  EXPECT_EQ(l.At(35, 10), kV);  // join
  EXPECT_EQ(l.At(35, 30), kV);  // end cap
  EXPECT_EQ(l.At(30, 20), kV);
  EXPECT_EQ(l.r.pattern_index, 3);
  EXPECT_EQ(l.r.fill_value, 0x001F);

  Lienzo a(50, 50);
  a.Fill(0xFFFF);
  a.r.SetPen(TColorIG(static_cast<int>(0x80000000u)));
  a.r.SetPenWidth(10);
  a.r.SetPenStyle(0);
  a.r.Polyline(pts, 3, nullptr);
  // With alpha there are no caps or joins; laid over the bands, they would blend the shared pixels
  // a second time.
  EXPECT_EQ(a.At(5, 10), 0xFFFF);
  EXPECT_EQ(a.At(35, 10), 0xFFFF);
  EXPECT_EQ(a.At(20, 10), 0x7BEF);

  Lienzo c(50, 50);
  c.r.SetPen(TColorIG(255, 0, 0));
  TColorIG const colores[] = {TColorIG(0, 0, 0), TColorIG(0, 255, 0), TColorIG(0, 0, 255)};
  c.r.Polyline(pts, 3, colores);
  // Each segment takes the colour of its end point: colores[1] for the first and colores[2] for
  // the second.
  EXPECT_EQ(c.At(20, 10), 0x07E0);
  EXPECT_EQ(c.At(30, 20), 0x001F);
  EXPECT_EQ(c.r.pen_value, kV);  // the pen it found
  c.r.Polyline(pts, 1, nullptr);
  c.r.Polyline(nullptr, 3, nullptr);
}

TEST(RasterizerLineTest, SoftLineShadesAcrossTheBand) {
  Lienzo l(40, 20);
  l.r.SetPen(TColorIG(255, 255, 255));
  l.r.SetPenWidth(9);
  l.r.SetPenStyle(1240);
  l.r.DrawLine(TPointIG(5, 10), TPointIG(35, 10), 0);
  uint16_t const centro = l.At(20, 10);
  uint16_t const borde = l.At(20, 6);
  EXPECT_NE(centro, 0);
  EXPECT_NE(borde, 0);
  // Shifting by 11 leaves the five red bits, so this compares brightness at the centre with that
  // four rows above it.
  EXPECT_GT(centro >> 11, borde >> 11);
}

TEST(RasterizerLineTest, PolygonMethodFillsDoubleBands) {
  TPointIG const a(10, 10), b(50, 35);
  Lienzo uno(60, 50), dos(60, 50);
  for (Lienzo* l : {&uno, &dos}) {
    l->r.SetPen(TColorIG(255, 0, 0));
    l->r.SetPenWidth(20);
    l->r.SetPenStyle(1236);
  }
  EXPECT_EQ(TRasterizerZKV16::LineMethod.load(), 1);
  uno.r.DrawLine(a, b, 0);
  TRasterizerZKV16::LineMethod = 2;
  dos.r.DrawLine(a, b, 0);
  // Later tests in the same process expect method 1. The checks are EXPECT, which do not return
  // early, so this line is reached even when one fails.
  TRasterizerZKV16::LineMethod = 1;
  int const n1 = uno.Cuenta(kV);
  int const n2 = dos.Cuenta(kV);
  EXPECT_GT(n1, 400);
  EXPECT_GT(n2, 400);
  EXPECT_NE(uno.Dibujo(kV), dos.Dibujo(kV));
}

TEST(RasterizerLineTest, HorizontalAlphaLine) {
  Lienzo l(10, 2);
  l.Fill(0xFFFF);
  l.r.SetPen(TColorIG(0, 0, 0));
  l.r.LineAlpha(TPointIG(2, 1), TPointIG(6, 0), 128);
  // The four pixels stay on the first point's row although the second point lies on row 0, and x =
  // 6 is left out.
  EXPECT_EQ(l.Fila(1, 0x7BEF), "??####????");
  EXPECT_EQ(l.At(2, 0), 0xFFFF);
}

}  // namespace
