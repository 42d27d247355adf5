// The software rasterizer's primitives with arguments from the whole 32-bit range: radii, pen widths,
// corner sizes and coordinates billions of pixels away. Every call must end in time proportional to
// the clip (libFuzzer's per-input timeout catches a loop over the shape's size), write nothing past
// the buffer (a guard word follows it) and keep every term in range (UBSan). A solid disc or band
// that holds the whole clip must paint all of it.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/fuzz/support/lector_fuzz.h"

namespace {

class Lector : public quorv_fuzz::LectorBytes {
 public:
  using LectorBytes::LectorBytes;
  // Near the buffer, 16-bit or anywhere.
  int32_t Coordenada() {
    return LectorBytes::Coordenada([](uint8_t b) { return static_cast<int32_t>(static_cast<int8_t>(b)) + 16; });
  }
  // A size: small, large or extreme (the ends of the range included).
  int32_t Medida() {
    switch (Byte() % 6) {
      case 0:
        return Byte();
      case 1:
        return (Byte() << 16) | (Byte() << 8) | Byte();
      case 2:
        return INT_MAX - Byte();
      case 3:
        return INT_MIN + Byte();
      default:
        return Entero();
    }
  }
  TPointIG Punto() {
    int32_t const x = Coordenada();
    return TPointIG(x, Coordenada());
  }
};

constexpr uint16_t kGuarda = 0xA55A;
constexpr uint16_t kFondo = 0x0000;

void Falla(char const* que) {
  std::fprintf(stderr, "%s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  Lector in(datos, n);
  int const w = 1 + in.Byte() % 40;
  int const h = 1 + in.Byte() % 30;
  int const stride = w + (w & 1);
  std::vector<uint16_t> px(static_cast<size_t>(stride) * h + 1, kFondo);
  px.back() = kGuarda;
  TRasterizerZKV16s r;
  r.SetBuffer(w, h, 565, px.data());
  r.SetPen(TColorIG(0xFFFFFF));
  r.SetBrush(TColorIG(0xFFFFFF));
  TPointIG pts[8];
  int pasos = 0;
  while (in.Queda() && ++pasos < 40) {
    switch (in.Byte() % 16) {
      case 0:
        r.SetPenWidth(in.Medida());
        break;
      case 1: {
        static int const estilos[] = {0, 1, 3, 5, 1235, 1236, 1237, 1238, 1240};
        r.SetPenStyle(estilos[in.Byte() % 9]);
        break;
      }
      case 2: {
        int32_t const x = in.Coordenada();
        int32_t const y = in.Coordenada();
        int32_t const x2 = in.Coordenada();
        int32_t const y2 = in.Coordenada();
        r.SelectClipRect(TRectIG(x, y, x2, y2));
        break;
      }
      case 3:
        r.Fin_SelectClipRgn();
        break;
      case 4: {
        TPointIG const c = in.Punto();
        r.CircleOutline(c, in.Medida());
        break;
      }
      case 5: {
        TPointIG const c = in.Punto();
        r.FilledCircle(c, in.Medida());
        break;
      }
      case 6: {
        TPointIG const c = in.Punto();
        r.FilledCircleAA(c, in.Medida());
        break;
      }
      case 7: {
        TPointIG const c = in.Punto();
        int32_t const a = in.Medida();
        int32_t const b = in.Medida();
        r.FilledEllipse(c, a, b);
        break;
      }
      case 8: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        r.DrawLine(a, b, in.Byte() & 1);
        break;
      }
      case 9: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        r.DrawLineAA(a, b);
        break;
      }
      case 10:
      case 11: {
        int const k = 2 + in.Byte() % 7;
        for (int i = 0; i < k; ++i) pts[i] = in.Punto();
        if (in.Byte() & 1)
          r.Polyline(pts, k, nullptr);
        else
          r.PolylineAA(pts, k);
        break;
      }
      case 12: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        int32_t const corner = in.Medida();
        TRectIG const rect(a.x, a.y, b.x, b.y);
        if (in.Byte() & 1)
          r.Rectangle_Arrodonit(rect, corner);
        else
          r.Rectangle_Arrodonit_Vacio(rect, corner);
        break;
      }
      case 13: {
        TPointIG const a = in.Punto();
        int32_t const w1 = in.Medida();
        TPointIG const b = in.Punto();
        int32_t const w2 = in.Medida();
        r.LineTrapezoid(a, w1, b, w2, 65536, in.Byte() & 1);
        break;
      }
      case 14: {
        // A solid disc about a pixel of the buffer whose radius reaches past every corner of it.
        r.Fin_SelectClipRgn();
        int32_t const extra = in.Medida();
        int32_t const radio = extra < 0 ? INT_MAX : static_cast<int32_t>(std::min<int64_t>(
                                                         INT_MAX, static_cast<int64_t>(w) + h + 2 + extra));
        // The soft pen style spreads every span through its profile: the check draws with a plain pen.
        uint8_t const patron = r.pattern_index;
        int const estilo = r.pen_style;
        r.SetPenStyle(0);
        r.pattern_index = 1;
        r.raster_op = TRasterizerZKV16::kRopCopia;
        r.SetBrush(TColorIG(0x00FF00));
        int const cx = in.Byte() % w;
        int const cy = in.Byte() % h;
        r.FilledCircle(TPointIG(cx, cy), radio);
        r.pattern_index = patron;
        r.SetPenStyle(estilo);
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (px[static_cast<size_t>(y) * stride + x] != 0x07E0) {
              Falla("a disc holding the buffer left a pixel");
            }
        r.SetBrush(TColorIG(0xFFFFFF));
        break;
      }
      default: {
        int const k = 3 + in.Byte() % 6;
        for (int i = 0; i < k; ++i) {
          int32_t const x = in.Medida();
          pts[i] = TPointIG(x, in.Medida());
        }
        bool const aa = in.Byte() & 1;
        r.FillPolygon(pts, k, 0xFFFF, aa, in.Byte());
        break;
      }
    }
    if (px.back() != kGuarda) Falla("a primitive wrote past the buffer");
  }
  return 0;
}
