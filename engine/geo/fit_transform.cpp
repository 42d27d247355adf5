#include "engine/geo/fit_transform.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "engine/base/error_texto.h"
#include "engine/base/vectores.h"

namespace {

// Points closer than this are one point.
constexpr double kCoincide = 1e-9;
// |dx·dy| of a unit direction below this: the segment is within about 0.57 degrees of an axis.
constexpr double kAxisProduct = 0.01;
// A triangle side shorter than this fraction of the longest, or a sine of the corner between the
// first two sides below it, leaves the triangle too thin to fix an affine transform.
constexpr double kTriangleRatio = 0.001;
constexpr double kTriangleSine = 0.001;
// The normal matrix of the least squares is refused when the sine² of the angle between the centred
// x and y columns falls below this: the points then lie on a line to within rounding, and a
// determinant that only rounding made non-zero must not pass for a solution. Real calibrations are
// many orders of magnitude above it.
constexpr double kCollinearRel = 1e-9;

double* NuevosValores(int64_t n) {
  if (n > INT32_MAX) Verifica_Ptr(nullptr, sizeof(double), INT32_MAX);
  if (n == 0) return nullptr;
  double* v = new (std::nothrow) double[static_cast<size_t>(n)]();
  Verifica_Ptr(v, sizeof(double), static_cast<int32_t>(n));
  return v;
}

void Copia(double* destino, double const* origen, int64_t n) {
  for (int64_t i = 0; i < n; ++i) destino[i] = origen[i];
}

vector2D Centro(int n, vector2D const* p) {
  vector2D s;
  for (int i = 0; i < n; ++i) s = s + p[i];
  return s / static_cast<double>(n);
}

// The transform of points taken relative to `co` (source) and `cd` (target), rows (a, b, c') and
// (d, e, f'), written back for absolute points. False, salida untouched, when a value is not finite.
bool Publica(double a, double b, double c, double d, double e, double f, vector2D const& co, vector2D const& cd,
             TMatriz3& salida) {
  double const c_abs = c + cd.x - a * co.x - b * co.y;
  double const f_abs = f + cd.y - d * co.x - e * co.y;
  double const todos[6] = {a, b, c_abs, d, e, f_abs};
  for (double v : todos)
    if (!std::isfinite(v)) return false;
  TMatriz3 m;
  m.SetRow(0, vector3D(a, b, c_abs));
  m.SetRow(1, vector3D(d, e, f_abs));
  salida = m;
  return true;
}

}  // namespace

// ---- vectorN ----

vectorN::vectorN(int longitud) : valores_(nullptr), longitud_(longitud < 0 ? 0 : longitud) {
  valores_ = NuevosValores(longitud_);
}

vectorN::vectorN(vectorN const& otro) : valores_(NuevosValores(otro.longitud_)), longitud_(otro.longitud_) {
  Copia(valores_, otro.valores_, longitud_);
}

vectorN& vectorN::operator=(vectorN const& otro) {
  if (this == &otro) return *this;
  double* nuevos = NuevosValores(otro.longitud_);
  Copia(nuevos, otro.valores_, otro.longitud_);
  delete[] valores_;
  valores_ = nuevos;
  longitud_ = otro.longitud_;
  return *this;
}

vectorN::~vectorN() { delete[] valores_; }

void vectorN::Asigna_A(vector3D& v) const {
  if (longitud_ < 3) Lanza_Error_Texto("Error en vectorN::Asigna_A (vector3D)");
  v.x = valores_[0];
  v.y = valores_[1];
  v.z = valores_[2];
}

double vectorN::operator*(vectorN const& otro) const {
  if (longitud_ != otro.longitud_) Lanza_Error_Texto("Error en prod. escalar");
  double s = 0.0;
  for (int i = 0; i < longitud_; ++i) s += valores_[i] * otro.valores_[i];
  return s;
}

// ---- TMatrizNM ----

TMatrizNM::TMatrizNM(int filas, int columnas)
    : filas_(filas < 0 ? 0 : filas), columnas_(columnas < 0 ? 0 : columnas), valores_(nullptr) {
  valores_ = NuevosValores(int64_t{filas_} * columnas_);
}

TMatrizNM::TMatrizNM(TMatrizNM const& otra)
    : filas_(otra.filas_), columnas_(otra.columnas_), valores_(NuevosValores(int64_t{otra.filas_} * otra.columnas_)) {
  Copia(valores_, otra.valores_, int64_t{filas_} * columnas_);
}

TMatrizNM& TMatrizNM::operator=(TMatrizNM const& otra) {
  if (this == &otra) return *this;
  int64_t const n = int64_t{otra.filas_} * otra.columnas_;
  double* nuevos = NuevosValores(n);
  Copia(nuevos, otra.valores_, n);
  delete[] valores_;
  valores_ = nuevos;
  filas_ = otra.filas_;
  columnas_ = otra.columnas_;
  return *this;
}

TMatrizNM::~TMatrizNM() { delete[] valores_; }

double& TMatrizNM::Elem(int fila, int columna) {
  if (fila < 0 || fila >= filas_ || columna < 0 || columna >= columnas_) Lanza_Error_Texto("Error en TMatrizNM::Elem");
  return valores_[int64_t{fila} * columnas_ + columna];
}

double TMatrizNM::Elem(int fila, int columna) const { return const_cast<TMatrizNM*>(this)->Elem(fila, columna); }

void TMatrizNM::GetFila(int fila, vectorN& v) const {
  if (v.Longitud() != columnas_ || fila < 0 || fila >= filas_) Lanza_Error_Texto("Error en TMatrizNM::GetFila");
  for (int c = 0; c < columnas_; ++c) v[c] = valores_[int64_t{fila} * columnas_ + c];
}

void TMatrizNM::GetColm(int columna, vectorN& v) const {
  if (v.Longitud() != filas_ || columna < 0 || columna >= columnas_) Lanza_Error_Texto("Error en TMatrizNM::GetColm");
  for (int r = 0; r < filas_; ++r) v[r] = valores_[int64_t{r} * columnas_ + columna];
}

void TMatrizNM::Set_Row_XY(int fila, vector2D const& p, double relleno) {
  if (fila < 0 || fila >= filas_ || columnas_ < 2) return;
  double* fila_p = valores_ + int64_t{fila} * columnas_;
  fila_p[0] = p.x;
  fila_p[1] = p.y;
  for (int c = 2; c < columnas_; ++c) fila_p[c] = relleno;
}

bool TMatrizNM::Transpose_Into(TMatrizNM& destino) const {
  if (destino.filas_ != columnas_ || destino.columnas_ != filas_) return false;
  if (&destino == this) {
    // Only a square matrix reaches here; the copy keeps the swap from reading what it wrote.
    TMatrizNM const copia(*this);
    return copia.Transpose_Into(destino);
  }
  for (int r = 0; r < filas_; ++r)
    for (int c = 0; c < columnas_; ++c)
      destino.valores_[int64_t{c} * filas_ + r] = valores_[int64_t{r} * columnas_ + c];
  return true;
}

bool TMatrizNM::To_Matriz3(TMatriz3& m) const {
  if (filas_ != 3 || columnas_ != 3) return false;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = valores_[r * 3 + c];
  return true;
}

TMatrizNM TMatrizNM::operator*(TMatrizNM const& b) const {
  if (columnas_ != b.filas_) Lanza_Error_Texto("Error en TMatrizNM::operator * (const TMatrizNM &");
  TMatrizNM out(filas_, b.columnas_);
  vectorN fila(columnas_);
  vectorN columna(b.filas_);
  for (int r = 0; r < filas_; ++r) {
    GetFila(r, fila);
    for (int c = 0; c < b.columnas_; ++c) {
      b.GetColm(c, columna);
      out.valores_[int64_t{r} * b.columnas_ + c] = fila * columna;
    }
  }
  return out;
}

vectorN TMatrizNM::operator*(vectorN const& v) const {
  if (columnas_ != v.Longitud()) Lanza_Error_Texto("Error en TMatrizNM::operator * (const vectorN&");
  vectorN out(filas_);
  vectorN fila(columnas_);
  for (int r = 0; r < filas_; ++r) {
    GetFila(r, fila);
    out[r] = fila * v;
  }
  return out;
}

// ---- Fitting ----

bool Pair_Axis_Degenerate(vector2D const& p0, vector2D const& p1) {
  vector2D d = p1 - p0;
  if (!(d.Length() >= kCoincide)) return true;
  d.Normalize();
  return !(std::fabs(d.x * d.y) >= kAxisProduct);
}

bool Triangle_Usable(vector2D const& p0, vector2D const& p1, vector2D const& p2) {
  vector2D const d01 = p1 - p0;
  vector2D const d12 = p2 - p1;
  vector2D const d02 = p2 - p0;
  double const l01 = d01.Length();
  double const l12 = d12.Length();
  double const l02 = d02.Length();
  double const l = std::fmax(l01, std::fmax(l12, l02));
  // Written so that a NaN anywhere answers false.
  if (!(l >= kCoincide)) return false;
  if (!(l01 / l >= kTriangleRatio) || !(l12 / l >= kTriangleRatio)) return false;
  // Both lengths are above zero here; Normalize's own floor would refuse tiny but valid sides.
  return std::fabs(vector2D::Cross(d01 / l01, d12 / l12)) >= kTriangleSine;
}

bool Fit_Similarity_2(vector2D const* origen, vector2D const* destino, TMatriz3& salida) {
  vector2D const co = Centro(2, origen);
  vector2D const cd = Centro(2, destino);
  vector2D const s0 = origen[0] - co, s1 = origen[1] - co;
  vector2D const t0 = destino[0] - cd, t1 = destino[1] - cd;
  // Unknowns (p, q, tx, ty) of X = p·x − q·y + tx, Y = q·x + p·y + ty.
  TMatriz4 a;
  a.SetRow(0, s0.x, -s0.y, 1.0, 0.0);
  a.SetRow(1, s1.x, -s1.y, 1.0, 0.0);
  a.SetRow(2, s0.y, s0.x, 0.0, 1.0);
  a.SetRow(3, s1.y, s1.x, 0.0, 1.0);
  TMatriz4 inv;
  if (!a.Invert(inv)) return false;
  double r[4];
  inv.TransformHomogeneous(t0.x, t1.x, t0.y, t1.y, r);
  return Publica(r[0], -r[1], r[2], r[1], r[0], r[3], co, cd, salida);
}

bool Fit_Axis_Scales_2(vector2D const* origen, vector2D const* destino, TMatriz3& salida) {
  if (Pair_Axis_Degenerate(origen[0], origen[1]) || Pair_Axis_Degenerate(destino[0], destino[1]))
    return Fit_Similarity_2(origen, destino, salida);
  vector2D const co = Centro(2, origen);
  vector2D const cd = Centro(2, destino);
  vector2D const s0 = origen[0] - co, s1 = origen[1] - co;
  vector2D const t0 = destino[0] - cd, t1 = destino[1] - cd;
  // Unknowns (sx, sy, tx, ty) of X = sx·x + tx, Y = sy·y + ty.
  TMatriz4 a;
  a.SetRow(0, s0.x, 0.0, 1.0, 0.0);
  a.SetRow(1, s1.x, 0.0, 1.0, 0.0);
  a.SetRow(2, 0.0, s0.y, 0.0, 1.0);
  a.SetRow(3, 0.0, s1.y, 0.0, 1.0);
  TMatriz4 inv;
  if (!a.Invert(inv)) return false;
  double r[4];
  inv.TransformHomogeneous(t0.x, t1.x, t0.y, t1.y, r);
  return Publica(r[0], 0.0, r[2], 0.0, r[1], r[3], co, cd, salida);
}

bool Fit_Affine_3(vector2D const* origen, vector2D const* destino, TMatriz3& salida) {
  if (!Triangle_Usable(origen[0], origen[1], origen[2]) || !Triangle_Usable(destino[0], destino[1], destino[2]))
    return false;
  vector2D const co = Centro(3, origen);
  vector2D const cd = Centro(3, destino);
  TMatriz3 s;
  for (int i = 0; i < 3; ++i) s.SetRowXY(i, origen[i] - co, 1.0);
  TMatriz3 inv;
  if (!s.Invert(inv)) return false;
  vector2D const t[3] = {destino[0] - cd, destino[1] - cd, destino[2] - cd};
  vector3D const fila0 = inv.Transform(vector3D(t[0].x, t[1].x, t[2].x));
  vector3D const fila1 = inv.Transform(vector3D(t[0].y, t[1].y, t[2].y));
  return Publica(fila0.x, fila0.y, fila0.z, fila1.x, fila1.y, fila1.z, co, cd, salida);
}

bool Fit_Affine_LSQ(int n, vector2D const* origen, vector2D const* destino, TMatriz3& salida) {
  // No pair leaves the normal matrix zero: the same answer as its singular inverse, without the walk.
  if (n <= 0) return false;
  vector2D const co = Centro(n, origen);
  vector2D const cd = Centro(n, destino);
  TMatrizNM a(n, 3);
  vectorN x(n);
  vectorN y(n);
  for (int i = 0; i < n; ++i) {
    a.Set_Row_XY(i, origen[i] - co, 1.0);
    vector2D const t = destino[i] - cd;
    x[i] = t.x;
    y[i] = t.y;
  }
  TMatrizNM at(3, n);
  a.Transpose_Into(at);
  TMatriz3 normal;
  (at * a).To_Matriz3(normal);
  double const sxx = normal.m[0][0], syy = normal.m[1][1], sxy = normal.m[0][1];
  if (!(sxx * syy - sxy * sxy > kCollinearRel * sxx * syy)) return false;
  TMatriz3 inv;
  if (!normal.Invert(inv)) return false;
  vector3D bx, by;
  (at * x).Asigna_A(bx);
  (at * y).Asigna_A(by);
  vector3D const fila0 = inv.Transform(bx);
  vector3D const fila1 = inv.Transform(by);
  return Publica(fila0.x, fila0.y, fila0.z, fila1.x, fila1.y, fila1.z, co, cd, salida);
}

bool Fit_Transform(int n, vector2D const* origen, vector2D const* destino, int modo, TMatriz3& salida) {
  auto dos_pares = [&]() {
    return modo == 0 ? Fit_Similarity_2(origen, destino, salida) : Fit_Axis_Scales_2(origen, destino, salida);
  };
  if (n == 2) return dos_pares();
  if (n == 3) return Fit_Affine_3(origen, destino, salida) || dos_pares();
  return Fit_Affine_LSQ(n, origen, destino, salida);
}
