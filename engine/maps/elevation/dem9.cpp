/*
 * Unpacks a bit-packed elevation tile into 16-bit values. Mode 0 zero-fills the tile; other modes
 * rebuild it row by row, each value from neighbours already written to the output, so rows and
 * columns must be decoded in order. Mode 2 then swaps the result across its diagonal in place. The
 * bitmap variant checks the pixel format and passes its own buffer on.
 */
#include "engine/maps/elevation/dem9.h"

#include <cstring>

#include "engine/graphics/images/dib_ig.h"
#include "engine/navigation/bit_reader.h"

namespace {

constexpr int kSegmentos[4] = {1, 2, 4, 8};

// Keeps the low 16 bits, so sums wrap: 40000 becomes -25536.
int16_t Trunca(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

}  // namespace

int Decode_DEM9(uint8_t const* datos, int64_t longitud, int width, int height, int stride, int16_t* valores) {
  int alto = height < 0 ? -height : height;
  if (valores == nullptr || width < 1 || height == INT32_MIN || stride < width) return -1;
  TBitReader lector(datos, longitud);
  int modo = lector.Read(2, false);
  if (lector.Agotado()) return -1;
  if (modo == 0) {
    // Only the tile's own values: the columns beyond the width may belong to a larger image.
    for (int r = 0; r < alto; ++r) std::memset(valores + static_cast<int64_t>(r) * stride, 0, sizeof(int16_t) * width);
    return 1;
  }
  // The swap at the end indexes both ways with `width`, so it needs that many rows, packed without
  // gaps.
  if (modo == 2 && (alto < width || stride != width)) return -1;
  int ancho_primero = lector.Read(5, false);
  for (int r = 0; r < alto; ++r) {
    int16_t* fila = valores + static_cast<int64_t>(r) * stride;
    int16_t const* arriba = r > 0 ? fila - stride : nullptr;
    int codigo = lector.Read(3, false);
    int32_t primero = lector.Read(r == 0 ? 16 : ancho_primero, true);
    if (codigo >= 4) return -1;
    // Row 0 has no row above, and a width of 16 or more holds the value itself; otherwise it is a
    // difference.
    fila[0] = r == 0 || ancho_primero >= 16 ? Trunca(primero) : Trunca(arriba[0] + primero);
    int n = kSegmentos[codigo];
    int largo = width / n;
    int x = 1;
    for (int s = 0; s < n; ++s) {
      int p = lector.Read(3, false);
      int w = lector.Read(4, false);
      // Widths are 0 or 2 to 16 bits; 0 makes every difference in the segment zero.
      int bits = w == 0 ? 0 : w + 1;
      if (p >= 4 || (arriba == nullptr && p >= 2)) return -1;
      // Width 10 with code 2 gives four segments of 2, ending at 2, 4, 6 and 8; columns 8 and 9
      // then copy column 7.
      int fin = s * largo + largo;
      for (; x < fin; ++x) {
        int32_t d = lector.Read(bits, true);
        int32_t izquierda = fila[x - 1];
        // After 100, 103 the slope is 3, so predictor 1 with difference -1 gives 105.
        int32_t pendiente = x > 1 ? izquierda - fila[x - 2] : 0;
        int32_t v;
        if (bits == 16) {
          v = p == 1 ? d + pendiente : d;
        } else {
          switch (p) {
            case 0: v = izquierda + d; break;
            case 1: v = izquierda + pendiente + d; break;
            case 2: v = d + ((izquierda + arriba[x]) >> 1); break;
            default: v = arriba[x] + d; break;
          }
        }
        fila[x] = Trunca(v);
      }
    }
    for (; x < width; ++x) fila[x] = fila[x - 1];
    if (lector.Agotado()) return -1;
  }
  if (modo == 2) {
    for (int i = 0; i < width; ++i) {
      for (int j = i + 1; j < width; ++j) {
        int16_t t = valores[static_cast<int64_t>(i) * width + j];
        valores[static_cast<int64_t>(i) * width + j] = valores[static_cast<int64_t>(j) * width + i];
        valores[static_cast<int64_t>(j) * width + i] = t;
      }
    }
  }
  return 1;
}

int Decode_DEM9_Into(uint8_t const* datos, int64_t longitud, TDibIG& dib) {
  if (dib.Bits_Per_Pixel() != 16 || dib.GetBits() == nullptr) return -1;
  return Decode_DEM9(datos, longitud, dib.Width(), dib.AHeight(), dib.LineSizeBytes() / 2,
                     reinterpret_cast<int16_t*>(dib.GetBits()));
}
