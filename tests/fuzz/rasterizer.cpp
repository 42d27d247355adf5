// The software rasterizer's drawing entry points on any sequence of commands: every pen, fill, alpha
// and clip setting, lines (plain, anti-aliased, tapered), polylines, polygons, round shapes and
// blits through any matrix, with any coordinates. Whatever is
// drawn must stay inside the buffer (a guard word follows it and must survive).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gl3d/matriz3.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/fuzz/support/lector_fuzz.h"

namespace {

// Turns the input into a small 16-bit target, a small source bitmap and up to 199 drawing
// commands, all run on one rasterizer. Pen, brush, clip, pattern and filter settings stay in force
// from one command to the next, so a shape is drawn under whatever state the earlier bytes left.
// Lector supplies the operands, the first byte of each command picks the case, and the guard word
// is checked after each command. The line method is static, outlives the rasterizer and is put
// back at the end.
class Lector : public quorv_fuzz::LectorBytes {
 public:
  using LectorBytes::LectorBytes;
  // Mostly near the buffer.
  int32_t Coordenada() {
    // The byte is taken as signed and moved by 32, which gives -96 to 159: 0xF0 is -16 and becomes
    // 16. Targets are at most 64 by 48, so values fall on both sides of each edge.
    return LectorBytes::Coordenada([](uint8_t b) { return static_cast<int32_t>(static_cast<int8_t>(b)) + 32; });
  }
  // Sizes of round shapes stay small enough for their integer loops to end quickly.
  int32_t Pequeno() { return static_cast<int32_t>((Byte() << 8 | Byte()) % 3000) - 20; }
  TPointIG Punto() {
    // x is read in its own statement because C++ leaves the order of evaluating arguments open;
    // two reads inside the call could swap x and y between compilers and change what a saved input
    // does.
    int32_t const x = Coordenada();
    return TPointIG(x, Coordenada());
  }
};

constexpr uint16_t kGuarda = 0xA55A;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  Lector in(datos, n);
  int const w = 1 + in.Byte() % 64;
  int const h = 1 + in.Byte() % 48;
  // Rows are padded to an even number of pixels, so w = 5 takes 6. SetBuffer is not given the
  // stride, so this must match the one the rasterizer works out from the width.
  int const stride = w + (w & 1);
  // The extra element is the guard: w = 5 and h = 3 give 6 * 3 + 1 = 19 words, with the guard at
  // index 18, right after the last padded row.
  std::vector<uint16_t> px(static_cast<size_t>(stride) * h + 1, 0);
  px.back() = kGuarda;
  TRasterizerZKV16s r;
  r.SetBuffer(w, h, 565, px.data());
  // A source bitmap of any small size, exactly as large as its pixels, with an alpha plane.
  int const fw = 1 + in.Byte() % 20;
  int const fh = 1 + in.Byte() % 20;
  int const fs = fw + (fw & 1);
  // No spare element here, unlike the target: a read past the last row leaves the allocation,
  // where a memory sanitizer can see it.
  std::vector<uint16_t> fuente_px(static_cast<size_t>(fs) * fh);
  std::vector<uint8_t> fuente_alfa(fuente_px.size());
  for (size_t i = 0; i < fuente_px.size(); ++i) {
    // The cast keeps the low 16 bits, so neighbours differ clearly: 0, 0x79B1, 0xF362. The alpha
    // below wraps at 256 in the same way: index 7 gives 259, stored as 3.
    fuente_px[i] = static_cast<uint16_t>(i * 2654435761u);
    fuente_alfa[i] = static_cast<uint8_t>(i * 37);
  }
  TRasterizerZKV fuente;
  fuente.BindBitmap(fw, fh, 565, fuente_px.data(), 16);
  // Point counts below are a byte modulo 64, so at most 63 entries of these arrays are filled.
  TPointIG pts[64];
  TColorIG colores[64];
  int cuentas[4];
  int pasos = 0;
  while (in.Queda() && ++pasos < 200) {
    switch (in.Byte() % 30) {
      case 0:
        r.SetPen(TColorIG(in.Entero()));
        break;
      case 1:
        r.SetPenWidth(in.Byte() % 64);
        break;
      case 2: {
        static int const estilos[] = {0, 1, 2, 3, 4, 5, 6, 1235, 1236, 1237, 1238, 1239, 1240, -1};
        // The modulus must equal the number of entries in the table; a style added there needs it
        // raised.
        r.SetPenStyle(estilos[in.Byte() % 14]);
        break;
      }
      case 3:
        r.SetBrush(TColorIG(in.Entero()));
        break;
      case 4:
        r.pattern_index = in.Byte() % 10;
        break;
      case 5:
        r.SetAlpha(in.Byte() % 2 ? 0 : in.Byte());
        break;
      case 6: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        // The corners are not sorted, so reversed and empty rectangles reach the clip code too.
        r.SelectClipRect(TRectIG(a.x, a.y, b.x, b.y));
        break;
      }
      case 7:
        r.Fin_SelectClipRgn();
        break;
      case 8: {
        TPointIG const a = in.Punto();
        r.DrawLine(a, in.Punto(), in.Byte() % 2);
        break;
      }
      case 9: {
        TPointIG const a = in.Punto();
        r.LineThin(a, in.Punto(), static_cast<uint16_t>(in.Entero()));
        break;
      }
      case 10:
      case 11:
      case 12: {
        // Zero, one and two points are possible, so the polygon calls also get degenerate shapes.
        int const k = in.Byte() % 64;
        for (int i = 0; i < k; ++i) {
          pts[i] = in.Punto();
          colores[i] = TColorIG(in.Entero());
        }
        // One byte picks the call and its options: the low two bits choose the function, higher
        // bits the optional arguments. 25 is 16 + 8 + 1, so it calls FillPolygon with the 8 flag
        // set and reads one more byte for the last argument.
        int const modo = in.Byte();
        if (modo % 4 == 0) {
          r.Polyline(pts, k, modo & 4 ? colores : nullptr);
        } else if (modo % 4 == 1) {
          r.FillPolygon(pts, k, static_cast<uint16_t>(modo), modo & 8, modo & 16 ? in.Byte() : 0);
        } else if (modo % 4 == 2) {
          r.FillPolygonColumns(pts, k, static_cast<uint16_t>(modo), modo & 8, modo & 16 ? in.Byte() : 0);
        } else {
          int resto = k;
          for (int i = 0; i < 4; ++i) {
            // The last part takes what is left, so the four counts add up to k. With k = 10 and
            // bytes 14, 3 and 200 they are 3, 3, 0 and 4. The + 1 allows empty parts and avoids a
            // modulo by zero once nothing is left.
            cuentas[i] = i == 3 ? resto : in.Byte() % (resto + 1);
            resto -= cuentas[i];
          }
          r.PolyPolygon(pts, cuentas, 4, static_cast<uint16_t>(modo), modo & 16 ? in.Byte() : 0);
        }
        break;
      }
      case 13:
        r.SetStencilMode(in.Byte() % 4);
        break;
      case 14: {
        TPointIG const c = in.Punto();
        r.CircleOutline(c, in.Pequeno());
        break;
      }
      case 15: {
        TPointIG const c = in.Punto();
        r.FilledCircle(c, in.Pequeno());
        break;
      }
      case 16: {
        TPointIG const c = in.Punto();
        r.FilledCircleAA(c, in.Pequeno());
        break;
      }
      case 17: {
        TPointIG const c = in.Punto();
        int const a = in.Pequeno();
        r.FilledEllipse(c, a, in.Pequeno());
        break;
      }
      case 18:
      case 19: {
        int const x = in.Pequeno(), y = in.Pequeno();
        // The offsets run from -20 to 2979, so the second corner may lie before the first.
        TRectIG const rc(x, y, x + in.Pequeno(), y + in.Pequeno());
        int const esquina = in.Pequeno();
        if (in.Byte() % 2)
          r.Rectangle_Arrodonit(rc, esquina);
        else
          r.Rectangle_Arrodonit_Vacio(rc, esquina);
        break;
      }
      case 20: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        if (in.Byte() % 2)
          r.FillRect(TRectIG(a.x, a.y, b.x, b.y));
        else
          r.RectangleA(TRectIG(a.x, a.y, b.x, b.y), in.Byte());
        break;
      }
      case 21: {
        TPointIG const a = in.Punto();
        r.LineAlpha(a, in.Punto(), in.Byte());
        break;
      }
      case 22:
        TRasterizerZKV16::LineMethod = 1 + in.Byte() % 2;
        break;
      case 23: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        r.RectangleGradient(TRectIG(a.x, a.y, b.x, b.y), 0, TColorIG(in.Entero()), TColorIG(in.Entero()));
        break;
      }
      case 24: {
        TPointIG const a = in.Punto();
        r.DrawLineAA(a, in.Punto());
        break;
      }
      case 25: {
        int const k = in.Byte() % 64;
        for (int i = 0; i < k; ++i) pts[i] = in.Punto();
        r.PolylineAA(pts, k);
        break;
      }
      case 26: {
        int const k = in.Byte() % 64;
        // Only the first k entries are set, and k is the count passed on.
        int anchos[64];
        for (int i = 0; i < k; ++i) {
          pts[i] = in.Punto();
          anchos[i] = in.Byte() % 40;
        }
        // Runs from -256 to 130304 in steps of 512: a byte of 0 gives a negative scale, and 0
        // itself never occurs.
        int const escala = (in.Byte() << 9) - 0x100;
        r.PolylineTrapz(pts, anchos, k, escala, in.Byte() % 2);
        break;
      }
      case 27: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        r.AALine(a, b, static_cast<uint16_t>(in.Entero()), in.Byte() % 8, static_cast<int8_t>(in.Byte()) % 2, nullptr,
                 nullptr);
        break;
      }
      case 28:
      case 29: {
        TPointIG const a = in.Punto();
        TPointIG const b = in.Punto();
        TPointIG const c = in.Punto();
        TPointIG const d = in.Punto();
        r.filter = in.Byte() % 2;
        uint8_t const* plano = in.Byte() % 2 ? fuente_alfa.data() : nullptr;
        // Gives 255, 256 or 257, so values just above a byte's range are tried as well.
        int const alfa = in.Byte() % 2 ? 255 : 257 - in.Byte() % 3;
        if (in.Byte() % 2) {
          r.StretchBlit(TRectIG(a.x, a.y, b.x, b.y), TRectIG(c.x, c.y, d.x, d.y), fuente, plano);
        } else {
          TMatriz3 m;
          // Dividing integers by 65536 gives fractions (32768 becomes 0.5) but never a NaN or an
          // infinity.
          for (int i = 0; i < 9; ++i) m.m[i / 3][i % 3] = static_cast<double>(in.Entero()) / 65536.0;
          if (in.Byte() % 2) {
            r.StretchBlitAdv(TRectIG(a.x, a.y, b.x, b.y), TRectIG(c.x, c.y, d.x, d.y), fuente, m, plano, alfa);
          } else {
            TMatriz3Fixed f;
            f.m[0] = in.Entero();
            // An even byte puts 0x10000 on the diagonal and 0 elsewhere, so simple matrices turn
            // up among arbitrary ones.
            for (int i = 1; i < 9; ++i) f.m[i] = in.Byte() % 2 ? in.Entero() : (i == 4 || i == 8 ? 0x10000 : 0);
            r.BlitTransformed(TRectIG(a.x, a.y, b.x, b.y), TRectIG(c.x, c.y, d.x, d.y), fuente, f, plano, alfa);
          }
        }
        break;
      }
    }
    // Checked inside the loop, so that the abort comes right after the command that overwrote the
    // guard.
    if (px.back() != kGuarda) {
      std::fprintf(stderr, "rasterizer: a command wrote past the end of the buffer\n");
      std::abort();
    }
  }
  // libFuzzer runs many inputs in one process; a method left at 2 would make the next input's
  // result depend on this one.
  TRasterizerZKV16::LineMethod = 1;
  return 0;
}
