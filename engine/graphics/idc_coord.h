#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_var.h"
#include "engine/graphics/rect_ig.h"
#include "engine/graphics/repaint_options.h"
#include "platform/wintypes.h"

class TAltServer;
class TDibIGyMask;
class TfloatConfig;
class TfloatConfigRtng;
class TProyeccion;

// The context in which every map element paints. Geographic points go through the view's projection
// to projected metres (x east, y north, z altitude), then through the view matrices to the screen: an
// affine map in 2D, a perspective camera in 3D. Failed conversions answer false and leave the failure
// value: the pixel (-10000, -10000), or an unset geographic point. Painting and UI thread only.
class QUORV_API IDCcoord : public IDCvar {
 public:
  static constexpr double kFallo = -10000.0;

  IDCcoord();
  IDCcoord(IDCcoord const&) = delete;
  IDCcoord& operator=(IDCcoord const&) = delete;
  ~IDCcoord() override;

  // ---- Operations the map view overrides ----
  virtual float GetTilt() { return 0.0f; }
  virtual void Repaint(TRepaintOptions const* /*opciones*/) {}
  virtual void RepaintView(TRepaintOptions const* /*opciones*/, int /*no_usado*/) {}
  virtual void PostViewMessage(uint32_t /*mensaje*/, uintptr_t /*w_param*/) {}

  // ---- Projection ----
  // Nothing when the current projection equals the definition. Otherwise a copy in metres becomes
  // current and the old one is retired: painters may still hold it, so it stays alive (the oldest of
  // ten retired is deleted first).
  void SetProjection(TProyeccion const& definicion);
  // Null without a projection or with an empty one.
  TProyeccion* GetProjection() const;
  uint16_t GetProjectionId() const;
  void DeleteProjection();
  int32_t Retired_Projections() const { return retiradas_.Count(); }

  // ---- Conversions ----
  bool CoordToProjected(TPuntoCoord const& p, vector3D& salida) const;
  bool CoordToScreen(TPuntoCoord const& p, vector2D& pantalla);
  bool CoordEToScreen(TPuntoCoordE const& p, vector2D& pantalla);
  bool CoordToPixel(TPuntoCoord const& p, TPointIG& pixel);
  // (-10000, -10000, 1.0) on failure.
  bool CoordToScreen3D(TPuntoCoord const& p, vector3D& pantalla);
  bool ScreenToCoord(vector2D const& pantalla, TPuntoCoord& p);
  bool PixelToCoord(TPointIG const& pixel, TPuntoCoord& p);
  // The ground under the camera target; unset without a projection.
  TPuntoCoord GetCenterCoord() const;
  bool GetCenterAndScale(TPuntoCoord& centro, float& escala);
  // An element's area: always with an OpenGL driver; in 3D when a corner projects; in 2D unless all
  // four corners lie beyond one side of the client rectangle.
  bool IsRectVisible(TRectCoord const& area);

  // ---- Scales (pixels per metre unless named otherwise) ----
  // Metres per pixel; 0 for a scale below 1e-5.
  float UnitsPerPixel();
  // Metres per pixel in 24.8 fixed point at the screen row (`y`, the world point's, is not needed).
  int32_t UnitsPerPixelFixed(int fila, int y);
  // -1.0 when the point cannot be projected.
  float ScaleAtCoord(TPuntoCoord const& p);
  float GetScaleAtRow(int fila) override;
  int32_t GetScaleAtRow16(int fila) override;
  int64_t GetScaleAtRow16_64(int fila) override;
  int GetScaleFracBits() override { return bits_; }
  float GetScaleAt3D(int x, int y, int z, int fila) override;
  int32_t GetUnitsPerPixelAt3D(int x, int y, int z, int fila, int& bits) override;

  // ---- Symbols ----
  // Centred on the pixel, at most 16 x 16 when small, times the display scale and "Wpt_Icon_Scale".
  void DrawSymbol(TPointIG const& centro, TDibIGyMask const& simbolo, bool pequeno);
  // A billboard through the OpenGL driver; nothing without one.
  void DrawSymbol3D(vector3D const& posicion, TDibIGyMask const& simbolo, int modo);

  // ---- Visible area ----
  bool ComputeVisibleArea();
  void LimitVisibleDepth(float nivel);
  void FitVisibleAreaToHeights(int alto, int bajo);
  // Pixels per metre as a line over the screen rows, measured on the ground at two rows.
  void UpdateRowScale();

  // The setting "Fov_Perspective_Angle" of the current profile, kept within 1 to 179 degrees.
  static float Fov_Degrees();

  // ---- State, in the order the rest of the engine reads it ----
  // Not owned; null without terrain.
  TAltServer* terrain = nullptr;
  DString name;
  int terrain_high = 0;
  int terrain_low = 0;
  vector3D eye;
  vector3D target;
  float eye_ground_height = 0.0f;
  float camera_distance = 0.0f;
  float far_distance = 1000.0f;
  float near_distance = 1.0f;
  int fog_color = 0;
  // Far-left, far-right, near-right, near-left.
  vector2D visible_quad[4];
  vector2D extended_quad[4];
  TRectIGd visible_bounds;
  TRectIGd extended_bounds;
  TRectCoord visible_area;
  TRectCoord extended_area;
  vector2D bottom_centre;
  vector3D near_reference;
  uint8_t antialias = 0;
  int32_t rotation_tick = 0;
  // Pixels per metre at screen row r is row_scale_a x r + row_scale_b.
  float row_scale_a = 0.0f;
  float row_scale_b = 0.0f;
  float focal = 0.0f;
  float focal_inv = 0.0f;
  int32_t focal_inv_16 = 0;

  // Set by the map view while it repaints in a hurry (a background repaint, a low frame budget):
  // painters of large element lists then draw little or nothing.
  uint8_t reduced_drawing = 0;
  // Set by the map view while a drawing must leave the maps' load progress as it is.
  uint8_t keep_progress = 0;
  // Set by a map while it computes the part of its image the view shows.
  uint8_t computing_rects = 0;
  // The screen row whose scale stands for the whole view in per-list visibility tests; below 0 the
  // vertical centre of the client rectangle.
  int32_t reference_row = -1;
  int32_t Reference_Row() {
    if (reference_row >= 0) return reference_row;
    TRectIG const r = GetClientRectV();
    return (r.top + r.bottom) / 2;
  }
  // Drawing goes through the OpenGL driver in the perspective view with heights.
  bool OpenGL_3D() const { return mode == 2 && OpenGLActivo(); }

 private:
  bool Fallo2D(vector2D& pantalla) const;
  void Actualiza_Extendida();

  TProyeccion* proyeccion_ = nullptr;
  int32_t escala_a_fija_ = 0;
  int32_t escala_b_fija_ = 0;
  // The fixed forms start in 16.16, as the fallback scale is given before the first row-scale update.
  int bits_ = 16;
  VectorP<TProyeccion> retiradas_;
};

// The settings this context reads: "Wpt_Icon_Scale" (section "Balizas"), "Z_Proportion" and the
// per-profile "Fov_Perspective_Angle" (section "3D"). Until the engine's settings object binds its
// own, the context keeps settings bound to no store with their defaults (1.0, 1.0, 60 degrees in every
// profile). Null puts a default back.
QUORV_API void Bind_IDCcoord_Settings(TfloatConfig* wpt_icon_scale, TfloatConfig* z_proportion,
                                      TfloatConfigRtng* fov_perspective_angle);
QUORV_API TfloatConfig& Wpt_Icon_Scale_Setting();
QUORV_API TfloatConfig& Z_Proportion_Setting();
QUORV_API TfloatConfigRtng& Fov_Perspective_Angle_Setting();
