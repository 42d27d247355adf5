/*
 * Turns lines, outlines, fills, circles, arrows and dimension lines into calls on the back end in
 * force. The compound shapes are built from the simpler ones, so a dimension line goes through
 * arrows to Line and Polygon, and the back end is chosen again at each of those calls. Pen, brush,
 * clip and raster mode live in fields of the context and are copied to the surface's rasterizer
 * when it is fetched, so a change shows from the next shape on. Circle points pass through a
 * shared point buffer that is filled first and then read back. Init_Over1 and Fin_Over1 push and
 * pop the paint surface and must be paired.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/graphics/idc.h"
#include "engine/graphics/idc_driver.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/linea_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// The geometric operations of the drawing context. Each picks its back end when called: OpenGL while
// active, else the attached rasterizer, else what the system's drawing layer would do, which here is
// the rasterizer bound to the current surface (RasterizadorGDI): filled shapes are outlined with the
// pen as the system outlines them, and the overlay combines pixels with NOT XOR.

namespace {

constexpr double kPi = 3.14159265358979323846;
// Composite line styles.
constexpr int kCasingMitad = 6;
// The core, drawn in the brush colour over the pen's stroke, is a quarter of the width.
constexpr int kCasingCuarto = 7;
// A core of half the width, then dashes along the line in the pen's colour.
constexpr int kCasingGuiones = 8;
// A stroke of a third of the width with ticks crossing it on both sides.
constexpr int kTercioTicks = 9;
// A core of half the width, with ticks crossing the line on both sides.
constexpr int kCasingTicks = 10;
// As kTercioTicks, but the ticks stand on one side of the line.
constexpr int kTercioTicksLado = 11;
// Caps the marks on one segment: beyond it the marks spread further apart, so a very long segment
// costs no more than 100 strokes.
constexpr int kMaxMarcasSegmento = 100;
constexpr int kPasoMinimoMarcas = 20;
// A radius beyond this has no circle of points a 32-bit pixel space could hold.
constexpr double kRadioMaximo = 1 << 28;
// Half of a pixel less than this is no line (the dimension line's normal).
constexpr double kNormalMinima = 0.1;

int Abs(int v) { return v < 0 ? -v : v; }

// What a circle of radius r about c means for the clip: 0 draw it, 1 nothing of it can show, 2 it
// covers the whole clip.
int CasoCirculo(TPointIG const& c, double r, TRectIG const& clip) {
  // Written as a negation so that a NaN radius is rejected together with the negative ones.
  if (!(r >= 0.0)) return 1;
  // The distance from the centre to the farthest corner of the clip decides whether the circle
  // swallows it. For a clip of 0..100 both ways and a centre at (50, 50) it is about 70.7, so
  // radius 71 gives 2 and radius 70 gives 0.
  double lejos = 0.0;
  for (int x : {clip.left, clip.right}) {
    for (int y : {clip.top, clip.bottom}) lejos = std::max(lejos, std::hypot(double(x) - c.x, double(y) - c.y));
  }
  if (lejos < r) return 2;
  // Covering is tested first, so a huge circle that contains the clip still gives 2 and can be
  // filled.
  return r >= kRadioMaximo ? 1 : 0;
}

}  // namespace

// ---- The surface's own drawing ----

TRasterizerZKV16* IDC::RasterizadorGDI() {
  // An attached rasterizer is returned untouched: the pen, clip and raster mode set up below are
  // for the surface's own rasterizer.
  if (rasterizer != nullptr) return rasterizer;
  // Only 16-bit surfaces whose rows hold whole pixels can be drawn on; rows may run upward (a
  // bottom-up bitmap's surface), which the rasterizer follows through its stride.
  if (hdc == nullptr || hdc->pixels == nullptr || hdc->bpp != 16 || hdc->width < 1 || hdc->height < 1 ||
      hdc->stride % 2 != 0 || std::abs(hdc->stride) < 2 * hdc->width)
    return nullptr;
  // Made on first use and kept, so later calls rebind it only when the surface's pixels, size or
  // stride differ.
  if (gdi_raster_ == nullptr) gdi_raster_ = std::make_unique<TRasterizerZKV16s>();
  TRasterizerZKV16s& r = *gdi_raster_;
  if (r.pixels != hdc->pixels || r.width != hdc->width || r.height != hdc->height ||
      r.stride != hdc->stride / 2) {
    r.SetBuffer(hdc->width, hdc->height, 565, static_cast<uint16_t*>(hdc->pixels));
    // The surface counts its stride in bytes and the rasterizer in 16-bit pixels, so 640 bytes
    // become 320. It is set after SetBuffer, which is given no stride and so cannot know about
    // padded or upward rows.
    r.stride = hdc->stride / 2;
  }
  // The clip is applied on each fetch because the same rasterizer serves successive surfaces and
  // clips.
  if (clip_gdi_activo_) {
    r.SelectClipRect(clip_gdi_);
  } else {
    r.Fin_SelectClipRgn();
  }
  // The surface's pen: the one selected, else the system's default black pen of one pixel.
  r.SetPen(TColorIG(pen_color < 0 ? 0u : static_cast<uint32_t>(pen_color)));
  r.SetPenWidth(pen_width < 1 ? 1 : pen_width);
  r.SetPenStyle(pen_style < 0 ? 0 : pen_style);
  // While the overlay is open rop2_ is 1, so shapes drawn through this rasterizer combine with the
  // pixels instead of replacing them.
  r.raster_op = rop2_ != 0 ? TRasterizerZKV16::kRopNotXor : TRasterizerZKV16::kRopCopia;
  return &r;
}

// Copies the points into the context's 3D buffer with z at 0. A null result means there was no
// buffer, and the callers then skip the driver call.
vector3D* IDC::Puntos3D(TPointIG const* pts, int n) {
  vector3D* v = SetBufferPointsW(n);
  if (v == nullptr) return nullptr;
  for (int i = 0; i < n; ++i) v[i] = vector3D(pts[i].x, pts[i].y, 0.0);
  return v;
}

// ---- Lines and positions ----

void IDC::LineTo(TPointIG const& p) {
  TPointIG const desde(pen_pos_x, pen_pos_y);
  if (OpenGLActivo()) {
    driver->DrawLine3D(vector3D(desde.x, desde.y, 0.0), vector3D(p.x, p.y, 0.0));
  } else if (rasterizer != nullptr) {
    rasterizer->DrawLine(desde, p, 0);
  } else {
    TPointIG const dos[2] = {p, desde};
    PolylineDIR(dos, 2, nullptr, false);
  }
  // Runs whichever back end drew, so that a chain of LineTo calls continues from here.
  MoveTo(p);
}

void IDC::Line(int x1, int y1, int x2, int y2) {
  TPointIG const dos[2] = {TPointIG(x1, y1), TPointIG(x2, y2)};
  if (OpenGLActivo()) {
    driver->DrawLine3D(vector3D(x1, y1, 0.0), vector3D(x2, y2, 0.0));
  } else if (rasterizer != nullptr) {
    rasterizer->DrawLine(dos[0], dos[1], 0);
  } else {
    PolylineDIR(dos, 2, nullptr, false);
  }
}

// startCap has a meaning on the attached rasterizer alone; the other back ends draw a plain
// two-point polyline.
void IDC::Line(TPointIG const& p1, TPointIG const& p2, int startCap) {
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->DrawLine(p1, p2, startCap);
    MoveTo(p2);
    return;
  }
  TPointIG const dos[2] = {p1, p2};
  PolylineDIR(dos, 2, nullptr, false);
}

void IDC::Line(vector2D const& p1, vector2D const& p2) {
  if (rasterizer != nullptr && !OpenGLActivo()) {
    Line(TPointIG(p1), TPointIG(p2), 0);
    return;
  }
  Line(TruncaIG(p1.x), TruncaIG(p1.y), TruncaIG(p2.x), TruncaIG(p2.y));
}

// Blending needs the attached rasterizer; with OpenGL active or on a bare surface nothing is
// drawn.
void IDC::LineAlpha(int x1, int y1, int x2, int y2, int alpha) {
  if (OpenGLActivo() || rasterizer == nullptr) return;
  rasterizer->LineAlpha(TPointIG(x1, y1), TPointIG(x2, y2), alpha);
}

// This position is separate from the one MoveTo keeps and holds doubles, so a chain of LineTo16
// calls does not build up rounding from point to point.
void IDC::MoveTo16(vector2D const& p) {
  pen_x16 = p.x;
  pen_y16 = p.y;
}
void IDC::MoveTo16(TPointIG const& p) { MoveTo16(vector2D(p.x, p.y)); }
void IDC::MoveTo16(int x, int y) { MoveTo16(vector2D(x, y)); }

void IDC::LineTo16(vector2D const& p) {
  Line(vector2D(pen_x16, pen_y16), p);
  MoveTo16(p);
}
void IDC::LineTo16(TPointIG const& p) { LineTo16(vector2D(p.x, p.y)); }
void IDC::LineTo16(int x, int y) { LineTo16(vector2D(x, y)); }

// ---- Polylines and polygons ----

void IDC::PolylineDIR(TPointIG const* pts, int n, TColorIG const* colours, bool antialias) {
  if (pts == nullptr || n < 2) return;
  if (OpenGLActivo()) {
    if (vector3D const* v = Puntos3D(pts, n)) driver->DrawPolyline3D(v, n);
    return;
  }
  if (rasterizer != nullptr) {
    if (colours != nullptr) {
      // SetPen is kept from disturbing the composite style, which is put back right after the
      // call.
      int const compuesto = composite_style;
      SetPen(colours[0], pen_width, pen_style < 0 ? 0 : pen_style);
      composite_style = compuesto;
    }
    // Colours given per point take precedence over smoothing: with both asked for, the plain
    // coloured polyline is drawn.
    if (antialias && colours == nullptr) {
      rasterizer->PolylineAA(pts, n);
    } else {
      rasterizer->Polyline(pts, n, colours);
    }
    return;
  }
  if (TRasterizerZKV16* r = RasterizadorGDI()) r->Polyline(pts, n, nullptr);
}

// Puts the dashes or ticks of a composite style on a polyline already stroked. It leaves its own
// pen selected, so Polyline selects the painter's pen again afterwards.
void IDC::Decoracion(TPointIG const* pts, int n, int style, int w, TColorIG const& pen) {
  // For a width of 12 the dashes are 8 thick and the ticks 3.
  int const d = style == kCasingGuiones ? static_cast<int>(w * 2.0 / 3.0) : w / 4;
  int const paso = std::max(w, kPasoMinimoMarcas);
  SetPen(pen, d, 0);
  for (int i = 0; i + 1 < n; ++i) {
    int const dx = pts[i + 1].x - pts[i].x;
    int const dy = pts[i + 1].y - pts[i].y;
    // The test is made per axis, so a short diagonal goes without marks even when its length
    // passes the step: with a step of 20, a segment of 15 by 15 is about 21 long and is skipped.
    if (!(Abs(dx) > paso || Abs(dy) > paso)) continue;
    double const largo = std::hypot(double(dx), double(dy));
    // The count is rounded down and the marks then spread evenly over the segment. A horizontal
    // segment of 110 with width 12 has a step of 20, gives 5 marks and sets them 22 apart.
    int const cuenta = std::min(static_cast<int>(largo / paso), kMaxMarcasSegmento);
    if (cuenta < 1) continue;
    vector2D const s(double(dx) / cuenta, double(dy) / cuenta);
    // Perpendicular to the segment and w long, so a tick across both sides measures 2w. Here largo
    // cannot be zero, since one axis exceeds the step.
    vector2D const normal = vector2D(dy, -dx) * (w / largo);
    vector2D const origen(pts[i].x, pts[i].y);
    // The end point gets no mark of its own; where another marked segment follows, that one starts
    // with a mark there.
    for (int k = 0; k < cuenta; ++k) {
      vector2D const c = origen + s * k;
      if (style == kCasingGuiones) {
        // Odd marks draw the stretch behind them, which alternates dash and gap: with marks 22
        // apart, the dashes run from 0 to 22 and from 44 to 66.
        if (k % 2 == 1) Line(c - s, c);
      } else if (style == kTercioTicksLado) {
        Line(c, c - normal);
      } else {
        Line(c + normal, c - normal);
      }
    }
  }
}

// Composite styles are painted in layers, each a full pass over the points: the wide stroke, the
// core on top, then the marks. A casing narrower than 3 has no room for a core and is drawn as a
// plain line.
void IDC::Polyline(TPointIG const* pts, int n, TColorIG const* colours, int width, bool antialias) {
  if (pts == nullptr || n < 2) return;
  int const estilo = composite_style;
  int const w = width;
  bool const casing = estilo == kCasingMitad || estilo == kCasingCuarto || estilo == kCasingGuiones ||
                      estilo == kCasingTicks;
  if (estilo == kTercioTicks || estilo == kTercioTicksLado || (casing && w >= 3)) {
    // Pen and brush are noted before the first SetPen, because the layers replace the pen and the
    // last step needs it back.
    TColorIG const pen(static_cast<uint32_t>(pen_color));
    TColorIG const brocha(static_cast<uint32_t>(brush_color));
    int const ancho_pen = pen_width;
    if (!casing) {
      pen_color = -1;
      SetPen(pen, w / 3, 0);
      PolylineDIR(pts, n, nullptr, antialias);
    } else {
      PolylineDIR(pts, n, nullptr, antialias);
      // For kCasingMitad the core grows with the width but leaves at most 3 of it uncovered: width
      // 10 gives 7, width 4 gives 2. The other styles take a quarter or a half.
      int const nucleo = estilo == kCasingMitad ? std::max(w / 2, w - 3) : estilo == kCasingCuarto ? w / 4 : w / 2;
      SetPen(brocha, nucleo, 0);
      PolylineDIR(pts, n, nullptr, antialias);
    }
    if (estilo != kCasingMitad && estilo != kCasingCuarto) Decoracion(pts, n, estilo, w, pen);
    // The painter's pen comes back with its style, so the next polyline draws the same way.
    SetPen(pen, ancho_pen, 0);
    composite_style = estilo;
    return;
  }
  // Without a rasterizer the colours are applied one segment at a time: colours[i] paints the
  // segment that ends at pts[i], so colours[0] is not used here. The last colour stays selected in
  // the pen.
  if (colours != nullptr && rasterizer == nullptr) {
    MoveTo(pts[0]);
    for (int i = 1; i < n; ++i) {
      SetPen(colours[i], width, 0);
      LineTo(pts[i]);
    }
    return;
  }
  PolylineDIR(pts, n, colours, antialias);
}

void IDC::PolyPolyline(TPointIG const* pts, int const* counts, int rings) {
  if (pts == nullptr || counts == nullptr) return;
  for (int i = 0; i < rings; ++i) {
    // The rings lie one after another in pts, so after a negative count the start of the next ring
    // is unknown and drawing stops.
    if (counts[i] < 0) return;
    Polyline(pts, counts[i], nullptr, 1, false);
    pts += counts[i];
  }
}

namespace {

// The fill of the system's brush on a rasterizer: the brush's colour and pattern, white when none
// was selected (the surface's default brush).
void BrochaGDI(TRasterizerZKV16& r, int32_t color, TObjetoGDI const* brocha) {
  r.SetBrush(TColorIG(color < 0 ? 0xFFFFFFu : static_cast<uint32_t>(color)));
  r.pattern_index = static_cast<uint8_t>(brocha != nullptr ? IDC::PatronDeEstilo(brocha->style) : 1);
}

// The closed outline of a ring with the pen.
void Contorno(TRasterizerZKV16& r, TPointIG const* pts, int n) {
  if (n < 2) return;
  // The modulo joins the last point to the first: with 4 points, i = 3 draws from point 3 to point
  // 0.
  for (int i = 0; i < n; ++i) r.DrawLine(pts[i], pts[(i + 1) % n], 0);
}

}  // namespace

// Returns 0 for a missing or empty list. The attached rasterizer reports its own result; the other
// paths return 1 even if no surface could be drawn on.
int IDC::Polygon(TPointIG const* pts, int n, bool antialias) {
  if (pts == nullptr || n < 1) return 0;
  if (polygon_switch == kPoligonosContorno) {
    Polyline(pts, n, nullptr, 1, false);
    // Two points already make the whole line, so the closing edge is added from three points up.
    if (n > 2) Line(pts[n - 1], pts[0]);
    return 1;
  }
  if (OpenGLActivo()) {
    if (vector3D const* v = Puntos3D(pts, n)) driver->DrawPolygon3D(v, n, 0);
    return 1;
  }
  if (rasterizer != nullptr) {
    if (antialias) return rasterizer->PolygonAA(pts, n, rasterizer->fill_value) ? 1 : 0;
    return rasterizer->FillPolygon(pts, n, rasterizer->fill_value, false, 0);
  }
  if (TRasterizerZKV16* r = RasterizadorGDI()) {
    BrochaGDI(*r, brush_color, borrowed_brush);
    r->FillPolygon(pts, n, r->fill_value, false, 0);
    Contorno(*r, pts, n);
  }
  return 1;
}

void IDC::PolyPolygon(TPointIG const* pts, int const* counts, int rings) {
  if (pts == nullptr || counts == nullptr) return;
  // Tested before the back ends, so outlines are drawn under OpenGL too, where filled rings are
  // not.
  if (polygon_switch == kPoligonosContorno) {
    for (int i = 0; i < rings && counts[i] >= 0; ++i) {
      Polygon(pts, counts[i], false);
      pts += counts[i];
    }
    return;
  }
  if (OpenGLActivo()) return;
  if (rasterizer != nullptr) {
    // The rings go in a single call, since filling them one by one would paint over the holes.
    rasterizer->PolyPolygon(pts, counts, rings, rasterizer->fill_value, 255);
    return;
  }
  // The system would paint each inner ring in white over the first; the holes stay holes here.
  TRasterizerZKV16* r = RasterizadorGDI();
  if (r == nullptr) return;
  BrochaGDI(*r, brush_color, borrowed_brush);
  r->PolyPolygon(pts, counts, rings, r->fill_value, 255);
  for (int i = 0; i < rings && counts[i] >= 0; ++i) {
    Contorno(*r, pts, counts[i]);
    pts += counts[i];
  }
}

void IDC::AlphaBlend_Polygon_i(TPointIG const* pts, int n, int alpha) {
  if (OpenGLActivo() || rasterizer == nullptr) return;
  // The low three bits of alpha are dropped, so 255 is passed as 248 and values from 0 to 7 as 0.
  rasterizer->FillPolygon(pts, n, rasterizer->fill_value, false, alpha & ~7);
}

void IDC::AlphaBlend_PolyPolygon_i(TPointIG const* pts, int const* counts, int rings, int alpha) {
  if (OpenGLActivo() || rasterizer == nullptr) return;
  rasterizer->PolyPolygon(pts, counts, rings, rasterizer->fill_value, alpha);
}

// The attached rasterizer draws the true shape. Elsewhere it is suggested by three strokes from
// p1: one to p2 and two that spread to either side of it.
void IDC::LineTrapezoid(TPointIG const& p1, int w1, TPointIG const& p2, int w2, bool antialias) {
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->LineTrapezoid(p1, w1, p2, w2, 0x10000, antialias);
    return;
  }
  TPointIG const recta[2] = {p1, p2};
  Polyline(recta, 2, nullptr, w1, false);
  // Equal points give no direction to spread in, so the centre stroke is all there is.
  if (p1 == p2) return;
  double const a = std::atan2(double(p2.y - p1.y), double(p2.x - p1.x)) + kPi / 2;
  // Half the growth in width, measured along the normal. From (0, 0) with width 4 to (100, 0) with
  // width 10, h is 3 and the outer strokes end at (100, 3) and (100, -3).
  int const h = (w2 - w1) / 2;
  double const ox = h * std::cos(a);
  double const oy = h * std::sin(a);
  TPointIG const mas[2] = {p1, TPointIG(TruncaIG(p2.x + ox), TruncaIG(p2.y + oy))};
  TPointIG const menos[2] = {p1, TPointIG(TruncaIG(p2.x - ox), TruncaIG(p2.y - oy))};
  Polyline(mas, 2, nullptr, w1, antialias);
  Polyline(menos, 2, nullptr, w1, antialias);
}

void IDC::PolylineTrapz(TPointIG const* pts, int const* widths, int n, bool antialias, int scale) {
  if (pts == nullptr || widths == nullptr) return;
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->PolylineTrapz(pts, widths, n, scale, antialias);
    return;
  }
  // widths holds one entry per point, so neighbouring segments meet with the same width. The scale
  // is used by the rasterizer alone.
  for (int i = 0; i + 1 < n; ++i) LineTrapezoid(pts[i], widths[i], pts[i + 1], widths[i + 1], antialias);
}

// ---- Rectangles and fills ----

namespace {

// The four corners of a rectangle as 16-bit vertices of a triangle fan, clamped to the 16-bit range.
void Esquinas16(TRectIG const& r, int16_t v[12]) {
  // Without the clamp the cast would wrap: 40000 would become -25536 and throw the corner to the
  // other side.
  auto c = [](int x) { return static_cast<int16_t>(std::clamp(x, -32768, 32767)); };
  int const xs[4] = {r.left, r.right, r.right, r.left};
  int const ys[4] = {r.top, r.top, r.bottom, r.bottom};
  for (int i = 0; i < 4; ++i) {
    v[3 * i] = c(xs[i]);
    v[3 * i + 1] = c(ys[i]);
    v[3 * i + 2] = 0;
  }
}

// The outline the system draws inside a rectangle: its last column and row are right - 1, bottom - 1.
void ContornoRect(TRasterizerZKV16& r, TRectIG const& rc) {
  if (rc.right <= rc.left || rc.bottom <= rc.top) return;
  // A rectangle from (0, 0) to (10, 10) is outlined through (9, 9), which keeps the pen's path
  // within the filled pixels.
  TPointIG const p[4] = {TPointIG(rc.left, rc.top), TPointIG(rc.right - 1, rc.top), TPointIG(rc.right - 1, rc.bottom - 1),
                         TPointIG(rc.left, rc.bottom - 1)};
  Contorno(r, p, 4);
}

}  // namespace

void IDC::Rectangle(TRectIG const& r) {
  if (OpenGLActivo()) {
    int16_t v[12];
    Esquinas16(r, v);
    driver->DrawShortArray(v, nullptr, 4, IDCDriver::kTriangleFan);
    return;
  }
  if (rasterizer != nullptr) {
    rasterizer->FillRect(r);
    return;
  }
  if (TRasterizerZKV16* g = RasterizadorGDI()) {
    BrochaGDI(*g, brush_color, borrowed_brush);
    g->FillRect(r);
    ContornoRect(*g, r);
  }
}

void IDC::Rectangle(TPointIG const& a, TPointIG const& b) {
  // Sorts the coordinates, so the two points may be any pair of opposite corners.
  Rectangle(TRectIG(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)));
}

void IDC::RectangleA(TRectIG const& r, int alpha) {
  if (OpenGLActivo()) {
    driver->SetBlend(true);
    // The alpha takes the top byte over the brush's 24-bit colour: alpha 128 with 0x102030 gives
    // 0x80102030. Just the low 8 bits of alpha are kept, so 256 would count as 0.
    uint32_t const c = (static_cast<uint32_t>(brush_color) & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha & 0xFF) << 24);
    driver->SetColor(TColorIG(c));
    int16_t v[12];
    Esquinas16(r, v);
    driver->DrawShortArray(v, nullptr, 4, IDCDriver::kTriangleFan);
    // Blending is switched off again so that the shapes that follow are drawn opaque.
    driver->SetBlend(false);
    return;
  }
  if (rasterizer != nullptr) rasterizer->RectangleA(r, alpha);
}

// The path runs through right and bottom themselves, not one pixel inside as ContornoRect does,
// and leaves the pen position at the top left corner.
void IDC::Rectangle_Vacio(TRectIG const& r) {
  MoveTo(r.left, r.top);
  LineTo(r.right, r.top);
  LineTo(r.right, r.bottom);
  LineTo(r.left, r.bottom);
  LineTo(r.left, r.top);
}

void IDC::Rectangle_Arrodonit(TRectIG const& r, int radius) {
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->Rectangle_Arrodonit(r, radius);
    return;
  }
  if (TRasterizerZKV16* g = RasterizadorGDI()) {
    BrochaGDI(*g, brush_color, borrowed_brush);
    g->Rectangle_Arrodonit(r, radius);
    g->Rectangle_Arrodonit_Vacio(r, radius);
  }
}

void IDC::Rectangle_Arrodonit_Vacio(TRectIG const& r, int radius) {
  if (OpenGLActivo()) {
    Rectangle_Vacio(r);
    return;
  }
  if (TRasterizerZKV16* g = RasterizadorGDI()) g->Rectangle_Arrodonit_Vacio(r, radius);
}

void IDC::RectangleGradient(TRectIG const& r, bool direction, TColorIG& c1, TColorIG& c2) {
  if (OpenGLActivo()) {
    int16_t v[12];
    Esquinas16(r, v);
    // The corners go round from the top left, so c1 lies along the top edge and c2 along the
    // bottom.
    TColorIG const colores[4] = {c1, c1, c2, c2};
    driver->DrawShortArray(v, colores, 4, IDCDriver::kTriangleFan);
    return;
  }
  if (rasterizer != nullptr) rasterizer->RectangleGradient(r, direction ? 1 : 0, c1, c2);
}

void IDC::Clear(TColorIG const& c) {
  if (OpenGLActivo()) {
    driver->Clear(c);
  } else if (rasterizer != nullptr) {
    // A frame drawn into part of a larger surface (the map inside a page) clears its clip only, as
    // the system's rectangle fill does: the rest of the surface belongs to others.
    TRectIG const& k = rasterizer->clip;
    int const w = rasterizer->width, h = rasterizer->height;
    if (k.left <= 0 && k.top <= 0 && k.right >= w && k.bottom >= h) {
      rasterizer->Clear(c);
    } else if (rasterizer->pixels != nullptr) {
      // The clip may reach past the surface, so it is cut to the surface before pixels are written
      // directly; an empty overlap writes nothing.
      int const l = std::max(0, k.left), r = std::min(w, k.right);
      int const t = std::max(0, k.top), b = std::min(h, k.bottom);
      uint16_t const value = Color565(c);
      for (int y = t; y < b && l < r; ++y) {
        std::fill_n(rasterizer->pixels + static_cast<size_t>(y) * rasterizer->stride + l, r - l, value);
      }
    }
  } else {
    Borra_Fondo(c);
  }
}

void IDC::Borra_Fondo(TColorIG const& c) {
  SetBrush(c, 0);
  // The pen takes the same colour because Rectangle outlines on a bare surface, and another pen
  // would leave a frame. Both pen and brush stay changed afterwards.
  SetPen(c, 1, 0);
  Rectangle(GetClientRect());
}

// ---- Circles, pixels, marks ----

int IDC::SetBufferPointsCircle(TPointIG const& c, int r) {
  // Larger circles get more sides so the corners stay hard to see. Radius 100 uses 32 sides and
  // returns 33 points, the first being repeated to close the ring.
  int const segmentos = r < 16 ? 16 : r <= 300 ? 32 : r <= 600 ? 128 : 256;
  TPointIG* p = SetBufferPoints(segmentos + 1);
  if (p == nullptr) return 0;
  for (int i = 0; i < segmentos; ++i) {
    double const a = 2.0 * kPi * i / segmentos;
    p[i] = TPointIG(c.x + TruncaIG(r * std::cos(a)), c.y + TruncaIG(r * std::sin(a)));
  }
  p[segmentos] = p[0];
  return segmentos + 1;
}

void IDC::Circle(TPointIG const& c, float r) {
  TRectIG const clip = rasterizer != nullptr ? *rasterizer->active_clip : GetClientRect();
  // A circle around the whole view shows none of its outline; one beyond the pixel space has none.
  if (!OpenGLActivo() && CasoCirculo(c, r, clip) != 0) return;
  // OpenGL skips the clip test, so the radius limit is checked here; the negated form also turns
  // away NaN.
  if (OpenGLActivo() && !(r < kRadioMaximo)) return;
  int const radio = TruncaIG(r);
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->CircleOutline(c, radio);
    return;
  }
  int const n = SetBufferPointsCircle(c, radio);
  PolylineDIR(SetBufferPoints(0), n, nullptr, false);
}

void IDC::CircleSolid(TPointIG const& c, float r) {
  if (!(r > 1.0f)) return;
  if (!OpenGLActivo()) {
    TRectIG const clip = rasterizer != nullptr ? *rasterizer->active_clip : GetClientRect();
    int const caso = CasoCirculo(c, r, clip);
    if (caso == 1) return;
    // When the circle covers the clip, filling the clip rectangle gives the same interior without
    // working out a huge circle.
    if (caso == 2) {
      Rectangle(clip);
      return;
    }
  } else if (!(r < kRadioMaximo)) {
    return;
  }
  int const radio = TruncaIG(r);
  if (rasterizer != nullptr && !OpenGLActivo()) {
    rasterizer->FilledCircle(c, radio);
    return;
  }
  int const n = SetBufferPointsCircle(c, radio);
  Polygon(SetBufferPoints(0), n, false);
}

void IDC::SetPixel(TPointIG const& p, TColorIG const& c) {
  if (OpenGLActivo()) {
    driver->DrawPoint(vector3D(p.x, p.y, 0.0), c);
  } else if (TRasterizerZKV16* r = RasterizadorGDI()) {
    r->SetPixel(p, Color565(c));
  }
}

// Alpha is honoured by OpenGL and the attached rasterizer; on a bare surface the pixel is simply
// replaced.
void IDC::SetPixel(int x, int y, TColorIG const& c, int alpha) {
  if (OpenGLActivo()) {
    driver->DrawPointAlpha(vector3D(x, y, 0.0), c, alpha);
  } else if (rasterizer != nullptr) {
    rasterizer->SetPixelAlpha(TPointIG(x, y), Color565(c), std::clamp(alpha, 0, 255));
  } else if (TRasterizerZKV16* r = RasterizadorGDI()) {
    r->SetPixel(TPointIG(x, y), Color565(c));
  }
}

TColorIG IDC::GetPixel(TPointIG const& p) {
  // Nothing is read back from OpenGL: the caller gets a default colour, as it does when there is
  // no surface to read.
  if (OpenGLActivo()) return TColorIG();
  if (TRasterizerZKV16* r = RasterizadorGDI()) return r->GetPixel(p);
  return TColorIG();
}

void IDC::Cruz(TPointIG const& c, int half) {
  Line(c.x - half, c.y, c.x + half, c.y);
  Line(c.x, c.y - half, c.x, c.y + half);
}

void IDC::Flecha(TPointIG const& from, TPointIG const& to, int size, int, bool filled, int mode, int extra,
                 float angle) {
  if (mode == 0) Line(from, to, 0);
  // Scaled after the shaft is drawn, so the driver's pixel scale affects the head and its tail but
  // not the shaft.
  if (OpenGLActivo()) size = TruncaIG(size * driver->PixelScale());
  int const dx = to.x - from.x;
  int const dy = to.y - from.y;
  // Without a direction there is no head to draw.
  if (dx == 0 && dy == 0) return;
  double const a = std::atan2(double(dy), double(dx));
  double const ca = std::cos(a);
  double const sa = std::sin(a);
  TPointIG tip = to;
  if (mode != 0) {
    // Mode 1 centres the head on the shaft. With a length of 100 and size 20, b is 40, so the tip
    // lies 60 from the start and the head reaches back to about 40.
    double const b = mode == 1 ? (std::hypot(double(dx), double(dy)) - size) * 0.5 : -(size / 2);
    tip = TPointIG(TruncaIG(to.x - ca * b), TruncaIG(to.y - sa * b));
    if (extra > 0) {
      double const largo = std::min(double(size + extra), b);
      Line(tip, TPointIG(TruncaIG(tip.x - largo * ca), TruncaIG(tip.y - largo * sa)), 0);
    }
  }
  float const fa = static_cast<float>(a);
  float const fs = static_cast<float>(size);
  // The two back corners lie size away from the tip, turned by angle to either side of the shaft.
  // With size 10 and angle 0.25 they are about 9.7 behind the tip and 2.5 off the axis.
  TPointIG const c1(TruncaIG(tip.x - fs * std::cos(fa + angle)), TruncaIG(tip.y - fs * std::sin(fa + angle)));
  TPointIG const c2(TruncaIG(tip.x - fs * std::cos(fa - angle)), TruncaIG(tip.y - fs * std::sin(fa - angle)));
  if (!filled) {
    MoveTo(tip);
    LineTo(c1);
    MoveTo(tip);
    LineTo(c2);
    return;
  }
  TPointIG const cabeza[3] = {tip, c1, c2};
  Polygon(cabeza, 3, false);
}

void IDC::DobleFlecha(TPointIG const& a, TPointIG const& b, int size, int k, bool filled) {
  // Radians: about 14 degrees to each side of the shaft.
  constexpr float kSemiangulo = 0.25f;
  Flecha(a, b, size, k, filled, 0, -1, kSemiangulo);
  Flecha(b, a, size, k, filled, 0, -1, kSemiangulo);
}

void IDC::CotaLineal(TPointIG const& p1, TPointIG const& p2, int arrowSize, int k, bool filled, char const* text,
                     int offset, bool side) {
  // The segment turned a quarter: from (0, 0) to (100, 0) it is (0, -100). With an offset of 20
  // the dimension line is moved by (0, -20), or by (0, 20) when side is false.
  vector2D n(p2.y - p1.y, -(p2.x - p1.x));
  double const largo = n.Length();
  // Points this close have no usable normal, and the division by largo below needs a length above
  // zero.
  if (largo <= kNormalMinima) return;
  TPointIG normal(TruncaIG(n.x * offset / largo), TruncaIG(n.y * offset / largo));
  if (!side) normal = TPointIG(-normal.x, -normal.y);
  TPointIG const a(p1.x + normal.x, p1.y + normal.y);
  TPointIG const b(p2.x + normal.x, p2.y + normal.y);
  DobleFlecha(a, b, arrowSize, k, filled);
  Line(p1, a, 0);
  Line(p2, b, 0);
  // The text hangs from the middle of the moved line by its bottom centre. This alignment stays
  // selected after the call.
  SetTextAlign(TA_BOTTOM | TA_CENTER);
  TextOut(TPointIG(vector2D((a.x + b.x) * 0.5, (a.y + b.y) * 0.5)), text, 0);
}

// ---- Clipping ----

void IDC::SelectClipRect(TRectIG const& r) {
  if (OpenGLActivo()) {
    driver->SetClipRect(TRectIGd(r.left, r.right, r.top, r.bottom));
    return;
  }
  if (rasterizer != nullptr) rasterizer->SelectClipRect(r);
  // Recorded even when a rasterizer is attached, so that RasterizadorGDI applies the same clip
  // once it draws on the surface itself.
  clip_gdi_ = r;
  clip_gdi_activo_ = true;
}

void IDC::SelectClipRgn(TRegionIG& region) {
  TRectIG const* r = region.Handle();
  if (r == nullptr) {
    clip_gdi_activo_ = false;
    return;
  }
  clip_gdi_ = *r;
  clip_gdi_activo_ = true;
  // The rasterizer draws on the surface's pixels, so the surface's clip holds for it too.
  if (rasterizer != nullptr && !OpenGLActivo()) rasterizer->SelectClipRect(*r);
}

void IDC::Fin_SelectClipRgn() {
  if (OpenGLActivo()) {
    driver->DisableClipPlanes();
    return;
  }
  if (rasterizer != nullptr) rasterizer->Fin_SelectClipRgn();
  clip_gdi_activo_ = false;
}

// Fills the region by painting the whole client area through the clip. The clip is then removed,
// so one selected earlier has to be selected again.
void IDC::Pinta_Region(TRegionIG& region) {
  SelectClipRgn(region);
  Rectangle(GetClientRect());
  Fin_SelectClipRgn();
}

// ---- The XOR overlay ----

namespace {

// The overlay's record: the surface it draws on (none: it draws on the context's own).
struct TOverlayIG {
  HDC dc = nullptr;
};

}  // namespace

void IDC::Init_Over1() {
  // Drops the record of an earlier overlay, which Fin_Over1 leaves in place.
  Borra_Over1();
  TOverlayIG* o = new TOverlayIG();
  overlay = o;
  BeginPaint(o->dc);
  // Set for the surface's rasterizer, which reads it at each fetch; an attached one is switched
  // directly. With NOT XOR, drawing the same shape twice brings the pixels back.
  rop2_ = 1;
  if (rasterizer != nullptr) rasterizer->raster_op = TRasterizerZKV16::kRopNotXor;
}

void IDC::Fin_Over1() {
  rop2_ = 0;
  // Must come before EndPaint, which clears the rasterizer pointer and would leave that rasterizer
  // combining pixels.
  if (rasterizer != nullptr) rasterizer->raster_op = TRasterizerZKV16::kRopCopia;
  EndPaint();
}

void IDC::Borra_Over1() {
  // The cast gives delete the real type of the record. With no overlay this does nothing, so it
  // can be called repeatedly.
  delete static_cast<TOverlayIG*>(overlay);
  overlay = nullptr;
}

// ---- Line equations ----

void LineSlopeIntercept(vector2D& out, double x1, double x2, double y1, double y2) {
  // The product is near zero when either difference is, so horizontal lines give (0, 0) just as
  // vertical ones and single points do.
  if (std::fabs((x1 - x2) * (y1 - y2)) < kLineaDegenerada) {
    out = vector2D(0.0, 0.0);
    return;
  }
  // Through (1, 3) and (3, 7) the slope is 2 and the intercept 3 - 2 * 1 = 1. Note that the
  // parameters come as both x values, then both y values.
  double const m = (y1 - y2) / (x1 - x2);
  out = vector2D(m, y1 - m * x1);
}

void LineSlopeInterceptFixed(TLineaFija& out, int x1, int x2, int y1, int y2) {
  out.bits = TLineaFija::kBits;
  // Subtracted as doubles, since the difference of two distant 32-bit values can overflow an int.
  double const dx = double(x1) - x2;
  double const dy = double(y1) - y2;
  if (std::fabs(dx * dy) < kLineaDegenerada) {
    out.m = 0;
    out.b = 0;
    return;
  }
  // The slope is scaled by 2 to the power kBits, so a slope of 0.5 is stored as half of that unit;
  // b below stays in whole units.
  out.m = static_cast<int64_t>(dy / dx * double(int64_t{1} << TLineaFija::kBits));
  // An arithmetic shift of the product, as the fixed-point callers expect of negative values.
  // Steep lines make the product pass 64 bits; its shifted value is back in range.
  out.b = y1 - static_cast<int64_t>((static_cast<__int128>(x1) * out.m) >> TLineaFija::kBits);
}
