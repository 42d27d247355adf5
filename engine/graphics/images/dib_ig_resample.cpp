// Copies between bitmaps at another size or position and changes of row order. Sampling is nearest
// neighbour with truncated source coordinates; nothing interpolates.

#include <algorithm>
#include <cstring>

#include "engine/base/monitor_proc.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

// Source rectangles lie inside their bitmap, left and top included, right and bottom excluded.
bool Dentro(TRectIG const& r, int ancho, int alto) {
  // An empty or inverted rectangle fails too, so callers that pass this test can divide by its
  // width and height. In a 100 pixel wide bitmap, right may be 100, left at most 99.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= ancho && r.bottom <= alto;
}

// Only the entries both palettes have are copied; any further ones in the destination keep their
// colour.
void Copia_Paleta(TDibIG& destino, TDibIG const& fuente) {
  int n = std::min(destino.GetNumColorsPallete(), fuente.GetNumColorsPallete());
  RGBQUAD const* o = fuente.GetPallete();
  for (int i = 0; i < n; ++i) destino.SetColorIndex(i, TColorIG(o[i].rgbRed, o[i].rgbGreen, o[i].rgbBlue));
}

}  // namespace

// Same-sized copies that need no conversion move whole rows; the rest pick one source pixel per
// destination pixel. The destination rectangle may run past the right and bottom edges, where it
// is clipped, but not past the left and top.
bool TDibIG::StretchDIBits(TRectIG const& destino, TRectIG const& origen, TDibIG const& fuente) {
  if (&fuente == this || !Es_Ok(15) || !fuente.Es_Ok(15) || GetBits() == nullptr || fuente.GetBits() == nullptr) {
    return false;
  }
  if (!Dentro(origen, fuente.PW(), fuente.PAH())) return false;
  int sw = origen.right - origen.left;
  int sh = origen.bottom - origen.top;
  int bpp = fuente.PBpp() / 8;
  bool misma_depth = fuente.PBpp() == PBpp();
  // Alpha is carried over only between two 16-bit images; for other pairs the source's plane is
  // ignored.
  bool alphas = fuente.alpha_ != nullptr && misma_depth && PBpp() == 16;
  if (alphas && !CreaAlphaBuffer()) return false;
  int dw = destino.right - destino.left;
  int dh = destino.bottom - destino.top;
  // Whole rows can be copied only if pixels fill whole bytes (bpp is 0 for 1 and 4 bits), nothing
  // needs clipping and there is no alpha plane to bring along.
  if (dw == sw && dh == sh && destino.left >= 0 && destino.top >= 0 && destino.right <= PW() &&
      destino.bottom <= PAH() && bpp >= 1 && fuente.alpha_ == nullptr && misma_depth) {
    for (int y = 0; y < sh; ++y) {
      std::memcpy(Fila(destino.top + y) + static_cast<int64_t>(bpp) * destino.left,
                  fuente.Fila(origen.top + y) + static_cast<int64_t>(bpp) * origen.left,
                  static_cast<size_t>(bpp) * sw);
    }
    // Pixels of palette images were copied as raw indices, so they need the source's colours. This
    // also recolours destination pixels outside the rectangle.
    Copia_Paleta(*this, fuente);
    return true;
  }
  if (dw < 1 || dh < 1 || destino.left < 0 || destino.top < 0) return false;
  // Source pixels per destination pixel, taken from the full rectangle before clipping, so that
  // clipping cuts the picture instead of squeezing it.
  double sx = static_cast<double>(sw) / dw;
  double sy = static_cast<double>(sh) / dh;
  Copia_Paleta(*this, fuente);
  int derecha = std::min(destino.right, PW());
  int abajo = std::min(destino.bottom, PAH());
  for (int y = destino.top; y < abajo; ++y) {
    int fy = std::min(static_cast<int>((y - destino.top) * sy + origen.top), origen.bottom - 1);
    uint8_t const* o = fuente.Fila(fy);
    uint8_t* d = Fila(y);
    uint8_t const* ta = alphas ? fuente.FilaAlpha(fy) : nullptr;
    uint8_t* td = alphas ? FilaAlpha(y) : nullptr;
    for (int x = destino.left; x < derecha; ++x) {
      // With 3 source pixels over 7, the factor is 0.428 and x offset 6 gives 2.57, so column 2.
      // The minimum keeps a rounded-up product inside the source rectangle.
      int fx = std::min(static_cast<int>(origen.left + (x - destino.left) * sx), origen.right - 1);
      if (misma_depth && bpp >= 1) {
        std::memcpy(d + static_cast<int64_t>(bpp) * x, o + static_cast<int64_t>(bpp) * fx, static_cast<size_t>(bpp));
        if (alphas) td[x] = ta[fx];
      } else if (misma_depth) {
        SetPixel(x, y, static_cast<int>(fuente.GetPixelIndex(fx, fy)));
      } else {
        // Different depths share no pixel layout, so the value goes through its colour.
        SetPixel(x, y, fuente.GetPixel(fx, fy), -1);
      }
    }
  }
  return true;
}

// Only the size of `salida` counts, not its position. `destino` is created anew, which is why it
// cannot be this image.
bool TDibIG::Genera_SubTdib_dir(TRectIG const& salida, TRectIG const& origen, TDibIG& destino, bool /*no_usado*/,
                                TMonitorProc* monitor) const {
  if (&destino == this || !Es_Ok(15) || GetBits() == nullptr || !Dentro(origen, PW(), PAH())) return false;
  int sw = origen.right - origen.left;
  int sh = origen.bottom - origen.top;
  int ow = salida.right - salida.left;
  int oh = salida.bottom - salida.top;
  double s = std::max(static_cast<double>(ow) / sw, static_cast<double>(oh) / sh);
  // Never enlarges: if either side would grow, both fall back to the source size. A 100 x 50
  // source asked for 200 x 40 gives 100 x 50; asked for 50 x 25 it is sampled at every second
  // pixel.
  if (s > 1) {
    ow = sw;
    oh = sh;
  }
  if (ow < 1 || oh < 1) return false;
  double fx = static_cast<double>(sw) / ow;
  double fy = static_cast<double>(sh) / oh;
  // The height takes the sign of this image's, so the row order is the same in both.
  if (!destino.Crea_Como(*this, ow, PH() < 0 ? -oh : oh, PBpp())) return false;
  destino.SetAllPixels(TColoresIG::F_White());
  // Only the total: a stop already asked for must still end the call.
  if (monitor != nullptr) monitor->total.store(oh);
  int bpp = PBpp() / 8;
  for (int y = 0; y < oh; ++y) {
    if (monitor != nullptr) {
      monitor->SetNpasos(y);
      // A stop leaves `destino` already replaced, with the rows from y on still white.
      if (monitor->HayStop()) return false;
    }
    int fila = static_cast<int>(y * fy + origen.top);
    if (fila < 0 || fila >= PAH()) continue;
    for (int x = 0; x < ow; ++x) {
      int col = static_cast<int>(x * fx + origen.left);
      if (x + origen.left >= PW() || col >= PW()) continue;
      if (bpp >= 1) {
        std::memcpy(destino.Fila(y) + static_cast<int64_t>(bpp) * x, Fila(fila) + static_cast<int64_t>(bpp) * col,
                    static_cast<size_t>(bpp));
      } else {
        destino.SetPixel(x, y, static_cast<int>(GetPixelIndex(col, fila)));
      }
    }
  }
  return true;
}

bool TDibIG::Copia_Trozo(TDibIG& destino, TRectIG const& rect) const {
  if (&destino == this || !Es_Ok(15) || GetBits() == nullptr || !Dentro(rect, PW(), PAH())) return false;
  int w = rect.right - rect.left;
  int h = rect.bottom - rect.top;
  // A 16-bit image yields a 24-bit piece, so the caller must read the depth from `destino`. Other
  // depths are kept.
  int bpp = PBpp() == 16 ? 24 : PBpp();
  if (!destino.Crea_Como(*this, w, PH() < 0 ? -h : h, bpp)) return false;
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) {
      if (PBpp() > 8) destino.SetPixel(x - rect.left, y - rect.top, GetPixel(x, y), -1);
      else destino.SetPixel(x - rect.left, y - rect.top, static_cast<int>(GetPixelIndex(x, y)));
    }
  }
  return true;
}

// Each result pixel is the mean of a 2 x 2 block. Nothing is returned: if a copy, conversion or
// creation fails before the averaging, the image keeps its size.
void TDibIG::ReduceHalfSize(void const* /*no_usado*/) {
  int depth = PBpp();
  // Palette images have no 32-bit form to average in; a side under 2 has nothing to halve.
  if (GetBits() == nullptr || depth <= 8 || PW() < 2 || PAH() < 2) return;
  TDibIG fuente;
  if (!fuente.Asigna(*this)) return;
  if (depth != 32 && !fuente.ConvertDIB_Bits(32, 565)) return;
  int w = PW() / 2;
  // Division truncates toward zero and keeps the sign: -7 gives -3, still top-down, and the odd
  // last row is dropped. An odd last column goes the same way.
  int h = PH() / 2;
  TDibIG nuevo;
  if (!nuevo.Crea(w, h, 32)) return;
  for (int y = 0; y < (h < 0 ? -h : h); ++y) {
    uint8_t const* a = fuente.Fila(2 * y);
    uint8_t const* b = fuente.Fila(2 * y + 1);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < w; ++x) {
      for (int k = 0; k < 4; ++k) {
        // Each of the four bytes is averaged on its own, rounding down: 10, 11, 11, 11 add up to
        // 43 and give 10.
        int suma = a[8 * x + k] + a[8 * x + 4 + k] + b[8 * x + k] + b[8 * x + 4 + k];
        d[4 * x + k] = static_cast<uint8_t>(suma / 4);
      }
    }
  }
  if (depth != 32) nuevo.ConvertDIB_Bits(depth, 565);
  Swap(nuevo);
}

// Pads to the right and after the last row instead of scaling: 300 x 256 becomes 512 x 256. Images
// under 16 bits are refused; one that already fits is left as it is and counts as success.
bool TDibIG::ConvertToPower2() {
  if (GetBits() == nullptr || PBpp() < 16) return false;
  // A side of 1 does not count as a power here and grows to 2.
  auto potencia = [](int v) { return v >= 2 && (v & (v - 1)) == 0; };
  auto siguiente = [](int v) {
    int p = 2;
    while (p <= v && p < (1 << 30)) p <<= 1;
    return p;
  };
  int w = PW();
  int h = PAH();
  if (potencia(w) && potencia(h)) return true;
  int nw = potencia(w) ? w : siguiente(w);
  int nh = potencia(h) ? h : siguiente(h);
  // `siguiente` stops at 2^30 so the shift cannot overflow; a longer side would get a smaller
  // result and is refused here.
  if (nw < w || nh < h) return false;
  TDibIG nuevo;
  if (!nuevo.Crea_Como(*this, nw, nh, PBpp())) return false;
  // The filler shows wherever the old rows do not reach.
  nuevo.SetAllBytes8(0x40);
  int fila = ScanBytes(w, PBpp());
  for (int y = 0; y < h; ++y) std::memcpy(nuevo.Fila(y), Fila(y), static_cast<size_t>(fila));
  if (alpha_ != nullptr) {
    if (!nuevo.CreaAlphaBuffer()) return false;
    for (int y = 0; y < h; ++y) std::memcpy(nuevo.FilaAlpha(y), FilaAlpha(y), static_cast<size_t>(AlphaLineSize()));
  }
  // Swapping last means that every failure above leaves the image untouched.
  Swap(nuevo);
  return true;
}

// A positive height means bottom-up. `height` only decides whether a flip is due, 0 standing for
// the image's own; the flip itself negates the image's real height.
void TDibIG::SetYDirection(bool bottom_up, int height) {
  if (height == 0) height = PH();
  if ((height > 0) == bottom_up || !Es_Ok(15) || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea_Como(*this, PW(), -PH(), PBpp())) return;
  int h = PAH();
  int fila = ScanBytes(PW(), PBpp());
  // Rows are mirrored along with the sign change, so the picture stays the same way up: of 4 rows,
  // row 0 comes from row 3. The alpha plane below must follow the same order.
  for (int y = 0; y < h; ++y) std::memcpy(nuevo.Fila(y), Fila(h - 1 - y), static_cast<size_t>(fila));
  if (alpha_ != nullptr) {
    if (!nuevo.CreaAlphaBuffer()) return;
    for (int y = 0; y < h; ++y) std::memcpy(nuevo.FilaAlpha(y), FilaAlpha(h - 1 - y), static_cast<size_t>(AlphaLineSize()));
  }
  Swap(nuevo);
}
