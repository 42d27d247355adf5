#include "engine/tracks/ruta.h"

#include "engine/elements/tipo_objeto_gps.h"

TRuta::TRuta(TElementoGPS* padre) : TTrackRutaBase(TipoObj_Ruta, padre) {}

TRuta::~TRuta() = default;

void TRuta::Vacia() {
  TTrackRutaBase::Vacia();
  on_road_.reset();
  Reset_Search_Cache();
}

void TRuta::Cambia_Datums_Todo(int32_t datum_desde, int32_t datum_hacia) {
  TTrackRutaBase::Cambia_Datums_Todo(datum_desde, datum_hacia);
}

void TRuta::Set_On_Road(TRutaOnRoad* datos) { on_road_.reset(datos); }
