#include "engine/graphics/font_ig.h"

#include <cstring>

TFontIG::TFontIG() { std::memset(&lf, 0, sizeof(lf)); }

TFontIG::~TFontIG() { Borra_Font(); }

// The back end that makes system fonts does not draw text yet, so nothing is ever held here; the
// handle is the place where it will keep its face.
void TFontIG::Borra_Font() { font_ = nullptr; }

void TFontIG::Recreate() {
  Borra_Font();
  ++recreaciones_;
}
