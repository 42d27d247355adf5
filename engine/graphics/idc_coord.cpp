/*
 * Converts between geographic points, projected metres and screen pixels for a map view, and
 * derives from them the scales and the visible ground. Forward conversions go from coordinate to
 * projected vector to screen, inverse ones from screen to the ground plane and back through the
 * projection. Much of the code branches on `mode`: 0 uses one scale for the whole view, the others
 * a scale that varies by row, and 2 also one that depends on a point's depth. ComputeVisibleArea
 * has to run before FitVisibleAreaToHeights, which starts from its quad, and UpdateRowScale before
 * the row scales and focal constants are read.
 */
#include "engine/graphics/idc_coord.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/images/dib_ig_y_mask.h"

namespace {

// Replaced projections kept alive for painters that still hold one.
constexpr int kMaxRetiradas = 10;
// Below this a scale counts as none (metres per pixel would be meaningless).
constexpr float kEscalaMinima = 1e-5f;
// Scales of a 3D point: none behind the camera, at most 3 pixels per metre close to it.
constexpr float kEscala3DDetras = 1e-6f;
constexpr float kEscala3DMaxima = 3.0f;
constexpr double kProfundidadMinima = 1e-7;
// The ground is cut this far below the horizon rows step by step until both ends meet it.
constexpr int kPasoFilas = 10;
// Depth of the visible ground: at most 20 times the eye's height above it (at least 100 m).
constexpr double kAlturaMinima = 100.0;
constexpr double kFactorProfundidad = 20.0;

// These defaults serve until others are bound. Their order matters: objects at namespace scope are
// constructed from top to bottom, and the later ones take references to the earlier.
TintConfig g_modo_propio(0);
TintConfig g_usa_perfiles_propio(1);
TintConfigRtngMode g_vehiculo_propio(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", g_modo_propio,
                                     g_usa_perfiles_propio);
TfloatConfig g_wpt_icon_scale_propio(1.0f);
TfloatConfig g_z_proportion_propio(1.0f);
TfloatConfigRtng g_fov_propio(false, "3D", "Fov_Perspective_Angle", nullptr, "60,60,60,60,60,60,60,60",
                              g_vehiculo_propio, g_modo_propio, g_usa_perfiles_propio, true);
std::atomic<TfloatConfig*> g_wpt_icon_scale{&g_wpt_icon_scale_propio};
std::atomic<TfloatConfig*> g_z_proportion{&g_z_proportion_propio};
std::atomic<TfloatConfigRtng*> g_fov{&g_fov_propio};

double Tangente_Media_Fov() { return std::tan(IDCcoord::Fov_Degrees() * 0.5 * M_PI / 180.0); }

}  // namespace

// The settings are borrowed, so they must stay alive while bound. Null goes back to the built-in
// default, which is why the getters below can dereference without a check. The three stores are
// separate, so a concurrent reader may see a mix of old and new settings.
void Bind_IDCcoord_Settings(TfloatConfig* wpt_icon_scale, TfloatConfig* z_proportion,
                            TfloatConfigRtng* fov_perspective_angle) {
  g_wpt_icon_scale.store(wpt_icon_scale != nullptr ? wpt_icon_scale : &g_wpt_icon_scale_propio);
  g_z_proportion.store(z_proportion != nullptr ? z_proportion : &g_z_proportion_propio);
  g_fov.store(fov_perspective_angle != nullptr ? fov_perspective_angle : &g_fov_propio);
}

TfloatConfig& Wpt_Icon_Scale_Setting() { return *g_wpt_icon_scale.load(); }
TfloatConfig& Z_Proportion_Setting() { return *g_z_proportion.load(); }
TfloatConfigRtng& Fov_Perspective_Angle_Setting() { return *g_fov.load(); }

// The result lies between 1 and 179 degrees: 0 gives 1, 200 gives 179. The negated comparison is
// deliberate, since a plain `fov < 1` would be false for NaN and let it through.
float IDCcoord::Fov_Degrees() {
  float fov = Fov_Perspective_Angle_Setting().GetValor();
  // No tangent of 0 or 90 degrees may reach a division; NaN takes the default.
  if (!(fov >= 1.0f)) fov = std::isnan(fov) ? 60.0f : 1.0f;
  return std::min(fov, 179.0f);
}

IDCcoord::IDCcoord() : retiradas_(kMaxRetiradas, kMaxRetiradas, true) {}

IDCcoord::~IDCcoord() { DeleteProjection(); }

// ---- Projection ----

void IDCcoord::SetProjection(TProyeccion const& definicion) {
  // An equal definition keeps the present object, so pointers handed out by GetProjection stay
  // valid.
  if (proyeccion_ != nullptr && *proyeccion_ == definicion) return;
  auto* nueva = new TProyeccion();
  nueva->Assign(&definicion);
  nueva->Set_Metric(true);
  // The old projection is set aside instead of deleted, because a painter may still be using it.
  // Room is made before the insertion, so the list holds ten at most and an old pointer survives a
  // limited number of changes.
  if (proyeccion_ != nullptr) {
    while (retiradas_.Count() >= kMaxRetiradas) retiradas_.Delete_At(0);
    retiradas_.Insert(proyeccion_);
  }
  proyeccion_ = nueva;
}

// An empty projection is reported as null, like a missing one, so callers need a single test.
TProyeccion* IDCcoord::GetProjection() const {
  return proyeccion_ != nullptr && !proyeccion_->Is_Empty() ? proyeccion_ : nullptr;
}

uint16_t IDCcoord::GetProjectionId() const {
  TProyeccion* p = GetProjection();
  return p != nullptr ? p->Stock_Id() : 0;
}

// Unlike SetProjection this deletes at once, so a pointer obtained earlier dangles afterwards.
// Clearing the member makes a second call harmless.
void IDCcoord::DeleteProjection() {
  delete proyeccion_;
  proyeccion_ = nullptr;
}

// ---- Conversions ----

bool IDCcoord::Fallo2D(vector2D& pantalla) const {
  // The output gets the failure mark in both coordinates, so a caller that ignores the result does
  // not read a stale position.
  pantalla = vector2D(kFallo, kFallo);
  return false;
}

bool IDCcoord::CoordToProjected(TPuntoCoord const& p, vector3D& salida) const {
  TProyeccion* proy = GetProjection();
  if (proy == nullptr || !p.Rellenado()) return false;
  return proy->Project(p, salida, -1);
}

bool IDCcoord::CoordToScreen(TPuntoCoord const& p, vector2D& pantalla) {
  vector3D proyectado;
  if (!CoordToProjected(p, proyectado) || !cvar_3D_2D(proyectado, pantalla)) return Fallo2D(pantalla);
  return true;
}

bool IDCcoord::CoordEToScreen(TPuntoCoordE const& p, vector2D& pantalla) {
  TProyeccion* proy = GetProjection();
  vector3D proyectado;
  if (proy == nullptr || !p.Rellenado() || !proy->Project_E(p, proyectado, -1) ||
      !cvar_3D_2D(proyectado, pantalla)) {
    return Fallo2D(pantalla);
  }
  return true;
}

bool IDCcoord::CoordToPixel(TPuntoCoord const& p, TPointIG& pixel) {
  vector2D pantalla;
  bool ok = CoordToScreen(p, pantalla);
  // The pixel is written on failure too, from the failure mark, so the returned flag has to be
  // tested before using it.
  pixel = TPointIG(pantalla);
  return ok;
}

bool IDCcoord::CoordToScreen3D(TPuntoCoord const& p, vector3D& pantalla) {
  vector3D proyectado;
  if (!CoordToProjected(p, proyectado) || !ProjectWithDepth(proyectado, pantalla)) {
    pantalla = vector3D(kFallo, kFallo, 1.0);
    return false;
  }
  return true;
}

bool IDCcoord::ScreenToCoord(vector2D const& pantalla, TPuntoCoord& p) {
  TProyeccion* proy = GetProjection();
  vector2D suelo;
  // A point that unprojects but is not plausible counts as a failure, and the output is then reset
  // so that no partial result remains.
  if (proy == nullptr || !cvar_inv_2D_2D(pantalla, suelo) || !proy->Unproject_XY(suelo.x, suelo.y, p, -1) ||
      !p.Is_Plausible()) {
    p = TPuntoCoord();
    return false;
  }
  return true;
}

bool IDCcoord::PixelToCoord(TPointIG const& pixel, TPuntoCoord& p) {
  return ScreenToCoord(vector2D(pixel.x, pixel.y), p);
}

TPuntoCoord IDCcoord::GetCenterCoord() const {
  TPuntoCoord centro;
  TProyeccion* proy = GetProjection();
  // A fresh point is returned on failure because `centro` may have been partly written.
  if (proy == nullptr || !proy->Unproject(target, centro, -1)) return TPuntoCoord();
  return centro;
}

bool IDCcoord::GetCenterAndScale(TPuntoCoord& centro, float& escala) {
  escala = GetScale();
  centro = GetCenterCoord();
  // True says that a projection exists; the scale is filled in either way.
  return GetProjection() != nullptr;
}

bool IDCcoord::IsRectVisible(TRectCoord const& area) {
  if (!area.Is_Valid()) return false;
  if (driver != nullptr) return true;
  TPuntoCoord esquinas[4];
  area.Corners(esquinas);
  TPointIG px[4];
  bool alguna = false;
  // `|=` does not short-circuit, so the four corners are converted and `px` is completely filled
  // for the tests below.
  for (int i = 0; i < 4; ++i) alguna |= CoordToPixel(esquinas[i], px[i]);
  if (mode != 0) return alguna;
  TRectIG const r = GetClientRectV();
  // The area is rejected when its four corners lie beyond the same side. The test is conservative:
  // an area passing diagonally by a corner of the view can still count as visible, which costs
  // drawing time but loses nothing.
  auto todas = [&px](auto fuera) { return fuera(px[0]) && fuera(px[1]) && fuera(px[2]) && fuera(px[3]); };
  if (todas([&r](TPointIG const& p) { return p.x >= r.right; })) return false;
  if (todas([&r](TPointIG const& p) { return p.x <= r.left; })) return false;
  if (todas([&r](TPointIG const& p) { return p.y <= r.top; })) return false;
  if (todas([&r](TPointIG const& p) { return p.y >= r.bottom; })) return false;
  return true;
}

// ---- Scales ----

float IDCcoord::UnitsPerPixel() {
  float const s = GetScale();
  // 0 stands for "no usable scale" and keeps the division from blowing up.
  return s < kEscalaMinima ? 0.0f : 1.0f / s;
}

int32_t IDCcoord::UnitsPerPixelFixed(int fila, int /*y*/) {
  // The value has 8 fractional bits: at 0.5 pixels per metre a pixel covers 2 metres, which gives
  // 512.
  if (mode == 0) return TruncaIG(static_cast<double>(UnitsPerPixel()) * 256.0);
  return TruncaIG(256.0 / GetScaleAtRow(fila));
}

float IDCcoord::ScaleAtCoord(TPuntoCoord const& p) {
  if (mode == 0) return GetScale();
  vector2D pantalla;
  if (!CoordToScreen(p, pantalla)) return -1.0f;
  // The same straight line as GetScaleAtRow, evaluated at the fractional row of the point.
  return static_cast<float>(row_scale_a * pantalla.y + row_scale_b);
}

float IDCcoord::GetScaleAtRow(int fila) {
  if (mode == 0) return row_scale_b > 0.0001f ? row_scale_b : GetScale();
  // The line can fall to zero or below near the horizon; the floor keeps the scale usable as a
  // divisor.
  return std::max(row_scale_a * static_cast<float>(fila) + row_scale_b, kEscalaMinima);
}

int32_t IDCcoord::GetScaleAtRow16(int fila) {
  int64_t const v = GetScaleAtRow16_64(fila);
  return static_cast<int32_t>(std::min<int64_t>(v, INT32_MAX));
}

// The result carries `bits_` fractional bits, 24 or 20 once UpdateRowScale has run, and not 16.
// With 24 bits a scale of 0.5 is 8388608.
int64_t IDCcoord::GetScaleAtRow16_64(int fila) {
  if (mode == 0) {
    if (escala_b_fija_ >= 2) return escala_b_fija_;
    return TruncaIG(std::ldexp(static_cast<double>(GetScale()), bits_));
  }
  // The product is formed in 64 bits because slope times row may exceed 32; the minimum of 1 keeps
  // the value usable as a divisor.
  int64_t const v = static_cast<int64_t>(escala_a_fija_) * fila + escala_b_fija_;
  return std::max<int64_t>(v, 1);
}

float IDCcoord::GetScaleAt3D(int x, int y, int z, int fila) {
  if (mode != 2) return GetScaleAtRow(fila);
  // The eye depth: negative in front of the camera, as is the focal constant.
  double const* f = model_view.m[2];
  // The third row of the view matrix gives the eye depth. With a focal of -1000, a depth of -500
  // gives 2 pixels per metre, -200 would give 5 and is capped at 3, and +500 gives a negative
  // quotient, meaning behind the camera.
  double const w = f[0] * x + f[1] * y + f[2] * z + f[3];
  if (std::fabs(w) < kProfundidadMinima) return kEscala3DDetras;
  double const s = focal / w;
  if (s < 0.0) return kEscala3DDetras;
  return static_cast<float>(std::min(s, static_cast<double>(kEscala3DMaxima)));
}

int32_t IDCcoord::GetUnitsPerPixelAt3D(int x, int y, int z, int fila, int& bits) {
  bits = 8;
  if (mode != 2) return UnitsPerPixelFixed(fila, y);
  if (depth_row_ready) {
    int32_t const* d = depth_row_int;
    int64_t const w = int64_t{d[0]} * x + int64_t{d[1]} * y + int64_t{d[2]} * z + d[3];
    if (w == 0) return 0;
    // `focal_inv_16` has 16 fractional bits, which the shift removes, so the result keeps the 8
    // that `bits` announces only if the integer depth row is scaled by 256. For focal -1000 and
    // depth -500 that is (-65 * -128000) >> 16 = 126, close to the exact 128.
    int64_t const u = (static_cast<int64_t>(focal_inv_16) * w) >> 16;
    return static_cast<int32_t>(std::clamp<int64_t>(u, 1, INT32_MAX));
  }
  return TruncaIG(256.0 / GetScaleAt3D(x, y, z, fila));
}

// ---- Symbols ----

void IDCcoord::DrawSymbol(TPointIG const& centro, TDibIGyMask const& simbolo, bool pequeno) {
  int w = simbolo.Width();
  int h = simbolo.Height();
  // One side of 17 or more is enough to force 16 by 16, whatever the proportions. A 24 by 24
  // symbol drawn small at display scale 2 and factor 1.5 ends up 48 pixels wide.
  if (pequeno && (w >= 17 || h >= 17)) w = h = 16;
  float factor = Wpt_Icon_Scale_Setting();
  // A scale of 0 or less would hide every symbol: it counts as none.
  if (!(factor > 0.0f)) factor = 1.0f;
  double const k = static_cast<double>(display_scale) * factor;
  int const ancho = TruncaIG(w * k);
  int const alto = TruncaIG(h * k);
  if (ancho < 1 || alto < 1) return;
  // The far edges are derived from the near ones, so an odd size is kept exactly: width 15 runs
  // from centre - 7 to centre + 8.
  TRectIG destino(centro.x - ancho / 2, centro.y - alto / 2, 0, 0);
  destino.right = destino.left + ancho;
  destino.bottom = destino.top + alto;
  if (simbolo.flag1 != 0) {
    SetBrush(TColorIG(0xFFFFFF), 0);
    SetPen(TColorIG(0xFFFFFF), 1, 0);
    Rectangle(destino);
  }
  // The bitmap may be converted in place to the surface's depth: the same image, cached.
  auto& s = const_cast<TDibIGyMask&>(simbolo);
  StretchDIBits_Mask(destino, TRectIG(0, 0, s.Width(), s.Height()), s);
}

void IDCcoord::DrawSymbol3D(vector3D const& posicion, TDibIGyMask const& simbolo, int modo) {
  if (driver == nullptr) return;
  float const z = Z_Proportion_Setting();
  float const inversa = std::fabs(z) > 1e-7f ? 1.0f / z : 1.0f;
  // Row 0 matters only outside mode 2, where the depth is not used.
  float const escala = GetScaleAt3D(TruncaIG(posicion.x), TruncaIG(posicion.y), TruncaIG(posicion.z), 0);
  driver->DrawBillboard(posicion, escala, GetRotation(), GetTilt(), inversa, simbolo, modo);
}

// ---- Visible area ----

void IDCcoord::Actualiza_Extendida() {
  // The bounds must be refreshed first, as the geographic area is computed from them.
  QuadToRectd(extended_quad, extended_bounds);
  TProyeccion* proy = GetProjection();
  if (proy == nullptr || !proy->Unproject_Rect(extended_bounds, extended_area, -1)) extended_area.Clear();
}

bool IDCcoord::ComputeVisibleArea() {
  TProyeccion* proy = GetProjection();
  if (proy == nullptr) return false;
  TRectIG const r = GetClientRectV();
  int fila = r.top;
  if (mode != 0) {
    fila = horizon_row;
    if (fila > r.bottom) fila = r.bottom - kPasoFilas;
  }
  vector2D lejos_izq, lejos_der;
  for (;;) {
    if (cvar_inv_Pt_2D(TPointIG(r.left, fila), lejos_izq) && cvar_inv_Pt_2D(TPointIG(r.right, fila), lejos_der)) {
      break;
    }
    fila += kPasoFilas;
    if (fila >= r.bottom) return false;
  }
  vector2D cerca_der, cerca_izq, centro;
  if (!cvar_inv_Pt_2D(TPointIG(r.right, r.bottom), cerca_der) ||
      !cvar_inv_Pt_2D(TPointIG(r.left, r.bottom), cerca_izq)) {
    return false;
  }
  if (!cvar_inv_Pt_2D(TPointIG((r.left + r.right) / 2, r.bottom), centro)) centro = (cerca_der + cerca_izq) * 0.5;
  // Members are written from here on, so an earlier false return leaves the previous area intact.
  // The corner order is far left, far right, near right, near left, and the functions below rely
  // on these indices.
  visible_quad[0] = lejos_izq;
  visible_quad[1] = lejos_der;
  visible_quad[2] = cerca_der;
  visible_quad[3] = cerca_izq;
  bottom_centre = centro;
  QuadToRectd(visible_quad, visible_bounds);
  if (!proy->Unproject_Rect(visible_bounds, visible_area, -1)) visible_area.Clear();
  for (int i = 0; i < 4; ++i) extended_quad[i] = visible_quad[i];
  extended_bounds = visible_bounds;
  extended_area = visible_area;
  // Must be set before LimitVisibleDepth, which measures the near distance from it.
  near_reference = vector3D(centro.x, centro.y, 0.0);
  LimitVisibleDepth(0.0f);
  // LimitVisibleDepth works on the extended set, so its shortened result is copied back to the
  // visible one.
  for (int i = 0; i < 4; ++i) visible_quad[i] = extended_quad[i];
  visible_bounds = extended_bounds;
  visible_area = extended_area;
  return true;
}

void IDCcoord::LimitVisibleDepth(float nivel) {
  if (mode == 0) return;
  vector2D const& cerca_izq = extended_quad[3];
  double profundidad = vector2D::Distance(cerca_izq, extended_quad[0]);
  // An eye 300 m above the level sees at most 6000 m; one at 40 m counts as 100 m and sees 2000 m.
  double const h = std::max(eye.z - nivel, kAlturaMinima);
  double const limite = kFactorProfundidad * h;
  if (profundidad > limite) {
    // Moves the far corner along its own side to exactly `limite` from the near one. A side of
    // zero length has no direction and is left alone.
    auto acorta = [limite](vector2D const& cerca, vector2D& lejos) {
      vector2D d = lejos - cerca;
      double const l = d.Length();
      if (l > 0.0) lejos = cerca + d * (limite / l);
    };
    acorta(extended_quad[3], extended_quad[0]);
    acorta(extended_quad[2], extended_quad[1]);
    profundidad = limite;
  }
  Actualiza_Extendida();
  if (mode != 2) {
    far_distance = 1000.0f;
    near_distance = 1.0f;
    return;
  }
  double const h2 = std::max(h, static_cast<double>(camera_distance));
  far_distance = static_cast<float>(std::max(profundidad, 2.0 * h2));
  // The near plane is half the distance to the near ground, but stays in front of the target: with
  // the ground at 200 m and the target at 100 m, it is min(100, 80) = 80. The floor of 0.05 keeps
  // it positive, as a perspective projection requires.
  double cerca = 0.5 * vector3D::Distance(near_reference, eye);
  double const al_objetivo = vector3D::Distance(eye, target);
  if (al_objetivo > 10.0) cerca = std::min(cerca, 0.8 * al_objetivo);
  near_distance = static_cast<float>(std::max(cerca, 0.05));
}

void IDCcoord::FitVisibleAreaToHeights(int alto, int bajo) {
  terrain_high = alto;
  terrain_low = bajo;
  double bajo2 = bajo;
  // Low ground above the eye's own ground is averaged with it: 100 and 300 give 200.
  if (bajo > eye_ground_height) bajo2 = (eye_ground_height + bajo) * 0.5;
  // Follows the ray from the eye through a point of the zero plane to height `z`. With the eye at
  // 1000, a point 2000 away meets height 200 at 1600.
  auto corta = [this](vector2D const& suelo, double z, vector3D& salida) {
    TLine3D plano(vector3D(0.0, 0.0, z), vector3D(0.0, 0.0, 1.0));
    // A ray parallel to the plane leaves the point as it was.
    return plano.IntersectPlane(eye, vector3D(suelo.x, suelo.y, 0.0), salida);
  };
  vector3D x;
  // Cutting starts from `visible_quad`, not from the previous extended quad, so repeated calls
  // with new heights do not accumulate.
  if (corta(visible_quad[0], alto, x)) extended_quad[0] = vector2D(x.x, x.y);
  if (corta(visible_quad[1], alto, x)) extended_quad[1] = vector2D(x.x, x.y);
  if (corta(visible_quad[2], bajo2, x)) extended_quad[2] = vector2D(x.x, x.y);
  if (corta(visible_quad[3], bajo2, x)) extended_quad[3] = vector2D(x.x, x.y);
  if (corta(bottom_centre, bajo2, x)) near_reference = x;
  LimitVisibleDepth(std::min(eye_ground_height, static_cast<float>(alto)));
}

void IDCcoord::UpdateRowScale() {
  TRectIG const r = GetClientRectV();
  if (mode != 0) {
    // Negative by convention, to match eye depths that are negative in front of the camera. A
    // height of 600 at 60 degrees gives about -519.6.
    focal = static_cast<float>(-r.Height() / (2.0 * Tangente_Media_Fov()));
    focal_inv = focal != 0.0f ? 1.0f / focal : 0.0f;
    focal_inv_16 = TruncaIG(65536.0 * focal_inv);
  }
  int const r0 = mode != 0 ? horizon_row : 0;
  int const rb = r.top + r.bottom;
  int const cx = (r.left + r.right) / 2;
  float s0 = GetScale();
  float sb = s0;
  TPuntoCoord a0, a1, b0, b1;
  // Measures how much ground 100 pixels span at the bottom and at the top or horizon row; 50 m
  // would mean 2 pixels per metre. If a point fails, both ends keep the general scale and the
  // slope becomes 0.
  if (PixelToCoord(TPointIG(cx, rb), b0) && PixelToCoord(TPointIG(cx + 100, rb), b1) &&
      PixelToCoord(TPointIG(cx, r0), a0) && PixelToCoord(TPointIG(cx + 100, r0), a1)) {
    // Measured in the UTM plane (method 0), where the projected view's metres are nearly exact.
    double const d0 = a0.Distance(a1, 0);
    double const db = b0.Distance(b1, 0);
    if (d0 > 1e-6 && db > 1e-6) {
      s0 = static_cast<float>(100.0 / d0);
      sb = static_cast<float>(100.0 / db);
    }
  }
  // Fits the line through both rows: 0.5 at row 100 and 1.0 at row 600 give slope 0.001 and offset
  // 0.4, hence 0.75 at row 350.
  row_scale_a = r.bottom > r0 ? (sb - s0) / static_cast<float>(r.bottom - r0) : 0.0f;
  row_scale_b = s0 - static_cast<float>(r0) * row_scale_a;
  // A gentle slope needs more fractional bits to keep its precision: 0.0005 is 8388 with 24 bits
  // but 524 with 20. In a signed 32-bit value, 24 bits leave room for scales below 128, and 20
  // bits below 2048.
  bits_ = row_scale_a < 0.001f ? 24 : 20;
  escala_a_fija_ = TruncaIG(std::ldexp(static_cast<double>(row_scale_a), bits_));
  escala_b_fija_ = TruncaIG(std::ldexp(static_cast<double>(row_scale_b), bits_));
}
