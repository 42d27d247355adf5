/*
 * Checks 3x3 and 4x4 matrix arithmetic by applying known matrices to points and by comparing
 * products with results worked out beforehand. Three helpers compare cell by cell within a
 * tolerance and print the row and column of a mismatch; a tolerance of 0.0 demands equal values.
 * The cases share no mutable state, so their order is free. Many of them lean on default
 * construction giving the identity: they set one row or cell and rely on the rest.
 */
#include "engine/gl3d/matriz3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.141592653589793;

void ExpectIdentity3(TMatriz3 const& m, double tol) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, tol) << r << "," << c;
}

void ExpectIdentity4(TMatriz4 const& m, double tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(m.m[r][c], r == c ? 1.0 : 0.0, tol) << r << "," << c;
}

void ExpectNear4(TMatriz4 const& a, TMatriz4 const& b, double tol) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], tol) << r << "," << c;
}

// Gives an output matrix a recognisable content, so that a cell the tested call leaves alone, or
// wrongly writes, shows up in the comparison.
TMatriz3 Filled3(double fill) {
  TMatriz3 m;
  for (auto& row : m.m)
    for (double& v : row) v = fill;
  return m;
}

TEST(Matriz3Test, InvertThresholdAndUntouchedOutput) {
  struct Row {
    double det;
    // The sign of the determinant does not matter, just its size: 1e-13 is refused and 1e-11
    // accepted, so the limit must stay between them.
    bool invertible;
  } const rows[] = {{1e-13, false}, {-1e-13, false}, {1e-11, true}, {-1e-11, true}, {0.0, false}};
  for (auto const& row : rows) {
    SCOPED_TRACE(row.det);
    // A rotated diagonal matrix: its determinant is the product of the diagonal.
    TMatriz3 m = TMatriz3::Rotation(0.7);
    TMatriz3 d;
    d.m[0][0] = row.det;
    m *= d;
    TMatriz3 out = Filled3(42.0);
    EXPECT_EQ(m.Invert(out), row.invertible);
    if (row.invertible) {
      // The product with the inverse is the identity to the precision the matrix itself holds.
      ExpectIdentity3(m * out, 1e-9);
    } else {
      for (auto const& r : out.m)
        for (double v : r) EXPECT_EQ(v, 42.0);
    }
  }
  TMatriz3 general;
  general.SetRow(0, vector3D(2, -1, 3));
  // The determinant of these three rows is 55, far from the limit, which allows a much tighter
  // tolerance than the nearly singular matrices above.
  general.SetRow(1, vector3D(0.5, 4, -2));
  general.SetRowXY(2, vector2D(1, 1), 7);
  TMatriz3 inv;
  ASSERT_TRUE(general.Invert(inv));
  ExpectIdentity3(general * inv, 1e-14);
  ExpectIdentity3(inv * general, 1e-14);
}

TEST(Matriz3Test, TransformsAndProductOrder) {
  vector2D const p = TMatriz3::Rotation(kPi / 2).Transform2D(vector2D(1, 0));
  EXPECT_NEAR(p.x, 0.0, 1e-15);
  EXPECT_NEAR(p.y, 1.0, 1e-15);

  vector2D const s = TMatriz3::Scaling(2).Transform2D(vector2D(3, -4));
  EXPECT_EQ(s.x, 6.0);
  EXPECT_EQ(s.y, -8.0);

  // T * R applies the rotation first.
  TMatriz3 const tr = TMatriz3::Translation(vector2D(10, 0)) * TMatriz3::Rotation(kPi / 2);
  // (1, 0) turns to (0, 1) and then moves to (10, 1). The opposite order would move it to (11, 0)
  // first and end at (0, 11).
  vector2D const q = tr.Transform2D(vector2D(1, 0));
  EXPECT_NEAR(q.x, 10.0, 1e-14);
  EXPECT_NEAR(q.y, 1.0, 1e-14);

  // The third row takes no part in Transform2D, but does in Transform.
  TMatriz3 persp;
  persp.SetRow(2, vector3D(1, 1, 1));
  // The third row gives 2 + 3 + 1 = 6. Dividing by it would turn x into 1/3, so the 2 shows that
  // no perspective division takes place.
  EXPECT_EQ(persp.Transform2D(vector2D(2, 3)).x, 2.0);
  EXPECT_EQ(persp.Transform(vector3D(2, 3, 1)).z, 6.0);

  // In-place product with itself.
  TMatriz3 m = tr;
  // Both operands are the same object, so the product must not read cells it has already
  // overwritten.
  m *= m;
  TMatriz3 const twice = tr * tr;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], twice.m[r][c]);

  // Doubling and subtracting are exact in binary floating point here, hence the comparison without
  // tolerance.
  TMatriz3 const diff = (tr * 2.0) - tr;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(diff.m[r][c], tr.m[r][c]);
}

// Invertible, with determinant 106.25, and with a last row other than (0, 0, 0, 1), so an inverse
// that assumed an affine matrix would fail.
TMatriz4 Sample4() {
  TMatriz4 m;
  m.SetRow(0, 2, 0.5, -1, 3);
  m.SetRow(1, 1, 3, 0, -2);
  m.SetRow(2, 0, -1, 4, 1);
  m.SetRow(3, 0.25, 0, 1, 5);
  return m;
}

TEST(Matriz4Test, InvertThresholdAndInverseProduct) {
  TMatriz4 const m = Sample4();
  TMatriz4 inv;
  ASSERT_TRUE(m.Invert(inv));
  ExpectIdentity4(m * inv, 1e-14);
  ExpectIdentity4(inv * m, 1e-14);

  struct Row {
    double det;
    bool invertible;
  } const rows[] = {{5e-12, false}, {-5e-12, false}, {2e-11, true}, {0.0, false}};
  for (auto const& row : rows) {
    SCOPED_TRACE(row.det);
    TMatriz4 d;
    d.m[2][2] = row.det;
    // The axis has unit length and a rotation has determinant 1, so the determinant of the product
    // is row.det. The limit lies between 5e-12 and 2e-11.
    TMatriz4 const a = TMatriz4::RotationAxisAngle(vector3D(0.6, 0, 0.8), 1.1) * d;
    TMatriz4 out = TMatriz4::Scaling(42.0);
    EXPECT_EQ(a.Invert(out), row.invertible);
    if (row.invertible)
      ExpectIdentity4(a * out, 1e-9);
    else
      ExpectNear4(out, TMatriz4::Scaling(42.0), 0.0);
  }
  // A matrix may be its own output.
  TMatriz4 self = m;
  ASSERT_TRUE(self.Invert(self));
  ExpectNear4(self, inv, 0.0);
}

TEST(Matriz4Test, Rotations) {
  double const a = 0.83;
  // RotationAxis turns the opposite way about y, so the angle is negated here; about x and z the
  // two functions agree in sign.
  ExpectNear4(TMatriz4::RotationAxis(1, a), TMatriz4::RotationAxisAngle(vector3D(0, 1, 0), -a), 1e-15);
  ExpectNear4(TMatriz4::RotationAxis(0, a), TMatriz4::RotationAxisAngle(vector3D(1, 0, 0), a), 1e-15);
  ExpectNear4(TMatriz4::RotationAxis(2, a), TMatriz4::RotationAxisAngle(vector3D(0, 0, 1), a), 1e-15);
  // Axis numbers outside 0 to 2 fall back to z instead of failing.
  ExpectNear4(TMatriz4::RotationAxis(7, a), TMatriz4::RotationAxis(2, a), 0.0);
  ExpectNear4(TMatriz4::RotationAxis(-1, a), TMatriz4::RotationAxis(2, a), 0.0);

  // Right-handed about the axis: x turns towards y about z.
  vector3D const v = TMatriz4::RotationAxisAngle(vector3D(0, 0, 1), kPi / 2).TransformAffine(vector3D(1, 0, 0));
  EXPECT_NEAR(v.x, 0.0, 1e-15);
  EXPECT_NEAR(v.y, 1.0, 1e-15);

  // About a line: its points stay, others turn about it.
  vector3D const p1(1, 1, 0), p2(1, 1, 5);
  // The line is parallel to z through (1, 1). The point (2, 1, 2) lies at (1, 0) from it, turns to
  // (0, 1) and lands on (1, 2, 2).
  TMatriz4 const r = TMatriz4::RotationAboutLine(p1, p2, kPi / 2);
  vector3D const on = r.TransformAffine(vector3D(1, 1, 3));
  EXPECT_NEAR(on.x, 1.0, 1e-14);
  EXPECT_NEAR(on.y, 1.0, 1e-14);
  EXPECT_NEAR(on.z, 3.0, 1e-14);
  vector3D const off = r.TransformAffine(vector3D(2, 1, 2));
  EXPECT_NEAR(off.x, 1.0, 1e-14);
  EXPECT_NEAR(off.y, 2.0, 1e-14);
  EXPECT_NEAR(off.z, 2.0, 1e-14);
}

TEST(Matriz4Test, LayoutsAndPlaneTransform) {
  // The product is not symmetric, so swapped rows and columns would be noticed: m[0][3] is 14 + 4
  // - 9 + 3 = 12 and belongs at index 12, not 3.
  TMatriz4 const m = Sample4() * TMatriz4::Translation(vector3D(7, 8, 9));
  double col[16];
  float colf[16];
  m.ToColumnMajor(col);
  m.ToColumnMajorFloat(colf);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(col[4 * c + r], m.m[r][c]);
      EXPECT_EQ(colf[4 * c + r], static_cast<float>(m.m[r][c]));
    }
  TMatriz4 back = TMatriz4::Scaling(3);
  back.FromColumnMajor(col);
  ExpectNear4(back, m, 0.0);
  double tcol[16];
  TMatriz4::Translation(vector3D(7, 8, 9)).ToColumnMajor(tcol);
  EXPECT_EQ(tcol[12], 7.0);
  EXPECT_EQ(tcol[13], 8.0);
  EXPECT_EQ(tcol[14], 9.0);

  TMatriz3 const plane = TMatriz3::Translation(vector2D(5, -3)) * TMatriz3::Rotation(0.4) * TMatriz3::Scaling(1.5);
  TMatriz4 m4;
  // The third row and column of the 3x3 go to the fourth of the 4x4, so the translation ends up in
  // column 3.
  m4.FromMatriz3(plane);
  TMatriz3 again = Filled3(0.0);
  m4.ToMatriz3(again);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(again.m[r][c], plane.m[r][c]);
  // The z row and column are left as they were.
  EXPECT_EQ(m4.m[2][2], 1.0);
  EXPECT_EQ(m4.m[0][2], 0.0);
  EXPECT_EQ(m4.m[2][3], 0.0);
  // An identity target could not tell an untouched z cell from one reset to 1; starting from 4
  // can.
  TMatriz4 keep = TMatriz4::Scaling(4);
  keep.FromMatriz3(plane);
  EXPECT_EQ(keep.m[2][2], 4.0);
  // The plane transform acts on (x, y, *, 1) as the 3x3 acts on (x, y, 1).
  vector3D const a = m4.TransformAffine(vector3D(2, 3, 0));
  vector2D const b = plane.Transform2D(vector2D(2, 3));
  EXPECT_NEAR(a.x, b.x, 1e-14);
  EXPECT_NEAR(a.y, b.y, 1e-14);

  // Homogeneous transform keeps w (no division).
  TMatriz4 proj;
  proj.SetRow(3, 0, 0, 1, 0);
  double out[4];
  // The fourth row makes w equal to z, 5. Dividing by it would turn x into 0.2.
  proj.TransformHomogeneous(1, 2, 5, 1, out);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[3], 5.0);
  vector3D const aff = proj.TransformAffine(vector3D(1, 2, 5));
  EXPECT_EQ(aff.z, 5.0);
  TMatriz4 sq = Sample4();
  sq *= sq;
  ExpectNear4(sq, Sample4() * Sample4(), 0.0);
  EXPECT_EQ((Sample4() * 2.0).m[3][3], 10.0);
}

TEST(Matriz3Test, RectangleTransforms) {
  // The scale is the ratio of the widths, applied about the centres. In the third row it is 2 and
  // the centres are (50, 25) and (100, 150): (50, 50) lies 25 below the first, so it lands 50
  // below the second, at (100, 200). The quarter turn scales by 5, and its looser tolerance
  // absorbs the rounding of the float angle.
  struct Row {
    char const* what;
    TRectIG target, source;
    float angle;
    vector2D from, to;
    double tol;
  } const rows[] = {
      {"corner", {0, 0, 200, 100}, {0, 0, 100, 50}, 0.0f, {0, 0}, {0, 0}, 1e-12},
      {"opposite corner", {0, 0, 200, 100}, {0, 0, 100, 50}, 0.0f, {100, 50}, {200, 100}, 1e-12},
      {"height follows the width ratio", {0, 0, 200, 300}, {0, 0, 100, 50}, 0.0f, {50, 50}, {100, 200}, 1e-12},
      {"quarter turn about the centres", {0, 0, 100, 100}, {10, 10, 30, 30}, static_cast<float>(kPi / 2),
       {30, 20}, {50, 100}, 1e-5},
      {"centres halve toward zero", {-3, 0, 0, 0}, {0, 0, 3, 0}, 0.0f, {1, 0}, {-1, 0}, 1e-12},
      {"source narrower than one: identity", {0, 0, 200, 100}, {5, 5, 5, 50}, 1.0f, {17, 23}, {17, 23}, 0.0},
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.what);
    TMatriz3RodAdv const m(row.target, row.source, row.angle);
    vector2D const p = m.Transform2D(row.from);
    EXPECT_NEAR(p.x, row.to.x, row.tol);
    EXPECT_NEAR(p.y, row.to.y, row.tol);
  }
  TMatriz3RodAdv copy(TRectIG(0, 0, 1, 1), TRectIG(0, 0, 1, 1), 0.0f);
  copy = TMatriz3RodAdv(TRectIG(0, 0, 200, 100), TRectIG(0, 0, 100, 50), 0.0f);
  EXPECT_EQ(copy.m[0][0], 2.0);

  TRectIG covered(0, 0, 0, 0);
  // Half sizes are cut to whole numbers, 50 and 25, so the covered rectangle is 100 wide for a
  // source of 101, and the scale on both axes is 100 / 101.
  TMatriz3RodAvd2 const z(TPointIG(100, 100), TRectIG(0, 0, 101, 51), 0.0f, 1.0f, covered);
  EXPECT_EQ(covered.left, 50);
  EXPECT_EQ(covered.top, 75);
  EXPECT_EQ(covered.right, 150);
  EXPECT_EQ(covered.bottom, 125);
  EXPECT_NEAR(z.m[0][0], 100.0 / 101.0, 1e-7);
  EXPECT_NEAR(z.m[1][1], 100.0 / 101.0, 1e-7);

  TRectIG covered2(0, 0, 0, 0);
  // With a source of zero width the matrix stays the identity and the angle is ignored, yet the
  // covered rectangle is still filled in: half of 40 times 2 gives 20 - 40 and 20 + 40.
  TMatriz3RodAvd2 const narrow(TPointIG(10, 20), TRectIG(0, 0, 0, 40), 0.5f, 2.0f, covered2);
  EXPECT_EQ(covered2.left, 10);
  EXPECT_EQ(covered2.top, -20);
  EXPECT_EQ(covered2.bottom, 60);
  ExpectIdentity3(narrow, 0.0);

  // Rectangles at the ends of the 32-bit range neither overflow nor produce nonsense.
  TMatriz3RodAdv const wide(TRectIG(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
                            TRectIG(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX), 0.0f);
  EXPECT_NEAR(wide.m[0][0], 1.0, 1e-6);
  TRectIG huge(0, 0, 0, 0);
  // Half the scaled width is about 1.07e19, beyond even a signed 64-bit integer.
  TMatriz3RodAvd2 const big(TPointIG(0, 0), TRectIG(0, 0, INT32_MAX, 10), 0.0f, 1e10f, huge);
  EXPECT_TRUE(std::isfinite(big.m[0][0]));
}

}  // namespace
