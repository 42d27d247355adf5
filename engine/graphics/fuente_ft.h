#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"
#include "platform/wintypes.h"

class TRasterizerZKV16;

// One face at one pixel size: what a font handle of the drawing context is here. The face file is
// found with fontconfig from the description's face name ("Arial" becomes its metric-compatible
// Liberation Sans; a name fontconfig does not hold becomes DejaVu Sans), and glyphs are measured and
// drawn with FreeType as grey levels blended into 16-bit 5-6-5 pixels.
//
// The height follows the system's rule: a positive height is the cell (ascent plus descent), a
// negative one the character height (the em), 0 the default cell of 16 pixels. The em may be a
// fraction of a pixel (26.6 fixed point), so cells come out at the height asked for.
//
// Glyphs once loaded are kept with their advance and their coverage (labels are drawn every frame):
// at most kGlifosCache glyphs and kBytesCache bytes of coverage per font, all dropped together when
// either bound is passed, and with the font. A font is used by one thread at a time (its face is).
class QUORV_API TFuenteFT {
 public:
  // Null when no face file can be opened (no fonts installed).
  static TFuenteFT* Crea(LOGFONTW const& lf);
  ~TFuenteFT();
  TFuenteFT(TFuenteFT const&) = delete;
  TFuenteFT& operator=(TFuenteFT const&) = delete;

  static constexpr int kGlifosCache = 4096;
  static constexpr int64_t kBytesCache = int64_t{4} << 20;
  // Glyphs and coverage bytes held now.
  int GlifosEnCache() const;
  int64_t BytesEnCache() const;

  // The family fontconfig was asked for in place of a face name (UTF-16, NUL-terminated).
  static char const* Familia(char16_t const* face);
  // Forgets fontconfig's answers, so that a face registered or removed since is seen by the next
  // lookup. Painting thread only, as the lookups.
  static void VaciaCacheCaras();

  char const* Archivo() const { return archivo_; }
  int IndiceCara() const { return indice_; }
  // The em in 26.6 pixels, as handed to FT_Set_Char_Size at 72 dots per inch.
  int Em26_6() const { return em26_; }
  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int AltoCelda() const { return ascent_ + descent_; }
  // The description's escapement in tenths of a degree counter-clockwise, brought into 0 to 3599.
  // Turned text is drawn turned by it about its reference point, its glyphs turned with it (the
  // orientation is the escapement's, as the system's compatible graphics mode draws it).
  int Escapement() const { return escapement_; }
  bool Girada() const { return escapement_ != 0; }

  // Sum of the glyph advances and the cell height. Surrogate pairs are one character.
  TSizeIG Mide(char16_t const* t, int n) const;
  // The advance of each character (n entries, 0 for the low half of a surrogate pair).
  void Avances(char16_t const* t, int n, int* avances) const;
  // The glyphs with the top of their cell at (x + ux, y + uy) and the first pen position there,
  // through the rasterizer's clip; underline and strike-out as the description asks. (ux, uy) is
  // given in the text's own frame, along and across its baseline: turned text turns about (x, y),
  // the corner of pixel (x, y), so that at a quarter turn it reads upwards from there.
  void Dibuja(TRasterizerZKV16& r, int x, int y, char16_t const* t, int n, uint16_t valor, int ux = 0,
              int uy = 0) const;
  // Fills, through the clip, the pixels whose centres lie in the rectangle [ux0, ux1) x [uy0, uy1) of
  // the text's own frame about (x, y): the box of the text as it is drawn turned.
  void Rellena(TRasterizerZKV16& r, int x, int y, int64_t ux0, int64_t uy0, int64_t ux1, int64_t uy1,
               uint16_t valor) const;
  // The smallest screen rectangle holding that rectangle turned, saturated to 32 bits.
  TRectIG Caja(int x, int y, int64_t ux0, int64_t uy0, int64_t ux1, int64_t uy1) const;

 private:
  TFuenteFT() = default;
  struct Glifo;
  struct Cache;
  // The screen point of a point of the text's own frame about (x, y).
  void Gira(double x, double y, double ux, double uy, double& sx, double& sy) const {
    sx = x + ux * cos_ + uy * sin_;
    sy = y - ux * sin_ + uy * cos_;
  }
  // The glyph of a code point, loaded into the face's slot; false when it cannot be loaded.
  bool Carga(uint32_t cp, bool render) const;
  // The cached glyph of a code point, its coverage rendered when `render` asks for it; null when the
  // face cannot load it.
  Glifo const* Busca(char32_t cp, bool render) const;

  void* face_ = nullptr;
  char archivo_[512] = {};
  int indice_ = 0;
  int em26_ = 0;
  int ascent_ = 0;
  int descent_ = 0;
  bool subrayado_ = false;
  bool tachado_ = false;
  int escapement_ = 0;
  // The turn's cosine and sine, exact at quarter turns.
  double cos_ = 1.0;
  double sin_ = 0.0;
  mutable std::unique_ptr<Cache> cache_;
};
