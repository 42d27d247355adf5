/*
 * Checks the projection arithmetic without any graphics context, by writing matrices and modes
 * straight into a minimal implementation of the interface. The double conversions come first, mode
 * by mode, and serve later as the reference for the fixed-point ones. The integer paths work on
 * copies that PrepareIntegerMatrix takes, so each test calls it again after changing a matrix or
 * the mode. The last tests cover the matrix stacks, which must restore saved values bit for bit,
 * then the scale queries and the timer.
 */
#include "engine/gl3d/interface_grafico_cvar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

#include "engine/base/error_texto.h"
#include "platform/tick_count.h"

namespace {

constexpr double kPi = 3.141592653589793;

// The interface with the one answer every context must give.
class Proyeccion : public TInterfaceGraficoCVAR {
 public:
  float GetScale() override { return escala; }
  // Tests set this directly, and the interface's scale queries derive their answers from it.
  float escala = 1.0f;
};

// Takes the rows in order. Points are column vectors, so the third value of each of the first two
// rows is the offset, and the third row yields the divisor H.
TMatriz3 Filas3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
  TMatriz3 m;
  m.SetRow(0, vector3D(a, b, c));
  m.SetRow(1, vector3D(d, e, f));
  m.SetRow(2, vector3D(g, h, i));
  return m;
}

// Matrix and inverse are separate fields and must always be set together, or forward and inverse
// conversions would disagree. The integer copies are not refreshed here. A failing ASSERT leaves
// only this helper, not the calling test.
void PonSuelo(TInterfaceGraficoCVAR& p, TMatriz3 const& g) {
  p.ground = g;
  ASSERT_TRUE(g.Invert(p.ground_inverse));
}

// The same pairing for the 4x4 matrix. The ground matrix is left alone, so a test can give the two
// different contents and see which one a conversion used.
void PonMundo(TInterfaceGraficoCVAR& p, TMatriz4 const& w) {
  p.world_to_screen = w;
  ASSERT_TRUE(w.Invert(p.screen_to_world));
}

// Compares bits rather than values with a tolerance, since restoring a saved matrix must lose
// nothing.
bool Iguales3(TMatriz3 const& a, TMatriz3 const& b) { return std::memcmp(a.m, b.m, sizeof(a.m)) == 0; }

// A camera over the ground looking down at the origin at 45 degrees, in a 640x480 window: viewport ·
// perspective (60 degrees, near 1, far 5000) · look-at, as the map context composes it.
TMatriz4 VistaInclinada() {
  vector3D const ojo(0.0, -300.0, 300.0);
  vector3D const centro(0.0, 0.0, 0.0);
  vector3D f = centro - ojo;
  f.Normalize();
  vector3D s = vector3D::Cross(f, vector3D(0.0, 0.0, 1.0));
  s.Normalize();
  vector3D const u = vector3D::Cross(s, f);
  TMatriz4 vista;
  vista.SetRow(0, s.x, s.y, s.z, -vector3D::Dot(s, ojo));
  vista.SetRow(1, u.x, u.y, u.z, -vector3D::Dot(u, ojo));
  vista.SetRow(2, -f.x, -f.y, -f.z, vector3D::Dot(f, ojo));
  vista.SetRow(3, 0.0, 0.0, 0.0, 1.0);
  // The tangent is that of half the opening angle, 30 degrees.
  double const n = 1.0, fa = 5000.0, t = std::tan(kPi / 6.0), aspect = 640.0 / 480.0;
  TMatriz4 proy;
  proy.SetRow(0, 1.0 / (t * aspect), 0.0, 0.0, 0.0);
  proy.SetRow(1, 0.0, 1.0 / t, 0.0, 0.0);
  proy.SetRow(2, 0.0, 0.0, -(fa + n) / (fa - n), -2.0 * fa * n / (fa - n));
  proy.SetRow(3, 0.0, 0.0, -1.0, 0.0);
  TMatriz4 vp;
  vp.SetRow(0, 320.0, 0.0, 0.0, 320.0);
  // The negative factor turns the picture over: +1 in normalized coordinates becomes row 0 and -1
  // becomes row 480. The next row brings depth from -1..1 to 0..1.
  vp.SetRow(1, 0.0, -240.0, 0.0, 240.0);
  vp.SetRow(2, 0.0, 0.0, 0.5, 0.5);
  vp.SetRow(3, 0.0, 0.0, 0.0, 1.0);
  TMatriz4 w = vp * proy * vista;
  // The view's reference point (the origin) gets H = 1.
  double h[4];
  // Before scaling, H at the origin is its distance from the eye along the view, about 424.3.
  // Multiplying a homogeneous matrix by a constant moves no projected point, but it brings the
  // coefficients to a size that suits the fixed-point copies.
  w.TransformHomogeneous(0.0, 0.0, 0.0, 1.0, h);
  return w * (1.0 / h[3]);
}

// ---- Conversions ----

TEST(InterfaceGraficoCVAR, NewObjectIsThePlanIdentityWithPixelRounding) {
  Proyeccion p;
  EXPECT_EQ(p.mode, 0);
  EXPECT_EQ(p.raster_mode, 0);
  EXPECT_EQ(p.drawn_content, 1);
  EXPECT_EQ(p.band_rows[0], -1);
  EXPECT_EQ(p.band_rows[1], -1);
  EXPECT_FALSE(p.int4_valid);
  EXPECT_EQ(p.ground_int_valid, 0);
  // Rounding adds 0.5 and cuts toward zero: 20.6 gives 21, but -2.7 becomes -2.2 and then -2.
  // Values beyond 32 bits stop at the limits instead of wrapping.
  struct Caso {
    double x, y;
    int px, py;
  } const casos[] = {{10.4, 20.6, 10, 21}, {-2.7, 0.0, -2, 0}, {-0.4, -0.6, 0, 0}, {1e12, -1e12, INT32_MAX, INT32_MIN}};
  for (Caso const& c : casos) {
    TPointIG px;
    EXPECT_TRUE(p.cvar_2D_Pt(vector2D(c.x, c.y), px));
    EXPECT_EQ(px, TPointIG(c.px, c.py)) << c.x << "," << c.y;
    // In mode 0 the height of 99 has no influence, so the 3D form must give the same pixel as the
    // 2D one.
    EXPECT_TRUE(p.cvar_3D_Pt(vector3D(c.x, c.y, 99.0), px));
    EXPECT_EQ(px, TPointIG(c.px, c.py)) << c.x << "," << c.y;
  }
  TPointIG nan;
  // NaN spreads to both coordinates through the matrix product; each becomes 0.
  EXPECT_TRUE(p.cvar_2D_Pt(vector2D(std::nan(""), 3.0), nan));
  EXPECT_EQ(nan, TPointIG(0, 0));
}

TEST(InterfaceGraficoCVAR, HeightsModeTruncatesPixelsWhereTheGroundModesRound) {
  Proyeccion p;
  TMatriz4 w;
  // H is 2 everywhere, so the point becomes (10.7, 20.2). Mode 2 cuts that to (10, 20), while mode
  // 1 below rounds it to (11, 20).
  w.SetRow(3, 0.0, 0.0, 0.0, 2.0);
  PonMundo(p, w);
  p.mode = 2;
  vector3D const punto(21.4, 40.4, 7.0);
  TPointIG px;
  vector2D s;
  EXPECT_TRUE(p.cvar_3D_Pt(punto, px));
  EXPECT_EQ(px, TPointIG(10, 20));
  EXPECT_TRUE(p.cvar_3D_2D(punto, s));
  EXPECT_NEAR(s.x, 10.7, 1e-12);
  EXPECT_NEAR(s.y, 20.2, 1e-12);
  // The same division through the ground matrix in mode 1 rounds.
  PonSuelo(p, Filas3(1, 0, 0, 0, 1, 0, 0, 0, 2));
  p.mode = 1;
  EXPECT_TRUE(p.cvar_3D_Pt(punto, px));
  EXPECT_EQ(px, TPointIG(11, 20));
}

TEST(InterfaceGraficoCVAR, FullProjectionTakesTheWorldMatrixOnlyDuringAPass) {
  Proyeccion p;
  PonMundo(p, TMatriz4::Translation(vector3D(5.0, 0.0, 0.0)));
  vector2D s;
  // The flag alone changes nothing: x stays 1 through the identity ground matrix. Only with
  // pass_3d set as well does the world matrix add its 5, and that in mode 0.
  p.full_projection = true;
  EXPECT_TRUE(p.cvar_3D_2D(vector3D(1.0, 2.0, 3.0), s));
  EXPECT_DOUBLE_EQ(s.x, 1.0);
  p.pass_3d = true;
  EXPECT_TRUE(p.cvar_3D_2D(vector3D(1.0, 2.0, 3.0), s));
  EXPECT_DOUBLE_EQ(s.x, 6.0);
}

TEST(InterfaceGraficoCVAR, BehindTheEyeAndOnTheEyePlane) {
  Proyeccion p;
  p.mode = 1;
  // H = -x + 50: negative beyond x = 50, zero at x = 50.
  PonSuelo(p, Filas3(1, 0, 0, 0, 1, 0, -1, 0, 50));
  vector2D s;
  TPointIG px;
  // At x = 100, H is -50 and the quotient is 100 / -50 = -2. The result is false, but the mirrored
  // point is still stored, so callers have to look at the return value.
  EXPECT_FALSE(p.cvar_2D_2D(vector2D(100.0, 10.0), s));
  EXPECT_NEAR(s.x, -2.0, 1e-12);  // written all the same
  // The form from floats to doubles differs from its siblings: it returns true behind the eye and
  // refuses only H = 0.
  EXPECT_TRUE(p.cvar_2Df_2D(vector2Df(100.0f, 10.0f), s));
  EXPECT_FALSE(p.cvar_2D_Pt(vector2D(100.0, 10.0), px));
  EXPECT_FALSE(p.cvar_2Df_Pt(vector2Df(100.0f, 10.0f), px));

  // H exactly 0: false from every form, outputs untouched.
  vector2D const marca(-7.0, -7.0);
  // Lambdas without captures convert to plain function pointers, so forms with different argument
  // types fit one table. Each writes only one of the two outputs; the other keeps its marker.
  struct Forma {
    char const* nombre;
    bool (*convierte)(Proyeccion&, vector2D&, TPointIG&);
  } const formas[] = {
      {"2D_2D", [](Proyeccion& q, vector2D& o, TPointIG&) { return q.cvar_2D_2D(vector2D(50, 1), o); }},
      {"2Df_2D", [](Proyeccion& q, vector2D& o, TPointIG&) { return q.cvar_2Df_2D(vector2Df(50, 1), o); }},
      {"2D_Pt", [](Proyeccion& q, vector2D&, TPointIG& o) { return q.cvar_2D_Pt(vector2D(50, 1), o); }},
      {"3D_Pt", [](Proyeccion& q, vector2D&, TPointIG& o) { return q.cvar_3D_Pt(vector3D(50, 1, 0), o); }},
      {"3D_2D", [](Proyeccion& q, vector2D& o, TPointIG&) { return q.cvar_3D_2D(vector3D(50, 1, 0), o); }},
  };
  for (Forma const& f : formas) {
    vector2D o = marca;
    TPointIG op(-7, -7);
    EXPECT_FALSE(f.convierte(p, o, op)) << f.nombre;
    EXPECT_EQ(o.x, marca.x) << f.nombre;
    EXPECT_EQ(op, TPointIG(-7, -7)) << f.nombre;
  }
}

TEST(InterfaceGraficoCVAR, InverseConversionsByMode) {
  Proyeccion p;
  PonSuelo(p, Filas3(2, 0, 10, 0, 2, 20, 0, 0, 1));
  vector3D out(9.0, 9.0, 9.0);
  // The matrix doubles and shifts by (10, 20), so the pixel (30, 40) comes from ((30 - 10) / 2,
  // (40 - 20) / 2) = (10, 10). Mode 0 sets z to 0, whereas the perspective modes below leave 1
  // there.
  ASSERT_TRUE(p.cvar_inv_Pt_3D(TPointIG(30, 40), out));
  EXPECT_DOUBLE_EQ(out.x, 10.0);
  EXPECT_DOUBLE_EQ(out.y, 10.0);
  EXPECT_EQ(out.z, 0.0);
  vector2D g;
  ASSERT_TRUE(p.cvar_inv_Pt_2D(TPointIG(30, 40), g));
  EXPECT_DOUBLE_EQ(g.x, 10.0);

  TMatriz3 const persp = Filas3(1, 0, 0, 0, 1, 0, 0.001, 0.002, 1);
  PonSuelo(p, persp);
  for (int modo : {1, 2}) {
    p.mode = modo;
    ASSERT_TRUE(p.cvar_inv_Pt_3D(TPointIG(100, 200), out));
    EXPECT_NEAR(out.z, 1.0, 1e-12);
    // The ground point projects back onto the pixel.
    vector2D s;
    // The inverse gives H = 1 - 0.1 - 0.4 = 0.5 for this pixel, so the ground point is (200, 400).
    // Going forward, H is 1 + 0.2 + 0.8 = 2, which leads back to (100, 200).
    ASSERT_TRUE(p.cvar_inv_Pt_2D(TPointIG(100, 200), g));
    ASSERT_TRUE(p.cvar_2D_2D(g, s));
    EXPECT_NEAR(s.x, 100.0, 1e-9);
    EXPECT_NEAR(s.y, 200.0, 1e-9);
  }
  // In mode 0 cvar_3D_3D neither divides nor writes z.
  p.mode = 0;
  PonMundo(p, TMatriz4::Translation(vector3D(1.0, 2.0, 3.0)));
  out = vector3D(0.0, 0.0, 42.0);
  // The conversion runs from screen to world, so the translation is subtracted: (9, 8), and z
  // would be 2. Mode 0 leaves the 42 in place and mode 1 stores the 2.
  ASSERT_TRUE(p.cvar_3D_3D(vector3D(10.0, 10.0, 5.0), out));
  EXPECT_DOUBLE_EQ(out.x, 9.0);
  EXPECT_DOUBLE_EQ(out.y, 8.0);
  EXPECT_EQ(out.z, 42.0);
  p.mode = 1;
  ASSERT_TRUE(p.cvar_3D_3D(vector3D(10.0, 10.0, 5.0), out));
  EXPECT_DOUBLE_EQ(out.z, 2.0);
}

TEST(InterfaceGraficoCVAR, GroundRayRoundTripInATiltedPass) {
  Proyeccion p;
  TMatriz4 const w = VistaInclinada();
  PonMundo(p, w);
  TMatriz3 g;
  // The ground matrix is taken from the same view, so both matrices describe one camera for points
  // at height 0.
  w.ToMatriz3(g);
  PonSuelo(p, g);
  p.mode = 2;
  p.pass_3d = true;
  struct Caso {
    double x, y;
  } const casos[] = {{0, 0}, {100, 50}, {-120, 300}, {40, -150}, {250, 900}};
  for (Caso const& c : casos) {
    vector2D s;
    ASSERT_TRUE(p.cvar_3D_2D(vector3D(c.x, c.y, 0.0), s)) << c.x << "," << c.y;
    vector2D back(-1.0, -1.0);
    ASSERT_TRUE(p.cvar_inv_2D_2D(s, back));
    // The tolerance grows with the distance along y, because far ground points crowd toward the
    // horizon and a small error on the screen becomes a larger one on the ground.
    EXPECT_NEAR(back.x, c.x, 1e-6 * (1.0 + std::fabs(c.y)));
    EXPECT_NEAR(back.y, c.y, 1e-6 * (1.0 + std::fabs(c.y)));
  }
  // A side view (screen y is the height, depth runs along world y): every ray is parallel to the
  // ground, so there is no intersection and the output is untouched.
  TMatriz4 lado;
  lado.SetRow(1, 0.0, 0.0, 1.0, 0.0);
  lado.SetRow(2, 0.0, 1.0, 0.0, 0.0);
  PonMundo(p, lado);
  vector2D nada(-3.0, -3.0);
  EXPECT_FALSE(p.cvar_inv_2D_2D(vector2D(10.0, 10.0), nada));
  EXPECT_EQ(nada.x, -3.0);
}

TEST(InterfaceGraficoCVAR, ProjectWithDepthTakesHeightsOfOneUnitOrMore) {
  Proyeccion p;
  p.mode = 2;
  PonMundo(p, TMatriz4::Translation(vector3D(5.0, 0.0, 0.0)));
  vector3D out;
  // Half a unit of height still counts as ground, so x goes through the identity and stays 10.
  // From height 1 on, the world matrix applies and gives 15. The z that comes back is the divisor,
  // not the height.
  ASSERT_TRUE(p.ProjectWithDepth(vector3D(10.0, 20.0, 0.5), out));
  EXPECT_DOUBLE_EQ(out.x, 10.0);
  EXPECT_DOUBLE_EQ(out.z, 1.0);
  ASSERT_TRUE(p.ProjectWithDepth(vector3D(10.0, 20.0, 1.0), out));
  EXPECT_DOUBLE_EQ(out.x, 15.0);
  EXPECT_DOUBLE_EQ(out.y, 20.0);
  EXPECT_DOUBLE_EQ(out.z, 1.0);
  // Mode 1 hands back the undivided ground projection.
  p.mode = 1;
  PonSuelo(p, Filas3(1, 0, 0, 0, 1, 0, 0, 0, -2));
  // H is -2 here and the call still returns true with the undivided values, so deciding what lies
  // behind the eye is left to the caller.
  ASSERT_TRUE(p.ProjectWithDepth(vector3D(10.0, 20.0, 9.0), out));
  EXPECT_DOUBLE_EQ(out.z, -2.0);
}

// ---- Integer paths ----

TEST(InterfaceGraficoCVAR, PrepareIntegerMatrixChoosesTheLargestSafeShift) {
  struct Caso {
    int mode;
    double factor;
    bool un_bit_mas;
    int valido;
    int s3;
  } const casos[] = {
      {0, 1.0, false, 1, 18}, {1, 1.0, false, 1, 18}, {2, 1.0, false, 1, 18},
      {0, 2.0, false, 1, 17}, {1, 2.0, false, 0, 17}, {1, 2.0, true, 1, 17},
      {2, 2.0, false, 0, 17}, {0, 16.0, false, 0, 16},
  };
  // The shift falls as the coefficients grow: 2.0 at shift 17 and 1.0 at shift 18 both give
  // 262144. The plan view accepts 17; the perspective modes do so only when the extra bit is
  // allowed. A factor of 16 is refused at shift 16 even in plan view.
  for (Caso const& c : casos) {
    Proyeccion p;
    p.mode = c.mode;
    PonSuelo(p, TMatriz3() * c.factor);
    p.PrepareIntegerMatrix(c.un_bit_mas);
    EXPECT_EQ(p.ground_int_valid, c.valido) << c.mode << " x" << c.factor;
    EXPECT_EQ(p.s3, c.s3) << c.mode << " x" << c.factor;
    if (c.valido) {
      EXPECT_EQ(p.ground_int[0], static_cast<int32_t>(std::ldexp(c.factor, c.s3))) << c.mode;
    }
    // The float copy is filled even when the integer one is rejected.
    EXPECT_EQ(p.ground_float[8], static_cast<float>(c.factor));
  }
  Proyeccion p;
  p.PrepareIntegerMatrix(false);
  EXPECT_EQ(p.ground_int[0], 262144);
  EXPECT_EQ(p.ground_int[4], 262144);
  EXPECT_EQ(p.ground_int[8], 262144);
  EXPECT_EQ(p.ground_int[1], 0);
}

TEST(InterfaceGraficoCVAR, PrepareIntegerMatrixFillsTheWorldCopyAndDepthRowInHeightsMode) {
  Proyeccion p;
  p.mode = 2;
  // The depth row is kept in 1/256 steps and cut, not rounded: 0.5 gives 128, -1.25 gives -320,
  // and 3.999 * 256 = 1023.7 gives 1023.
  p.model_view.SetRow(2, 0.5, -1.25, 3.999, 7.0);
  p.PrepareIntegerMatrix(false);
  EXPECT_TRUE(p.int4_valid);
  EXPECT_EQ(p.s4, 18);
  EXPECT_EQ(p.world_to_screen_int[0], 262144);
  EXPECT_EQ(p.world_to_screen_int[15], 262144);
  EXPECT_TRUE(p.depth_row_ready);
  EXPECT_EQ(p.depth_row_int[0], 128);
  EXPECT_EQ(p.depth_row_int[1], -320);
  EXPECT_EQ(p.depth_row_int[2], 1023);
  EXPECT_EQ(p.depth_row_int[3], 1792);
  // A later batch of another mode does not leave the old 4x4 copy usable.
  p.mode = 1;
  p.PrepareIntegerMatrix(false);
  EXPECT_FALSE(p.int4_valid);
}

TEST(InterfaceGraficoCVAR, PtPtMapsTheIdentityAndTakesTheFloatPathNearTheAxes) {
  for (int modo : {0, 1}) {
    Proyeccion p;
    p.mode = modo;
    p.PrepareIntegerMatrix(false);
    ASSERT_EQ(p.ground_int_valid, 1);
    // A float copy that differs tells which path a point took.
    p.ground_float[2] = 7.0f;
    TPointIG px;
    EXPECT_TRUE(p.cvar_Pt_Pt(TPointIG(100, 50), px, 1000));
    EXPECT_EQ(px, TPointIG(100, 50)) << modo;
    EXPECT_TRUE(p.cvar_Pt_Pt(TPointIG(3, 50), px, 1000));
    EXPECT_EQ(px, modo == 0 ? TPointIG(3, 50) : TPointIG(10, 50));
    EXPECT_TRUE(p.cvar_Pt_Pt(TPointIG(100, 1000), px, 1000));
    EXPECT_EQ(px, modo == 0 ? TPointIG(100, 1000) : TPointIG(107, 1000));
  }
}

TEST(InterfaceGraficoCVAR, PtPtEyePlaneAndLargeDivisors) {
  Proyeccion p;
  p.mode = 1;
  // H = 1 - x / 128: a binary fraction, so the integer divisor is exactly 0 at x = 128.
  PonSuelo(p, Filas3(1, 0, 0, 0, 1, 0, -1.0 / 128.0, 0, 1));
  p.PrepareIntegerMatrix(false);
  ASSERT_EQ(p.ground_int_valid, 1);
  TPointIG px(-5, -5);
  // In fixed point the divisor is 262144 - 2048 * 128 = 0, so the output keeps its marker. At x =
  // 256 H is -1, and the mirrored point is written although the answer is false.
  EXPECT_FALSE(p.cvar_Pt_Pt(TPointIG(128, 50), px, 1000));
  EXPECT_EQ(px, TPointIG(-5, -5));
  EXPECT_FALSE(p.cvar_Pt_Pt(TPointIG(256, 50), px, 1000));  // behind the eye
  EXPECT_EQ(px, TPointIG(-256, -50));

  // A divisor past 2^30 goes to the float path instead of a zero reciprocal.
  PonSuelo(p, Filas3(1, 0, 0, 0, 1, 0, 0.01, 0, 1));
  p.PrepareIntegerMatrix(false);
  ASSERT_EQ(p.ground_int_valid, 1);
  // H is 5001, or about 1.31e9 at shift 18, above 2^30, so the integer reciprocal 2^30 / H would
  // be 0. The floats give 500000 / 5001, which rounds to 100. The high limit keeps both
  // coordinates in range, so it is the divisor that forces the change of path.
  EXPECT_TRUE(p.cvar_Pt_Pt(TPointIG(500000, 50), px, 1000000));
  EXPECT_EQ(px, TPointIG(100, 0));
}

TEST(InterfaceGraficoCVAR, IntegerPathsClampInsteadOfWrapping) {
  Proyeccion p;
  TPointIG px;
  // The first row adds the coordinates and the second subtracts them. With both at a 32-bit
  // extreme the sum overflows and must stop at the limit, while the difference is 0. The limit
  // argument of 0 is no obstacle in mode 0.
  PonSuelo(p, Filas3(1, 1, 0, 1, -1, 0, 0, 0, 1));
  p.PrepareIntegerMatrix(false);
  ASSERT_TRUE(p.cvar_Pt_Pt(TPointIG(INT32_MAX, INT32_MAX), px, 0));
  EXPECT_EQ(px, TPointIG(INT32_MAX, 0));
  ASSERT_TRUE(p.cvar_Pt_Pt(TPointIG(INT32_MIN, INT32_MIN), px, 0));
  EXPECT_EQ(px, TPointIG(INT32_MIN, 0));

  // Heights are not bounded either.
  p.mode = 2;
  TMatriz4 w;
  // Here x is increased by the full height, so the sum passes 32 bits through the height alone.
  w.SetRow(0, 1.0, 0.0, 1.0, 0.0);
  PonMundo(p, w);
  p.PrepareIntegerMatrix(false);
  ASSERT_TRUE(p.int4_valid);
  ASSERT_TRUE(p.ProjectIntPoint3D(TPointIG(2000000000, 10), INT32_MAX, px, INT32_MAX));
  EXPECT_EQ(px, TPointIG(INT32_MAX, 10));
}

TEST(InterfaceGraficoCVAR, ProjectIntPoint3DUsesTheWorldMatrixForHeights) {
  Proyeccion p;
  p.mode = 2;
  TMatriz4 w;
  w.SetRow(0, 1.0, 0.0, 0.5, 0.0);  // x moves by half the height
  w.SetRow(3, 0.0, 0.0, 0.0, 1.0);
  PonMundo(p, w);
  p.PrepareIntegerMatrix(false);
  ASSERT_TRUE(p.int4_valid);
  TPointIG px;
  // x becomes 100 + 40 / 2 = 120 on the integer path.
  EXPECT_TRUE(p.ProjectIntPoint3D(TPointIG(100, 50), 40, px, 1000));
  EXPECT_EQ(px, TPointIG(120, 50));
  // Height 0 is a ground point (the ground matrix, here still the identity).
  EXPECT_TRUE(p.ProjectIntPoint3D(TPointIG(100, 50), 0, px, 1000));
  EXPECT_EQ(px, TPointIG(100, 50));
  // Outside the limit the doubles round.
  EXPECT_TRUE(p.ProjectIntPoint3D(TPointIG(2, 50), 3, px, 1000));
  EXPECT_EQ(px, TPointIG(4, 50));
  // The eye plane.
  w.SetRow(3, 0.0, 0.0, 1.0, -40.0);
  PonMundo(p, w);
  p.PrepareIntegerMatrix(false);
  px = TPointIG(-1, -1);
  EXPECT_FALSE(p.ProjectIntPoint3D(TPointIG(100, 50), 40, px, 1000));
  EXPECT_FALSE(p.ProjectIntPoint3D(TPointIG(1, 50), 40, px, 1000));
  EXPECT_EQ(px, TPointIG(-1, -1));
}

// The comparison happens in 128 bits and the narrowing comes last, so a value outside the range is
// never cut down to its low bits.
int32_t Sat32(__int128 v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v)); }

// The integer paths give exactly the fixed-point formulas, here in 64- and 128-bit integers with
// integer divisions, for random views (plan, tilted, looking up to the horizon and past it) and points
// inside, on and beyond the bounds: in the plan view (y i01 + x i00 + i02) >> s3, in perspective
// q = 2^30 / H and (X q) >> 30, with heights X / H, each clamped to 32 bits.
TEST(InterfaceGraficoCVAR, IntegerPathsGiveTheFixedPointFormulasExactly) {
  // A fixed seed repeats the same views and points on each run, so a reported failure can be
  // reproduced.
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  // The near range straddles both bounds of the integer path, 3 and 4080; the far range covers the
  // whole of 32 bits to provoke overflow.
  std::uniform_int_distribution<int32_t> cerca(-100, 4200), lejos(INT32_MIN, INT32_MAX);
  int comprobados = 0;
  for (int vista = 0; vista < 300; ++vista) {
    int const modo = vista % 3;
    // The scale runs from e^-6 to e^6, about 0.0025 to 403, so some views do not fit the integer
    // form and are skipped below.
    double const esc = std::exp(u(rng) * 6.0), ang = u(rng) * kPi;
    double const c = std::cos(ang) * esc, s = std::sin(ang) * esc;
    // Up to vista 100 the whole grid is in front of the eye; later views put the horizon inside it.
    double const inclina = vista < 100 ? 6e-5 : 2e-3;
    TMatriz3 const g = Filas3(c, -s, u(rng) * 1e4, s, c, u(rng) * 1e4, modo > 0 ? u(rng) * inclina * esc : 0.0,
                              modo > 0 ? u(rng) * inclina * esc : 0.0, 0.5 + std::fabs(u(rng)));
    Proyeccion p;
    p.mode = modo;
    PonSuelo(p, g);
    TMatriz4 w;
    w.FromMatriz3(g);
    // The height column is filled after the ground part has been copied, so at height 0 both
    // matrices still describe the same plane.
    w.m[0][2] = u(rng) * esc;
    w.m[1][2] = u(rng) * esc;
    w.m[3][2] = u(rng) * 1e-4 * esc;
    PonMundo(p, w);
    p.PrepareIntegerMatrix(vista % 2 == 1);
    if (p.ground_int_valid != 1) continue;
    int32_t const* i = p.ground_int;
    int32_t const* j = p.world_to_screen_int;
    for (int k = 0; k < 2000; ++k) {
      int32_t const x = k % 5 == 4 ? lejos(rng) : cerca(rng);
      int32_t const y = k % 7 == 6 ? lejos(rng) : cerca(rng);
      int32_t const z = k % 3 == 0 ? 0 : cerca(rng) - 2000;
      // Two products of 32-bit numbers plus an offset can exceed 64 bits signed, so the reference
      // works in 128.
      __int128 const X = __int128{y} * i[1] + __int128{x} * i[0] + i[2];
      __int128 const Y = __int128{y} * i[4] + __int128{x} * i[3] + i[5];
      __int128 const H = __int128{y} * i[7] + __int128{x} * i[6] + i[8];
      // Both points start from the same marker, so when H is 0 the final comparison also proves
      // that the output was left alone.
      TPointIG px(-7, -7), esperado(-7, -7);
      bool esperada;
      // Repeats the condition under which the integer path is taken. Points with height that fail
      // it go through doubles and are skipped, as the fixed-point formula does not describe them.
      if (modo == 2 && z != 0 && p.int4_valid && 3 < x && x < 4080 && 3 < y && y < 4080) {
        __int128 const X4 = __int128{y} * j[1] + __int128{x} * j[0] + __int128{z} * j[2] + j[3];
        __int128 const Y4 = __int128{y} * j[5] + __int128{x} * j[4] + __int128{z} * j[6] + j[7];
        __int128 const H4 = __int128{y} * j[13] + __int128{x} * j[12] + __int128{z} * j[14] + j[15];
        if (H4 != 0) esperado = TPointIG(Sat32(X4 / H4), Sat32(Y4 / H4));
        esperada = H4 > 0;
        EXPECT_EQ(p.ProjectIntPoint3D(TPointIG(x, y), z, px, 4080), esperada) << x << "," << y << "," << z;
      } else if (modo == 2 && z != 0) {
        continue;
      } else if (modo == 0) {
        // The shift rounds toward minus infinity, not toward zero, so a value just below 0 gives
        // pixel -1.
        esperado = TPointIG(Sat32(X >> p.s3), Sat32(Y >> p.s3));
        esperada = true;
        EXPECT_TRUE(p.cvar_Pt_Pt(TPointIG(x, y), px, 4080));
      } else if (3 < x && x < 4080 && 3 < y && y < 4080 && H <= (1 << 30) && H >= -(1 << 30)) {
        if (H != 0) {
          // For example, H = 262144 gives q = 4096, and X = 100 * 262144 times q, shifted by 30,
          // gives 100 again. The branch admits H only up to 2^30 in size, beyond which q would be
          // 0.
          __int128 const q = (__int128{1} << 30) / H;
          esperado = TPointIG(Sat32((X * q) >> 30), Sat32((Y * q) >> 30));
        }
        esperada = H > 0;
        EXPECT_EQ(p.cvar_Pt_Pt(TPointIG(x, y), px, 4080), esperada) << x << "," << y;
      } else {
        continue;
      }
      ASSERT_EQ(px, esperado) << "view " << vista << " mode " << modo << " (" << x << "," << y << "," << z << ")";
      ++comprobados;
    }
  }
  // Keeps the test from passing with most of its points skipped; there are 600000 in total.
  EXPECT_GT(comprobados, 100000);
}

// The fixed-point paths against the double path over a grid of integer points, in random plan views
// (rotation, scale, offset) and tilted ones: each difference stays within the bound the header states
// for that point, and the largest ones are printed.
TEST(InterfaceGraficoCVAR, FixedPointPathsAgreeWithDoublesWithinTheStatedBound) {
  std::mt19937 rng(20261226);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  int peor_plano = 0, peor_persp = 0, peor_4x4 = 0, peor_centro = 0;
  for (int vista = 0; vista < 40; ++vista) {
    double const ang = u(rng) * 2.0 * kPi;
    double const esc = 0.05 + u(rng) * 0.45;
    double const c = std::cos(ang) * esc, s = std::sin(ang) * esc;
    double const tx = u(rng) * 640.0, ty = u(rng) * 480.0;
    // H from 1 at the origin down to about 0.5 at the far corner of the grid.
    double const hx = -u(rng) * 6e-5, hy = -u(rng) * 6e-5;
    for (int modo = 0; modo < 3; ++modo) {
      Proyeccion p;
      p.mode = modo;
      TMatriz3 const g = Filas3(c, -s, tx, s, c, ty, modo > 0 ? hx : 0.0, modo > 0 ? hy : 0.0, 1);
      PonSuelo(p, g);
      TMatriz4 w;
      w.SetRow(0, c, -s, 0.3 * esc, tx);
      w.SetRow(1, s, c, -0.7 * esc, ty);
      w.SetRow(3, hx, hy, -1e-5, 1);
      PonMundo(p, w);
      p.PrepareIntegerMatrix(false);
      ASSERT_EQ(p.ground_int_valid, 1) << vista << " mode " << modo;
      if (modo == 2) {
        ASSERT_TRUE(p.int4_valid);
      }
      // Half a step of the fixed-point format, the most that rounding one coefficient can be off:
      // about 1.9e-6 at shift 18.
      double const e3 = std::ldexp(1.0, -(p.s3 + 1));
      for (int y = 4; y < 4080; y += 37) {
        for (int x = 4; x < 4080; x += 41) {
          // Moving the grid by 2040 centres it on the origin in plan view, which gives negative
          // coordinates a share. The perspective modes keep it positive, inside the bounds of the
          // integer path.
          int const xs = modo == 0 ? x - 2040 : x;  // the plan view takes signed coordinates too
          int const ys = modo == 0 ? y - 2040 : y;
          TPointIG fijo, exacto;
          bool const a = p.cvar_Pt_Pt(TPointIG(xs, ys), fijo, 4080);
          bool const b = p.cvar_2D_Pt(vector2D(xs, ys), exacto);
          ASSERT_EQ(a, b);
          int const d = std::max(std::abs(fijo.x - exacto.x), std::abs(fijo.y - exacto.y));
          vector3D const h = g.Transform(vector3D(xs, ys, 1.0));
          double const pix = std::max(std::fabs(h.x), std::fabs(h.y)) / h.z;
          // The coefficient errors add up over a row, each multiplied by its coordinate. At the
          // far corner that is roughly 8160 half steps, or 0.016.
          double const e = (std::abs(xs) + std::abs(ys) + 1) * e3;
          if (modo == 0) {
            // For positive results cutting and rounding differ by at most one pixel. Below zero
            // the gap can be two: -3.2 shifts down to -4, while adding 0.5 and cutting toward zero
            // gives -2.
            ASSERT_LE(d, std::min(fijo.x, fijo.y) < 0 ? 2 : 1) << xs << "," << ys;
            peor_plano = std::max(peor_plano, d);
          } else {
            double const q = std::ldexp(1.0, 30) / (h.z * std::ldexp(1.0, p.s3));
            // The 2 covers the different final roundings, the middle term the coefficient errors
            // as seen through the division, and pix / q the cut-off reciprocal. With H = 0.5 at
            // shift 18, q is 8192, so a pixel at 1000 may lose about 0.12.
            double const cota = 2.0 + (1.0 + pix) * e / (h.z - e) + pix / q;
            ASSERT_LE(d, cota) << xs << "," << ys << " view " << vista;
            peor_persp = std::max(peor_persp, d);
            if (TRectIG(0, 0, 640, 480).Contains(exacto)) peor_centro = std::max(peor_centro, d);
          }
          if (modo == 2) {
            int const z = (x * 7 + y * 3) % 2000 - 1000;
            // Height 0 would go through the ground matrix, which the comparison above has already
            // covered.
            if (z == 0) continue;
            double hw[4];
            w.TransformHomogeneous(x, y, z, 1.0, hw);
            TPointIG f3;
            ASSERT_TRUE(p.ProjectIntPoint3D(TPointIG(x, y), z, f3, 4080));
            // The exact value is computed here and rounded explicitly, because cvar_3D_Pt
            // truncates in this mode.
            int const d3 = std::max(std::abs(f3.x - TruncaMedioIG(hw[0] / hw[3])), std::abs(f3.y - TruncaMedioIG(hw[1] / hw[3])));
            double const e4 = (x + y + std::abs(z) + 1) * std::ldexp(1.0, -(p.s4 + 1));
            double const pix3 = std::max(std::fabs(hw[0]), std::fabs(hw[1])) / hw[3];
            // No reciprocal term is needed: with heights the integer path divides X by H directly.
            ASSERT_LE(d3, 2.0 + (1.0 + pix3) * e4 / (hw[3] - e4)) << x << "," << y << "," << z;
            peor_4x4 = std::max(peor_4x4, d3);
          }
        }
      }
    }
  }
  std::printf("largest differences: plan %d, perspective %d (%d on a 640x480 screen), 4x4 %d pixels\n",
              peor_plano, peor_persp, peor_centro, peor_4x4);
}

// ---- Stacks ----

TEST(InterfaceGraficoCVAR, PushAndPopRestoreTheMatricesExactly) {
  Proyeccion p;
  // Rotation, scale and offset together give entries that are not round numbers, so an inverse
  // computed again instead of restored would be likely to differ in its last bits.
  PonSuelo(p, TMatriz3::Rotation(0.3) * TMatriz3::Scaling(1.7) * TMatriz3::Translation(vector2D(12.5, -3.25)));
  TMatriz3 const g = p.ground, gi = p.ground_inverse;
  struct Caso {
    bool screen, compose;
  } const casos[] = {{false, true}, {true, true}, {false, false}};
  TMatriz3 const m = TMatriz3::Rotation(1.1) * TMatriz3::Translation(vector2D(7.0, 9.0));
  for (Caso const& c : casos) {
    ASSERT_TRUE(p.PushMatriz3(m, c.screen, c.compose));
    // On the world side the pushed matrix acts on points before the old one (g * m), and on the
    // screen side after it (m * g). Without composing it simply replaces the old matrix.
    TMatriz3 const esperada = !c.compose ? m : (c.screen ? m * g : g * m);
    EXPECT_TRUE(Iguales3(p.ground, esperada));
    p.PopMatriz3();
    EXPECT_TRUE(Iguales3(p.ground, g));
    EXPECT_TRUE(Iguales3(p.ground_inverse, gi));
  }
  // A singular push keeps the old inverse and is still undone by its pop.
  TMatriz3 cero = TMatriz3() * 0.0;
  // The false reports only that there is no inverse. The push has still happened, so the caller
  // owes a pop in this case too.
  EXPECT_FALSE(p.PushMatriz3(cero, false, true));
  EXPECT_TRUE(Iguales3(p.ground_inverse, gi));
  p.PopMatriz3();
  EXPECT_TRUE(Iguales3(p.ground, g));

  TMatrices3 guardadas;
  p.GetMatrices3(guardadas);
  EXPECT_TRUE(Iguales3(guardadas.ground, g));
  p.SetMatrices3(TMatrices3());
  EXPECT_TRUE(Iguales3(p.ground, TMatriz3()));
  p.SetMatrices3(guardadas);
  EXPECT_TRUE(Iguales3(p.ground_inverse, gi));
}

TEST(InterfaceGraficoCVAR, PopWithoutPushIsAContainerErrorFor3x3AndIgnoredFor4x4) {
  Proyeccion p;
  PonSuelo(p, TMatriz3::Scaling(3.0));
  try {
    p.PopMatriz3();
    FAIL() << "no error";
  } catch (TErrorTexto const& e) {
    // Only the start of the text is fixed. After the error the matrix and both stacks must be
    // unchanged, so the object can go on being used.
    EXPECT_EQ(std::strncmp(e.Texto(), "VDGerr:", 7), 0) << e.Texto();
  }
  EXPECT_DOUBLE_EQ(p.ground.m[0][0], 3.0);
  EXPECT_EQ(p.ground_stack.Count(), 0);
  EXPECT_EQ(p.ground_inverse_stack.Count(), 0);

  p.world_to_screen.m[0][3] = 4.0;
  // The 4x4 version with an empty stack returns quietly and leaves the matrix alone, so an extra
  // pop here gives no sign.
  p.PopMatriz4();
  EXPECT_DOUBLE_EQ(p.world_to_screen.m[0][3], 4.0);
}

TEST(InterfaceGraficoCVAR, Push4ComposesWorldAndModelViewAndPopRestores) {
  Proyeccion p;
  TMatriz4 const w = VistaInclinada();
  PonMundo(p, w);
  p.model_view = TMatriz4::Translation(vector3D(0.0, 0.0, -300.0));
  TMatriz4 const mv = p.model_view;
  TMatriz3 const m = TMatriz3::Translation(vector2D(10.0, 20.0));
  ASSERT_TRUE(p.PushMatriz4(m, false, true));
  // The placed drawing's origin lands where the world point (10, 20) did; heights are unchanged.
  vector2D a, b;
  p.mode = 2;
  ASSERT_TRUE(p.cvar_3D_2D(vector3D(0.0, 0.0, 5.0), a));
  double h[4];
  // The expected point uses the old matrix at (10, 20, 5), while the pushed one is asked for (0,
  // 0, 5): the push moves x and y and passes the height through.
  w.TransformHomogeneous(10.0, 20.0, 5.0, 1.0, h);
  EXPECT_NEAR(a.x, h[0] / h[3], 1e-9);
  EXPECT_NEAR(a.y, h[1] / h[3], 1e-9);
  EXPECT_DOUBLE_EQ(p.model_view.m[0][3], 10.0);
  TMatriz4 inv;
  ASSERT_TRUE(p.world_to_screen.Invert(inv));
  // The stored inverse must be the very result of inverting the new matrix, so the bits are
  // compared without a tolerance.
  EXPECT_EQ(std::memcmp(inv.m, p.screen_to_world.m, sizeof(inv.m)), 0);
  p.PopMatriz4();
  EXPECT_EQ(std::memcmp(p.world_to_screen.m, w.m, sizeof(w.m)), 0);
  EXPECT_EQ(std::memcmp(p.model_view.m, mv.m, sizeof(mv.m)), 0);
  ASSERT_TRUE(p.cvar_3D_2D(vector3D(10.0, 20.0, 5.0), b));
  EXPECT_NEAR(b.x, a.x, 1e-9);

  // PushCompose4 on its own: screen side applies m after the target.
  TMatriz4 t = TMatriz4::Scaling(2.0);
  Vector<TMatriz4> pila(5, 5);
  // On the screen side the offset is applied after the doubling and stays 10; on the world side it
  // would be doubled to 20. The old target goes onto the stack, hence the count of 1.
  TInterfaceGraficoCVAR::PushCompose4(m, true, true, t, pila);
  EXPECT_EQ(pila.Count(), 1);
  EXPECT_DOUBLE_EQ(t.m[0][3], 10.0);
  EXPECT_DOUBLE_EQ(t.m[0][0], 2.0);
  EXPECT_DOUBLE_EQ(t.m[2][2], 2.0);
}

// ---- Scales and timer ----

TEST(InterfaceGraficoCVAR, ScaleQueriesFollowGetScaleAndClamp) {
  Proyeccion p;
  int bits = -9;
  struct Caso {
    float escala;
    int32_t a16;
    int64_t a16_64;
    int32_t unidades;
  } const casos[] = {
      {1.5f, 98304, 98304, 0},
      {0.25f, 16384, 16384, 4},
      {0.0f, 0, 0, INT32_MAX},
      {1e10f, INT32_MAX, 655360000000000LL, 0},
      {-0.5f, -32768, -32768, -2},
      {std::nanf(""), 0, 0, 0},
  };
  // The 16-bit-fraction scale is the scale times 65536: 1.5 gives 98304. For 1e10 the 32-bit form
  // stops at its limit while the 64-bit one holds the full product. Units per pixel is the cut
  // reciprocal: 0.25 gives 4 and 1.5 gives 0, with the maximum for scale 0 and 0 for NaN.
  for (Caso const& c : casos) {
    p.escala = c.escala;
    // NaN is unequal even to itself, so that row needs the second test.
    EXPECT_TRUE(p.GetScaleAtRow(77) == c.escala || std::isnan(c.escala));
    EXPECT_EQ(p.GetScaleAtRow16(5), c.a16) << c.escala;
    EXPECT_EQ(p.GetScaleAtRow16_64(5), c.a16_64) << c.escala;
    EXPECT_EQ(p.GetUnitsPerPixelAt3D(1, 2, 3, 4, bits), c.unidades) << c.escala;
  }
  // The query never writes its bits argument, so callers must give it a value beforehand.
  EXPECT_EQ(bits, -9);
  EXPECT_EQ(p.GetScaleFracBits(), 16);
  p.escala = 2.0f;
  EXPECT_EQ(p.GetScaleAt3D(1, 2, 3, 4), 2.0f);
  EXPECT_EQ(p.GetRotation(), 0.0f);
  EXPECT_FALSE(p.IsInteracting());
}

TEST(InterfaceGraficoCVAR, ResetTimerRestartsTheCounterAndThePassTime) {
  Proyeccion p;
  p.primitive_counter = 1234;
  uint32_t const antes = plat::TickCount();
  p.ResetTimer();
  uint32_t const despues = plat::TickCount();
  EXPECT_EQ(p.primitive_counter, 0);
  // The start time must fall between the two readings. Both are measured as time elapsed since the
  // first one, not compared as raw counts.
  EXPECT_LE(plat::TickElapsed(antes, p.pass_start_time), plat::TickElapsed(antes, despues));
}

}  // namespace
