/*
 * Checks the integer and double rectangles, the points and the conversions between them, together
 * with quadrilaterals and style names. An integer rectangle is built as left, top, right, bottom
 * with y growing downwards. A double one is built as left, right, top, bottom, and its top is
 * normally the larger y, so the same four numbers mean different things to the two types. The
 * expected values fix the rounding rule of each conversion and whether edges count as inside,
 * which code using these types depends on.
 */
#include "engine/graphics/rect_ig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/base/dstring.h"

namespace {

// Takes the sides in the integer constructor's order. The checks are non-fatal, so one wrong side
// does not hide the others.
void ExpectRect(TRectIG const& r, int l, int t, int rr, int b) {
  EXPECT_EQ(r.left, l);
  EXPECT_EQ(r.top, t);
  EXPECT_EQ(r.right, rr);
  EXPECT_EQ(r.bottom, b);
}

TEST(RectIGTest, RoundingRulesOnNegativeAndHalfValues) {
  struct Caso {
    double v;
    int medio;    // half-up truncation
    int cercano;  // nearest, an exact half going down
    int trunca;
  };
  // The rules part on halves and negatives. Half-up adds 0.5 and cuts towards zero: -1.7 becomes
  // -1.2, then -1, while the nearest is -2. For 2.5 the three rules give 3, 2 and 2, and for -2.5
  // they give -2, -3 and -2.
  Caso const casos[] = {
      {-1.7, -1, -2, -1}, {2.5, 3, 2, 2}, {-2.5, -2, -3, -2}, {-0.4, 0, 0, 0}, {0.49, 0, 0, 0}, {7.0, 7, 7, 7},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(TruncaMedioIG(c.v), c.medio);
    EXPECT_EQ(RedondeaIG(c.v), c.cercano);
    EXPECT_EQ(TruncaIG(c.v), c.trunca);
    // The two rectangle conversions, side for side.
    TRectIG desde_d(TRectIGd(c.v, c.v, c.v, c.v));
    EXPECT_EQ(desde_d.left, c.medio);
    TRectIG cercano;
    TRectIGd(c.v, c.v, c.v, c.v).ToRectIG(cercano);
    EXPECT_EQ(cercano.left, c.cercano);
  }
}

// In C++, casting a NaN or an out-of-range double to an integer is undefined, so the conversions
// have to settle these values before the cast.
TEST(RectIGTest, ConversionsFromDoublesClampAndTakeNanAsZero) {
  double const nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TruncaIG(nan), 0);
  EXPECT_EQ(TruncaIG(1e300), INT32_MAX);
  EXPECT_EQ(TruncaMedioIG(-1e300), INT32_MIN);
  EXPECT_EQ(RedondeaIG(std::numeric_limits<double>::infinity()), INT32_MAX);
  TPointIG p(vector2D(nan, -1e20));
  EXPECT_EQ(p, TPointIG(0, INT32_MIN));
  TPointIG q(1 << 30, 3);
  // Each component saturates separately: 2^30 x 8 is 2^33 and stops at INT32_MAX, while 3 x 8 is
  // an ordinary 24.
  q *= 8.0;
  EXPECT_EQ(q, TPointIG(INT32_MAX, 24));
}

TEST(RectIGTest, YUpRectangleBecomesAScreenRectangle) {
  // left, right, top (larger y), bottom.
  TRectIG r(TRectIGd(1.2, 10.6, 20.5, 4.4));
  // The y sides change places: bottom 4.4 becomes the screen's top 4, and top 20.5 becomes its
  // bottom 21. Sides round half-up, so 1.2 gives 1 and 10.6 gives 11.
  ExpectRect(r, 1, 4, 11, 21);
}

TEST(RectIGTest, PointOperations) {
  TPointIG p(vector2D(3.9, -3.9));
  EXPECT_EQ(p, TPointIG(3, -3));
  // Scaling cuts towards zero as the constructor does: 4.5 and -4.5 give 4 and -4.
  EXPECT_EQ(p * 1.5, TPointIG(4, -4));
  EXPECT_EQ(p + TPointIG(1, 1), TPointIG(4, -2));
  EXPECT_EQ(p - TPointIG(1, 1), TPointIG(2, -4));
  EXPECT_TRUE(p != TPointIG(3, 3));
  EXPECT_DOUBLE_EQ(TPointIG(3, 4).Length(), 5.0);
  EXPECT_EQ(TPointIG::Distance2(TPointIG(0, 0), TPointIG(3, 4)), 25);
  // Beyond the 32-bit square: saturated, while the double form is exact.
  TPointIG const a(-40000, 0);
  TPointIG const b(40000, 0);
  // The points lie 80000 apart, and 80000 squared is 6.4e9, above the 32-bit limit of about 2.1e9.
  EXPECT_EQ(a.Distance2(b), INT32_MAX);
  EXPECT_DOUBLE_EQ(a.Distance2Double(b), 6.4e9);
  // Here even the differences, 2^32 - 1, do not fit 32 bits, and the sum of their squares exceeds
  // 64 bits, so saturation must not depend on an exact integer sum.
  EXPECT_EQ(TPointIG(INT32_MIN, INT32_MIN).Distance2(TPointIG(INT32_MAX, INT32_MAX)), INT32_MAX);
  vector2D v(1.0, 2.0);
  v *= 3.0;
  EXPECT_DOUBLE_EQ(vector2D::Distance2(v, vector2D(0, 0)), 45.0);
  EXPECT_FLOAT_EQ(vector2Df::Distance2(vector2Df(1, 1), vector2Df(4, 5)), 25.0f);
}

TEST(RectIGTest, ContainmentLeavesRightAndBottomOutside) {
  TRectIG const r(0, 0, 10, 5);
  EXPECT_TRUE(r.Contains(TPointIG(0, 0)));
  EXPECT_TRUE(r.Contains(TPointIG(9, 4)));
  EXPECT_FALSE(r.Contains(TPointIG(10, 5)));
  EXPECT_FALSE(r.Contains(TPointIG(10, 0)));
  EXPECT_FALSE(r.Contains(TPointIG(0, 5)));
  // A rectangle contains its equal, although the point at its own bottom-right corner lies
  // outside.
  EXPECT_TRUE(r.Contains(TRectIG(0, 0, 10, 5)));
  EXPECT_FALSE(r.Contains(TRectIG(0, 0, 11, 5)));
  // This rectangle is 2^32 - 1 wide, more than an int holds, so containment has to work without a
  // 32-bit width.
  TRectIG const grande(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(grande.Contains(r));
  EXPECT_FALSE(r.Contains(grande));

  TRectIGd const d(0.0, 10.0, 5.0, 0.0);
  // Contains on a double rectangle takes in the right and top edges; ContainsF leaves the right
  // edge out.
  EXPECT_TRUE(d.Contains(vector2D(10.0, 5.0)));
  EXPECT_FALSE(d.ContainsF(vector2Df(10.0f, 2.0f)));
  EXPECT_TRUE(d.ContainsF(vector2Df(9.0f, 2.0f)));
}

TEST(RectIGTest, EdgeSharingRectanglesTouchAndIntersect) {
  TRectIG const a(0, 0, 10, 10);
  TRectIG const b(10, 2, 20, 8);
  EXPECT_TRUE(a.Touches(b));
  EXPECT_TRUE(a.TouchesPs(10, 2, 20, 8));
  TRectIG out;
  // The member form accepts a shared edge and returns the zero-width strip from x = 10 to 10.
  ASSERT_TRUE(a.Intersect(b, out));
  ExpectRect(out, 10, 2, 10, 8);
  // The three-argument form answers whether anything is left.
  EXPECT_FALSE(TRectIG::Intersect(a, b, out));
  EXPECT_TRUE(TRectIG::Intersect(a, TRectIG(5, 5, 15, 15), out));
  ExpectRect(out, 5, 5, 10, 10);

  // Disjoint in x: false at once, top and bottom of the output untouched.
  TRectIG sin_tocar(-7, -7, -7, -7);
  EXPECT_FALSE(a.Intersect(TRectIG(11, 0, 20, 10), sin_tocar));
  EXPECT_EQ(sin_tocar.top, -7);
  EXPECT_EQ(sin_tocar.bottom, -7);
  EXPECT_FALSE(a.Touches(TRectIG(11, 0, 20, 10)));
  EXPECT_FALSE(a.Touches(TRectIG(0, -5, 10, -1)));

  TRectIGd dd;
  EXPECT_TRUE(TRectIGd(0, 10, 10, 0).Intersect(TRectIGd(10, 20, 5, -5), dd));
  EXPECT_EQ(dd.left, 10.0);
  EXPECT_EQ(dd.top, 5.0);
  EXPECT_EQ(dd.bottom, 0.0);
  EXPECT_FALSE(TRectIGd(0, 10, 10, 0).Intersect(TRectIGd(0, 10, 30, 20), dd));
}

TEST(RectIGTest, SquaresAspectsAndGrowth) {
  // Half of the shorter side is 5 / 2 = 2 in integers, so the square reaches 2 each way from the
  // centre (2, 4) and its side is 4, not 5.
  ExpectRect(TRectIG(0, 0, 5, 9).RectCuadradoInscrito(), 0, 2, 4, 6);
  // Aspect is height over width; a zero width gives this fixed value instead of a division by
  // zero.
  EXPECT_EQ(TRectIG(3, 0, 3, 7).Aspect(), 10000.0);
  EXPECT_DOUBLE_EQ(TRectIG(0, 0, 4, 2).Aspect(), 0.5);

  // A line of zero height grows to the other's aspect, centred on the line.
  TRectIG linea(0, 10, 20, 10);
  // The model's aspect is 0.5, so a width of 20 needs a height of 10, which is 5 on either side of
  // y = 10.
  linea.Crece_Copiando_Aspecto(TRectIG(0, 0, 4, 2));
  ExpectRect(linea, 0, 5, 20, 15);
  // Narrower than the model: the width grows.
  TRectIG alto(0, 0, 10, 10);
  alto.Crece_Copiando_Aspecto(TRectIG(0, 0, 4, 2));
  ExpectRect(alto, -5, 0, 15, 10);
  // An empty model has no aspect to copy.
  TRectIG igual(0, 0, 10, 10);
  igual.Crece_Copiando_Aspecto(TRectIG(0, 0, 4, 0));
  ExpectRect(igual, 0, 0, 10, 10);
  igual.Crece_Copiando_Aspecto(TRectIG(0, 5, 4, 0));
  ExpectRect(igual, 0, 0, 10, 10);
}

TEST(RectIGTest, ModifiersAndCorners) {
  TRectIG r(TPointIG(5, 1), TPointIG(1, 7));
  ExpectRect(r, 1, 1, 5, 7);
  EXPECT_EQ(r.Centro(), TPointIG(3, 4));
  EXPECT_EQ(r.CenterTop(), TPointIG(3, 1));
  EXPECT_EQ(r.BottomRight(), TPointIG(5, 7));
  r.Inflate(1, 2);
  ExpectRect(r, 0, -1, 6, 9);
  r += TSizeIG(1, 1);
  ExpectRect(r, 1, 0, 7, 10);
  // Mirrors y within a height of 20: the new top is 20 - 10 = 10 and the new bottom 20 - 0 = 20,
  // so top stays above bottom.
  r.FlipaY(20);
  ExpectRect(r, 1, 10, 7, 20);
  TRectIG inv(5, 6, 1, 2);
  inv.Normalize();
  ExpectRect(inv, 1, 2, 5, 6);
  inv.Crece_Incluyendo(TRectIG(-1, 3, 9, 4));
  ExpectRect(inv, -1, 2, 9, 6);
  ExpectRect(TRectIG(TPointIG(2, 3), TSizeIG(4, 5)), 2, 3, 6, 8);
  tagRECT const w = {1, 2, 3, 4};
  TRectIG desde_w(0, 0, 0, 0);
  desde_w = w;
  ExpectRect(desde_w, 1, 2, 3, 4);
}

TEST(RectIGTest, DoubleRectanglesYUpAndYDown) {
  TRectIGd d;
  d.FromPoints(vector2D(4, -1), vector2D(-2, 3));
  EXPECT_EQ(d.left, -2.0);
  EXPECT_EQ(d.right, 4.0);
  EXPECT_EQ(d.top, 3.0);
  EXPECT_EQ(d.bottom, -1.0);
  d.Inflate(1, 1);
  EXPECT_EQ(d.top, 4.0);
  EXPECT_EQ(d.bottom, -2.0);
  EXPECT_EQ(d.TopLeft().y, 4.0);
  // With true the corner is named for a y-down reader, so the top is the smaller y.
  EXPECT_EQ(d.TopLeft(true).y, -2.0);
  EXPECT_EQ(d.BottomRight(true).y, 4.0);

  // Position and size: the position is the left and lower corner, so top is 2 + 4 = 6.
  TRectIGd o(vector2D(1, 2), vector2D(3, 4));
  EXPECT_EQ(o.right, 4.0);
  EXPECT_EQ(o.top, 6.0);
  TRectIGd u;
  u.Union(o, TRectIGd(-5, 0, 1, 0));
  EXPECT_EQ(u.left, -5.0);
  EXPECT_EQ(u.top, 6.0);
  EXPECT_EQ(u.bottom, 0.0);

  TRectIGd pantalla(0, 0, 0, 0);
  // With y downwards a larger y pushes the bottom out and leaves the top alone.
  pantalla.IncludePointYDown(vector2D(3, 7));
  EXPECT_EQ(pantalla.top, 0.0);
  EXPECT_EQ(pantalla.bottom, 7.0);
  TRectIGd inv(5, 1, -3, 2);
  inv.Normalize();
  EXPECT_EQ(inv.left, 1.0);
  EXPECT_EQ(inv.top, 2.0);
  TRectIGd esquinas(0, 0, 0, 0);
  esquinas.IncludeCorners(TRectIGd(-1, 1, 5, -5));
  EXPECT_EQ(esquinas.top, 5.0);
  EXPECT_EQ(esquinas.bottom, -5.0);
}

TEST(RectIGTest, QuadrilateralsRoundTrip) {
  vector2D q[4];
  // Corners run top-left, top-right, bottom-right, bottom-left, so q[1] is (5, 2) and q[3] is (1,
  // 8).
  RectToQuad(TRectIG(1, 2, 5, 8), q);
  EXPECT_EQ(q[1].x, 5.0);
  EXPECT_EQ(q[1].y, 2.0);
  EXPECT_EQ(q[3].x, 1.0);
  EXPECT_EQ(q[3].y, 8.0);
  TRectIG r;
  q[2] = vector2D(5.5, 8.5);  // nearest rule: an exact half goes down
  QuadToRect(q, r);
  ExpectRect(r, 1, 2, 5, 8);
  TRectIGd d;
  // The double result is y-up and unrounded: top takes the larger y, 8.5.
  QuadToRectd(q, d);
  EXPECT_EQ(d.left, 1.0);
  EXPECT_EQ(d.right, 5.5);
  EXPECT_EQ(d.top, 8.5);
  EXPECT_EQ(d.bottom, 2.0);
}

TEST(RectIGTest, StyleNamesByPosition) {
  Vector<DString> lista(0, 4);
  DString viejo("old");
  // The entry added first must be gone afterwards: each call replaces the list's contents, and the
  // names are looked up by position.
  lista.Add(&viejo);
  GetLineStyleNames(lista);
  ASSERT_EQ(lista.Count(), 13);
  EXPECT_STREQ(lista[0].c_str(), "SOLID");
  // This entry is the text NULL, not a null pointer.
  EXPECT_STREQ(lista[5].c_str(), "NULL");
  EXPECT_STREQ(lista[8].c_str(), "DOUBLE ALTERNATE");
  EXPECT_STREQ(lista[12].c_str(), "DOBLE BRIDGE");
  GetBrushStyleNames(lista);
  ASSERT_EQ(lista.Count(), 2);
  EXPECT_STREQ(lista[0].c_str(), "bsSolid");
  EXPECT_STREQ(lista[1].c_str(), "bsClear");
  TPoligono2D poligono;
  EXPECT_EQ(poligono.Capacity(), 1000);
  EXPECT_EQ(poligono.Step(), 1000);
}

}  // namespace
