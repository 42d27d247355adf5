#include "engine/graphics/zoom_scrolls.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

#include "engine/facade/config.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/idc.h"
#include "platform/tick_count.h"

namespace {

std::atomic<TRelojVista> g_reloj{nullptr};

// Release speed (px/ms) above which a drag glides on after the finger lifts.
constexpr float kRapidezDeslizar = 0.1f;
// The inertia never starts faster than this (px/ms).
constexpr float kRapidezMaxima = 0.4f;
// Below this speed the inertia has no direction to compare a drag sample with.
constexpr float kRapidezSinDireccion = 0.001f;
// Samples closer than this (ms) are too noisy to measure a speed from.
constexpr float kIntervaloMinimoMuestra = 5.0f;
// A sample whose direction is off the motion's by more than 60 degrees re-aims the inertia.
constexpr double kCosenoGiro = 0.5;
// A pause this long (ms) between two steps ends the inertia.
constexpr uint32_t kPausaFinInercia = 1000;
// A late tick moves the map by at most this much motion (ms), so it never jumps far.
constexpr uint32_t kPasoMaximo = 300;
// The setting is friction units over a base of 50; each unit is 4e-6 px/ms^2.
constexpr double kBaseFriccion = 50.0;
constexpr double kUnidadFriccion = 4.0 * 0.000001;
// Two fingers closer than this (px) give no usable ratio or direction.
constexpr double kSeparacionMinimaDedos = 1.0;
// The zoom box is tinted light blue at this alpha (a fifth).
constexpr int kAlfaZoomBox = 51;
// Rectangles beyond this many pixels from the origin are no screen geometry; refusing them keeps
// every side, sum and aspect of the zoom arithmetic inside 32 bits.
constexpr int32_t kLimiteCoordenada = 1 << 29;

int64_t Ancho(TRectIG const& r) { return static_cast<int64_t>(r.right) - r.left; }
int64_t Alto(TRectIG const& r) { return static_cast<int64_t>(r.bottom) - r.top; }

bool Dentro_Limite(TRectIG const& r) {
  auto ok = [](int32_t v) { return v >= -kLimiteCoordenada && v <= kLimiteCoordenada; };
  return ok(r.left) && ok(r.top) && ok(r.right) && ok(r.bottom);
}

bool Grande(TRectIG const& r) {
  return Ancho(r) >= TZoomScrolls::kLadoMinimoZoomBox && Alto(r) >= TZoomScrolls::kLadoMinimoZoomBox;
}

vector2D V(TPointIG const& p) { return vector2D(p.x, p.y); }

TRepaintOptions const kSinRepintar{0, 0, 1};

}  // namespace

void Set_Reloj_Vista(TRelojVista reloj) { g_reloj.store(reloj); }

uint32_t Tick_Vista() {
  TRelojVista reloj = g_reloj.load();
  return reloj != nullptr ? reloj() : plat::TickCount();
}

void TZoomScrolls::Scroll_By_Vector(vector2D const& v, bool gesture, TRepaintOptions const* options) {
  Move_View(vector3D(v.x, v.y, 0.0), gesture, options);
}

// ---- Gestures ----

void TZoomScrolls::Corta_Inercia() {
  velocity = vector2D();
  speed = 0.0f;
  inertia_running = 0;
  inertia_stopped = 0;
}

void TZoomScrolls::Entra_Dos_Dedos(TPointIG const& point) {
  first_finger = last_point;
  second_finger = V(point);
  current_mode = kModoDosDedos;
}

void TZoomScrolls::MouseDown(int index, TPointIG const& point, double, double, int mode) {
  current_mode = mode != 0 ? mode : default_mode;
  Corta_Inercia();
  if (index == 1) Entra_Dos_Dedos(point);
  switch (current_mode) {
    case kModoArrastre:
    case kModoRotar:
    case kModoInclinar: {
      uint32_t const now = Tick_Vista();
      drag_start = last_point = V(point);
      inertia_phase = kFaseInicio;
      last_move_tick = now;
      move_count = 0;
      last_sample_tick = now;
      last_sample_point = point;
      break;
    }
    case kModoZoomBox:
    case kModoSeleccion:
      gesture_start = point;
      if (default_mode == kModoSeleccion) select_box = TRectIG(point, point);
      break;
    default:
      break;
  }
}

bool TZoomScrolls::MouseMove(int index, TPointIG const& point, bool pressed, int mode, bool inertia_allowed) {
  pointer_down = pressed ? 1 : 0;
  if (current_mode != kModoDosDedos) current_mode = mode != 0 ? mode : default_mode;
  if (index == 1 && current_mode != kModoDosDedos) {
    // A second finger that was not announced by its own pointer-down: the pinch starts here.
    Corta_Inercia();
    Entra_Dos_Dedos(point);
    return true;
  }
  if (current_mode == kModoDosDedos) return Mueve_Dos_Dedos(index, point);

  vector2D const p = V(point);
  switch (current_mode) {
    case kModoArrastre: {
      if (!pressed || !Arrastrando()) return false;
      vector2D const delta = p - last_point;
      ++move_count;
      last_point = p;
      uint32_t const now = Tick_Vista();
      if (inertia_allowed && !inertia_stopped) {
        // The view follows the finger through the inertia's velocity, sampled on the timer.
        last_move_tick = now;
        if (!inertia_running) Arranca_Inercia(now);
        return false;
      }
      Desplaza(delta, nullptr);
      last_move_tick = now;
      return true;
    }
    case kModoRotar: {
      if (!pressed) return false;
      vector2D const delta = p - last_point;
      Rotate_View(delta, false);
      last_point = p;
      return true;
    }
    case kModoInclinar: {
      if (!pressed) return false;
      vector2D const delta = p - last_point;
      last_point = p;
      Move_View(vector3D(0.0, 0.0, -delta.y), true, nullptr);
      return true;
    }
    case kModoZoomBox:
      if (!pressed || overlay_dc == nullptr) return false;
      zoom_box = TRectIG(gesture_start, point);
      if (draw_zoom_box) Dibuja_Box_Overlay();
      On_Zoom_Box(zoom_box, Grande(zoom_box));
      return true;
    case kModoSeleccion:
      if (!pressed || overlay_dc == nullptr) return false;
      select_box = TRectIG(gesture_start, point);
      On_Select_Box(select_box);
      return true;
    default:
      return false;
  }
}

bool TZoomScrolls::Mueve_Dos_Dedos(int index, TPointIG const& point) {
  vector2D const antes = second_finger - first_finger;
  vector2D const medio_antes = (first_finger + second_finger) * 0.5;
  vector2D primero = first_finger;
  vector2D segundo = second_finger;
  (index == 1 ? segundo : primero) = V(point);
  vector2D const despues = segundo - primero;
  double const l0 = antes.Length();
  if (l0 < kSeparacionMinimaDedos) return true;
  double const l1 = despues.Length();
  // Folded, so that turning the fingers across the half turn rotates by the small angle between the
  // directions rather than by almost a whole turn.
  double const angulo = Angle_Difference_Double(despues.Angle(), antes.Angle());
  vector2D const shift = (primero + segundo) * 0.5 - medio_antes;
  Zoom_View(static_cast<float>(l1 / l0), shift, static_cast<float>(angulo));
  Rotate_View(vector2D(angulo, 0.0), true);
  first_finger = primero;
  second_finger = segundo;
  return true;
}

bool TZoomScrolls::MouseUp(int, TPointIG const& point, int tolerance, bool inertia_allowed) {
  pointer_down = 0;
  bool moved = false;
  bool zoomed = false;
  switch (current_mode) {
    case kModoArrastre: {
      if (!Arrastrando()) return false;
      vector2D const p = V(point);
      TPointIG const total(TruncaIG(p.x - drag_start.x), TruncaIG(p.y - drag_start.y));
      moved = std::abs(static_cast<int64_t>(total.x)) > tolerance || std::abs(static_cast<int64_t>(total.y)) > tolerance;
      if (inertia_allowed && inertia_running && !inertia_stopped) {
        // The inertia that followed the finger glides on only after a real, quick enough drag: a tap
        // or a slow release leaves the map where the finger left it.
        if (moved && speed > kRapidezDeslizar) return false;
        inertia_running = 0;
        velocity = vector2D();
        speed = 0.0f;
      }
      vector2D const delta = p - last_point;
      if (delta.x != 0.0 || delta.y != 0.0) scroll_offset = scroll_offset - delta;
      if (moved && inertia_allowed && !inertia_stopped && !inertia_running && speed > kRapidezDeslizar) {
        // The drag start stays: the end of the inertia still measures the whole drag.
        Arranca_Inercia(Tick_Vista());
        Calcula_Friccion();
        return true;
      }
      End_Interaction(moved);
      drag_start.x = kSinArrastre;
      break;
    }
    case kModoDosDedos:
      current_mode = 0;
      End_Interaction(true);
      break;
    case kModoZoomBox:
      Borra_Overlay();
      zoomed = ZoomToScreenRect(TRectIG(gesture_start, point), true, true, nullptr, true);
      On_Zoom_Box_Done(zoomed);
      break;
    case kModoSeleccion:
      Borra_Overlay();
      select_box = TRectIG(gesture_start, point);
      On_Select_Done(select_box, point);
      break;
    default:
      break;
  }
  return moved || zoomed;
}

void TZoomScrolls::Get_Drag_State(bool& pressed, TPointIG& last, uint32_t& move_tick) const {
  pressed = pointer_down != 0;
  last = TPointIG(last_point);
  move_tick = last_move_tick;
}

// ---- Inertia ----

void TZoomScrolls::Arranca_Inercia(uint32_t now) {
  inertia_running = 1;
  inertia_phase = kFaseInicio;
  last_inertia_tick = now;
  gesture_start_tick = now;
}

void TZoomScrolls::Calcula_Friccion() {
  double const longitud = velocity.Length();
  if (!(longitud > 0.0)) {
    friction = vector2D();
    return;
  }
  vector2D const unidad = velocity / longitud;
  if (speed > kRapidezMaxima) {
    velocity = unidad * kRapidezMaxima;
    speed = kRapidezMaxima;
  }
  // A negative setting would speed the map up without end; it counts as no friction of its own.
  double const f = std::max(0, static_cast<int>(TConfig::Global().Friction_Inertial_Panning));
  friction = unidad * (-(f + kBaseFriccion) * kUnidadFriccion);
}

void TZoomScrolls::Termina_Inercia() {
  inertia_running = 0;
  velocity = vector2D();
  speed = 0.0f;
  End_Interaction(true);
  // With the finger up the drag is over once its inertia is.
  if (!pointer_down) drag_start.x = kSinArrastre;
}

void TZoomScrolls::Inertial_Step(uint32_t now, uint32_t min_interval) {
  if (inertia_phase != -1) inertia_phase = static_cast<int32_t>(plat::TickElapsed(gesture_start_tick, now));

  bool pressed;
  TPointIG punto;
  uint32_t tick;
  Get_Drag_State(pressed, punto, tick);
  if (pressed || was_dragging) {
    vector2D const delta(static_cast<double>(punto.x) - last_sample_point.x,
                         static_cast<double>(punto.y) - last_sample_point.y);
    uint32_t const dt = plat::TickElapsed(last_sample_tick, tick);
    last_sample_point = punto;
    last_sample_tick = tick;
    was_dragging = pressed;
    float const d = static_cast<float>(std::max(dt, min_interval));
    if (d > kIntervaloMinimoMuestra && (delta.x != 0.0 || delta.y != 0.0)) {
      vector2D const muestra = delta / d;
      double const s = muestra.Length();
      bool giro = false;
      if (speed > kRapidezSinDireccion) {
        double const dot = vector2D::Dot(muestra / s, velocity / velocity.Length());
        if (dot < 0.0) {
          bool const deslizaba = inertia_running != 0;
          inertia_running = 0;
          inertia_stopped = 1;
          // Stopped after the finger lifted, nothing else would end the interaction.
          if (deslizaba && !pointer_down) {
            End_Interaction(true);
            drag_start.x = kSinArrastre;
          }
          return;
        }
        giro = dot < kCosenoGiro;
      }
      if (s > speed || giro) {
        velocity = muestra;
        speed = static_cast<float>(s);
        Calcula_Friccion();
      }
    }
  }

  if (!inertia_running) return;
  // A tick older than the last step (the caller's paint time may lag the pointer's) is no time at
  // all, not the 49.7 days its unsigned difference would read as.
  if (static_cast<int32_t>(now - last_inertia_tick) < 0) return;
  uint32_t const dt = plat::TickElapsed(last_inertia_tick, now);
  if (dt > kPausaFinInercia) {
    Termina_Inercia();
    return;
  }
  if (dt == 0) return;
  double const paso = std::min(dt, kPasoMaximo);
  vector2D const nueva = velocity + friction * paso;
  if (vector2D::Dot(velocity, nueva) < 0.00001) {
    Termina_Inercia();
    return;
  }
  velocity = nueva;
  speed = static_cast<float>(nueva.Length());
  Desplaza(nueva * paso, &kSinRepintar);
  last_inertia_tick = now;
}

void TZoomScrolls::Desplaza(vector2D const& v, TRepaintOptions const* options) {
  scroll_offset = scroll_offset - v;
  scroll_extent.Offset(TruncaIG(v.x), TruncaIG(v.y));
  Scroll_By_Vector(v, true, options);
}

// ---- Zooms ----

bool TZoomScrolls::Zoom(double factor, TPointIG const* point, bool notify) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return false;
  Update_Map_Rect();
  if (Ancho(map_rect) <= 0 || Alto(map_rect) <= 0 || !Dentro_Limite(map_rect)) return false;
  if (point == nullptr) {
    if (notify) On_Begin_Zoom();
    Scale_View(static_cast<float>(1.0 / factor), nullptr);
    return true;
  }
  TPointIG const c = map_rect.Centro();
  double const px = point->x;
  double const py = point->y;
  double const mitad_x = std::trunc(static_cast<double>(Ancho(map_rect) / 2) * factor);
  double const mitad_y = std::trunc(static_cast<double>(Alto(map_rect) / 2) * factor);
  double const dx = std::trunc((c.x - px) * factor);
  double const dy = std::trunc((c.y - py) * factor);
  TRectIG const r(TruncaIG(px - mitad_x + dx), TruncaIG(py - mitad_y + dy), TruncaIG(px + mitad_x + dx),
                  TruncaIG(py + mitad_y + dy));
  return ZoomToScreenRect(r, false, false, nullptr, notify);
}

bool TZoomScrolls::ZoomToScreenRect(TRectIG const& rect, bool check, bool notify_rect, TRepaintOptions const* options,
                                    bool notify_begin) {
  Update_Map_Rect();
  if (Ancho(map_rect) <= 0 || Alto(map_rect) <= 0 || !Dentro_Limite(map_rect)) return false;
  if (!Dentro_Limite(rect)) return false;
  if (check && (Ancho(rect) < kLadoMinimoZoomBox || Alto(rect) < kLadoMinimoZoomBox)) return false;
  TRectIG r = rect;
  r.Crece_Copiando_Aspecto(map_rect);
  int64_t const ancho = Ancho(r);
  if (ancho < 2) return false;
  if (notify_begin) On_Begin_Zoom();
  if (notify_rect) On_Zoom_Rect(r);
  TPointIG const centro(static_cast<int32_t>((static_cast<int64_t>(r.left) + r.right) / 2),
                        static_cast<int32_t>((static_cast<int64_t>(r.top) + r.bottom) / 2));
  Screen_To_World(centro, world_centre);
  Scale_View(static_cast<float>(static_cast<double>(Ancho(map_rect)) / static_cast<double>(ancho)), options);
  PlacePointAt(vector3D(world_centre.x, world_centre.y, 0.0), nullptr, -1.0f, options);
  return true;
}

// ---- Scrolls ----

void TZoomScrolls::ScrollByPixels(TPointIG const& v) {
  Desplaza(V(v), nullptr);
  End_Interaction(true);
}

void TZoomScrolls::Scroll_Fraccion(double fraction, bool vertical, int sign) {
  Update_Map_Rect();
  if (fraction < 0.0) fraction = 0.25;
  int32_t const d = TruncaIG(static_cast<double>(vertical ? Alto(map_rect) : Ancho(map_rect)) * fraction);
  double const v = static_cast<double>(sign) * d;
  Desplaza(vertical ? vector2D(0.0, v) : vector2D(v, 0.0), nullptr);
  End_Interaction(true);
}

void TZoomScrolls::ScrollUp(double fraction) { Scroll_Fraccion(fraction, true, -1); }
void TZoomScrolls::ScrollDown(double fraction) { Scroll_Fraccion(fraction, true, 1); }
void TZoomScrolls::ScrollLeft(double fraction) { Scroll_Fraccion(fraction, false, -1); }
void TZoomScrolls::ScrollRight(double fraction) { Scroll_Fraccion(fraction, false, 1); }

void TZoomScrolls::ResetScroll(int flags) {
  if (flags & 1) Reset_Scroll_X(0, 0, 0, -1.0);
  if (flags & 2) Reset_Scroll_Y(0, 0, 0, -1.0);
}

// ---- Boxes in the overlay ----

void TZoomScrolls::Borra_Overlay() {
  if (overlay_dc != nullptr) overlay_dc->Borra_Over1();
}

void TZoomScrolls::Dibuja_Box_Overlay() {
  IDC& dc = *overlay_dc;
  dc.Borra_Over1();
  dc.Init_Over1();
  dc.SetPen(TColoresIG::F_Black(), 1, 0);
  dc.Rectangle_Vacio(zoom_box);
  dc.Fin_Over1();
}

void TZoomScrolls::DrawZoomBox(TColorIG const& colour) {
  if (!pointer_down || default_mode != kModoZoomBox || overlay_dc == nullptr) return;
  IDC& dc = *overlay_dc;
  bool const grande = Grande(zoom_box);
  if (grande && dc.AdvRenderizer_Enabled()) {
    dc.SetBrush(TColoresIG::F_LtBlue(), 0);
    dc.RectangleA(zoom_box, kAlfaZoomBox);
  }
  dc.SetPen(colour, grande ? 2 : 1, 0);
  dc.Rectangle_Vacio(zoom_box);
}
