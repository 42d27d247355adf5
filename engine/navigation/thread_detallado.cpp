#include "engine/navigation/thread_detallado.h"

#include "engine/base/registra.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/thread_priority.h"
#include "platform/tick_count.h"

namespace {

std::atomic<TFuncDetalleRuta> g_detalle{nullptr};

// Whether the route still has stretches to detail; under its read lock.
bool Por_Detallar(TRuta& ruta) {
  TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
  TRutaOnRoad const* datos = ruta.On_Road();
  return datos != nullptr && datos->Detailed_Up_To < ruta.Numero() - 1;
}

}  // namespace

void TThreadDetallado::Set_Detail_Function_For_Tests(TFuncDetalleRuta funcion) { g_detalle.store(funcion); }

TFuncDetalleRuta TThreadDetallado::Detail_Function() {
  TFuncDetalleRuta const propia = g_detalle.load();
  return propia != nullptr ? propia : &Detail_Route;
}

TThreadDetallado::TThreadDetallado(TVisor_QuorvGPS_Comun* visor) : TThreadZKV("TThreadDetallado"), visor_(visor) {}

TThreadDetallado::~TThreadDetallado() {
  if (iniciado_.load()) {
    parar_.store(true);
    monitor_.Cancelar();
    evento_.Set();
    // The loop works on the route and the owner's map set: nothing goes before it has left.
    int32_t esperas = 0;
    while (!terminado_.load()) {
      if (++esperas == kEsperasAntesDeAviso)
        RegistraComun("Fatal: Blocked in TThreadDetallado::~TThreadDetallado\r\n", false);
      plat::SleepMs(kPausaMs);
    }
    if (Handle().Valid()) Handle().Wait(INFINITE);
  }
}

void TThreadDetallado::Start_Detailing(TRuta* ruta) {
  if (ruta == nullptr) return;
  TCjtoCharts* mapas = visor_ != nullptr ? visor_->cjto_charts : nullptr;
  if (mapas == nullptr || mapas->Routing_Engine == nullptr) return;
  if (!Por_Detallar(*ruta)) return;
  RegistraComun("Start ThreadDetallado Start", false);
  // One route at a time: a running detailing ends before the loop is handed another.
  Stop_Detailing();
  // The mask of the current mode is a setting, read here on the user-interface thread.
  auto parametros = std::make_unique<TRoutingParams>(*mapas->Routing_Engine, true, TRoutingParams::Profile_Mask());
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    ruta_ = ruta;
    parametros_ = std::move(parametros);
    pendiente_ = true;
  }
  monitor_.stop.store(0);
  if (!iniciado_.load()) {
    iniciado_.store(true);
    if (!Start()) {
      iniciado_.store(false);
      TCriticalSectionLock bloqueo(&seccion_, true);
      ruta_ = nullptr;
      pendiente_ = false;
      return;
    }
  }
  evento_.Set();
}

void TThreadDetallado::Wait_While_Busy() {
  int32_t esperas = 0;
  while (ocupado_.load()) {
    if (++esperas == kEsperasAntesDeAviso) RegistraComun("Fatal: Blocked in TThreadDetallado::Stop_Detailing\r\n", false);
    plat::SleepMs(kPausaMs);
  }
}

void TThreadDetallado::Stop_Detailing() {
  if (!iniciado_.load()) return;
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    pendiente_ = false;
    if (!ocupado_.load()) {
      ruta_ = nullptr;
      return;
    }
  }
  monitor_.Cancelar();
  evento_.Set();
  Wait_While_Busy();
  TCriticalSectionLock bloqueo(&seccion_, true);
  ruta_ = nullptr;
}

int TThreadDetallado::Run() {
  // Detailing gives way to the user interface and the position reader; a refusal leaves it as it is.
  plat::SetCurrentThreadPriorityHint(kPrioridad);
  while (true) {
    evento_.Wait(INFINITE);
    if (parar_.load()) break;
    try {
      Detail();
    } catch (...) {
      RegistraComun("Undef Exception TThreadDetallado::Run\n", false);
      ocupado_.store(false);
    }
  }
  terminado_.store(true);
  return 0;
}

void TThreadDetallado::Detail() {
  TRuta* ruta = nullptr;
  TRoutingParams* parametros = nullptr;
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    if (!pendiente_ || ruta_ == nullptr || parametros_ == nullptr) {
      pendiente_ = false;
      return;
    }
    pendiente_ = false;
    ruta = ruta_;
    parametros = parametros_.get();
    ocupado_.store(true);
  }
  RegistraComun("Starting ThreadDetallado", false);
  texto_ = "";
  TFuncDetalleRuta const propia = g_detalle.load();
  TFuncDetalleRuta const detalle = propia != nullptr ? propia : &Detail_Route;
  TCjtoCharts* mapas = visor_ != nullptr ? visor_->cjto_charts : nullptr;
  TRoutingEngine& motor = parametros->Engine;
  while (!monitor_.HayStop() && !parar_.load()) {
    bool motor_libre = false;
    bool avanzo = false;
    {
      // Painting and route following read the route meanwhile: the stretch changes under the write
      // lock, in one pass with its altitudes and the nearest-segment cache.
      TThreadBlockElem escritura(ruta, BlockElem_Escritura);
      TRutaOnRoad* datos = ruta->On_Road();
      // An inverted route has lost its on-road data: nothing more to detail.
      if (datos == nullptr || datos->Detailed_Up_To >= ruta->Numero() - 1) break;
      int32_t const antes = datos->Detailed_Up_To;
      int32_t const puntos = ruta->Numero();
      // Under a route's lock the engine's lock is only tried; the detailer takes it again at no cost.
      TCriticalSectionLock motor_bloqueado(motor.Lock(), false);
      motor_libre = motor_bloqueado.TryEnter();
      if (motor_libre) {
        int32_t ultimo = antes + 1;
        detalle(*parametros, *ruta, ultimo, &monitor_);
        datos = ruta->On_Road();
        // A pass that joined waypoints may leave the index where it stood: it still changed the route.
      avanzo = datos != nullptr && (datos->Detailed_Up_To > antes || ruta->Numero() != puntos);
      }
      motor_bloqueado.Leave();
      if (visor_ != nullptr) ruta->ApoyaSuelo(*visor_);
      ruta->Reset_Search_Cache();
    }
    // The networks wait for the engine's lock, which a recalculation may hold for long: never with
    // the route held.
    if (mapas != nullptr && motor_libre) mapas->Reset_Routing_Networks();
    // A stretch that cannot be detailed with the engine free never will be.
    if (!avanzo && motor_libre) break;
    plat::SleepMs(kPausaMs);
  }
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    ocupado_.store(false);
  }
  RegistraComun("End ThreadDetallado", false);
}
