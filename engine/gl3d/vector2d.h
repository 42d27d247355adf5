#pragma once

#include <cstdint>

#include "engine/base/export.h"

// The engine's small geometry kit: plain value types of doubles (floats for the compact cached point),
// angles in radians, nothing allocated. Division by a scalar multiplies by its reciprocal, computed
// once; a zero scalar is the caller's business.

class vector2Df;

class QUORV_API vector2D {
 public:
  vector2D() : x(0.0), y(0.0) {}
  vector2D(double px, double py) : x(px), y(py) {}
  vector2D(vector2Df const& v);

  double Length() const;
  double Length2() const { return x * x + y * y; }
  // The vector turned a quarter clockwise (y axis up).
  vector2D Perpendicular() const { return vector2D(y, -x); }
  double Angle() const;

  static double Distance(vector2D const& a, vector2D const& b);
  // Squared distance; callers that only compare distances skip the root.
  static double Distance2(vector2D const& a, vector2D const& b) {
    double const dx = a.x - b.x;
    double const dy = a.y - b.y;
    return dx * dx + dy * dy;
  }
  static double Dot(vector2D const& a, vector2D const& b) { return a.x * b.x + a.y * b.y; }
  static double Cross(vector2D const& a, vector2D const& b) { return a.x * b.y - a.y * b.x; }

  vector2D operator+(vector2D const& o) const { return vector2D(x + o.x, y + o.y); }
  vector2D operator-(vector2D const& o) const { return vector2D(x - o.x, y - o.y); }
  vector2D operator*(double s) const { return vector2D(x * s, y * s); }
  vector2D operator/(double s) const {
    double const inv = 1.0 / s;
    return vector2D(x * inv, y * inv);
  }
  vector2D& operator*=(double s) {
    x *= s;
    y *= s;
    return *this;
  }

  void FromPolar(double r, double a);
  // A vector shorter than 1e-5 in both components has no meaningful direction: both outputs are 0.
  void ToPolar(double& length, double& angle) const;
  // False, and the vector unchanged, when it is shorter than 1e-9.
  bool Normalize();

  double x;
  double y;
};

// Compact point of large cached point arrays.
class QUORV_API vector2Df {
 public:
  vector2Df() : x(0.0f), y(0.0f) {}
  vector2Df(float px, float py) : x(px), y(py) {}

  float Length() const;
  // Squared distance in floats.
  static float Distance2(vector2Df const& a, vector2Df const& b) {
    float const dx = a.x - b.x;
    float const dy = a.y - b.y;
    return dx * dx + dy * dy;
  }
  vector2Df operator-(vector2Df const& o) const { return vector2Df(x - o.x, y - o.y); }

  float x;
  float y;
};

// Polymorphic so that the projected point with its zone text can derive from it and be destroyed
// through a base pointer; the one virtual operation is the destructor.
class QUORV_API vector3D {
 public:
  vector3D() : x(0.0), y(0.0), z(0.0) {}
  vector3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
  vector3D(vector3D const&) = default;
  vector3D& operator=(vector3D const&) = default;
  virtual ~vector3D() {}

  double Length() const;
  static double Dot(vector3D const& a, vector3D const& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static vector3D Cross(vector3D const& a, vector3D const& b) {
    return vector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  static double Distance(vector3D const& a, vector3D const& b);

  vector3D operator+(vector3D const& o) const { return vector3D(x + o.x, y + o.y, z + o.z); }
  vector3D operator-(vector3D const& o) const { return vector3D(x - o.x, y - o.y, z - o.z); }
  vector3D Negated() const { return vector3D(-x, -y, -z); }
  vector3D operator*(double s) const { return vector3D(x * s, y * s, z * s); }
  vector3D operator/(double s) const {
    double const inv = 1.0 / s;
    return vector3D(x * inv, y * inv, z * inv);
  }

  // False, and the vector unchanged, when it is shorter than 1e-9.
  bool Normalize();
  // Some vector perpendicular to this one (not normalised); the zero vector for a zero vector.
  vector3D AnyPerpendicular() const;

  double x;
  double y;
  double z;
};

// Dot product of two four-component vectors (a row and a column of a 4x4 product).
QUORV_API double Dot4(double const a[4], double const b[4]);

// A segment from origin to origin + direction.
class QUORV_API TLine2D {
 public:
  TLine2D() {}
  TLine2D(vector2D const& p1, vector2D const& p2) : origin(p1), direction(p2 - p1) {}

  // As DistanceToSegment2D: -1 when the perpendicular foot is not inside the segment.
  double DistanceToPoint(vector2D const& p, vector2D* foot) const;
  // True when p lies strictly (beyond 1e-9) on the counter-clockwise side of the directed line, y up.
  bool PointOnPositiveSide(vector2D const& p) const;

  vector2D origin;
  vector2D direction;
};

// A line through `point` along `vector`; the plane operations read the same pair as a point on the
// plane and the plane's normal.
class QUORV_API TLine3D {
 public:
  TLine3D() {}
  TLine3D(vector3D const& p, vector3D const& v) : point(p), vector(v) {}

  void SetFromPoints(vector3D const& p1, vector3D const& p2);
  // Two planes u.X + d1 = 0 and w.X + d2 = 0 whose intersection is this line.
  void PerpendicularPlanes(vector3D& u, double& d1, vector3D& w, double& d2) const;
  // The pair read as a plane n.X + d = 0 with n of unit length.
  void PlaneEquation(vector3D& n, double& d) const;
  // The pair read as a plane, cut with the line through p1 and p2. False, x untouched, when the line
  // is parallel to the plane or a direction is zero.
  bool IntersectPlane(vector3D const& p1, vector3D const& p2, vector3D& x) const;
  // Distance from q to the infinite line. A line of zero vector is the single point `point`.
  double DistanceToPoint(vector3D const& q) const;

  vector3D point;
  vector3D vector;
};

// The corner at b between a and c: 1 when b lies between them (obtuse corner), 0 when it does not,
// 2 when b coincides with an end or the corner is a right angle within tolerance. A tolerance above 0
// replaces the length tolerance.
QUORV_API int ClassifyAngle2D(vector2D const& a, vector2D const& b, vector2D const& c, double tolerance);

// Distance from q to the segment s0-s1, or -1.0 when the perpendicular foot does not fall strictly
// inside it. The foot (optional) is written whenever a foot was computed, even for -1.0, except when q
// lies on the segment's line beyond an end.
QUORV_API double DistanceToSegment2D(vector2D const& q, vector2D const& s0, vector2D const& s1, vector2D* foot);

// The nearer of floor and ceiling; an exact half goes down (2.5 gives 2, -2.5 gives -3).
QUORV_API double RoundNearest(double x);

// Into [-pi, pi] in float arithmetic, and into [0, 2pi] (2pi itself stays) in double. Any finite angle
// takes a bounded number of steps; a NaN or an infinity is left as it is.
QUORV_API void NormalizeAnglePi(float& angle);
QUORV_API void NormalizeAngle2Pi(double& angle);

// floor(log2 n); -1 for 0 and 0 for negative values.
QUORV_API int32_t Log2Floor(int32_t n);
// k when n (read as unsigned) is 2^k with k >= 1, else 0.
QUORV_API int32_t Log2IfPowerOf2(int32_t n);
// floor(sqrt n) by Newton's iteration; 0 for n <= 0.
QUORV_API int32_t ISqrt(int32_t n);
QUORV_API int64_t ISqrt64(int64_t n);
// sqrt n rounded to the nearest integer (an exact half cannot occur); 0 for n <= 0. The 32-bit form
// gives the floor (ISqrt) above 2^29, as its callers expect; it may then be up to 1 below the rounded
// root. The 64-bit form rounds over its whole range: no intermediate value is wider than the argument.
QUORV_API int32_t ISqrtRound(int32_t n);
QUORV_API int64_t ISqrtRound64(int64_t n);
