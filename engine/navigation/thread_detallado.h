#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"

class TRoutingParams;
class TRuta;
class TVisor_QuorvGPS_Comun;

// What details the next stretch of a route; the route detailing's own unless a test replaces it.
using TFuncDetalleRuta = void (*)(TRoutingParams& parametros, TRuta& ruta, int32_t& ultimo, TMonitorProc* monitor);

// The background detailing thread: a calculated route is given its road geometry stretch by stretch,
// below normal priority with a pause after each, while the user already drives along it.
// `Start_Detailing`, `Stop_Detailing` and the destructor belong to the user-interface thread.
class QUORV_API TThreadDetallado : public TThreadZKV {
 public:
  static constexpr int32_t kPausaMs = 100;
  static constexpr int32_t kEsperasAntesDeAviso = 100;
  // Below normal.
  static constexpr int32_t kPrioridad = 4;

  // The owner is not owned; it outlives the thread. Not started: the first detailing starts it.
  explicit TThreadDetallado(TVisor_QuorvGPS_Comun* visor);
  // Stops a started thread and waits until it has left its loop.
  ~TThreadDetallado() override;

  // For a route with on-road data not yet detailed to its end: stops a detailing that runs, then
  // details this route from where it stands. The routing parameters of the current mode are made here.
  // Otherwise nothing.
  void Start_Detailing(TRuta* ruta);
  // Ends a running detailing at the next stretch and waits until it has ended; the thread then holds
  // no route.
  void Stop_Detailing();
  int Run() override;

  bool Busy() const { return ocupado_.load(); }
  bool Started() const { return iniciado_.load(); }

  // Tests: the stretch detailer (null: the route detailing's own).
  static void Set_Detail_Function_For_Tests(TFuncDetalleRuta funcion);
  // The function every detailing uses (the viewer's own detailing of the legs ahead too).
  static TFuncDetalleRuta Detail_Function();

 private:
  void Detail();
  void Wait_While_Busy();

  TVisor_QuorvGPS_Comun* visor_;
  std::atomic<bool> iniciado_{false};
  std::atomic<bool> parar_{false};
  std::atomic<bool> terminado_{false};
  std::atomic<bool> ocupado_{false};
  // Under seccion_: the route (not owned), its parameters, whether a detailing waits to be taken up.
  TRuta* ruta_ = nullptr;
  std::unique_ptr<TRoutingParams> parametros_;
  bool pendiente_ = false;
  TThreadEvent evento_;
  DString texto_;
  TMonitorProc monitor_;
  TCriticalSection seccion_;
};
