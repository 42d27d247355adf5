#pragma once

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/idc_var.h"
#include "engine/graphics/rect_ig.h"

// A projected context whose points are given in graph coordinates: the three conversions between the
// graph, the screen and its pixels that the profile graphs draw through.
class QUORV_API IDCvector2D : public IDCvar {
 public:
  virtual bool GraphToScreen(vector2D const& graph, vector2D& screen) = 0;
  virtual bool GraphToPixel(vector2D const& graph, TPointIG& pixel) = 0;
  virtual bool PixelToGraph(TPointIG const& pixel, vector2D& graph) = 0;
};

// The graph drawing context: screen = (x * scale_x, y * scale_y + offset_y). It has no map scale.
class QUORV_API IDCgraficas : public IDCvector2D {
 public:
  float GetScale() override { return 0.0f; }

  bool GraphToScreen(vector2D const& graph, vector2D& screen) override;
  // Truncated toward zero (clamped).
  bool GraphToPixel(vector2D const& graph, TPointIG& pixel) override;
  // False, and the graph point untouched, while a scale is 0.
  bool PixelToGraph(TPointIG const& pixel, vector2D& graph) override;

  // The pen moved to, or a line drawn to, the pixel of a graph point.
  void MoveToGraph(double x, double y);
  void LineToGraph(double x, double y);
  // The graph points drawn as a polyline (per-point colours optional) or a filled polygon. Nothing is
  // drawn when no pixel array can be had for them.
  void PolylineWorld(vector2D const* points, int n, TColorIG const* colours, int width);
  void PolygonWorld(vector2D const* points, int n);

  float scale_x = 1.0f;
  float scale_y = 1.0f;
  // The graph's own fixed scale, for the plotter's marks.
  float fixed_scale = 0.25f;
  float offset_y = 0.0f;
  // Pixels per nominal pixel of the device: the plotter's marks, margins and font heights grow by it.
  float pixel_scale = 1.0f;

 private:
  // The pixels of n graph points in a new array, or null.
  TPointIG* Pixeles(vector2D const* points, int n);
};
