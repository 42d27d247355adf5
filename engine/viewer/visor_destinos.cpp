// Going to destinations: the go-to operations, the road route computed as a slow process, the
// simulation between two places, the stop of all navigation, and the restart of navigation after a
// mode change or a reached target.

#include <strings.h>

#include <algorithm>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/registra.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/daily_event_log.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/lista_geo_codes.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// The address search flag that looks the house number up.
constexpr int32_t kBuscaConNumero = 1;

constexpr uint32_t kCajaError = 16;
constexpr uint32_t kCajaPregunta = 36;
constexpr uint32_t kCajaErrorSistema = 4112;
constexpr int32_t kRespuestaSi = 6;
constexpr int32_t kLineaSinPosicion = 173;
constexpr int32_t kLineaCalculando = 128;
constexpr int32_t kLineaFallo = 192;
constexpr int32_t kLineaConfirma = 164;
constexpr int32_t kLineaNoSituado = 172;
// Below this speed the object's heading says nothing about the way it will go.
constexpr float kVelocidadRumbo = 1.0f;
// Metres from the road beyond which an end counts as off the road, for a route asked by the user.
constexpr float kFueraCarretera = 100.0f;

// A text whose c_str() is null counts as empty, just like one of length zero.
bool Vacio(DString const& texto) { return texto.c_str() == nullptr || texto.c_str()[0] == 0; }

DString const& Titulo() { return TIdiomaDefGPS::Texto('E', 1); }

// Without datos nothing is shown and the answer is 0, which differs from kRespuestaSi: a question
// that could not be asked counts as declined.
int32_t Caja(TDatos_QuorvGPS* datos, char const* texto, uint32_t flags) {
  return datos != nullptr ? datos->MessageBox(texto, Titulo().c_str(), flags, 0) : 0;
}

// On road: "OffRoadOnRoadMode" 1, or 0 with outdoor routing.
bool En_Carretera() {
  TConfig& c = TConfig::Global();
  int32_t const modo = c.OffRoadOnRoadMode;
  // Mode 0 needs Outdoor_Routing to count as on road, mode 1 does not, and for any other value the
  // outdoor setting makes no difference.
  return modo == 1 || (modo == 0 && static_cast<bool>(c.Outdoor_Routing));
}

// The navigation route is known by its file name, compared without regard to case, and not by a
// pointer, so it can be recognised among the routes at any time.
bool Es_Nombre_Navegacion(TDatos_QuorvGPS& datos, TElementoGPS const& e) {
  return strcasecmp(e.nom.nom_fitx_ext(), datos.rutas.nombre_ruta_navegacion.c_str()) == 0;
}

// Point i of a route (its waypoint) or of a track; null when the line has none there.
TPuntoCoord const* Punto_De(TTrackRutaBase& linea, int32_t i) {
  if (auto* ruta = dynamic_cast<TRuta*>(&linea)) return ruta->Existe(i) ? &ruta->Waypoint(i).posicion : nullptr;
  if (auto* track = dynamic_cast<TVolGPS*>(&linea)) {
    // The result points into the track's own points, so it must be used before the track changes.
    return i >= 0 && i < track->puntos.Count() ? &track->puntos[i].posicion : nullptr;
  }
  return linea.CoordPtr(i);
}

// The slow-process body: places both ends and asks the map set for the route. Runs on the worker and
// reads nothing but its record.
bool Tarea_Ruta(void* contexto, DString& error, TMonitorProc* monitor) {
  // The context must be a TLlamadaRuta that outlives the run; Calculate_Road_Route keeps it as a
  // local while it waits.
  auto& llamada = *static_cast<TVisor_QuorvGPS_Comun::TLlamadaRuta*>(contexto);
  TRouteRequest& peticion = llamada.peticion;
  peticion.Monitor = monitor;
  if (!llamada.inicio.posicion.Is_Plausible() || !llamada.destino.posicion.Is_Plausible() ||
      llamada.visor == nullptr || llamada.visor->cjto_charts == nullptr) {
    // The reason goes out twice: in the request, for the failure log, and in error, for the
    // message box.
    peticion.Error = TIdiomaDefGPS::Texto('R', kLineaNoSituado);
    error = peticion.Error;
    return false;
  }
  peticion.Start = llamada.inicio.posicion;
  peticion.Goal = llamada.destino.posicion;
  bool const bien = llamada.visor->cjto_charts->Calculate_Route(peticion);
  error = peticion.Error;
  return bien;
}

}  // namespace

// ---- Going to a waypoint ----

bool TVisor_QuorvGPS_Comun::Moving_Map_Goto_Waypoint(TBaliza* baliza, TGeoCode* geocode, bool mantiene_ruta,
                                                     int32_t codigo) {
  // Three ways lead to the waypoint: following the route or track that holds it, going straight to
  // it off road, or calculating a road route from the present position. True means that one of
  // them was taken; false means that something needed was absent or the road calculation failed or
  // was declined.
  try {
    if (datos == nullptr || baliza == nullptr) return false;
    TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
    if (movil == nullptr) return false;
    // A waypoint without a usable position may still go on when a geocode comes with it, since the
    // road calculation then takes its destination from the geocode.
    if (!baliza->posicion.Is_Plausible() && geocode == nullptr) {
      Caja(datos, TIdiomaDefGPS::Texto('R', kLineaSinPosicion).c_str(), kCajaError);
      return false;
    }
    // Follow_Route_From calls back here with mantiene_ruta set. Without that flag the waypoint's
    // line would be found again and the two methods would call each other without end.
    if (!mantiene_ruta) {
      auto* linea = dynamic_cast<TTrackRutaBase*>(baliza->GetPadre());
      // Only a line that datos still holds as a route or track is followed; a waypoint of any
      // other parent is treated as a single place.
      if (linea != nullptr && (datos->Find_Route(linea) != nullptr || datos->Find_Track(linea) != nullptr)) {
        int32_t const indice = linea->Find_Waypoint(baliza);
        if (indice >= 0) {
          Follow_Route_From(linea, indice, true);
          return true;
        }
      }
    }
    // The routing map is loaded only when driving on road. If it cannot be loaded the journey
    // still starts, but off road.
    if (!En_Carretera() || !Carga_Mapa_Vectorial_Routing(false, false, nullptr, "")) {
      Goto_Off_Road(baliza, geocode);
      return true;
    }
    TRuta* recordada = nullptr;
    {
      // The remembered pointer is copied before Stop_Routing runs, since the check for reuse needs
      // it afterwards.
      TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
      recordada = movil->ruta;
    }
    Stop_Routing();
    // A route Stop_Routing closed may be gone: it is compared, never looked up.
    bool const cerrada = std::find(rutas_cerradas.begin(), rutas_cerradas.end(), recordada) != rutas_cerradas.end();
    TRuta* ruta = nullptr;
    // The order of these tests matters: the name is read through the pointer only after it was
    // found not closed and still held by datos.
    if (recordada != nullptr && !cerrada && datos->Find_Route(recordada) != nullptr &&
        Es_Nombre_Navegacion(*datos, *recordada)) {
      ruta = recordada;
    } else {
      // Stop_Routing tries to close every on-road route, so one met here is a route that
      // Delete_Element did not close. It is refilled, which avoids adding a second one.
      for (int32_t i = 0; i < datos->rutas.Count() && ruta == nullptr; ++i) {
        TRuta* r = datos->rutas.Route(i);
        if (r != nullptr && r->On_Road() != nullptr) ruta = r;
      }
    }
    float rumbo = -1.0f;
    TPuntoCoord inicio;
    {
      TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
      // At less than 1.0 the heading stays at -1, the value Simulate also passes when it has no
      // heading to give.
      if (movil->velocidad >= kVelocidadRumbo) rumbo = movil->rumbo;
    }
    movil->Current_Position(inicio, 0, false, false);
    bool const nueva = ruta == nullptr;
    // The new route names its parent but is not in the collection yet, so this method owns it
    // until Insert_Child below.
    if (nueva) ruta = new TRuta(&datos->rutas);
    int32_t indice_trabajo = -1;
    bool bien = false;
    if (inicio.Is_Plausible()) {
      TGeoCode g_inicio;
      g_inicio.posicion = inicio;
      g_inicio.valor_carretera = rumbo;
      TGeoCode g_destino;
      if (geocode != nullptr) {
        g_destino = *geocode;
      } else {
        g_destino.posicion = baliza->posicion;
        g_destino.nombre = baliza->nom.c_str();
      }
      bien = Calculate_Road_Route(g_inicio, g_destino, *ruta, 20, codigo, indice_trabajo);
      // Calculate_Road_Route may have moved the destination onto the road, so the waypoint and the
      // geocode take the moved place.
      baliza->posicion = g_destino.posicion;
      if (geocode != nullptr) geocode->posicion = g_destino.posicion;
    }
    if (!bien) {
      // Only a route made here is freed; a reused one belongs to the collection.
      if (nueva) delete ruta;
      return false;
    }
    // With this name Es_Nombre_Navegacion recognises the route later, for reuse by the next go-to
    // and for closing by Stop_Routing.
    ruta->nom = datos->rutas.nombre_ruta_navegacion.c_str();
    ruta->TeGuarde();
    if (nueva) datos->rutas.Insert_Child(ruta, indice_trabajo);
    // The live map must be running before the fleet is told to follow the route.
    if (!datos->flota.Is_Active()) Set_MovingMap(indice_trabajo);
    datos->flota.Follow_Route(ruta, true, 1);
    TGeoCode historia;
    if (geocode != nullptr) {
      // The geocode is preferred because it carries the address; a bare waypoint leaves just its
      // name and position in the history.
      historia = *geocode;
    } else {
      historia.nombre = baliza->nom.c_str();
      historia.posicion = baliza->posicion;
    }
    datos->flota.Add_To_History(historia);
    Refresh_View(false, ruta);
    return true;
  } catch (...) {
    RegistraComun("Undef. Exception: TVisor_QuorvGPS_Comun::Moving_Map_Goto_Waypoint\n", false);
    // The exception is only logged here; the caller still receives it.
    throw;
  }
}

void TVisor_QuorvGPS_Comun::Goto_Off_Road(TBaliza* baliza, TGeoCode const* geocode) {
  if (datos == nullptr) return;
  if (!datos->flota.Is_Active()) Set_MovingMap(-1);
  TBaliza* destino = baliza;
  if (baliza != nullptr && datos->Find_Held_Waypoint(baliza) == nullptr) {
    // A waypoint no file holds may go at any time: the history keeps the place instead.
    TGeoCode g;
    // The geocode supplies the address, but the waypoint's own position, and its name when it has
    // one, take precedence.
    if (geocode != nullptr) g = *geocode;
    if (!Vacio(baliza->nom)) g.nombre = baliza->nom.c_str();
    g.posicion = baliza->posicion;
    datos->flota.Add_To_History(g);
    // From here the destination is the entry in the history, so the caller may destroy its
    // waypoint as soon as this returns.
    destino = datos->flota.Get_Last_Historic();
  }
  datos->flota.Go_To_Waypoint(destino);
  datos->flota.Reset_Trip_Counter_5();
}

// ---- Going to a place ----

bool TVisor_QuorvGPS_Comun::Moving_Map_Goto_Geocode(TGeoCode const& geocode) {
  if (datos == nullptr) return true;
  // The search and the snapping to the road change the place, so they work on a copy and the
  // caller's geocode stays as it was.
  TGeoCode g(geocode);
  if (!g.posicion.Is_Plausible()) {
    ReCalcula_Coord_Geocode(g);
    if (cjto_charts != nullptr) cjto_charts->Clear_Geocode_Cache();
  }
  // A place no map could find has nowhere to go: starting a journey would lead to the previous
  // destination, or to nothing, while the caller is told it went.
  if (!g.posicion.Is_Plausible()) {
    RegistraComun("Moving_Map_Goto_Geocode: place not found, no journey started\n", false);
    return false;
  }
  if (datos->flota.Peek_Last_Historic() == nullptr) datos->flota.Add_To_History(g);
  TBaliza* historia = datos->flota.Get_Last_Historic();
  if (historia != nullptr) historia->posicion = g.posicion;
  // The geocode goes along with the history's waypoint, so the route is calculated to the full
  // place and the address reaches the history again.
  if (historia != nullptr) Moving_Map_Goto_Waypoint(historia, &g, false, 0);
  TConfig& c = TConfig::Global();
  // The number rises before the log is consulted, so journeys are counted even while the daily log
  // is off.
  int32_t const viaje = ++c.Journey_Identifier;
  TDailyEventLog* diario = TDailyEventLog::Global();
  if (diario->Is_Enabled()) {
    bool const lugar = g.tipo != 4 && g.tipo != 5 && g.tipo != 8;
    diario->Journey_Start(lugar, TPerfilRuta::Current().Algorithm_Shortest_Route == 1, viaje);
  }
  return true;
}

bool TVisor_QuorvGPS_Comun::Moving_Map_Goto_Position(TPuntoCoord const& posicion, char const* nombre) {
  TGeoCode g;
  g.posicion = posicion;
  if (nombre != nullptr) g.nombre = nombre;
  return Moving_Map_Goto_Geocode(g);
}

// ---- Following a line ----

void TVisor_QuorvGPS_Comun::Follow_Route_From(TTrackRutaBase* linea, int32_t indice, bool calcula_hasta_punto) {
  // Follows the line straight away, or first calculates a road route to the chosen point when
  // driving on road along a line without road data of its own.
  if (datos == nullptr || linea == nullptr) return;
  if (!datos->flota.Is_Active()) Set_MovingMap(-1);
  int32_t const puntos = linea->Num_Points();
  // An index outside the line starts at its first point: 7 on a line of 5 points becomes 0. An
  // empty line then ends the call, with the live map already started.
  if (indice < 0 || indice >= puntos) indice = 0;
  if (puntos <= 0) return;
  // Only mode 1 counts here; unlike in En_Carretera, outdoor routing in mode 0 does not lead to a
  // calculated approach.
  if (static_cast<int32_t>(TConfig::Global().OffRoadOnRoadMode) == 1 && calcula_hasta_punto &&
      linea->Road_Data() == nullptr) {
    TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
    TPuntoCoord actual;
    if (movil != nullptr) movil->Current_Position(actual, 0, false, false);
    TPuntoCoord const* punto = Punto_De(*linea, indice);
    // Without a usable present position or target point there is nothing to calculate between, and
    // the line is followed directly below.
    if (movil != nullptr && actual.Is_Plausible() && punto != nullptr && punto->Is_Plausible()) {
      int32_t const codigo = linea->Is_Route() ? kCodigoIntermedio : kCodigoPuntoTrack;
      TRuta* ruta = dynamic_cast<TRuta*>(linea);
      if (ruta != nullptr && ruta->Existe(indice)) {
        Moving_Map_Goto_Waypoint(&ruta->Waypoint(indice), nullptr, true, codigo);
      } else {
        // A track point is no waypoint: the go-to takes a place at its position.
        TBaliza lugar(nullptr);
        lugar.posicion = *punto;
        lugar.nom = linea->Point_Name(indice).c_str();
        TGeoCode g;
        g.posicion = *punto;
        // The local waypoint may die after this call: the road branch copies the geocode into the
        // history, and the off-road branch goes on with the history's entry in its place.
        Moving_Map_Goto_Waypoint(&lugar, &g, true, codigo);
      }
      // Set after the go-to, because that call stops all navigation first and would come too late
      // if the line and index were noted before it.
      datos->flota.Set_Goto_Target(linea, indice);
      return;
    }
  }
  datos->flota.Follow_Route(linea, false, indice);
}

// ---- Road routes ----

bool TVisor_QuorvGPS_Comun::Calculate_Road_Route(TGeoCode& inicio, TGeoCode& destino, TRuta& ruta, int32_t tramos,
                                                 int32_t codigo, int32_t& indice_trabajo) {
  // The route is emptied before anything is calculated, so a reused route loses its old points
  // even when the calculation then fails.
  ruta.Vacia();
  ruta.ancho_linea = 5;
  ruta.estilo_tramo = 8.0f;
  ruta.color_linea = static_cast<TColorIG>(TConfig::Global().Color_Routing_tn).color;
  TLlamadaRuta llamada;
  llamada.visor = this;
  llamada.inicio = inicio;
  llamada.destino = destino;
  TRouteRequest& p = llamada.peticion;
  p.Route = &ruta;
  p.Start_Heading = inicio.valor_carretera;
  p.Start_Off_Road = kFueraCarretera;
  p.Goal_Off_Road = kFueraCarretera;
  p.Stretches_At_Once = tramos;
  p.End_Code = codigo;
  // The job index travels both ways: it goes in with the request and comes back below whether or
  // not the calculation succeeded.
  p.Job_Index = indice_trabajo;
  // The worker reads no setting: the profile is copied here.
  p.Profile = TPerfilRuta::Current();
  p.Profile_Filled = 1;
  bool bien = Run_Route_Job(llamada);
  // A finished route may still need the user's consent. Declining turns it into a failure without
  // an error box, since Run_Route_Job has already returned true.
  if (bien && p.Confirm_Route != 0 &&
      Caja(datos, TIdiomaDefGPS::Texto('R', kLineaConfirma).c_str(), kCajaPregunta) != kRespuestaSi) {
    bien = false;
  }
  indice_trabajo = p.Job_Index;
  if (bien) {
    // The caller's places move to where the route really begins and ends, each only if its snapped
    // position is plausible. That is how the go-to and the simulation come to store places on the
    // road.
    if (p.Snapped_Start.Is_Plausible()) inicio.posicion = p.Snapped_Start;
    if (p.Snapped_Goal.Is_Plausible()) destino.posicion = p.Snapped_Goal;
    ruta.ApoyaSuelo(*this);
  }
  if (datos != nullptr) datos->flota.Reset_Trip_Counter_5();
  return bien;
}

bool TVisor_QuorvGPS_Comun::Run_Route_Job(TLlamadaRuta& llamada) {
  // The route being filled may be the reused navigation route: it is not closed under the worker.
  Stop_Routing(llamada.peticion.Route);
  DString error;
  DString const titulo = TIdiomaDefGPS::Texto('R', kLineaCalculando);
  // The result is read right after this call, and the record, a local of the caller, has to stay
  // alive until the worker is done.
  bool const bien = Ejecuta_Proceso_Lento(Tarea_Ruta, &llamada, error, titulo.c_str(), Titulo().c_str(), true, nullptr,
                                          false, false, nullptr);
  // The monitor belongs to the slow process just ended, so the request must not keep pointing at
  // it.
  llamada.peticion.Monitor = nullptr;
  if (!bien) {
    DString texto = Vacio(error) ? TIdiomaDefGPS::Texto('R', kLineaFallo) : error;
    Caja(datos, texto.c_str(), kCajaErrorSistema);
    // An empty reason is filled in before the failure is logged; one already given by the
    // calculation is kept.
    if (Vacio(llamada.peticion.Error)) llamada.peticion.Error = texto;
    Log_Recalculation_Failure(llamada.peticion);
  }
  return bien;
}

void TVisor_QuorvGPS_Comun::RecalculaRutaRouting() {
  if (datos == nullptr) return;
  TDatosMovilMovingMap* movil = datos->flota.Get_Current_Mobile();
  if (movil == nullptr || !movil->Navigation_Active()) return;
  TConfig& c = TConfig::Global();
  bool const exterior = c.Outdoor_Routing;
  // Outdoor routing lets the recalculation go on in any mode, and also when no on-road route is
  // being followed.
  if (static_cast<int32_t>(c.OffRoadOnRoadMode) != 1 && !exterior) return;
  bool sin_ruta_carretera = false;
  {
    TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
    sin_ruta_carretera = movil->ruta == nullptr || !movil->ruta_por_carretera;
  }
  if (sin_ruta_carretera && !exterior) return;
  TGeoCode* ultimo = datos->flota.Peek_Last_Historic();
  if (ultimo == nullptr) return;
  if (Query_30()) {
    TGeoCode inicio;
    movil->Current_Position(inicio.posicion, 0, false, false);
    // A copy, because Simulate moves the destination and then adds it to the very history that
    // ultimo points into.
    TGeoCode destino(*ultimo);
    Simulate(inicio, destino, false, true, true);
    return;
  }
  // The routing and detailing threads are stopped before the networks are reset, so the reset does
  // not happen while they work on a route.
  Stop_Routing();
  if (cjto_charts != nullptr) cjto_charts->Reset_Routing_Networks();
  TBaliza* historia = datos->flota.Get_Last_Historic();
  if (historia != nullptr) Moving_Map_Goto_Waypoint(historia, nullptr, false, 0);
  recalculo_ruta = false;
}

// Calculates a route between the two places, then either shows its properties or starts driving it
// at once. Both places may come back moved onto the road and named from the map. The returned
// route belongs to datos->rutas and must not be deleted by the caller; null means there is no
// route.
TRuta* TVisor_QuorvGPS_Comun::Simulate(TGeoCode& inicio, TGeoCode& destino, bool muestra, bool mantiene_rumbo,
                                       bool nombra) {
  if (datos == nullptr) return nullptr;
  Stop_Playback();
  auto* ruta = new TRuta(&datos->rutas);
  inicio.valor_carretera = -1.0f;
  int32_t indice = mantiene_rumbo ? -1 : 0;
  bool const bien = Calculate_Road_Route(inicio, destino, *ruta, 20, 0, indice);
  // Places without an address text are named from the map they lie on.
  if (bien && nombra) {
    for (TGeoCode* g : {&inicio, &destino}) {
      DString texto;
      // A place is looked up when it has no short text or no street, even if it has some other
      // name.
      if (!g->A_StrCurt(texto) || Vacio(g->calle)) {
        TGeoCode nombrado;
        if (datos->Coords_a_Geocode(g->posicion, 100.0f, nombrado, -1.0f)) {
          // Only the description is wanted from the map: the position is put back so that the
          // place remains the end of the calculated route.
          nombrado.posicion = g->posicion;
          *g = nombrado;
        }
      }
    }
  }
  TConfig& c = TConfig::Global();
  DString texto;
  inicio.Guarda_Str_wptg(texto);
  // Both places are stored even after a failed calculation, and GetLastSimulateGeocodes reads them
  // back.
  c.Simulator_Starts = texto.c_str();
  // Cleared before its second use, so that nothing of the start can remain in the text of the end.
  texto = "";
  destino.Guarda_Str_wptg(texto);
  c.Simulator_Ends = texto.c_str();
  datos->flota.Add_To_History(destino);
  if (!bien) {
    // The route has not been inserted yet, so nobody else would free it.
    delete ruta;
    return nullptr;
  }
  ruta->TeGuarde();
  datos->rutas.Insert_Child(ruta, -1);
  if (muestra) {
    ruta->nom = TIdiomaDefGPS::Texto('J', 38).c_str();
    tipo_pendiente = kPendienteSimulacion;
    // The simulation does not start in this branch: the route is kept as the subject of the
    // pending question.
    sujeto_pendiente = ruta;
    Show_Properties(ruta, 0);
  } else {
    Simulate_Along(ruta);
  }
  return ruta;
}

void TVisor_QuorvGPS_Comun::Stop_Routing(TRuta const* conserva) {
  // Cleared even when there is no datos, so the list describes the latest call and nothing
  // earlier.
  rutas_cerradas.clear();
  if (datos == nullptr) return;
  datos->flota.Stop_Navigation_All();
  if (thread_routing != nullptr) thread_routing->Cancel();
  // The detailing thread works on an on-road route, which is closed or refilled below.
  Stop_Thread_Detallado();
  // Closing a route moves the later ones down, so the loop runs backwards: when route 1 of 3 goes,
  // the old route 2 becomes 1 and has already been visited.
  for (int32_t i = datos->rutas.Count() - 1; i >= 0; --i) {
    TRuta* r = datos->rutas.Route(i);
    if (r == nullptr || r == conserva) continue;
    // A route with neither road data nor the navigation name is the user's own and stays open.
    if (r->On_Road() == nullptr && !Es_Nombre_Navegacion(*datos, *r)) continue;
    TElementoGPS const* cerrada = r;
    // Only routes really closed are listed. Their addresses serve for comparison alone, as the
    // objects may no longer exist.
    if (Delete_Element(r)) rutas_cerradas.push_back(cerrada);
  }
  datos->Invalidate();
}

// ---- Places ----

int32_t TVisor_QuorvGPS_Comun::Busca_Direccion(TGeoCode& consulta, VectorP<TGeoCode>& resultados) {
  if (datos == nullptr) return 0;
  DString siguientes;
  // With the house number: only then does the index place what it finds (a street at the number's
  // segment, a city at its middle); without it the answer carries the names alone.
  return datos->Geocode_a_Coords(consulta, resultados, kBuscaConNumero, 1, siguientes);
}

// Finds where a place lies by searching for its address, and tells whether it has a usable
// position in the end.
bool TVisor_QuorvGPS_Comun::ReCalcula_Coord_Geocode(TGeoCode& geocode) {
  bool const tenia = geocode.posicion.Is_Plausible();
  // A known position is enough when the place has a type and either the mode is 0 or a street is
  // given. In other modes a place without a street is searched again.
  if (tenia && geocode.tipo != 0) {
    if (static_cast<int32_t>(TConfig::Global().OffRoadOnRoadMode) == 0 || !Vacio(geocode.calle)) return true;
  }
  VectorP<TGeoCode> resultados(0, 4, true);
  TGeoCode consulta(geocode);
  int32_t n = Busca_Direccion(consulta, resultados);
  if (n <= 0 || resultados.Count() == 0) {
    resultados.Clear(true);
    // The search takes its query by reference and could have changed it, so the second try starts
    // again from the caller's place.
    consulta = geocode;
    // The second try drops the house number: when number 300 of a street is not found, the street
    // itself may be.
    consulta.numero_portal = -1;
    n = Busca_Direccion(consulta, resultados);
  }
  if (n > 0 && resultados.Count() > 0 && resultados.Exists(resultados.Base())) {
    // The first result replaces the whole place, its names included, and not just the position.
    geocode = resultados[resultados.Base()];
    return true;
  }
  // When nothing was found an earlier position still counts, and the place is left unchanged.
  return tenia;
}

bool TVisor_QuorvGPS_Comun::Get_Home_Geocode(TGeoCode& geocode) {
  TGeoCode* casa = datos != nullptr ? datos->flota.GetHomeGeocode() : nullptr;
  if (casa == nullptr) return false;
  geocode = *casa;
  return true;
}

bool TVisor_QuorvGPS_Comun::GetLastSimulateGeocodes(TGeoCode& inicio, TGeoCode& fin) {
  TConfig& c = TConfig::Global();
  bool const a = inicio.Lee_Str_wptg(c.Simulator_Starts.c_str());
  // Both texts are read before the results are joined; a single && expression would leave the end
  // unread when the start fails.
  bool const b = fin.Lee_Str_wptg(c.Simulator_Ends.c_str());
  return a && b;
}

// ---- Navigation restart ----

bool TVisor_QuorvGPS_Comun::Advance_Reached_Target(TDatosMovilMovingMap* movil) {
  // The result tells whether a target had been reached, not whether another one follows: the last
  // point of a route also gives true.
  if (datos == nullptr || movil == nullptr || !movil->Target_Reached()) return false;
  TElementoGPS* seguido = nullptr;
  int32_t indice = -1;
  {
    TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
    // Taken before the reset below, which would otherwise come between the reached point and the
    // search for the next. The pointer is used only through Find_Track and Find_Route, which tell
    // whether datos still holds it.
    seguido = movil->ruta_multiple;
    indice = movil->indice_multiple;
  }
  TVolGPS* track = datos->Find_Track(seguido);
  TRuta* ruta = track == nullptr ? datos->Find_Route(seguido) : nullptr;
  movil->Reset_Navigation();
  if (track == nullptr && ruta == nullptr) return true;
  if (thread_routing != nullptr) thread_routing->Cancel();
  if (track != nullptr) {
    movil->Reset_Navigation();
    // A track is followed from its first point with no road calculated to it. If the mode was on
    // road it then becomes 0, and Restart_Navigation brings maps and navigation into line with it.
    Follow_Route_From(track, 0, false);
    TConfig& c = TConfig::Global();
    if (static_cast<int32_t>(c.OffRoadOnRoadMode) == 1) {
      c.OffRoadOnRoadMode = 0;
      Restart_Navigation();
    }
    return true;
  }
  int32_t const siguiente = indice + 1;
  // The smaller of the two counts is the limit, so the next index is valid for both.
  int32_t const n = std::min(ruta->Numero(), ruta->Num_Points());
  if (siguiente < n && ruta->Existe(siguiente)) {
    // Only the last point ends the journey: with 4 points, index 3 gets code 0 while 1 and 2 get
    // the intermediate code.
    int32_t const codigo = siguiente == n - 1 ? 0 : kCodigoIntermedio;
    // The route is kept, since otherwise the go-to would find this waypoint in it and start
    // following the route again.
    Moving_Map_Goto_Waypoint(&ruta->Waypoint(siguiente), nullptr, true, codigo);
    datos->flota.Set_Goto_Target(ruta, siguiente);
  }
  return true;
}

void TVisor_QuorvGPS_Comun::Restart_Route_Simulation(TRuta* ruta) { Simulate_Along(ruta); }

// Brings the maps and then the running navigation into line with the current mode. The maps come
// first, so that a route recalculated below finds those of the new mode.
void TVisor_QuorvGPS_Comun::Restart_Navigation() {
  if (callback_skin_changed != nullptr) callback_skin_changed(callback_skin_changed_user);
  TConfig& c = TConfig::Global();
  bool const carretera = static_cast<int32_t>(c.OffRoadOnRoadMode) == 1;
  // The maps are exchanged only while CambioMapa_MovingMap is set; navigation is restarted either
  // way.
  if (static_cast<int32_t>(c.CambioMapa_MovingMap) != 0 && cjto_charts != nullptr) {
    // The maps of the new mode: off road a map for the position and no road maps, on road the
    // routing map and nothing else.
    if (!carretera) {
      TPuntoCoord actual;
      if (datos != nullptr) datos->flota.Get_Current_Position(actual);
      if (actual.Is_Plausible()) {
        TStringNomFitx nombre;
        Open_Catalogue_Map_At(actual, -1.0f, false, nombre, 1, nullptr);
      }
      cjto_charts->Remove_Maps_With_Kind_Bit1();
    } else {
      if (Carga_Mapa_Vectorial_Routing(false, false, nullptr, "")) cjto_charts->Refresh_Draw_List();
      cjto_charts->Remove_Maps_Without_Kind_Bit1();
    }
  }
  TDatosMovilMovingMap* movil = datos != nullptr ? datos->flota.Get_Current_Mobile() : nullptr;
  if (movil != nullptr && movil->Navigation_Active()) {
    TRuta* ruta = nullptr;
    bool por_carretera = false;
    TBaliza* objetivo = nullptr;
    TElementoGPS* seguido = nullptr;
    int32_t indice = -1;
    {
      TThreadBlockElem bloqueo(movil, BlockElem_Lectura);
      // All the fields are copied under one lock, so that route, target and index describe the
      // same moment.
      ruta = movil->ruta;
      por_carretera = movil->ruta_por_carretera;
      objetivo = movil->objetivo;
      // The user's route being gone to point by point, else the followed route at its next waypoint.
      if (movil->ruta_multiple != nullptr && movil->indice_multiple >= 0) {
        seguido = movil->ruta_multiple;
        indice = movil->indice_multiple;
      } else {
        seguido = movil->ruta;
        // The next waypoint is one past the current position: 3 gives 4, and -1 gives 0.
        indice = std::max(0, static_cast<int32_t>(movil->posicion_ruta) + 1);
      }
    }
    if (!carretera && !static_cast<bool>(c.Outdoor_Routing)) {
      // Off road without outdoor routing only a calculated road route has to be replaced; other
      // navigation goes on as it is.
      if (ruta != nullptr && por_carretera) {
        bool const historia = datos->flota.Peek_Last_Historic() != nullptr;
        // The remembered element may be closed by Stop_Routing: it is compared, never read.
        TElementoGPS const* recordado = seguido;
        Stop_Routing();
        bool const cerrado =
            std::find(rutas_cerradas.begin(), rutas_cerradas.end(), recordado) != rutas_cerradas.end();
        // The list of closed routes is consulted first, and a closed one is given up without a
        // lookup.
        TRuta* sigue = cerrado ? nullptr : datos->Find_Route(recordado);
        if (sigue != nullptr) {
          // A route of the user's that survived is taken up again at the same point. If it was the
          // calculated route itself that closed, the latest place in the history is the
          // destination.
          Follow_Route_From(sigue, indice, true);
        } else if (historia) {
          Moving_Map_Goto_Waypoint(datos->flota.Get_Last_Historic(), nullptr, false, 0);
        }
      }
    } else if (static_cast<bool>(c.Outdoor_Routing)) {
      // Outdoor routing recalculates by road in either mode, so it is tested before the plain
      // on-road case.
      RecalculaRutaRouting();
    } else if (objetivo != nullptr) {
      if (ruta == nullptr) {
        Moving_Map_Goto_Waypoint(objetivo, nullptr, false, 0);
      } else {
        // On a followed route the target's own index is where to resume; a target that is no
        // longer one of its waypoints leaves the navigation untouched.
        int32_t const k = ruta->Find_Waypoint(objetivo);
        if (k >= 0) Follow_Route_From(ruta, k, true);
      }
    }
  }
  Update_Checks();
}
