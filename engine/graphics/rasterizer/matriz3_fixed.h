#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/rect_ig.h"

class TMatriz3;

// A 3x3 matrix in fixed point: m0..m8 row by row, each scaled by `one` = 1 << shift. A point maps
// as x' = m0 x + m1 y + m2, y' = m3 x + m4 y + m5, w = m6 x + m7 y + m8. The owner sets shift and one
// first; the blits use shift 16.
class QUORV_API TMatriz3Fixed {
 public:
  void SetIdentity();
  // Affine part only, arithmetic shifts, computed in 64 bits; a result beyond the 32-bit range
  // stops at its ends.
  TPointIG Transform(TPointIG const& p) const;
  // The box of the four transformed corners.
  TRectIG TransformRect(TRectIG const& r) const;
  // Each coefficient one * the double, truncated. False, and the matrix unchanged, when one does
  // not fit a 32-bit coefficient (or is not a number).
  bool FromMatriz3(TMatriz3 const& m);

  int32_t m[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t shift = 16;
  int32_t one = 1 << 16;
};
