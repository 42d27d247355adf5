/*
 * Searches a replacement for a followed route on a background thread, one request at a time.
 * Request copies all the search needs into members under seccion_ and signals evento_; Run wakes
 * and Recalculate searches into ruta_nueva_ with the lock released. Take_Result then swaps the
 * finished contents into the followed route, or Cancel throws the work away. The pointers and the
 * flags pendiente_, ocupado_ and resultado_listo_ together tell whether the thread is free, so
 * they change under the lock in the normal course of a request.
 */
#include "engine/navigation/thread_routing.h"

#include <cstdio>

#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/daily_event_log.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_comun.h"
#include "platform/tick_count.h"

namespace {

std::atomic<int32_t> g_recalculos{0};

}  // namespace

int32_t TThreadRouting::Recalculation_Count() { return g_recalculos.load(); }
void TThreadRouting::Reset_Recalculation_Count_For_Tests() { g_recalculos.store(0); }

TThreadRouting::TThreadRouting(TVisor_QuorvGPS_Comun* visor) : TThreadZKV("TThreadRouting"), visor_(visor) {}

TThreadRouting::~TThreadRouting() {
  if (iniciado_.load()) {
    // The flag is set before the signal because Run tests it right after waking.
    parar_.store(true);
    monitor_.Cancelar();
    evento_.Set();
    // The search writes into the new route and reads the owner: both stay until the loop has left.
    int32_t esperas = 0;
    while (!terminado_.load()) {
      // The count only triggers one log line, after about ten seconds; the wait itself has no
      // limit.
      if (++esperas == kEsperasAntesDeAviso) RegistraComun("Fatal: Blocked in TThreadRouting::~TThreadRouting\r\n", false);
      plat::SleepMs(kPausaMs);
    }
    // terminado_ is set shortly before Run returns, so the thread itself may still be finishing.
    if (Handle().Valid()) Handle().Wait(INFINITE);
  }
  TCriticalSectionLock bloqueo(&seccion_, true);
  delete ruta_nueva_;
  ruta_nueva_ = nullptr;
}

void TThreadRouting::Skip(int32_t puntos) {
  int32_t const n = saltos_.fetch_add(1) + 1;
  // Logs refusals 20, 30 and so on up to 190; an accepted request starts the count again.
  if (n < kPrimerSaltoRegistrado || n >= kLimiteSaltosRegistrados || n % 10 != 0) return;
  char recalculo[32] = "0";
  if (ruta_recalculo_ != nullptr) std::snprintf(recalculo, sizeof recalculo, "%p", static_cast<void*>(ruta_recalculo_));
  char linea[160];
  std::snprintf(linea, sizeof linea, "skip ThreadRouting %d,%s,%d,%d", ocupado_.load() ? 1 : 0, recalculo,
                resultado_listo_.load() ? 1 : 0, static_cast<int>(puntos));
  RegistraComun(linea, false);
}

bool TThreadRouting::Request(TRuta* ruta, TPuntoCoord const& inicio, float rumbo) {
  // The route is read before the thread's own lock is taken, so that lock is never held while waiting
  // for a route.
  int32_t puntos = 0;
  bool provisional = false;
  TPuntoCoord destino;
  int32_t codigo = 0;
  if (ruta != nullptr) {
    TThreadBlockElem lectura(ruta, BlockElem_Lectura);
    puntos = ruta->Numero();
    provisional = ruta->Provisional;
    // With 5 waypoints this is index 4, or 0 for a provisional route. An empty route that is not
    // provisional gives -1, which the next test stops.
    int32_t const i = provisional ? 0 : puntos - 1;
    if (i >= 0 && ruta->Existe(i)) {
      TBaliza const& b = ruta->Waypoint(i);
      destino = b.posicion;
      codigo = Manoeuvre_Code(b);
    }
  }
  TCriticalSectionLock bloqueo(&seccion_, true);
  // pendiente_ covers the time between the signal and the moment the thread sets ocupado_.
  bool const libre = !ocupado_.load() && ruta_recalculo_ == nullptr && ruta_nueva_ == nullptr &&
                     !resultado_listo_.load() && !pendiente_;
  // A virtual route starts from its one waypoint, as a provisional one does.
  bool const una_baliza = provisional || (ruta != nullptr && ruta->Virtual_Route);
  bool const valida = ruta != nullptr && (puntos >= 2 || (una_baliza && puntos >= 1));
  if (!libre || !valida) {
    Skip(puntos);
    return false;
  }
  RegistraComun("Start ThreadRouting Recalc (event)", false);
  ruta_recalculo_ = ruta;
  inicio_ = inicio;
  rumbo_inicio_ = rumbo;
  destino_ = destino;
  codigo_destino_ = codigo;
  // The search runs on the thread, which reads no setting: the profile is copied here.
  perfil_ = TPerfilRuta::Current();
  delete ruta_nueva_;
  ruta_nueva_ = new TRuta(nullptr);
  ruta_nueva_->color_linea = ruta->color_linea;
  ruta_nueva_->ancho_linea = ruta->ancho_linea;
  ruta_nueva_->estilo_tramo = ruta->estilo_tramo;
  ruta_nueva_->Provisional = ruta->Provisional;
  // Clears the stop left by an earlier Cancel; otherwise Recalculate would discard the new result.
  monitor_.stop.store(0);
  saltos_.store(0);
  pendiente_ = true;
  if (!iniciado_.load()) {
    iniciado_.store(true);
    if (!Start()) {
      // Without a thread nothing would ever take the request up.
      iniciado_.store(false);
      pendiente_ = false;
      delete ruta_nueva_;
      ruta_nueva_ = nullptr;
      ruta_recalculo_ = nullptr;
      return false;
    }
  }
  // The lock is still held, so a thread woken here waits in Recalculate until this method has
  // returned.
  evento_.Set();
  return true;
}

int TThreadRouting::Run() {
  while (true) {
    evento_.Wait(INFINITE);
    if (parar_.load()) break;
    try {
      Recalculate();
    } catch (...) {
      RegistraComun("Undef Exception TThreadRouting::Run\n", false);
      // The exception ends this search but not the thread; with the flag left set, Wait_While_Busy
      // would never return.
      ocupado_.store(false);
    }
  }
  terminado_.store(true);
  return 0;
}

void TThreadRouting::Recalculate() {
  TRouteRequest peticion;
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    if (!pendiente_ || ruta_nueva_ == nullptr) {
      pendiente_ = false;
      return;
    }
    // Taken up and marked busy under one lock, so Request and Cancel, which test under it too,
    // never find the work neither pending nor busy.
    pendiente_ = false;
    resultado_listo_.store(false);
    ocupado_.store(true);
    peticion.Start = inicio_;
    peticion.Start_Heading = rumbo_inicio_;
    peticion.Goal = destino_;
    peticion.End_Code = codigo_destino_;
    peticion.Profile = perfil_;
    peticion.Profile_Filled = 1;
  }
  RegistraComun("Thread Starting ThreadRouting Recalc", false);
  // fetch_add gives the count before this search, so the first one is logged as 0.
  TDailyEventLog::Global()->Recalculation(g_recalculos.fetch_add(1));
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    error_ = "";
    // The new route stays while busy: neither Request, Take_Result nor Cancel frees it meanwhile.
    peticion.Route = ruta_nueva_;
  }
  peticion.Start_Off_Road = 0.0f;
  peticion.Goal_Off_Road = 0.0f;
  peticion.Monitor = &monitor_;
  TCjtoCharts* mapas = visor_ != nullptr ? visor_->cjto_charts : nullptr;
  bool bien = false;
  if (mapas != nullptr) {
    bien = mapas->Calculate_Route(peticion);
  } else {
    peticion.Error = "No maps";
  }
  // A failure without a text of its own gets one, as an empty error stands for success.
  if (!bien && peticion.Error.c_str()[0] == 0) peticion.Error = "No route";
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    error_ = bien ? DString() : peticion.Error;
  }
  // Comes before the new route is deleted below, since the request still points to it.
  if (!bien && visor_ != nullptr) visor_->Log_Recalculation_Failure(peticion);
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    // A search may succeed although Cancel has asked it to stop meanwhile; its route is then
    // dropped like a failed one.
    if (bien && monitor_.stop.load() == 0) {
      resultado_listo_.store(true);
    } else {
      delete ruta_nueva_;
      ruta_nueva_ = nullptr;
      ruta_recalculo_ = nullptr;
    }
    // Cleared last, so whoever sees the thread no longer busy finds the result either ready or
    // gone.
    ocupado_.store(false);
  }
  RegistraComun("Thread End ThreadRouting Recalc", false);
}

DString TThreadRouting::Last_Error() {
  TCriticalSectionLock bloqueo(&seccion_, true);
  // Copied under the lock, because the search thread writes this text.
  return error_;
}

TRuta* TThreadRouting::Take_Result() {
  TRuta* nueva = nullptr;
  TRuta* seguida = nullptr;
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    if (!resultado_listo_.load() || ruta_nueva_ == nullptr || ruta_recalculo_ == nullptr) return nullptr;
    resultado_listo_.store(false);
    nueva = ruta_nueva_;
    seguida = ruta_recalculo_;
    // Emptying both pointers hands the new route to this method and frees the thread for another
    // request. The lock ends before the route's lock is awaited, as in Request.
    ruta_nueva_ = nullptr;
    ruta_recalculo_ = nullptr;
  }
  {
    // Route following reads the lists on the position reader's thread.
    TThreadBlockElem escritura(seguida, BlockElem_Escritura);
    seguida->Swap_Contents(*nueva);
  }
  // After the swap this object holds the followed route's old contents, which go with it, outside
  // the route's lock.
  delete nueva;
  return seguida;
}

void TThreadRouting::Wait_While_Busy() {
  int32_t esperas = 0;
  while (ocupado_.load()) {
    if (++esperas == kEsperasAntesDeAviso) RegistraComun("Fatal: Blocked in TThreadRouting::Cancel\r\n", false);
    plat::SleepMs(kPausaMs);
  }
}

void TThreadRouting::Cancel() {
  if (!iniciado_.load()) return;
  {
    TCriticalSectionLock bloqueo(&seccion_, true);
    if (!ocupado_.load() && !resultado_listo_.load() && ruta_nueva_ == nullptr && ruta_recalculo_ == nullptr &&
        !pendiente_)
      return;
    // Set under the lock in which Recalculate checks for a stop, so a search ending now either
    // sees it or has already published its result, which is dropped below.
    monitor_.Cancelar();
    ruta_recalculo_ = nullptr;
    pendiente_ = false;
  }
  evento_.Set();
  // Waits with the lock released: Recalculate needs it to finish and clear ocupado_, so holding it
  // here would block both threads.
  Wait_While_Busy();
  TCriticalSectionLock bloqueo(&seccion_, true);
  // Already null when the stopped search dropped the route itself; a request never taken up, or a
  // finished result, is still here to delete.
  delete ruta_nueva_;
  ruta_nueva_ = nullptr;
  ruta_recalculo_ = nullptr;
  resultado_listo_.store(false);
}
