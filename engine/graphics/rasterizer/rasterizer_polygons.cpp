#include <algorithm>
#include <cstdint>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// Even-odd scan conversion in 22.10 fixed point. Crossings and slopes are 64-bit: a vertex millions
// of pixels away (a map area seen from close by) keeps its exact edge instead of wrapping, and the
// product slope * (row - top) never exceeds |dx| * 1024.

namespace {

// The trim grows by its step on every span; held to the int range (beyond any buffer's width in
// 22.10 it trims the whole span anyway).
inline int AcumulaRecorte(int acc, int paso) {
  return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(acc) + paso, INT32_MIN, INT32_MAX));
}

constexpr int kFrac = 10;
constexpr int64_t kUno = int64_t{1} << kFrac;

// The edges of one scan, kept after the crossings in the rasterizer's edge buffer (room for 7
// entries per edge): upper x (22.10), upper and lower row, slope (22.10 per row); then the edges in
// order of their upper row and the active list. Rows are asked for in increasing order, so each
// row only looks at the edges that span it.
class Aristas {
 public:
  static constexpr int kPorArista = 7;

  Aristas(int64_t* buffer, int capacidad)
      : cruces_(buffer), datos_(buffer + capacidad), orden_(buffer + 5 * static_cast<int64_t>(capacidad)),
        activas_(buffer + 6 * static_cast<int64_t>(capacidad)) {}

  // Horizontal edges never cross a row and are left out.
  void Add(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    if (ay == by) return;
    if (ay > by) {
      std::swap(ax, bx);
      std::swap(ay, by);
    }
    int64_t* e = datos_ + 4 * static_cast<int64_t>(n_);
    e[0] = ax * kUno;
    e[1] = ay;
    e[2] = by;
    e[3] = ((bx - ax) * kUno) / (by - ay);
    orden_[n_] = n_;
    ++n_;
  }

  void Ordena() {
    std::sort(orden_, orden_ + n_, [this](int64_t a, int64_t b) { return datos_[4 * a + 1] < datos_[4 * b + 1]; });
  }

  // The sorted crossings of row y; on the last row an edge that ends there counts instead of one
  // that starts there, so the bottom vertex row is drawn.
  int Cruces(int64_t y, bool ultima) {
    int n = 0;
    if (ultima) {
      for (int i = 0; i < n_; ++i) {
        int64_t const* e = datos_ + 4 * static_cast<int64_t>(i);
        if ((e[1] <= y && y < e[2]) || (e[1] < y && y <= e[2])) Inserta(n, e[3] * (y - e[1]) + e[0]);
      }
      return n;
    }
    while (siguiente_ < n_ && datos_[4 * orden_[siguiente_] + 1] <= y) activas_[na_++] = orden_[siguiente_++];
    for (int i = 0; i < na_;) {
      int64_t const* e = datos_ + 4 * activas_[i];
      if (e[2] <= y) {
        activas_[i] = activas_[--na_];
        continue;
      }
      Inserta(n, e[3] * (y - e[1]) + e[0]);
      ++i;
    }
    return n;
  }

  int64_t const* cruces() const { return cruces_; }

 private:
  // Insertion sort: the crossing lists of map polygons are short.
  void Inserta(int& n, int64_t c) {
    int k = n++;
    while (k > 0 && cruces_[k - 1] > c) {
      cruces_[k] = cruces_[k - 1];
      --k;
    }
    cruces_[k] = c;
  }

  int64_t* cruces_;
  int64_t* datos_;
  int64_t* orden_;
  int64_t* activas_;
  int n_ = 0;
  int siguiente_ = 0;
  int na_ = 0;
};

// A coordinate of a span end, held to just beyond the buffer so that the span routine can clip it.
inline int Cabe(int64_t v, int limite) { return static_cast<int>(std::clamp<int64_t>(v, -1, int64_t{limite} + 1)); }

struct Extension {
  int64_t min_x, max_x, min_y, max_y;
};

Extension Extiende(TPointIG const* p, int n) {
  Extension e{p[0].x, p[0].x, p[0].y, p[0].y};
  for (int i = 1; i < n; ++i) {
    e.min_x = std::min<int64_t>(e.min_x, p[i].x);
    e.max_x = std::max<int64_t>(e.max_x, p[i].x);
    e.min_y = std::min<int64_t>(e.min_y, p[i].y);
    e.max_y = std::max<int64_t>(e.max_y, p[i].y);
  }
  return e;
}

}  // namespace

namespace {

// More points than the edge buffer can describe are refused like an empty list.
constexpr int kMaxPuntos = INT32_MAX / Aristas::kPorArista - 10;

}  // namespace

int TRasterizerZKV16::FillPolygon(TPointIG const* pts, int n, uint16_t value, bool antialias, int alpha) {
  if (n <= 0 || n > kMaxPuntos || pts == nullptr || pixels == nullptr) return 0;
  bool const draw = stencil_mode != 3;
  Extension const ext = Extiende(pts, n);
  brush_org_x = static_cast<int>(ext.min_x);
  brush_org_y = static_cast<int>(ext.min_y);
  int64_t const y0 = std::max<int64_t>(ext.min_y, 0);
  int64_t const y1 = std::min<int64_t>(ext.max_y, height - 1);
  bool cubre = y0 == 0 && y1 == height - 1 && trim_acc == 0 && pattern_index == 1;
  if (alpha != 0 || antialias) cubre = false;

  bool const cierra = pts[0] != pts[n - 1];
  int const aristas = n - 1 + (cierra ? 1 : 0);
  int64_t* buffer = GetEdgeBuffer(Aristas::kPorArista * aristas);
  if (buffer == nullptr) return 0;
  Aristas ed(buffer, aristas);
  for (int i = 1; i < n; ++i) ed.Add(pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
  if (cierra) ed.Add(pts[n - 1].x, pts[n - 1].y, pts[0].x, pts[0].y);
  ed.Ordena();

  SpanFn const span = SelectSpanAlpha(true, value, alpha, true, 0);
  int64_t const ancho = static_cast<int64_t>(width) * kUno;
  TRectIG const clip_fila = *active_clip;
  for (int64_t y = y0; y <= y1; ++y) {
    int const nc = ed.Cruces(y, y == y1);
    int64_t const* c = ed.cruces();
    int const fila = static_cast<int>(y);
    if (cubre) {
      bool cubierta = false;
      if (nc == 2) {
        cubierta = (c[0] & ~(kUno - 1)) <= 0 && (c[1] >> kFrac) >= width;
      } else if (nc > 2) {
        int dentro = 0;
        bool entero = false;
        for (int k = 0; k + 1 < nc; k += 2) {
          if (c[k + 1] > 0 && c[k] < ancho) {
            ++dentro;
            entero = c[k] <= 0 && c[k + 1] >= ancho;
          }
        }
        cubierta = dentro == 1 && entero;
      }
      if (cubierta) continue;
      cubre = false;
      if (draw) {
        for (int64_t f = y0; f < y; ++f) span(this, clip_fila.left, clip_fila.right, static_cast<int>(f));
      }
    }
    if (!antialias) {
      if (!draw) continue;
      for (int k = 0; k + 1 < nc; k += 2) {
        int64_t s = c[k] >> kFrac;
        int64_t e = (c[k + 1] >> kFrac) + 1;
        if (trim_acc != 0) {
          trim_acc = AcumulaRecorte(trim_acc, trim_step);
          s += trim_acc >> kFrac;
          e -= trim_acc >> kFrac;
        }
        if (s <= e) span(this, Cabe(s, width), Cabe(e, width), fila);
      }
      continue;
    }
    for (int k = 0; k + 1 < nc; k += 2) {
      int64_t x0 = c[k];
      int64_t x1 = c[k + 1];
      if (trim_acc != 0) {
        trim_acc = AcumulaRecorte(trim_acc, trim_step);
        x0 += trim_acc;
        x1 -= trim_acc;
      }
      int64_t const s = x0 >> kFrac;
      int64_t const e = x1 >> kFrac;
      if (s > e) continue;
      if (e - s <= 1) {
        span(this, Cabe(s, width), Cabe(e + 1, width), fila);
        continue;
      }
      int ci = 255 - static_cast<int>((x0 >> 2) & 255);
      int cd = static_cast<int>((x1 >> 2) & 255);
      if (alpha != 0) {
        ci = ci * alpha >> 8;
        cd = cd * alpha >> 8;
      }
      if (s >= 0 && s < width) SetPixelAlpha(TPointIG(static_cast<int>(s), fila), value, ci);
      if (e >= 0 && e < width) SetPixelAlpha(TPointIG(static_cast<int>(e), fila), value, cd);
      span(this, Cabe(s + 1, width), Cabe(e, width), fila);
    }
  }
  if (cubre) {
    if (draw) {
      // The whole buffer, or only the clip when one narrows it: nothing lands outside the clip.
      if (clip_fila == TRectIG(0, 0, width, height)) {
        ClearValue(value);
      } else {
        for (int f = clip_fila.top; f < clip_fila.bottom; ++f) span(this, clip_fila.left, clip_fila.right, f);
      }
    }
    return 2;
  }
  return 1;
}

int TRasterizerZKV16::FillPolygonColumns(TPointIG const* pts, int n, uint16_t value, bool antialias, int alpha) {
  if (n <= 0 || n > kMaxPuntos || pts == nullptr || pixels == nullptr) return 0;
  Extension const ext = Extiende(pts, n);
  int64_t const x0c = std::max<int64_t>(ext.min_x, 0);
  int64_t const x1c = std::min<int64_t>(ext.max_x, width - 1);
  int64_t* buffer = GetEdgeBuffer(Aristas::kPorArista * n);
  if (buffer == nullptr) return 0;
  // The scan of rows with x and y exchanged.
  Aristas ed(buffer, n);
  for (int i = 1; i < n; ++i) ed.Add(pts[i - 1].y, pts[i - 1].x, pts[i].y, pts[i].x);
  ed.Add(pts[n - 1].y, pts[n - 1].x, pts[0].y, pts[0].x);
  ed.Ordena();
  SpanFn const span = SelectSpanAlpha(false, value, alpha, true, 0);
  for (int64_t x = x0c; x <= x1c; ++x) {
    int const nc = ed.Cruces(x, x == x1c);
    int64_t const* c = ed.cruces();
    int const col = static_cast<int>(x);
    for (int k = 0; k + 1 < nc; k += 2) {
      if (!antialias) {
        int64_t s = c[k] >> kFrac;
        int64_t e = (c[k + 1] >> kFrac) + 1;
        s += trim_acc >> kFrac;
        e -= trim_acc >> kFrac;
        if (s <= e) span(this, col, Cabe(s, height), Cabe(e, height));
        continue;
      }
      int64_t const a = c[k] + trim_acc;
      int64_t const b = c[k + 1] - trim_acc;
      int64_t const s = a >> kFrac;
      int64_t const e = b >> kFrac;
      if (s > e) continue;
      if (e - s <= 2) {
        span(this, col, Cabe(s, height), Cabe(e + 1, height));
        continue;
      }
      int ci = 255 - static_cast<int>((a >> 2) & 255);
      int cd = static_cast<int>((b >> 2) & 255);
      if (alpha != 0) {
        ci = ci * alpha >> 8;
        cd = cd * alpha >> 8;
      }
      if (s >= 0 && s < height) SetPixelAlpha(TPointIG(col, static_cast<int>(s)), value, ci);
      if (e >= 0 && e < height) SetPixelAlpha(TPointIG(col, static_cast<int>(e)), value, cd);
      span(this, col, Cabe(s + 1, height), Cabe(e, height));
    }
  }
  return 1;
}

bool TRasterizerZKV16::PolygonAA(TPointIG const* pts, int n, uint16_t value) {
  return n >= 3 && FillPolygon(pts, n, value, true, 0) != 0;
}

int TRasterizerZKV16::PolyPolygon(TPointIG const* pts, int const* counts, int rings, uint16_t value, int alpha) {
  if (pts == nullptr || counts == nullptr || rings <= 0 || pixels == nullptr) return 0;
  int64_t total = 0;
  for (int r = 0; r < rings; ++r) {
    // A negative count describes no ring at all.
    if (counts[r] < 0) return 0;
    total += counts[r];
  }
  if (total == 0 || total > kMaxPuntos) return 0;
  int const n = static_cast<int>(total);
  Extension const ext = Extiende(pts, n);
  brush_org_x = static_cast<int>(ext.min_x);
  brush_org_y = static_cast<int>(ext.min_y);
  int64_t const y0 = std::max<int64_t>(ext.min_y, 0);
  int64_t const y1 = std::min<int64_t>(ext.max_y, height - 1);
  SpanFn const span = SelectSpanAlpha(true, value, alpha, true, 0);
  int64_t* buffer = GetEdgeBuffer(Aristas::kPorArista * n);
  if (buffer == nullptr) return 0;
  Aristas ed(buffer, n);
  int base = 0;
  for (int r = 0; r < rings; ++r) {
    int const k = counts[r];
    for (int i = 1; i < k; ++i) ed.Add(pts[base + i - 1].x, pts[base + i - 1].y, pts[base + i].x, pts[base + i].y);
    if (k > 0) ed.Add(pts[base + k - 1].x, pts[base + k - 1].y, pts[base].x, pts[base].y);
    base += k;
  }
  ed.Ordena();
  for (int64_t y = y0; y <= y1; ++y) {
    int const nc = ed.Cruces(y, y == y1);
    int64_t const* c = ed.cruces();
    for (int k = 0; k + 1 < nc; k += 2)
      span(this, Cabe(c[k] >> kFrac, width), Cabe((c[k + 1] >> kFrac) + 1, width), static_cast<int>(y));
  }
  return 1;
}
