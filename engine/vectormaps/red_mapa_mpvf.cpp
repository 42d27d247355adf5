#include "engine/vectormaps/red_mapa_mpvf.h"

TRedMapaMPVF::TRedMapaMPVF(TMapaVectorialFast* m, bool es_primaria) : TRedMapa(es_primaria), mapa(m) {}

TRedMapaMPVF::~TRedMapaMPVF() = default;

bool TRedMapaMPVF::Get_Link_Geometry(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPolilineaCoords&, int32_t) {
  return false;
}

bool TRedMapaMPVF::Snap_To_Road(int32_t, TPuntoCoord const&, TPuntoCoord const&, TPuntoCoord const&, double&,
                                int32_t&, TPuntoCoord&) {
  return false;
}
