#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rect_ig.h"

class DString;
class IDC;
class TMatriz3Fixed;
struct TOpenGLFunctions;

// A bitmap font: the glyphs of one character range drawn once into one bitmap, with each glyph's
// size and cell in it as fractions of the bitmap. The map labels build one from a system face and
// draw its glyphs, turned along roads, through the software rasterizer. UI thread only.
class QUORV_API TGLTextureFont {
 public:
  // Per character: width and height as fractions of the bitmap, then its cell s0, t0, s1, t1.
  struct TGlyph {
    float ancho = 0.0f;
    float alto = 0.0f;
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 0.0f;
    float t1 = 0.0f;
  };

  TGLTextureFont() = default;
  TGLTextureFont(TGLTextureFont const&) = delete;
  TGLTextureFont& operator=(TGLTextureFont const&) = delete;
  ~TGLTextureFont();

  // Draws codes primero..ultimo of the face at the size into an ancho x alto bitmap. Style 1 draws
  // bold characters outlined in white on a light red ground with the arrow sprite of
  // "symbols\internal\street_arrow.bmp" in ">" and "<" (its mirror); `alpha` then makes the red
  // ground transparent. With `guardar` the font file "symbols\<face>.glf" under the program folder is
  // written; when it cannot be, the font is not loaded and the answer is false. False too for sizes or
  // a range that cannot be built.
  bool Create(char const* face, int size, int ancho, int alto, int primero, int ultimo, int estilo, bool alpha,
              bool guardar, int flags_texto);
  // Reads "symbols\<nombre>.glf" under the program folder and, as a texture, uploads it through the
  // current GL table. A file that does not hold exactly a valid header, table and pixels is refused
  // with "Bad font file " and the name; false when the font is not loaded.
  bool Load(char const* nombre, DString& error, bool como_textura);
  // The same from a path (the fuzz target and the tool read files by path).
  bool LoadFile(char const* ruta, DString& error, bool como_textura);
  // Writes the font file of the glyph table and bitmap; false when it cannot be written.
  bool SaveFile(char const* ruta) const;
  // Right to left = bit value 2 of flags.
  bool SetFlags(int flags);
  // Sum of the glyph widths of the characters in range (read as unsigned bytes) and the tallest
  // glyph; (0, 0) for a null or empty text.
  TSizeIG GetTextExtent(char const* texto) const;
  // Draws one glyph through the context: `origen` maps destination pixels to glyph pixels (16.16),
  // `colocacion` glyph pixels to the destination. The glyph's width, 0 for a code out of range.
  int DrawGlyph(int codigo, TMatriz3Fixed const& origen, TMatriz3Fixed const& colocacion, IDC& dc);

  // ---- Text through OpenGL (the texture made by Load, the context current) ----
  void BeginText(TColorIG const& color);
  void DrawText(char const* texto, int x, int y);
  void EndText();
  // Width is the sum of (glyph width + 0.9) truncated once; height the first glyph's. 0 x 0 for an
  // empty text.
  void GetGLTextExtent(char const* texto, int& ancho, int& alto) const;

  bool Loaded() const { return cargada_; }
  uint32_t Texture() const { return textura_; }
  bool RightToLeft() const { return derecha_izquierda_; }
  int First() const { return primero_; }
  int Last() const { return ultimo_; }
  // Null for a code out of range.
  TGlyph const* Glyph(int codigo) const;
  TDibIG& Bitmap() { return bitmap_; }
  int BitmapWidth() const { return ancho_; }
  int BitmapHeight() const { return alto_; }

 private:
  bool cargada_ = false;
  bool derecha_izquierda_ = false;
  uint32_t textura_ = 0;
  int ancho_ = 0;
  int alto_ = 0;
  int primero_ = 0;
  int ultimo_ = 0;
  TGlyph* glifos_ = nullptr;
  TDibIG bitmap_;
};
