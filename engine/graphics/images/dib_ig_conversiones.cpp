// Changes of depth and 16-bit format, grey images and the alpha plane of 16-bit images. A 5-bit field
// expands to 8 bits by a left shift of 3 and a 6-bit field by 2; 8-bit values pack by dropping low bits.

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

// Any value other than 555 becomes 565, so a converter that stores the result can't record a third
// format.
int Formato(int formato) { return formato == 555 ? 555 : 565; }

// The result depends on the layout: r=255, g=128, b=8 packs to 0xFC01 as 5-6-5 (0xF800 | 0x0400 |
// 1) and to 0x7E01 as 5-5-5 (0x7C00 | 0x0200 | 1). Inputs must lie in 0..255, because b is shifted
// without a mask.
uint16_t Pack(int formato, int r, int g, int b) {
  if (formato == 555) return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
  return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

// Copying the two bytes avoids reading a byte buffer through a uint16_t pointer, which would break
// the language's alignment and aliasing rules.
uint16_t Lee_U16(uint8_t const* p) {
  uint16_t w;
  std::memcpy(&w, p, 2);
  return w;
}

void Pon_U16(uint8_t* p, uint16_t w) { std::memcpy(p, &w, 2); }

}  // namespace

// Expects a 16-bit image and re-packs it into a new one, so a failed Crea leaves this one as it
// was. White, 0xFFFF in 5-6-5, becomes 0x7FFF in 5-5-5, and converting that back gives 0xFFDF.
bool TDibIG::Convierte16_Formato(int formato) {
  if (GetPixelFormat() == formato) return true;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 16)) return false;
  nuevo.mem16_->formato = formato;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      uint16_t w = Lee_U16(o + 2 * x);
      // 5-6-5 to 5-5-5 drops the lowest green bit; the way back leaves it 0.
      w = formato == 555 ? static_cast<uint16_t>((w & 0x1F) | ((w >> 1) & 0x7FE0))
                         : static_cast<uint16_t>((w & 0x1F) | ((w & 0x7FE0) << 1));
      Pon_U16(d + 2 * x, w);
    }
  }
  // The transparency plane moves to the new image before the exchange; otherwise it would be
  // dropped with the old pixels when nuevo is destroyed.
  std::swap(nuevo.alpha_, alpha_);
  Swap(nuevo);
  return true;
}

// Converts in place under the bitmap lock. ConvertDIB_16xAlpha calls this while already holding
// the same lock, so the lock has to allow a second entry by the same thread.
bool TDibIG::ConvertDIB_Bits(int bits, int formato) {
  TCriticalSectionLock lock(Seccion_Bitmaps(), true);
  if (GetBits() == nullptr) return false;
  int fmt = Formato(formato);
  int actual = PBpp();
  // At equal depth there may still be work for 16 bits, where 5-5-5 and 5-6-5 share one depth.
  if (bits == actual) return actual != 16 || Convierte16_Formato(fmt);
  if (actual <= 8) {
    if (bits != 16 && bits != 24) return false;
    TDibIG nuevo;
    if (!ConvierteDIB_Pal_24o16(nuevo, bits, fmt)) return false;
    Swap(nuevo);
    return true;
  }
  if (actual == 16 && bits == 24) ConvertDIB_16_24(fmt);
  else if (actual == 16 && bits == 32) ConvertDIB_16_32(0);
  else if (actual == 24 && bits == 16) ConvertDIB_24_16(fmt);
  // Opaque: a 24-bit image has no transparency to carry.
  else if (actual == 24 && bits == 32) ConvertDIB_24_32(255);
  else if (actual == 32 && bits == 16) ConvertDIB_32_16(fmt);
  else if (actual == 32 && bits == 24) ConvertDIB_32_24(nullptr);
  // The converters above return nothing and leave the image alone when they fail, so the depth
  // reached is the result. An unsupported pair such as 24 to 8 matches no branch and also ends
  // here as false.
  return PBpp() == bits;
}

// Leaves this image untouched unless destino is the same object, in which case the conversion
// happens in place. An equal depth is a plain copy that keeps its 16-bit format; palette images
// are expanded straight into destino, and the rest are copied and then converted there.
bool TDibIG::ConvertDIB_Bits(int bits, TDibIG& destino) const {
  if (&destino == this) return const_cast<TDibIG*>(this)->ConvertDIB_Bits(bits, 565);
  if (GetBits() == nullptr) return false;
  if (bits == PBpp()) return destino.Asigna(*this);
  if (PBpp() <= 8) return ConvierteDIB_Pal_24o16(destino, bits, 565);
  if (!destino.Asigna(*this)) return false;
  return destino.ConvertDIB_Bits(bits, 565);
}

// The source layout comes from the image's own format through Lee16, so the parameter is ignored.
// The transparency plane isn't carried over, and the colours stay as stored, even if they were
// premultiplied.
void TDibIG::ConvertDIB_16_24(int /*formato*/) {
  if (!Es_Ok(15) || PBpp() != 16 || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 24)) return;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      TColorIG c = Lee16(Lee_U16(o + 2 * x));
      d[3 * x] = static_cast<uint8_t>(c.Blue());
      d[3 * x + 1] = static_cast<uint8_t>(c.Green());
      d[3 * x + 2] = static_cast<uint8_t>(c.Red());
    }
  }
  Swap(nuevo);
}

// Joins the colour and the transparency plane into one 32-bit image. The plane holds 255 minus the
// opacity, so a plane byte of 127 gives a=128, and a stored 64 is restored to 64 * 256 / 128 =
// 128. Without a plane the pixels come out opaque; where a is 0 the colour is left as stored.
void TDibIG::ConvertDIB_16_32(int /*no_usado*/) {
  if (!Es_Ok(15) || PBpp() != 16 || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 32)) return;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t const* t = alpha_ != nullptr ? FilaAlpha(y) : nullptr;
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      TColorIG c = Lee16(Lee_U16(o + 2 * x));
      int a = 255 - (t != nullptr ? t[x] : 0);
      int canal[3] = {c.Blue(), c.Green(), c.Red()};
      for (int& v : canal) {
        // Undoes the premultiplication; a colour at full strength for its opacity would give 256.
        if (a > 0) v = std::min(255, v * 256 / a);
        *d++ = static_cast<uint8_t>(v);
      }
      *d++ = static_cast<uint8_t>(a);
    }
  }
  Swap(nuevo);
}

// Unlike ConvertDIB_16_32 this ignores the transparency plane: colours are copied as stored and
// the fourth byte is 0.
bool TDibIG::ConvertDIB_16_32b(TDibIG& destino, int /*formato*/) const {
  if (&destino == this || !Es_Ok(15) || PBpp() != 16 || GetBits() == nullptr) return false;
  if (!destino.Crea(PW(), PH(), 32)) return false;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = destino.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      TColorIG c = Lee16(Lee_U16(o + 2 * x));
      uint32_t v = static_cast<uint32_t>(c.Red()) << 16 | c.Green() << 8 | c.Blue();
      std::memcpy(d + 4 * x, &v, 4);
    }
  }
  return true;
}

// Shared by the 24-bit and 32-bit sources, which differ only in the pixel step. The fourth byte of
// a 32-bit pixel is skipped, so a caller that needs the opacity must save it first, as
// ConvertDIB_16xAlpha does.
void TDibIG::Empaqueta_A16(int bytes_pixel, int formato) {
  if (!Es_Ok(15) || PBpp() != 8 * bytes_pixel || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 16)) return;
  int fmt = Formato(formato);
  nuevo.mem16_->formato = fmt;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x, o += bytes_pixel) Pon_U16(d + 2 * x, Pack(fmt, o[2], o[1], o[0]));
  }
  Swap(nuevo);
}

void TDibIG::ConvertDIB_24_16(int formato) { Empaqueta_A16(3, formato); }

// The alpha value goes into every pixel: 255 makes the image opaque, while
// ConvertDIB_16xAlpha_conColTransp passes 0 and then raises the pixels that differ from its key.
void TDibIG::ConvertDIB_24_32(uint8_t alpha) {
  if (!Es_Ok(15) || info_ == nullptr || PBpp() != 24 || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 32)) return;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      d[4 * x] = o[3 * x];
      d[4 * x + 1] = o[3 * x + 1];
      d[4 * x + 2] = o[3 * x + 2];
      d[4 * x + 3] = alpha;
    }
  }
  Swap(nuevo);
}

void TDibIG::ConvertDIB_32_16(int formato, TColorIG const* /*fondo*/) { Empaqueta_A16(4, formato); }

// Without a background the colours are copied and the opacity is dropped. With one the weights 256
// - a and a are used: a=0 gives exactly the background, and a=128 with c=0 over 255 gives (128 *
// 255) >> 8 = 127.
void TDibIG::ConvertDIB_32_24(TColorIG const* fondo) {
  if (!Es_Ok(15) || PBpp() != 32 || GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!nuevo.Crea(PW(), PH(), 24)) return;
  int f[3] = {0, 0, 0};
  if (fondo != nullptr) {
    f[0] = fondo->Blue();
    f[1] = fondo->Green();
    f[2] = fondo->Red();
  }
  for (int y = 0; y < PAH(); ++y) {
    uint8_t const* o = Fila(y);
    uint8_t* d = nuevo.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      int a = o[4 * x + 3];
      for (int k = 0; k < 3; ++k) {
        int c = o[4 * x + k];
        d[3 * x + k] = static_cast<uint8_t>(fondo != nullptr ? ((256 - a) * f[k] + a * c) >> 8 : c);
      }
    }
  }
  Swap(nuevo);
}

bool TDibIG::ConvierteDIB_Pal_24o16(TDibIG& destino, int bits, int formato) const {
  if (&destino == this || GetBits() == nullptr || PBpp() > 8 || (bits != 16 && bits != 24)) return false;
  if (!destino.Crea(PW(), PH(), bits)) return false;
  int fmt = Formato(formato);
  if (bits == 16) destino.mem16_->formato = fmt;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t* d = destino.Fila(y);
    for (int x = 0; x < PW(); ++x) {
      unsigned i = GetPixelIndex(x, y);
      // An index past the colour table, or an image with no table, reads as black instead of
      // reaching beyond the palette.
      RGBQUAD e = paleta_ != nullptr && static_cast<int>(i) < num_colores_ ? paleta_[i] : RGBQUAD{0, 0, 0, 0};
      if (bits == 24) {
        d[3 * x] = e.rgbBlue;
        d[3 * x + 1] = e.rgbGreen;
        d[3 * x + 2] = e.rgbRed;
      } else {
        Pon_U16(d + 2 * x, TColorIG(e.rgbRed, e.rgbGreen, e.rgbBlue).Col16bits(fmt));
      }
    }
  }
  return true;
}

// Works in place and is its own inverse. Other depths are left unchanged.
void TDibIG::Invierte_Rojo_Azul() {
  int bpp = PBpp();
  if ((bpp != 24 && bpp != 32) || GetBits() == nullptr) return;
  int paso = bpp / 8;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t* p = Fila(y);
    for (int x = 0; x < PW(); ++x) std::swap(p[paso * x], p[paso * x + 2]);
  }
}

// ---- Grey ----

bool TDibIG::ConvertDIB_Grises(TDibIG& destino) const {
  // The result's depth depends on the source: 32 bits stays 32 and keeps its alpha byte, 16 bits
  // with a transparency plane stays 16, and the rest become 8-bit images with a grey palette.
  if (&destino == this || GetBits() == nullptr) return false;
  int bpp = PBpp();
  if (bpp == 32) {
    if (!destino.Crea(PW(), PH(), 32)) return false;
    for (int y = 0; y < PAH(); ++y) {
      uint8_t const* o = Fila(y);
      uint8_t* d = destino.Fila(y);
      for (int x = 0; x < PW(); ++x) {
        int g = TColorIG(o[4 * x], o[4 * x + 1], o[4 * x + 2]).MediaGris();
        d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = static_cast<uint8_t>(g);
        d[4 * x + 3] = o[4 * x + 3];
      }
    }
    return true;
  }
  if (bpp == 16 && alpha_ != nullptr) {
    if (!destino.Crea(PW(), PH(), 16)) return false;
    for (int y = 0; y < PAH(); ++y) {
      for (int x = 0; x < PW(); ++x) {
        int g = GetPixel(x, y).MediaGris();
        destino.SetPixel(x, y, TColorIG(g, g, g), -1);
      }
    }
    if (!destino.CreaAlphaBuffer()) return false;
    // The plane has one byte per 16-bit word, row padding included, hence half the pixel bytes. A
    // width of 3 takes 8 bytes a row and therefore 4 plane bytes.
    std::memcpy(destino.alpha_, alpha_, static_cast<size_t>(BitsSize() / 2));
    return true;
  }
  if (!destino.Crea(PW(), PH(), 8, 256)) return false;
  // With the grey palette in place, the grey level can be written directly as the pixel's index.
  destino.Crea_Paleta_Grises();
  for (int y = 0; y < PAH(); ++y) {
    for (int x = 0; x < PW(); ++x) destino.SetPixel(x, y, GetPixel(x, y).MediaGris());
  }
  return true;
}

// Goes through a second image because the const form refuses to write into its own source.
void TDibIG::ConvertDIB_Grises() {
  if (GetBits() == nullptr) return;
  TDibIG nuevo;
  if (!ConvertDIB_Grises(nuevo)) return;
  Swap(nuevo);
}

// ---- Alpha ----

void TDibIG::ConvertDIB_16xAlpha(bool /*no_usado*/) {
  TCriticalSectionLock lock(Seccion_Bitmaps(), true);
  if (GetBits() == nullptr) return;
  // Other depths have no alpha byte to split off, so they just become 5-6-5.
  if (PBpp() != 32) {
    ConvertDIB_Bits(16, 565);
    return;
  }
  Delete_AlphaBuffer();
  // Plane rows follow the padded 16-bit rows, not the width: 5 pixels take 12 bytes, so 6 plane
  // bytes.
  int ancho_alpha = ScanBytes(PW(), 16) / 2;
  size_t tam = static_cast<size_t>(ancho_alpha) * static_cast<size_t>(PAH());
  auto* plano = static_cast<uint8_t*>(std::calloc(tam, 1));
  if (plano == nullptr) return;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t* p = Fila(y);
    uint8_t* t = plano + static_cast<size_t>(y) * ancho_alpha;
    for (int x = 0; x < PW(); ++x) {
      uint8_t* q = p + 4 * x;
      int a = q[3];
      // Premultiplies the colour: 200 at a=128 becomes 100. Opaque pixels are skipped because the
      // shift divides by 256, and 200 would fall to 199.
      if (a < 255) {
        for (int k = 0; k < 3; ++k) q[k] = static_cast<uint8_t>((q[k] * a) >> 8);
      }
      q[3] = 0;
      t[x] = static_cast<uint8_t>(255 - a);
    }
  }
  ConvertDIB_32_16(565);
  if (PBpp() != 16) {
    std::free(plano);
    return;
  }
  // The plane is attached only after packing, which replaces the whole image with a new one that
  // has no plane.
  alpha_ = plano;
}

bool TDibIG::ConvertDIB_16xAlpha_conColTransp(TColorIG clave, uint8_t alpha) {
  ConvertDIB_24_32(0);
  if (PBpp() != 32 || GetBits() == nullptr) return false;
  // The key is laid out like a pixel with a zero alpha byte, so it matches only where alpha is
  // still 0. That holds for a 24-bit source just expanded with 0; a 32-bit source skips that step
  // and keeps its own alpha in the comparison.
  uint32_t k = static_cast<uint32_t>(clave.Blue()) | clave.Green() << 8 | clave.Red() << 16;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t* p = Fila(y);
    for (int x = 0; x < PW(); ++x) {
      uint32_t v;
      std::memcpy(&v, p + 4 * x, 4);
      if (v != k) p[4 * x + 3] |= alpha;
    }
  }
  ConvertDIB_16xAlpha();
  return true;
}

void TDibIG::CreaAlphaCanalRojo(int offset) {
  if (PBpp() != 16 || GetBits() == nullptr || !CreaAlphaBuffer()) return;
  // The spare word that ends an odd-width row is treated like any pixel.
  int palabras = ScanBytes(PW(), 16) / 2;
  for (int y = 0; y < PAH(); ++y) {
    uint8_t* p = Fila(y);
    uint8_t* t = FilaAlpha(y);
    for (int x = 0; x < palabras; ++x) {
      TColorIG c = Lee16(Lee_U16(p + 2 * x));
      int r = c.Red();
      int b = c.Blue();
      // Transparency comes from how far the pixel is red rather than blue: no excess of red gives
      // 0, otherwise the red value itself. A full 5-bit red expands to 248 and not 255, so values
      // above 240 count as fully transparent.
      int transp = r - b < 1 ? 0 : (r > 240 ? 255 : r);
      if (offset > 0) transp = std::min(transp + offset, 255);
      t[x] = static_cast<uint8_t>(transp);
      // Scales the colour by the remaining opacity, 1 - transp / 255, to match the premultiplied
      // form that ConvertDIB_16_32 undoes. With red 128, blue 0 and offset 20, transp is 148 and
      // the factor about 0.42.
      c.MultiplicaPor(static_cast<float>(1.0 - transp * 0.00392156862745098));
      Pon_U16(p + 2 * x, Pack16(c));
    }
  }
}

// Takes the bottom right pixel as the transparent colour and ends as a 16-bit image with a plane.
// Images wider than 64 pixels are refused, as are 32-bit ones, which already have an alpha byte.
bool TDibIG::Crea_Alphas_RightBottom() {
  if (GetBits() == nullptr || PBpp() == 32 || PW() > 64) return false;
  ConvertDIB_Bits(24, 565);
  if (PBpp() != 24) return false;
  // Top-down first, so that the last row in memory is the bottom of the picture.
  SetYDirection(false, 0);
  TColorIG clave = GetPixel(PW() - 1, PAH() - 1);
  return ConvertDIB_16xAlpha_conColTransp(clave, 255);
}
