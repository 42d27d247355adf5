/*
 * Checks circles, ellipses, rounded rectangles and polygon fills by drawing them on small canvases
 * and comparing the pixels with hand-made pictures, symmetry rules, counts or a second drawing.
 * Round shapes take their colour from the pen or brush set beforehand, while the polygon calls
 * receive it as an argument. Polygon fills also return an answer, which the tests check along with
 * the picture: 0 for nothing to fill, 1 for an ordinary fill and 2 when the polygon covers the
 * whole buffer. Spans include both their ends, which explains many of the expected widths.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kV = 0xF800;

using Dibujo = std::vector<std::string>;

TEST(RasterizerRoundTest, CircleOutlineOfRadiusZeroAndFarOutside) {
  Lienzo l(10, 10);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.CircleOutline(TPointIG(4, 4), 0);
  EXPECT_EQ(l.Cuenta(kV), 1);
  EXPECT_EQ(l.At(4, 4), kV);
  // This circle spans x from -9 to -3 and the next one y from 13 to 19, both wholly off the 10 by
  // 10 canvas, so the count must stay at 1.
  l.r.CircleOutline(TPointIG(-6, 5), 3);
  l.r.CircleOutline(TPointIG(5, 16), 3);
  EXPECT_EQ(l.Cuenta(kV), 1);
  Lienzo c(11, 11);
  c.r.SetPen(TColorIG(255, 0, 0));
  c.r.CircleOutline(TPointIG(5, 5), 3);
  // Symmetric in both axes, through the four axis points.
  for (TPointIG p : {TPointIG(2, 5), TPointIG(8, 5), TPointIG(5, 2), TPointIG(5, 8)}) EXPECT_EQ(c.At(p.x, p.y), kV);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) {
      // The centre is 5, so column x mirrors to 10 - x, and rows do the same.
      EXPECT_EQ(c.At(x, y), c.At(10 - x, y)) << x << "," << y;
      EXPECT_EQ(c.At(x, y), c.At(x, 10 - y)) << x << "," << y;
    }
  EXPECT_EQ(c.At(5, 5), 0);
}

TEST(RasterizerRoundTest, FilledCircleOfRadiusThree) {
  Lienzo l(9, 9);
  l.r.SetBrush(TColorIG(255, 0, 0));
  l.r.FilledCircle(TPointIG(4, 4), 3);
  Dibujo const esperado = {
      ".........", "....#....", "..#####..", ".#######.", ".#######.",
      ".#######.", "..#####..", "....#....", ".........",
  };
  EXPECT_EQ(l.Dibujo(kV), esperado);
  Lienzo cero(3, 3);
  cero.r.SetBrush(TColorIG(255, 0, 0));
  cero.r.FilledCircle(TPointIG(1, 1), 0);
  EXPECT_EQ(cero.Cuenta(kV), 1);
  // Radii far beyond the buffer are clipped, not overflowed.
  Lienzo grande(8, 8);
  grande.r.SetBrush(TColorIG(255, 0, 0));
  // The square of this radius is 2^40, too large for 32-bit arithmetic, yet all 64 pixels must be
  // filled.
  grande.r.FilledCircle(TPointIG(4, 4), 1 << 20);
  EXPECT_EQ(grande.Cuenta(kV), 64);
  EXPECT_TRUE(grande.GuardaIntacta());
}

TEST(RasterizerRoundTest, AntiAliasedDiskHasAFullCoreAndAPartialRim) {
  Lienzo l(21, 21);
  l.r.SetBrush(TColorIG(255, 255, 255));
  l.r.FilledCircleAA(TPointIG(10, 10), 7);
  EXPECT_EQ(l.At(10, 10), 0xFFFF);
  // Six pixels above the centre is still inside radius 7, so it must be fully covered.
  EXPECT_EQ(l.At(10, 4), 0xFFFF);
  EXPECT_EQ(l.At(0, 0), 0);
  int parciales = 0;
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) parciales += l.At(x, y) != 0 && l.At(x, y) != 0xFFFF;
  EXPECT_GT(parciales, 8);
  // The box starts at 1, so on the left and top the soft rim may reach at most 9 pixels from the
  // centre, two more than the radius.
  EXPECT_TRUE(l.SoloDentro(TRectIG(1, 1, 20, 20)));
}

TEST(RasterizerRoundTest, EllipseTakesTheHorizontalRadiusLessOne) {
  Lienzo a(12, 12), b(12, 12);
  a.r.SetBrush(TColorIG(255, 0, 0));
  b.r.SetBrush(TColorIG(255, 0, 0));
  a.r.FilledEllipse(TPointIG(6, 6), 1, 1);
  b.r.FilledEllipse(TPointIG(6, 6), 2, 1);
  // Radius 2 less one is 1, and radius 1 gives the same picture instead of shrinking to nothing.
  EXPECT_EQ(a.Dibujo(kV), b.Dibujo(kV));
  EXPECT_GT(a.Cuenta(kV), 0);
  Lienzo e(20, 12);
  e.r.SetBrush(TColorIG(255, 0, 0));
  e.r.FilledEllipse(TPointIG(10, 6), 7, 3);
  // Six columns either side of the centre on its row (a - 1), rows c - 3 .. c + 3 around c = cy - 1.
  EXPECT_EQ(e.Extension(5, kV), std::make_pair(4, 15));
  EXPECT_EQ(e.Extension(1, kV).first, -1);
  EXPECT_NE(e.Extension(2, kV).first, -1);
  EXPECT_NE(e.Extension(8, kV).first, -1);
  EXPECT_EQ(e.Extension(9, kV).first, -1);
}

TEST(RasterizerRoundTest, RoundedRectangles) {
  Lienzo plano(10, 8), caja(10, 8);
  plano.r.SetBrush(TColorIG(255, 0, 0));
  caja.r.SetBrush(TColorIG(255, 0, 0));
  plano.r.FillRect(TRectIG(1, 1, 7, 5));
  // A corner of 0 must give the plain rectangle, with right and bottom edges excluded in the same
  // way.
  caja.r.Rectangle_Arrodonit(TRectIG(1, 1, 7, 5), 0);
  EXPECT_EQ(plano.Dibujo(kV), caja.Dibujo(kV));

  Lienzo r(10, 8);
  r.r.SetBrush(TColorIG(255, 0, 0));
  r.r.Rectangle_Arrodonit(TRectIG(0, 0, 10, 8), 4);
  Dibujo const esperado = {
      "..######..", "##########", "##########", "##########",
      "##########", "##########", "##########", "..######..",
  };
  EXPECT_EQ(r.Dibujo(kV), esperado);
  // A corner larger than the box is held to half its shorter side.
  Lienzo g(12, 12);
  g.r.SetBrush(TColorIG(255, 0, 0));
  g.r.Rectangle_Arrodonit(TRectIG(2, 2, 10, 8), 100);
  EXPECT_TRUE(g.SoloDentro(TRectIG(2, 2, 10, 8)));
  EXPECT_EQ(g.At(6, 5), kV);
  g.r.Rectangle_Arrodonit_Vacio(TRectIG(2, 2, 10, 8), 1000);
  EXPECT_TRUE(g.SoloDentro(TRectIG(2, 2, 10, 8)));
}

TEST(RasterizerRoundTest, RoundedOutlineJoinsEdgesAndDotsWithThePen) {
  Lienzo borde(10, 8);
  borde.r.SetPen(TColorIG(255, 0, 0));
  borde.r.Rectangle_Arrodonit_Vacio(TRectIG(0, 0, 10, 8), 0);
  Dibujo const esperado = {
      "##########", "#........#", "#........#", "#........#",
      "#........#", "#........#", "#........#", "##########",
  };
  EXPECT_EQ(borde.Dibujo(kV), esperado);

  Lienzo solido(24, 16), punteado(24, 16);
  solido.r.SetPen(TColorIG(255, 0, 0));
  punteado.r.SetPen(TColorIG(255, 0, 0));
  punteado.r.SetPenStyle(2);
  solido.r.Rectangle_Arrodonit_Vacio(TRectIG(1, 1, 23, 15), 10);
  punteado.r.Rectangle_Arrodonit_Vacio(TRectIG(1, 1, 23, 15), 10);
  int const n = punteado.Cuenta(kV);
  EXPECT_GT(n, 0);
  EXPECT_LT(n, solido.Cuenta(kV));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x) {
      // The dotted outline may only skip pixels of the solid one, never place one elsewhere.
      if (punteado.At(x, y) == kV) {
        EXPECT_EQ(solido.At(x, y), kV) << x << "," << y;
      }
    }
  // One dash step per edge pixel (11 + 11 + 3 + 3) and one per arc step (4), eight pixels each.
  EXPECT_EQ(punteado.r.dash_counter, 32);
  EXPECT_EQ(solido.r.dash_counter, 4);
}

TEST(RasterizerPolygonTest, BufferRectangleCoversAndTheStencilOnlyAnswers) {
  Lienzo l(10, 6);
  TPointIG const rect[] = {{0, 0}, {10, 0}, {10, 6}, {0, 6}};
  // The answer 2 needs every row filled from edge to edge, here 10 * 6 = 60 pixels.
  EXPECT_EQ(l.r.FillPolygon(rect, 4, kV, false, 0), 2);
  EXPECT_EQ(l.Cuenta(kV), 60);
  Lienzo s(10, 6);
  s.r.SetStencilMode(3);
  EXPECT_EQ(s.r.FillPolygon(rect, 4, kV, false, 0), 2);
  EXPECT_EQ(s.Cuenta(kV), 0);
  // With alpha or anti-aliasing there is no coverage answer.
  EXPECT_EQ(s.r.FillPolygon(rect, 4, kV, false, 100), 1);
  EXPECT_EQ(s.r.FillPolygon(nullptr, 0, kV, false, 0), 0);
  // Far-away corners keep their exact edges in 64 bits.
  Lienzo f(10, 6);
  int const G = 2000000000;
  TPointIG const lejos[] = {{-G, -G}, {G, -G}, {G, G}, {-G, G}};
  // The corners lie 4000000000 apart, more than a signed 32-bit integer holds.
  EXPECT_EQ(f.r.FillPolygon(lejos, 4, kV, false, 0), 2);
  EXPECT_EQ(f.Cuenta(kV), 60);
  EXPECT_TRUE(f.GuardaIntacta());
}

TEST(RasterizerPolygonTest, ARowLeftShortEndsTheCoverage) {
  Lienzo l(10, 6);
  TPointIG const muesca[] = {{0, 0}, {10, 0}, {10, 3}, {8, 3}, {8, 4}, {10, 4}, {10, 6}, {0, 6}};
  EXPECT_EQ(l.r.FillPolygon(muesca, 8, kV, false, 0), 1);
  // The notch cuts row 3 from x = 8, but the span includes its right end, so pixel 8 is drawn and
  // only pixel 9 is lost: 60 - 1 = 59.
  EXPECT_EQ(l.Cuenta(kV), 59);
  EXPECT_EQ(l.At(9, 3), 0);
  // Under the stencil the same polygon answers 1 and writes nothing.
  Lienzo s(10, 6);
  s.r.SetStencilMode(3);
  EXPECT_EQ(s.r.FillPolygon(muesca, 8, kV, false, 0), 1);
  EXPECT_EQ(s.Cuenta(kV), 0);
}

TEST(RasterizerPolygonTest, TriangleSpansIncludeTheLastRow) {
  Lienzo l(16, 12);
  TPointIG const tri[] = {{0, 0}, {10, 0}, {0, 10}};
  EXPECT_EQ(l.r.FillPolygon(tri, 3, kV, false, 0), 1);
  // The slanted edge is x + y = 10, so row y runs from 0 to 10 - y with both ends drawn. Row 10 is
  // left with a single pixel.
  EXPECT_EQ(l.Extension(0, kV), std::make_pair(0, 10));
  EXPECT_EQ(l.Extension(9, kV), std::make_pair(0, 1));
  EXPECT_EQ(l.Extension(10, kV), std::make_pair(0, 0));
  EXPECT_EQ(l.Extension(11, kV).first, -1);
  // The same triangle on columns is the transposed picture.
  Lienzo c(12, 16);
  TPointIG const tri_t[] = {{0, 0}, {0, 10}, {10, 0}};
  EXPECT_EQ(c.r.FillPolygonColumns(tri_t, 3, kV, false, 0), 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(c.At(y, x) == kV, l.At(x, y) == kV) << x << "," << y;
}

TEST(RasterizerPolygonTest, StarFillsEvenOdd) {
  Lienzo l(41, 41);
  TPointIG estrella[5];
  for (int i = 0; i < 5; ++i) {
    double const a = -M_PI / 2 + i * 4 * M_PI / 5;
    // Rounding matters: a cosine that should be 0 comes out as a tiny value, and plain truncation
    // could move the top point from column 20 to 19.
    estrella[i] = TPointIG(static_cast<int>(std::lround(20 + 19 * std::cos(a))),
                           static_cast<int>(std::lround(20 + 19 * std::sin(a))));
  }
  EXPECT_EQ(l.r.FillPolygon(estrella, 5, kV, false, 0), 1);
  EXPECT_EQ(l.At(20, 21), 0);   // the centre pentagon
  EXPECT_EQ(l.At(20, 4), kV);   // the top point
  EXPECT_EQ(l.At(20, 12), kV);  // the top point, above the crossing edge
  // The crossing edge lies at 20 - 19 * sin(18 degrees), about row 14. Row 12 is above it, and row
  // 17 is below it, where two edges have been crossed and the even-odd rule leaves a gap.
  EXPECT_EQ(l.At(20, 17), 0);   // just inside the pentagon
}

TEST(RasterizerPolygonTest, RingsMakeHoles) {
  Lienzo l(12, 12);
  TPointIG const anillos[] = {{0, 0}, {12, 0}, {12, 12}, {0, 12}, {4, 4}, {8, 4}, {8, 8}, {4, 8}};
  // The points of both rings lie in one array, and these counts split it: the first four are the
  // outer square, the next four the inner one.
  int const cuentas[] = {4, 4};
  EXPECT_EQ(l.r.PolyPolygon(anillos, cuentas, 2, kV, 0), 1);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // The spans on these rows are 0 to 4 and 8 to 11, ends included, so the hole is three
      // columns wide although the inner square measures four.
      bool const hueco = x >= 5 && x <= 7 && y >= 4 && y <= 7;
      EXPECT_EQ(l.At(x, y) == kV, !hueco) << x << "," << y;
    }
  int const malas[] = {4, -1};
  EXPECT_EQ(l.r.PolyPolygon(anillos, malas, 2, kV, 0), 0);
  int const vacias[] = {0, 0};
  EXPECT_EQ(l.r.PolyPolygon(anillos, vacias, 2, kV, 0), 0);
}

TEST(RasterizerPolygonTest, AntiAliasedFills) {
  Lienzo l(10, 12);
  TPointIG const tira[] = {{3, 0}, {4, 0}, {4, 10}, {3, 10}};
  EXPECT_TRUE(l.r.PolygonAA(tira, 4, kV));
  // Edges on whole coordinates give no partial pixels, and both the right column 4 and the bottom
  // row 10 are filled.
  for (int y = 0; y <= 10; ++y) EXPECT_EQ(l.Fila(y, kV), "...##.....") << y;
  EXPECT_FALSE(l.r.PolygonAA(tira, 2, kV));

  Lienzo t(32, 32);
  t.Fill(0);
  TPointIG const tri[] = {{2, 2}, {29, 6}, {8, 29}};
  EXPECT_TRUE(t.r.PolygonAA(tri, 3, 0xFFFF));
  int parciales = 0, llenos = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      parciales += t.At(x, y) != 0 && t.At(x, y) != 0xFFFF;
      llenos += t.At(x, y) == 0xFFFF;
    }
  EXPECT_GT(parciales, 20);
  // The triangle's area is (27 * 27 - 6 * 4) / 2 = 352.5, so 200 full pixels leaves ample room for
  // the rim.
  EXPECT_GT(llenos, 200);
}

TEST(RasterizerPolygonTest, HatchedFillsAreAnchoredAtTheTopLeft) {
  Lienzo a(16, 16), b(16, 16);
  a.r.pattern_index = 2;
  b.r.pattern_index = 2;
  TPointIG const p[] = {{3, 5}, {12, 5}, {12, 14}, {3, 14}};
  TPointIG q[4];
  // The copy is moved by (-2, -3). A hatch anchored to the canvas would then differ between the
  // two shapes; one anchored to the polygon's own corner must match.
  for (int i = 0; i < 4; ++i) q[i] = TPointIG(p[i].x - 2, p[i].y - 3);
  a.r.FillPolygon(p, 4, kV, false, 0);
  b.r.FillPolygon(q, 4, kV, false, 0);
  EXPECT_EQ(a.r.brush_org_x, 3);
  EXPECT_EQ(a.r.brush_org_y, 5);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(a.At(x + 3, y + 5), b.At(x + 1, y + 2)) << x << "," << y;
  // With ends included the square covers 10 * 10 = 100 pixels, so fewer shows that the hatch
  // leaves gaps.
  EXPECT_LT(a.Cuenta(kV), 100);
  EXPECT_GT(a.Cuenta(kV), 0);
}

}  // namespace
