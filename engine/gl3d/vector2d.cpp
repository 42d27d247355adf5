#include "engine/gl3d/vector2d.h"

#include <cmath>

#include "engine/gl3d/matriz3.h"

namespace {

// Below this length a vector has no usable direction.
constexpr double kNormalizeMin = 1e-9;
// Components below this make a polar angle meaningless.
constexpr double kPolarMin = 1e-5;

// Segment distance: ends closer than this are one point, and a sine below kOnLine puts q on the line.
constexpr double kSegmentPointMin = 1e-5;
constexpr double kOnLine = 1e-6;

// Corner classification: default tolerances, and the tight ones for short spans near the equator
// (geographic degrees), where the default tolerances would swallow real distances.
constexpr double kLengthTol = 1e-10;
constexpr double kDotTol = 1e-5;
constexpr double kLengthTolFine = 1e-18;
constexpr double kDotTolFine = 1e-12;

constexpr double kSideTol = 1e-9;

constexpr double kTwoPi = 6.283185307179586;
constexpr float kPiF = 3.1415927f;
constexpr float kTwoPiF = 6.2831855f;
// Beyond this many turns the step loops would take long (or, in float, never end because a step
// no longer changes the value): the remainder brings the angle near the range first.
constexpr double kTurnsByLoop = 16.0;

}  // namespace

vector2D::vector2D(vector2Df const& v) : x(v.x), y(v.y) {}

double vector2D::Length() const { return std::sqrt(x * x + y * y); }

double vector2D::Angle() const { return std::atan2(y, x); }

double vector2D::Distance(vector2D const& a, vector2D const& b) { return (a - b).Length(); }

void vector2D::FromPolar(double r, double a) {
  x = r * std::cos(a);
  y = r * std::sin(a);
}

void vector2D::ToPolar(double& length, double& angle) const {
  if (std::fabs(x) < kPolarMin && std::fabs(y) < kPolarMin) {
    length = 0.0;
    angle = 0.0;
    return;
  }
  length = Length();
  angle = std::atan2(y, x);
}

bool vector2D::Normalize() {
  double const len = Length();
  if (!(len >= kNormalizeMin)) return false;
  double const inv = 1.0 / len;
  x *= inv;
  y *= inv;
  return true;
}

float vector2Df::Length() const { return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y))); }

double vector3D::Length() const { return std::sqrt(x * x + y * y + z * z); }

double vector3D::Distance(vector3D const& a, vector3D const& b) { return (a - b).Length(); }

bool vector3D::Normalize() {
  double const len = Length();
  if (!(len >= kNormalizeMin)) return false;
  double const inv = 1.0 / len;
  x *= inv;
  y *= inv;
  z *= inv;
  return true;
}

vector3D vector3D::AnyPerpendicular() const {
  if (std::fabs(x) > 1e-6 || std::fabs(y) > 1e-5) return vector3D(y, -x, 0.0);
  if (std::fabs(z) > 1e-5) return vector3D(z, 0.0, -x);
  return vector3D();
}

double Dot4(double const a[4], double const b[4]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

double TLine2D::DistanceToPoint(vector2D const& p, vector2D* foot) const {
  return DistanceToSegment2D(p, origin, origin + direction, foot);
}

bool TLine2D::PointOnPositiveSide(vector2D const& p) const {
  return vector2D::Cross(direction, origin - p) < -kSideTol;
}

void TLine3D::SetFromPoints(vector3D const& p1, vector3D const& p2) {
  point = p1;
  vector = p2 - p1;
}

void TLine3D::PerpendicularPlanes(vector3D& u, double& d1, vector3D& w, double& d2) const {
  u = vector.AnyPerpendicular();
  w = vector3D::Cross(u, vector);
  u.Normalize();
  w.Normalize();
  vector3D const minus = point.Negated();
  d1 = vector3D::Dot(minus, u);
  d2 = vector3D::Dot(minus, w);
}

void TLine3D::PlaneEquation(vector3D& n, double& d) const {
  n = vector;
  n.Normalize();
  d = vector3D::Dot(point.Negated(), n);
}

bool TLine3D::IntersectPlane(vector3D const& p1, vector3D const& p2, vector3D& x) const {
  vector3D n;
  double d = 0.0;
  PlaneEquation(n, d);
  TLine3D line;
  line.SetFromPoints(p1, p2);
  vector3D u, w;
  double d1 = 0.0, d2 = 0.0;
  line.PerpendicularPlanes(u, d1, w, d2);

  TMatriz3 m;
  m.SetRow(0, n);
  m.SetRow(1, u);
  m.SetRow(2, w);
  TMatriz3 inv;
  if (!m.Invert(inv)) return false;
  x = inv.Transform(vector3D(-d, -d1, -d2));
  return true;
}

double TLine3D::DistanceToPoint(vector3D const& q) const {
  TLine3D const plane(q, vector);
  vector3D foot;
  // A zero vector makes the cut impossible; the "line" is then the point itself.
  if (!plane.IntersectPlane(point, point + vector, foot)) return vector3D::Distance(point, q);
  return (foot - q).Length();
}

int ClassifyAngle2D(vector2D const& a, vector2D const& b, vector2D const& c, double tolerance) {
  vector2D const d1 = a - b;
  vector2D const d2 = c - b;
  vector2D const d3 = a - c;
  double tol_len = kLengthTol;
  double tol_dot = kDotTol;
  if (d3.x * d3.x + d3.y * d3.y < 1.0 && std::fabs(a.y) < 100.0) {
    tol_len = kLengthTolFine;
    tol_dot = kDotTolFine;
  }
  if (tolerance > 0.0) tol_len = tolerance;
  if (std::fabs(d1.x) + std::fabs(d1.y) < tol_len || std::fabs(d2.x) + std::fabs(d2.y) < tol_len) return 2;
  double const s = vector2D::Dot(d1, d2);
  if (s < -tol_dot) return 1;
  if (s >= tol_dot) return 0;
  return 2;
}

double DistanceToSegment2D(vector2D const& q, vector2D const& s0, vector2D const& s1, vector2D* foot) {
  vector2D const e = s1 - q;
  vector2D const f = s1 - s0;
  double const le = e.Length();
  double const lf = f.Length();
  if (lf < kSegmentPointMin) {
    if (foot != nullptr) *foot = s0;
    return le;
  }
  if (le < kSegmentPointMin) {
    if (foot != nullptr) *foot = s1;
    return 0.0;
  }
  vector2D const u = e / le;
  vector2D const v = f / lf;
  double const sigma = std::fabs(vector2D::Cross(u, v));
  if (sigma < kOnLine) {
    if (ClassifyAngle2D(s0, q, s1, -1.0) == 1) {
      if (foot != nullptr) *foot = q;
      return 0.0;
    }
    return -1.0;
  }
  double const h = sigma * le;
  double const t = std::sqrt(std::fmax(0.0, e.x * e.x + e.y * e.y - h * h));
  vector2D const f1 = s1 + v * t;
  vector2D const f2 = s1 - v * t;
  vector2D const chosen = (f1 - q).Length2() < (f2 - q).Length2() ? f1 : f2;
  if (foot != nullptr) *foot = chosen;
  return ClassifyAngle2D(s0, chosen, s1, -1.0) == 1 ? h : -1.0;
}

double RoundNearest(double x) {
  double const c = std::ceil(x);
  double const f = std::floor(x);
  return std::fabs(x - c) < std::fabs(x - f) ? c : f;
}

void NormalizeAnglePi(float& angle) {
  if (!std::isfinite(angle)) return;
  if (std::fabs(angle) > kTurnsByLoop * kTwoPiF) angle = std::fmod(angle, kTwoPiF);
  while (angle > kPiF) angle -= kTwoPiF;
  while (angle < -kPiF) angle += kTwoPiF;
}

void NormalizeAngle2Pi(double& angle) {
  if (!std::isfinite(angle)) return;
  if (std::fabs(angle) > kTurnsByLoop * kTwoPi) angle = std::fmod(angle, kTwoPi);
  while (angle > kTwoPi) angle -= kTwoPi;
  while (angle < 0.0) angle += kTwoPi;
}

int32_t Log2Floor(int32_t n) {
  if (n < 0) return 0;
  int32_t k = -1;
  while (n != 0) {
    n >>= 1;
    ++k;
  }
  return k;
}

int32_t Log2IfPowerOf2(int32_t n) {
  uint32_t const u = static_cast<uint32_t>(n);
  if (u == 0) return 0;
  int32_t k = -1;
  for (uint32_t t = u; t != 0; t >>= 1) ++k;
  return u == (uint32_t{1} << k) ? k : 0;
}

namespace {

// Newton's iteration from above: it decreases strictly until it reaches floor(sqrt n).
template <typename T>
T NewtonSqrt(T n) {
  if (n <= 0) return 0;
  T prev = (n >> 1) + 1;
  T next = (prev + n / prev) >> 1;
  while (next < prev) {
    prev = next;
    next = (prev + n / prev) >> 1;
  }
  return prev;
}

// r = floor(sqrt n); sqrt n rounds up exactly when n > r^2 + r, i.e. n - r^2 > r, and n - r^2 <= 2r
// so nothing overflows.
template <typename T>
T RoundedSqrt(T n) {
  if (n <= 0) return 0;
  T const r = NewtonSqrt(n);
  return n - r * r > r ? r + 1 : r;
}

}  // namespace

int32_t ISqrt(int32_t n) { return NewtonSqrt<int32_t>(n); }
int64_t ISqrt64(int64_t n) { return NewtonSqrt<int64_t>(n); }
// Above 2^29 the rounded form would need 4n, beyond 32 bits, so the root is the plain floor there.
int32_t ISqrtRound(int32_t n) { return n > (int32_t{1} << 29) ? ISqrt(n) : RoundedSqrt<int32_t>(n); }
int64_t ISqrtRound64(int64_t n) { return RoundedSqrt<int64_t>(n); }
