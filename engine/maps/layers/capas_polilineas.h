#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"
#include "engine/maps/layers/capa_polilineas.h"

// An ordered set of layers; sets nest through the layers' sub-layers.
class QUORV_API TCapasPolilineas : public TElementoGPS {
 public:
  TCapasPolilineas(TElementoGPS* padre, int flag);
  TCapasPolilineas(TCapasPolilineas const&) = delete;
  TCapasPolilineas& operator=(TCapasPolilineas const&) = delete;
  ~TCapasPolilineas() override;

  // The first layer with the id, depth first (each layer's sub-layers before the next layer), or
  // null.
  TCapaPolilineas* Find_Layer_By_Id(int32_t id);

  // A table of separately allocated layers, owned.
  VectorP<TCapaPolilineas> capas{0, 10, true};
  uint8_t flag = 0;
  DString carpeta_iconos;
};
