/*
 * Builds, multiplies, inverts and applies the 3x3 and 4x4 double matrices behind plane and space
 * transforms, and fits one integer rectangle onto another. The static builders start from the
 * identity that a new matrix holds and write the elements their transform needs; operator*= then
 * chains them, so that the factor written last reaches the point first. Both rectangle
 * constructors go through one helper that composes such a chain in place. A refused inversion is
 * reported by the return value alone, so callers have to test it.
 */
#include "engine/gl3d/matriz3.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Below these determinants the inverse is too far from exact to be used; the 4x4 products lose more
// digits, hence its larger bound.
constexpr double kDet3Min = 1e-12;
constexpr double kDet4Min = 1e-11;

// Float to 32-bit integer toward zero, saturating instead of the undefined conversion of values out
// of range (NaN gives 0).
int32_t TruncaInt32(float v) {
  // NaN is the one value that differs from itself; it has to go first, because both range tests
  // below are false for it and the cast would be undefined.
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, where floats lie 128 apart. It and everything
  // above give INT32_MAX; the next float down, 2147483392, is still converted exactly.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

}  // namespace

// ---- TMatriz3 ----

void TMatriz3::SetIdentity() {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

void TMatriz3::SetRow(int r, vector3D const& v) {
  m[r][0] = v.x;
  m[r][1] = v.y;
  m[r][2] = v.z;
}

// Stores a row of a homogeneous plane matrix: x and y go to the first two columns and d to the
// third, which Transform2D adds unscaled.
void TMatriz3::SetRowXY(int r, vector2D const& v, double d) {
  m[r][0] = v.x;
  m[r][1] = v.y;
  m[r][2] = d;
}

vector2D TMatriz3::Transform2D(vector2D const& p) const {
  return vector2D(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

vector3D TMatriz3::Transform(vector3D const& v) const {
  return vector3D(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                  m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

TMatriz3 TMatriz3::operator*(TMatriz3 const& b) const {
  TMatriz3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
  return out;
}

// Multiplies on the right, so b acts before whatever this matrix already did: a translation
// followed by *= Rotation turns the point first and moves it afterwards.
TMatriz3& TMatriz3::operator*=(TMatriz3 const& b) {
  *this = *this * b;
  return *this;
}

TMatriz3 TMatriz3::operator-(TMatriz3 const& b) const {
  TMatriz3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][c] - b.m[r][c];
  return out;
}

TMatriz3 TMatriz3::operator*(double s) const {
  TMatriz3 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[r][c] * s;
  return out;
}

bool TMatriz3::Invert(TMatriz3& inverse) const {
  // A reference, not a copy: if `inverse` is this same matrix, a[][] changes with it. That is why
  // the result is gathered in `out` and assigned after the last read.
  double const (&a)[3][3] = m;
  // Cofactors of the first row, reused for the determinant.
  double const c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  double const c01 = -(a[1][0] * a[2][2] - a[1][2] * a[2][0]);
  double const c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  double const det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  // Written as a negated >= so that a NaN determinant, for which every comparison is false, is
  // refused as well.
  if (!(std::fabs(det) >= kDet3Min)) return false;
  double const inv = 1.0 / det;
  TMatriz3 out;
  out.m[0][0] = c00 * inv;
  out.m[1][0] = c01 * inv;
  out.m[2][0] = c02 * inv;
  // The adjugate is the transposed cofactor matrix: the cofactor of row r, column c lands in
  // out.m[c][r], so the first-row cofactors above fill the first column and those of row 1 fill
  // this one.
  out.m[0][1] = -(a[0][1] * a[2][2] - a[0][2] * a[2][1]) * inv;
  out.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
  out.m[2][1] = -(a[0][0] * a[2][1] - a[0][1] * a[2][0]) * inv;
  out.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
  out.m[1][2] = -(a[0][0] * a[1][2] - a[0][2] * a[1][0]) * inv;
  out.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
  inverse = out;
  return true;
}

TMatriz3 TMatriz3::Translation(vector2D const& t) {
  TMatriz3 out;
  out.m[0][2] = t.x;
  out.m[1][2] = t.y;
  return out;
}

// Positive angles turn x toward y: with a = pi/2 the point (1, 0) becomes (0, 1), up to rounding.
TMatriz3 TMatriz3::Rotation(double a) {
  TMatriz3 out;
  double const c = std::cos(a);
  double const s = std::sin(a);
  out.m[0][0] = c;
  out.m[0][1] = -s;
  out.m[1][0] = s;
  out.m[1][1] = c;
  return out;
}

TMatriz3 TMatriz3::Scaling(double s) {
  TMatriz3 out;
  out.m[0][0] = s;
  out.m[1][1] = s;
  return out;
}

// ---- TMatriz4 ----

void TMatriz4::SetIdentity() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

void TMatriz4::SetRow(int r, double a, double b, double c, double d) {
  m[r][0] = a;
  m[r][1] = b;
  m[r][2] = c;
  m[r][3] = d;
}

// The four sums are finished in `res` before `out` is written, so `out` may even be a row of this
// matrix; writing directly would change a row still to be read.
void TMatriz4::TransformHomogeneous(double x, double y, double z, double w, double out[4]) const {
  double const v[4] = {x, y, z, w};
  double res[4];
  for (int r = 0; r < 4; ++r) res[r] = Dot4(m[r], v);
  for (int r = 0; r < 4; ++r) out[r] = res[r];
}

vector3D TMatriz4::TransformAffine(vector3D const& v) const {
  double const p[4] = {v.x, v.y, v.z, 1.0};
  return vector3D(Dot4(m[0], p), Dot4(m[1], p), Dot4(m[2], p));
}

// Each column of b is gathered into a contiguous array once and then paired with the four rows,
// since a column is not contiguous in the row-by-row storage.
TMatriz4 TMatriz4::operator*(TMatriz4 const& b) const {
  TMatriz4 out;
  for (int c = 0; c < 4; ++c) {
    double const col[4] = {b.m[0][c], b.m[1][c], b.m[2][c], b.m[3][c]};
    for (int r = 0; r < 4; ++r) out.m[r][c] = Dot4(m[r], col);
  }
  return out;
}

TMatriz4& TMatriz4::operator*=(TMatriz4 const& b) {
  *this = *this * b;
  return *this;
}

TMatriz4 TMatriz4::operator*(double s) const {
  TMatriz4 out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[r][c] * s;
  return out;
}

bool TMatriz4::Invert(TMatriz4& inverse) const {
  double const (&a)[4][4] = m;
  // 2x2 minors of the last two rows (for the cofactors of rows 0 and 1) and of the first two rows
  // (for rows 2 and 3), indexed by their column pair.
  double lo[4][4] = {};
  double hi[4][4] = {};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      lo[i][j] = a[2][i] * a[3][j] - a[2][j] * a[3][i];
      hi[i][j] = a[0][i] * a[1][j] - a[0][j] * a[1][i];
    }
  double cof[4][4];
  for (int j = 0; j < 4; ++j) {
    // The three columns other than j, in order.
    int k[3];
    for (int c = 0, n = 0; c < 4; ++c)
      if (c != j) k[n++] = c;
    // p < q < r holds for each j, which matters because the minor tables are filled just for a
    // first index below the second. For j = 1 the columns are 0, 2, 3 and the sign is -1.
    int const p = k[0], q = k[1], r = k[2];
    double const sign = (j % 2 == 0) ? 1.0 : -1.0;
    // Each 3x3 minor expanded along the row that is not part of the pair of rows of its 2x2 minors.
    cof[0][j] = sign * (a[1][p] * lo[q][r] - a[1][q] * lo[p][r] + a[1][r] * lo[p][q]);
    cof[1][j] = -sign * (a[0][p] * lo[q][r] - a[0][q] * lo[p][r] + a[0][r] * lo[p][q]);
    cof[2][j] = sign * (a[3][p] * hi[q][r] - a[3][q] * hi[p][r] + a[3][r] * hi[p][q]);
    cof[3][j] = -sign * (a[2][p] * hi[q][r] - a[2][q] * hi[p][r] + a[2][r] * hi[p][q]);
  }
  // Expansion along row 0, reusing the cofactors already computed for the inverse.
  double const det = Dot4(a[0], cof[0]);
  // The bound is absolute, not relative to the size of the elements: Scaling(0.001) has
  // determinant 1e-9 and is inverted, Scaling(0.0001) has 1e-12 and is refused. NaN is refused
  // too.
  if (!(std::fabs(det) >= kDet4Min)) return false;
  double const inv = 1.0 / det;
  // The swapped indices do the transposition of the adjugate. Everything needed is in `cof` by
  // now, so `inverse` may be this matrix.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) inverse.m[r][c] = cof[c][r] * inv;
  return true;
}

void TMatriz4::ToColumnMajor(double out[16]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * c + r] = m[r][c];
}

void TMatriz4::ToColumnMajorFloat(float out[16]) const {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * c + r] = static_cast<float>(m[r][c]);
}

void TMatriz4::FromColumnMajor(double const in[16]) {
  // The copy lets `in` point at this matrix's own elements, which the loop would otherwise
  // overwrite before reading them all.
  double tmp[16];
  std::memcpy(tmp, in, sizeof(tmp));
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = tmp[4 * c + r];
}

void TMatriz4::ToMatriz3(TMatriz3& out) const {
  // Maps the 3x3 indices to the 4x4 ones, skipping z: m[0][3], the x translation, becomes
  // out.m[0][2], and m[3][3] becomes out.m[2][2].
  static constexpr int kIdx[3] = {0, 1, 3};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) out.m[r][c] = m[kIdx[r]][kIdx[c]];
}

void TMatriz4::FromMatriz3(TMatriz3 const& a) {
  static constexpr int kIdx[3] = {0, 1, 3};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[kIdx[r]][kIdx[c]] = a.m[r][c];
}

TMatriz4 TMatriz4::Translation(vector3D const& t) {
  TMatriz4 out;
  out.m[0][3] = t.x;
  out.m[1][3] = t.y;
  out.m[2][3] = t.z;
  return out;
}

TMatriz4 TMatriz4::RotationAxis(int axis, double a) {
  int i = 0, j = 1;
  if (axis == 0) {
    i = 1;
    j = 2;
  } else if (axis == 1) {
    i = 0;
    j = 2;
  }
  double const c = std::cos(a);
  double const s = std::sin(a);
  TMatriz4 out;
  out.m[i][i] = c;
  out.m[i][j] = -s;
  out.m[j][i] = s;
  out.m[j][j] = c;
  return out;
}

// Rodrigues' formula, valid for a unit axis; another length also scales and shears. For the axis
// (0, 0, 1) it reduces to m[0][1] = -s, m[1][0] = s and m[2][2] = t + c = 1.
TMatriz4 TMatriz4::RotationAxisAngle(vector3D const& axis, double a) {
  double const x = axis.x, y = axis.y, z = axis.z;
  double const c = std::cos(a);
  double const s = std::sin(a);
  double const t = 1.0 - c;
  TMatriz4 out;
  out.m[0][0] = x * x * t + c;
  out.m[0][1] = x * y * t - z * s;
  out.m[0][2] = y * s + z * x * t;
  out.m[1][0] = z * s + x * y * t;
  out.m[1][1] = y * y * t + c;
  out.m[1][2] = y * z * t - x * s;
  out.m[2][0] = x * z * t - y * s;
  out.m[2][1] = x * s + y * z * t;
  out.m[2][2] = z * z * t + c;
  return out;
}

TMatriz4 TMatriz4::RotationAboutLine(vector3D const& p1, vector3D const& p2, double a) {
  vector3D axis = p2 - p1;
  axis.Normalize();
  TMatriz4 out;
  // Read from the last factor up: p1 is moved to the origin, the turn is made about an axis
  // through it, and p1 is moved back, so p1 itself stays fixed.
  out *= Translation(p1);
  out *= RotationAxisAngle(axis, a);
  out *= Translation(p1.Negated());
  return out;
}

TMatriz4 TMatriz4::Scaling(double s) {
  TMatriz4 out;
  out.m[0][0] = s;
  out.m[1][1] = s;
  out.m[2][2] = s;
  return out;
}

// ---- Rectangle transforms ----

namespace {

// Sums and differences of rectangle sides in 64 bits: rectangles near the 32-bit limits must not
// overflow, and in range the integer halving truncates toward zero as before.
vector2D CentroRect(TRectIG const& r) {
  // Halving drops the fraction toward zero, not downward: sides -3 and 0 give the centre -1, not
  // -2.
  return vector2D(static_cast<double>((int64_t{r.left} + r.right) / 2),
                  static_cast<double>((int64_t{r.top} + r.bottom) / 2));
}

void MontaRodAdv(TMatriz3& m, TRectIG const& target, TRectIG const& source, float angle) {
  m.SetIdentity();
  float const sw = static_cast<float>(int64_t{source.right} - source.left);
  // Besides protecting the division below, this catches rectangles whose right side lies left of
  // the left one; they keep the identity as well.
  if (sw < 1.0f) return;
  vector2D const sc = CentroRect(source);
  vector2D const tc = CentroRect(target);
  float const s = static_cast<float>(int64_t{target.right} - target.left) / sw;
  // A point is taken relative to the source centre, turned, scaled and placed at the target
  // centre. With widths 100 and 200 the factor is 2, and the source centre lands exactly on the
  // target centre.
  m = TMatriz3::Translation(tc);
  m *= TMatriz3::Scaling(static_cast<double>(s));
  m *= TMatriz3::Rotation(static_cast<double>(angle));
  m *= TMatriz3::Translation(vector2D(-sc.x, -sc.y));
}

}  // namespace

TMatriz3RodAdv::TMatriz3RodAdv(TRectIG const& target, TRectIG const& source, float angle) {
  MontaRodAdv(*this, target, source, angle);
}

TMatriz3RodAvd2::TMatriz3RodAvd2(TPointIG const& centre, TRectIG const& source, float angle, float zoom,
                                 TRectIG& covered) {
  // The half extents are whole numbers, so an odd size loses a unit and the final factor is not
  // quite the zoom: width 101 at zoom 2 gives half 50, then 100, a target 200 wide and a factor of
  // 200/101, about 1.98.
  int64_t const half_w = (int64_t{source.right} - source.left) >> 1;
  int64_t const half_h = (int64_t{source.bottom} - source.top) >> 1;
  int64_t const hw = TruncaInt32(static_cast<float>(half_w) * zoom);
  int64_t const hh = TruncaInt32(static_cast<float>(half_h) * zoom);
  TRectIG const target(static_cast<int32_t>(centre.x - hw), static_cast<int32_t>(centre.y - hh),
                       static_cast<int32_t>(centre.x + hw), static_cast<int32_t>(centre.y + hh));
  covered = target;
  MontaRodAdv(*this, target, source, angle);
}
