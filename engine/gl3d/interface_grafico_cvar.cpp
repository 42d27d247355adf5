/*
 * Converts between ground or world coordinates and pixels, with an affine matrix in mode 0 and a
 * division by H in the others. ground and world_to_screen hold the forward matrices, and the
 * pushes and pops recompute or restore ground_inverse and screen_to_world along with them.
 * PrepareIntegerMatrix copies the matrices into scaled integers and floats, which PtPtEntero,
 * PtPtFloat and Pt3DLento read; it has to run again after a matrix changes, because the pushes and
 * pops do not refresh the copies. Where the scaled integers would not fit, the answers come from
 * floating point.
 */
#include "engine/gl3d/interface_grafico_cvar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/tick_count.h"

namespace {

// Room of the four stacks: painters rarely nest deeper than a few placed drawings.
constexpr int32_t kPilaInicial = 5;
constexpr int32_t kPilaPaso = 5;

// The largest scaled element, and the largest sum of two scaled linear terms at the coordinate bound,
// that the 32-bit integer copies may hold.
constexpr double kLimiteEscalado = 1073741824.0;  // 2^30
constexpr int kMaxBits = 22;
// Rounded half away from zero, clamped.
int32_t RedondeaLejos(double v) { return TruncaIG(v > 0.0 ? v + 0.5 : v - 0.5); }

// (X, Y, H) divided into `out`; false with `out` untouched when H is 0, else whether H > 0.
bool Divide(double X, double Y, double H, vector2D& out) {
  // H 0 has no quotient. A negative H still writes one, and the false result is all that marks it:
  // (10, 4, -2) gives (-5, -2) and false.
  if (H == 0.0) return false;
  double const r = 1.0 / H;
  out = vector2D(X * r, Y * r);
  return H > 0.0;
}

// The third component of the result is H, not a height, and nothing has been divided yet.
vector3D Proyecta3(TMatriz3 const& m, double x, double y) { return m.Transform(vector3D(x, y, 1.0)); }

// A ground point to its pixel through G: affine in the plan view, divided in the perspective ones.
bool SueloAPixel(int mode, TMatriz3 const& g, double x, double y, TPointIG& p) {
  vector2D s;
  bool ok = true;
  if (mode == 0) {
    s = g.Transform2D(vector2D(x, y));
  } else {
    vector3D const h = Proyecta3(g, x, y);
    if (h.z == 0.0) return false;
    ok = Divide(h.x, h.y, h.z, s);
  }
  p = TPointIG(TruncaMedioIG(s.x), TruncaMedioIG(s.y));
  return ok;
}

int32_t TruncaFloat(float v) {
  if (!(v == v)) return 0;
  // 2147483520 is the largest float below 2^31, so this test stops the values whose cast would
  // overflow.
  if (v >= 2147483520.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int32_t Satura32(int64_t v) {
  int64_t const lo = INT32_MIN, hi = INT32_MAX;
  return static_cast<int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// a / b truncated toward zero, as the integer division gives it. Below 2^53 in magnitude the
// double quotient truncates to the same integer: a non-integer quotient k - r/b (r >= 1) lies at
// least 1/|a| below k in relative terms, far more than the 2^-53 of the division's rounding. The
// processor divides doubles several times faster than 64-bit integers.
int64_t Cociente(int64_t a, int64_t b) {
  constexpr int64_t k53 = int64_t{1} << 53;
  if (a > -k53 && a < k53 && b > -k53 && b < k53)
    return static_cast<int64_t>(static_cast<double>(a) / static_cast<double>(b));
  return a / b;
}

// (v * q) >> 30 with an arithmetic shift; 64 bits suffice below 2^32 in magnitude (|q| <= 2^30).
int64_t ProductoShift30(int64_t v, int32_t q) {
  // The shift rounds down, so -1 times 1 gives -1 and not 0.
  if (v > -(int64_t{1} << 32) && v < (int64_t{1} << 32)) return (v * q) >> 30;
  __int128 const r = (static_cast<__int128>(v) * q) >> 30;
  return r > INT64_MAX ? INT64_MAX : (r < INT64_MIN ? INT64_MIN : static_cast<int64_t>(r));
}

}  // namespace

TInterfaceGraficoCVAR::TInterfaceGraficoCVAR()
    : world_to_screen_stack(kPilaInicial, kPilaPaso),
      model_view_stack(kPilaInicial, kPilaPaso),
      ground_stack(kPilaInicial, kPilaPaso),
      ground_inverse_stack(kPilaInicial, kPilaPaso) {}

TInterfaceGraficoCVAR::~TInterfaceGraficoCVAR() = default;

void TInterfaceGraficoCVAR::Producto4(TMatriz4 const& m, double x, double y, double z, double out[4]) {
  m.TransformHomogeneous(x, y, z, 1.0, out);
}

// ---- Conversions ----

bool TInterfaceGraficoCVAR::cvar_3D_2D(vector3D const& w, vector2D& s) {
  // Only these cases use the height; the others drop w.z and project the point on the ground.
  if (mode == 2 || (pass_3d && full_projection)) {
    double h[4];
    Producto4(world_to_screen, w.x, w.y, w.z, h);
    return Divide(h[0], h[1], h[3], s);
  }
  if (mode == 0) {
    s = ground.Transform2D(vector2D(w.x, w.y));
    return true;
  }
  vector3D const h = Proyecta3(ground, w.x, w.y);
  return Divide(h.x, h.y, h.z, s);
}

bool TInterfaceGraficoCVAR::cvar_3D_Pt(vector3D const& w, TPointIG& p) {
  if (mode != 2) return SueloAPixel(mode, ground, w.x, w.y, p);
  double h[4];
  Producto4(world_to_screen, w.x, w.y, w.z, h);
  vector2D s;
  if (h[3] == 0.0) return false;
  bool const ok = Divide(h[0], h[1], h[3], s);
  // The heights path truncates without the half pixel, as the textured 3D painters expect.
  p = TPointIG(TruncaIG(s.x), TruncaIG(s.y));
  return ok;
}

bool TInterfaceGraficoCVAR::cvar_2D_2D(vector2D const& w, vector2D& s) {
  if (mode == 0) {
    s = ground.Transform2D(w);
    return true;
  }
  vector3D const h = Proyecta3(ground, w.x, w.y);
  return Divide(h.x, h.y, h.z, s);
}

bool TInterfaceGraficoCVAR::cvar_2D_Pt(vector2D const& w, TPointIG& p) { return SueloAPixel(mode, ground, w.x, w.y, p); }

// Unlike cvar_2D_2D, this answers true for a negative H as well; outside mode 0 only H 0 fails.
bool TInterfaceGraficoCVAR::cvar_2Df_2D(vector2Df const& w, vector2D& s) {
  vector2D const d(static_cast<double>(w.x), static_cast<double>(w.y));
  if (mode == 0) return cvar_2D_2D(d, s);
  vector3D const h = Proyecta3(ground, d.x, d.y);
  if (h.z == 0.0) return false;
  Divide(h.x, h.y, h.z, s);
  return true;
}

bool TInterfaceGraficoCVAR::cvar_2Df_Pt(vector2Df const& w, TPointIG& p) {
  return cvar_2D_Pt(vector2D(static_cast<double>(w.x), static_cast<double>(w.y)), p);
}

// In mode 0 only w.x and w.y are written and w.z keeps the caller's value. In the others s.z is
// the depth to undo, and a negative H writes w but returns false.
bool TInterfaceGraficoCVAR::cvar_3D_3D(vector3D const& s, vector3D& w) {
  double h[4];
  if (mode == 0) {
    Producto4(screen_to_world, s.x, s.y, 0.0, h);
    w.x = h[0];
    w.y = h[1];
    return true;
  }
  Producto4(screen_to_world, s.x, s.y, s.z, h);
  if (h[3] == 0.0) return false;
  double const r = 1.0 / h[3];
  w = vector3D(h[0] * r, h[1] * r, h[2] * r);
  return h[3] > 0.0;
}

// Finds the ground point under a pixel by undoing the projection at depths 0 and 1 and crossing
// the line through both with the plane z = 0. Points (0, 0, 10) and (4, 0, -10) give (2, 0).
bool TInterfaceGraficoCVAR::RayoSuelo(vector2D const& s, vector2D& g) {
  double a[4];
  double b[4];
  Producto4(screen_to_world, s.x, s.y, 0.0, a);
  Producto4(screen_to_world, s.x, s.y, 1.0, b);
  if (a[3] == 0.0 || b[3] == 0.0) return false;
  vector3D const p(a[0] / a[3], a[1] / a[3], a[2] / a[3]);
  vector3D const q(b[0] / b[3], b[1] / b[3], b[2] / b[3]);
  TLine3D const suelo(vector3D(0.0, 0.0, 0.0), vector3D(0.0, 0.0, 1.0));
  vector3D x;
  if (!suelo.IntersectPlane(p, q, x)) return false;
  g = vector2D(x.x, x.y);
  return true;
}

bool TInterfaceGraficoCVAR::cvar_inv_2D_2D(vector2D const& s, vector2D& g) {
  if (pass_3d) return RayoSuelo(s, g);
  if (mode == 0) {
    g = ground_inverse.Transform2D(s);
    return true;
  }
  vector3D const h = Proyecta3(ground_inverse, s.x, s.y);
  if (h.z == 0.0) return false;
  Divide(h.x, h.y, h.z, g);
  return true;
}

bool TInterfaceGraficoCVAR::cvar_inv_Pt_3D(TPointIG const& s, vector3D& out) {
  double const x = s.x;
  double const y = s.y;
  if (mode == 0) {
    vector2D const g = ground_inverse.Transform2D(vector2D(x, y));
    out = vector3D(g.x, g.y, 0.0);
    return true;
  }
  TMatriz3 const& m = ground_inverse;
  // Dividing the input by d first makes the transformed point come out divided. Its third
  // component is then d / d, so out.z is 1 here, against 0 in mode 0.
  double const d = m.m[2][0] * x + m.m[2][1] * y + m.m[2][2];
  if (d == 0.0) return false;
  out = m.Transform(vector3D(x / d, y / d, 1.0 / d));
  return true;
}

bool TInterfaceGraficoCVAR::cvar_inv_Pt_2D(TPointIG const& s, vector2D& out) {
  vector2D const d(static_cast<double>(s.x), static_cast<double>(s.y));
  if (pass_3d) {
    if (mode != 0) return cvar_inv_2D_2D(d, out);
    double h[4];
    Producto4(screen_to_world, d.x, d.y, 0.0, h);
    out = vector2D(h[0], h[1]);
    return true;
  }
  if (mode == 0) {
    out = ground_inverse.Transform2D(d);
    return true;
  }
  vector3D const h = Proyecta3(ground_inverse, d.x, d.y);
  return Divide(h.x, h.y, h.z, out);
}

// ---- Scale queries ----

float TInterfaceGraficoCVAR::GetScaleAtRow(int) { return GetScale(); }

// The scale with 16 fraction bits: 1.5 gives 98304. The row makes no difference.
int32_t TInterfaceGraficoCVAR::GetScaleAtRow16(int) { return TruncaIG(static_cast<double>(GetScale() * 65536.0f)); }

int64_t TInterfaceGraficoCVAR::GetScaleAtRow16_64(int) {
  double const v = static_cast<double>(GetScale() * 65536.0f);
  if (!(v == v)) return 0;
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  if (v <= -9.2233720368547758e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

float TInterfaceGraficoCVAR::GetScaleAt3D(int, int, int, int) { return GetScale(); }

// The reciprocal is truncated: a scale of 0.25 gives 4, and a scale above 1 gives 0.
int32_t TInterfaceGraficoCVAR::GetUnitsPerPixelAt3D(int, int, int, int, int&) {
  return TruncaIG(1.0 / static_cast<double>(GetScale()));
}

// ---- Matrix stacks ----

bool TInterfaceGraficoCVAR::PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose) {
  ground_stack.Add(&ground);
  try {
    ground_inverse_stack.Add(&ground_inverse);
  } catch (...) {
    // Both stacks stay paired, so the matching pop restores what this push saved.
    ground_stack.Pop();
    throw;
  }
  // On the screen side m acts after ground, otherwise before it. With ground doubling and m adding
  // 10, x = 3 goes to 16 in the first case and to 26 in the second.
  if (!compose)
    ground = m;
  else if (screen_side)
    ground = m * ground;
  else
    ground = ground * m;
  // A false result means there is no inverse, but the push has taken place and still needs its
  // pop.
  return ground.Invert(ground_inverse);
}

void TInterfaceGraficoCVAR::PopMatriz3() {
  // Read both before removing either, so a misuse leaves the matrices as they were.
  TMatriz3 const g = ground_stack.Last();
  TMatriz3 const gi = ground_inverse_stack.Last();
  ground_stack.Pop();
  ground_inverse_stack.Pop();
  ground = g;
  ground_inverse = gi;
}

// Replaces the pair without touching the stacks or checking that one inverts the other, so it
// should get what GetMatrices3 filled.
void TInterfaceGraficoCVAR::SetMatrices3(TMatrices3 const& saved) {
  ground = saved.ground;
  ground_inverse = saved.inverse;
}

void TInterfaceGraficoCVAR::GetMatrices3(TMatrices3& saved) {
  saved.ground = ground;
  saved.inverse = ground_inverse;
}

void TInterfaceGraficoCVAR::PushCompose4(TMatriz3 const& m, bool screen_side, bool compose, TMatriz4& target,
                                         Vector<TMatriz4>& stack) {
  TMatriz4 m4;
  m4.FromMatriz3(m);
  stack.Add(&target);
  if (!compose)
    target = m4;
  else if (screen_side)
    target = m4 * target;
  else
    target = target * m4;
}

bool TInterfaceGraficoCVAR::PushMatriz4(TMatriz3 const& m, bool screen_side, bool compose) {
  PushCompose4(m, screen_side, compose, world_to_screen, world_to_screen_stack);
  try {
    PushCompose4(m, screen_side, compose, model_view, model_view_stack);
  } catch (...) {
    // Undoes the first half, so both matrices and both stacks stay in step; the inverse has not
    // been touched yet.
    world_to_screen = world_to_screen_stack.Pop();
    throw;
  }
  return world_to_screen.Invert(screen_to_world);
}

void TInterfaceGraficoCVAR::PopMatriz4() {
  if (world_to_screen_stack.Count() < 1) return;
  world_to_screen = world_to_screen_stack.Pop();
  if (model_view_stack.Count() > 0) model_view = model_view_stack.Pop();
  // screen_to_world has no stack of its own, so it is worked out anew.
  world_to_screen.Invert(screen_to_world);
}

// ---- Non-virtual operations ----

bool TInterfaceGraficoCVAR::ProjectWithDepth(vector3D const& w, vector3D& out) {
  // out carries X, Y and H undivided, with H set to 1 in the plan view so that the same division
  // fits every mode. In mode 2, heights under 1 in magnitude go through ground. The answer is true
  // even for H 0, which the caller has to test.
  if (mode == 0) {
    vector2D const s = ground.Transform2D(vector2D(w.x, w.y));
    out = vector3D(s.x, s.y, 1.0);
  } else if (mode == 2 && std::fabs(w.z) >= 1.0) {
    double h[4];
    Producto4(world_to_screen, w.x, w.y, w.z, h);
    out = vector3D(h[0], h[1], h[3]);
  } else {
    out = Proyecta3(ground, w.x, w.y);
  }
  return true;
}

// Looks for the most fraction bits at which the scaled ground matrix still fits, then refreshes
// the copies the point conversions read. For example, a translation of 300 becomes 1258291200 at
// 22 bits, over 2^30, and 629145600 at 21, which passes if the other terms do.
void TInterfaceGraficoCVAR::PrepareIntegerMatrix(bool one_more_bit) {
  double const cota = static_cast<double>(kMaxCoordEntera);
  // The loop stops above minimo, so mode 0 goes down to 17 bits and the others to 18; one_more_bit
  // lowers either by one.
  int const minimo = (mode == 0 ? 16 : 17) - (one_more_bit ? 1 : 0);
  double esc[9];
  bool desborda = true;
  for (s3 = kMaxBits; s3 > minimo; --s3) {
    double const f = std::ldexp(1.0, s3);
    double mayor = 0.0;
    for (int k = 0; k < 9; ++k) {
      esc[k] = ground.m[k / 3][k % 3] * f;
      mayor = std::max(mayor, std::fabs(esc[k]));
    }
    desborda = !(mayor <= kLimiteEscalado) || std::fabs(esc[0] * cota) + std::fabs(esc[1] * cota) > kLimiteEscalado ||
               std::fabs(esc[3] * cota) + std::fabs(esc[4] * cota) > kLimiteEscalado;
    if (!desborda) break;
  }
  // If no scale fits, ground_int keeps its old numbers and this flag sends PtPtEntero to the
  // floats.
  ground_int_valid = desborda ? 0 : 1;
  if (!desborda)
    for (int k = 0; k < 9; ++k) ground_int[k] = RedondeaLejos(esc[k]);
  // Must follow the steps above, as it reads s3, ground_int and the flag.
  CotasExactas();
  for (int k = 0; k < 9; ++k) ground_float[k] = static_cast<float>(ground.m[k / 3][k % 3]);
  if (mode != 2) {
    // A 4x4 copy from an earlier mode-2 batch describes another view.
    int4_valid = false;
    return;
  }
  double w[16];
  desborda = true;
  for (s4 = kMaxBits; s4 >= 16; --s4) {
    double const f = std::ldexp(1.0, s4);
    double mayor = 0.0;
    for (int k = 0; k < 16; ++k) {
      w[k] = world_to_screen.m[k / 4][k % 4] * f;
      mayor = std::max(mayor, std::fabs(w[k]));
    }
    double const t00 = std::fabs(w[0] * cota), t01 = std::fabs(w[1] * cota);
    double const t10 = std::fabs(w[4] * cota), t11 = std::fabs(w[5] * cota);
    desborda = !(mayor <= kLimiteEscalado) || t00 > kLimiteEscalado || t01 > kLimiteEscalado ||
               t10 > kLimiteEscalado || t11 > kLimiteEscalado || t00 + t01 > kLimiteEscalado ||
               t10 + t11 > kLimiteEscalado;
    if (!desborda) break;
  }
  int4_valid = !desborda;
  if (int4_valid)
    for (int k = 0; k < 16; ++k) world_to_screen_int[k] = RedondeaLejos(w[k]);
  int32_t const* j = world_to_screen_int;
  // The pairs let X and Y be summed side by side: (x, y) times the first plus (y, x) times the
  // second gives x * j[0] + y * j[1] and y * j[5] + x * j[4]. The ground pairs are laid out alike.
  mundo_par[0] = Par{double(j[0]), double(j[5])};
  mundo_par[1] = Par{double(j[1]), double(j[4])};
  mundo_par[2] = Par{double(j[2]), double(j[6])};
  mundo_par[3] = Par{double(j[3]), double(j[7])};
  mundo_par[4] = Par{double(j[12]), double(j[13])};
  mundo_par[5] = Par{double(j[13]), double(j[12])};
  mundo_par[6] = Par{double(j[14]), double(j[14])};
  mundo_par[7] = Par{double(j[15]), double(j[15])};
  mundo_par[8] = Par{-2147483648.0, -2147483648.0};
  mundo_par[9] = Par{2147483647.0, 2147483647.0};
  // Eight fraction bits: 1.5 is stored as 384.
  for (int k = 0; k < 4; ++k) depth_row_int[k] = TruncaIG(model_view.m[2][k] * 256.0);
  depth_row_ready = true;
}

// Works out up to which coordinates and reciprocals the ground arithmetic stays exact in doubles.
// With no valid integer copy the bounds stay 0 and false.
void TInterfaceGraficoCVAR::CotasExactas() {
  int32_t const* i = ground_int;
  suelo_par[0] = Par{double(i[0]), double(i[4])};
  suelo_par[1] = Par{double(i[1]), double(i[3])};
  suelo_par[2] = Par{double(i[2]), double(i[5])};
  suelo_par[3] = Par{double(i[6]), double(i[7])};
  suelo_par[4] = Par{double(i[7]), double(i[6])};
  suelo_par[5] = Par{double(i[8]), double(i[8])};
  suelo_par[6] = Par{double(kUno30), double(kUno30)};
  suelo_par[7] = Par{0.5 - double(kUno30 / 2), 0.5 - double(kUno30 / 2)};
  suelo_par[8] = Par{0x1.8p82, 0x1.8p82};
  plano_cota = 0;
  suelo_qmax = 0;
  suelo_delante = false;
  if (ground_int_valid != 1) return;
  // Together with plano_par[1] this can stand in for a right shift by s3. Adding 1.5 * 2^(52 + s3)
  // leaves a double whose steps are 2^s3, so the sum rounds to a multiple of that, and the offset
  // of about half a step turns nearest into down. With s3 17, 131071 becomes 65535.5 and rounds to
  // 0, while 131072 becomes 65536.5 and rounds to one step.
  double const mitad = 0.5 - std::ldexp(1.0, s3 - 1);
  plano_par[0] = Par{i[2] + mitad, i[5] + mitad};
  plano_par[1] = Par{std::ldexp(1.5, 52 + s3), std::ldexp(1.5, 52 + s3)};
  double const lineal = std::max(std::fabs(double(i[0])) + std::fabs(double(i[1])), std::fabs(double(i[3])) + std::fabs(double(i[4])));
  // Below 2^51 the sums and their halves are exact in a double, and below 2^(30 + s3) the shifted
  // result stays under 2^30.
  double const tope = std::min(std::ldexp(1.0, 51), std::ldexp(1.0, 30 + s3));
  double const constante = std::max(std::fabs(i[2] + mitad), std::fabs(i[5] + mitad));
  double const uno30 = static_cast<double>(kUno30);
  // One less than the quotients' floors, against their rounding.
  double const cota = lineal > 0.0 ? std::floor((tope - constante) / lineal) - 1.0 : uno30;
  if (cota >= 1.0) plano_cota = uint32_t{1} << std::ilogb(std::min(cota, uno30));
  double const mayor = (kMaxCoordEntera - 1) * lineal + std::max(std::fabs(double(i[2])), std::fabs(double(i[5])));
  double const qmax = mayor > 0.0 ? std::floor(std::ldexp(1.0, 51) / mayor) - 1.0 : uno30;
  suelo_qmax = static_cast<uint32_t>(std::clamp(qmax, 0.0, uno30));
  // H is linear in x and y, so its extremes over the square lie at the corners, and four values
  // settle its sign and size for every point inside. 4 is the first coordinate PtPtEntero accepts
  // outside mode 0. The smallest H gives the largest reciprocal, which must not exceed suelo_qmax.
  int64_t hmin = INT64_MAX, hmax = INT64_MIN;
  for (int64_t const cx : {int64_t{4}, int64_t{kMaxCoordEntera - 1}})
    for (int64_t const cy : {int64_t{4}, int64_t{kMaxCoordEntera - 1}}) {
      int64_t const h = cy * i[7] + cx * i[6] + i[8];
      hmin = std::min(hmin, h);
      hmax = std::max(hmax, h);
    }
  // The same quotient as the per-point path forms it.
  suelo_delante = hmin >= 1 && hmax <= kUno30 &&
                  static_cast<uint32_t>(static_cast<int32_t>(uno30 / static_cast<double>(hmin))) <= suelo_qmax;
}

// Projects a ground point with the scaled integers. The two flags in the answer say that there is
// a pixel, which fails only at H 0, and that H is positive. Outside mode 0 the coordinates must
// lie strictly between 3 and limit, or the floats take over.
TInterfaceGraficoCVAR::Respuesta TInterfaceGraficoCVAR::PtPtEntero(int32_t x, int32_t y, int limit) const {
  int32_t const* i = ground_int;
  if (mode == 0) {
    if (ground_int_valid == 0) return PtPtFloat(x, y);
    // The shift drops the fraction bits, rounding down: with s3 17 and no translation, a scale of
    // 1.5 is 196608, so x = 5 gives 983040 and pixel 7, and x = -5 gives -8.
    return Respuesta{TPointIG(Satura32((int64_t{y} * i[1] + int64_t{x} * i[0] + i[2]) >> s3),
                              Satura32((int64_t{y} * i[4] + int64_t{x} * i[3] + i[5]) >> s3)),
                     true, true};
  }
  if (ground_int_valid == 1 && 3 < x && x < limit && 3 < y && y < limit) {
    // The scale 2^s3 is in X, Y and H alike and cancels in the quotient, so no shift by s3
    // follows.
    int64_t const X = int64_t{y} * i[1] + int64_t{x} * i[0] + i[2];
    int64_t const Y = int64_t{y} * i[4] + int64_t{x} * i[3] + i[5];
    int64_t const H = int64_t{y} * i[7] + int64_t{x} * i[6] + i[8];
    if (H == 0) return Respuesta{TPointIG(), false, false};
    // Beyond 2^30 the reciprocal would be 0 and every such point would land on the origin; the float
    // copy takes those.
    if (H <= kUno30 && H >= -kUno30) {
      // |H| <= 2^30: the double quotient truncates to the integer one (see Cociente).
      int32_t const q = static_cast<int32_t>(double(kUno30) / static_cast<double>(H));
      return Respuesta{TPointIG(Satura32(ProductoShift30(X, q)), Satura32(ProductoShift30(Y, q))), true, H > 0};
    }
  }
  return PtPtFloat(x, y);
}

// Uses ground_float, which is unscaled. The 0.5 is added before cutting toward zero: 2.6 gives 3,
// but -1.2 becomes -0.7 and then 0.
TInterfaceGraficoCVAR::Respuesta TInterfaceGraficoCVAR::PtPtFloat(int32_t x, int32_t y) const {
  float const* f = ground_float;
  float const fx = static_cast<float>(x);
  float const fy = static_cast<float>(y);
  if (mode == 0)
    return Respuesta{TPointIG(TruncaFloat(fy * f[1] + fx * f[0] + f[2] + 0.5f), TruncaFloat(fy * f[4] + fx * f[3] + f[5] + 0.5f)),
                     true, true};
  float const Y = fy * f[4] + fx * f[3] + f[5];
  float const H = fy * f[7] + fx * f[6] + f[8];
  if (H == 0.0f) return Respuesta{TPointIG(), false, false};
  float const r = 1.0f / H;
  float const X = fy * f[1] + fx * f[0] + f[2];
  return Respuesta{TPointIG(TruncaFloat(X * r + 0.5f), TruncaFloat(r * Y + 0.5f)), true, H > 0.0f};
}

// Works in doubles straight from world_to_screen, so it does not depend on PrepareIntegerMatrix.
// The third matrix row is skipped because only X, Y and H are needed.
TInterfaceGraficoCVAR::Respuesta TInterfaceGraficoCVAR::Pt3DFloat(int32_t xi, int32_t yi, int height) const {
  double const x = xi, y = yi, z = height;
  double const (&w)[4][4] = world_to_screen.m;
  double const H = w[3][0] * x + w[3][1] * y + w[3][2] * z + w[3][3];
  if (H == 0.0) return Respuesta{TPointIG(), false, false};
  double const r = 1.0 / H;
  return Respuesta{TPointIG(TruncaIG((w[0][0] * x + w[0][1] * y + w[0][2] * z + w[0][3]) * r + 0.5),
                            TruncaIG((w[1][0] * x + w[1][1] * y + w[1][2] * z + w[1][3]) * r + 0.5)),
                   true, H > 0.0};
}

TInterfaceGraficoCVAR::Respuesta TInterfaceGraficoCVAR::Pt3DLento(int32_t xi, int32_t yi, int height, int limit) const {
  int64_t const x = xi;
  int64_t const y = yi;
  if (!int4_valid || !(3 < x && x < limit && 3 < y && y < limit)) return Pt3DFloat(xi, yi, height);
  int32_t const* j = world_to_screen_int;
  int64_t const z = height;
  int64_t const X = y * j[1] + x * j[0] + z * j[2] + j[3];
  int64_t const Y = y * j[5] + x * j[4] + z * j[6] + j[7];
  int64_t const H = y * j[13] + x * j[12] + z * j[14] + j[15];
  if (H == 0) return Respuesta{TPointIG(), false, false};
  // The sums all carry 2^s4, which cancels. The quotient is cut toward zero, and a negative H
  // still gives a pixel, marked by the last flag.
  return Respuesta{TPointIG(Satura32(Cociente(X, H)), Satura32(Cociente(Y, H))), true, H > 0};
}

// Both restart together, so that the count and the elapsed time cover the same span.
void TInterfaceGraficoCVAR::ResetTimer() {
  primitive_counter = 0;
  pass_start_time = plat::TickCount();
}
