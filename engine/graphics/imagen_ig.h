#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"
#include "platform/window_surface.h"

class TRasterizerZKV16s;

// Copies the source rectangle of one surface onto the destination rectangle of another, stretched
// by nearest sampling and converted between 16-, 24- and 32-bit pixels; both rectangles are clipped
// to their surfaces (a mirrored destination, right < left, draws mirrored). With a key colour
// (0x00RRGGBB) the source pixels of that colour are left out. False when a surface has no pixels,
// either rectangle is empty or the destination lies wholly outside its surface.
QUORV_API bool CopiaSuperficie(HDC destino, TRectIG const& d, HDC fuente, TRectIG const& s,
                               uint32_t const* clave = nullptr);

// A bitmap with its memory surface: the surface, the bitmap's identity (its pixel block), the pixel
// pointer (null for a device-compatible bitmap, whose pixels only the surface reaches), width,
// height (negative for top-down rows) and bits per pixel. `serie` names each bitmap ever made in the
// process once (0 while none is held): a freed block's address comes back from the allocator for the
// next bitmap, so only the serial tells whether something bound to a bitmap still has the same one.
class QUORV_API TBitmapIG {
 public:
  TBitmapIG() = default;
  TBitmapIG(TBitmapIG const&) = delete;
  TBitmapIG& operator=(TBitmapIG const&) = delete;
  ~TBitmapIG() { Libera(); }

  // A DIB section: rows padded to 4 bytes, 16 bits 5-6-5, 24 and 32 blue, green, red. False, and
  // nothing held, for a depth other than 16, 24 or 32, a width below 1, a height of 0 or a size
  // beyond 32 bits.
  bool CreaDIBSection(int w, int h, int bpp);
  // 16-bit pixels of the surface's own, no pixel pointer.
  bool CreaCompatible(int w, int h);
  void Libera();
  // Takes everything the other holds; the other is left empty.
  void Toma(TBitmapIG& otro);

  HDC mem_dc = nullptr;
  void* bitmap = nullptr;
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int bpp = 0;
  uint64_t serie = 0;
};

// A memory image: the double buffer of a drawing context, saved screen areas, off-screen pictures.
class QUORV_API TImagenIG {
 public:
  TImagenIG() = default;
  TImagenIG(TImagenIG const&) = delete;
  // Takes over the other image's bitmap and rasterizer, which the other no longer holds, so that no
  // bitmap or rasterizer is ever owned twice.
  TImagenIG& operator=(TImagenIG& otro);
  ~TImagenIG();

  // bpp below 1 means the screen's depth (16).
  bool CreaCompatible(int w, int h, int bpp);
  bool CreaCompatible(HDC dc, int w, int h);
  // Keeps the bitmap while size and depth hold; a 16-bit image with pixels gets its rasterizer bound
  // to them, any other ends without one.
  bool CreaCompatibleSiCambia(int w, int h, int bpp, int no_usado);
  bool Existe() const { return bitmap_.mem_dc != nullptr; }
  HDC RetornaHDC() const { return bitmap_.mem_dc; }
  void* GetBits() const { return bitmap_.pixels; }
  TRasterizerZKV16s* Rasterizer() const { return rasterizer_; }
  TBitmapIG const& Bitmap() const { return bitmap_; }
  // The serial of the bitmap held now (0 for none): a bitmap made again answers a new one.
  uint64_t Serie() const { return bitmap_.serie; }

  int valor1 = 0;
  int valor2 = 0;
  // Where on the screen the image was taken from, or the area it stands for.
  TRectIG rect_origen = TRectIG(0, 0, 0, 0);

 private:
  TBitmapIG bitmap_;
  TRasterizerZKV16s* rasterizer_ = nullptr;
};

// A clipping region. Regions are their rectangles here (there is no system region underneath): the
// handle is the rectangle, made from one and deleted explicitly (or with the object).
class QUORV_API TRegionIG {
 public:
  TRegionIG() = default;
  TRegionIG(TRegionIG const&) = delete;
  TRegionIG& operator=(TRegionIG const&) = delete;
  ~TRegionIG() { Delete(); }

  bool Crea(TRectIG const& r);
  void Delete();
  TRectIG const* Handle() const { return region_; }

 private:
  TRectIG* region_ = nullptr;
};

// A 16-bit top-down bitmap with a rasterizer bound to its pixels, and a memory surface over them.
class QUORV_API TDibIGrasterizable : public TDibIG {
 public:
  TDibIGrasterizable();
  ~TDibIGrasterizable() override;

  // Keeps the bitmap when it is already w x |h|; else makes it top-down 5-6-5 and binds the
  // rasterizer. False when the bitmap cannot be made.
  bool Crea(int w, int h);
  TRasterizerZKV16s* Rasterizer() const { return rasterizer_; }
  // The surface over the pixels, made again when they moved (a conversion or a new size), so that a
  // context always paints where the bitmap's pixels are; the rasterizer is re-bound with it.
  HDC Get_memDC();

 private:
  TRasterizerZKV16s* rasterizer_ = nullptr;
  HDC__ dc_;
};
