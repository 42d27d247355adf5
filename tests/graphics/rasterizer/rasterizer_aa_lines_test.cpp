/*
 * Draws anti-aliased and tapered lines on small canvases and judges them by their pixels. Exact
 * results are compared where an anti-aliased line must equal a plain one, and counts or tolerances
 * are used where rounding decides single pixels. Pen, brush and pattern belong to each canvas's
 * rasterizer, and the drawing calls that borrow them must give them back.
 * TRasterizerZKV16::LineMethod is static and shared by all canvases, so the test that changes it
 * sets it to 1 again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kBlanco = 0xFFFF;

// Takes the top five bits of a 5-6-5 pixel, so the result runs from 0 to 31.
int Rojo(uint16_t v) { return v >> 11; }

// Sets the whole pen at once, because the wide line calls take colour, width and style from the
// rasterizer and not from arguments.
void Pluma(Lienzo& l, TColorIG c, int ancho, int estilo) {
  l.r.SetPen(c);
  l.r.SetPenWidth(ancho);
  l.r.SetPenStyle(estilo);
}

TEST(RasterizerAALineTest, ThinLineHasOpaqueEndsAndComplementaryPairs) {
  Lienzo l(8, 12);
  // The line is steep, 3 across and 10 down, so each row has one crossing point and its coverage
  // is split between two pixels side by side.
  l.r.AALine(TPointIG(0, 0), TPointIG(3, 10), kBlanco, 0, -1, nullptr, nullptr);
  EXPECT_EQ(l.At(0, 0), kBlanco);
  EXPECT_EQ(l.At(3, 10), kBlanco);
  for (int y = 1; y < 10; ++y) {
    SCOPED_TRACE(y);
    auto const e = l.Extension(y, kBlanco);
    // Two neighbouring pixels share the coverage: their 5-bit reds add up to full, less rounding.
    int suma = 0, tocados = 0, primero = -1;
    for (int x = 0; x < 8; ++x) {
      if (l.At(x, y) == 0) continue;
      if (primero < 0) primero = x;
      suma += Rojo(l.At(x, y));
      ++tocados;
    }
    (void)e;
    EXPECT_LE(tocados, 2);
    // Full red is 31. Both shares may be rounded down, so a sum of 29 still counts as full
    // coverage.
    EXPECT_GE(suma, 29);
    EXPECT_LE(suma, 31);
    EXPECT_GE(primero, 0);
    EXPECT_LE(primero, 3);
  }
  // Axis-aligned and diagonal thin lines are plain lines.
  Lienzo a(12, 12), b(12, 12);
  a.r.AALine(TPointIG(1, 1), TPointIG(9, 9), kBlanco, 0, -1, nullptr, nullptr);
  b.r.LineThin(TPointIG(1, 1), TPointIG(9, 9), kBlanco);
  EXPECT_EQ(a.Dibujo(kBlanco), b.Dibujo(kBlanco));
}

TEST(RasterizerAALineTest, WideAxisAlignedAndDiagonalLinesMatchThePlainOnes) {
  struct Caso {
    TPointIG p1, p2;
  };
  Caso const casos[] = {{{3, 20}, {35, 20}}, {{20, 3}, {20, 35}}, {{4, 4}, {34, 34}}, {{34, 4}, {4, 34}}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.p2.x);
    Lienzo a(40, 40), b(40, 40);
    Pluma(a, TColorIG(255, 0, 0), 7, 0);
    Pluma(b, TColorIG(255, 0, 0), 7, 0);
    a.r.DrawLineAA(c.p1, c.p2);
    // At these angles the anti-aliased call must give the plain band pixel for pixel, so the whole
    // drawings are compared.
    b.r.DrawLine(c.p1, c.p2, 0);
    EXPECT_EQ(a.Dibujo(0xF800), b.Dibujo(0xF800));
  }
}

TEST(RasterizerAALineTest, WideLineHasASolidCoreAndSoftEdges) {
  Lienzo l(60, 60);
  Pluma(l, TColorIG(255, 255, 255), 6, 0);
  l.r.DrawLineAA(TPointIG(5, 10), TPointIG(50, 40));
  int llenos = 0, parciales = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      llenos += l.At(x, y) == kBlanco;
      parciales += l.At(x, y) != 0 && l.At(x, y) != kBlanco;
    }
  // The band is about 54 pixels long and 6 wide, some 324 pixels in area, so both limits leave
  // ample room for rounding.
  EXPECT_GT(llenos, 150);
  EXPECT_GT(parciales, 60);
  EXPECT_TRUE(l.GuardaIntacta());
}

TEST(RasterizerAALineTest, TranslucentPenFillsThePolygonWhateverTheMethod) {
  for (int metodo : {1, 2}) {
    SCOPED_TRACE(metodo);
    TRasterizerZKV16::LineMethod = metodo;
    Lienzo l(60, 60);
    l.Fill(kBlanco);
    // Black with alpha 0x80 over white gives 0x7BEF: 31 halves to 15 and 63 to 31. A pixel of 0
    // would mean that the pen was drawn opaque. The cast is needed because the value exceeds the
    // range of int.
    Pluma(l, TColorIG(static_cast<int>(0x80000000u)), 8, 0);
    l.r.DrawLineAA(TPointIG(5, 10), TPointIG(50, 40));
    int opacos = 0, medios = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) {
        opacos += l.At(x, y) == 0;
        medios += l.At(x, y) == 0x7BEF;
      }
    EXPECT_EQ(opacos, 0);
    EXPECT_GT(medios, 200);
  }
  // Without an alpha, method 2 also fills the polygon, anti-aliased; method 1 draws the band.
  Lienzo uno(60, 60), dos(60, 60);
  TRasterizerZKV16::LineMethod = 1;
  Pluma(uno, TColorIG(255, 255, 255), 8, 0);
  uno.r.DrawLineAA(TPointIG(5, 10), TPointIG(50, 40));
  TRasterizerZKV16::LineMethod = 2;
  Pluma(dos, TColorIG(255, 255, 255), 8, 0);
  dos.r.DrawLineAA(TPointIG(5, 10), TPointIG(50, 40));
  // Back to 1 before the checks, so later tests do not draw with method 2.
  TRasterizerZKV16::LineMethod = 1;
  EXPECT_NE(uno.Dibujo(kBlanco), dos.Dibujo(kBlanco));
  EXPECT_GT(dos.Cuenta(kBlanco), 200);
}

TEST(RasterizerAALineTest, PolylineHasAntiAliasedCapsAndJoins) {
  TPointIG const pts[] = {{10, 10}, {30, 12}, {32, 32}};
  Lienzo l(50, 50);
  Pluma(l, TColorIG(255, 255, 255), 10, 0);
  l.r.SetBrush(TColorIG(0, 0, 255));
  // A marker value: PolylineAA must leave the pattern and the blue brush as it found them, which
  // is checked after drawing.
  l.r.pattern_index = 5;
  l.r.PolylineAA(pts, 3);
  EXPECT_NE(l.At(6, 10), 0);   // start cap, behind the first point
  EXPECT_NE(l.At(36, 32), 0);  // end cap
  EXPECT_NE(l.At(34, 11), 0);  // join, outside both bands' ends
  EXPECT_EQ(l.r.pattern_index, 5);
  EXPECT_EQ(l.r.fill_value, 0x001F);
  Lienzo a(50, 50);
  Pluma(a, TColorIG(static_cast<int>(0x80FFFFFFu)), 10, 0);
  a.r.PolylineAA(pts, 3);
  // The translucent pen draws no cap, so the pixel that the opaque pen covered behind the first
  // point stays empty.
  EXPECT_EQ(a.At(6, 10), 0);
  // A single point has no segment; the call only has to return.
  a.r.PolylineAA(pts, 1);
}

TEST(RasterizerTaperTest, CornersTouchTheEndCircle) {
  TPointIG c[4];
  TPointIG const p1(100, 100), p2(160, 180);
  // Widths are diameters and 0x10000 is a scale of one. Corners 0 and 1 belong to p1, 5 pixels
  // from it, and corners 2 and 3 to p2. The tolerances below allow for corners rounded to whole
  // pixels.
  ASSERT_TRUE(TrapezoidCorners(p1, 10, p2, 2, 0x10000, 8, c));
  for (int i = 0; i < 2; ++i) {
    double const d = std::hypot(c[i].x - p1.x, c[i].y - p1.y);
    EXPECT_NEAR(d, 5.0, 1.0) << i;
  }
  // Tangent: the side from the corner towards the narrow end is perpendicular to the radius.
  for (int i = 0; i < 2; ++i) {
    double const rx = c[i].x - p1.x, ry = c[i].y - p1.y;
    double const sx = c[i + 2].x - c[i].x, sy = c[i + 2].y - c[i].y;
    double const cos = (rx * sx + ry * sy) / (std::hypot(rx, ry) * std::hypot(sx, sy));
    EXPECT_NEAR(cos, 0.0, 0.25) << i;
  }
  // Not narrowing: the plain perpendicular offsets.
  ASSERT_TRUE(TrapezoidCorners(TPointIG(0, 0), 10, TPointIG(100, 0), 10, 0x10000, 8, c));
  EXPECT_EQ(c[0], TPointIG(0, 5));
  EXPECT_EQ(c[1], TPointIG(0, -5));
  EXPECT_EQ(c[2], TPointIG(100, 5));
  // A scale of one half halves the vertical offsets.
  ASSERT_TRUE(TrapezoidCorners(TPointIG(0, 0), 20, TPointIG(100, 0), 20, 0x8000, 8, c));
  EXPECT_EQ(c[0], TPointIG(0, 5));
  // No corners are given for a line that is too long, for two equal points, which have no
  // direction, or for a scale of 0.
  EXPECT_FALSE(TrapezoidCorners(TPointIG(0, 0), 10, TPointIG(20001, 0), 2, 0x10000, 8, c));
  EXPECT_FALSE(TrapezoidCorners(TPointIG(3, 3), 10, TPointIG(3, 3), 2, 0x10000, 8, c));
  EXPECT_FALSE(TrapezoidCorners(TPointIG(0, 0), 10, TPointIG(50, 0), 2, 0, 8, c));
}

TEST(RasterizerTaperTest, SegmentIsTheSameEitherWayRoundAndRestoresThePen) {
  for (bool aa : {false, true}) {
    SCOPED_TRACE(aa);
    Lienzo a(80, 80), b(80, 80);
    Pluma(a, TColorIG(255, 0, 0), 3, 0);
    Pluma(b, TColorIG(255, 0, 0), 3, 0);
    a.r.LineTrapezoid(TPointIG(10, 10), 2, TPointIG(60, 70), 10, 0x10000, aa);
    // Same shape with points and widths exchanged together, so each width stays at its own end and
    // the drawings must match.
    b.r.LineTrapezoid(TPointIG(60, 70), 10, TPointIG(10, 10), 2, 0x10000, aa);
    EXPECT_EQ(a.Dibujo(0xF800), b.Dibujo(0xF800));
    EXPECT_GT(a.Cuenta(0xF800), 150);
    EXPECT_EQ(a.r.pen_width, 3);
    EXPECT_EQ(a.r.pen_style, 0);
    EXPECT_EQ(a.r.trim_acc, 0);
    // Wider at the wide end.
    auto ancho = [&](int y) {
      auto e = a.Extension(y, 0xF800);
      // Extension gives a negative first column for a row without the colour, which must count as
      // width 0 and not as 1.
      return e.first < 0 ? 0 : e.second - e.first + 1;
    };
    EXPECT_GT(ancho(64), ancho(16));
  }
  Lienzo n(40, 40);
  Pluma(n, TColorIG(255, 0, 0), 3, 0);
  // These three calls must draw nothing: a segment that is too long, a scale of 0 and a polyline
  // of one point.
  n.r.LineTrapezoid(TPointIG(0, 0), 8, TPointIG(30000, 5), 2, 0x10000, false);
  TPointIG const pts[] = {{5, 5}, {30, 30}};
  int const anchos[] = {9, 3};
  n.r.PolylineTrapz(pts, anchos, 2, 0, false);
  n.r.PolylineTrapz(pts, anchos, 1, 0x10000, false);
  EXPECT_EQ(n.Cuenta(0xF800), 0);
}

TEST(RasterizerTaperTest, TaperedPolylineHasRoundJoins) {
  Lienzo l(80, 60);
  Pluma(l, TColorIG(255, 0, 0), 4, 0);
  l.r.SetBrush(TColorIG(0, 255, 0));
  l.r.pattern_index = 2;
  TPointIG const pts[] = {{10, 30}, {40, 30}, {70, 50}};
  // One width per point, not per segment: the first segment is 12 wide throughout and the second
  // narrows from 12 to 4. The radius at the first two points is 6, so the pixel 5 to the left of
  // the first and the one 6 above the second are covered.
  int const anchos[] = {12, 12, 4};
  l.r.PolylineTrapz(pts, anchos, 3, 0x10000, false);
  EXPECT_EQ(l.At(5, 30), 0xF800);   // the ellipse at the first point
  EXPECT_EQ(l.At(40, 24), 0xF800);  // the join
  EXPECT_EQ(l.r.pattern_index, 2);
  // The round joins are red like the pen, yet the green brush must be back in place afterwards.
  EXPECT_EQ(l.r.fill_value, 0x07E0);
  EXPECT_EQ(l.r.pen_width, 4);
}

}  // namespace
