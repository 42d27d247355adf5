#include "engine/graphics/images/dib_ig_y_mask.h"

bool TDibIGyMask::Crea(int width, int height, int bits, bool con_alpha) {
  if (!dib_.Crea(width, height, bits)) return false;
  if (con_alpha) dib_.CreaAlphaBuffer();
  return true;
}

int64_t TDibIGyMask::MemoriaUsada() { return static_cast<int64_t>(nombre.strlen()) + dib_.MemoriaUsada() + 8; }
