#pragma once

#include <cstdint>

#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/palabras_str.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/rect_ig.h"

class IDC;
class TDibIG;
class TDibIGyMask;

// A road sign post: words, small icons and coloured labels in lines, optionally right of a picture.
//
// Text: words separated by "~" or "@", each a type character and its content; a word after "@" starts a
// new line, and so does "#" (laid out as "@#", a plain word). Types: "6" an icon (the symbol "signpost"
// + name, at most 16 x 16, then 8 pixels), "4" the exit label (language line 320 of "DivizADI" before
// the content), "B" to "J" coloured labels, any other plain text; every text word is followed by 11
// pixels.
//
// The layout is kept while the text, the picture, the font height, the bold flag, the context's scale
// and the line limit stay those last laid out; any of them changing lays the sign out again (and makes
// its font again when the font changed), so a sign is never painted with the measures of another size.
class QUORV_API TSignPostPaint {
 public:
  TSignPostPaint() {}
  // The words name the text of their own sign: a copy splits its own copy of the text.
  TSignPostPaint(TSignPostPaint const& o) { Copia(o); }
  TSignPostPaint& operator=(TSignPostPaint const& o) {
    if (this != &o) Copia(o);
    return *this;
  }
  ~TSignPostPaint() {}

  // Lays the sign out for `dc` (font "Arial" of `alto_fuente` at the context's scale). The picture is
  // the caller's and must live while the sign is painted; null for none. `max_lineas` 0: no limit.
  void NewSignPost(IDC& dc, char const* texto, TDibIG* dibujo, int alto_fuente, bool negrita, TColorIG const& color,
                   int max_lineas);
  // Paints the laid-out sign with its top-left corner at `punto`: with `marco` a white box with a light
  // grey edge, blended at alpha 176 when `translucido` is set too. `alto_fuente` and `negrita` are the
  // layout's; a sign never laid out makes its font from them.
  void Pinta(IDC& dc, TPointIG const& punto, bool translucido, bool marco, int alto_fuente, int negrita,
             TColorIG const& color, int max_lineas);
  TSizeIG Size() const { return TSizeIG(ancho, alto); }

  // The lane picture of a lane character: "li-" + the character + ".bmp", a capital letter as its small
  // letter + "S", from "icons_lanes.zip" in the program's "symbols" folder. A path separator, a control
  // character, "." or a blank has none. A character whose picture is missing is logged once
  // ("Icon not found: ") and gives none from then on; the other characters keep theirs. Any thread.
  static TDibIGyMask* GetDibLaneInfoChar(char caracter);

  bool font_creada = false;
  // Not owned.
  TDibIG* dibujo = nullptr;
  // The text after the "#" replacement, and the text received.
  DString texto;
  DString texto_origen;
  int ancho = 0;
  int alto = 0;
  // Words of `partido_`, a split copy of `texto`.
  TPalabrasStr palabras;
  int ancho_dibujo = 0;
  int alto_dibujo = 0;
  int medio_ancho_dibujo = 0;
  int medio_alto_dibujo = 0;
  int alto_linea = 0;
  TFontIG font;

 private:
  void Copia(TSignPostPaint const& o);
  void Parte();
  void Crea_Font(IDC& dc, int alto_fuente, bool negrita);
  // Walks the words as laid out: measures the sign (dc, no painting) or paints it from `origen`.
  void Recorre(IDC& dc, bool pinta, TPointIG const& origen, TColorIG const& color, int max_lineas);

  DString partido_;
  // What the layout and the font were made with.
  int alto_fuente_ = 0;
  bool negrita_ = false;
  int escala_ = 0;
  int max_lineas_ = 0;
  bool hecho_ = false;
};
