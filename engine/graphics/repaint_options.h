#pragma once

#include <cstdint>

#include "engine/base/export.h"

// How a view change asks for its repaint. A null record stands for the process's default, which has
// the same flags as a record made here (first on, the other two off).
struct QUORV_API TRepaintOptions {
  uint8_t first = 1;
  // Repaint at once instead of only invalidating the window.
  uint8_t now = 0;
  // Ask for no repaint at all: the caller repaints when its own batch of changes is complete.
  uint8_t skip = 0;
};
