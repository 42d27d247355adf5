// The map view's camera: one perspective camera for the flat map (straight down) and the tilted 3D
// views, and the 3D drawing pass through the OpenGL driver.
#include <algorithm>
#include <cmath>

#include "engine/base/registra.h"
#include "engine/facade/config_rtng.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/viewer/alt_server.h"

namespace {

// Below these the zoom scale and the distance derived from it mean no view.
constexpr double kEscalaMinima = 1e-8;
constexpr double kDistanciaMinima = 1e-7;
// The camera distance below which no zoom scale is derived from it.
constexpr double kDistanciaEscala = 0.1;
constexpr double kDivisorMinimo = 1e-6;
constexpr double kCercaMinima = 1e-6;
// A homogeneous w at or below this is not divided by: the point lies at the eye, behind it or too
// close to it.
constexpr double kWMinimo = 1e-8;
// A roll smaller than this is no roll.
constexpr double kRollMinimo = 0.01;
// Flatter than this the view has no horizon.
constexpr double kTiltHorizonte = 0.1;
// The horizon is the image of a ground point this far ahead (at least), 10 rows lower.
constexpr double kFactorHorizonte = 1000.0;
constexpr double kHorizonteMinimo = 10000.0;
constexpr double kFilasBajoHorizonte = 10.0;
// Fog needs a horizon at or below this row.
constexpr int kHorizonteNiebla = -9;
constexpr float kFactorAltura3D = -0.03f;

// The exaggeration of heights; one that is not positive counts as none (the eye height divides by it).
double Proporcion_Z() {
  float const z = Z_Proportion_Setting();
  return z > 0.0f ? static_cast<double>(z) : 1.0;
}

// The tangent of half an angle in degrees, hence 360 and not 180: a field of view of 90 gives
// tan(45°) = 1.
double Tangente_Media(double grados) { return std::tan(grados * M_PI / 360.0); }

// The field of view in whole degrees, as the zoom scale and the camera distance are related by it.
double Fov_Entero() { return std::trunc(static_cast<double>(IDCcoord::Fov_Degrees())); }

bool Rect_Vacio(TRectIG const& r) { return !(r.right > r.left && r.bottom > r.top); }

}  // namespace

// ---- Camera ----

double IDC_QuorvGPS::FocalScaleX(double distancia) {
  // Pixels per ground unit at this distance: with a client height of 800, a field of view of 90
  // and a distance of 200, 400 / (1 * 200) = 2.
  double const divisor = Tangente_Media(Fov_Entero()) * distancia;
  if (!(divisor > kDivisorMinimo)) return 0.0;
  return GetClientRect().Height() / 2.0 / divisor;
}

// Scale and distance are inversely proportional, so the same formula serves both ways: under the
// figures above a distance of 200 gives scale 2, and scale 2 gives back 200.
double IDC_QuorvGPS::FocalScaleY(double distancia) {
  if (!(std::fabs(distancia) > 0.0)) return 0.0;
  return (GetClientRect().Height() * 0.5 / distancia) / Tangente_Media(Fov_Entero());
}

void IDC_QuorvGPS::UpdateCameraDistance() {
  // The negated comparison also stops a NaN scale. Either early return leaves the previous
  // distance in place.
  if (!(zoom_scale >= kEscalaMinima)) return;
  double const d = FocalScaleY(zoom_scale);
  if (!(d >= kDistanciaMinima)) return;
  camera_distance = static_cast<float>(d);
  // When the minimum distance wins, the zoom scale is derived again from it, so that the two
  // fields keep describing the same view.
  if (d < min_camera_distance) {
    camera_distance = min_camera_distance;
    ScaleFromDistance();
  }
}

void IDC_QuorvGPS::ScaleFromDistance() {
  if (camera_distance > kDistanciaEscala) zoom_scale = static_cast<float>(FocalScaleX(camera_distance));
}

void IDC_QuorvGPS::UpdateCamera3D() {
  // The eye is placed from target, camera_distance, tilt and heading. With heading 0, tilt 0.5,
  // distance 1000 and no height exaggeration it stands about 479 behind the target in y and 878
  // above it.
  heading = rotation - rotation_offset;
  double const t = tilt;
  double const h = heading;
  double const d = camera_distance;
  // Vista() multiplies heights by the exaggeration, so the eye height is divided by it here;
  // otherwise the eye would seem farther away than camera_distance.
  double const q = 1.0 / Proporcion_Z();
  vector3D const desde(static_cast<float>(d * std::sin(t) * std::sin(-h)), static_cast<float>(d * std::sin(t) * std::cos(-h)),
                       static_cast<float>(-d * std::cos(t) * q));
  eye = target - desde;
  if (mode != 2) {
    eye_ground_height = 0.0f;
    return;
  }
  float suelo = 0.0f;
  if (terrain != nullptr && terrain->Has_Elevation()) {
    // The altitude comes back in the z of the point passed in, so a copy is used and the eye stays
    // as computed.
    vector3D p = eye;
    if (terrain->Get_Altitude_At_Pixel(&p, 1)) suelo = static_cast<float>(p.z);
  }
  eye_ground_height = suelo;
  // Only the eye is lifted clear of the terrain; target, tilt and camera_distance keep their
  // values.
  if (eye.z < suelo + kAlturaMinimaOjo) eye.z = suelo + kAlturaMinimaOjo;
}

void IDC_QuorvGPS::ClampTilt() {
  // Written as a negation so that NaN enters too and becomes 0, while a value that is too large
  // becomes the maximum.
  if (!(tilt <= kTiltMaximo)) tilt = std::isnan(tilt) ? 0.0f : kTiltMaximo;
  if (tilt < 0.0f) tilt = 0.0f;
}

TMatriz4 IDC_QuorvGPS::Vista() const {
  TMatriz4 giro;
  giro.FromMatriz3(TMatriz3::Rotation(-static_cast<double>(heading)));
  TMatriz4 escala_z;
  escala_z.m[2][2] = Proporcion_Z();
  // Read from right to left: the eye moves to the origin, heights are exaggerated, then the
  // heading and the tilt are turned. The translation must act first, because the turns pivot about
  // the eye.
  TMatriz4 v = TMatriz4::RotationAxis(0, -static_cast<double>(tilt)) * giro * escala_z * TMatriz4::Translation(eye.Negated());
  if (std::fabs(roll) > kRollMinimo) v = TMatriz4::RotationAxis(2, roll) * v;
  return v;
}

bool IDC_QuorvGPS::UpdateMatrices() {
  // The integer snapshots describe the previous view.
  ground_int_valid = 0;
  // These flags are cleared before the empty-rectangle return, so stale snapshots are dropped even
  // when the matrices are not rebuilt.
  int4_valid = false;
  depth_row_ready = false;
  TRectIG const mapa = GetMapRect();
  TRectIG const cliente = GetClientRect();
  if (Rect_Vacio(cliente)) return false;
  bool cambia = false;
  if (mode == 0 && tilt != 0.0f) {
    tilt = 0.0f;
    cambia = true;
  }
  if (mode != 2) {
    roll = 0.0f;
    eye_ground_height = 0.0f;
    if (target.z != 0.0) {
      target.z = 0.0;
      cambia = true;
    }
  }
  // Vista() and Horizonte() read the heading, so it is refreshed even when nothing was forced and
  // UpdateCamera3D() is not called.
  heading = rotation - rotation_offset;
  // The eye follows what was forced, so that the target stays on the anchor.
  if (cambia) UpdateCamera3D();

  TMatriz4 const pantalla = ViewportMatrix(cliente, true, true);
  TMatriz4 const v = Vista();
  view_matrix = model_view = v;
  if (mode != 2) near_distance = 1.0f;
  PerspectiveMatrixAt(cliente, Fov_Degrees(), near_distance, far_distance, &anchor, projection);
  clip_matrix = projection * v;
  TMatriz4 completa = pantalla * clip_matrix;
  double h[4];
  clip_matrix.TransformHomogeneous(target.x, target.y, target.z, 1.0, h);
  // Scaling the whole matrix moves no projected point, but gives the target w = 1: a w of 500
  // makes the factor 0.002.
  if (h[3] > kWMinimo) {
    target_normaliser = 1.0 / h[3];
    completa = completa * target_normaliser;
  }
  world_to_screen = completa;
  completa.Invert(screen_to_world);
  TMatriz3 suelo;
  completa.ToMatriz3(suelo);
  // Looking straight down, w is the same for all ground points, so dividing by it makes the third
  // coordinate 1.
  if (mode == 0 && suelo.m[2][2] > kWMinimo) suelo = suelo * (1.0 / suelo.m[2][2]);
  ground = suelo;
  suelo.Invert(ground_inverse);
  // Horizonte() projects through the ground matrix, so it must follow the assignment above.
  Horizonte(mapa);
  UpdateRowScale();
  return true;
}

void IDC_QuorvGPS::Horizonte(TRectIG const& mapa) {
  // The defaults are set first, so that each early return below leaves a complete "no horizon"
  // state.
  horizon_result = kSinHorizonte;
  horizon_row = 0;
  far_row = 0;
  band_rows[0] = band_rows[1] = -1;
  if (mode == 0 || !(tilt > kTiltHorizonte)) return;
  vector2D const delante(-std::sin(static_cast<double>(heading)), std::cos(static_cast<double>(heading)));
  // The screen row of the ground point ahead of the target; false when it is not in front of the eye.
  auto fila = [this, &delante](double distancia, double& y) {
    vector3D const h = ground.Transform(vector3D(target.x + delante.x * distancia, target.y + delante.y * distancia, 1.0));
    if (!(h.z > 0.0)) return false;
    y = h.y / h.z;
    return true;
  };
  // The minimum takes over below a camera distance of 10: 5 gives 10000 and not 5000, while 50
  // gives 50000.
  double const lejos = std::max(static_cast<double>(camera_distance) * kFactorHorizonte, kHorizonteMinimo);
  double y = 0.0;
  if (!fila(lejos, y)) return;
  horizon_point = vector3D(target.x + delante.x * lejos, target.y + delante.y * lejos, 0.0);
  int const horizonte = TruncaIG(y + kFilasBajoHorizonte);
  horizon_result = horizonte;
  double y_lejos = y;
  if (mode == 2 && !fila(far_distance, y_lejos)) y_lejos = y;
  far_row = TruncaIG(y_lejos);
  double const alto = mapa.Height();
  // The band rows lie a quarter and three quarters of the map height above the horizon: horizon
  // 130 and height 400 give 30 and -170.
  band_rows[0] = TruncaIG(horizonte - 0.25 * alto);
  band_rows[1] = TruncaIG(horizonte - 0.75 * alto);
  // The row is clamped to the screen, but horizon_result keeps its negative value, which the fog
  // test in Begin3D() needs.
  horizon_row = std::max(horizonte, 0);
}

bool IDC_QuorvGPS::UpdateView() {
  UpdateViewSize();
  return UpdateMatrices();
}

void IDC_QuorvGPS::SetCamera(int modo, float tilt_nuevo, float rotacion, TPuntoCoord const& ojo,
                             TPuntoCoord const& objetivo) {
  vector3D e, t;
  // Both points are converted before any field changes, so a failed conversion leaves the camera
  // as it was.
  if (!CoordToProjected(ojo, e) || !CoordToProjected(objetivo, t)) return;
  tilt = tilt_nuevo;
  ClampTilt();
  rotation = rotacion;
  mode = modo;
  eye = e;
  target = t;
  // UpdateCamera3D() below recomputes the eye, so the given eye point counts only through its
  // distance to the target; the direction comes from tilt and rotation.
  camera_distance = static_cast<float>(vector3D::Distance(e, t));
  ScaleFromDistance();
  UpdateCamera3D();
  UpdateViewSize();
  UpdateMatrices();
  Update_Scroll_Extent();
  Repaint(nullptr);
}

void IDC_QuorvGPS::Leave3DMode(bool plano) {
  RegistraComun("---> Salimos del modo 3D", true);
  mode = plano ? 0 : 1;
  Preferred_3Dmode_Setting() = mode;
  double const altura = target.z;
  // Eye and target drop together, which keeps their offset: target 30 and eye 530 become 0 and
  // 500.
  if (altura > 0.0) {
    target.z -= altura;
    eye.z -= altura;
  }
  ReleaseAllTextures();
}

// ---- Matrices ----

bool IDC_QuorvGPS::PerspectiveMatrix(TRectIG const& rect, double fov, double cerca, double lejos, TMatriz4& m) {
  // A depth range of zero width has no frustum either.
  if (!(cerca >= kCercaMinima) || !(lejos != cerca)) return false;
  // right / bottom is the aspect ratio of a rectangle that starts at 0, 0.
  double const aspecto = rect.bottom > 1 && rect.right > 0 ? static_cast<double>(rect.right) / rect.bottom : 1.0;
  double const arriba = cerca * Tangente_Media(fov);
  double const derecha = arriba * aspecto;
  TMatriz4 f;
  f.m[0][0] = 2.0 * cerca / (2.0 * derecha);
  f.m[1][1] = 2.0 * cerca / (2.0 * arriba);
  f.m[0][2] = f.m[1][2] = 0.0;
  // These two terms map the near plane to -1 and the far plane to 1. With 1 and 3 they are -2 and
  // -3: z = -3 gives (6 - 3) / 3 = 1.
  f.m[2][2] = -(lejos + cerca) / (lejos - cerca);
  f.m[2][3] = -2.0 * lejos * cerca / (lejos - cerca);
  f.m[3][2] = -1.0;
  f.m[3][3] = 0.0;
  m = f;
  return true;
}

bool IDC_QuorvGPS::PerspectiveMatrixAt(TRectIG const& rect, double fov, double cerca, double lejos, TPointIG const* ancla,
                                       TMatriz4& m) {
  TMatriz4 f;
  if (!PerspectiveMatrix(rect, fov, cerca, lejos, f)) return false;
  if (ancla != nullptr) {
    double const cx = (static_cast<double>(rect.left) + rect.right) / 2.0;
    double const cy = (static_cast<double>(rect.top) + rect.bottom) / 2.0;
    double const ancho = std::max(static_cast<double>(rect.right) - rect.left, 1.0);
    double const alto = std::max(static_cast<double>(rect.bottom) - rect.top, 1.0);
    // The shift acts after the projection, so it is the same on screen at every depth. In a
    // rectangle from 0 to 800, anchor x 600 gives 0.5; y changes sign because rows grow downwards.
    f = TMatriz4::Translation(vector3D((ancla->x - cx) / ancho * 2.0, -(ancla->y - cy) / alto * 2.0, 0.0)) * f;
  }
  m = f;
  return true;
}

TMatriz4 IDC_QuorvGPS::ViewportMatrix(TRectIG const& rect, bool z, bool flip_y) {
  double const cx = (static_cast<double>(rect.left) + rect.right) / 2.0;
  double const cy = (static_cast<double>(rect.top) + rect.bottom) / 2.0;
  TMatriz4 s;
  // cx is both centre and half width, which holds when the rectangle starts at 0: -1 maps to
  // column 0 and 1 to the full width.
  s.m[0][0] = cx;
  s.m[0][3] = cx;
  s.m[1][1] = flip_y ? -cy : cy;
  s.m[1][3] = cy;
  if (z) s.m[2][2] = cx;
  return s;
}

double IDC_QuorvGPS::DepthAtDistance(double d) const {
  double h[4];
  // The view looks along negative z, hence -d. At d = 0 w is 0, and the result is 0 instead of a
  // division.
  projection.TransformHomogeneous(0.0, 0.0, -d, 1.0, h);
  return h[3] != 0.0 ? h[2] / h[3] : 0.0;
}

// ---- 3D pass ----

bool IDC_QuorvGPS::Begin3D(float height) {
  if (pass_3d_active) {
    // A pass already open at this height is reused; another height closes it and opens a new one.
    if (height == pass_3d_height) return true;
    End3D();
  }
  if (driver == nullptr) return false;
  pass_3d_active = true;
  pass_3d_height = height;
  // The face limit counts the faces of one frame, and each frame begins its 3D pass here.
  building_faces = 0;
  TMatriz4 const& m = projection;
  driver->PushModelView();
  driver->Set3DState(true, Fov_Degrees(), near_distance, far_distance);
  driver->Begin3D(view_matrix, m, false, false);
  pass_3d = true;
  TGLFog niebla;
  niebla.color = TColorIG(fog_color);
  niebla.end = far_distance;
  niebla.start = far_distance * 0.5;
  driver->SetFog(Use_3D_Fog_Setting().GetValor() != 0 && horizon_result >= kHorizonteNiebla, niebla);
  // Rebuilt without target_normaliser: screen positions agree with those of UpdateMatrices(), but
  // w is no longer 1 at the target.
  world_to_screen = ViewportMatrix(GetClientRect(), true, true) * m * view_matrix;
  world_to_screen.Invert(screen_to_world);
  opengl_active = true;
  return true;
}

void IDC_QuorvGPS::End3D() {
  if (!pass_3d_active || driver == nullptr) return;
  driver->DisableClipPlanes();
  // Matches the PushModelView() of Begin3D(); local frames pushed during the pass must be popped
  // before this.
  driver->PopModelView();
  driver->Finish();
  pass_3d = false;
  if (opengl_mode != 1) opengl_active = false;
  if (opengl_mode == 3) {
    SwapOpenGL_To_Rasterizer();
  } else if (opengl_mode == 1) {
    driver->SetOrtho2D(false);
    driver->SetDepthTest(false);
  }
  pass_3d_active = false;
}

void IDC_QuorvGPS::Begin3DHeight(int h) { Begin3D(static_cast<float>(h) * kFactorAltura3D); }

bool IDC_QuorvGPS::PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose) {
  return PushMatriz3(m, screen_side, compose, 1.0f);
}

bool IDC_QuorvGPS::PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose, float z) {
  if (!pass_3d_active || driver == nullptr) {
    bool ok = TInterfaceGraficoCVAR::PushMatriz3(m, screen_side, compose);
    // PushMatriz4() stands before && so that it runs even if the first push reports failure, since
    // PopMatriz3() pops both stacks in mode 2.
    if (mode == 2) ok = PushMatriz4(m, screen_side, compose) && ok;
    return ok;
  }
  // The local frame as OpenGL multiplies it into the model-view matrix: acting first on what is drawn.
  TMatriz4 local;
  local.FromMatriz3(m);
  local.m[2][2] = z;
  driver->PushMultMatrix(local);
  world_to_screen_stack.Add(&world_to_screen);
  world_to_screen = world_to_screen * local;
  bool const ok = world_to_screen.Invert(screen_to_world);
  model_view_stack.Add(&model_view);
  model_view = model_view * local;
  return ok;
}

void IDC_QuorvGPS::PopMatriz3() {
  // This is the same test as in PushMatriz3(), so a push and its pop must fall on the same side of
  // Begin3D() and End3D(), or the wrong stack is popped.
  if (!pass_3d_active || driver == nullptr) {
    TInterfaceGraficoCVAR::PopMatriz3();
    if (mode == 2) PopMatriz4();
    return;
  }
  driver->PopModelView();
  if (world_to_screen_stack.Count() > 0) {
    world_to_screen = world_to_screen_stack.Pop();
    // The inverse is not stacked, so it is computed again from the restored matrix.
    world_to_screen.Invert(screen_to_world);
  }
  if (model_view_stack.Count() > 0) model_view = model_view_stack.Pop();
}
