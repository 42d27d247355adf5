#include "engine/facade/datos_quorv_gps.h"

#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

TDatos_QuorvGPS::TDatos_QuorvGPS()
    : TElementoGPS(TipoObj_Generico, nullptr), tracks(0, 10, true), rutas(0, 10, true), flota(this) {}

TDatos_QuorvGPS::~TDatos_QuorvGPS() = default;

bool TDatos_QuorvGPS::Is_Loaded(TElementoGPS const* e) {
  if (e == nullptr) return false;
  for (int32_t i = 0; i < tracks.Count(); ++i)
    if (tracks.Exists(i) && static_cast<TElementoGPS const*>(&tracks[i]) == e) return true;
  for (int32_t i = 0; i < rutas.Count(); ++i)
    if (rutas.Exists(i) && static_cast<TElementoGPS const*>(&rutas[i]) == e) return true;
  for (int32_t i = 0; i < flota.moviles.Count(); ++i)
    if (flota.moviles.Exists(i) && static_cast<TElementoGPS const*>(&flota.moviles[i]) == e) return true;
  return false;
}
