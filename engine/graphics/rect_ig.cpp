/*
 * Geometry on integer points and rectangles and on rectangles of doubles, plus conversions to and
 * from four-corner quads and two lists of style names. Integer rectangles grow downward, with top
 * the smaller y; those of doubles mostly grow upward, with top the larger y, so the same field
 * takes a minimum in one type and a maximum in the other. Operations generally expect ordered
 * edges, which Normalize restores. Results are built field by field, and an output rectangle may
 * also be one of the inputs.
 */
#include "engine/graphics/rect_ig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/dstring.h"

int32_t TruncaMedioIG(double v) { return TruncaIG(v + 0.5); }
int32_t RedondeaIG(double v) { return TruncaIG(RoundNearest(v)); }

double TPointIG::Length() const {
  double const dx = x;
  double const dy = y;
  return std::sqrt(dx * dx + dy * dy);
}

int32_t TPointIG::Distance2(TPointIG const& a, TPointIG const& b) {
  // 46340 is the largest delta whose square fits; beyond it the answer saturates anyway, and the
  // early test keeps the products of 33-bit deltas from overflowing.
  int64_t const dx = std::llabs(static_cast<int64_t>(a.x) - b.x);
  int64_t const dy = std::llabs(static_cast<int64_t>(a.y) - b.y);
  if (dx > 46340 || dy > 46340) return INT32_MAX;
  int64_t const s = dx * dx + dy * dy;
  // Two deltas that pass the test can still exceed the range together: 40000 and 40000 give
  // 3200000000, which is answered as INT32_MAX.
  return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
}

// Subtracts in double, so distances that Distance2 would saturate keep their magnitude.
double TPointIG::Distance2Double(TPointIG const& a, TPointIG const& b) {
  double const dx = static_cast<double>(a.x) - b.x;
  double const dy = static_cast<double>(a.y) - b.y;
  return dx * dx + dy * dy;
}

TRectIG::TRectIG(TPointIG const& a, TPointIG const& b)
    : left(std::min(a.x, b.x)), top(std::min(a.y, b.y)), right(std::max(a.x, b.x)), bottom(std::max(a.y, b.y)) {}

// Top is taken from d.bottom because the y-up bottom is the smaller y; copying by name would give
// an inverted rectangle.
TRectIG::TRectIG(TRectIGd const& d)
    : left(TruncaMedioIG(d.left)),
      top(TruncaMedioIG(d.bottom)),
      right(TruncaMedioIG(d.right)),
      bottom(TruncaMedioIG(d.top)) {}

bool TRectIG::Contains(TRectIG const& o) const {
  // In doubles, as wide rectangles near the ends of the range are compared too.
  return static_cast<double>(left) <= o.left && static_cast<double>(o.right) <= right &&
         static_cast<double>(top) <= o.top && static_cast<double>(o.bottom) <= bottom;
}

bool TRectIG::Touches(TRectIG const& o) const { return TouchesPs_(o.left, o.top, o.right, o.bottom); }

bool TRectIG::TouchesPs(int16_t l, int16_t t, int16_t r, int16_t b) const { return TouchesPs_(l, t, r, b); }

// The corners l, t and r, b may come in any order, since a side rejects only when both lie beyond
// it. Against left 0 and right 10, l = 20 with r = 5 still touches, and so does a shared edge at
// 10. This rectangle itself must be ordered.
bool TRectIG::TouchesPs_(int32_t l, int32_t t, int32_t r, int32_t b) const {
  if (l < left && r < left) return false;
  if (l > right && r > right) return false;
  if (t < top && b < top) return false;
  if (t > bottom && b > bottom) return false;
  return true;
}

double TRectIG::Aspect() const {
  int64_t const w = static_cast<int64_t>(right) - left;
  // A zero width answers a large fixed ratio instead of dividing by zero.
  if (w == 0) return 10000.0;
  return static_cast<double>(static_cast<int64_t>(bottom) - top) / static_cast<double>(w);
}

// Halving drops the odd pixel: a shorter side of 7 gives h = 3 and a square 6 wide.
TRectIG TRectIG::RectCuadradoInscrito() const {
  int32_t const s = std::min(Width(), Height());
  TPointIG const c = Centro();
  int32_t const h = s / 2;
  return TRectIG(c.x - h, c.y - h, c.x + h, c.y + h);
}

// Edges count as inside: 0..10 and 10..20 give true with a zero-width result. When the columns are
// disjoint it returns before top and bottom are written, so out is usable only after true.
bool TRectIG::Intersect(TRectIG const& o, TRectIG& out) const {
  out.left = std::max(left, o.left);
  out.right = std::min(right, o.right);
  if (out.left > out.right) return false;
  out.top = std::max(top, o.top);
  out.bottom = std::min(bottom, o.bottom);
  return out.top <= out.bottom;
}

// Stricter than the member version: a mere shared edge answers false, though all four fields are
// written either way.
bool TRectIG::Intersect(TRectIG const& a, TRectIG const& b, TRectIG& out) {
  out.left = std::max(a.left, b.left);
  out.right = std::min(a.right, b.right);
  out.top = std::max(a.top, b.top);
  out.bottom = std::min(a.bottom, b.bottom);
  return out.left < out.right && out.top < out.bottom;
}

void TRectIG::Normalize() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}

// Each y becomes h - y and the edges trade places to stay ordered: with h = 100, 10..30 becomes
// 70..90. The temporary keeps the new top until the old one has been read.
void TRectIG::FlipaY(int32_t h) {
  int32_t const t = h - bottom;
  bottom = h - top;
  top = t;
}

void TRectIG::Crece_Incluyendo(TPointIG const& p) {
  left = std::min(left, p.x);
  right = std::max(right, p.x);
  top = std::min(top, p.y);
  bottom = std::max(bottom, p.y);
}

void TRectIG::Crece_Incluyendo(TRectIG const& o) {
  Crece_Incluyendo(o.TopLeft());
  Crece_Incluyendo(o.BottomRight());
}

// Widens or heightens about the centre, never shrinking for ordered edges, until height over width
// matches that of o.
void TRectIG::Crece_Copiando_Aspecto(TRectIG const& o) {
  double const a = o.Aspect();
  // A flat source has ratio 0, which would be a divisor below.
  if (!(a > 0.0)) return;
  double const b = Aspect();
  if (a < b && Height() > 0) {
    // Half the missing width goes to each side: a 100 by 100 rectangle taking ratio 0.5 needs
    // width 200, so d is 50.
    double const d = (Height() / a - Width()) * 0.5;
    left = TruncaIG(left - d);
    right = TruncaIG(right + d);
  } else if (a > b) {
    double const d = (Width() * a - Height()) * 0.5;
    top = TruncaIG(top - d);
    bottom = TruncaIG(bottom + d);
  }
}

TRectIGd::TRectIGd(vector2D const& origin, vector2D const& size)
    : left(origin.x), right(origin.x + size.x), top(origin.y + size.y), bottom(origin.y) {}

void TRectIGd::FromPoints(vector2D const& p, vector2D const& q) {
  left = std::min(p.x, q.x);
  right = std::max(p.x, q.x);
  top = std::max(p.y, q.y);
  bottom = std::min(p.y, q.y);
}

void TRectIGd::Union(TRectIGd const& a, TRectIGd const& b) {
  left = std::min(a.left, b.left);
  right = std::max(a.right, b.right);
  top = std::max(a.top, b.top);
  bottom = std::min(a.bottom, b.bottom);
}

void TRectIGd::Inflate(double dx, double dy) {
  left -= dx;
  right += dx;
  top += dy;
  bottom -= dy;
}

void TRectIGd::IncludePoint(double x, double y) {
  left = std::min(left, x);
  right = std::max(right, x);
  top = std::max(top, y);
  bottom = std::min(bottom, y);
}

void TRectIGd::IncludePointYDown(vector2D const& p) {
  left = std::min(left, p.x);
  right = std::max(right, p.x);
  top = std::min(top, p.y);
  bottom = std::max(bottom, p.y);
}

void TRectIGd::IncludeCorners(TRectIGd const& o) {
  vector2D const tl = o.TopLeft();
  vector2D const br = o.BottomRight();
  IncludePoint(tl.x, tl.y);
  IncludePoint(br.x, br.y);
}

void TRectIGd::Normalize() {
  if (left > right) std::swap(left, right);
  if (bottom > top) std::swap(bottom, top);
}

// Y-up counterpart of the integer member: the overlap's top is the lower of the two tops, and edge
// contact still counts.
bool TRectIGd::Intersect(TRectIGd const& o, TRectIGd& out) const {
  out.left = std::max(left, o.left);
  out.right = std::min(right, o.right);
  if (out.left > out.right) return false;
  out.top = std::min(top, o.top);
  out.bottom = std::max(bottom, o.bottom);
  return !(out.bottom > out.top);
}

// Copies edges by name without exchanging top and bottom, unlike the TRectIG constructor, so a
// y-up rectangle arrives with top greater than bottom.
void TRectIGd::ToRectIG(TRectIG& out) const {
  out.left = RedondeaIG(left);
  out.right = RedondeaIG(right);
  out.top = RedondeaIG(top);
  out.bottom = RedondeaIG(bottom);
}

void RectToQuad(TRectIG const& r, vector2D quad[4]) {
  quad[0] = vector2D(r.left, r.top);
  quad[1] = vector2D(r.right, r.top);
  quad[2] = vector2D(r.right, r.bottom);
  quad[3] = vector2D(r.left, r.bottom);
}

void QuadToRect(vector2D const quad[4], TRectIG& out) {
  TPointIG const p0(RedondeaIG(quad[0].x), RedondeaIG(quad[0].y));
  // Starting from a real corner keeps the origin out of the box unless the quad reaches it.
  out = TRectIG(p0.x, p0.y, p0.x, p0.y);
  for (int i = 0; i < 4; ++i) out.Crece_Incluyendo(TPointIG(RedondeaIG(quad[i].x), RedondeaIG(quad[i].y)));
}

void QuadToRectd(vector2D const quad[4], TRectIGd& out) {
  out = TRectIGd(quad[0].x, quad[0].x, quad[0].y, quad[0].y);
  for (int i = 1; i < 4; ++i) out.IncludePoint(quad[i].x, quad[i].y);
}

namespace {

// Reads exactly n entries, so each caller's count must change together with its table.
void Llena(Vector<DString>& lista, char const* const* nombres, int n) {
  lista.Clear(true);
  for (int i = 0; i < n; ++i) {
    DString nombre(nombres[i]);
    lista.Add(&nombre);
  }
}

}  // namespace

void GetBrushStyleNames(Vector<DString>& lista) {
  static char const* const kNombres[] = {"bsSolid", "bsClear"};
  Llena(lista, kNombres, 2);
}

void GetLineStyleNames(Vector<DString>& lista) {
  static char const* const kNombres[] = {"SOLID",  "DASH",        "DOT",        "DASHDOT",          "DASHDOTDOT",
                                         "NULL",   "DOUBLE",      "DOUBLE FAT", "DOUBLE ALTERNATE", "RAIL",
                                         "DOUBLE RAIL", "LINE WALL", "DOBLE BRIDGE"};
  Llena(lista, kNombres, 13);
}
