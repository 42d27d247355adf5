#include "engine/maps/layers/capas_polilineas.h"

TCapasPolilineas::TCapasPolilineas(TElementoGPS* padre, int) : TElementoGPS(TipoObj_Capas, padre) {}

TCapasPolilineas::~TCapasPolilineas() = default;

TCapaPolilineas* TCapasPolilineas::Find_Layer_By_Id(int32_t id) {
  for (int32_t i = 0; i < capas.Count(); ++i) {
    if (!capas.Exists(i)) continue;
    TCapaPolilineas& c = capas[i];
    if (c.id == id) return &c;
    if (c.subcapas != nullptr) {
      if (TCapaPolilineas* d = c.subcapas->Find_Layer_By_Id(id)) return d;
    }
  }
  return nullptr;
}
