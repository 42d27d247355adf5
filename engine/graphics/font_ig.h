#pragma once

#include "engine/base/export.h"
#include "platform/wintypes.h"

// A font description, with the system font made from it on demand. The description is the first
// member, so callers that hold a LOGFONTW view of the object see the same bytes; its owners (the font
// setting among them) write it directly and call Recreate after each change. No virtual members, so
// the description stays at the start of the object.
class QUORV_API TFontIG {
 public:
  // All zero, display scale 1, no system font.
  TFontIG();
  TFontIG(TFontIG const&) = delete;
  TFontIG& operator=(TFontIG const&) = delete;
  ~TFontIG();

  // Drops the system font made from the previous description; the next one is made from the current
  // description when text is next drawn with it.
  void Recreate();

  // Whether a system font is held now (made by drawing, dropped by Recreate).
  bool Tiene_Font() const { return font_ != nullptr; }
  // How many times the description was taken anew.
  int Recreaciones() const { return recreaciones_; }

  LOGFONTW lf;
  // The display's scale applied to the height when the system font is made.
  float escala = 1.0f;

 private:
  void Borra_Font();

  // The drawing back end's font object for the description; owned.
  void* font_ = nullptr;
  int recreaciones_ = 0;
};
