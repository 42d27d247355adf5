#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/gl3d/vector2d.h"
#include "platform/wintypes.h"

class DString;
class TRectIGd;

// The value types of pixel space and of the map plane. The integer types are exchanged with the
// application, so their members stay plain 32-bit fields in the order of a Windows POINT, SIZE and
// RECT; none of them has virtual members.
//
// Three rounding rules occur and each conversion names its own: truncation (toward zero), half-up
// truncation (add 0.5, then toward zero) and nearest (`RoundNearest`: an exact half goes down). Every
// conversion from a double clamps to the 32-bit range and takes NaN as 0, so a wild coordinate gives
// a far-away pixel instead of undefined behaviour.

// Truncation toward zero, clamped. Inline, since the per-point paths of the projections call it.
inline int32_t TruncaIG(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}
// Half-up truncation: v + 0.5 truncated toward zero, clamped (-1.7 gives -1, 2.5 gives 3).
QUORV_API int32_t TruncaMedioIG(double v);
// The nearer integer, an exact half going down (-1.7 gives -2, 2.5 gives 2), clamped.
QUORV_API int32_t RedondeaIG(double v);

class QUORV_API TPointIG {
 public:
  TPointIG() : x(0), y(0) {}
  TPointIG(int32_t px, int32_t py) : x(px), y(py) {}
  // Truncated.
  explicit TPointIG(vector2D const& v) : x(TruncaIG(v.x)), y(TruncaIG(v.y)) {}

  TPointIG& operator+=(TPointIG const& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  // Each coordinate times f, truncated.
  TPointIG& operator*=(double f) {
    x = TruncaIG(x * f);
    y = TruncaIG(y * f);
    return *this;
  }
  TPointIG operator*(double f) const {
    TPointIG p(*this);
    p *= f;
    return p;
  }
  TPointIG operator+(TPointIG const& o) const { return TPointIG(x + o.x, y + o.y); }
  TPointIG operator-(TPointIG const& o) const { return TPointIG(x - o.x, y - o.y); }
  bool operator==(TPointIG const& o) const { return x == o.x && y == o.y; }
  bool operator!=(TPointIG const& o) const { return !(*this == o); }

  double Length() const;
  // dx * dx + dy * dy, computed in 64 bits and saturated at INT32_MAX, so a far pair reads as far
  // rather than wrapping to a small or negative square.
  static int32_t Distance2(TPointIG const& a, TPointIG const& b);
  int32_t Distance2(TPointIG const& o) const { return Distance2(*this, o); }
  // The same square in doubles, without a limit; callers take the root themselves.
  static double Distance2Double(TPointIG const& a, TPointIG const& b);
  double Distance2Double(TPointIG const& o) const { return Distance2Double(*this, o); }

  int32_t x;
  int32_t y;
};

class QUORV_API TSizeIG {
 public:
  TSizeIG() : cx(0), cy(0) {}
  TSizeIG(int32_t w, int32_t h) : cx(w), cy(h) {}

  int32_t cx;
  int32_t cy;
};

// Left, top, right, bottom as in a Windows RECT; right and bottom are outside. Nothing keeps it
// normalised; `Normalize` does so on request.
class QUORV_API TRectIG {
 public:
  // Members left uninitialised, as a RECT on the stack; no caller relies on them.
  TRectIG() {}
  TRectIG(int32_t l, int32_t t, int32_t r, int32_t b) : left(l), top(t), right(r), bottom(b) {}
  // Spans the two corners.
  TRectIG(TPointIG const& a, TPointIG const& b);
  TRectIG(TPointIG const& p, TSizeIG const& s) : left(p.x), top(p.y), right(p.x + s.cx), bottom(p.y + s.cy) {}
  // Half-up truncation of each side; top from the double bottom and bottom from the double top, so
  // a y-up rectangle becomes a screen rectangle with the smaller y on top.
  explicit TRectIG(TRectIGd const& d);
  TRectIG(tagRECT const& r) : left(r.left), top(r.top), right(r.right), bottom(r.bottom) {}

  TRectIG& operator=(tagRECT const& r) {
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    return *this;
  }
  TRectIG& operator=(TRectIG const& r) = default;
  TRectIG(TRectIG const& r) = default;
  bool operator==(TRectIG const& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(TRectIG const& o) const { return !(*this == o); }

  TPointIG TopLeft() const { return TPointIG(left, top); }
  TPointIG TopRight() const { return TPointIG(right, top); }
  TPointIG BottomRight() const { return TPointIG(right, bottom); }
  TPointIG BottomLeft() const { return TPointIG(left, bottom); }
  TPointIG CenterLeft() const { return TPointIG(left, (top + bottom) / 2); }
  TPointIG CenterRight() const { return TPointIG(right, (top + bottom) / 2); }
  TPointIG CenterTop() const { return TPointIG((left + right) / 2, top); }
  TPointIG CenterBottom() const { return TPointIG((left + right) / 2, bottom); }
  TPointIG Centro() const { return TPointIG((left + right) / 2, (top + bottom) / 2); }
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }

  // left <= x < right and top <= y < bottom.
  bool Contains(TPointIG const& p) const { return left <= p.x && p.x < right && top <= p.y && p.y < bottom; }
  // The other lies inside, edges included.
  bool Contains(TRectIG const& o) const;
  // False only when the other lies wholly beyond one side; shared edges touch.
  bool Touches(TRectIG const& o) const;
  bool TouchesPs(int16_t l, int16_t t, int16_t r, int16_t b) const;
  // Height over width; 10000.0 for a zero width.
  double Aspect() const;
  // The centred square of the shorter side.
  TRectIG RectCuadradoInscrito() const;
  // The overlap into `out`. False at once when the x ranges miss (out.top and out.bottom untouched);
  // otherwise whether the y ranges meet. Zero-width or zero-height overlaps count as intersecting.
  bool Intersect(TRectIG const& o, TRectIG& out) const;
  // The overlap of a and b into `out`; true when it is not empty (positive width and height).
  static bool Intersect(TRectIG const& a, TRectIG const& b, TRectIG& out);

  void Inflate(int32_t dx, int32_t dy) {
    left -= dx;
    top -= dy;
    right += dx;
    bottom += dy;
  }
  void Desplaza(int32_t dx, int32_t dy) { Offset(dx, dy); }
  void Desplaza(TPointIG const& p) { Offset(p.x, p.y); }
  void Offset(int32_t dx, int32_t dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  TRectIG& operator+=(TSizeIG const& s) {
    Offset(s.cx, s.cy);
    return *this;
  }
  void Normalize();
  // Mirrors within a height h (bottom-up bitmaps).
  void FlipaY(int32_t h);
  void Crece_Incluyendo(TPointIG const& p);
  void Crece_Incluyendo(TRectIG const& o);
  // Grows to the other's aspect, centred. An aspect of 0 or less (an empty other) has no shape to
  // copy, so the rectangle stays as it is.
  void Crece_Copiando_Aspecto(TRectIG const& o);

  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;

 private:
  bool TouchesPs_(int32_t l, int32_t t, int32_t r, int32_t b) const;
};

static_assert(sizeof(TRectIG) == sizeof(tagRECT), "TRectIG keeps the RECT layout");
static_assert(sizeof(TPointIG) == sizeof(tagPOINT), "TPointIG keeps the POINT layout");

// Left (smallest x), right (largest x), top, bottom. In the map plane y grows upward and top holds the
// larger y (marked y-up); the operations marked y-down read screen coordinates, top the smaller y.
class QUORV_API TRectIGd {
 public:
  TRectIGd() : left(0.0), right(0.0), top(0.0), bottom(0.0) {}
  TRectIGd(double l, double r, double t, double b) : left(l), right(r), top(t), bottom(b) {}
  // Origin and size, y-up: bottom = o.y, top = o.y + s.y.
  TRectIGd(vector2D const& origin, vector2D const& size);

  // y-up.
  void FromPoints(vector2D const& p, vector2D const& q);
  // The smallest rectangle holding both rectangles (y-up).
  void Union(TRectIGd const& a, TRectIGd const& b);
  // The rectangle spanned by two points (y-up).
  void Union(vector2D const& p, vector2D const& q) { FromPoints(p, q); }
  // y-up: top grows by dy, bottom falls by dy.
  void Inflate(double dx, double dy);
  void IncludePoint(double x, double y);
  void IncludePointYDown(vector2D const& p);
  void IncludeCorners(TRectIGd const& o);
  // Edges inside.
  bool Contains(vector2D const& p) const { return left <= p.x && p.x <= right && bottom <= p.y && p.y <= top; }
  // Edges outside.
  bool ContainsF(vector2Df const& p) const { return left < p.x && p.x < right && bottom < p.y && p.y < top; }
  void Normalize();
  bool Intersect(TRectIGd const& o, TRectIGd& out) const;
  // Nearest rule, side for side (for a y-down rectangle).
  void ToRectIG(TRectIG& out) const;
  // With the flag clear (map reading) TopLeft and TopRight take top and BottomRight bottom; with the
  // flag set (screen reading) the other edge.
  vector2D TopLeft(bool pantalla = false) const { return vector2D(left, pantalla ? bottom : top); }
  vector2D TopRight(bool pantalla = false) const { return vector2D(right, pantalla ? bottom : top); }
  vector2D BottomRight(bool pantalla = false) const { return vector2D(right, pantalla ? top : bottom); }
  double Width() const { return right - left; }

  double left;
  double right;
  double top;
  double bottom;
};

// A quadrilateral is four corners in the order top-left, top-right, bottom-right, bottom-left.
QUORV_API void RectToQuad(TRectIG const& r, vector2D quad[4]);
// Nearest rule for each corner.
QUORV_API void QuadToRect(vector2D const quad[4], TRectIG& out);
QUORV_API void QuadToRectd(vector2D const quad[4], TRectIGd& out);

// A 2D polygon that owns its points.
class QUORV_API TPoligono2D : public Vector<vector2D> {
 public:
  TPoligono2D() : Vector<vector2D>(1000, 1000) {}
};

// The style names that user-editable style fields offer; the position is the stored style number, so
// the names stay as they are ("DOBLE BRIDGE" included). Each empties the list first.
QUORV_API void GetBrushStyleNames(Vector<DString>& lista);
QUORV_API void GetLineStyleNames(Vector<DString>& lista);
