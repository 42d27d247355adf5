#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/balizas.h"

class TCapaPolilineas;

// A waypoint file that holds the points of interest of one layer: personal points of interest or the
// speed cameras. Its alarms follow the layer: a layer that is not shown warns of nothing.
class QUORV_API TBalizasPOIs : public TBalizas {
 public:
  explicit TBalizasPOIs(TElementoGPS* padre = nullptr);
  ~TBalizasPOIs() override;

  // Its layer, itself, its waypoints and what they have attached.
  bool Busca_Elemento_GPS(TElementoGPS const& elemento) const override;

  // The layer the points belong to; not owned, null when none.
  TCapaPolilineas* capa = nullptr;
  // Set for a speed-camera file.
  uint8_t radar = 0;
};
