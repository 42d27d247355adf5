/*
 * Checks the matrix and vector arithmetic against results worked by hand, then the 3x3 transforms
 * that Fit_Transform derives from point pairs. The expected answer depends on the pair count: two
 * give a similarity or separate axis scales, three an exact affine map, and four or more a
 * least-squares one. Where the geometry cannot support a fit, the tests expect a simpler one or a
 * refusal. Refusals are recognised by filling the output with 7s beforehand and finding them still
 * there. The last test compares predictions from noisy points with numpy, so it needs a Python
 * that has it.
 */
#include "engine/geo/fit_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "tests/geo/peer.h"

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture and must build their own
// operands. Exceptions other than TErrorTexto pass through to the test framework.
std::string TextoLanzado(void (*accion)()) {
  try {
    accion();
  } catch (TErrorTexto const& e) {
    return e.Texto();
  }
  // Returned instead of an empty string, so that a missing exception shows plainly in the failed
  // comparison.
  return "(nothing thrown)";
}

// Marks a matrix before a call that should refuse it. EsperaSinTocar looks for 7.0, so that is the
// value to pass when the two are used together.
TMatriz3 Rellena(double v) {
  TMatriz3 m;
  for (auto& fila : m.m)
    for (double& x : fila) x = v;
  return m;
}

// Exact comparison is right here: an untouched 7.0 has been through no arithmetic.
void EsperaSinTocar(TMatriz3 const& m) {
  for (auto const& fila : m.m)
    for (double x : fila) EXPECT_EQ(x, 7.0);
}

// The arguments are the two upper rows in reading order, so c and f are the shifts in x and y. The
// last row is compared exactly, because an affine transform holds 0, 0, 1 there without rounding.
void EsperaFilas(TMatriz3 const& m, double a, double b, double c, double d, double e, double f, double tol) {
  EXPECT_NEAR(m.m[0][0], a, tol);
  EXPECT_NEAR(m.m[0][1], b, tol);
  EXPECT_NEAR(m.m[0][2], c, tol);
  EXPECT_NEAR(m.m[1][0], d, tol);
  EXPECT_NEAR(m.m[1][1], e, tol);
  EXPECT_NEAR(m.m[1][2], f, tol);
  EXPECT_EQ(m.m[2][0], 0.0);
  EXPECT_EQ(m.m[2][1], 0.0);
  EXPECT_EQ(m.m[2][2], 1.0);
}

TEST(MatrizNM, ProductsTransposeAndCopies) {
  // A 2x3 times a 3x2 against products worked by hand.
  TMatrizNM a(2, 3), b(3, 2);
  double const va[6] = {1, 2, 3, 4, 5, 6};
  double const vb[6] = {7, 8, 9, 10, 11, 12};
  for (int i = 0; i < 6; ++i) {
    // Both arrays are in row order. For i = 4, a takes the value 5 at row 1, column 1, while b
    // takes 11 at row 2, column 0.
    a.Elem(i / 3, i % 3) = va[i];
    b.Elem(i / 2, i % 2) = vb[i];
  }
  TMatrizNM const p = a * b;
  ASSERT_EQ(p.Filas(), 2);
  ASSERT_EQ(p.Columnas(), 2);
  // Row 0 of a by column 0 of b: 1*7 + 2*9 + 3*11 = 58.
  EXPECT_EQ(p.Elem(0, 0), 58.0);
  EXPECT_EQ(p.Elem(0, 1), 64.0);
  EXPECT_EQ(p.Elem(1, 0), 139.0);
  EXPECT_EQ(p.Elem(1, 1), 154.0);

  vectorN v(3);
  v[0] = 1;
  v[1] = -1;
  v[2] = 2;
  vectorN const av = a * v;
  ASSERT_EQ(av.Longitud(), 2);
  // Row 0 gives 1 - 2 + 6 = 5 and row 1 gives 4 - 5 + 12 = 11.
  EXPECT_EQ(av[0], 5.0);
  EXPECT_EQ(av[1], 11.0);
  EXPECT_EQ(v * v, 6.0);

  TMatrizNM t(3, 2);
  // The destination must already have the swapped size, 3x2 for a 2x3 source; it is not resized.
  // The 2x3 destination below is refused and keeps its 9.
  ASSERT_TRUE(a.Transpose_Into(t));
  EXPECT_EQ(t.Elem(2, 1), 6.0);
  EXPECT_EQ(t.Elem(0, 1), 4.0);
  TMatrizNM mal(2, 3);
  mal.Elem(0, 0) = 9;
  EXPECT_FALSE(a.Transpose_Into(mal));
  EXPECT_EQ(mal.Elem(0, 0), 9.0);

  // A square matrix transposed into itself.
  TMatrizNM c(2, 2);
  c.Elem(0, 1) = 1;
  c.Elem(1, 0) = 2;
  // Source and destination are the same object. Copying element by element would write 2 over the
  // 1 before it had been moved, leaving 2 in both places.
  ASSERT_TRUE(c.Transpose_Into(c));
  EXPECT_EQ(c.Elem(0, 1), 2.0);
  EXPECT_EQ(c.Elem(1, 0), 1.0);

  vectorN fila(3), colm(2);
  // Rows and columns count from 0, so row 1 is 4, 5, 6 and column 2 is 3, 6.
  a.GetFila(1, fila);
  EXPECT_EQ(fila[0], 4.0);
  EXPECT_EQ(fila[2], 6.0);
  a.GetColm(2, colm);
  EXPECT_EQ(colm[0], 3.0);
  EXPECT_EQ(colm[1], 6.0);

  // Copies own their values.
  TMatrizNM copia(1, 1);
  // The target starts as 1x1, so assignment has to take over the size as well as the values.
  // Changing a afterwards shows whether the storage is shared.
  copia = a;
  a.Elem(0, 0) = -1;
  EXPECT_EQ(copia.Elem(0, 0), 1.0);
  EXPECT_EQ(copia.Columnas(), 3);
  vectorN w(1);
  w = v;
  v[0] = 100;
  EXPECT_EQ(w[0], 1.0);
  EXPECT_EQ(w.Longitud(), 3);
  vector3D r;
  w.Asigna_A(r);
  EXPECT_EQ(r.x, 1.0);
  EXPECT_EQ(r.y, -1.0);
  EXPECT_EQ(r.z, 2.0);

  TMatriz3 m3 = Rellena(7.0);
  // A 2x3 matrix does not convert, and the refusal comes back as false rather than as an
  // exception.
  EXPECT_FALSE(a.To_Matriz3(m3));
  EsperaSinTocar(m3);
  TMatrizNM cuadrada(3, 3);
  cuadrada.Elem(1, 2) = 5;
  ASSERT_TRUE(cuadrada.To_Matriz3(m3));
  EXPECT_EQ(m3.m[1][2], 5.0);
  // No value was stored at (0, 0) of cuadrada, so this also shows that a new matrix starts at
  // zero; m3 held 7 there before.
  EXPECT_EQ(m3.m[0][0], 0.0);

  // Rows are filled only where there is room for x and y.
  TMatrizNM filas(2, 4);
  filas.Set_Row_XY(1, vector2D(3, 4), 1.5);
  EXPECT_EQ(filas.Elem(1, 0), 3.0);
  EXPECT_EQ(filas.Elem(1, 1), 4.0);
  // The third argument fills every column after x and y, here both remaining ones.
  EXPECT_EQ(filas.Elem(1, 2), 1.5);
  EXPECT_EQ(filas.Elem(1, 3), 1.5);
  // Rows 2 and -1 lie outside a two-row matrix. Unlike Elem, Set_Row_XY ignores them without
  // raising an error, which would end the test here.
  filas.Set_Row_XY(2, vector2D(3, 4), 1.5);
  filas.Set_Row_XY(-1, vector2D(3, 4), 1.5);
  TMatrizNM estrecha(1, 1);
  estrecha.Set_Row_XY(0, vector2D(3, 4), 1.5);
  EXPECT_EQ(estrecha.Elem(0, 0), 0.0);
}

// Each case breaks one size or index rule, and the text must match whole, down to its spacing and
// punctuation.
TEST(MatrizNM, SizeMismatchesRaiseTheirTexts) {
  struct Caso {
    void (*accion)();
    char const* texto;
  } const casos[] = {
      {[] {
         vector3D v;
         vectorN(2).Asigna_A(v);
       },
       "Error en vectorN::Asigna_A (vector3D)"},
      {[] { (void)(vectorN(2) * vectorN(3)); }, "Error en prod. escalar"},
      {[] { (void)TMatrizNM(2, 3).Elem(2, 0); }, "Error en TMatrizNM::Elem"},
      {[] { (void)TMatrizNM(2, 3).Elem(0, 3); }, "Error en TMatrizNM::Elem"},
      {[] { (void)TMatrizNM(2, 3).Elem(-1, 0); }, "Error en TMatrizNM::Elem"},
      {[] {
         // The row exists, but it has three elements and the vector two.
         vectorN v(2);
         TMatrizNM(2, 3).GetFila(0, v);
       },
       "Error en TMatrizNM::GetFila"},
      {[] {
         // Here the length fits and the row index is one past the end.
         vectorN v(3);
         TMatrizNM(2, 3).GetFila(2, v);
       },
       "Error en TMatrizNM::GetFila"},
      {[] {
         // A column of a 2x3 matrix has two elements, so a vector of three is refused.
         vectorN v(3);
         TMatrizNM(2, 3).GetColm(0, v);
       },
       "Error en TMatrizNM::GetColm"},
      {[] { (void)(TMatrizNM(2, 3) * TMatrizNM(2, 3)); }, "Error en TMatrizNM::operator * (const TMatrizNM &"},
      {[] { (void)(TMatrizNM(2, 3) * vectorN(2)); }, "Error en TMatrizNM::operator * (const vectorN&"},
  };
  for (auto const& c : casos) EXPECT_EQ(TextoLanzado(c.accion), c.texto);
}

TEST(FitTransform, TwoPairs) {
  // A rotation by 90 degrees and a scale of 2, then a shift.
  vector2D const src[2] = {{0, 0}, {10, 5}};
  vector2D const dst[2] = {{100, 200}, {90, 220}};
  TMatriz3 m = Rellena(7.0);
  ASSERT_TRUE(Fit_Transform(2, src, dst, 0, m));
  // The rows read x' = -2y + 100 and y' = 2x + 200, which take (10, 5) to (90, 220).
  EsperaFilas(m, 0, -2, 100, 2, 0, 200, 1e-12);

  // Independent scales from a pair that lies off both axes.
  vector2D const s2[2] = {{0, 0}, {100, 50}};
  vector2D const d2[2] = {{10, 20}, {210, 70}};
  ASSERT_TRUE(Fit_Transform(2, s2, d2, 1, m));
  // The x scale is (210 - 10) / 100 = 2 and the y scale is (70 - 20) / 50 = 1.
  EsperaFilas(m, 2, 0, 10, 0, 1, 20, 1e-12);
  // Mode 0 keeps one scale for the same pair: the similarity maps both points exactly only when the
  // pair allows it, and here its rows have the similarity's shape.
  ASSERT_TRUE(Fit_Transform(2, s2, d2, 0, m));
  EXPECT_NEAR(m.m[0][0], m.m[1][1], 1e-12);
  EXPECT_NEAR(m.m[0][1], -m.m[1][0], 1e-12);

  // A horizontal source pair cannot decide a y scale: the similarity answers.
  vector2D const s3[2] = {{0, 0}, {100, 0}};
  vector2D const d3[2] = {{10, 20}, {210, 20}};
  // Both y differences are 0, so a separate y scale would be 0 / 0. The similarity uses the x
  // scale of 2 on both axes.
  ASSERT_TRUE(Fit_Transform(2, s3, d3, 1, m));
  EsperaFilas(m, 2, 0, 10, 0, 2, 20, 1e-12);
  // A target pair along an axis falls back the same way.
  vector2D const d4[2] = {{10, 20}, {10, 220}};
  // The target x does not change, so a separate x scale would be 0 and flatten the plane. Equal
  // diagonal terms show that the similarity was used.
  ASSERT_TRUE(Fit_Transform(2, s2, d4, 1, m));
  EXPECT_NEAR(m.m[0][0], m.m[1][1], 1e-12);

  // Coincident points decide nothing.
  vector2D const s5[2] = {{5, 5}, {5, 5}};
  // The earlier fits have overwritten m, so the marker values are put back before the refusals.
  m = Rellena(7.0);
  EXPECT_FALSE(Fit_Transform(2, s5, d2, 0, m));
  EXPECT_FALSE(Fit_Transform(2, s5, d2, 1, m));
  EsperaSinTocar(m);
}

TEST(FitTransform, PairAndTriangleLimits) {
  // A pair is degenerate when it lies too close to either axis. These rows place the limit between
  // 0.573 and 0.86 degrees, and count coincident points and NaN as degenerate.
  struct Par {
    vector2D a, b;
    bool degenerado;
  } const pares[] = {
      {{0, 0}, {0, 0}, true},
      {{0, 0}, {1e-10, 0}, true},
      {{0, 0}, {100, 0.5}, true},  // 0.29 degrees off the x axis
      {{0, 0}, {100, 1.5}, false},  // 0.86 degrees
      {{0, 0}, {-2, 100}, false},
      {{0, 0}, {-1, 100}, true},  // 0.573 degrees: just inside
      {{0, 0}, {0.5, 100}, true},
      {{0, 0}, {NAN, 1}, true},
  };
  for (auto const& p : pares) EXPECT_EQ(Pair_Axis_Degenerate(p.a, p.b), p.degenerado) << p.b.x << "," << p.b.y;

  // The sines quoted are between the side from a to b and the side from b to c: with c at (200,
  // 0.05) the second side is (100, 0.05), which gives 0.0005. Side length is judged relative to
  // the triangle, since 0.05 beside 100 fails while a triangle with sides of 1e-6 passes.
  struct Triangulo {
    vector2D a, b, c;
    bool usable;
  } const triangulos[] = {
      {{0, 0}, {100, 0}, {0, 100}, true},
      {{0, 0}, {100, 0}, {200, 0}, false},     // collinear
      {{0, 0}, {100, 0}, {200, 0.05}, false},  // sine 0.0005
      {{0, 0}, {100, 0}, {200, 0.5}, true},    // sine 0.005
      {{0, 0}, {0.05, 0}, {0, 100}, false},    // first side too short
      {{0, 0}, {100, 0}, {100, 0.05}, false},  // second side too short
      {{1, 1}, {1, 1}, {1, 1}, false},
      {{0, 0}, {1e-6, 0}, {0, 1e-6}, true},    // small but well shaped
      {{0, 0}, {NAN, 0}, {0, 1}, false},
  };
  for (auto const& t : triangulos)
    EXPECT_EQ(Triangle_Usable(t.a, t.b, t.c), t.usable) << t.b.x << "," << t.c.x << "," << t.c.y;
}

TEST(FitTransform, ThreePairs) {
  // Three pairs give six equations for the six coefficients, so the fit has to return these very
  // numbers.
  auto afin = [](vector2D p) { return vector2D(1.5 * p.x - 0.25 * p.y + 400000, 0.3 * p.x + 2 * p.y + 4600000); };
  vector2D const src[3] = {{0, 0}, {1000, 10}, {20, 800}};
  vector2D const dst[3] = {afin(src[0]), afin(src[1]), afin(src[2])};
  TMatriz3 m;
  ASSERT_TRUE(Fit_Transform(3, src, dst, 0, m));
  // Adjacent doubles near 4.6 million are about 9e-10 apart, so this tolerance allows roughly one
  // rounding step in the y shift.
  EsperaFilas(m, 1.5, -0.25, 400000, 0.3, 2, 4600000, 1e-9);

  // Three collinear source points: the first two pairs decide, as two pairs would.
  vector2D const lin[3] = {{0, 0}, {10, 5}, {20, 10}};
  // The third target disagrees with the first two on purpose: their similarity would send (20, 10)
  // to (80, 240). If the third pair had any influence, the rows would change.
  vector2D const ldst[3] = {{100, 200}, {90, 220}, {123, 456}};
  TMatriz3 tres, dos;
  ASSERT_TRUE(Fit_Transform(3, lin, ldst, 0, tres));
  ASSERT_TRUE(Fit_Transform(2, lin, ldst, 0, dos));
  EsperaFilas(tres, 0, -2, 100, 2, 0, 200, 1e-12);
  // Equality is exact because the fallback should do the same arithmetic as a call with two pairs.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(tres.m[r][c], dos.m[r][c]);
  // A usable source with a collinear target is refused too, then decided by the pairs.
  vector2D const cdst[3] = {{0, 0}, {10, 0}, {20, 0}};
  ASSERT_TRUE(Fit_Transform(3, src, cdst, 0, tres));
  EXPECT_NEAR(tres.m[0][0], tres.m[1][1], 1e-12);
}

// Four exact pairs give eight equations for six unknowns with no residual, so least squares must
// recover the map. The cases after it have too few points, no spread across a line, or a value
// that is not finite.
TEST(FitTransform, LeastSquaresExactAndDegenerate) {
  auto afin = [](vector2D p) { return vector2D(-0.7 * p.x + 0.2 * p.y + 31.5, 0.05 * p.x - 1.1 * p.y - 7); };
  vector2D const src[4] = {{0, 0}, {640, 0}, {640, 480}, {0, 480}};
  vector2D dst[4];
  for (int i = 0; i < 4; ++i) dst[i] = afin(src[i]);
  TMatriz3 m;
  ASSERT_TRUE(Fit_Transform(4, src, dst, 0, m));
  EsperaFilas(m, -0.7, 0.2, 31.5, 0.05, -1.1, -7, 1e-12);

  struct Caso {
    char const* nombre;
    // Passed separately from the vector, so that a negative count can be tried; with an empty
    // vector there are no points to read.
    int n;
    std::vector<vector2D> puntos;
  } const casos[] = {
      {"one pair", 1, {{3, 4}}},
      {"no pair", 0, {}},
      {"negative count", -3, {}},
      {"four on a line", 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      // A line far from the origin: rounding alone must not make it solvable.
      {"far line", 5, {{500000, 4e6}, {501000, 4e6 + 3000}, {502000, 4e6 + 6000}, {503000, 4e6 + 9000}, {504000, 4e6 + 12000}}},
      {"all equal", 4, {{7, 7}, {7, 7}, {7, 7}, {7, 7}}},
      {"not finite", 4, {{0, 0}, {1, 0}, {0, INFINITY}, {1, 1}}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<vector2D> destinos(c.puntos.size());
    // The targets come from a valid affine map, so the refusal must stem from the source points or
    // their count.
    for (size_t i = 0; i < c.puntos.size(); ++i) destinos[i] = afin(c.puntos[i]);
    TMatriz3 salida = Rellena(7.0);
    EXPECT_FALSE(Fit_Transform(c.n, c.puntos.data(), destinos.data(), 0, salida));
    EsperaSinTocar(salida);
  }
}

// Peer: numpy.linalg.lstsq on the same control points, which solves by SVD without normal equations.
TEST(FitTransform, LeastSquaresAgreesWithNumpy) {
  // A fixed seed repeats the same points on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 azar(20261226);
  std::normal_distribution<double> ruido(0.0, 2.5);
  std::uniform_real_distribution<double> pixel(0.0, 8000.0);
  std::uniform_real_distribution<double> metro(-20000.0, 20000.0);

  struct Escenario {
    char const* nombre;
    bool origen_utm;  // source points are themselves UTM-size coordinates (one projection to another)
    int n;
  } const escenarios[] = {{"pixels to UTM", false, 9}, {"UTM to UTM", true, 12}, {"few points", false, 5}};
  for (auto const& e : escenarios) {
    SCOPED_TRACE(e.nombre);
    std::vector<vector2D> src(e.n), dst(e.n);
    std::ostringstream entrada;
    // Seventeen significant digits carry a double through text unchanged, so numpy fits the same
    // values as the engine.
    entrada.precision(17);
    for (int i = 0; i < e.n; ++i) {
      src[i] = e.origen_utm ? vector2D(431000 + metro(azar), 4712000 + metro(azar)) : vector2D(pixel(azar), pixel(azar));
      // A rotated, slightly sheared map of about 2.5 m per pixel near 4.7 million metres north.
      vector2D const s = e.origen_utm ? src[i] - vector2D(431000, 4712000) : src[i];
      // The noise leaves residuals that no affine map can remove, so agreement depends on
      // minimising the same squared error.
      dst[i] = vector2D(2.49 * s.x + 0.07 * s.y + 395123.4 + ruido(azar), 0.06 * s.x - 2.51 * s.y + 4731987.6 + ruido(azar));
      entrada << src[i].x << ' ' << src[i].y << ' ' << dst[i].x << ' ' << dst[i].y << '\n';
    }
    // Predictions at the control points and at the corners of the area.
    std::vector<vector2D> pruebas(src);
    vector2D const esquinas[4] = {{0, 0}, {8000, 0}, {8000, 8000}, {0, 8000}};
    // For UTM sources the square is scaled to 40 km and moved to cover 431000 and 4712000 plus or
    // minus 20000, the range the points are drawn from.
    for (vector2D const& q : esquinas) pruebas.push_back(e.origen_utm ? q * 5.0 + vector2D(411000, 4692000) : q);
    // Separates the control pairs from the probe points; the script looks for this exact line.
    entrada << "--\n";
    for (vector2D const& q : pruebas) entrada << q.x << ' ' << q.y << '\n';

    std::string salida;
    // The column of ones gives the shift terms. Six printed decimals are far finer than the 1e-3
    // tolerance below.
    ASSERT_TRUE(quorv_test::RunPython(R"(import sys
import numpy as np
lines = sys.stdin.read().split('\n')
k = lines.index('--')
pairs = np.array([[float(v) for v in l.split()] for l in lines[:k]])
probe = np.array([[float(v) for v in l.split()] for l in lines[k + 1:] if l.strip()])
a = np.column_stack([pairs[:, 0], pairs[:, 1], np.ones(len(pairs))])
coef, *_ = np.linalg.lstsq(a, pairs[:, 2:4], rcond=None)
pred = np.column_stack([probe, np.ones(len(probe))]) @ coef
for x, y in pred:
    print('%.6f %.6f' % (x, y))
)",
                                      entrada.str(), salida, "python3-numpy"));
    TMatriz3 m;
    ASSERT_TRUE(Fit_Transform(e.n, src.data(), dst.data(), 0, m));
    std::istringstream lector(salida);
    // The script prints one line per probe in the order sent, so both sequences advance together.
    // Comparing mapped points rather than coefficients keeps the tolerance in metres.
    for (vector2D const& q : pruebas) {
      double px = 0, py = 0;
      ASSERT_TRUE(lector >> px >> py);
      vector2D const r = m.Transform2D(q);
      EXPECT_NEAR(r.x, px, 1e-3) << q.x << "," << q.y;
      EXPECT_NEAR(r.y, py, 1e-3) << q.x << "," << q.y;
    }
  }
}

}  // namespace
