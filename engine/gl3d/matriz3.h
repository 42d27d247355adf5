#pragma once

#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"

// Double matrices acting on column vectors, stored row by row: m[r][c] is row r, column c, and A * B
// applies B first. A new matrix is the identity. Products go through a temporary, so a matrix may be
// multiplied by itself.

// 2D homogeneous transform: a point (x, y) is transformed as (x, y, 1), so m[0][2] and m[1][2] hold
// the translation.
class QUORV_API TMatriz3 {
 public:
  TMatriz3() { SetIdentity(); }

  void SetIdentity();
  void SetRow(int r, vector3D const& v);
  void SetRowXY(int r, vector2D const& v, double d);

  // The first two rows applied to (x, y, 1); no perspective division.
  vector2D Transform2D(vector2D const& p) const;
  vector3D Transform(vector3D const& v) const;

  TMatriz3 operator*(TMatriz3 const& b) const;
  TMatriz3& operator*=(TMatriz3 const& b);
  TMatriz3 operator-(TMatriz3 const& b) const;
  TMatriz3 operator*(double s) const;

  // Adjugate over determinant. False, and `inverse` untouched, when |det| < 1e-12.
  bool Invert(TMatriz3& inverse) const;

  static TMatriz3 Translation(vector2D const& t);
  static TMatriz3 Rotation(double a);
  // One factor for both axes.
  static TMatriz3 Scaling(double s);

  double m[3][3];
};

// 3D transform of (x, y, z, w); m[0][3], m[1][3], m[2][3] hold the translation.
class QUORV_API TMatriz4 {
 public:
  TMatriz4() { SetIdentity(); }

  void SetIdentity();
  void SetRow(int r, double a, double b, double c, double d);

  // M * (x, y, z, w) into out[0..3], without division by the fourth component.
  void TransformHomogeneous(double x, double y, double z, double w, double out[4]) const;
  // The first three rows applied to (x, y, z, 1); no perspective division.
  vector3D TransformAffine(vector3D const& v) const;

  TMatriz4 operator*(TMatriz4 const& b) const;
  TMatriz4& operator*=(TMatriz4 const& b);
  TMatriz4 operator*(double s) const;

  // Cofactors over determinant. False, and `inverse` untouched, when |det| < 1e-11.
  bool Invert(TMatriz4& inverse) const;

  // out[4c + r] = m[r][c]: the layout of an OpenGL matrix load.
  void ToColumnMajor(double out[16]) const;
  void ToColumnMajorFloat(float out[16]) const;
  void FromColumnMajor(double const in[16]);

  // The plane transform hidden in rows and columns 0, 1 and 3 (z dropped).
  void ToMatriz3(TMatriz3& out) const;
  // Writes rows and columns 0, 1 and 3 only; the other seven elements keep their values, so callers
  // start from the identity.
  void FromMatriz3(TMatriz3 const& a);

  static TMatriz4 Translation(vector3D const& t);
  // Rotation in the plane of the two other axes (i, j), i < j: axis 0 uses (1, 2), axis 1 uses
  // (0, 2), anything else (0, 1); always m[i][j] = -sin a, so axis 1 turns the opposite way to a
  // right-handed rotation about y.
  static TMatriz4 RotationAxis(int axis, double a);
  // Right-handed rotation about the axis; the axis is not normalised here.
  static TMatriz4 RotationAxisAngle(vector3D const& axis, double a);
  // Rotation by a about the line through p1 and p2.
  static TMatriz4 RotationAboutLine(vector3D const& p1, vector3D const& p2, double a);
  static TMatriz4 Scaling(double s);

  double m[4][4];
};

// Maps the source rectangle onto the target one, rotated by angle about the centres and scaled by the
// ratio of the widths (the height follows the same factor). A source narrower than 1 leaves the
// identity. Copies (the implicit assignment) take the nine values.
class QUORV_API TMatriz3RodAdv : public TMatriz3 {
 public:
  TMatriz3RodAdv(TRectIG const& target, TRectIG const& source, float angle);
};

// As TMatriz3RodAdv onto the rectangle of the source's half extents times zoom around the centre,
// which is written to `covered` in every case.
class QUORV_API TMatriz3RodAvd2 : public TMatriz3 {
 public:
  TMatriz3RodAvd2(TPointIG const& centre, TRectIG const& source, float angle, float zoom, TRectIG& covered);
};
