#pragma once

#include "engine/base/export.h"
#include "engine/maps/mapa.h"

// A shaded elevation map: a map element of type 6 that draws only while the elevation grid is
// painted whole ("Pintar_Grid_Todo__DEM").
class QUORV_API TRelieve : public TMapa {
 public:
  explicit TRelieve(TElementoGPS* padre);
  ~TRelieve() override;

  TRelieve* As_Relieve() override { return this; }
};
