#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rect_ig.h"
#include "engine/graphics/repaint_options.h"
#include "engine/graphics/zoom_scrolls.h"

class TboolConfig;
class TfloatConfig;
class TintConfigRtng;

// The drawing context of the moving map. On top of the map-coordinate context it keeps the view state
// the user changes (zoom scale, centre, rotation, tilt, the map rectangle and the anchor pixel at
// which the centre is shown) and one perspective camera that serves the flat map (looking straight
// down) and the tilted 3D views alike, so that 2D and 3D painting share every conversion. It is also
// the zoom/scroll controller's map, turning gestures into view changes. User-interface thread only.
class QUORV_API IDC_QuorvGPS : public IDCcoord, public TZoomScrolls {
 public:
  // The camera keeps at least this height above the ground under it (metres).
  static constexpr float kAlturaMinimaOjo = 5.0f;
  // Tilt from straight down, radians.
  static constexpr float kTiltMaximo = 1.39f;
  // Below this the view is too flat for a horizon.
  static constexpr int kSinHorizonte = -100;

  IDC_QuorvGPS();
  ~IDC_QuorvGPS() override;

  // ---- Operations added to the map-coordinate context, in this order ----
  // The map rectangle when one is set, else the client rectangle.
  virtual TRectIG GetMapRect();
  // The device form takes the window's size here.
  virtual void UpdateViewSize() {}
  // `PlaceCoordAtPixel` at the centre of the map rectangle, with the default repaint.
  virtual void CenterOn(TPuntoCoord const& p, float escala);
  virtual void SetViewFactor(double factor) { view_factor = factor; }

  // ---- View state ----
  // The point (through the projection) shown at the pixel (none: the map rectangle's centre), at
  // the scale when it is above 0. Nothing without a projection.
  void PlaceCoordAtPixel(TPuntoCoord const& p, TPointIG const* pixel, float escala, TRepaintOptions const* opciones);
  // The same, animated: flags bit value 1 pans the anchor towards the pixel (with
  // "Smooth_Camera_Pannings"), bit value 2 zooms towards the scale (above 0); a negative scale stops
  // the zoom animation.
  void PlaceCoordAt(TPuntoCoord const& p, TPointIG pixel, float escala, int flags, TRepaintOptions const* opciones);
  // One step of the running animations at the view's tick: true while a pan runs (the step that ends
  // it included), otherwise whether a zoom animation was running.
  bool AnimateStep();
  // Shows the area as large as the map rectangle allows (90 % of it with a margin).
  void ZoomToRect(TRectCoord const& area, bool margen);
  void SetRotation(float r);
  void AddRotation(float r);
  // Kept within 0 .. 1.39.
  void AddTilt(float t);
  void AddRoll(float r);
  void SetAnchorPoint(TPointIG const& p) { anchor = p; }
  bool IsAnimating() const { return zoom_direction != 0 || pan_running; }
  // Flags 1 is stored as 3. The viewer does not re-centre on the GPS position for
  // "Time_To_Recenter" seconds from now (100000 s for a negative setting).
  void MarkChanged(int flags);
  // Zoom in / zoom out allowed: the zoom limit in that direction is not reached.
  bool Command101Enabled() const { return zoom_in_limit == 0; }
  bool Command102Enabled() const { return zoom_out_limit == 0; }

  // ---- Overrides ----
  TRectIG GetClientRectV() override { return GetMapRect(); }
  // A 3D drawing pass through the OpenGL driver: true when one runs afterwards. The same height again
  // keeps the running pass; another height ends it and starts a new one.
  bool Begin3D(float height) override;
  // Only while a pass runs with a driver.
  void End3D() override;
  void Begin3DHeight(int h) override;
  float GetTilt() override { return tilt; }
  float GetScale() override { return static_cast<float>(view_factor); }
  float GetRotation() override { return rotation; }
  // A gesture is reported, the controller's inertia runs, or two fingers move the view.
  bool IsInteracting() override;
  // Outside a 3D pass the base push, then in the heights mode the same on the 4x4 matrices. During a
  // pass the 2D matrix becomes a local frame (z scaled by 1) pushed on the driver, the full matrix and
  // the model matrix, so that what is drawn in it lands on the same pixels through OpenGL and
  // through the software projection.
  bool PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose) override;
  bool PushMatriz3(TMatriz3 const& m, bool screen_side, bool compose, float z);
  void PopMatriz3() override;

  // ---- The controller's operations ----
  // Pans by d pixels (z moves the target's height); a move of 6 pixels or more, in this step or in
  // the drag so far, counts as the user's own (MarkChanged (1)).
  void Move_View(vector3D const& d, bool gesture_flag, TRepaintOptions const* opciones) override;
  // Pixels of a rotate drag turn the map by 0.0033333 rad each (y tilts a 3D view); `direct` gives
  // radians, and does nothing in the plan view.
  void Rotate_View(vector2D const& delta, bool direct) override;
  // Over terrain the camera then pivots on the ground under the anchor.
  void End_Interaction(bool repaint) override;
  // The shift and turn of a pinch are not read: the rotation comes through Rotate_View.
  void Zoom_View(float factor, vector2D const& shift, float rotation_delta) override;
  void Update_Map_Rect() override;
  void Update_Scroll_Extent() override;
  // Zoom scale times the factor, within "Max_Zoom_Out" .. "Max_Zoom_In" (a limit reached disables
  // its zoom command); a factor that is not positive and finite changes nothing.
  void Scale_View(float factor, TRepaintOptions const* opciones) override;
  void Screen_To_World(TPointIG const& pixel, vector2D& world) override;
  void World_To_Screen(vector2D const& world, vector2D& screen) override;
  void World_To_Pixel(vector2D const& world, TPointIG& pixel) override;
  // Makes p the target at the scale (above 0) and shows it at the pixel (none: the map rectangle's
  // centre). A view factor of 0 stops right after the target is set.
  void PlacePointAt(vector3D const& p, TPointIG const* pixel, float escala, TRepaintOptions const* opciones) override;

  // ---- Camera ----
  // The camera distance that shows the zoom scale at the target; never nearer than the minimum
  // camera distance, which then lowers the zoom scale to match.
  void UpdateCameraDistance();
  // The zoom scale the camera distance shows.
  void ScaleFromDistance();
  // The eye from the target, distance, tilt and heading; over terrain (mode 2) at least 5 m above the
  // ground under it.
  void UpdateCamera3D();
  // View, projection, viewport and 2D matrices and their inverses, horizon, far and band rows and the
  // row scale. False, with every matrix as it was, for an empty client rectangle.
  bool UpdateMatrices();
  bool UpdateView();
  // Places the camera at eye and target (geographic points, through the projection); nothing without
  // a projection or with a point that cannot be projected.
  void SetCamera(int modo, float tilt_nuevo, float rotacion, TPuntoCoord const& ojo, TPuntoCoord const& objetivo);
  void ClampTilt();
  // Back to the plan view (flat) or the perspective of the flat ground: the mode is also the current
  // profile's "Preferred_3Dmode", the camera comes down to height 0 and the textures are let go.
  void Leave3DMode(bool plano);

  // Distance at which the camera shows `escala` at the target, or the scale shown at a distance:
  // half the client height over that and the tangent of half the field of view (whole degrees).
  // FocalScaleX answers 0 when its divisor is not above 1e-6.
  double FocalScaleX(double distancia);
  double FocalScaleY(double distancia);

  // ---- Matrices (row by row, acting on column vectors) ----
  // The frustum of a client rectangle that starts at (0, 0). False, with `m` unchanged, for a near
  // distance below 1e-6.
  static bool PerspectiveMatrix(TRectIG const& rect, double fov, double cerca, double lejos, TMatriz4& m);
  // The same, shifted so that the view axis meets the screen at the anchor pixel (none: the centre).
  static bool PerspectiveMatrixAt(TRectIG const& rect, double fov, double cerca, double lejos, TPointIG const* ancla,
                                  TMatriz4& m);
  // Normalised device coordinates to pixels about the rectangle's centre, y down with `flip_y`.
  static TMatriz4 ViewportMatrix(TRectIG const& rect, bool z, bool flip_y);
  // z / w of the point at distance d straight ahead of the camera.
  double DepthAtDistance(double d) const;

  // ---- View state, in the order the rest of the engine reads it ----
  int change_flags = 0;
  // Until this moment the viewer does not re-centre on the GPS position.
  TTempsUTC recenter_time;
  // Animated move of the anchor, pixels per millisecond.
  bool pan_running = false;
  uint32_t pan_start_tick = 0;
  uint32_t pan_last_tick = 0;
  vector2D pan_velocity;
  vector2D pan_position;
  vector2D pan_target;
  TPointIG pan_target_pixel;
  // Animated zoom: 1 in, -1 out, 0 none.
  int zoom_direction = 0;
  float zoom_target = 0.0f;
  float zoom_animated = 0.0f;
  uint32_t zoom_last_tick = 0;
  // Pixels per metre chosen by the user.
  float zoom_scale = 1.0f;
  float min_camera_distance = 10.0f;
  float rotation = 0.0f;
  // Rotation minus the rotation offset: what the camera turns by.
  float heading = 0.0f;
  uint8_t zoom_out_limit = 0;
  uint8_t zoom_in_limit = 0;
  uint8_t gesture = 0;
  // The angle between the first loaded map image's x axis and the projected x axis.
  float rotation_offset = 0.0f;
  float tilt = 0.0f;
  float roll = 0.0f;
  uint8_t changed = 1;
  // The area whose pixel bounding box becomes the controller's scroll extent.
  TRectCoord data_area;
  bool data_area_set = false;
  // The part of the client area given to the map (the rest holds panels).
  bool map_rect_set = false;
  TRectIG map_rectangle{0, 0, 0, 0};
  // The scale GetScale answers.
  double view_factor = 1.0;
  bool pass_3d_active = false;
  // 1 / w of the target after the last matrix update.
  double target_normaliser = 1.0;
  int horizon_result = kSinHorizonte;
  // The far ground point (projected metres) the horizon row was taken from.
  vector3D horizon_point;
  float pass_3d_height = 0.0f;
  // The screen point at which the target is shown.
  TPointIG anchor;
  // A rotation, tilt or flight of the viewer moves the camera; the tick its flight started at.
  bool camera_animation = false;
  uint32_t animation_tick = 0;

  // ---- What the vector map painter reads and writes ----
  // The diagnostic text of the last level painted.
  DString message_text;
  float zoom_factor = 1.0f;
  // Bit value 1 leaves translucent areas out, bit value 2 draws them half opaque.
  int translucency_flags = 0;
  // Building faces drawn in the current frame.
  int building_faces = 0;
  // 0 everything, 1 areas only, 2 areas only of layers with layer flags.
  int vector_paint_mode = 0;

 private:
  // The camera's view matrix.
  TMatriz4 Vista() const;
  // The drag so far, while one runs.
  bool Arrastre(vector2D& total) const;
  void Horizonte(TRectIG const& mapa);
  void Fin_Paso();
};

// The settings the map view reads besides those of the map-coordinate context: the per-profile
// "Use_3D_Fog" (section "3D", default 1 in every profile), "Preferred_3Dmode" (section "Vistas",
// default 0) and "Time_To_Recenter" (section "TiempoReal", default 10 s), and "Smooth_Camera_Pannings"
// (on), "Max_Zoom_Out" (2e-5) and "Max_Zoom_In" (50), section "Vistas". Until the engine's settings
// object binds its own, the view keeps settings bound to no store with their defaults. Null puts a
// default back.
QUORV_API void Bind_IDC_QuorvGPS_Settings(TintConfigRtng* use_3d_fog, TintConfigRtng* preferred_3dmode,
                                          TintConfigRtng* time_to_recenter, TboolConfig* smooth_camera_pannings,
                                          TfloatConfig* max_zoom_out, TfloatConfig* max_zoom_in);
QUORV_API TintConfigRtng& Use_3D_Fog_Setting();
QUORV_API TintConfigRtng& Preferred_3Dmode_Setting();
QUORV_API TintConfigRtng& Time_To_Recenter_Setting();
QUORV_API TboolConfig& Smooth_Camera_Pannings_Setting();
QUORV_API TfloatConfig& Max_Zoom_Out_Setting();
QUORV_API TfloatConfig& Max_Zoom_In_Setting();
