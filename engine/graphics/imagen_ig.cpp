/*
 * Owns pixel blocks in memory and copies rectangles between them. CopiaSuperficie works on bare
 * surfaces, each reached through a pixel pointer and a signed stride, so top-down and bottom-up
 * memory go through the same loops. TBitmapIG allocates a block together with the surface that
 * describes it; TImagenIG wraps one such bitmap, and TDibIGrasterizable lays a surface over the
 * pixels of its TDibIG base. Rasterizers and surfaces hold raw pointers into a block, so
 * CreaCompatibleSiCambia and Get_memDC renew that binding when the block changes.
 */
#include "engine/graphics/imagen_ig.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// The screen's depth: the window surfaces are 5-6-5.
constexpr int kBppPantalla = 16;

// The stride may be negative: at -8 bytes, row 2 starts 16 bytes before row 0. The product is
// taken in 64 bits so that large surfaces do not overflow an int.
inline uint8_t* Fila(HDC dc, int y) { return static_cast<uint8_t*>(dc->pixels) + static_cast<int64_t>(y) * dc->stride; }

// One pixel as 0x00RRGGBB.
inline uint32_t Lee(HDC dc, int x, int y) {
  uint8_t const* p = Fila(dc, y);
  if (dc->bpp == 16) {
    uint16_t v;
    std::memcpy(&v, p + 2 * static_cast<int64_t>(x), 2);
    // Each field lands in the top bits of its byte and the low bits stay 0: 0xFFFF reads as
    // 0x00F8FCF8. A key colour for a 16-bit source has to be given in that form to match.
    return (static_cast<uint32_t>(v >> 11) << 19) | (static_cast<uint32_t>((v >> 5) & 63) << 10) |
           (static_cast<uint32_t>(v & 31) << 3);
  }
  uint8_t const* q = p + static_cast<int64_t>(x) * (dc->bpp / 8);
  return (static_cast<uint32_t>(q[2]) << 16) | (static_cast<uint32_t>(q[1]) << 8) | q[0];
}

// Packing to 16 bits drops the low bits of each channel without rounding, so a value that came
// from a 16-bit pixel is written back unchanged.
inline void Escribe(HDC dc, int x, int y, uint32_t rgb) {
  uint8_t* p = Fila(dc, y);
  if (dc->bpp == 16) {
    uint16_t const v = static_cast<uint16_t>(((rgb >> 8) & 0xF800) | ((rgb >> 5) & 0x07E0) | ((rgb >> 3) & 0x001F));
    std::memcpy(p + 2 * static_cast<int64_t>(x), &v, 2);
    return;
  }
  // At 32 bits the fourth byte keeps whatever it held.
  uint8_t* q = p + static_cast<int64_t>(x) * (dc->bpp / 8);
  q[0] = static_cast<uint8_t>(rgb);
  q[1] = static_cast<uint8_t>(rgb >> 8);
  q[2] = static_cast<uint8_t>(rgb >> 16);
}

// The depth test matters to Lee and Escribe, which take every depth other than 16 as whole bytes
// with blue, green and red first.
bool Valida(HDC dc) {
  return dc != nullptr && dc->pixels != nullptr && dc->width > 0 && dc->height > 0 &&
         (dc->bpp == 16 || dc->bpp == 24 || dc->bpp == 32);
}

}  // namespace

bool CopiaSuperficie(HDC destino, TRectIG const& d, HDC fuente, TRectIG const& s, uint32_t const* clave) {
  if (!Valida(destino) || !Valida(fuente)) return false;
  int64_t const dw = static_cast<int64_t>(d.right) - d.left, dh = static_cast<int64_t>(d.bottom) - d.top;
  int64_t const sw = static_cast<int64_t>(s.right) - s.left, sh = static_cast<int64_t>(s.bottom) - s.top;
  // Destination sizes may be negative, which means mirrored; the source has to run forwards.
  if (dw == 0 || dh == 0 || sw < 1 || sh < 1) return false;
  TRectIG n = d;
  n.Normalize();
  int64_t const x0 = std::max<int64_t>(n.left, 0), x1 = std::min<int64_t>(n.right, destino->width);
  int64_t const y0 = std::max<int64_t>(n.top, 0), y1 = std::min<int64_t>(n.bottom, destino->height);
  // Nothing of the destination is on its surface: nothing is drawn, which is not a success.
  if (x0 >= x1 || y0 >= y1) return false;
  // Rows can be moved as raw bytes when nothing is scaled, mirrored, converted or keyed. Source
  // sizes are at least 1 here, so equal sizes also rule out mirroring.
  bool const igual = dw == sw && dh == sh && destino->bpp == fuente->bpp && clave == nullptr;
  for (int64_t y = y0; y < y1; ++y) {
    // Source row of this destination row, counted from the far side of a mirrored axis.
    int64_t const ky = dh > 0 ? y - d.top : d.top - 1 - y;
    int64_t const sy = s.top + ky * sh / std::llabs(dh);
    // Destination pixels whose source lies off its surface are left as they were.
    if (sy < 0 || sy >= fuente->height) continue;
    if (igual && dw > 0) {
      // The run is cut where the source has no columns: with s.left = -3 it starts three columns
      // right of d.left, and it ends where the source's width runs out.
      int64_t const a = std::max<int64_t>(x0, d.left + std::max<int64_t>(0, -static_cast<int64_t>(s.left)));
      int64_t const b = std::min<int64_t>(x1, d.left + (fuente->width - static_cast<int64_t>(s.left)));
      if (a >= b) continue;
      int const bytes = fuente->bpp / 8;
      // Source and destination may be the same row of one surface, so the ranges can overlap,
      // which memmove allows.
      std::memmove(Fila(destino, static_cast<int>(y)) + a * bytes,
                   Fila(fuente, static_cast<int>(sy)) + (s.left + (a - d.left)) * bytes,
                   static_cast<size_t>(b - a) * bytes);
      continue;
    }
    for (int64_t x = x0; x < x1; ++x) {
      // For a mirrored destination from left 10 to right 6, column 9 takes the first source column
      // and column 6 the fourth.
      int64_t const kx = dw > 0 ? x - d.left : d.left - 1 - x;
      // The division rounds down: 2 source columns stretched over 4 give offsets 0, 0, 1, 1.
      int64_t const sx = s.left + kx * sw / std::llabs(dw);
      if (sx < 0 || sx >= fuente->width) continue;
      uint32_t const rgb = Lee(fuente, static_cast<int>(sx), static_cast<int>(sy));
      if (clave != nullptr && rgb == *clave) continue;
      Escribe(destino, static_cast<int>(x), static_cast<int>(y), rgb);
    }
  }
  // True means that the rectangle met the destination surface, even if every source pixel was
  // skipped.
  return true;
}

// The old bitmap goes first, so any failure leaves the object empty.
bool TBitmapIG::CreaDIBSection(int w, int h, int b) {
  Libera();
  if (w < 1 || h == 0 || (b != 16 && b != 24 && b != 32)) return false;
  int const fila = TDibIG::ScanBytes(w, b);
  int64_t const alto = h < 0 ? -static_cast<int64_t>(h) : h;
  if (fila == 0 || static_cast<int64_t>(fila) * alto > INT32_MAX) return false;
  // The block starts zeroed, which is black at all three depths.
  uint8_t* bloque = new (std::nothrow) uint8_t[static_cast<size_t>(fila) * alto]();
  if (bloque == nullptr) return false;
  HDC dc = new HDC__();
  // A bottom-up bitmap (positive height) keeps its rows in memory from the bottom: the surface,
  // top-down, starts at the last row and steps backwards.
  dc->pixels = h < 0 ? bloque : bloque + (alto - 1) * fila;
  dc->stride = h < 0 ? fila : -fila;
  dc->width = w;
  dc->height = static_cast<int>(alto);
  dc->bpp = b;
  mem_dc = dc;
  bitmap = bloque;
  pixels = bloque;
  width = w;
  // The sign is kept here, while the surface has the positive row count.
  height = h;
  bpp = b;
  static std::atomic<uint64_t> ultima_serie{0};
  // fetch_add returns the value before the addition, so the first serial is 1 and 0 stays free for
  // "none". Relaxed order is enough because the number only has to be unique.
  serie = ultima_serie.fetch_add(1, std::memory_order_relaxed) + 1;
  return true;
}

bool TBitmapIG::CreaCompatible(int w, int h) {
  if (!CreaDIBSection(w, -std::abs(h), kBppPantalla)) return false;
  // The block is still owned through `bitmap`; hiding `pixels` also makes CreaCompatibleSiCambia
  // leave such an image without a rasterizer.
  pixels = nullptr;
  return true;
}

// The block is freed through `bitmap`, since `pixels` may be null while a block is held. Calling
// it again is harmless.
void TBitmapIG::Libera() {
  delete mem_dc;
  delete[] static_cast<uint8_t*>(bitmap);
  mem_dc = nullptr;
  bitmap = nullptr;
  pixels = nullptr;
  width = height = bpp = 0;
  serie = 0;
}

void TBitmapIG::Toma(TBitmapIG& o) {
  if (this == &o) return;
  Libera();
  mem_dc = o.mem_dc;
  bitmap = o.bitmap;
  pixels = o.pixels;
  width = o.width;
  height = o.height;
  bpp = o.bpp;
  serie = o.serie;
  // Emptying the source keeps its destructor from freeing the block a second time.
  o.mem_dc = nullptr;
  o.bitmap = nullptr;
  o.pixels = nullptr;
  o.width = o.height = o.bpp = 0;
  o.serie = 0;
}

TImagenIG& TImagenIG::operator=(TImagenIG& o) {
  if (this == &o) return *this;
  valor1 = o.valor1;
  valor2 = o.valor2;
  rect_origen = o.rect_origen;
  bitmap_.Toma(o.bitmap_);
  delete rasterizer_;
  // The block keeps its address in the move, so the rasterizer stays bound to the right pixels.
  rasterizer_ = o.rasterizer_;
  o.rasterizer_ = nullptr;
  return *this;
}

TImagenIG::~TImagenIG() {
  delete rasterizer_;
  rasterizer_ = nullptr;
}

bool TImagenIG::CreaCompatible(int w, int h, int bpp) {
  return bitmap_.CreaDIBSection(w, h, bpp < 1 ? kBppPantalla : bpp);
}

bool TImagenIG::CreaCompatible(HDC, int w, int h) {
  // The rasterizer points into the block about to be freed, so it goes first.
  delete rasterizer_;
  rasterizer_ = nullptr;
  return bitmap_.CreaCompatible(w, h);
}

bool TImagenIG::CreaCompatibleSiCambia(int w, int h, int bpp, int) {
  int const prof = bpp < 1 ? kBppPantalla : bpp;
  bool ok = true;
  // The height is compared with its sign, so a change of row direction makes a new bitmap.
  if (!(bitmap_.mem_dc != nullptr && bitmap_.bitmap != nullptr && bitmap_.width == w && bitmap_.height == h &&
        bitmap_.bpp == prof)) {
    ok = CreaCompatible(w, h, bpp);
  }
  if (ok && bitmap_.pixels != nullptr && prof == 16) {
    if (rasterizer_ == nullptr) rasterizer_ = new TRasterizerZKV16s();
    // Top-down rows only: a bottom-up 16-bit image has no rasterizer, which draws rows downward.
    if (bitmap_.height > 0 ||
        !rasterizer_->SetBuffer(w, std::abs(h), 565, static_cast<uint16_t*>(bitmap_.mem_dc->pixels))) {
      delete rasterizer_;
      rasterizer_ = nullptr;
    }
  } else {
    delete rasterizer_;
    rasterizer_ = nullptr;
  }
  return ok;
}

bool TRegionIG::Crea(TRectIG const& r) {
  Delete();
  region_ = new TRectIG(r);
  return true;
}

void TRegionIG::Delete() {
  delete region_;
  region_ = nullptr;
}

TDibIGrasterizable::TDibIGrasterizable() = default;

TDibIGrasterizable::~TDibIGrasterizable() {
  delete rasterizer_;
  rasterizer_ = nullptr;
}

bool TDibIGrasterizable::Crea(int w, int h) {
  if (rasterizer_ == nullptr) rasterizer_ = new TRasterizerZKV16s();
  int const alto = std::abs(h);
  if (!(Width() == w && AHeight() == alto && Bits_Per_Pixel() == 16 && GetBits() != nullptr)) {
    if (!TDibIG::Crea(w, -alto, 16)) return false;
  }
  // Get_memDC binds surface and rasterizer to the current pixels, so its result decides success.
  return Get_memDC() != nullptr;
}

HDC TDibIGrasterizable::Get_memDC() {
  uint8_t* bits = GetBits();
  if (bits == nullptr || Bits_Per_Pixel() != 16 || Height() >= 0) return nullptr;
  // The cached surface is checked against the current block and size on each call, so a caller
  // should ask again after changing the bitmap instead of keeping an old handle.
  if (dc_.pixels != bits || dc_.width != Width() || dc_.height != AHeight()) {
    dc_.pixels = bits;
    dc_.width = Width();
    dc_.height = AHeight();
    dc_.stride = LineSizeBytes();
    dc_.bpp = 16;
    dc_.window = nullptr;
    if (rasterizer_ == nullptr) rasterizer_ = new TRasterizerZKV16s();
    rasterizer_->SetBuffer(Width(), AHeight(), 565, reinterpret_cast<uint16_t*>(bits));
  }
  return &dc_;
}
