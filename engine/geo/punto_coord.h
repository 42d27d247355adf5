#pragma once

#include <cstdint>

#include "engine/base/export.h"

// Geographic positions. Angles cross these interfaces in degrees (longitude positive east, latitude
// positive north). Every compact point is held in the current datum.

// The compact point every stored position is: three 32-bit words, copied by assignment, packed back
// to back in vectors. Angles are integers in units of 360/2^31 degree (about 1.9 cm of latitude), so
// the signed range covers plus or minus 360 degrees.
class QUORV_API TPuntoCoord {
 public:
  // Degrees to units (truncated toward zero) and back.
  static constexpr double kUnidadesPorGrado = 5965232.355555556;
  static constexpr double kGradosPorUnidad = 1.6763806343078613e-7;
  // The latitude word of the unset point.
  static constexpr int32_t kLatNoRellenado = 2147483647;
  static constexpr float kSinAltitud = -9999.0f;

  TPuntoCoord() : altitud(0.0f), lon(0), lat(kLatNoRellenado) {}

  void Set_Raw(int32_t longitud, int32_t latitud) {
    lon = longitud;
    lat = latitud;
  }
  // The latitude word is strictly inside plus or minus 180 degrees (2^30 units).
  bool Rellenado() const { return lat > -1073741824 && lat < 1073741824; }
  bool Same_Position(TPuntoCoord const& otro) const { return lon == otro.lon && lat == otro.lat; }

  float altitud;  // metres; kSinAltitud when there is none
  int32_t lon;
  int32_t lat;
};
