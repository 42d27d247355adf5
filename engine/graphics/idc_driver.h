#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rect_ig.h"

// What the drawing context asks of its OpenGL back end. The OpenGL ES driver implements it; the
// context owns one through this interface and deletes it through the virtual destructor. Colours are
// colour words with the alpha in the top byte.
class QUORV_API IDCDriver {
 public:
  virtual ~IDCDriver() = default;

  virtual void SetColor(TColorIG const& c) = 0;
  virtual void SetLineWidth(float w) = 0;
  virtual void SetTextColor(TColorIG const& c) = 0;
  virtual void SetTextFlags(int flags) = 0;
  // Waits until everything sent has been drawn.
  virtual void Finish() = 0;

  // ---- Primitives and text ----
  // Pixels of a device pixel (2 on double-density surfaces).
  virtual double PixelScale() const = 0;
  virtual void SetBlend(bool on) = 0;
  virtual void Clear(TColorIG const& c) = 0;
  virtual void SetClipRect(TRectIGd const& r) = 0;
  virtual void DisableClipPlanes() = 0;
  virtual void DrawLine3D(vector3D const& a, vector3D const& b) = 0;
  // A line strip; a filled polygon (the last int is not used by the 2D context).
  virtual void DrawPolyline3D(vector3D const* pts, int n) = 0;
  virtual void DrawPolygon3D(vector3D const* pts, int n, int) = 0;
  // n vertices of 16-bit x, y, z in the primitive mode (kTriangleFan), with one colour per vertex
  // when colours is not null.
  static constexpr int kTriangleFan = 6;
  virtual void DrawShortArray(int16_t const* xyz, TColorIG const* colours, int n, int mode) = 0;
  virtual void DrawPoint(vector3D const& p, TColorIG const& c) = 0;
  virtual void DrawPointAlpha(vector3D const& p, TColorIG const& c, int alpha) = 0;
  // UTF-16 text at the position in the driver's text colour and flags.
  virtual void DrawText(vector3D const& p, char16_t const* text, int n) = 0;
  // 100 x 16 without a font.
  virtual TSizeIG GetTextExtent(char16_t const* text, int n) = 0;
};
