#pragma once

#include <cstdint>

#include "engine/base/export.h"

// A colour laid out like a Windows colour reference, 0x00BBGGRR: red in bits 0-7, green in 8-15,
// blue in 16-23. Bits 24-31 (an alpha some callers keep there) pass unchanged through the arithmetic
// and are zero in every colour the constructors make.
class QUORV_API TColorIG {
 public:
  TColorIG() : color(0) {}
  // Each component taken modulo 256.
  TColorIG(int r, int g, int b);
  TColorIG(int valor) : color(static_cast<uint32_t>(valor)) {}

  void Set24(int valor) { color = static_cast<uint32_t>(valor); }

  int Red() const { return static_cast<int>(color & 0xFF); }
  int Green() const { return static_cast<int>((color >> 8) & 0xFF); }
  int Blue() const { return static_cast<int>((color >> 16) & 0xFF); }

  // 16-bit pixels: 5-6-5 by default, 5-5-5 when the format is 555.
  uint16_t Col16bits() const { return Col16bits_565(); }
  uint16_t Col16bits(int formato) const { return formato == 555 ? Col16bits_555() : Col16bits_565(); }
  uint16_t Col16bits_565() const;
  uint16_t Col16bits_555() const;
  // The low bits of each component come back zero; the top byte becomes zero.
  void Lee16bits(uint16_t pixel) { Lee16bits_565(pixel); }
  void Lee16bits_565(uint16_t pixel);
  void Lee16bits_555(uint16_t pixel);

  // "RRGGBB" or "AARRGGBB", "#" and surrounding blanks ignored; the alpha goes to *alpha when asked.
  // A null text is the system colour of button faces. A text of fewer than six characters once "#" and
  // blanks are gone (the empty text included), or whose digits are not hexadecimal, is refused: false,
  // the colour unchanged.
  bool DecodeFromString(char const* texto, int* alpha = nullptr);

  // Exchanges red and blue; the top byte becomes zero.
  void Invierte_Rojo_Azul();
  // Each component 0 to 254 from the C library's generator (red, green, blue in that order of calls).
  void SetRandom();
  // Each component scaled and truncated, kept within 0-255; the top byte stays.
  void MultiplicaPor(float factor);
  // Each component plus the amount, kept within 0-255; the top byte stays.
  void SumaPor(int cantidad);
  // Grey level: truncated 0.3 red + truncated 0.59 green + truncated 0.11 blue.
  int MediaGris() const;
  // The 24 colour bits inverted.
  TColorIG Negative() const;
  // As Negative, but a result of exactly white or exactly zero becomes grey (119, 119, 119), which
  // stays visible on both.
  TColorIG Negative2() const;
  // White or black, whichever stands out against this colour.
  TColorIG OppositeBW() const;

  bool operator==(TColorIG const& o) const { return color == o.color; }
  bool operator!=(TColorIG const& o) const { return color != o.color; }

  uint32_t color;
};

// The named colours, the device's system colours and the cycle of default colours that new tracks,
// routes and waypoint files take one after another. The cycle is written at start and used from the
// UI thread only.
class QUORV_API TColoresIG {
 public:
  static constexpr int kMaxPredeterminados = 16;

  static TColorIG predeterminados[kMaxPredeterminados];
  // Entries of `predeterminados` in use (0 until loaded).
  static int num_colores_predeterminados;
  // Index of the next colour handed out.
  static int num_predeterminado_select;

  static TColorIG F_Black() { return TColorIG(0, 0, 0); }
  static TColorIG F_White() { return TColorIG(255, 255, 255); }
  static TColorIG F_Gray() { return TColorIG(119, 119, 119); }
  static TColorIG F_LtGray() { return TColorIG(153, 153, 153); }
  static TColorIG F_LtRed() { return TColorIG(255, 0, 0); }
  static TColorIG F_DarkRed() { return TColorIG(119, 0, 0); }
  static TColorIG F_LtGreen() { return TColorIG(0, 255, 0); }
  static TColorIG F_DarkGreen() { return TColorIG(0, 119, 0); }
  static TColorIG F_LtBlue() { return TColorIG(0, 0, 255); }
  static TColorIG F_DarkBlue() { return TColorIG(0, 0, 119); }
  static TColorIG F_LtCyan() { return TColorIG(0, 255, 255); }
  static TColorIG F_DarkCyan() { return TColorIG(0, 119, 119); }
  static TColorIG F_Yellow() { return TColorIG(255, 255, 0); }
  static TColorIG F_DarkYellow() { return TColorIG(119, 119, 0); }
  static TColorIG F_Magenta() { return TColorIG(255, 0, 255); }
  static TColorIG F_Brown() { return TColorIG(128, 64, 0); }

  // The device's colours of button faces, selected items, selected text and menu text.
  static TColorIG F_clBtnFace();
  static TColorIG F_clHighlight();
  static TColorIG F_clHighlightText();
  static TColorIG F_clMenuText();

  // Loads the cycle from a comma list of hexadecimal colour words, each stored whole (0x00BBGGRR:
  // "FF0000" is blue). At most the first 16 words are kept; empty words are skipped. A word that is
  // not a hexadecimal number of at most eight digits is skipped too and makes the answer false. The
  // position stays where it was unless it falls outside the new count, then it starts again at 0.
  static bool Lee_Predeterminados(char const* texto);
  // The colour at the position, which then advances and wraps; a random colour while the cycle is
  // empty.
  static TColorIG Siguiente_Color_Predeterminado();
  // As above, stepping once more when the colour handed out is white.
  static TColorIG Siguiente_Color_Predeterminado_NoW();
};
