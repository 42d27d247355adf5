#include "engine/facade/datos_quorv_gps.h"

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/evento_gps_hwin.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"

TDatos_QuorvGPS::TDatos_QuorvGPS()
    : TElementoGPS(TipoObj_Generico, nullptr), tracks(0, 10, true), rutas(0, 10, true), flota(this) {}

TDatos_QuorvGPS::~TDatos_QuorvGPS() {
  delete evento;
  evento = nullptr;
}

void TDatos_QuorvGPS::Set_Window(HWND ventana) {
  hWnd = ventana;
  delete evento;
  evento = new TEventoGPShWin(ventana);
}

void TDatos_QuorvGPS::Set_Collection_Names() {
  // Line 53 of "MovingMap"; the other collections are named as they join the document.
  nombre_flota = TIdiomaDefGPS::Texto('R', 53);
}

void TDatos_QuorvGPS::Set_MessageBox_Callback(TFuncMessageBox funcion, void* usuario) {
  funcion_message_box = funcion;
  usuario_message_box = usuario;
  TCallbackMessageBox::Global().Set(funcion, usuario);
}

TDatos_QuorvGPS_Pocket::~TDatos_QuorvGPS_Pocket() {
  flota.Stop_Source(-1);
  delete evento;
  evento = nullptr;
}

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

bool TDatos_QuorvGPS::Coords_a_Geocode(TPuntoCoord const& /*posicion*/, float /*distancia*/, TGeoCode& /*geocode*/,
                                       float /*rumbo*/) {
  return false;
}

float TDatos_QuorvGPS::Get_Altitude(TPuntoCoord const& /*posicion*/, float defecto) { return defecto; }
