#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/gl3d/vector2d.h"

// Slope and intercept of the line through two points, for painters that intersect lines with rows.

// Below this |(x1 - x2) (y1 - y2)| a line is taken as vertical, horizontal or a point: both values 0.
constexpr double kLineaDegenerada = 1e-5;

// out = (m, b) of y = m x + b.
QUORV_API void LineSlopeIntercept(vector2D& out, double x1, double x2, double y1, double y2);

// The same in fixed point: m with `bits` fractional bits (truncated), b in whole units.
struct QUORV_API TLineaFija {
  static constexpr int kBits = 20;
  int64_t m = 0;
  int64_t b = 0;
  int bits = kBits;
};
QUORV_API void LineSlopeInterceptFixed(TLineaFija& out, int x1, int x2, int y1, int y2);
