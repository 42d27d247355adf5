#pragma once

#include <cmath>

// The angle constants every coordinate formula shares, with the digits the stored results were made
// with.
inline constexpr double kGradARad = 0.017453292519943295;
inline constexpr double kRadAGrad = 57.29577951308232;
inline constexpr double kPi = 3.14159265358979323846;

// A longitude difference in degrees taken the short way round, in [-180, 180): longitudes a whole turn
// apart (180 and -180, 190 and -170, 359 and -1) are one meridian, and every formula that scales a
// longitude difference needs it on this side. A difference already in range comes back bit for bit;
// one that is not a number stays so.
inline double Diferencia_Longitud(double d) {
  if (d >= -180.0 && d < 180.0) return d;
  if (!std::isfinite(d)) return d;
  double r = std::fmod(d + 180.0, 360.0);
  if (r < 0) r += 360.0;
  // A remainder a rounding below 0 comes back as a whole turn.
  if (r >= 360.0) r -= 360.0;
  return r - 180.0;
}
