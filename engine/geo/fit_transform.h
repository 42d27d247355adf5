#pragma once

#include "engine/base/export.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"

// Plane transforms from control points (a map's pixel positions and the same places in projected
// coordinates), and the two small dynamic types that carry the least-squares normal equations.
//
// Size mismatches in vectorN and TMatrizNM raise the system's text exception; the fits below never
// cause one. An allocation beyond what a 32-bit count can describe, or one the heap refuses, is
// reported through the container error routine ("VDGerr:" text).

class QUORV_API vectorN {
 public:
  // The values start at 0. A negative length gives the empty vector.
  explicit vectorN(int longitud);
  vectorN(vectorN const& otro);
  vectorN& operator=(vectorN const& otro);
  ~vectorN();

  // No check: the caller keeps the index below Longitud().
  double& operator[](int i) { return valores_[i]; }
  double operator[](int i) const { return valores_[i]; }
  int Longitud() const { return longitud_; }

  // The first three values; "Error en vectorN::Asigna_A (vector3D)" when there are fewer.
  void Asigna_A(vector3D& v) const;

  // Scalar product; "Error en prod. escalar" when the lengths differ.
  double operator*(vectorN const& otro) const;

 private:
  double* valores_;
  int longitud_;
};

// rows x columns doubles stored row by row.
class QUORV_API TMatrizNM {
 public:
  // The values start at 0. A negative dimension counts as 0.
  TMatrizNM(int filas, int columnas);
  TMatrizNM(TMatrizNM const& otra);
  TMatrizNM& operator=(TMatrizNM const& otra);
  ~TMatrizNM();

  int Filas() const { return filas_; }
  int Columnas() const { return columnas_; }

  // "Error en TMatrizNM::Elem" for a row or column outside the matrix (negative ones included).
  double& Elem(int fila, int columna);
  double Elem(int fila, int columna) const;

  // Copies one row (column) into a vector of the column (row) count; "Error en TMatrizNM::GetFila"
  // ("GetColm") when the length differs or the index is outside the matrix.
  void GetFila(int fila, vectorN& v) const;
  void GetColm(int columna, vectorN& v) const;

  // Column 0 = x, column 1 = y, every further column = relleno; nothing for a row outside the matrix
  // or a matrix of fewer than two columns.
  void Set_Row_XY(int fila, vector2D const& p, double relleno);

  // False, target untouched, unless the target has the swapped size.
  bool Transpose_Into(TMatrizNM& destino) const;
  // False, m untouched, unless this is 3x3.
  bool To_Matriz3(TMatriz3& m) const;

  // "Error en TMatrizNM::operator * (const TMatrizNM &" when the columns differ from b's rows.
  TMatrizNM operator*(TMatrizNM const& b) const;
  // One value per row; "Error en TMatrizNM::operator * (const vectorN&" when the columns differ from
  // the vector's length.
  vectorN operator*(vectorN const& v) const;

 private:
  int filas_;
  int columnas_;
  double* valores_;
};

// Turns n control pairs into the transform (x, y) -> (a·x + b·y + c, d·x + e·y + f), written to rows 0
// and 1 of `salida` over the identity. Two pairs give a similarity (mode 0) or independent axis scales
// (any other mode, falling back to the similarity when either pair lies along an axis); three pairs the
// exact affine transform, or the two-pair answer from the first two when a triangle is too thin; any
// other count the least-squares affine transform. False for degenerate or non-finite input, and then
// `salida` keeps what it held.
//
// Every fit works on points taken relative to their centre, which gives the same transform while
// keeping the digits that projected coordinates of millions of metres would otherwise cancel.
QUORV_API bool Fit_Transform(int n, vector2D const* origen, vector2D const* destino, int modo, TMatriz3& salida);

// Sides and corners large enough for an exact affine fit (see the constants in the source).
QUORV_API bool Triangle_Usable(vector2D const& p0, vector2D const& p1, vector2D const& p2);
// The two points coincide, or the segment between them lies within about 0.57 degrees of an axis, so
// it cannot decide two independent scales.
QUORV_API bool Pair_Axis_Degenerate(vector2D const& p0, vector2D const& p1);

QUORV_API bool Fit_Similarity_2(vector2D const* origen, vector2D const* destino, TMatriz3& salida);
QUORV_API bool Fit_Axis_Scales_2(vector2D const* origen, vector2D const* destino, TMatriz3& salida);
QUORV_API bool Fit_Affine_3(vector2D const* origen, vector2D const* destino, TMatriz3& salida);
QUORV_API bool Fit_Affine_LSQ(int n, vector2D const* origen, vector2D const* destino, TMatriz3& salida);
