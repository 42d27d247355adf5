#include "engine/navigation/route_detailing.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/arrows_and_cues.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace cm = codigo_maniobra;

namespace {

constexpr int32_t kNoClasificado = 1;
constexpr int32_t kInicioEnCarretera = 401;
constexpr int32_t kInicioFuera = 801;
constexpr int32_t kLlegada = 402;
constexpr int32_t kLlegadaFuera = 802;
constexpr float kValorPunto = 0.001f;
// Metres: the road a junction's turn is measured over, and the reach of a roundabout ahead (pass 3).
constexpr double kLargoRumbo = 20.0;
constexpr double kCercaRotonda = 30.0;
// Stretches one detailing call takes when no last stretch is given.
constexpr int32_t kTramosPorVez = 10;
// Language lines of "MovingMap": 191 the arrival, 211 and 214 the start and the arrival off the road
// ("OLC" 21 names the start on the road).
constexpr int32_t kLineaLlegada = 191;
constexpr int32_t kLineaInicioFuera = 211;
constexpr int32_t kLineaLlegadaFuera = 214;

bool Fuera(TPuntoCoord const& pedida, TPuntoCoord const& ajustada, float umbral) {
  // A threshold that is not a number is no threshold.
  if (!(umbral >= 0.0f) || !pedida.Rellenado() || !ajustada.Rellenado()) return false;
  double const d = pedida.Distance(ajustada, 1);
  return d >= 0.0 && d > umbral;
}

TPolilineaCoords* Recta(TPuntoCoord const& a, TPuntoCoord const& b) {
  auto* p = new TPolilineaCoords();
  p->puntos.New_Item() = a;
  p->puntos.New_Item() = b;
  p->Update_Extent();
  return p;
}

TPuntRutaOnRoad* Punto_Fuera() {
  auto* p = new TPuntRutaOnRoad();
  p->nodo = -1;
  p->carretera = -1;
  p->longitud = 0.0f;
  p->velocidad = 1.0f;
  p->tiempo = 1.0f;
  return p;
}

// The link from a to b over the road: its network, view and index; false when none.
bool Enlace(TRoutingEngine& motor, int32_t a, int32_t b, int32_t carretera, TVistaNodo& v, int32_t& k) {
  if (a == -1 || b == -1 || !motor.Open_Node(a, v) || v.aristas == nullptr) return false;
  for (k = 0; k < v.enlaces; ++k) {
    uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
    if (motor.Link_Target(v, k) == b && (carretera < 0 || TRedMapa::Edge_Road_Id(e) == carretera)) return true;
  }
  return false;
}

// The stretch's ends nearer than the 20 m of road a junction's turn is measured over, or its
// waypoints nearer than the 30 m within which a roundabout ahead silences a marked junction.
bool Corto(TPuntoCoord const& a, TPuntoCoord const& b, TPolilineaCoords const& forma) {
  double const recta = a.Distance(b, 5);
  int32_t const n = forma.puntos.Count();
  double const extremos = n >= 2 ? forma.puntos[0].Distance(forma.puntos[n - 1], 1) : 0.0;
  return (recta >= 0.0 && recta < kCercaRotonda) || extremos < kLargoRumbo;
}

void Banderas(TRoutingEngine& motor, int32_t a, int32_t b, int32_t carretera, bool& rotonda, bool& marcado) {
  rotonda = marcado = false;
  TVistaNodo v;
  int32_t k = -1;
  if (!Enlace(motor, a, b, carretera, v, k)) return;
  uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
  rotonda = TRedMapa::Edge_Class(e) == 3;
  marcado = TRedMapa::Edge_Attribute2(e) != 0;
}

}  // namespace

void Build_Route_Waypoints(TRoutingParams& parametros, TRouteRequest& peticion) {
  TRuta* ruta = peticion.Route;
  if (ruta == nullptr || ruta->On_Road() == nullptr) return;
  TThreadBlockElem bloqueo(ruta, BlockElem_Escritura);
  TRutaOnRoad& datos = *ruta->On_Road();
  TRoutingEngine& motor = parametros.Engine;
  TPuntoCoord const pedido_inicio = peticion.Start, pedido_fin = peticion.Goal;
  bool const inicio_fuera = Fuera(pedido_inicio, peticion.Snapped_Start, peticion.Start_Off_Road);
  bool const fin_fuera = Fuera(pedido_fin, peticion.Snapped_Goal, peticion.Goal_Off_Road);
  DString const nombre_inicio =
      inicio_fuera ? TIdiomaDefGPS::Texto('R', kLineaInicioFuera) : TIdiomaDefGPS::Texto('P', 21);
  DString const nombre_fin =
      fin_fuera ? TIdiomaDefGPS::Texto('R', kLineaLlegadaFuera) : TIdiomaDefGPS::Texto('R', kLineaLlegada);
  int32_t const codigo_fin = peticion.End_Code != 0 ? peticion.End_Code : kLlegada;
  DString const nada;
  if (inicio_fuera) {
    auto* b = new TBaliza(ruta);
    b->posicion = pedido_inicio;
    b->nom = TIdiomaDefGPS::Texto('P', 21).c_str();
    Set_Manoeuvre_Code(*b, kInicioEnCarretera);
    b->radio.Set(kValorPunto);
    if (ruta->Insert_Waypoint(b, -1, false) < 0) delete b;
  }
  int32_t const n = datos.Count();
  if (peticion.Monitor != nullptr) peticion.Monitor->Start(n);
  int32_t hechos = 0;
  int32_t nodo_previo = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (peticion.Monitor != nullptr && peticion.Monitor->HayStop()) break;
    TPuntRutaOnRoad* p = datos.Point(i);
    if (p == nullptr) continue;
    auto* b = new TBaliza(ruta);
    Set_Manoeuvre_Code(*b, kNoClasificado);
    b->simbolo = "";
    motor.Node_Coordinate(p->nodo, b->posicion);
    b->radio.Set(0.0f);
    if (i == 0) {
      b->nom = nombre_inicio.c_str();
      Set_Manoeuvre_Code(*b, inicio_fuera ? kInicioFuera : kInicioEnCarretera);
    }
    if (i == n - 1) {
      b->nom = nombre_fin.c_str();
      Set_Manoeuvre_Code(*b, fin_fuera ? kLlegadaFuera : codigo_fin);
    }
    if (i == 0 || i == n - 1) Set_Manoeuvre_Symbol(*b, nada);
    if (i > 0) p->nodo_previo = nodo_previo;
    nodo_previo = p->nodo;
    if (ruta->Insert_Waypoint(b, -1, false) < 0) {
      delete b;
      break;
    }
    ++hechos;
    if (peticion.Monitor != nullptr) peticion.Monitor->Incre(1);
  }
  // A stop request leaves as many on-road points as waypoints were built.
  while (datos.Count() > hechos) datos.Remove_Point(datos.Count() - 1, true, true);
  if (hechos == 0) return;
  if (inicio_fuera) {
    datos.puntos.Insert(Punto_Fuera(), 0);
    ruta->Set_Segment(Recta(ruta->Waypoint(0).posicion, ruta->Waypoint(1).posicion), 0, false);
  }
  int32_t const ultima = ruta->Numero() - 1;
  if (fin_fuera && hechos == n) {
    auto* b = new TBaliza(ruta);
    b->posicion = pedido_fin;
    b->nom = TIdiomaDefGPS::Texto('R', kLineaLlegada).c_str();
    Set_Manoeuvre_Code(*b, codigo_fin);
    Set_Manoeuvre_Symbol(*b, nada);
    b->radio.Set(kValorPunto);
    if (ruta->Insert_Waypoint(b, -1, false) >= 0) {
      datos.puntos.Insert(Punto_Fuera(), -1);
      ruta->Set_Segment(Recta(ruta->Waypoint(ultima).posicion, b->posicion), ultima, false);
    } else {
      delete b;
    }
  } else if (hechos == n) {
    TBaliza& b = ruta->Waypoint(ultima);
    Set_Manoeuvre_Code(b, codigo_fin);
    Set_Manoeuvre_Symbol(b, nada);
    b.Load_Icon();
    b.descripcion = "";
  }
}

void Detail_Route(TRoutingParams& parametros, TRuta& ruta, int32_t& ultimo, TMonitorProc* monitor) {
  TRoutingEngine& motor = parametros.Engine;
  TCriticalSectionLock motor_bloqueado(motor.Lock(), false);
  if (!motor_bloqueado.TryEnter()) return;
  TThreadBlockElem bloqueo(&ruta, BlockElem_Escritura);
  TRutaOnRoad* datos = ruta.On_Road();
  if (datos == nullptr) return;
  // An engine outside a map set keeps the networks it was given.
  if (motor.Map_Set != nullptr) motor.Collect_Networks();
  motor.Enable_Names(true);
  int32_t const n = ruta.Numero();
  bool const dado = ultimo != -1;
  if (!dado) ultimo = std::min(datos->Detailed_Up_To + kTramosPorVez, n - 1);
  ultimo = std::min(ultimo, n - 1);
  int32_t primera = -1;
  auto punto = [&](int32_t i) -> TPuntRutaOnRoad* { return i >= 0 && i < datos->Count() ? datos->Point(i) : nullptr; };
  for (int32_t i = 1; i <= n - 1; ++i) {
    if (monitor != nullptr && monitor->HayStop()) {
      // Stretch i is not detailed: the range, and the first undetailed stretch, end before it.
      if (i <= ultimo) ultimo = i - 1;
      break;
    }
    if (i > ultimo) i = n - 1;
    if (!ruta.Existe(i - 1) || !ruta.Existe(i)) continue;
    TBaliza& b = ruta.Waypoint(i - 1);
    if (b.polilinea != nullptr) continue;
    TPuntRutaOnRoad* p = punto(i - 1);
    TPuntRutaOnRoad const* q = punto(i);
    // A waypoint without its on-road point, or the off-road point of an end, has no node to open.
    if (p == nullptr || q == nullptr || p->nodo == -1 || q->nodo == -1) continue;
    int32_t const a = p->nodo, nb = q->nodo;
    if (primera < 0) primera = i - 1;
    float largo = 0.0f;
    int32_t carretera = p->carretera >= 0 ? p->carretera : motor.Road_Between(a, nb, largo);
    TVistaNodo v;
    int32_t k = -1;
    bool const hay_enlace = Enlace(motor, a, nb, carretera, v, k);
    bool rotonda = false, marcado = false;
    if (hay_enlace) {
      uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
      rotonda = TRedMapa::Edge_Class(e) == 3;
      marcado = TRedMapa::Edge_Attribute2(e) != 0;
    }
    auto forma = std::make_unique<TPolilineaCoords>();
    TPuntoCoord pa, pb;
    bool con_forma = false;
    if (hay_enlace && carretera >= 0 && motor.Node_Coordinate(a, pa) && motor.Node_Coordinate(nb, pb))
      con_forma = v.red->Get_Link_Geometry(carretera, pa, pb, *forma, 0) && forma->puntos.Count() >= 2;
    if (!con_forma) {
      forma.reset(Recta(b.posicion, ruta.Waypoint(i).posicion));
    } else if (p->carretera < 0) {
      p->carretera = carretera;
    }
    // The stretch after this one is classified with this road as the one it arrives by, also when
    // a later pass has joined this stretch into the one before it.
    if (TPuntRutaOnRoad* siguiente = punto(i)) siguiente->carretera_previa = p->carretera;
    DString const nombre_via = forma->nom;
    forma->Update_Extent();
    ruta.Set_Segment(forma.release(), i - 1, false);
    if (b.nom.IsEmpty() && !nombre_via.IsEmpty()) b.nom = nombre_via.c_str();
    int32_t codigo = Manoeuvre_Code(b);
    if (codigo == kNoClasificado) {
      int32_t const previo = i >= 2 ? p->nodo_previo : -1;
      TPuntRutaOnRoad const* antes = i >= 2 ? punto(i - 2) : nullptr;
      bool const hay_antes = antes != nullptr;
      // A stretch before that came shaped was not detailed here: its point still holds its own road.
      int32_t carretera_previa = -1;
      if (hay_antes)
        carretera_previa = p->carretera_previa != TPuntRutaOnRoad::kSinDetallar ? p->carretera_previa : antes->carretera;
      bool rotonda_previa = false, marcado_previo = false;
      if (hay_antes) Banderas(motor, previo, a, carretera_previa, rotonda_previa, marcado_previo);
      codigo = Classify_Manoeuvre(parametros, a, previo, nb, carretera_previa, carretera, rotonda_previa, rotonda,
                                  marcado_previo, marcado);
      Set_Manoeuvre_Code(b, codigo);
    }
    if (codigo != cm::kEntraRotonda && codigo != cm::kEntraRotondaHoraria && codigo != cm::kPasaSalidaRotonda &&
        codigo != cm::kDentroRotonda && hay_enlace && v.red != nullptr) {
      DString texto;
      if (v.red->Link_Name(v.nodo, k, texto)) b.descripcion = texto;
    }
    // A short last stretch grows the range too. The junction at its start is settled by the first 20 m
    // of road after it and by a roundabout within 30 m ahead: the next call could still join the
    // stretch after into it, or classify that roundabout, after the junction had been settled without.
    // Detailing piece by piece then leaves what detailing in one call does.
    bool const corto = i == ultimo && Corto(b.posicion, ruta.Waypoint(i).posicion, *ruta.Waypoint(i - 1).polilinea);
    if ((rotonda || marcado || corto) && ultimo < n - 1) ++ultimo;
  }
  if (primera >= 0) {
    Reclassify_Marked_Runs(parametros, ruta, primera, ultimo);
    Number_Roundabout_Exits(parametros, ruta, primera, ultimo);
    Settle_Junctions(parametros, ruta, primera, ultimo);
    Attach_Arrows_And_Cues(parametros, ruta, primera, ultimo);
  }
  // The final stretch is detailed beyond the range: once the stretch before it is detailed too, its
  // first waypoint is settled and given its cues here, since no later call's range takes it in and it
  // would keep a code without manoeuvre for good.
  int32_t const quedan = ruta.Numero();
  if (ultimo < quedan - 1 && quedan >= 3 && ruta.Existe(quedan - 3) && ruta.Existe(quedan - 2) &&
      ruta.Waypoint(quedan - 3).polilinea != nullptr && ruta.Waypoint(quedan - 2).polilinea != nullptr) {
    int32_t final = ruta.Numero() - 1;
    Settle_Junctions(parametros, ruta, final - 1, final);
    final = ruta.Numero() - 1;
    Attach_Arrows_And_Cues(parametros, ruta, std::max(final - 1, 0), final);
  }
  datos->Detailed_Up_To = ultimo + 1;
  ruta.TeModifique();
  if (dado) ruta.Recalculate_Stats();
}
