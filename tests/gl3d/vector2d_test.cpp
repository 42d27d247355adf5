/*
 * Exercises the vector types, the line types built on them and the free helpers for rounding,
 * angles, integer logarithms and integer roots. The tests share nothing but two constants, so they
 * can run in any order. Many results are compared for exact equality and others within a
 * tolerance, so a change that merely reorders floating-point operations can break the exact ones.
 * The larger case sets sit in local tables that one loop walks, with the input printed or traced
 * when a row fails.
 */
#include "engine/gl3d/vector2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
// The angle table uses this as an input that has to come back unchanged with tolerance 0, so it
// must be the very double NormalizeAngle2Pi takes as its upper bound.
constexpr double kTwoPi = 6.283185307179586;

TEST(Vector2DTest, NormalizeRefusesTinyVectorsAndKeepsThem) {
  // A length of 1e-10 counts as no direction: the result is false and the components keep their
  // values, so a caller that ignores the result goes on with an unscaled vector.
  vector2D tiny(1e-10, 0.0);
  EXPECT_FALSE(tiny.Normalize());
  EXPECT_EQ(tiny.x, 1e-10);
  EXPECT_EQ(tiny.y, 0.0);

  vector2D v(3.0, 4.0);
  ASSERT_TRUE(v.Normalize());
  EXPECT_NEAR(v.x, 0.6, 1e-15);
  EXPECT_NEAR(v.y, 0.8, 1e-15);

  vector3D t3(0.0, 1e-10, 0.0);
  EXPECT_FALSE(t3.Normalize());
  EXPECT_EQ(t3.y, 1e-10);
  // The length is sqrt(4 + 9 + 36) = 7, hence z = 6/7 afterwards.
  vector3D v3(2.0, 3.0, 6.0);
  ASSERT_TRUE(v3.Normalize());
  EXPECT_NEAR(v3.Length(), 1.0, 1e-15);
  EXPECT_NEAR(v3.z, 6.0 / 7.0, 1e-15);
}

TEST(Vector2DTest, PolarFormsAndBasicOperations) {
  // Starting at -1 proves that ToPolar writes both outputs even when the answer is zero.
  double len = -1.0, ang = -1.0;
  // The length is about 1.4e-6, yet it is reported as exactly 0, and the angle as 0 instead of
  // -pi/4.
  vector2D(1e-6, -1e-6).ToPolar(len, ang);
  EXPECT_EQ(len, 0.0);
  EXPECT_EQ(ang, 0.0);

  // Angles are signed: straight down is -pi/2, not 3 pi/2.
  vector2D(0.0, -2.0).ToPolar(len, ang);
  EXPECT_NEAR(len, 2.0, 1e-15);
  EXPECT_NEAR(ang, -kPi / 2, 1e-15);

  vector2D p;
  p.FromPolar(2.0, kPi / 6);
  EXPECT_NEAR(p.x, std::sqrt(3.0), 1e-15);
  EXPECT_NEAR(p.y, 1.0, 1e-15);
  EXPECT_NEAR(p.Angle(), kPi / 6, 1e-15);

  // By hand: dot 1*4 + 2*(-2) = 0, cross 1*(-2) - 2*4 = -10, distance sqrt(9 + 16) = 5.
  vector2D const a(1.0, 2.0), b(4.0, -2.0);
  EXPECT_EQ(vector2D::Dot(a, b), 0.0);
  EXPECT_EQ(vector2D::Cross(a, b), -10.0);
  EXPECT_EQ(vector2D::Distance(a, b), 5.0);
  // Perpendicular maps (x, y) to (y, -x), a clockwise quarter turn that keeps the length; turning
  // the other way would flip both signs.
  EXPECT_EQ(a.Perpendicular().x, 2.0);
  EXPECT_EQ(a.Perpendicular().y, -1.0);
  EXPECT_EQ((b / 4.0).x, 1.0);
  EXPECT_EQ((a * 3.0 - b).y, 8.0);

  vector2Df const f(3.0f, 4.0f), g(1.0f, 1.0f);
  EXPECT_EQ(f.Length(), 5.0f);
  EXPECT_EQ((f - g).y, 3.0f);
  vector2D const wide(f);
  EXPECT_EQ(wide.x, 3.0);

  // The axes are right-handed, so x cross y is +z; swapping the operands would give -z.
  vector3D const i(1, 0, 0), j(0, 1, 0);
  vector3D const k = vector3D::Cross(i, j);
  EXPECT_EQ(k.z, 1.0);
  EXPECT_EQ(vector3D::Distance(i, j), std::sqrt(2.0));
  EXPECT_EQ(k.Negated().z, -1.0);

  double const r[4] = {1, 2, 3, 4}, c[4] = {5, 6, 7, 8};
  EXPECT_EQ(Dot4(r, c), 70.0);
}

// The result is not scaled to length 1. (1, 2, 3) gives (y, -x, 0) = (2, -1, 0); when x and y are
// both near zero that form would almost vanish, so (z, 0, -x) is used. A zero vector gives a zero
// vector, which callers needing a direction must handle.
TEST(Vector2DTest, AnyPerpendicular) {
  struct Row {
    vector3D v, expected;
  } const rows[] = {
      {{0, 0, 1}, {1, 0, 0}},
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 2, 3}, {2, -1, 0}},
      {{5e-7, 0, 2}, {2, 0, -5e-7}},  // x below its 1e-6 bound: the z form
  };
  for (auto const& row : rows) {
    vector3D const p = row.v.AnyPerpendicular();
    EXPECT_EQ(p.x, row.expected.x);
    EXPECT_EQ(p.y, row.expected.y);
    EXPECT_EQ(p.z, row.expected.z);
    // Exact equality holds because the two nonzero products are equal with opposite signs, as in
    // 2*1 - 1*2.
    EXPECT_EQ(vector3D::Dot(p, row.v), 0.0);
  }
}

// The foot is written through a sentinel, so a row can tell "left unwritten" apart.
TEST(Vector2DTest, DistanceToSegmentTable) {
  vector2D const kUnwritten(-777.0, -777.0);
  struct Row {
    char const* what;
    vector2D q, s0, s1;
    // -1 means the foot lies outside the segment, not a distance. The foot may still be written
    // then: q = (12, 3) gives -1 with foot (12, 0), whereas a q on the line beyond an end leaves
    // it alone.
    double expected;
    vector2D foot;  // kUnwritten: must stay unwritten
    double tol;
  } const rows[] = {
      {"perpendicular inside", {5, 3}, {0, 0}, {10, 0}, 3.0, {5, 0}, 1e-12},
      {"foot beyond s1", {12, 3}, {0, 0}, {10, 0}, -1.0, {12, 0}, 1e-12},
      {"foot before s0", {-2, -3}, {0, 0}, {10, 0}, -1.0, {-2, 0}, 1e-12},
      {"q at s1", {10, 0}, {0, 0}, {10, 0}, 0.0, {10, 0}, 0.0},
      {"q at s0: degenerate corner", {0, 0}, {0, 0}, {10, 0}, -1.0, kUnwritten, 0.0},
      {"on the line inside", {4, 0}, {0, 0}, {10, 0}, 0.0, {4, 0}, 0.0},
      {"on the line beyond", {-3, 0}, {0, 0}, {10, 0}, -1.0, kUnwritten, 0.0},
      {"degenerate segment", {4, 5}, {1, 1}, {1, 1.000001}, std::hypot(3.0, 3.999999), {1, 1}, 1e-12},
      {"diagonal", {0, 10}, {0, 0}, {10, 10}, 5.0 * std::sqrt(2.0), {5, 5}, 1e-12},
      {"reversed diagonal", {0, 10}, {10, 10}, {0, 0}, 5.0 * std::sqrt(2.0), {5, 5}, 1e-12},
      // A span of a thousandth of a degree near the equator: only the fine tolerances see the foot
      // between the ends.
      {"short span near the equator", {0.0015, 0.0011}, {0.001, 0.001}, {0.002, 0.001}, 1e-4, {0.0015, 0.001},
       1e-12},
      {"short span far from the equator", {0.0015, 100.0011}, {0.001, 100.001}, {0.002, 100.001}, -1.0,
       {0.0015, 100.001}, 1e-9},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.what);
    // Reset for each row; otherwise the foot of an earlier row would remain and the rows expecting
    // the sentinel would fail.
    vector2D foot = kUnwritten;
    double const d = DistanceToSegment2D(row.q, row.s0, row.s1, &foot);
    EXPECT_NEAR(d, row.expected, row.tol);
    EXPECT_NEAR(foot.x, row.foot.x, row.tol);
    EXPECT_NEAR(foot.y, row.foot.y, row.tol);
    // The foot is optional.
    EXPECT_EQ(DistanceToSegment2D(row.q, row.s0, row.s1, nullptr), d);
    TLine2D const seg(row.s0, row.s1);
    // The member form has to agree to the last bit with the free function, including the -1
    // result.
    EXPECT_EQ(seg.DistanceToPoint(row.q, nullptr), d);
  }
}

TEST(Vector2DTest, ClassifyAngleTolerances) {
  // b right between a and c is an obtuse corner; beyond an end it is acute; at an end it is 2.
  EXPECT_EQ(ClassifyAngle2D({0, 0}, {5, 0}, {10, 0}, -1.0), 1);
  // The corner at b has dot product (0 - 15) * (10 - 15) = 75, which is positive and therefore
  // acute.
  EXPECT_EQ(ClassifyAngle2D({0, 0}, {15, 0}, {10, 0}, -1.0), 0);
  EXPECT_EQ(ClassifyAngle2D({0, 0}, {0, 0}, {10, 0}, -1.0), 2);
  // A right angle (dot 0) is neither.
  EXPECT_EQ(ClassifyAngle2D({0, 1}, {0, 0}, {1, 0}, -1.0), 2);
  // A positive tolerance widens "coincides with an end".
  EXPECT_EQ(ClassifyAngle2D({0, 0}, {0.05, 0}, {10, 0}, -1.0), 1);
  // b is 0.05 from a, within the 0.1 given, so the end test wins over the negative dot product
  // that made the same points obtuse under the tolerance of -1.
  EXPECT_EQ(ClassifyAngle2D({0, 0}, {0.05, 0}, {10, 0}, 0.1), 2);
}

TEST(Vector2DTest, LineSides) {
  TLine2D const line(vector2D(0, 0), vector2D(2, 0));
  // The direction is the second point minus the first and keeps its length of 2.
  EXPECT_EQ(line.direction.x, 2.0);
  EXPECT_TRUE(line.PointOnPositiveSide({1, 1}));
  EXPECT_FALSE(line.PointOnPositiveSide({1, -1}));
  // The positive side is the left of the direction. Points on the line, even beyond its ends, do
  // not belong to it, nor does a point a mere 1e-10 above.
  EXPECT_FALSE(line.PointOnPositiveSide({5, 0}));
  EXPECT_FALSE(line.PointOnPositiveSide({1, 1e-10}));
}

TEST(Vector2DTest, PlanesAndLines) {
  // Here a TLine3D stands for a plane: its point lies in the plane and its vector is the normal.
  TLine3D const ground(vector3D(0, 0, 0), vector3D(0, 0, 1));
  vector3D x(9, 9, 9);
  // Both points lie above the ground, so the hit at z = 0 is outside the stretch between them: the
  // infinite line through them is cut, not the segment.
  ASSERT_TRUE(ground.IntersectPlane({1, 2, 5}, {1, 2, 3}, x));
  EXPECT_NEAR(x.x, 1.0, 1e-12);
  EXPECT_NEAR(x.y, 2.0, 1e-12);
  EXPECT_NEAR(x.z, 0.0, 1e-12);

  vector3D untouched(9, 9, 9);
  // This line runs parallel to the plane, and the next call passes two equal points, which give no
  // line. Both return false and must leave the output alone.
  EXPECT_FALSE(ground.IntersectPlane({0, 0, 1}, {5, 3, 1}, untouched));
  EXPECT_EQ(untouched.x, 9.0);
  EXPECT_FALSE(ground.IntersectPlane({1, 1, 1}, {1, 1, 1}, untouched));
  EXPECT_EQ(untouched.z, 9.0);

  // A tilted plane x + y + z = 3 through (1, 1, 1), cut by the x axis at (3, 0, 0).
  TLine3D const tilted(vector3D(1, 1, 1), vector3D(2, 2, 2));
  vector3D n;
  double d = 0;
  tilted.PlaneEquation(n, d);
  EXPECT_NEAR(n.Length(), 1.0, 1e-15);
  // The convention is n.p + d = 0 with a unit normal: n = (1, 1, 1)/sqrt(3) and p = (1, 1, 1) give
  // d = -3/sqrt(3).
  EXPECT_NEAR(d, -3.0 / std::sqrt(3.0), 1e-14);
  ASSERT_TRUE(tilted.IntersectPlane({-1, 0, 0}, {1, 0, 0}, x));
  EXPECT_NEAR(x.x, 3.0, 1e-12);
  EXPECT_NEAR(x.y, 0.0, 1e-12);

  // Both perpendicular planes hold every point of the line.
  TLine3D line;
  line.SetFromPoints({1, -2, 3}, {4, 0, -1});
  vector3D u, w;
  double d1 = 0, d2 = 0;
  line.PerpendicularPlanes(u, d1, w, d2);
  // Points behind, at and ahead of the line's own point must satisfy both plane equations.
  for (double t : {-2.0, 0.0, 0.5, 3.0}) {
    vector3D const p = line.point + line.vector * t;
    EXPECT_NEAR(vector3D::Dot(u, p) + d1, 0.0, 1e-12);
    EXPECT_NEAR(vector3D::Dot(w, p) + d2, 0.0, 1e-12);
  }
  // The two planes are also perpendicular to each other.
  EXPECT_NEAR(vector3D::Dot(u, w), 0.0, 1e-12);

  TLine3D const axis(vector3D(0, 0, 0), vector3D(1, 0, 0));
  // The offset of 5 along the axis drops out, which leaves sqrt(9 + 16) = 5.
  EXPECT_NEAR(axis.DistanceToPoint({5, 3, 4}), 5.0, 1e-12);
  TLine3D const slanted(vector3D(1, 1, 0), vector3D(1, 1, 0));
  // The offset (-1, 1, 7) is already at right angles to (1, 1, 0), so its whole length sqrt(51) is
  // the distance.
  EXPECT_NEAR(slanted.DistanceToPoint({0, 2, 7}), std::sqrt(2.0 + 49.0), 1e-12);
  // A line without direction is its point.
  TLine3D const dot(vector3D(1, 2, 3), vector3D(0, 0, 0));
  EXPECT_NEAR(dot.DistanceToPoint({1, 2, 8}), 5.0, 1e-12);
}

// Halves go down, towards minus infinity: 2.5 becomes 2 and -2.5 becomes -3. std::round would give
// 3 and -3, so it cannot stand in here.
TEST(Vector2DTest, RoundNearestTable) {
  struct Row {
    double x, expected;
  } const rows[] = {{0.5, 0.0}, {0.51, 1.0}, {2.5, 2.0}, {-2.5, -3.0}, {-2.4, -2.0}, {3.0, 3.0}, {-0.49, 0.0}};
  for (auto const& row : rows) EXPECT_EQ(RoundNearest(row.x), row.expected) << row.x;
}

TEST(Vector2DTest, NormalizeAnglesTable) {
  double const inf = std::numeric_limits<double>::infinity();
  struct Row {
    double in, expected, tol;
  } const rows[] = {
      {kTwoPi, kTwoPi, 0.0},            // exactly 2 pi stays
      {-0.5, kTwoPi - 0.5, 1e-15},
      {0.0, 0.0, 0.0},
      {7.0, 7.0 - kTwoPi, 1e-15},
      {-kTwoPi * 3 - 1.0, kTwoPi - 1.0, 1e-13},
      {1000.0 * kTwoPi + 1.0, 1.0, 1e-9},  // reduced by remainder, then stepped
  };
  for (auto const& row : rows) {
    double a = row.in;
    NormalizeAngle2Pi(a);
    EXPECT_NEAR(a, row.expected, row.tol) << row.in;
  }
  // Angles a step can no longer change are still brought into range, and never loop.
  for (double huge : {1e20, -1e300, 3.0e15}) {
    // Neighbouring doubles near 1e20 are 16384 apart, so subtracting 2 pi leaves the value as it
    // was and a plain stepping loop would not end.
    double a = huge;
    NormalizeAngle2Pi(a);
    EXPECT_GE(a, 0.0);
    EXPECT_LE(a, kTwoPi);
  }
  double a = inf;
  NormalizeAngle2Pi(a);
  EXPECT_EQ(a, inf);
  a = std::nan("");
  NormalizeAngle2Pi(a);
  // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
  EXPECT_TRUE(std::isnan(a));

  // The float form works in the range from -pi to pi: 4 becomes about -2.283, and 3.1415927f, the
  // upper end, stays.
  struct RowF {
    float in, expected, tol;
  } const rows_f[] = {
      {4.0f, 4.0f - 6.2831855f, 1e-6f},
      {-4.0f, -4.0f + 6.2831855f, 1e-6f},
      {3.0f, 3.0f, 0.0f},
      {3.1415927f, 3.1415927f, 0.0f},
      {20.0f, 20.0f - 3 * 6.2831855f, 1e-5f},
  };
  for (auto const& row : rows_f) {
    float f = row.in;
    NormalizeAnglePi(f);
    EXPECT_NEAR(f, row.expected, row.tol) << row.in;
  }
  // Neighbouring floats near 1e8 are 8 apart, wider than a whole turn.
  for (float huge : {1e30f, -3e20f, 1e8f}) {
    float f = huge;
    NormalizeAnglePi(f);
    EXPECT_LE(std::fabs(f), 3.1415927f) << huge;
  }
  float fi = -std::numeric_limits<float>::infinity();
  NormalizeAnglePi(fi);
  EXPECT_TRUE(std::isinf(fi));
}

// Log2Floor gives -1 for 0 and 0 for negative numbers; 1000 gives 9 since 512 <= 1000 < 1024.
// Log2IfPowerOf2 answers 0 both for 1 and for numbers that are no power of two, so its 0 alone
// does not tell them apart.
TEST(Vector2DTest, IntegerLogarithms) {
  struct Row {
    int32_t n, floor, pow2;
  } const rows[] = {
      {0, -1, 0},  {-5, 0, 0},      {1, 0, 0},     {2, 1, 1},
      {3, 1, 0},   {1024, 10, 10},  {1000, 9, 0},  {INT32_MAX, 30, 0},
      {1 << 30, 30, 30}, {INT32_MIN, 0, 31},  // read as unsigned, the sign bit alone is 2^31
  };
  for (auto const& row : rows) {
    EXPECT_EQ(Log2Floor(row.n), row.floor) << row.n;
    EXPECT_EQ(Log2IfPowerOf2(row.n), row.pow2) << row.n;
  }
}

TEST(Vector2DTest, IntegerSquareRoots) {
  struct Row {
    // For 8 the root is 2.83: floor 2, rounded 3. The two rounded columns differ above 2^29, where
    // INT32_MAX, with root 46340.95, gives 46340 and 46341.
    int32_t n, floor, rounded, rounded64;
  } const rows[] = {
      {0, 0, 0, 0},        {1, 1, 1, 1},   {2, 1, 1, 1},   {6, 2, 2, 2},   {8, 2, 3, 3},
      {1 << 29, 23170, 23170, 23170},
      // Above 2^29 the 32-bit form is the floor (4n would not fit); the 64-bit one keeps rounding.
      {(1 << 29) + 23171, 23170, 23170, 23171},
      {INT32_MAX, 46340, 46340, 46341},
      {-1, 0, 0, 0},       {-2, 0, 0, 0},  {INT32_MIN, 0, 0, 0},  // nothing to take a root of
  };
  for (auto const& row : rows) {
    EXPECT_EQ(ISqrt(row.n), row.floor) << row.n;
    EXPECT_EQ(ISqrtRound(row.n), row.rounded) << row.n;
    EXPECT_EQ(ISqrt64(row.n), row.floor) << row.n;
    EXPECT_EQ(ISqrtRound64(row.n), row.rounded64) << row.n;
  }
  // Every value of a sweep against the definitions, in wider arithmetic.
  for (int64_t n = 1; n < (int64_t{1} << 31); n = n * 3 / 2 + 7) {
    int32_t const v = static_cast<int32_t>(n);
    // 64 bits are needed for the check itself: 46341 squared is 2147488281, beyond INT32_MAX.
    int64_t const r = ISqrt(v);
    EXPECT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
    long double const exact = std::sqrt(static_cast<long double>(n));
    // The bound must match the one in ISqrtRound, since above it the floor may lie more than one
    // half from the root.
    if (n > (int64_t{1} << 29)) {
      EXPECT_EQ(ISqrtRound(v), r) << n;
    } else {
      EXPECT_LE(std::fabs(static_cast<long double>(ISqrtRound(v)) - exact), 0.5L) << n;
    }
  }
  for (int64_t n : {INT64_MAX, (int64_t{1} << 62) + 12345, int64_t{1} << 61, int64_t{999999999999}}) {
    // For INT64_MAX, (r + 1)^2 no longer fits in 64 bits, hence the 128-bit type.
    __int128 const r = ISqrt64(n);
    EXPECT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
    __int128 const q = ISqrtRound64(n);
    // |q - sqrt n| <= 1/2  <=>  (2q - 1)^2 <= 4n <= (2q + 1)^2
    EXPECT_TRUE((2 * q - 1) * (2 * q - 1) <= 4 * static_cast<__int128>(n) &&
                4 * static_cast<__int128>(n) <= (2 * q + 1) * (2 * q + 1))
        << n;
  }
  // The root is about 3037000499.98, so rounding goes up to a number whose square exceeds
  // INT64_MAX.
  EXPECT_EQ(ISqrtRound64(INT64_MAX), 3037000500);
}

}  // namespace
