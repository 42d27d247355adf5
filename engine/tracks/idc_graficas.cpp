/*
 * Turns graph coordinates into pixels by one scale per axis plus a vertical offset, and draws from
 * the result. Single pen moves, polylines and polygons all convert through GraphToPixel, so they
 * truncate alike and meet on the same pixels.
 */
#include "engine/tracks/idc_graficas.h"

#include <memory>
#include <new>

bool IDCgraficas::GraphToScreen(vector2D const& g, vector2D& s) {
  s = vector2D(g.x * scale_x, g.y * scale_y + offset_y);
  return true;
}

bool IDCgraficas::GraphToPixel(vector2D const& g, TPointIG& p) {
  p = TPointIG(TruncaIG(g.x * scale_x), TruncaIG(g.y * scale_y + offset_y));
  return true;
}

bool IDCgraficas::PixelToGraph(TPointIG const& p, vector2D& g) {
  if (scale_x == 0.0f || scale_y == 0.0f) return false;
  // Undoes the scaling from whole pixels, so a round trip can lose the fraction: with scale_x 2, x
  // 3.7 gives pixel 7 and comes back as 3.5.
  g = vector2D(p.x / static_cast<double>(scale_x), (p.y - static_cast<double>(offset_y)) / scale_y);
  return true;
}

void IDCgraficas::MoveToGraph(double x, double y) {
  TPointIG p(0, 0);
  GraphToPixel(vector2D(x, y), p);
  MoveTo(p);
}

void IDCgraficas::LineToGraph(double x, double y) {
  TPointIG p(0, 0);
  GraphToPixel(vector2D(x, y), p);
  LineTo(p);
}

TPointIG* IDCgraficas::Pixeles(vector2D const* points, int n) {
  if (points == nullptr || n < 1) return nullptr;
  // The array belongs to the caller; both callers hold it in a unique_ptr until the drawing call
  // returns.
  TPointIG* pixeles = new (std::nothrow) TPointIG[static_cast<size_t>(n)];
  if (pixeles == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) GraphToPixel(points[i], pixeles[i]);
  return pixeles;
}

void IDCgraficas::PolylineWorld(vector2D const* points, int n, TColorIG const* colours, int width) {
  std::unique_ptr<TPointIG[]> const pixeles(Pixeles(points, n));
  if (pixeles) Polyline(pixeles.get(), n, colours, width, false);
}

void IDCgraficas::PolygonWorld(vector2D const* points, int n) {
  std::unique_ptr<TPointIG[]> const pixeles(Pixeles(points, n));
  if (pixeles) Polygon(pixeles.get(), n, false);
}
