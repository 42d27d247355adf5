/*
 * Turns gestures and placement requests into a target point, zoom scale, rotation, tilt and anchor
 * pixel, then has the camera recomputed from them. Placement runs from PlaceCoordAt, which may
 * replace the pixel and scale by animated ones, through PlaceCoordAtPixel, which projects the
 * point, to PlacePointAt, which stores the result and repaints. Relative zooming goes through
 * Scale_View, where the configured limits are applied. User changes also pass through MarkChanged,
 * which puts off re-centring on the GPS position. The settings are read through pointers that can
 * be rebound while the program runs.
 */
#include "engine/graphics/idc_quorv_gps.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/base/var_config.h"
#include "engine/facade/config_rtng.h"
#include "engine/geo/proyeccion.h"
#include "engine/viewer/alt_server.h"

namespace {

// These two and g_vehiculo_propio are passed to the constructors of the settings below, so they
// stay above them: objects of one source file are built in order of definition.
TintConfig g_modo_propio(0);
TintConfig g_usa_perfiles_propio(1);
TintConfigRtngMode g_vehiculo_propio(false, "TiempoReal", "Vehicle_Type", nullptr, "0,0,0,0,2,2,2,2", g_modo_propio,
                                     g_usa_perfiles_propio);
TintConfigRtng g_niebla_propia(false, "3D", "Use_3D_Fog", nullptr, "1,1,1,1,1,1,1,1", g_vehiculo_propio,
                               g_modo_propio, g_usa_perfiles_propio, true);
TintConfigRtng g_modo_3d_propio(false, "Vistas", "Preferred_3Dmode", nullptr, "0,0,0,0,0,0,0,0", g_vehiculo_propio,
                                g_modo_propio, g_usa_perfiles_propio, true);
TintConfigRtng g_recentrar_propio(false, "TiempoReal", "Time_To_Recenter", nullptr, "10,10,10,10,10,10,10,10",
                                  g_vehiculo_propio, g_modo_propio, g_usa_perfiles_propio, true);
TboolConfig g_suave_propio(true);
TfloatConfig g_zoom_out_propio(2e-5f);
TfloatConfig g_zoom_in_propio(50.0f);
std::atomic<TintConfigRtng*> g_niebla{&g_niebla_propia};
std::atomic<TintConfigRtng*> g_modo_3d{&g_modo_3d_propio};
std::atomic<TintConfigRtng*> g_recentrar{&g_recentrar_propio};
std::atomic<TboolConfig*> g_suave{&g_suave_propio};
std::atomic<TfloatConfig*> g_zoom_out{&g_zoom_out_propio};
std::atomic<TfloatConfig*> g_zoom_in{&g_zoom_in_propio};

// Keeps the address only, without taking ownership, so a bound setting must outlive its binding.
// Falling back to `propio` means the accessors can dereference the pointer without a null test.
template <class T>
void Liga(std::atomic<T*>& ligado, T* nuevo, T& propio) {
  ligado.store(nuevo != nullptr ? nuevo : &propio);
}

// A pan moves the anchor to its pixel in this many milliseconds, a zoom step by 1 + 0.001 per ms.
constexpr double kDuracionPan = 3000.0;
constexpr double kZoomPorMs = 0.001;
constexpr float kDiferenciaEscala = 0.0001f;
// Moves of this many pixels are the user's own; a drag beyond kArrastreCambio when it ends as well.
constexpr double kMovimientoCambio = 6.0;
constexpr double kArrastreCambio = 20.0;
constexpr float kRadianesPorPixel = 0.0033333f;
// A negative "Time_To_Recenter" keeps the view where the user left it for good.
constexpr double kSinRecentrar = 100000.0;
constexpr double kMargen = 0.9;

// Milliseconds from one 32-bit tick to a later one, across a wrap; negative when `hasta` is earlier.
int32_t Ms_Entre(uint32_t desde, uint32_t hasta) { return static_cast<int32_t>(hasta - desde); }

}  // namespace

// Each pointer is swapped separately, so a reader on another thread can meet a mix of old and new
// settings. A reference obtained earlier from an accessor still refers to the setting bound at
// that time.
void Bind_IDC_QuorvGPS_Settings(TintConfigRtng* use_3d_fog, TintConfigRtng* preferred_3dmode,
                                TintConfigRtng* time_to_recenter, TboolConfig* smooth_camera_pannings,
                                TfloatConfig* max_zoom_out, TfloatConfig* max_zoom_in) {
  Liga(g_niebla, use_3d_fog, g_niebla_propia);
  Liga(g_modo_3d, preferred_3dmode, g_modo_3d_propio);
  Liga(g_recentrar, time_to_recenter, g_recentrar_propio);
  Liga(g_suave, smooth_camera_pannings, g_suave_propio);
  Liga(g_zoom_out, max_zoom_out, g_zoom_out_propio);
  Liga(g_zoom_in, max_zoom_in, g_zoom_in_propio);
}

TintConfigRtng& Use_3D_Fog_Setting() { return *g_niebla.load(); }
TintConfigRtng& Preferred_3Dmode_Setting() { return *g_modo_3d.load(); }
TintConfigRtng& Time_To_Recenter_Setting() { return *g_recentrar.load(); }
TboolConfig& Smooth_Camera_Pannings_Setting() { return *g_suave.load(); }
TfloatConfig& Max_Zoom_Out_Setting() { return *g_zoom_out.load(); }
TfloatConfig& Max_Zoom_In_Setting() { return *g_zoom_in.load(); }

IDC_QuorvGPS::IDC_QuorvGPS() {
  camera_distance = 300.0f;
  // The zoom box and the selection box are drawn on the map itself.
  overlay_dc = this;
}

IDC_QuorvGPS::~IDC_QuorvGPS() = default;

TRectIG IDC_QuorvGPS::GetMapRect() { return map_rect_set ? map_rectangle : GetClientRect(); }

bool IDC_QuorvGPS::IsInteracting() { return gesture != 0 || inertia_running != 0 || current_mode == kModoDosDedos; }

// ---- View state ----

void IDC_QuorvGPS::CenterOn(TPuntoCoord const& p, float escala) {
  TPointIG const centro = GetMapRect().Centro();
  PlaceCoordAtPixel(p, &centro, escala, nullptr);
}

void IDC_QuorvGPS::PlaceCoordAtPixel(TPuntoCoord const& p, TPointIG const* pixel, float escala,
                                     TRepaintOptions const* opciones) {
  vector3D proyectado;
  // A point that cannot be projected leaves target, scale and anchor as they were.
  if (!CoordToProjected(p, proyectado)) return;
  PlacePointAt(proyectado, pixel, escala, opciones);
}

// Meant to be called repeatedly with the same goal: the first call sets the animation up and later
// ones advance it. With the anchor at (100, 100) and pixel (400, 100) the velocity is 0.1 pixels
// per ms, so a call 500 ms after the first shows the point at (150, 100). Another pixel restarts
// the pan from the present anchor.
void IDC_QuorvGPS::PlaceCoordAt(TPuntoCoord const& p, TPointIG pixel, float escala, int flags,
                                TRepaintOptions const* opciones) {
  bool const anima_zoom = (flags & 2) != 0 && escala > 0.0f;
  if ((flags & 1) != 0 && static_cast<bool>(Smooth_Camera_Pannings_Setting())) {
    if (pixel == anchor) {
      pan_running = false;
    } else {
      if (!pan_running || !(pan_target_pixel == pixel)) {
        uint32_t const ahora = Tick_Vista();
        pan_running = true;
        pan_start_tick = pan_last_tick = ahora;
        pan_velocity = (vector2D(pixel.x, pixel.y) - vector2D(anchor.x, anchor.y)) / kDuracionPan;
        pan_position = vector2D(anchor.x, anchor.y);
        pan_target = vector2D(pixel.x, pixel.y);
        pan_target_pixel = pixel;
      } else {
        AnimateStep();
      }
      pixel = TPointIG(pan_position);
    }
  }
  // PlacePointAt ignores a scale that is not above 0, so this call stops the zoom and still moves
  // the point at the present scale.
  if (escala < 0.0f) zoom_direction = 0;
  if (anima_zoom) {
    float const actual = GetScale();
    if (std::fabs(actual - escala) > kDiferenciaEscala) {
      // A zoom towards another scale starts again from the present one; the same one goes on.
      if (zoom_direction == 0 || zoom_target != escala) {
        zoom_animated = actual;
        zoom_last_tick = Tick_Vista();
        zoom_direction = actual < escala ? 1 : -1;
        zoom_target = escala;
      }
      // If the pan branch has already made a step, only the time since then is counted here, so
      // the zoom does not advance twice for the same milliseconds.
      AnimateStep();
      escala = zoom_animated;
    } else {
      zoom_direction = 0;
    }
  }
  PlaceCoordAtPixel(p, &pixel, escala, opciones);
}

bool IDC_QuorvGPS::AnimateStep() {
  uint32_t const ahora = Tick_Vista();
  bool const habia_zoom = zoom_direction != 0;
  if (habia_zoom) {
    int32_t const dt = Ms_Entre(zoom_last_tick, ahora);
    if (dt > 0) {
      zoom_last_tick = ahora;
      // A step of 100 ms gives 1.1: from scale 1.0 towards 1.05 it reaches 1.1, passes the target
      // and is set to exactly 1.05. The factors compound, so two steps of 50 ms give 1.1025.
      float const f = static_cast<float>(1.0 + dt * kZoomPorMs);
      bool fin;
      if (zoom_direction == 1) {
        zoom_animated *= f;
        fin = zoom_animated >= zoom_target;
      } else {
        zoom_animated /= f;
        fin = zoom_animated <= zoom_target;
      }
      if (fin) {
        zoom_animated = zoom_target;
        zoom_direction = 0;
      }
    }
  }
  // habia_zoom was read before the step, so the step that finishes a zoom still answers true and
  // its last scale gets shown.
  if (!pan_running) return habia_zoom;
  if (Ms_Entre(pan_start_tick, ahora) < kDuracionPan) {
    vector2D const paso = pan_velocity * static_cast<double>(Ms_Entre(pan_last_tick, ahora));
    pan_position = pan_position + paso;
    pan_last_tick = ahora;
    // A negative product means the step went past the target, as with 10 pixels overshot after a
    // step of 20; the pan then ends exactly on it. A step of zero length gives 0 and the pan goes
    // on.
    if (vector2D::Dot(pan_target - pan_position, paso) >= 0.0) return true;
  }
  pan_position = pan_target;
  pan_running = false;
  return true;
}

void IDC_QuorvGPS::ZoomToRect(TRectCoord const& area, bool margen) {
  if (!area.Is_Valid()) return;
  TPuntoCoord centro;
  double ancho = 0.0, alto = 0.0;
  if (TProyeccion* proy = GetProjection()) {
    TRectIGd r;
    if (!proy->Project_Rect(area, r, -1) ||
        !proy->Unproject_XY((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0, centro, -1)) {
      return;
    }
    ancho = r.Width();
    alto = std::fabs(r.top - r.bottom);
  } else {
    if (!area.Center(centro)) return;
    ancho = area.Width_Metres();
    alto = area.Height_Metres();
  }
  Update_Map_Rect();
  double const px_ancho = std::max(map_rect.Width(), 1);
  double const px_alto = std::max(map_rect.Height(), 1);
  double escala;
  // The negated comparison also catches NaN. A side shorter than 1 has no say in the scale, and
  // with both that short the view does not move. An area of 1000 by 500 on a map of 800 by 600
  // pixels gives min(0.8, 1.2) = 0.8, or 0.72 with the margin.
  if (!(ancho >= 1.0)) {
    if (!(alto >= 1.0)) return;
    escala = px_alto / alto;
  } else if (alto >= 1.0) {
    escala = std::min(px_ancho / ancho, px_alto / alto);
  } else {
    escala = px_ancho / ancho;
  }
  if (margen) escala *= kMargen;
  CenterOn(centro, static_cast<float>(escala));
  Repaint(nullptr);
}

void IDC_QuorvGPS::SetRotation(float r) {
  rotation = r;
  UpdateCamera3D();
}

void IDC_QuorvGPS::AddRotation(float r) { SetRotation(rotation + r); }

void IDC_QuorvGPS::AddTilt(float t) {
  tilt += t;
  ClampTilt();
  UpdateCamera3D();
}

void IDC_QuorvGPS::AddRoll(float r) { roll += r; }

void IDC_QuorvGPS::MarkChanged(int flags) {
  // Bits accumulate over calls. The test is on the whole value, so 1 alone becomes 3 but 9 stays
  // 9.
  change_flags |= flags == 1 ? 3 : flags;
  int const segundos = Time_To_Recenter_Setting().GetValor();
  TTempsUTC ahora;
  ahora.Set_Ahora();
  recenter_time = ahora + TDifTemps(segundos < 0 ? kSinRecentrar : static_cast<double>(segundos));
}

// ---- The controller's operations ----

bool IDC_QuorvGPS::Arrastre(vector2D& total) const {
  // drag_start.x at or below kSinArrastre means that no drag runs; `total` is then left untouched.
  if (!(drag_start.x > kSinArrastre)) return false;
  total = last_point - drag_start;
  return true;
}

void IDC_QuorvGPS::Move_View(vector3D const& d, bool gesture_flag, TRepaintOptions const* opciones) {
  // No scale: no metres per pixel to pan by.
  if (!(zoom_scale > 0.0f)) return;
  double const k = 1.0 / zoom_scale;
  // Pixel y grows downwards, hence the minus sign, and turning by the heading makes the pan follow
  // the screen on a rotated map. The target moves against the drag: at scale 0.5 and heading 0,
  // dragging 10 pixels right lowers target.x by 20 metres.
  vector3D const v = TMatriz3::Rotation(heading).Transform(vector3D(k * d.x, -k * d.y, k * d.z));
  target = target - v;
  UpdateCamera3D();
  gesture = gesture_flag ? 1 : 0;
  changed = 1;
  Repaint(opciones);
  vector2D arrastre;
  bool const arrastra = Arrastre(arrastre);
  // The whole drag is tested besides this step, so a slow drag made of 1-pixel moves counts once
  // it has covered 6 pixels.
  if (std::fabs(d.x) >= kMovimientoCambio || std::fabs(d.y) >= kMovimientoCambio ||
      std::fabs(d.z) >= kMovimientoCambio ||
      (arrastra && (std::fabs(arrastre.x) >= kMovimientoCambio || std::fabs(arrastre.y) >= kMovimientoCambio))) {
    MarkChanged(1);
  }
}

void IDC_QuorvGPS::Rotate_View(vector2D const& delta, bool direct) {
  float a = static_cast<float>(delta.x);
  float b = static_cast<float>(delta.y);
  if (!direct) {
    a *= kRadianesPorPixel;
    b *= kRadianesPorPixel;
  } else if (mode == 0) {
    return;
  }
  rotation += a;
  if (mode != 0) {
    tilt += b;
    ClampTilt();
  }
  UpdateCamera3D();
  // Factor 1 leaves a scale within the limits unchanged; the call serves to refresh the camera
  // distance and view factor and to repaint.
  Scale_View(1.0f, nullptr);
  MarkChanged(8);
}

void IDC_QuorvGPS::End_Interaction(bool repaint) {
  gesture = 0;
  changed = 1;
  if (repaint) Repaint(nullptr);
  vector2D arrastre;
  if (Arrastre(arrastre) && (std::fabs(arrastre.x) > kArrastreCambio || std::fabs(arrastre.y) > kArrastreCambio)) {
    MarkChanged(1);
  }
  if (mode != 2 || terrain == nullptr || !terrain->Has_Elevation() || GetProjection() == nullptr) return;
  // Screen_To_Ground needs matrices that match the present view, so they are brought up to date
  // before the anchor is looked up.
  UpdateViewSize();
  UpdateMatrices();
  TPuntoCoord suelo;
  vector3D p;
  if (!terrain->Screen_To_Ground(anchor, suelo) || !CoordToProjected(suelo, p)) return;
  target = p;
  // The distance is taken from the eye still in place to the new target, before UpdateCamera3D
  // derives the eye again. The pivot can thus change without the camera jumping to another
  // distance.
  camera_distance = static_cast<float>(vector3D::Distance(eye, target));
  ScaleFromDistance();
  UpdateCamera3D();
}

void IDC_QuorvGPS::Zoom_View(float factor, vector2D const& /*shift*/, float /*rotation_delta*/) {
  Scale_View(factor, nullptr);
  MarkChanged(2);
}

void IDC_QuorvGPS::Update_Map_Rect() {
  map_rect = GetMapRect();
  TPointIG const c = map_rect.Centro();
  Screen_To_World(c, world_centre);
}

void IDC_QuorvGPS::Update_Scroll_Extent() {
  if (!data_area_set || !data_area.Is_Valid()) return;
  TPuntoCoord esquinas[4];
  data_area.Corners(esquinas);
  TPointIG px[4];
  for (int i = 0; i < 4; ++i) CoordToPixel(esquinas[i], px[i]);
  // Starts from the first corner, since an empty box at the origin would draw (0, 0) into the
  // extent. All four corners are needed because a rotated map turns the area's sides away from the
  // screen axes.
  TRectIG caja(px[0], px[0]);
  for (int i = 1; i < 4; ++i) caja.Crece_Incluyendo(px[i]);
  scroll_extent = caja;
}

void IDC_QuorvGPS::Scale_View(float factor, TRepaintOptions const* opciones) {
  if (!(factor > 0.0f) || !std::isfinite(factor)) return;
  zoom_scale *= factor;
  float const minimo = Max_Zoom_Out_Setting();
  float const maximo = Max_Zoom_In_Setting();
  // Scale 40 with factor 2 gives 80, which a maximum of 50 cuts to 50 and flags. Landing exactly
  // on a limit sets no flag; the next step beyond it does.
  zoom_out_limit = zoom_scale < minimo ? 1 : 0;
  if (zoom_out_limit) zoom_scale = minimo;
  zoom_in_limit = zoom_scale > maximo ? 1 : 0;
  if (zoom_in_limit) zoom_scale = maximo;
  // This can lower zoom_scale to respect the minimum camera distance, so the view factor is set
  // from the scale afterwards.
  UpdateCameraDistance();
  UpdateCamera3D();
  changed = 1;
  Repaint(opciones);
  SetViewFactor(zoom_scale);
}

void IDC_QuorvGPS::PlacePointAt(vector3D const& p, TPointIG const* pixel, float escala,
                                TRepaintOptions const* opciones) {
  target = p;
  if (GetScale() == 0.0f) return;
  if (escala > 0.0f) zoom_scale = escala;
  // Outside the terrain mode the target lies on the flat ground, so any height that came with the
  // point is dropped before the camera is placed.
  if (mode != 2) target.z = 0.0;
  UpdateCameraDistance();
  UpdateCamera3D();
  if (pixel == nullptr)
    anchor = GetMapRect().Centro();
  else if (!(*pixel == anchor))
    anchor = *pixel;
  Repaint(opciones);
}

// ---- The controller's conversions ----

void IDC_QuorvGPS::Screen_To_World(TPointIG const& pixel, vector2D& world) {
  cvar_inv_2D_2D(vector2D(pixel.x, pixel.y), world);
}

void IDC_QuorvGPS::World_To_Screen(vector2D const& world, vector2D& screen) { cvar_2D_2D(world, screen); }

void IDC_QuorvGPS::World_To_Pixel(vector2D const& world, TPointIG& pixel) { cvar_2D_Pt(world, pixel); }
