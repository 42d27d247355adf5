#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// Circles, ellipses and rounded rectangles: integer difference equations only, one span per row
// wherever a whole row is inside. Terms that square a radius are 64-bit, so radii up to the 32-bit
// range cannot overflow them.

bool TRasterizerZKV16::RoundVisible(TPointIG const& c, int64_t rx, int64_t ry) const {
  if (pixels == nullptr || rx < 0 || ry < 0) return false;
  return -rx <= c.x && c.x <= width + rx && -ry <= c.y && c.y <= height + ry;
}

namespace {

// The difference equations stay exact in 64 bits up to this radius (their largest term is about
// 2 a^2 b); beyond it, or beyond a few times the clip's extent, the shape is drawn from its rows.
constexpr int64_t kRadioEcuaciones = int64_t{1} << 20;
// The difference equations are kept while they take at most this many steps per clip pixel across.
constexpr int64_t kPasosPorPixel = 4;

// floor(sqrt v) for 0 <= v < 2^63, exact.
int64_t RaizEntera(int64_t v) {
  if (v <= 0) return 0;
  auto x = static_cast<int64_t>(std::sqrt(static_cast<long double>(v)));
  while (x > 0 && (x > INT64_C(3037000499) || x * x > v)) --x;
  while (x < INT64_C(3037000499) && (x + 1) * (x + 1) <= v) ++x;
  return x;
}

}  // namespace

bool TRasterizerZKV16::RoundByRows(int64_t rx, int64_t ry) const {
  int64_t const lado = static_cast<int64_t>(active_clip->right) - active_clip->left +
                       (static_cast<int64_t>(active_clip->bottom) - active_clip->top);
  return std::max(rx, ry) > std::min(kRadioEcuaciones, kPasosPorPixel * std::max<int64_t>(lado, 1));
}

void TRasterizerZKV16::CircleOutline(TPointIG const& c, int r) {
  if (!RoundVisible(c, r, r)) return;
  if (RoundByRows(r, r)) {
    // The pixels whose centres lie within half a pixel of the rim, row by row.
    long double const exterior = (static_cast<long double>(r) + 0.5L) * (static_cast<long double>(r) + 0.5L);
    long double const interior = (static_cast<long double>(r) - 0.5L) * (static_cast<long double>(r) - 0.5L);
    int64_t const y0 = std::max<int64_t>(active_clip->top, static_cast<int64_t>(c.y) - r);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, static_cast<int64_t>(c.y) + r);
    for (int64_t y = y0; y <= y1; ++y) {
      long double const dy = static_cast<long double>(y - c.y);
      long double const fuera = exterior - dy * dy;
      if (fuera <= 0) continue;
      long double const dentro = interior - dy * dy;
      long double const hasta = std::sqrt(fuera);
      long double const desde = dentro > 0 ? std::sqrt(dentro) : 0.0L;
      for (int lado = -1; lado <= 1; lado += 2) {
        long double const a = c.x + lado * (lado < 0 ? hasta : desde);
        long double const b = c.x + lado * (lado < 0 ? desde : hasta);
        int64_t const x0 = std::max<int64_t>(active_clip->left, static_cast<int64_t>(std::ceil(std::max(a, -4e18L))));
        int64_t const x1 = std::min<int64_t>(static_cast<int64_t>(active_clip->right) - 1,
                                             static_cast<int64_t>(std::floor(std::min(b, 4e18L))));
        for (int64_t x = x0; x <= x1; ++x) Pon(Row(static_cast<int>(y))[x], pen_value);
      }
    }
    return;
  }
  int64_t x = 0;
  int64_t y = r;
  int64_t d = static_cast<int64_t>(r) - 1;
  auto pon = [this, &c](int64_t px, int64_t py) {
    int64_t const X = c.x + px;
    int64_t const Y = c.y + py;
    if (X >= active_clip->left && X < active_clip->right && Y >= active_clip->top && Y < active_clip->bottom)
      Pon(Row(static_cast<int>(Y))[X], pen_value);
  };
  while (x <= y) {
    pon(x, y);
    pon(-x, y);
    pon(x, -y);
    pon(-x, -y);
    pon(y, x);
    pon(-y, x);
    pon(y, -x);
    pon(-y, -x);
    ++x;
    if (d > 0) {
      d -= 2 * x + 1;
    } else {
      --y;
      d += 2 * (y - x) + 1;
    }
  }
}

namespace {

// A span from a to b inclusive, with the ends held to where the routine can clip them.
inline void SpanIncl(TRasterizerZKV16* r, TRasterizerZKV16::SpanFn span, int64_t a, int64_t b, int64_t fila) {
  if (fila < INT32_MIN || fila > INT32_MAX || b < a) return;
  a = std::clamp<int64_t>(a, -1, static_cast<int64_t>(r->width) + 1);
  b = std::clamp<int64_t>(b + 1, -1, static_cast<int64_t>(r->width) + 1);
  span(r, static_cast<int>(a), static_cast<int>(b), static_cast<int>(fila));
}

}  // namespace

void TRasterizerZKV16::FilledCircle(TPointIG const& c, int r) {
  if (!RoundVisible(c, r, r)) return;
  SpanFn const span = SelectSpan(true, fill_value, 0, nullptr, true, 0);
  int64_t const cx = c.x;
  int64_t const cy = c.y;
  if (RoundByRows(r, r)) {
    // The midpoint rule of the equations: a pixel is in when x^2 + y^2 - |y| <= r^2.
    int64_t const r2 = static_cast<int64_t>(r) * r;
    int64_t const y0 = std::max<int64_t>(active_clip->top, cy - r);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, cy + r);
    for (int64_t y = y0; y <= y1; ++y) {
      int64_t const dy = std::llabs(y - cy);
      int64_t const h = RaizEntera(r2 - dy * dy + dy);
      SpanIncl(this, span, cx - h, cx + h, y);
    }
    return;
  }
  int64_t x = 0;
  int64_t y = r;
  int64_t d = 1 - static_cast<int64_t>(r);
  int64_t dE = 3;
  int64_t dSE = 5 - 2 * static_cast<int64_t>(r);
  bool filas_y = true;
  while (x <= y) {
    if (filas_y) {
      SpanIncl(this, span, cx - x, cx + x, cy - y);
      if (y != 0) SpanIncl(this, span, cx - x, cx + x, cy + y);
    }
    if (x != y) {
      SpanIncl(this, span, cx - y, cx + y, cy - x);
      if (x != 0) SpanIncl(this, span, cx - y, cx + y, cy + x);
    }
    if (d < 0) {
      d += dE;
      dSE += 2;
      filas_y = false;
    } else {
      d += dSE;
      dSE += 4;
      --y;
      filas_y = true;
    }
    ++x;
    dE += 2;
  }
}

void TRasterizerZKV16::FilledCircleAA(TPointIG const& c, int r) {
  if (!RoundVisible(c, r, r)) return;
  SpanFn const span = SelectSpan(true, fill_value, 0, nullptr, true, 0);
  int64_t const cx = c.x;
  int64_t const cy = c.y;
  if (RoundByRows(r, r)) {
    // The disc about the pixel corner (cx, cy); each pixel's coverage is measured on four lines
    // across its row, so that a nearly level rim is smoothed as well as a nearly upright one.
    constexpr int kLineas = 4;
    long double const r2 = static_cast<long double>(r) * r;
    int64_t const y0 = std::max<int64_t>(active_clip->top, cy - r - 1);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, cy + r);
    int64_t const xc0 = active_clip->left;
    int64_t const xc1 = static_cast<int64_t>(active_clip->right) - 1;
    for (int64_t y = y0; y <= y1; ++y) {
      long double mitad[kLineas];
      long double menor = 4e18L;
      long double mayor = -1.0L;
      for (int k = 0; k < kLineas; ++k) {
        long double const v = static_cast<long double>(y - cy) + (k + 0.5L) / kLineas;
        long double const q = r2 - v * v;
        mitad[k] = q > 0 ? std::sqrt(q) : -1.0L;
        menor = std::min(menor, mitad[k]);
        mayor = std::max(mayor, mitad[k]);
      }
      if (mayor < 0) continue;
      // Columns covered on every line; the others between the extreme rims are partly covered.
      int64_t lleno0 = INT64_MAX;
      int64_t lleno1 = INT64_MIN;
      if (menor > 0) {
        lleno0 = static_cast<int64_t>(std::ceil(static_cast<long double>(cx) - menor));
        lleno1 = static_cast<int64_t>(std::floor(static_cast<long double>(cx) + menor)) - 1;
        SpanIncl(this, span, lleno0, lleno1, y);
      }
      auto cubre = [&](int64_t x) {
        long double suma = 0;
        for (long double const m : mitad) {
          if (m <= 0) continue;
          long double const a = std::max(static_cast<long double>(x), cx - m);
          long double const b = std::min(static_cast<long double>(x + 1), cx + m);
          if (b > a) suma += b - a;
        }
        int const alpha = static_cast<int>(suma * 255.0L / kLineas + 0.5L);
        if (alpha > 0) SetPixelAlpha(TPointIG(static_cast<int32_t>(x), static_cast<int32_t>(y)), fill_value, alpha);
      };
      long double const borde0 = std::max(static_cast<long double>(cx) - mayor, -4e18L);
      long double const borde1 = std::min(static_cast<long double>(cx) + mayor, 4e18L);
      int64_t const a0 = std::max(xc0, static_cast<int64_t>(std::floor(borde0)));
      int64_t const a1 = std::min({xc1, static_cast<int64_t>(std::ceil(borde1)), menor > 0 ? lleno0 - 1 : INT64_MAX});
      for (int64_t x = a0; x <= a1; ++x) cubre(x);
      if (menor > 0) {
        int64_t const b0 = std::max(xc0, lleno1 + 1);
        int64_t const b1 = std::min(xc1, static_cast<int64_t>(std::ceil(borde1)));
        for (int64_t x = b0; x <= b1; ++x) cubre(x);
      }
    }
    return;
  }
  int64_t const r2 = static_cast<int64_t>(r) * r;
  auto mezcla = [this](int64_t x, int64_t y, int alpha) {
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
    SetPixelAlpha(TPointIG(static_cast<int32_t>(x), static_cast<int32_t>(y)), fill_value, alpha);
  };
  for (int64_t i = 0;; ++i) {
    // Four fraction bits of the rim's distance from the centre on this row.
    int64_t const s = ISqrtRound64((r2 - i * i) * 256);
    int64_t const j = s >> 4;
    if (i > j) break;
    int const f = static_cast<int>((s & 15) << 4);
    mezcla(cx + i - 1, cy + j + 1, f);
    mezcla(cx - i, cy + j + 1, f);
    mezcla(cx + j, cy + i, f);
    mezcla(cx + i - 1, cy - j - 1, f);
    mezcla(cx - i, cy - j - 1, f);
    mezcla(cx - j - 1, cy - i, f);
    mezcla(cx - j - 1, cy + i, f);
    mezcla(cx + j, cy - i, f);
    mezcla(cx + j - 1, cy + i, 255 - f);
    mezcla(cx - j, cy + i, 255 - f);
    mezcla(cx - i, cy - j, 255 - f);
    mezcla(cx + i - 1, cy - j, 255 - f);
    mezcla(cx + j - 1, cy - i, 255 - f);
    mezcla(cx - i, cy + j, 255 - f);
    mezcla(cx - j, cy - i, 255 - f);
    mezcla(cx + i - 1, cy + j, 255 - f);
    SpanIncl(this, span, cx - i, cx + i - 1, cy + j);
    SpanIncl(this, span, cx - i, cx + i - 1, cy - j);
    SpanIncl(this, span, cx - j, cx + j - 1, cy + i);
    SpanIncl(this, span, cx - j, cx + j - 1, cy - i);
  }
}

void TRasterizerZKV16::FilledEllipse(TPointIG const& c, int a_in, int b_in) {
  int64_t const a = std::max<int64_t>(static_cast<int64_t>(a_in) - 1, 1);
  int64_t const b = std::max<int64_t>(b_in, 1);
  if (!RoundVisible(c, a, b)) return;
  SpanFn const span = SelectSpan(true, fill_value, 0, nullptr, true, 0);
  int64_t const cx = c.x;
  int64_t const fila = static_cast<int64_t>(c.y) - 1;
  if (RoundByRows(a, b)) {
    // Rows fila - b .. fila + b, each as wide as the axes say at its distance from the centre row.
    int64_t const y0 = std::max<int64_t>(active_clip->top, fila - b);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, fila + b);
    for (int64_t y = y0; y <= y1; ++y) {
      long double const v = static_cast<long double>(std::llabs(y - fila)) / b;
      auto const x = static_cast<int64_t>(a * std::sqrt(std::max(0.0L, 1.0L - v * v)) + 0.5L);
      if (x != 0) SpanIncl(this, span, cx - x, cx + x - 1, y);
    }
    return;
  }
  auto pinta = [&](int64_t x, int64_t y) {
    if (x == 0) return;
    SpanIncl(this, span, cx - x, cx + x - 1, fila + y);
    SpanIncl(this, span, cx - x, cx + x - 1, fila - y);
  };
  int64_t const a2 = a * a;
  int64_t const b2 = b * b;
  // Region 1: from the end of the horizontal axis while the slope is below 1.
  {
    int64_t x = a, y = 0;
    int64_t x_change = b2 * (1 - 2 * a);
    int64_t y_change = a2;
    int64_t error = 0;
    int64_t stop_x = 2 * b2 * a;
    int64_t stop_y = 0;
    while (stop_x >= stop_y) {
      pinta(x, y);
      ++y;
      stop_y += 2 * a2;
      error += y_change;
      y_change += 2 * a2;
      if (2 * error + x_change > 0) {
        --x;
        stop_x -= 2 * b2;
        error += x_change;
        x_change += 2 * b2;
      }
    }
  }
  // Region 2: from the end of the vertical axis.
  {
    int64_t x = 0, y = b;
    int64_t x_change = b2;
    int64_t y_change = a2 * (1 - 2 * b);
    int64_t error = 0;
    int64_t stop_x = 0;
    int64_t stop_y = 2 * a2 * b;
    while (stop_x <= stop_y) {
      pinta(x, y);
      ++x;
      stop_x += 2 * b2;
      error += x_change;
      x_change += 2 * b2;
      if (2 * error + y_change > 0) {
        --y;
        stop_y -= 2 * a2;
        error += y_change;
        y_change += 2 * a2;
      }
    }
  }
}

int TRasterizerZKV16::RadioEsquina(TRectIG const& r, int corner) {
  // Half the corner, held to half the shorter side, so that the arcs never cross each other.
  int64_t const w = static_cast<int64_t>(r.right) - r.left;
  int64_t const h = static_cast<int64_t>(r.bottom) - r.top;
  int64_t const lado = std::max<int64_t>(std::min(w, h), 0);
  return static_cast<int>(std::clamp<int64_t>(corner / 2, 0, lado / 2));
}

void TRasterizerZKV16::Rectangle_Arrodonit(TRectIG const& rect, int corner) {
  if (pixels == nullptr) return;
  int64_t const r = RadioEsquina(rect, corner);
  int64_t const L = rect.left + r, T = rect.top + r, R = rect.right - r, B = rect.bottom - r;
  SpanFn const span = SelectSpan(true, fill_value, 0, nullptr, true, 0);
  if (RoundByRows(r, r)) {
    // The corner arcs row by row over the clip's rows, with the midpoint rule of the equations.
    int64_t const r2 = r * r;
    int64_t const y0 = std::max<int64_t>(active_clip->top, T - r);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, B - 1 + r);
    for (int64_t y = y0; y <= y1; ++y) {
      int64_t const v = y < T ? T - y : (y >= B ? y - (B - 1) : 0);
      if (v == 0) continue;
      int64_t const h = RaizEntera(r2 - v * v + v);
      SpanIncl(this, span, L - h, R - 1 + h, y);
    }
    if (T < B) FillRect(TRectIG(rect.left, static_cast<int32_t>(T), rect.right, static_cast<int32_t>(B)));
    return;
  }
  int64_t x = 0, y = r, d = 1 - r, dE = 3, dSE = 5 - 2 * r;
  bool nueva = true;
  while (x <= y) {
    if (nueva) {
      SpanIncl(this, span, L - x, R - 1 + x, T - y);
      SpanIncl(this, span, L - x, R - 1 + x, B - 1 + y);
      nueva = false;
    }
    if (x != y) {
      SpanIncl(this, span, L - y, R - 1 + y, T - x);
      SpanIncl(this, span, L - y, R - 1 + y, B - 1 + x);
    }
    if (d < 0) {
      d += dE;
      dSE += 2;
    } else {
      d += dSE;
      --y;
      dSE += 4;
      nueva = true;
    }
    ++x;
    dE += 2;
  }
  if (T < B) FillRect(TRectIG(rect.left, static_cast<int32_t>(T), rect.right, static_cast<int32_t>(B)));
}

void TRasterizerZKV16::Rectangle_Arrodonit_Vacio(TRectIG const& rect, int corner) {
  if (pixels == nullptr) return;
  int64_t const r = RadioEsquina(rect, corner);
  int64_t const L = rect.left + r, T = rect.top + r, R = rect.right - r, B = rect.bottom - r;
  SpanFn const vertical = SelectSpan(false, pen_value, 0, nullptr, false, pen_style);
  SpanFn const horizontal = SelectSpan(true, pen_value, 0, nullptr, false, pen_style);
  SpanIncl(this, horizontal, L, R - 2, static_cast<int64_t>(rect.bottom) - 1);
  SpanIncl(this, horizontal, L, R - 2, rect.top);
  // Rows T .. B - 2 on both side columns, the ends held to just beyond the buffer.
  int64_t const desde = std::max<int64_t>(T, -1);
  int64_t const hasta = std::min<int64_t>(B - 1, static_cast<int64_t>(height) + 1);
  if (desde < hasta) {
    // A side column far outside the buffer is held to just beyond it, where the span clips it away.
    auto columna = [this](int64_t x) { return static_cast<int>(std::clamp<int64_t>(x, -1, int64_t{width} + 1)); };
    vertical(this, columna(static_cast<int64_t>(rect.right) - 1), static_cast<int>(desde), static_cast<int>(hasta));
    vertical(this, columna(rect.left), static_cast<int>(desde), static_cast<int>(hasta));
  }
  auto pon = [this](int64_t x, int64_t y) {
    if (x >= active_clip->left && x < active_clip->right && y >= active_clip->top && y < active_clip->bottom)
      Pon(Row(static_cast<int>(y))[x], pen_value);
  };
  if (RoundByRows(r, r)) {
    // The pixels of each corner arc whose centres lie within half a pixel of it, over the clip's rows
    // (solid: the dash pattern walks the arc pixel by pixel).
    long double const exterior = (r + 0.5L) * (r + 0.5L);
    long double const interior = (r - 0.5L) * (r - 0.5L);
    int64_t const y0 = std::max<int64_t>(active_clip->top, T - r);
    int64_t const y1 = std::min<int64_t>(static_cast<int64_t>(active_clip->bottom) - 1, B - 1 + r);
    for (int64_t y = y0; y <= y1; ++y) {
      int64_t const v = y <= T ? T - y : (y >= B - 1 ? y - (B - 1) : -1);
      if (v < 0) continue;
      long double const fuera = exterior - static_cast<long double>(v) * v;
      if (fuera <= 0) continue;
      long double const dentro = interior - static_cast<long double>(v) * v;
      int64_t const hasta = static_cast<int64_t>(std::floor(std::sqrt(fuera)));
      int64_t const desde = dentro > 0 ? static_cast<int64_t>(std::ceil(std::sqrt(dentro))) : 0;
      int64_t const xs[2][2] = {{L - hasta, L - desde}, {R - 1 + desde, R - 1 + hasta}};
      for (auto const& t : xs) {
        int64_t const a = std::max<int64_t>(t[0], active_clip->left);
        int64_t const b = std::min<int64_t>(t[1], static_cast<int64_t>(active_clip->right) - 1);
        for (int64_t x = a; x <= b; ++x) Pon(Row(static_cast<int>(y))[x], pen_value);
      }
    }
    return;
  }
  int64_t u = 0, v = r;
  int64_t const r2 = r * r;
  do {
    if (DashStep()) {
      pon(R - 1 + u, B - 1 + v);
      pon(L - u, B - 1 + v);
      pon(R - 1 + u, T - v);
      pon(L - u, T - v);
      pon(R - 1 + v, B - 1 + u);
      pon(L - v, B - 1 + u);
      pon(R - 1 + v, T - u);
      pon(L - v, T - u);
    }
    ++u;
    if (std::llabs((v - 1) * (v - 1) - r2 + u * u) < std::llabs(v * v - r2 + u * u)) --v;
  } while (u <= v);
}
