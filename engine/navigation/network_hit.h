#pragma once

#include <cstdint>

#include "engine/geo/punto_coord.h"

class TRedMapa;

// One end of a route placed on a road network.
struct TNetworkHit {
  // Not owned: the network belongs to its map.
  TRedMapa* red = nullptr;
  // The node nearest to the point, -1 when a link was hit.
  int32_t enlace = -1;
  // The road id of the link hit.
  int32_t segundo_id = -1;
  float distancia = -1.0f;
  // The snapped point.
  TPuntoCoord posicion;
  // The two end nodes of the link hit.
  int32_t tercer_id = -1;
  int32_t cuarto_id = -1;
  // The network's datum is the configured one.
  uint8_t mismo_datum = 0;
};
