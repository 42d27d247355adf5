#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"
#include "engine/graphics/repaint_options.h"

class IDC;

// The 32-bit millisecond tick that gestures and view animations read. It wraps every 49.7 days, so
// every difference of two ticks goes through plat::TickElapsed. Null restores the platform's tick;
// tests give their own so that a gesture runs on the times they chose.
using TRelojVista = uint32_t (*)();
QUORV_API void Set_Reloj_Vista(TRelojVista reloj);
QUORV_API uint32_t Tick_Vista();

// Turns pointer gestures, arrow keys and zoom commands into view changes. The controller keeps only
// gesture state, offsets and timing; the map context that derives from it performs the changes
// through the virtual operations, which do nothing here.
//
// Gestures (the default mode, or the mode a pointer-down overrides it with): 1 zoom box, 2 drag pan
// (with inertia after the finger lifts when the caller allows it), 3 selection box, 5 rotate, 6 tilt;
// 7 while two fingers pinch and turn. Pixels are screen pixels, y down; velocities are pixels per
// millisecond. User-interface thread only: the inertia advances from the viewer's timer.
class QUORV_API TZoomScrolls {
 public:
  // Modes.
  static constexpr int kModoZoomBox = 1;
  static constexpr int kModoArrastre = 2;
  static constexpr int kModoSeleccion = 3;
  static constexpr int kModoRotar = 5;
  static constexpr int kModoInclinar = 6;
  static constexpr int kModoDosDedos = 7;
  // The drag start's x while no drag runs.
  static constexpr double kSinArrastre = -10000.0;
  // The inertia phase at the start of a gesture or of an inertia phase.
  static constexpr int32_t kFaseInicio = -11;
  // A zoom box smaller than this either way is too small to zoom into when the caller checks.
  static constexpr int32_t kLadoMinimoZoomBox = 20;

  TZoomScrolls() = default;
  TZoomScrolls(TZoomScrolls const&) = delete;
  TZoomScrolls& operator=(TZoomScrolls const&) = delete;
  virtual ~TZoomScrolls() = default;

  // ---- What the map context supplies, in slot order ----

  // Before a zoom that asked for notification.
  virtual void On_Begin_Zoom() {}
  // While the zoom box changes; `big` when it is large enough to zoom into.
  virtual void On_Zoom_Box(TRectIG const& /*box*/, bool /*big*/) {}
  virtual void On_Zoom_Box_Done(bool /*zoomed*/) {}
  // The controller's own: Move_View of (v.x, v.y, 0).
  virtual void Scroll_By_Vector(vector2D const& v, bool gesture, TRepaintOptions const* options);
  // Pans by x, y pixels; z tilts the 3D view.
  virtual void Move_View(vector3D const& /*d*/, bool /*gesture*/, TRepaintOptions const* /*options*/) {}
  // A pixel delta of a rotate drag, or with `direct` an angle in radians in x.
  virtual void Rotate_View(vector2D const& /*delta*/, bool /*direct*/) {}
  virtual void End_Interaction(bool /*repaint*/) {}
  virtual void Zoom_View(float /*factor*/, vector2D const& /*shift*/, float /*rotation*/) {}
  // Refreshes the map rectangle and the world centre.
  virtual void Update_Map_Rect() {}
  virtual void Update_Scroll_Extent() {}
  virtual void On_Select_Box(TRectIG const& /*box*/) {}
  virtual void On_Select_Done(TRectIG const& /*box*/, TPointIG const& /*point*/) {}
  virtual void Scale_View(float /*factor*/, TRepaintOptions const* /*options*/) {}
  virtual void Reset_Scroll_X(int, int, int, double) {}
  virtual void Reset_Scroll_Y(int, int, int, double) {}
  virtual void Screen_To_World(TPointIG const& pixel, vector2D& world) = 0;
  virtual void World_To_Screen(vector2D const& world, vector2D& screen) = 0;
  virtual void World_To_Pixel(vector2D const& world, TPointIG& pixel) = 0;
  // Before a zoom to a rectangle that asked for it.
  virtual void On_Zoom_Rect(TRectIG const& /*rect*/) {}
  // Puts a world point at a screen point (null: the map rectangle's centre), with a scale (-1.0:
  // keep the scale).
  virtual void PlacePointAt(vector3D const& /*world*/, TPointIG const* /*pixel*/, float /*scale*/,
                            TRepaintOptions const* /*options*/) {}

  // ---- Gestures ----

  // Starts a gesture: index 0 is the first finger, 1 a second one. The two values after the point
  // (the caller's time and the like) are not read; a mode of 0 takes the default mode.
  void MouseDown(int index, TPointIG const& point, double, double, int mode);
  // True when it changed the view itself. A drag that lets the inertia carry the view answers false:
  // the timer's steps move it, following the finger's sampled speed.
  bool MouseMove(int index, TPointIG const& point, bool pressed, int mode, bool inertia_allowed);
  // Ends the gesture: true when it moved the view beyond the tolerance or zoomed into its box. A drag
  // released faster than 0.1 px/ms glides on; a glide that began with the drag answers false and its
  // interaction ends with the glide.
  bool MouseUp(int index, TPointIG const& point, int tolerance, bool inertia_allowed);
  // The timer tick of the drag and of the inertia: takes a drag sample (at least `min_interval` ms
  // apart count as its time) and moves the view on by the inertia.
  void Inertial_Step(uint32_t now, uint32_t min_interval);
  void Get_Drag_State(bool& pressed, TPointIG& last, uint32_t& last_move_tick) const;

  // ---- Zooms and scrolls ----

  // Zooms by `factor` (below 1 zooms in) so that the point keeps its pixel, or about the centre
  // without one. False, and nothing done, for a factor that is not positive and finite or an empty
  // map rectangle.
  bool Zoom(double factor, TPointIG const* point, bool notify);
  bool ZoomIn(TPointIG const* point) { return Zoom(0.8, point, true); }
  bool ZoomOut(TPointIG const* point) { return Zoom(1.25, point, true); }
  // Fits the rectangle, grown to the map rectangle's shape, into the map rectangle. With `check` a
  // rectangle under 20 pixels either way is refused; so is any that stays under 2 pixels wide, any
  // beyond 2^29 pixels from the origin, and every rectangle while the map rectangle is empty.
  bool ZoomToScreenRect(TRectIG const& rect, bool check, bool notify_rect, TRepaintOptions const* options,
                        bool notify_begin);
  void ScrollByPixels(TPointIG const& v);
  // By a fraction of the map rectangle; a negative fraction means a quarter.
  void ScrollUp(double fraction);
  void ScrollDown(double fraction);
  void ScrollLeft(double fraction);
  void ScrollRight(double fraction);
  // Bit value 1 resets x, 2 resets y.
  void ResetScroll(int flags);
  // The zoom box of a zoom-box drag on the overlay context: tinted when it is big enough and the
  // context can blend, outlined in the colour.
  void DrawZoomBox(TColorIG const& colour);

  // ---- State ----

  // Pixel rectangle of the whole data area: set by the map context, moved by scrolls.
  TRectIG scroll_extent{0, 0, 0, 0};
  // Map-plane point under the centre of the last zoom rectangle.
  vector2D world_centre;
  // Where the map is shown on the screen.
  TRectIG map_rect{0, 0, 0, 0};
  TRectIG select_box{0, 0, 0, 0};
  TRectIG zoom_box{0, 0, 0, 0};
  uint8_t pointer_down = 0;
  uint8_t inertia_running = 0;
  vector2D velocity;
  float speed = 0.0f;
  // Where the boxes are drawn in the XOR overlay; not owned, null draws no box.
  IDC* overlay_dc = nullptr;
  int32_t inertia_phase = 0;
  // Accumulated scroll in pixels.
  vector2D scroll_offset;
  int32_t default_mode = 0;
  int32_t current_mode = 0;
  bool draw_zoom_box = false;
  vector2D drag_start{kSinArrastre, 0.0};
  vector2D last_point;
  vector2D first_finger;
  vector2D second_finger;
  TPointIG gesture_start;
  uint32_t last_inertia_tick = 0;
  uint32_t last_move_tick = 0;
  uint32_t gesture_start_tick = 0;
  int32_t move_count = 0;
  // Deceleration of the inertia, pixels per ms squared, against the velocity.
  vector2D friction;
  // A drag sample against the motion stopped the inertia; the drag then pans directly.
  uint8_t inertia_stopped = 0;
  TPointIG last_sample_point;
  uint32_t last_sample_tick = 0;
  bool was_dragging = false;

 private:
  bool Arrastrando() const { return drag_start.x > kSinArrastre; }
  // A new touch ends any glide and forgets its direction.
  void Corta_Inercia();
  void Entra_Dos_Dedos(TPointIG const& point);
  bool Mueve_Dos_Dedos(int index, TPointIG const& point);
  void Arranca_Inercia(uint32_t now);
  void Calcula_Friccion();
  void Termina_Inercia();
  void Desplaza(vector2D const& v, TRepaintOptions const* options);
  void Borra_Overlay();
  void Dibuja_Box_Overlay();
  void Scroll_Fraccion(double fraction, bool vertical, int sign);
};
