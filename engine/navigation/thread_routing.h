#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/geo/punto_coord.h"

class TRuta;
class TVisor_QuorvGPS_Comun;

// The route recalculation thread: when the moving object has left its followed route, the viewer asks
// for a new route from the current position to the route's destination, which is searched here, off the
// user-interface thread, and taken by the viewer once it is ready.
//
// Idle, then busy after an accepted request, then holding a result (success) or idle again (failure);
// idle once more after `Take_Result` or `Cancel`. `Request`, `Take_Result`, `Cancel` and the destructor
// belong to the user-interface thread. The request state is kept under the thread's own lock, which
// is never held while the search runs.
class QUORV_API TThreadRouting : public TThreadZKV {
 public:
  // Refusals from this count on are logged, every 10th, while below the upper bound.
  static constexpr int32_t kPrimerSaltoRegistrado = 20;
  static constexpr int32_t kLimiteSaltosRegistrados = 200;
  static constexpr int32_t kPausaMs = 100;
  static constexpr int32_t kEsperasAntesDeAviso = 100;

  // The owner is not owned; it outlives the thread. Not started: the first accepted request starts it.
  explicit TThreadRouting(TVisor_QuorvGPS_Comun* visor);
  // Stops a started thread and waits until it has left its loop, then deletes a route not taken.
  ~TThreadRouting() override;

  // Starts a recalculation of `ruta` from `inicio` with the heading (radians, -1.0 none) towards its
  // destination: its last waypoint, its first for a provisional route. Refused and counted while the
  // thread holds work (busy, a route under recalculation, a result not taken), for a null route and
  // for a route of fewer than 2 waypoints that is not provisional. Reads the routing profile here, so
  // the search reads no setting. True when accepted.
  bool Request(TRuta* ruta, TPuntoCoord const& inicio, float rumbo);
  // The thread body: each signal runs the recalculation that was asked for; a stop ends it.
  int Run() override;
  // With a ready result: the followed route takes the new waypoints and on-road data, keeping its
  // object, colour and line settings, and is answered; its write lock is taken meanwhile. Otherwise
  // null.
  TRuta* Take_Result();
  // Ends the work the thread holds: asks a running search to stop and waits until it has ended, then
  // drops the new route and a result not taken, and forgets the route. Nothing on an idle thread.
  void Cancel();
  // The search's percentage.
  float Progress() { return monitor_.Porcentaje(); }

  bool Busy() const { return ocupado_.load(); }
  bool Result_Ready() const { return resultado_listo_.load(); }
  // A request accepted and not yet taken up by the thread (Busy() is set only once it is).
  bool Pending() const { return pendiente_.load(); }
  bool Started() const { return iniciado_.load(); }
  int32_t Skipped_Requests() const { return saltos_.load(); }
  // The error text of the last recalculation (empty after a success).
  DString Last_Error();

  // The engine-wide count of recalculations, from 0.
  static int32_t Recalculation_Count();
  static void Reset_Recalculation_Count_For_Tests();

 private:
  void Recalculate();
  // Counts a refused request of a route with that many waypoints; logs some (see the constants).
  void Skip(int32_t puntos);
  // Waits while the search runs, beyond the bounded polls (logging once), so nothing it writes into is
  // freed under it.
  void Wait_While_Busy();

  TVisor_QuorvGPS_Comun* visor_;
  std::atomic<bool> iniciado_{false};
  std::atomic<bool> parar_{false};
  std::atomic<bool> terminado_{false};
  std::atomic<bool> ocupado_{false};
  std::atomic<bool> resultado_listo_{false};
  // Under seccion_: the followed route (not owned), the new route (owned until taken), the request.
  TRuta* ruta_recalculo_ = nullptr;
  TRuta* ruta_nueva_ = nullptr;
  TPuntoCoord inicio_;
  float rumbo_inicio_ = -1.0f;
  TPuntoCoord destino_;
  int32_t codigo_destino_ = 0;
  TPerfilRuta perfil_;
  // A request the thread has not taken up yet: a wake without one (the cancel's, a stop) searches
  // nothing.
  // Written under the section; atomic so that Pending() may look without it.
  std::atomic<bool> pendiente_{false};
  TThreadEvent evento_;
  DString error_;
  std::atomic<int32_t> saltos_{0};
  TMonitorProc monitor_;
  TCriticalSection seccion_;
};
