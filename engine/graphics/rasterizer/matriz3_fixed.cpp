/*
 * Converts a matrix of doubles to fixed point and maps points and rectangles with it in integer
 * arithmetic.
 */
#include "engine/graphics/rasterizer/matriz3_fixed.h"

#include <algorithm>
#include <cmath>

#include "engine/gl3d/matriz3.h"

void TMatriz3Fixed::SetIdentity() {
  for (int32_t& v : m) v = 0;
  m[0] = m[4] = m[8] = one;
}

TPointIG TMatriz3Fixed::Transform(TPointIG const& p) const {
  // The translation is already scaled, so it is added before the shift, which rounds down: with
  // shift 16 and a factor of 32768, 3 becomes 1 and -3 becomes -2.
  int64_t const x = (static_cast<int64_t>(m[0]) * p.x + static_cast<int64_t>(m[1]) * p.y + m[2]) >> shift;
  int64_t const y = (static_cast<int64_t>(m[3]) * p.x + static_cast<int64_t>(m[4]) * p.y + m[5]) >> shift;
  return TPointIG(static_cast<int32_t>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
}

TRectIG TMatriz3Fixed::TransformRect(TRectIG const& r) const {
  TPointIG const a = Transform(TPointIG(r.left, r.top));
  TRectIG out(a.x, a.y, a.x, a.y);
  out.Crece_Incluyendo(Transform(TPointIG(r.right, r.top)));
  out.Crece_Incluyendo(Transform(TPointIG(r.right, r.bottom)));
  out.Crece_Incluyendo(Transform(TPointIG(r.left, r.bottom)));
  return out;
}

bool TMatriz3Fixed::FromMatriz3(TMatriz3 const& a) {
  int32_t t[9];
  for (int i = 0; i < 9; ++i) {
    double const v = std::trunc(static_cast<double>(one) * a.m[i / 3][i % 3]);
    // Written as a negated range test because a NaN fails both comparisons and is refused too.
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) return false;
    t[i] = static_cast<int32_t>(v);
  }
  std::copy(t, t + 9, m);
  return true;
}
