// What the viewer does around a transfer from the GPS receiver: the port is taken from the live
// position reader for the transfer and given back after it, and the data received is added.

#include <atomic>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/thread_comm.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// Numbers the downloaded waypoint files of the process.
std::atomic<int32_t> g_descargas_balizas{1};

// Frees the port: stops the live sources when they run; whether they ran.
bool Libera_Puerto(TVisor_QuorvGPSPocket& visor) {
  TDatos_QuorvGPS* datos = visor.datos_pocket;
  if (datos == nullptr || !datos->flota.Is_Active()) return false;
  visor.CancelMovingMap();
  return true;
}

}  // namespace

void TVisor_QuorvGPSPocket::Download_GPS_Waypoints() {
  if (datos_pocket == nullptr) return;
  bool const corrian = Libera_Puerto(*this);
  // The transfer fills a file of its own: the user's waypoints, which may not be saved, are only
  // replaced once the transfer has succeeded.
  TBalizas recibidas(nullptr);
  bool const bien = datos_pocket->Comm_GPS().Download_Waypoints(recibidas);
  if (bien) {
    TBalizas& usuario = datos_pocket->Get_User_Waypoints();
    usuario.Vacia();
    usuario.Merge_From(recibidas);
    DString nombre(TIdiomaDefGPS::Texto('L', 11));
    nombre << " ";
    nombre.strcatnum(g_descargas_balizas.fetch_add(1));
    usuario.nom = nombre.c_str();
    usuario.flags |= TElementoGPS::kFlagVacio;
    Refresh_View(true, nullptr);
  }
  if (corrian) Restart_MovingMap();
}

void TVisor_QuorvGPSPocket::Download_GPS_Routes() {
  if (estado != kEstadoNinguno || datos_pocket == nullptr) return;
  bool const corrian = Libera_Puerto(*this);
  VectorP<TBalizasBase> recibidas(0, 10, false);
  bool const bien = datos_pocket->Comm_GPS().Download_Routes(recibidas);
  for (int32_t i = 0; i < recibidas.Count(); ++i) {
    if (!recibidas.Exists(i)) continue;
    TBalizasBase* ruta = &recibidas[i];
    if (bien) {
      ruta->TeModifique();
      datos_pocket->rutas.Insert_Child(ruta, -1);
    } else {
      delete ruta;
    }
  }
  Refresh_View(true, nullptr);
  if (corrian) Restart_MovingMap();
}
