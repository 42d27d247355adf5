#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TMapa;

// The list of the tiles of a tiled raster map, shown in the data browser under its map, which makes it
// on first demand and owns it. It keeps the map (its parent), the raster's tile source and the map's
// scale; the tiles themselves are made from the tile source on the first children request.
class QUORV_API TManagerTileList : public TElementoGPS {
 public:
  TManagerTileList(TMapa* mapa, int32_t fuente, float escala);
  ~TManagerTileList() override;

  // Line 173 of the "Menu" section.
  void Nom__Elemento(DString& nombre) override;

  TMapa* Mapa() const;

  int32_t fuente;
  // Metres per pixel of the map.
  float escala;
  VectorP<TElementoGPS> tiles;
  uint8_t tiles_hechos;
};
