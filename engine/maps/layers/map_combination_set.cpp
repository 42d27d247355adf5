#include "engine/maps/layers/map_combination_set.h"

#include "engine/maps/layers/capas_polilineas.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

void TMapCombinationSet::Apply_Rules(VectorP<TMapa>& dibujados, TMapa* /*mapa*/) {
  // A map that a rule no longer pairs (its partner was closed) shows every layer again.
  for (int32_t i = 0; i < dibujados.Count(); ++i) {
    if (!dibujados.Exists(i) || dibujados[i].Vector_Map == nullptr) continue;
    TCapasPolilineas* estilos = dibujados[i].Vector_Map->Get_Layer_Styles(0);
    if (estilos != nullptr) estilos->Switch_All_On();
  }
}
