/*
 * Draws anti-aliased lines, polylines and tapered segments. DrawLineAA turns a thin pen into one
 * blended line through AALine, and a wide one into a band through AALine, a filled polygon or a
 * plain DrawLine. LineTrapezoid fills the outline from TrapezoidCorners, and PolylineTrapz chains
 * such segments with ellipses at the vertices. Several methods change the pen, pattern, fill value
 * or clip for a while, so a new early return must not skip putting them back.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// Anti-aliased lines step in 16.16 fixed point with one blend per edge pixel and a solid core in
// between; tapered segments need one or two integer roots each (64-bit for the apex distance).

namespace {

inline int Signo(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
// Holds a span end to -1 .. limite + 1, so a far coordinate fits an int and still lies outside:
// with a limit of 100, 5000000000 becomes 101.
inline int Cabe(int64_t v, int limite) { return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{limite} + 1)); }

// Tapered spans are refused beyond this coordinate span, so every product below fits.
constexpr int64_t kMaxTramo = 20000;

// Steps i = 1 .. n of a band that moves one row (or column) m = m0 + s i per step and X = X0 + g i
// along it; only the steps whose row lies within [lo, hi) can draw, so the others are skipped at
// once, which keeps a band given from far outside the buffer as cheap as a visible one. X is held to
// +-2^62 where the product would leave 64 bits (such a step lies far outside the buffer anyway).
template <class F>
void Recorre(int64_t X0, int64_t m0, int64_t g, int s, int64_t n, int64_t lo, int64_t hi, F&& paso) {
  if (n <= 0 || s == 0) return;
  // m0 + s i in [lo, hi)  <=>  i in [a, b].
  int64_t a, b;
  // With m0 = -1000, s = 1, n = 5000 and rows [0, 100), a is 1000 and b is 1099, so 100 steps run
  // instead of 5000.
  if (s > 0) {
    a = lo - m0;
    b = hi - 1 - m0;
  } else {
    a = m0 - (hi - 1);
    b = m0 - lo;
  }
  a = std::max<int64_t>(a, 1);
  b = std::min<int64_t>(b, n);
  for (int64_t i = a; i <= b; ++i) {
    __int128 const x = static_cast<__int128>(X0) + static_cast<__int128>(g) * i;
    int64_t const X = x > (__int128{1} << 62) ? (int64_t{1} << 62) : (x < -(__int128{1} << 62) ? -(int64_t{1} << 62) : static_cast<int64_t>(x));
    paso(X, m0 + s * i);
  }
}

}  // namespace

// Walks the major axis pixel by pixel with the other coordinate in 16.16. The fraction f shares
// the colour between two edge pixels, 255 - f and f, with run solid pixels between them. Direction
// 0 steps by rows, a positive one by columns, and a negative one follows the longer axis. Of ext1
// and ext2 only the distance along the major axis counts.
void TRasterizerZKV16::AALine(TPointIG const& p1_in, TPointIG const& p2_in, uint16_t value, int run, int direction,
                              TPointIG const* ext1, TPointIG const* ext2) {
  if (pixels == nullptr) return;
  TPointIG p1 = p1_in, p2 = p2_in;
  if (run <= 0) {
    run = 0;
    // A thin line is clipped first, and the result's bits decide which extensions stay. A band
    // skips this, as Recorre drops its steps outside the clip.
    int const r = ClipLine(p1_in, p2_in, p1, p2, 0);
    if (r == 0) return;
    if ((r & 1) == 0) ext1 = nullptr;
    if ((r & 2) == 0) ext2 = nullptr;
  }
  int64_t const dx = static_cast<int64_t>(p2.x) - p1.x;
  int64_t const dy = static_cast<int64_t>(p2.y) - p1.y;
  if (dx == 0 && dy == 0) return;
  // These slopes pass exactly through pixel positions, so there is no fraction to blend.
  if ((dx == 0 || dy == 0 || std::llabs(dx) == std::llabs(dy)) && run == 0) {
    LineThin(p1, p2, value);
    return;
  }
  span_value = value;
  span_solid = 1;
  span_hatched = 0;
  bool const y_mayor = direction == 0 || (direction < 0 && std::llabs(dx) < std::llabs(dy));
  auto mezcla = [this, value](int64_t x, int64_t y, int alpha) {
    if (x < active_clip->left || x >= active_clip->right || y < active_clip->top || y >= active_clip->bottom) return;
    SetPixelAlpha(TPointIG(static_cast<int32_t>(x), static_cast<int32_t>(y)), value, alpha);
  };
  if (y_mayor) {
    if (dy == 0) return;
    if (run == 0)
      SetPixel(p1, value);
    else
      FillSpanH(this, p1.x, Cabe(static_cast<int64_t>(p1.x) + run + 1, width), p1.y);
    // For dx = 3 and dy = 4 grad is 49152; the first step has f = 192, so the left pixel gets 63
    // and the right one 192.
    int64_t const grad = ((std::llabs(dx) << 16) / std::llabs(dy)) * Signo(dx);
    int const sy = Signo(dy);
    auto paso = [&](int64_t X, int64_t y) {
      int const f = static_cast<int>((X >> 8) & 255);
      mezcla(X >> 16, y, 255 - f);
      int64_t xr = (X >> 16) + 1;
      if (run > 0 && y >= INT32_MIN && y <= INT32_MAX) {
        FillSpanH(this, Cabe(xr, width), Cabe(xr + run, width), static_cast<int>(y));
        xr += run;
      }
      mezcla(xr, y, f);
    };
    int64_t const filas = std::llabs(dy) + (ext2 != nullptr ? std::llabs(static_cast<int64_t>(ext2->y) - p2.y) : 0);
    int64_t const X0 = static_cast<int64_t>(p1.x) << 16;
    Recorre(X0, p1.y, grad, sy, filas - 1, active_clip->top, active_clip->bottom, paso);
    // The part before p1 follows the same gradient backwards from X0, so the two parts join in a
    // straight line.
    if (ext1 != nullptr) {
      int64_t const atras = std::llabs(static_cast<int64_t>(ext1->y) - p1.y) - 1;
      Recorre(X0, p1.y, -grad, -sy, atras, active_clip->top, active_clip->bottom, paso);
    }
  } else {
    if (dx == 0) return;
    if (run == 0)
      SetPixel(p1, value);
    else
      FillSpanV(this, p1.x, p1.y, Cabe(static_cast<int64_t>(p1.y) + run + 1, height));
    int64_t const grad = ((std::llabs(dy) << 16) / std::llabs(dx)) * Signo(dy);
    int const sx = Signo(dx);
    auto paso = [&](int64_t Y, int64_t x) {
      int const f = static_cast<int>((Y >> 8) & 255);
      mezcla(x, Y >> 16, 255 - f);
      int64_t yr = (Y >> 16) + 1;
      if (run > 0 && x >= INT32_MIN && x <= INT32_MAX) {
        FillSpanV(this, static_cast<int>(x), Cabe(yr, height), Cabe(yr + run, height));
        yr += run;
      }
      mezcla(x, yr, f);
    };
    int64_t const cols = std::llabs(dx) + (ext2 != nullptr ? std::llabs(static_cast<int64_t>(ext2->x) - p2.x) : 0);
    int64_t const Y0 = static_cast<int64_t>(p1.y) << 16;
    Recorre(Y0, p1.x, grad, sx, cols - 1, active_clip->left, active_clip->right, paso);
    if (ext1 != nullptr) {
      int64_t const atras = std::llabs(static_cast<int64_t>(ext1->x) - p1.x) - 1;
      Recorre(Y0, p1.x, -grad, -sx, atras, active_clip->left, active_clip->right, paso);
    }
  }
  if (run == 0) SetPixel(p2, value);
}

void TRasterizerZKV16::DrawLineAA(TPointIG const& p1, TPointIG const& p2) {
  if (pixels == nullptr) return;
  if (pen_width == 1) {
    AALine(p1, p2, pen_value, 0, -1, nullptr, nullptr);
    return;
  }
  if (pen_style >= 1 && pen_style <= 5) {
    DrawLine(p1, p2, 0);
    return;
  }
  // The core is what the borders leave: width 10 with borders of 2 gives 6. The outer band styles
  // count their full width. A core below 2 is drawn as a single blended line.
  int64_t const nucleo = (pen_style == kEstiloBandaExterior || pen_style == kEstiloBandaExteriorAncha)
                             ? pen_width
                             : static_cast<int64_t>(pen_width) - 2 * static_cast<int64_t>(border_width);
  if (nucleo < 2) {
    AALine(p1, p2, pen_value, 0, -1, nullptr, nullptr);
    return;
  }
  if (HugePenBand(p1, p2, true)) return;
  // Tested on the unclipped ends, because clipping rounds to whole pixels and may change the
  // slope.
  int64_t const ddx = static_cast<int64_t>(p2.x) - p1.x;
  int64_t const ddy = static_cast<int64_t>(p2.y) - p1.y;
  if (ddx == 0 || ddy == 0 || std::llabs(ddx) == std::llabs(ddy)) {
    DrawLine(p1, p2, 0);
    return;
  }
  TPointIG q1, q2;
  if (ClipLine(p1, p2, q1, q2, pen_width) == 0) return;
  TPointIG c[7];
  if (!WideLineCorners(q1, q2, c)) return;
  TRectIG const bounds = WideLineBounds(c);
  int64_t const dx = static_cast<int64_t>(q2.x) - q1.x;
  int64_t const dy = static_cast<int64_t>(q2.y) - q1.y;
  // A translucent pen always takes the polygon, whatever the method, so that it stays translucent.
  int const metodo = LineMethod.load();
  // Method 2 forces the polygon and 1 prefers the band; any other value decides by border and core
  // width.
  bool const poligono =
      pen_alpha != 0 || metodo == 2 || (metodo != 1 && border_width > 1 && nucleo >= 7);
  uint8_t const patron = pattern_index;
  if (poligono) {
    pattern_index = 1;
    if (std::llabs(dx) <= std::llabs(dy))
      FillPolygon(c, 5, pen_value, true, pen_alpha);
    else
      FillPolygonColumns(c, 5, pen_value, true, pen_alpha);
    pattern_index = patron;
    return;
  }
  if (dx == 0 || dy == 0) {
    DrawLine(p1, p2, 0);
    return;
  }
  int lo, hi;
  WideLineHalfWidths(static_cast<int>(std::llabs(dx)), static_cast<int>(std::llabs(dy)), lo, hi);
  TRectIG banda;
  if (!TRectIG::Intersect(clip, bounds, banda)) return;
  // The band runs past its ends, so the clip is narrowed to the bounds of the corners. banda is a
  // local: active_clip must not point to it after the return.
  TRectIG* const previo = active_clip;
  active_clip = &banda;
  bool const x_mayor = !(std::llabs(dx) < std::llabs(dy));
  // The band is drawn towards growing x or y, so the ends may trade places; c[5] stays with q1 and
  // c[6] with q2.
  bool const swap = x_mayor ? dx < 0 : dy < 0;
  TPointIG inicio = swap ? q2 : q1;
  TPointIG fin = swap ? q1 : q2;
  TPointIG const antes = swap ? c[6] : c[5];
  TPointIG const despues = swap ? c[5] : c[6];
  // AALine expects the first edge of the band, not its centre, so both ends move back by lo and
  // the run becomes lo + hi.
  if (x_mayor) {
    inicio.y -= lo;
    fin.y -= lo;
  } else {
    inicio.x -= lo;
    fin.x -= lo;
  }
  AALine(inicio, fin, pen_value, lo + hi, x_mayor ? 1 : 0, &antes, &despues);
  active_clip = previo;
}

void TRasterizerZKV16::PolylineAA(TPointIG const* pts, int n) {
  if (pts == nullptr || n < 2 || pixels == nullptr) return;
  if (pen_style == kEstiloSuave) {
    Polyline(pts, n, nullptr);
    return;
  }
  uint8_t const patron = pattern_index;
  uint16_t const relleno = fill_value;
  pattern_index = 1;
  fill_value = pen_value;
  int const r = upper_half;
  // A translucent disc would blend a second time where it overlaps a segment, so only opaque pens
  // get round caps and joins.
  bool const redondos = pen_alpha == 0 && pen_width > 4;
  if (redondos && cap_kind == 2) {
    FilledCircleAA(pts[0], r);
    FilledCircleAA(pts[n - 1], r);
  }
  for (int i = 1; i < n; ++i) {
    if (redondos && join_kind == 2 && i < n - 1) FilledCircleAA(pts[i], r);
    DrawLineAA(pts[i], pts[i - 1]);
  }
  pattern_index = patron;
  fill_value = relleno;
}

// Corners 0 and 1 belong to p1, 2 and 3 to p2, with 2 on the side of 0. scale is 16.16, so 65536
// leaves y as it is. The taper is worked out only when p1 is the wide end. False leaves the
// corners unset, as for a segment without length.
bool TrapezoidCorners(TPointIG const& p1, int w1, TPointIG const& p2, int w2, int scale, int minSide,
                      TPointIG corners[4]) {
  int64_t const dx = static_cast<int64_t>(p2.x) - p1.x;
  int64_t const dy = static_cast<int64_t>(p2.y) - p1.y;
  if (std::llabs(dx) > kMaxTramo || std::llabs(dy) > kMaxTramo || scale <= 0) return false;
  int64_t const L = ISqrtRound64(dx * dx + dy * dy);
  if (L == 0) return false;
  // At least 1, because the narrow end divides by R1 below; R2 may be 0.
  int64_t const R1 = std::max(w1 >> 1, 1);
  int64_t const R2 = w2 >> 1;
  int64_t const S = scale;
  int64_t o0x, o0y, o1x, o1y;
  // The plain corners: the perpendicular of the segment at the wide end, its y scaled.
  auto planas = [&]() {
    // u and v are the unit direction with 16 fractional bits. The shifts by 14 and 18 together
    // remove those bits and the 16 of the scale.
    int64_t const u = (dx << 16) / L, v = (dy << 16) / L;
    o0x = (-v * R1) >> 16;
    o0y = (((u * R1) >> 14) * S) >> 18;
    o1x = (v * R1) >> 16;
    o1y = (((-u * R1) >> 14) * S) >> 18;
  };
  if (R1 <= R2) {
    planas();
  } else {
    // Narrowing to an apex: the corners are where the lines from the apex touch the circle of radius
    // R1 around p1.
    int64_t const k = (L * R2) / (R1 - R2);
    // k is the distance from p2 to the apex by similar triangles: L = 100, R1 = 40 and R2 = 20
    // give 100, so the apex lies 200 from p1. Dividing y by the scale makes the outline a true
    // circle here.
    int64_t const ax = (L + k) * dx / L;
    int64_t const ay = (((L + k) * dy / L) << 16) / S;
    int64_t const D = ISqrtRound64(ax * ax + ay * ay);
    if (D == 0) return false;
    int64_t const u = (ax << 16) / D, v = (ay << 16) / D;
    // The tangent points lie a along the axis and b to each side. With D = 200 and R1 = 40, a is
    // 8, the radicand 1536 and b 39.
    int64_t const a = R1 * R1 / D;
    int64_t const radicando = R1 * R1 - a * a;
    // Negative when the apex lies inside the circle, where no tangent exists.
    if (radicando < 0) {
      planas();
    } else {
      int64_t const b = ISqrtRound64(radicando);
      o0x = (u * a - v * b) >> 16;
      o0y = (((u * b + v * a) >> 14) * S) >> 18;
      o1x = (u * a + v * b) >> 16;
      o1y = (((-u * b + v * a) >> 14) * S) >> 18;
    }
  }
  TPointIG const o0(static_cast<int32_t>(o0x), static_cast<int32_t>(o0y));
  TPointIG const o1(static_cast<int32_t>(o1x), static_cast<int32_t>(o1y));
  TPointIG o2 = o0, o3 = o1;
  // The narrow end repeats the wide one reduced by R2 / R1: the offset (8, 39) at 20 / 40 becomes
  // (4, 19), truncated. Otherwise both ends share the same offsets.
  if (TPointIG::Distance2(o0, o1) > minSide && R1 - R2 >= 1) {
    TPointIG const a = o0 * static_cast<double>(R2);
    TPointIG const b = o1 * static_cast<double>(R2);
    o2 = TPointIG(static_cast<int32_t>(a.x / R1), static_cast<int32_t>(a.y / R1));
    o3 = TPointIG(static_cast<int32_t>(b.x / R1), static_cast<int32_t>(b.y / R1));
  }
  // Held to the 32-bit range: a segment may lie at its very edge.
  auto suma = [](TPointIG const& p, TPointIG const& o) {
    return TPointIG(static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.x} + o.x, INT32_MIN, INT32_MAX)),
                    static_cast<int32_t>(std::clamp<int64_t>(int64_t{p.y} + o.y, INT32_MIN, INT32_MAX)));
  };
  corners[0] = suma(p1, o0);
  corners[1] = suma(p1, o1);
  corners[2] = suma(p2, o2);
  corners[3] = suma(p2, o3);
  return true;
}

void TRasterizerZKV16::LineTrapezoid(TPointIG const& p1_in, int w1, TPointIG const& p2_in, int w2, int scale,
                                     bool antialias) {
  if (pixels == nullptr) return;
  TPointIG p1 = p1_in, p2 = p2_in;
  if (w1 < w2) {
    std::swap(p1, p2);
    std::swap(w1, w2);
  }
  if (w1 == 1 && w2 == 1) {
    if (antialias)
      AALine(p1, p2, pen_value, 0, -1, nullptr, nullptr);
    else
      LineThin(p1, p2, pen_value);
    return;
  }
  int const ancho = pen_width;
  int const estilo = pen_style;
  uint8_t const patron = pattern_index;
  // The pen is set for each end just to read its border width. From here it is no longer the
  // caller's, so every path has to reach the restoring lines at the end.
  SetPenWidth(w1);
  SetPenStyle(estilo);
  int const borde1 = border_width;
  SetPenWidth(w2);
  SetPenStyle(estilo);
  int const borde2 = border_width;
  pattern_index = 1;
  int64_t const dx = static_cast<int64_t>(p2.x) - p1.x;
  int64_t const dy = static_cast<int64_t>(p2.y) - p1.y;
  if ((estilo == kEstiloBandaInterior || estilo == kEstiloBandaInteriorAncha) && (borde1 < 2 || borde2 < 2)) {
    trim_acc = 1;
    // The border's excess over 1 is spread over the rows with 10 fractional bits: a border of 5
    // over 100 rows gives 4096 / 100 = 40.
    if (borde1 > 1 && std::llabs(dx) <= std::llabs(dy) && dy != 0)
      trim_step = static_cast<int>(std::clamp<int64_t>(((static_cast<int64_t>(borde1) << 10) - 1024) / std::llabs(dy),
                                                       INT32_MIN, INT32_MAX));
  }
  TPointIG c[4];
  if (static_cast<int64_t>(w1) > kPlumaEnorme * ClipHalfPerimeter() && (dx != 0 || dy != 0) && scale > 0) {
    // Far wider than the clip: the plain corners (the perpendicular at each end, its y scaled), cut to the
    // clip; the corner terms of the narrow form would leave 64 bits.
    long double const largo = std::sqrt(static_cast<long double>(dx) * dx + static_cast<long double>(dy) * dy);
    long double const px = -dy / largo, py = dx / largo * (scale / 65536.0L);
    long double const h1 = (w1 >> 1), h2 = (w2 >> 1);
    long double const x[4] = {p1.x + px * h1, p1.x - px * h1, p2.x - px * h2, p2.x + px * h2};
    long double const y[4] = {p1.y + py * h1, p1.y - py * h1, p2.y - py * h2, p2.y + py * h2};
    FillClippedQuad(x, y, pen_value, antialias, pen_alpha);
  } else if (TrapezoidCorners(p1, w1, p2, w2, scale, 8, c)) {
    bool const doble = estilo >= kEstiloBandaExterior && estilo <= kEstiloBandaExteriorAncha;
    bool const grande = !doble || TPointIG::Distance2(c[0], c[1]) > 7 || TPointIG::Distance2(c[2], c[3]) > 7;
    if (grande) {
      trim_acc <<= 10;
      // Corner 3 comes before 2, which keeps the outline from crossing itself; the fifth point
      // closes it.
      TPointIG const quad[5] = {c[0], c[1], c[3], c[2], c[0]};
      if (std::llabs(dx) <= std::llabs(dy))
        FillPolygon(quad, 5, pen_value, antialias, pen_alpha);
      else
        FillPolygonColumns(quad, 5, pen_value, antialias, pen_alpha);
    } else {
      SetPenWidth(3);
      SetPenStyle(estilo);
      if (antialias)
        DrawLineAA(p1, p2);
      else
        DrawLine(p1, p2, 0);
    }
  }
  trim_acc = 0;
  trim_step = 0;
  // The pen the caller set comes back, so that the drawing context's record of it stays true.
  SetPenWidth(ancho);
  SetPenStyle(estilo);
  pattern_index = patron;
}

void TRasterizerZKV16::PolylineTrapz(TPointIG const* pts, int const* widths, int n, int scale, bool antialias) {
  if (pts == nullptr || widths == nullptr || n < 2 || scale <= 0 || pixels == nullptr) return;
  uint8_t const patron = pattern_index;
  uint16_t const relleno = fill_value;
  int const ancho = pen_width;
  int const estilo = pen_style;
  fill_value = pen_value;
  pattern_index = 1;
  // Sets the pen for vertex i, which must come before upper_half is read, and covers the joint
  // with an ellipse if the pen is wider than 5. The vertical radius is scaled in 16.16: 10 at a
  // scale of 32768 becomes 5.
  auto extremo = [&](int i) {
    SetPenWidth(widths[i]);
    SetPenStyle(estilo);
    if (pen_width > 5 && estilo != kEstiloSuave) {
      int64_t vertical = (static_cast<int64_t>(upper_half) * scale) >> 16;
      if (estilo == kEstiloBandaInterior || estilo == kEstiloBandaInteriorAncha) vertical -= 1;
      FilledEllipse(pts[i], upper_half, static_cast<int>(std::clamp<int64_t>(vertical, INT32_MIN, INT32_MAX)));
    }
  };
  extremo(0);
  // Each ellipse is drawn after the segment that arrives at its vertex and before the one that
  // leaves. LineTrapezoid gives back the pen set by extremo, so the caller's own returns only
  // after the loop.
  for (int i = 0; i + 1 < n; ++i) {
    LineTrapezoid(pts[i], widths[i], pts[i + 1], widths[i + 1], scale, antialias);
    extremo(i + 1);
  }
  pattern_index = patron;
  fill_value = relleno;
  SetPenWidth(ancho);
  SetPenStyle(estilo);
}
