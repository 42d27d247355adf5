/*
 * Draws straight lines and polylines into a 16-bit pixel buffer, at any pen width. A line is cut
 * to the active clip first; thin ones are then walked pixel by pixel, and wide ones become a band
 * of short spans, one per row or column, or a filled polygon. Pens far wider than the clip take a
 * separate path, which cuts the band's outline in floating point before filling it. Polyline
 * builds on the single-line routine and adds round caps and joins. Pen, fill, pattern and active
 * clip are shared members, so code that changes them for a while must put them back before
 * returning.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// The value 1 makes DrawLine build wide bands from spans; with another value, a pen with
// border_width above 1 may go to the polygon filler instead, depending on its style.
std::atomic<int> TRasterizerZKV16::LineMethod{1};

namespace {

inline int Signo(int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

// n / d rounded to nearest, halves away from zero (d > 0).
inline int64_t DivRedondeada(int64_t n, int64_t d) { return n >= 0 ? (2 * n + d) / (2 * d) : -((-2 * n + d) / (2 * d)); }

// Holds a coordinate to -1 .. limite + 1, so that the narrowing to int cannot wrap and an end
// outside the buffer stays outside: with a limit of 640, 5000 becomes 641 and -70 becomes -1.
inline int Cabe(int64_t v, int limite) { return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{limite} + 1)); }

// Moves (x, y) toward (ox, oy) until it lies inside the inclusive box, in doubles.
void ClipLineEnd(double& x, double& y, double ox, double oy, double l, double t, double r, double b) {
  // A vertical line has no finite slope, so only y is held to the box. x may still lie outside it,
  // which ClipLine checks afterwards.
  if (x == ox) {
    y = std::clamp(y, t, b);
    return;
  }
  double const m = (oy - y) / (ox - x);
  double const c = y - m * x;
  // Moving (-10, 0) toward (10, 10) with l = 0 gives m = 0.5 and c = 5, so the end becomes (0, 5).
  if (x < l || x > r) {
    x = x < l ? l : r;
    y = std::trunc(m * x + c);
  }
  // This tests the y that the step above may have just changed. A level line is left alone, as it
  // would divide by zero, and a line that misses the box can end with x outside it.
  if ((y < t || y > b) && m != 0.0) {
    y = y < t ? t : b;
    x = std::trunc((y - c) / m);
  }
}

}  // namespace

// Returns 0 when nothing is left to draw, otherwise 4 plus 1 if p1 was already inside and 2 if p2
// was. So 7 means both points were copied unchanged and 4 that both were moved. A negative margin
// counts as zero. On the early rejection q1 and q2 are not written.
int TRasterizerZKV16::ClipLine(TPointIG const& p1, TPointIG const& p2, TPointIG& q1, TPointIG& q2, int margin) const {
  int64_t const g = margin > 0 ? margin : 0;
  int64_t const L = active_clip->left - g, T = active_clip->top - g;
  int64_t const R = active_clip->right + g, B = active_clip->bottom + g;
  auto dentro = [&](TPointIG const& p) { return L <= p.x && p.x < R && T <= p.y && p.y < B; };
  bool const in1 = dentro(p1);
  bool const in2 = dentro(p2);
  if (in1 && in2) {
    q1 = p1;
    q2 = p2;
    return 7;
  }
  // Two ends beyond the same side cannot cross the box. Ends beyond different sides may still miss
  // it, and that is settled after the cut.
  if (!in1 && !in2) {
    if ((p1.x < L && p2.x < L) || (p1.y < T && p2.y < T) || (p1.x >= R && p2.x >= R) || (p1.y >= B && p2.y >= B))
      return 0;
  }
  double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y;
  double const l = static_cast<double>(L), t = static_cast<double>(T);
  // The box is half-open but ClipLineEnd takes inclusive limits, hence the minus one.
  double const r = static_cast<double>(R - 1), b = static_cast<double>(B - 1);
  if (!in1) ClipLineEnd(x1, y1, p2.x, p2.y, l, t, r, b);
  if (!in2) ClipLineEnd(x2, y2, p1.x, p1.y, l, t, r, b);
  q1 = TPointIG(TruncaIG(x1), TruncaIG(y1));
  q2 = TPointIG(TruncaIG(x2), TruncaIG(y2));
  // A slanting line can pass a corner without entering the box; its moved ends then fail this
  // test.
  if (!in1 && !in2 && (!dentro(q1) || !dentro(q2))) return 0;
  return 4 + (in1 ? 1 : 0) + (in2 ? 2 : 0);
}

// Level and upright lines become one span; the rest take one pixel per step along the longer axis.
// The pen style is honoured on both routes, through SelectSpan or through DashStep.
void TRasterizerZKV16::LineThin(TPointIG const& p1, TPointIG const& p2, uint16_t value) {
  if (pixels == nullptr) return;
  TPointIG q1, q2;
  if (ClipLine(p1, p2, q1, q2, 0) == 0) return;
  int64_t dx = static_cast<int64_t>(q2.x) - q1.x;
  int64_t dy = static_cast<int64_t>(q2.y) - q1.y;
  if (dx == 0 && dy == 0) {
    SetPixel(q1, value);
    return;
  }
  if (dx == 0 || dy == 0) {
    SpanFn const span = SelectSpan(dy == 0, value, 0, nullptr, false, pen_style);
    if (dy == 0)
      span(this, q1.x, q2.x, q1.y);
    else
      span(this, q1.x, q1.y, q2.y);
    return;
  }
  if (std::llabs(dx) < std::llabs(dy)) {
    // The walk goes downward, so the dashes are counted from the upper end whichever way round the
    // points came.
    if (dy < 0) {
      std::swap(q1, q2);
      dx = -dx;
      dy = -dy;
    }
    // Rows per column with eight fraction bits; dx is not zero here. For dx = 3 and dy = 10 the
    // step is 853, and the columns get 4, 3, 3 and 1 rows, ending exactly on q2.
    int64_t const step = (dy << 8) / std::llabs(dx);
    int64_t acc = step;
    int const sx = Signo(dx);
    int x = q1.x;
    for (int y = q1.y; y <= q2.y; ++y) {
      // Asked once per row, before the pixel is chosen, so that the pattern advances through its
      // gaps too.
      bool const on = DashStep();
      if (acc <= 0) {
        acc += step;
        x += sx;
      }
      if (on) SetPixel(TPointIG(x, y), value);
      acc -= 256;
    }
  } else {
    if (dx < 0) {
      std::swap(q1, q2);
      dx = -dx;
      dy = -dy;
    }
    int64_t const step = (dx << 8) / std::llabs(dy);
    int64_t acc = step;
    int const sy = Signo(dy);
    int y = q1.y;
    for (int x = q1.x; x < q2.x; ++x) {
      bool const on = DashStep();
      if (acc <= 0) {
        acc += step;
        y += sy;
      }
      if (on) SetPixel(TPointIG(x, y), value);
      acc -= 256;
    }
  }
}

// Blends the pen colour along the single row p1.y, between the two x values; p2.y is not read. The
// colour and alpha must be loaded into span_blend before the span runs.
void TRasterizerZKV16::LineAlpha(TPointIG const& p1, TPointIG const& p2, int alpha) {
  if (pixels == nullptr) return;
  span_blend.Set(pen_value, alpha);
  BlendSpanH(this, p1.x, p2.x, p1.y);
}

// Fills c[0..3] with the band's corners, c[4] with the first again to close the outline, and c[5],
// c[6] with the points half a width beyond each end. From (0, 0) to (30, 40) with upper_half 5,
// the length is 50, hx is 4 and hy is 3, so c[0] is (-4, 3) and c[6] is (33, 44). Returns false,
// with c unwritten, for a band too thin or a segment of no length.
bool TRasterizerZKV16::WideLineCorners(TPointIG const& q1, TPointIG const& q2, TPointIG c[7]) const {
  int64_t const W = 2 * static_cast<int64_t>(upper_half);
  int64_t const dx = static_cast<int64_t>(q2.x) - q1.x;
  int64_t const dy = static_cast<int64_t>(q2.y) - q1.y;
  int64_t const len = ISqrtRound64(dx * dx + dy * dy);
  if (W < 2 || len < 1) return false;
  int64_t const hx = DivRedondeada(dy * W, len) >> 1;
  int64_t const hy = DivRedondeada(dx * W, len) >> 1;
  // Corners near the ends of the 32-bit range are held there instead of wrapping to the other
  // side.
  auto P = [](int64_t x, int64_t y) {
    return TPointIG(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                    static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
  };
  c[0] = P(q1.x - hx, q1.y + hy);
  c[1] = P(q1.x + hx, q1.y - hy);
  c[2] = P(q2.x + hx, q2.y - hy);
  c[3] = P(q2.x - hx, q2.y + hy);
  c[4] = c[0];
  c[5] = P(q1.x - hy, q1.y - hx);
  c[6] = P(q2.x + hy, q2.y + hx);
  return true;
}

// Only the four corners count. The points beyond the ends are left out, so this box also trims the
// rows or columns that DrawLine walks past them.
TRectIG TRasterizerZKV16::WideLineBounds(TPointIG const c[7]) const {
  TRectIG bounds(c[0], c[0]);
  for (int i = 1; i < 4; ++i) bounds.Crece_Incluyendo(c[i]);
  // Thin bands get a pixel of slack, as their rounded corners may land just outside.
  if (pen_width < 6) bounds.Inflate(1, 1);
  return bounds;
}

// Gives how far a span reaches to either side of the centre line, lo + hi + 1 pixels in all. a and
// b are the absolute dx and dy.
void TRasterizerZKV16::WideLineHalfWidths(int a, int b, int& lo, int& hi) const {
  bool inner = pen_style == kEstiloBandaInterior || pen_style == kEstiloBandaInteriorAncha;
  int64_t W = pen_width;
  // Wide borders come off the width before the slope correction; narrow ones come off each side
  // after it.
  if (border_width > 3 && inner) {
    W -= 2 * static_cast<int64_t>(border_width);
    inner = false;
  }
  // A span crosses a slanting band at an angle, so it must be longer than the band is wide. The
  // sum is done in quarter pixels and rounded: width 10 with a = 30 and b = 40 gives t = 30, s =
  // 50 and a span of 13. Equal sides use b - 1, keeping the ratio just below one.
  if (W > 3 && a > 0 && b > 0) {
    int64_t t;
    if (b > a)
      t = (4 * W * a) / b;
    else
      t = (4 * W * (a == b ? b - 1 : b)) / a;
    int64_t const s = ISqrtRound64(t * t + 16 * W * W);
    W = (s >> 2) + ((s >> 1) & 1);
  }
  int64_t l = W >> 1;
  int64_t h = W - l - 1;
  if (inner) {
    l -= border_width;
    h -= border_width;
  }
  lo = static_cast<int>(l);
  hi = static_cast<int>(h);
}

void TRasterizerZKV16::WideLineH(int x1, int x2, int y) {
  // The smooth style varies across the band, so a level line is drawn as one upright profile span
  // per column.
  if (pen_style == kEstiloSuave && pen_width > 1) {
    for (int64_t x = std::min(x1, x2); x < std::max(x1, x2); ++x) {
      ProfileSpanV(this, static_cast<int>(x), Cabe(static_cast<int64_t>(y) - upper_half, height),
                   Cabe(static_cast<int64_t>(y) + lower_half + 1, height));
    }
    return;
  }
  SpanFn const span = SelectSpan(true, pen_value, pen_alpha, &pen_blend, pen_style != 0, 0);
  int64_t const desde = std::max<int64_t>(static_cast<int64_t>(y) - upper_half, 0);
  int64_t const hasta = std::min<int64_t>(static_cast<int64_t>(y) + lower_half, height - 1);
  for (int64_t f = desde; f <= hasta; ++f) span(this, x1, x2, static_cast<int>(f));
}

// Uses level spans, one per row, so that a dash gap cuts straight across the whole band. Both y
// ends are included.
void TRasterizerZKV16::WideLineV(int x, int y1, int y2) {
  SpanFn const span = SelectSpan(true, pen_value, pen_alpha, &pen_blend, pen_style != 0, 0);
  if (y1 > y2) std::swap(y1, y2);
  int64_t const c0 = std::max<int64_t>(static_cast<int64_t>(x) - upper_half, 0);
  int64_t const c1 = std::min<int64_t>(static_cast<int64_t>(x) + lower_half, width - 1);
  int64_t const desde = std::max(y1, 0);
  int64_t const hasta = std::min(y2, height - 1);
  for (int64_t f = desde; f <= hasta; ++f) {
    if (DashStep()) span(this, static_cast<int>(c0), static_cast<int>(c1 + 1), static_cast<int>(f));
  }
}

// Returns true when the line has been dealt with, even if it was too short to draw anything, and
// false when the caller must go on with the ordinary route.
bool TRasterizerZKV16::HugePenBand(TPointIG const& p1, TPointIG const& p2, bool antialias) {
  if (static_cast<int64_t>(pen_width) <= kPlumaEnorme * ClipHalfPerimeter()) return false;
  long double const dx = static_cast<long double>(p2.x) - p1.x;
  long double const dy = static_cast<long double>(p2.y) - p1.y;
  long double const largo = std::sqrt(dx * dx + dy * dy);
  if (largo < 1) return true;
  // Half the width along the segment and across it; the ends reach half the width beyond the points.
  long double const h = pen_width / 2.0L;
  long double const ux = dx / largo * h, uy = dy / largo * h;
  // A pen of 1000 from (0, 0) to (100, 0) gives x from -500 to 600 and y from -500 to 500.
  long double const x[4] = {p1.x - ux + uy, p1.x - ux - uy, p2.x + ux - uy, p2.x + ux + uy};
  long double const y[4] = {p1.y - uy - ux, p1.y - uy + ux, p2.y + uy + ux, p2.y + uy - ux};
  FillClippedQuad(x, y, pen_value, antialias, pen_alpha);
  return true;
}

int64_t TRasterizerZKV16::ClipHalfPerimeter() const {
  TRectIG const& k = *active_clip;
  int64_t const lado = static_cast<int64_t>(k.right) - k.left + (static_cast<int64_t>(k.bottom) - k.top);
  // An empty clip still counts as 1, so the limit in HugePenBand does not fall to zero with it.
  return std::max<int64_t>(lado, 1);
}

void TRasterizerZKV16::FillClippedQuad(long double const x[4], long double const y[4], uint16_t value, bool antialias,
                                       int alpha) {
  struct P {
    long double x, y;
  };
  std::vector<P> poligono = {{x[0], y[0]}, {x[1], y[1]}, {x[2], y[2]}, {x[3], y[3]}};
  // Sutherland-Hodgman against each side of the clip, in long doubles: the corners may lie billions
  // of pixels away, where the polygon filler's fixed point cannot reach.
  auto corta = [&poligono](auto fuera, auto cruce) {
    std::vector<P> salida;
    // Each inside corner is kept, and a crossing is added wherever an edge changes sides. One cut
    // can therefore add a point, or leave none at all.
    for (size_t i = 0; i < poligono.size(); ++i) {
      P const& a = poligono[i];
      P const& b = poligono[(i + 1) % poligono.size()];
      bool const fa = fuera(a), fb = fuera(b);
      if (!fa) salida.push_back(a);
      if (fa != fb) salida.push_back(cruce(a, b));
    }
    poligono.swap(salida);
  };
  // Cut two pixels beyond the clip: the cut edges must not be smoothed where the band goes on, and the
  // filler keeps to the clip itself.
  TRectIG const& c = *active_clip;
  TRectIG const k(c.left - 2, c.top - 2, c.right + 2, c.bottom + 2);
  long double const L = k.left, T = k.top, R = k.right, B = k.bottom;
  // The divisor cannot be zero: the crossing is computed only when a and b lie on opposite sides
  // of the line.
  auto en_x = [](P const& a, P const& b, long double v) { return P{v, a.y + (b.y - a.y) * (v - a.x) / (b.x - a.x)}; };
  auto en_y = [](P const& a, P const& b, long double v) { return P{a.x + (b.x - a.x) * (v - a.y) / (b.y - a.y), v}; };
  corta([L](P const& p) { return !(p.x >= L); }, [&](P const& a, P const& b) { return en_x(a, b, L); });
  corta([R](P const& p) { return !(p.x <= R); }, [&](P const& a, P const& b) { return en_x(a, b, R); });
  corta([T](P const& p) { return !(p.y >= T); }, [&](P const& a, P const& b) { return en_y(a, b, T); });
  corta([B](P const& p) { return !(p.y <= B); }, [&](P const& a, P const& b) { return en_y(a, b, B); });
  // This return must stay ahead of the change to pattern_index below, as it restores nothing.
  if (poligono.size() < 3) return;
  std::vector<TPointIG> puntos;
  for (P const& p : poligono) {
    puntos.emplace_back(static_cast<int32_t>(std::clamp(std::lround(static_cast<double>(p.x)), long{k.left}, long{k.right})),
                        static_cast<int32_t>(std::clamp(std::lround(static_cast<double>(p.y)), long{k.top}, long{k.bottom})));
  }
  uint8_t const patron = pattern_index;
  pattern_index = 1;
  FillPolygon(puntos.data(), static_cast<int>(puntos.size()), value, antialias, alpha);
  pattern_index = patron;
}

void TRasterizerZKV16::DrawLine(TPointIG const& p1, TPointIG const& p2, int startCap) {
  if (pixels == nullptr) return;
  if (startCap != 0 && pen_width > 5) {
    // FilledCircle paints with the fill colour, so the pen's colour stands in for it during the
    // call.
    uint16_t const relleno = fill_value;
    fill_value = pen_value;
    FilledCircle(p1, upper_half);
    fill_value = relleno;
  }
  // A zero upper_half has to leave here, because WideLineCorners rejects it and nothing would be
  // drawn.
  if (pen_width == 1 || upper_half == 0) {
    LineThin(p1, p2, pen_value);
    return;
  }
  if (HugePenBand(p1, p2, false)) return;
  bool const simple = (pen_style >= 1 && pen_style <= 5) || pen_style == kEstiloSuave || LineMethod.load() == 1;
  TPointIG q1, q2;
  // The margin is the pen width, since a band may show although its centre line runs outside the
  // clip, and a cut end must stay out of sight.
  if (ClipLine(p1, p2, q1, q2, pen_width) == 0) return;
  TPointIG c[7];
  if (!WideLineCorners(q1, q2, c)) return;
  TRectIG const bounds = WideLineBounds(c);
  // The band is drawn solid; the pattern the caller had comes back afterwards.
  uint8_t const patron = pattern_index;
  pattern_index = 1;
  if (!simple && border_width > 1) {
    FillPolygon(c, 5, pen_value, false, 0);
    pattern_index = patron;
    return;
  }
  TRectIG banda;
  if (!TRectIG::Intersect(clip, bounds, banda)) {
    pattern_index = patron;
    return;
  }
  // active_clip points at a local from here on, so a return added before the restore at the end
  // would leave it dangling.
  TRectIG* const previo = active_clip;
  active_clip = &banda;
  int64_t const dx = static_cast<int64_t>(q2.x) - q1.x;
  int64_t const dy = static_cast<int64_t>(q2.y) - q1.y;
  if (dy == 0) {
    WideLineH(q1.x, q2.x, q1.y);
  } else if (dx == 0) {
    WideLineV(q1.x, q1.y, q2.y);
  } else {
    int lo, hi;
    WideLineHalfWidths(static_cast<int>(std::llabs(dx)), static_cast<int>(std::llabs(dy)), lo, hi);
    // Steep bands are built from level spans, one per row, and the others from upright spans, one
    // per column.
    bool const steep = std::llabs(dx) < std::llabs(dy);
    SpanFn const span = SelectSpan(steep, pen_value, pen_alpha, &pen_blend, false, 0);
    if (steep) {
      bool const swap = dy < 0;
      TPointIG const inicio = swap ? q2 : q1;
      TPointIG const fin = swap ? q1 : q2;
      // The forward walk runs on to the point half a width past the lower end, and the backward
      // one to its counterpart above; swapping the ends swaps c[5] and c[6] as well.
      int64_t const adelante = swap ? c[5].y : c[6].y;
      int64_t const atras = swap ? c[6].y : c[5].y;
      int const sx = Signo(static_cast<int64_t>(fin.x) - inicio.x);
      int64_t const step = (std::llabs(dy) << 8) / std::llabs(dx);
      int64_t acc = step;
      int64_t x = inicio.x;
      for (int64_t y = inicio.y; y <= adelante; ++y) {
        bool const on = DashStep();
        if (acc <= 0) {
          acc += step;
          x += sx;
        }
        if (on) span(this, Cabe(x - lo, width), Cabe(x + hi + 1, width), static_cast<int>(y));
        acc -= 256;
      }
      if (atras < inicio.y) {
        // The rows behind the start belong to the previous column, whose run has already used one
        // row. With a step of 853 it gets three rows before x moves again.
        x = inicio.x - sx;
        acc = step - 256;
        for (int64_t y = std::max<int64_t>(inicio.y, 0) - 1; y >= atras; --y) {
          bool const on = DashStep();
          if (acc <= 0) {
            acc += step;
            x -= sx;
          }
          if (on) span(this, Cabe(x - lo, width), Cabe(x + hi + 1, width), static_cast<int>(y));
          acc -= 256;
        }
      }
    } else {
      // The same two walks with the axes exchanged: x advances by one and y follows the slope.
      bool const swap = dx < 0;
      TPointIG const inicio = swap ? q2 : q1;
      TPointIG const fin = swap ? q1 : q2;
      int64_t const adelante = swap ? c[5].x : c[6].x;
      int64_t const atras = swap ? c[6].x : c[5].x;
      int const sy = Signo(static_cast<int64_t>(fin.y) - inicio.y);
      int64_t const step = (std::llabs(dx) << 8) / std::llabs(dy);
      int64_t acc = step;
      int64_t y = inicio.y;
      for (int64_t x = inicio.x; x <= adelante; ++x) {
        bool const on = DashStep();
        if (acc <= 0) {
          acc += step;
          y += sy;
        }
        if (on) span(this, static_cast<int>(x), Cabe(y - lo, height), Cabe(y + hi + 1, height));
        acc -= 256;
      }
      if (atras < inicio.x) {
        y = inicio.y - sy;
        acc = step - 256;
        for (int64_t x = std::max<int64_t>(inicio.x, 0) - 1; x >= atras; --x) {
          bool const on = DashStep();
          if (acc <= 0) {
            acc += step;
            y -= sy;
          }
          if (on) span(this, static_cast<int>(x), Cabe(y - lo, height), Cabe(y + hi + 1, height));
          acc -= 256;
        }
      }
    }
  }
  active_clip = previo;
  pattern_index = patron;
}

// Joins n points with n - 1 segments, using colours[i] for the segment that ends at pts[i], so
// colours[0] is not read. Pattern, fill and pen are put back at the end.
void TRasterizerZKV16::Polyline(TPointIG const* pts, int n, TColorIG const* colours) {
  if (pts == nullptr || n < 2 || pixels == nullptr) return;
  uint8_t const patron = pattern_index;
  uint16_t const relleno = fill_value;
  uint32_t const pen = pen_word;
  pattern_index = 1;
  fill_value = pen_value;
  int const r = upper_half;
  int const umbral = 5;
  // The circles are painted solid, without the pen's alpha or profile, so they would stand out on
  // a blended or smooth line.
  bool const redondos = pen_alpha == 0 && pen_style != kEstiloSuave;
  if (redondos && pen_width > umbral && cap_kind == 2 && colours == nullptr) {
    FilledCircle(pts[0], r);
    FilledCircle(pts[n - 1], r);
  }
  for (int i = 1; i < n; ++i) {
    if (colours != nullptr) {
      uint16_t const antes = pen_value;
      SetPen(colours[i]);
      fill_value = pen_value;
      // The profile is built from the pen colour and must follow it, but two colours that give the
      // same 16-bit value can share one.
      if (pen_value != antes && pen_style == kEstiloSuave && profile != nullptr) BuildLineProfile(pen_value, 32);
    }
    // Without colours the last point is left to the end caps above; with colours those were
    // skipped, so it gets its circle here in its own segment's colour.
    if (redondos && pen_width > umbral && join_kind == 2 && (colours != nullptr || i < n - 1)) FilledCircle(pts[i], r);
    DrawLine(pts[i], pts[i - 1], 0);
  }
  pattern_index = patron;
  fill_value = relleno;
  // The caller's pen comes back, so that the drawing context's record of it stays true.
  if (pen_word != pen) {
    SetPen(TColorIG(static_cast<int>(pen)));
    if (pen_style == kEstiloSuave && profile != nullptr) BuildLineProfile(pen_value, 32);
  }
}
