#include "engine/maps/elevation/relieves.h"

#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/maps/elevation/relieve.h"

TRelieves::TRelieves(TElementoGPS* padre)
    : TElementoGPS(TipoObj_Relieves, padre), Own_Reliefs(10, 10, true), Map_Reliefs(10, 10, false),
      All_Reliefs(10, 10, false) {
  nom = "Relleus";
}

TRelieves::~TRelieves() {
  // The combined list points into the own list: emptied first, so no pointer outlives its relief.
  All_Reliefs.Clear(false);
  Map_Reliefs.Clear(false);
}

VectorP<TRelieve> const& TRelieves::En_Uso() const {
  return static_cast<bool>(TConfig::Global().Dems_as_Maps) ? All_Reliefs : Own_Reliefs;
}

int32_t TRelieves::Count() const { return En_Uso().Count(); }

bool TRelieves::Is_Valid_Index(int32_t i) const { return En_Uso().Exists(i); }

TRelieve* TRelieves::Get(int32_t i) const {
  VectorP<TRelieve> const& lista = En_Uso();
  return lista.Exists(i) ? const_cast<TRelieve*>(&lista[i]) : nullptr;
}

void TRelieves::Rebuild_All() {
  All_Reliefs.Clear(false);
  for (int32_t i = 0; i < Own_Reliefs.Count(); ++i) {
    if (Own_Reliefs.Exists(i)) All_Reliefs.Insert(&Own_Reliefs[i]);
  }
  for (int32_t i = 0; i < Map_Reliefs.Count(); ++i) {
    if (Map_Reliefs.Exists(i)) All_Reliefs.Insert(&Map_Reliefs[i]);
  }
}
