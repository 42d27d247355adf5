#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/graphics/images/dib_ig.h"

// A named symbol bitmap: waypoint and track symbols, map icons.
class QUORV_API TDibIGyMask {
 public:
  TDibIGyMask() = default;
  TDibIGyMask(TDibIGyMask const&) = delete;
  TDibIGyMask& operator=(TDibIGyMask const&) = delete;
  ~TDibIGyMask() { dib_.Deletea(); }

  // The bitmap (no palette, native store) and, when asked, its alpha plane.
  bool Crea(int width, int height, int bits, bool con_alpha);
  int Width() const { return dib_.Width(); }
  // Absolute, whatever the row order.
  int Height() const { return dib_.AHeight(); }
  // The name's storage, the bitmap's memory and 8.
  int64_t MemoriaUsada();

  TDibIG& Dib() { return dib_; }
  TDibIG const& Dib() const { return dib_; }

  DString nombre;
  // Read by the symbol caches of other subsystems; 0 and 1 at construction.
  uint8_t flags[2] = {0, 1};

 private:
  TDibIG dib_;
};
