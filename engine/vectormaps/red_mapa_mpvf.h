#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/navigation/red_mapa.h"

class TMapaVectorialFast;

// A road network read from a vector map, whose road shapes come from the map's own road features.
// Until the map's road geometry look-ups are in place, both answer false and routing uses straight
// lines between nodes.
class QUORV_API TRedMapaMPVF : public TRedMapa {
 public:
  TRedMapaMPVF(TMapaVectorialFast* mapa, bool primaria);
  ~TRedMapaMPVF() override;

  bool Get_Link_Geometry(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                         TPolilineaCoords& polilinea, int32_t modo) override;
  bool Snap_To_Road(int32_t id_carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta,
                    TPuntoCoord const& posicion, double& distancia2, int32_t& indice, TPuntoCoord& punto) override;

  // Not owned: the map owns the networks.
  TMapaVectorialFast* mapa;
};
