/*
 * Turns a route request into a filled route. Calculate snaps the goal and then the start to their
 * networks, draws a corridor when an old route is given, and hands over to Calcula_Camino unless
 * the ends lie closer to each other than to a road. Calcula_Camino answers directly when both ends
 * lie on one road piece; otherwise it runs Three_Pass_Search, which calls Search with looser rules
 * on each pass, and gives a found path to Build_Route_Result for waypoints and detailing. The job
 * carries the corridor, the speed limit and the stop flag between these steps, and the corridor
 * lasts for one Calculate call only.
 */
#include "engine/navigation/route_job.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/route_search.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "platform/tick_count.h"

namespace {

// "MovingMap" lines: no route within the rules, and none between ends under 2000 m apart.
constexpr int kLineaSinRuta = 129;
constexpr int kLineaExtremosCerca = 157;
// "MovingMap" lines: no road near the goal, or near the start; the direct route's end.
constexpr int kLineaSinObjetivo = 169;
constexpr int kLineaSinInicio = 170;
constexpr int kLineaFin = 191;
// The value of the waypoints routing makes.
constexpr float kValorPunto = 0.001f;

constexpr char kErrorFichero[] = "Error Accesing Map file";
constexpr char kErrorMemoria[] = "Error TXErrorRouting: Out of memory";
constexpr char kErrorOtro[] = "Undef exception TRedMapa::Calcula_Camino";

// A snapped end with its position along the road's shape (-1 unknown).
struct TExtremo {
  TNetworkHit hit;
  float forma = -1.0f;
};

// A hit names either a node, by enlace alone, or a spot on a road piece, by the road id and both
// end nodes together. With only some of those three ids filled it is no preset, and the end is
// snapped afresh.
bool Es_Preajuste(TNetworkHit const& h) {
  return h.enlace >= 0 || (h.segundo_id >= 0 && h.tercer_id >= 0 && h.cuarto_id >= 0);
}

// The preset taken unchanged, else the nearest node or link of the network within the squared radius.
bool Ajusta(TRedMapa* red, TPuntoCoord const& posicion, TNetworkHit const& preajuste, double& radio2, bool acepta_nodo,
            TExtremo& extremo) {
  // Clears what an earlier try left, since the start may be snapped twice into the same object.
  extremo = TExtremo();
  if (Es_Preajuste(preajuste)) {
    extremo.hit = preajuste;
    if (extremo.hit.red == nullptr) extremo.hit.red = red;
    // A preset node takes its position from the network; a preset on a road piece keeps the one it
    // came with. In both cases forma stays at -1, as no search has measured it.
    if (extremo.hit.enlace >= 0 && extremo.hit.red != nullptr) extremo.hit.red->Node_Coordinate(extremo.hit.enlace, extremo.hit.posicion);
    return extremo.hit.red != nullptr;
  }
  if (red == nullptr || !posicion.Rellenado()) return false;
  int32_t nodo = -1;
  TLinkHit h;
  if (!red->Find_Nearest_Link(posicion, radio2, acepta_nodo, nodo, h)) return false;
  extremo.hit.red = red;
  extremo.hit.enlace = nodo;
  // The radius serves as input and output: what the search leaves in it is the distance stored
  // here, and the caller sees the changed value too.
  extremo.hit.distancia = static_cast<float>(radio2);
  if (nodo >= 0) {
    red->Node_Coordinate(nodo, extremo.hit.posicion);
  } else {
    // With enlace at -1, these three ids are what identifies the end, and Calcula_Camino compares
    // them to find out whether both ends share a piece.
    extremo.hit.segundo_id = h.id_carretera;
    extremo.hit.tercer_id = h.nodo_origen;
    extremo.hit.cuarto_id = h.nodo_destino;
    extremo.hit.posicion = h.punto;
    extremo.forma = h.posicion_forma;
  }
  return true;
}

// Calculate and Calcula_Camino both take their ends through this choice, so they work with the
// same positions.
TPuntoCoord Desde(TPuntoCoord const& ajuste, TPuntoCoord const& pedida) { return ajuste.Rellenado() ? ajuste : pedida; }

// Rethrows the exception being handled to sort it by type, so it may be called only from inside a
// catch block; elsewhere the bare throw would end the program. A routing error with any code but 1
// is reported as lack of memory.
void Texto_De_Error(DString& error) {
  try {
    throw;
  } catch (TXErrorRouting const& e) {
    error = e.codigo == 1 ? kErrorFichero : kErrorMemoria;
  } catch (std::bad_alloc const&) {
    error = kErrorMemoria;
  } catch (...) {
    error = kErrorOtro;
  }
}

}  // namespace

// Leaves the route with just two waypoints, whatever it held before, and without manoeuvre codes
// or a road shape.
void Direct_Route(TRuta& ruta, TPuntoCoord const& inicio, TPuntoCoord const& fin) {
  ruta.Vacia();
  auto* a = new TBaliza(&ruta);
  a->posicion = inicio;
  a->nom = TIdiomaDefGPS::Texto('P', 21).c_str();  // "OLC" line: the direct route's start
  a->radio.Set(kValorPunto);
  auto* b = new TBaliza(&ruta);
  b->posicion = fin;
  b->nom = TIdiomaDefGPS::Texto('R', kLineaFin).c_str();
  b->radio.Set(kValorPunto);
  ruta.Insert_Waypoint(a, -1, false);
  ruta.Insert_Waypoint(b, -1, false);
}

// Needs the on-road data already set in the route, as Three_Pass_Search does on success. Mode 2
// gives bare waypoints at the node positions; the other modes give named, coded and detailed ones.
bool Build_Route_Result(TRoutingEngine& motor, TRouteRequest& peticion, int32_t modo) {
  peticion.Time_Post = peticion.Time_Detail = 0;
  TRuta* ruta = peticion.Route;
  if (ruta == nullptr || ruta->On_Road() == nullptr) return false;
  if (modo != 2) {
    TRoutingParams parametros(motor, true,
                              peticion.Profile_Filled ? peticion.Profile.Params_Shortest_Route : TRoutingParams::Profile_Mask());
    uint32_t const t0 = plat::TickCount();
    Build_Route_Waypoints(parametros, peticion);
    ruta->Recalculate_Stats();
    uint32_t const t1 = plat::TickCount();
    peticion.Time_Post = plat::TickElapsed(t0, t1);
    // The index of the last waypoint, which is also the number of the last stretch. With 25
    // waypoints it is 24, and Stretches_At_Once of 10 lowers it to 10: stretches 1 to 10 are
    // detailed now, along with the final one. Zero or less details the whole route.
    int32_t ultimo = ruta->Numero() - 1;
    if (peticion.Stretches_At_Once > 0) ultimo = std::min(ultimo, peticion.Stretches_At_Once);
    // A route of fewer than two waypoints has no stretch. The test also keeps -1 from reaching
    // Detail_Route, where it asks for the next ten stretches.
    if (ultimo >= 1) Detail_Route(parametros, *ruta, ultimo, peticion.Monitor);
    peticion.Time_Detail = plat::TickElapsed(t1, plat::TickCount());
    return true;
  }
  TRutaOnRoad const& datos = *ruta->On_Road();
  for (int32_t i = 0; i < datos.Count(); ++i) {
    TPuntRutaOnRoad const* p = datos.Point(i);
    if (p == nullptr) continue;
    auto* b = new TBaliza(ruta);
    motor.Node_Coordinate(p->nodo, b->posicion);
    b->radio.Set(kValorPunto);
    if (ruta->Insert_Waypoint(b, -1, false) < 0) delete b;
  }
  return true;
}

TRouteJob::TRouteJob(TRoutingEngine& motor) : TRouteJob(motor, TPerfilRuta::Current()) {}

TRouteJob::TRouteJob(TRoutingEngine& motor, TPerfilRuta const& perfil)
    : Engine(motor), Start_Network(motor.Start_Network), End_Network(motor.End_Network), Profile(perfil) {
  Fija_Velocidad();
}

TRouteJob::~TRouteJob() = default;

int32_t TRouteJob::Max_Speed_Kmh(int32_t vehiculo) {
  switch (vehiculo) {
    case 0: return 5;
    case 1: return 20;
    case 3:
    case 4: return 80;
    default: return 160;
  }
}

// Derives both forms of the limit from the profile, so it must run again whenever Profile changes.
// For 80 km/h the code is 16, in steps of 5 km/h, and the speed 22.2 m/s.
void TRouteJob::Fija_Velocidad() {
  int32_t const kmh = Max_Speed_Kmh(Profile.Vehicle_Type);
  Max_Speed_Code = kmh / 5;
  Max_Speed = static_cast<float>(kmh) * 0.2777778f;
}

void TRouteJob::Free_Corridor() {
  Corridor_Grid.reset();
  Corridor.reset();
}

bool TRouteJob::Calculate(TRouteRequest& peticion, double radio2, TRuta* antigua, bool acepta_nodo) {
  Start_Time = plat::TickCount();
  if (peticion.Profile_Filled != 0) Profile = peticion.Profile;
  Fija_Velocidad();
  if (peticion.Monitor != nullptr) peticion.Monitor->Set_Texto_Proceso("...");
  // Declared ahead of the try block, so the corridor is freed on each return, after an error as
  // well, and cannot restrict the next calculation.
  struct TLibera {
    TRouteJob& t;
    ~TLibera() { t.Free_Corridor(); }
  } libera{*this};
  TPuntoCoord const pedido_inicio = Desde(peticion.Start_Snap_Position, peticion.Start);
  TPuntoCoord const pedido_objetivo = Desde(peticion.Goal_Snap_Position, peticion.Goal);
  try {
    TExtremo objetivo, inicio;
    // A copy for each end, because snapping changes the radius it is given. The goal goes first:
    // its remaining radius is needed for the start's second try.
    double radio_objetivo = radio2;
    if (!Ajusta(End_Network, pedido_objetivo, peticion.Goal_Hit, radio_objetivo, acepta_nodo, objetivo)) {
      peticion.Error = TIdiomaDefGPS::Texto('R', kLineaSinObjetivo).c_str();
      return false;
    }
    peticion.Snapped_Goal = objetivo.hit.posicion;
    double radio_inicio = radio2;
    if (!Ajusta(Start_Network, pedido_inicio, peticion.Start_Hit, radio_inicio, acepta_nodo, inicio)) {
      // Once more with what the goal's snap left in its radius.
      radio_inicio = radio_objetivo;
      if (!Ajusta(Start_Network, pedido_inicio, peticion.Start_Hit, radio_inicio, acepta_nodo, inicio)) {
        peticion.Error = TIdiomaDefGPS::Texto('R', kLineaSinInicio).c_str();
        return false;
      }
    }
    peticion.Snapped_Start = inicio.hit.posicion;
    // An old route of fewer than 2 points is no corridor: its empty grid would close every node.
    if (antigua != nullptr) {
      Corridor = std::make_unique<TCorridorPolyline>(*antigua, 0.0001);
      if (Corridor->puntos.Count() >= 2) {
        // The grid is laid out from the two snapped ends, so both must be known by now.
        Corridor_Grid = std::make_unique<TCorridorGrid>(peticion.Snapped_Start, peticion.Snapped_Goal);
        Corridor->Draw(*Corridor_Grid);
      } else {
        Corridor.reset();
      }
    }
    double const d_inicio = pedido_inicio.Distance(peticion.Snapped_Start, 1);
    double const d_objetivo = pedido_objetivo.Distance(peticion.Snapped_Goal, 1);
    double const d_directa = pedido_inicio.Distance(pedido_objetivo, 1);
    // A search makes sense only if the ends are at least as far from each other as each is from
    // its road. With ends 300 m apart and a start 500 m from its road, the straight route is
    // taken.
    if (d_directa >= d_inicio && d_directa >= d_objetivo) {
      TRedMapa* red = objetivo.hit.red != nullptr ? objetivo.hit.red : End_Network;
      return red->Calcula_Camino(*this, peticion, inicio.hit.enlace, inicio.hit, objetivo.hit.enlace, objetivo.hit,
                                 inicio.forma, objetivo.forma);
    }
    if (peticion.Route != nullptr) Direct_Route(*peticion.Route, pedido_inicio, pedido_objetivo);
    return true;
  } catch (...) {
    Texto_De_Error(peticion.Error);
    return false;
  }
}

// Runs one pass and fills datos with the path. False has two meanings, told apart by parado_:
// after a stop the error text is left alone, otherwise it says that no route was found.
bool TRouteJob::Search(int32_t inicio, int32_t objetivo, float rumbo, TRuta* /*ruta*/, TRutaOnRoad& datos,
                       TMonitorProc* monitor, DString& error, float factor, bool ignora_clases, bool jerarquia,
                       TSearchTiming* tiempos, int32_t* penalizacion) {
  parado_ = false;
  if (penalizacion != nullptr) *penalizacion = 0;
  uint32_t const t0 = plat::TickCount();
  Engine.Release_Closure();
  TRouteSearch busqueda(Engine, Max_Speed_Code, Profile);
  busqueda.Ignore_Class_Rules = ignora_clases ? 1 : 0;
  busqueda.Hierarchy_Rules = jerarquia ? 1 : 0;
  busqueda.Init(inicio, objetivo, rumbo, Corridor.get(), Corridor_Grid.get(), factor, 0);
  // Holds for the passes with factor 1.39, not for the one with 2.0, and only when no corridor
  // limits the search.
  if (factor < 1.4f && Corridor == nullptr) busqueda.Goal_Ceiling_On = 1;
  if (monitor != nullptr) {
    monitor->Start(busqueda.H);
    monitor->Set_Texto_Proceso("");
  }
  int32_t pasos = 0;
  int32_t limite = kPasosMaximos;
  bool cerca = false;
  int32_t ultimo = inicio;
  // When start and goal are the same node no step is taken, and ultimo already equals the goal, so
  // the path is built at once.
  if (inicio != objetivo) {
    ultimo = -1;
    while (pasos < limite) {
      ultimo = busqueda.Step();
      ++pasos;
      if (ultimo == -1 || ultimo == objetivo) break;
      // The monitor is served once in 128 steps, so a stop request can wait that long before it is
      // noticed.
      if (monitor != nullptr && (pasos & 127) == 0) {
        // Progress is the part of the initial estimate already covered: with H at 50000 and
        // Closest at 12000 it is 38000, and the text reads "12Km". It is held at 0 while Closest
        // exceeds H.
        int32_t const hecho = busqueda.H - busqueda.Closest;
        monitor->SetNpasos(hecho > 0 ? hecho : 0);
        DString texto;
        texto << busqueda.Closest / 1000 << "Km ";
        monitor->Set_Texto_Proceso(texto.c_str());
        if (monitor->HayStop()) {
          parado_ = true;
          break;
        }
      }
      if (!cerca && busqueda.Closest < 1000) {
        cerca = true;
        // The first time the search comes within 1000 of the goal, the step limit is replaced by a
        // fresh allowance counted from here. The flag prevents later steps from extending it
        // again.
        limite = pasos + kPasosCerca;
      }
    }
  }
  if (monitor != nullptr) monitor->Set_Texto_Proceso("....");
  if (parado_) return false;
  if (ultimo == objetivo) {
    Engine.Release_Closure();
    Engine.Release_Network_Caches();
    uint32_t const t1 = plat::TickCount();
    if (tiempos != nullptr) {
      tiempos->Steps = pasos;
      tiempos->Start_Tick = t0;
      tiempos->End_Tick = t1;
      tiempos->Elapsed_Ms = plat::TickElapsed(t0, t1);
    }
    int32_t const p = busqueda.Build_Path(objetivo, datos, Max_Speed);
    if (penalizacion != nullptr) *penalizacion = p;
    // An empty path counts as no route and falls through to the error below.
    if (datos.Count() >= 1) return true;
  }
  TPuntoCoord a, b;
  // If either node has no coordinate, the general message is used.
  bool const cerca_extremos = Engine.Node_Coordinate(inicio, a) && Engine.Node_Coordinate(objetivo, b) &&
                              a.Distance(b, 1) < 2000.0;
  error = TIdiomaDefGPS::Texto('R', cerca_extremos ? kLineaExtremosCerca : kLineaSinRuta).c_str();
  return false;
}

// Tries the passes in order until one finds a path. On success the on-road data belongs to the
// route; waypoints are still to be built.
bool TRouteJob::Three_Pass_Search(TRouteRequest& peticion, int32_t inicio, int32_t objetivo) {
  struct Pasada {
    float factor;
    bool jerarquia;
    bool ignora_clases;
    bool con_rumbo;
  };
  // The first pass uses the road hierarchy, the second drops it, and the third also drops the
  // class rules and the start heading and raises the factor to 2.0.
  static constexpr Pasada kPasadas[3] = {{1.39f, true, false, true}, {1.39f, false, false, true}, {2.0f, false, true, false}};
  Search_Start_Time = plat::TickCount();
  peticion.Time_To_Search = plat::TickElapsed(Start_Time, Search_Start_Time);
  for (int32_t i = 0; i < 3; ++i) {
    // Leaving the loop here skips the third pass as well as the second.
    if (i == 1 && peticion.Further_Passes == 0) break;
    if (i > 0) {
      ++peticion.Attempts;
      peticion.Error = "";
    }
    Pass = i + 1;
    Pasada const& p = kPasadas[i];
    if (i == 2 && Corridor && Corridor_Grid) {
      // The last pass searches a wider corridor, drawn over the one already there.
      Corridor->Build_Boxes(0.01, true, Corridor->datos_ruta);
      Corridor->Draw(*Corridor_Grid);
    }
    // New data for each pass, so nothing of a failed one gets into the result.
    auto datos = std::make_unique<TRutaOnRoad>();
    int32_t penal = 0;
    bool const ok = Search(inicio, objetivo, p.con_rumbo ? peticion.Start_Heading : -1.0f, peticion.Route, *datos,
                           peticion.Monitor, peticion.Error, p.factor, p.ignora_clases, p.jerarquia, nullptr, &penal);
    if (ok) {
      if (peticion.Monitor != nullptr) peticion.Monitor->Set_Texto_Proceso(">>>");
      peticion.Lowest_Penalty = penal;
      // Counted from the start of the first pass, so failed passes are included.
      peticion.Time_Search = plat::TickElapsed(Search_Start_Time, plat::TickCount());
      if (peticion.Route != nullptr) peticion.Route->Set_On_Road(datos.release());
      return true;
    }
    // A stop ends the whole search instead of leading to the next pass.
    if (parado_) return false;
  }
  return false;
}

// A negative inicio or objetivo means that the end lies on a road piece, described by its hit, and
// not on a node. Errors raised here become text in the request and do not reach Calculate's own
// handler.
bool TRedMapa::Calcula_Camino(TRouteJob& trabajo, TRouteRequest& peticion, int32_t inicio,
                              TNetworkHit const& hit_inicio, int32_t objetivo, TNetworkHit const& hit_objetivo,
                              float forma_inicio, float forma_objetivo) {
  TRoutingEngine& motor = trabajo.Engine;
  TPuntoCoord const pedido_inicio = Desde(peticion.Start_Snap_Position, peticion.Start);
  TPuntoCoord const pedido_objetivo = Desde(peticion.Goal_Snap_Position, peticion.Goal);
  // Resets the virtual nodes on all ways out, but only after Build_Route_Result has read the node
  // coordinates of the path.
  struct TRestablece {
    TRoutingEngine& m;
    ~TRestablece() { m.Reset_Virtual_Nodes(); }
  } restablece{motor};
  try {
    // Road ids and node numbers are a network's own: one piece lies in one network.
    bool const misma_pieza =
        inicio < 0 && objetivo < 0 && hit_inicio.red == hit_objetivo.red && hit_inicio.segundo_id == hit_objetivo.segundo_id &&
        ((hit_inicio.tercer_id == hit_objetivo.tercer_id && hit_inicio.cuarto_id == hit_objetivo.cuarto_id) ||
         (hit_inicio.tercer_id == hit_objetivo.cuarto_id && hit_inicio.cuarto_id == hit_objetivo.tercer_id));
    if (misma_pieza) {
      TPolilineaCoords forma(nullptr);
      // Positions such as 3.2 and 3.9 differ by 0.7, so no road shape is fetched and the ends are
      // joined directly. An unknown position, -1, never counts as near, so the shape is asked for.
      bool const cerca = forma_inicio >= 0.0f && forma_objetivo >= 0.0f && std::fabs(forma_inicio - forma_objetivo) < 0.9f;
      // Without a shape the straight piece between the requested ends stands.
      if (!cerca && !Get_Link_Geometry(hit_inicio.segundo_id, hit_inicio.posicion, hit_objetivo.posicion, forma, 0))
        forma.puntos.Clear(true);
      if (peticion.Route != nullptr) PolylineToRouteStartEnd(*peticion.Route, forma, pedido_inicio, pedido_objetivo);
      return true;
    }
    // Takes the ends in their networks' own numbering, so it comes before the tagging, which ties
    // each number to its network for the search.
    motor.Setup_Virtual_Nodes(inicio, hit_inicio, peticion.Start_Heading, objetivo, hit_objetivo);
    inicio = TRoutingEngine::Tag(hit_inicio.red != nullptr ? hit_inicio.red : trabajo.Start_Network, inicio);
    objetivo = TRoutingEngine::Tag(hit_objetivo.red != nullptr ? hit_objetivo.red : this, objetivo);
    bool const ok = trabajo.Three_Pass_Search(peticion, inicio, objetivo);
    // The outcome of the building does not change the answer: once a path is found, the
    // calculation has succeeded.
    if (ok) Build_Route_Result(motor, peticion, peticion.Mode);
    return ok;
  } catch (...) {
    Texto_De_Error(peticion.Error);
    return false;
  }
}
