#include "engine/viewer/thread_start.h"

#include "engine/base/registra.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vec_balizas.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/wintypes.h"

TThreadStart::TThreadStart(TVisor_QuorvGPSPocket* visor_arranque, TAjustesArranque const& ajustes)
    : TThreadZKV("ThreadStartTarvik"), visor(visor_arranque), ajustes_(ajustes) {}

TThreadStart::~TThreadStart() {
  monitor.Cancelar();
  if (!iniciado_.load()) return;
  // The thread works on the viewer's document, which is freed right after this: wait for its end,
  // however long a step takes to notice the cancellation.
  if (Handle().Wait(kAvisoEsperaMs) == WAIT_TIMEOUT) {
    RegistraComun("ThreadStartTarvik: waiting for the start work to end", false);
    Handle().Wait(INFINITE);
  }
}

bool TThreadStart::Start_Work() {
  iniciado_.store(true);
  if (Start()) return true;
  iniciado_.store(false);
  terminado.store(true);
  return false;
}

int TThreadStart::Run() {
  if (!monitor.HayStop()) visor->Load_Map_Index(&monitor, false);
  // The routing map: what it needs was copied on the user-interface thread, where its opening is
  // handed over.
  if (!monitor.HayStop() && ajustes_.modo_carretera == 1) {
    visor->Carga_Mapa_Vectorial_Routing(false, false, &monitor, nullptr, ajustes_.modo_carretera,
                                        ajustes_.posicion_actual, ajustes_.centro_vista);
  }
  TDatos_QuorvGPS* datos = visor->datos_pocket;
  if (!monitor.HayStop() && datos != nullptr) {
    TOpcionesCapasPOI opciones;
    opciones.carpeta_pois = ajustes_.carpeta_pois;
    opciones.carpeta_radares = ajustes_.carpeta_radares;
    opciones.monitor = &monitor;
    datos->Load_POI_Layers(&opciones);
  }
  // A cancelled start leaves the engine as not ready: it is being closed.
  if (!monitor.HayStop()) visor->listo.store(true);
  terminado.store(true);
  return 1;
}
