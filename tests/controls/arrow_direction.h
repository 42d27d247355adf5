#pragma once

// Which way a drawn arrow points: its head is its heavy end, so the middle of its pixels lies off the
// picture's centre towards the head. Bearings in degrees, clockwise from straight up.

#include <cmath>
#include <cstdint>

#include "tests/support/lienzo.h"

namespace controls_test {

// The bearing from the centre of a w x h picture to the middle of the pixels `on(x, y)` selects; false
// when too few are on or they balance about the centre.
template <class On>
bool ArrowBearing(int w, int h, On on, double& bearing) {
  double sx = 0, sy = 0;
  int n = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!on(x, y)) continue;
      sx += x + 0.5;
      sy += y + 0.5;
      ++n;
    }
  }
  if (n < 10) return false;
  double const dx = sx / n - w / 2.0;
  double const dy = sy / n - h / 2.0;
  if (std::hypot(dx, dy) < 0.5) return false;
  bearing = std::atan2(dx, -dy) * 180.0 / 3.14159265358979323846;
  return true;
}

inline bool ArrowBearing(Lienzo const& l, uint16_t colour, double& bearing) {
  return ArrowBearing(l.w(), l.h(), [&](int x, int y) { return l.At(x, y) == colour; }, bearing);
}

// The smaller angle between two bearings, 0 to 180.
inline double AngleBetween(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 360.0);
  return d > 180.0 ? 360.0 - d : d;
}

}  // namespace controls_test
