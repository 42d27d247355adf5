// Waypoint building and detailing of routes searched on a map made from the junctions extract: the
// ends, the classified manoeuvres with their names, shapes and cues, and detailing that gives way to
// another holder of the engine's lock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/elements/contenedor.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/detalle_volcado.h"
#include "tests/navigation/mapa_osm.h"
#include "tests/navigation/red_rejilla.h"

namespace {

constexpr int32_t kCoche = 7;

// The car route between two nodes of the extract (OpenStreetMap ids) into the request's route, with
// the requested ends placed metres north of the nodes.
bool Busca(mapa_osm::TMapaOsm& m, TRouteRequest& r, TRuta& ruta, int64_t desde, int64_t hasta, double norte_inicio,
           double norte_fin) {
  TPerfilRuta perfil;
  perfil.Params_Shortest_Route = kCoche;
  perfil.Algorithm_Shortest_Route = 0;
  perfil.Vehicle_Type = 2;
  TRouteJob job(m.motor, perfil);
  auto datos = std::make_unique<TRutaOnRoad>();
  DString error;
  if (!job.Search(m.Nodo(desde), m.Nodo(hasta), -1.0f, nullptr, *datos, nullptr, error, 1.39f, false, true, nullptr,
                  nullptr))
    return false;
  ruta.Set_On_Road(datos.release());
  m.motor.Node_Coordinate(m.Nodo(desde), r.Snapped_Start);
  m.motor.Node_Coordinate(m.Nodo(hasta), r.Snapped_Goal);
  auto norte = [](TPuntoCoord const& p, double metros) {
    double x, y;
    p.Get_Position(x, y);
    TPuntoCoord q;
    q.Set_Position(TPuntoGrados(x, y + metros / 111132.0));
    return q;
  };
  r.Start = norte(r.Snapped_Start, norte_inicio);
  r.Goal = norte(r.Snapped_Goal, norte_fin);
  r.Route = &ruta;
  return true;
}

std::vector<int32_t> Codigos(TRuta const& ruta) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < ruta.Numero(); ++i) v.push_back(Manoeuvre_Code(ruta.Waypoint(i)));
  return v;
}

TEST(RouteDetailing, WaypointsOfTheEnds) {
  mapa_osm::TMapaOsm m;
  m.Carga("cruces.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  struct Caso {
    char const* que;
    double norte_inicio, norte_fin;
    float umbral_inicio, umbral_fin;
    int32_t codigo_fin;
    std::vector<int32_t> codigos;
  };
  // From the south end of the street at 400 to the end of its side road: start, the junction, end.
  std::vector<Caso> const casos = {
      {"both ends on the road", 0, 0, 100, 100, 0, {401, 1, 402}},
      {"a goal 300 m off the road", 0, 300, 100, 100, 0, {401, 1, 802, 402}},
      {"a start 300 m off the road", -300, 0, 100, 100, 0, {401, 801, 1, 402}},
      {"threshold 0: any distance is off the road", 0, 5, 0, 0, 0, {401, 1, 802, 402}},
      {"threshold -1: never off the road", -300, 300, -1, -1, 0, {401, 1, 402}},
      {"the destination's code carried to the arrival", 0, 0, 100, 100, 1700, {401, 1, 1700}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRouteRequest r;
    TRuta ruta(nullptr);
    ASSERT_TRUE(Busca(m, r, ruta, 401, 403, c.norte_inicio, c.norte_fin));
    r.Start_Off_Road = c.umbral_inicio;
    r.Goal_Off_Road = c.umbral_fin;
    r.End_Code = c.codigo_fin;
    Build_Route_Waypoints(p, r);
    EXPECT_EQ(Codigos(ruta), c.codigos);
    ASSERT_NE(ruta.On_Road(), nullptr);
    ASSERT_EQ(ruta.On_Road()->Count(), ruta.Numero());
    if (c.codigos[1] == 801) {
      TPuntRutaOnRoad const* q = ruta.On_Road()->Point(0);
      EXPECT_EQ(q->nodo, -1);
      EXPECT_FLOAT_EQ(q->velocidad, 1.0f);
      EXPECT_FLOAT_EQ(q->tiempo, 1.0f);
      EXPECT_TRUE(ruta.Waypoint(0).posicion.Same_Position(r.Start));
      ASSERT_NE(ruta.Waypoint(0).polilinea, nullptr);
      EXPECT_EQ(ruta.Waypoint(0).polilinea->puntos.Count(), 2);
    }
    if (c.codigos.size() == 4 && c.codigos[2] == 802) {
      EXPECT_TRUE(ruta.Waypoint(3).posicion.Same_Position(r.Goal));
      ASSERT_NE(ruta.Waypoint(2).polilinea, nullptr);
      EXPECT_EQ(ruta.Waypoint(2).polilinea->puntos.Count(), 2);
    }
    // Each on-road point after the first remembers the node before it.
    TRutaOnRoad const& d = *ruta.On_Road();
    for (int32_t i = 1; i < d.Count(); ++i) {
      if (d.Point(i)->nodo != -1 && d.Point(i - 1)->nodo != -1) {
        EXPECT_EQ(d.Point(i)->nodo_previo, d.Point(i - 1)->nodo) << i;
      }
    }
  }
}

TEST(RouteDetailing, DetailedRouteHasItsManoeuvres) {
  TboolConfig flechas(false);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  mapa_osm::TMapaOsm m;
  m.Carga("cruces.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  TRouteRequest r;
  TRuta ruta(nullptr);
  // South end at 400, the right turn into the side road.
  ASSERT_TRUE(Busca(m, r, ruta, 401, 403, 0, 300));
  r.Goal_Off_Road = 100;
  Build_Route_Waypoints(p, r);
  ASSERT_EQ(Codigos(ruta), (std::vector<int32_t>{401, 1, 802, 402}));

  // Another thread holds the engine's lock: nothing changes.
  {
    std::mutex mx;
    std::condition_variable cv;
    bool tomado = false, soltar = false;
    std::thread otro([&] {
      TCriticalSectionLock l(m.motor.Lock(), true);
      {
        std::lock_guard<std::mutex> g(mx);
        tomado = true;
      }
      cv.notify_all();
      std::unique_lock<std::mutex> g(mx);
      cv.wait(g, [&] { return soltar; });
    });
    {
      std::unique_lock<std::mutex> g(mx);
      cv.wait(g, [&] { return tomado; });
    }
    int32_t ultimo = -1;
    Detail_Route(p, ruta, ultimo, nullptr);
    EXPECT_EQ(ultimo, -1);
    EXPECT_EQ(ruta.Waypoint(0).polilinea, nullptr);
    EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, 0);
    {
      std::lock_guard<std::mutex> g(mx);
      soltar = true;
    }
    cv.notify_all();
    otro.join();
  }

  int32_t ultimo = -1;
  Detail_Route(p, ruta, ultimo, nullptr);
  EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{401, 201, 802, 402}));
  EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, ultimo + 1);
  TBaliza const& giro = ruta.Waypoint(1);
  EXPECT_STREQ(giro.nom.c_str(), "Carrer Dret");
  EXPECT_STREQ(giro.descripcion.c_str(), "Carrer Dret");
  ASSERT_NE(giro.contenedor, nullptr);
  EXPECT_EQ(giro.contenedor->ficheros.Count(), 1);
  // Every stretch has its shape, from waypoint to waypoint.
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
    TPolilineaCoords const* t = ruta.Waypoint(i).polilinea;
    ASSERT_NE(t, nullptr) << i;
    EXPECT_LT(t->puntos[0].Distance(ruta.Waypoint(i).posicion, 1), 1.0) << i;
    EXPECT_LT(t->puntos[t->puntos.Count() - 1].Distance(ruta.Waypoint(i + 1).posicion, 1), 1.0) << i;
  }
  Bind_Route_Settings(nullptr);
}

// The on-road points of a staircase of 22 nodes from the grid's corner (east, north, east, ...), as
// the route to build.
void Escalera(red_rejilla::TRejilla const& g, TRuta& ruta) {
  auto* d = new TRutaOnRoad();
  int32_t c = 0, f = 0;
  for (int32_t k = 0; k < 22; ++k) {
    d->Add_Point(g.Id(c, f), -1, 100.0f, 10.0f, 1, -1);
    if (k % 2 == 0)
      ++c;
    else
      ++f;
  }
  ruta.Set_On_Road(d);
}

// A staircase through a 12 x 12 grid (east, north, east, ...): a turn at every node, so that no waypoint
// goes. Detailing with -1 on the fresh route takes stretches 1 to 10 and the final one.
TEST(RouteDetailing, FreshRouteDetailsTenStretchesAndTheFinal) {
  TboolConfig flechas(false);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  red_rejilla::TRejilla g{12, 12};
  red_rejilla::TRedLeidaDe<red_rejilla::TRedRecta> l;
  ASSERT_TRUE(l.Lee(g.Red(), "escalera.bin")) << l.error.c_str();
  TRuta ruta(nullptr);
  Escalera(g, ruta);
  TRouteRequest q;
  q.Route = &ruta;
  TRoutingParams p(l.motor, true, kCoche);
  Build_Route_Waypoints(p, q);
  ASSERT_EQ(ruta.Numero(), 22);
  int32_t ultimo = -1;
  Detail_Route(p, ruta, ultimo, nullptr);
  EXPECT_EQ(ultimo, 10);
  EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, 11);
  ASSERT_EQ(ruta.Numero(), 22);
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
    bool const detallado = i < 10 || i == 20;
    EXPECT_EQ(ruta.Waypoint(i).polilinea != nullptr, detallado) << i;
  }
  for (int32_t i = 1; i < 10; ++i) {
    int32_t const codigo = Manoeuvre_Code(ruta.Waypoint(i));
    EXPECT_TRUE(codigo == (i % 2 == 1 ? 302 : 201)) << i << " " << codigo;
  }
  EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(10)), 1);
  // A given last stretch: the rest, up to the arrival.
  ultimo = 21;
  Detail_Route(p, ruta, ultimo, nullptr);
  EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, 22);
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) EXPECT_NE(ruta.Waypoint(i).polilinea, nullptr) << i;
  Bind_Route_Settings(nullptr);
}

// A monitor that asks to stop once it has counted a number of steps.
class TMonitorHasta : public TMonitorProc {
 public:
  explicit TMonitorHasta(int32_t pasos) : pasos_(pasos) {}
  bool Incre(int32_t pasos) override {
    bool const sigue = TMonitorProc::Incre(pasos);
    if (--pasos_ == 0) Cancelar();
    return sigue;
  }

 private:
  int32_t pasos_;
};

// A stop request ends building or detailing where it stands and leaves a route that goes on: the
// waypoints built so far, each with its on-road point; the stretches detailed so far, classified, and
// the first undetailed stretch at the first one not detailed, from which the next call details the rest
// as one call would have.
TEST(RouteDetailing, AStopRequestLeavesAConsistentRoute) {
  TboolConfig flechas(true);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  red_rejilla::TRejilla g{12, 12};
  red_rejilla::TRedLeidaDe<red_rejilla::TRedRecta> l;
  ASSERT_TRUE(l.Lee(g.Red(), "escalera_parada.bin")) << l.error.c_str();
  TRoutingParams p(l.motor, true, kCoche);
  {
    TRuta ruta(nullptr);
    Escalera(g, ruta);
    TMonitorHasta monitor(5);
    TRouteRequest q;
    q.Route = &ruta;
    q.Monitor = &monitor;
    Build_Route_Waypoints(p, q);
    EXPECT_EQ(ruta.Numero(), 5);
    EXPECT_EQ(ruta.On_Road()->Count(), 5);
    EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(0)), 401);
    for (int32_t i = 1; i < 5; ++i) EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(i)), 1) << "no arrival among them";
  }
  TRuta una_vez(nullptr), parada(nullptr);
  for (TRuta* r : {&una_vez, &parada}) {
    Escalera(g, *r);
    TRouteRequest q;
    q.Route = r;
    Build_Route_Waypoints(p, q);
    ASSERT_EQ(r->Numero(), 22);
  }
  int32_t todo = 21;
  Detail_Route(p, una_vez, todo, nullptr);
  // Stop a few shapes in, well before the range of ten ends: the stretches before the one being
  // detailed then are done, that one and the rest (the final one too) are not.
  TMonitorProc monitor;
  l.red.parar = &monitor;
  l.red.parar_en = l.red.llamadas + 6;
  int32_t ultimo = -1;
  Detail_Route(p, parada, ultimo, &monitor);
  l.red.parar = nullptr;
  ASSERT_EQ(parada.Numero(), 22);
  int32_t hechos = 0;
  while (parada.Waypoint(hechos).polilinea != nullptr) ++hechos;
  ASSERT_GE(hechos, 2);
  ASSERT_LT(hechos, 10);
  EXPECT_EQ(parada.On_Road()->Detailed_Up_To, hechos + 1);
  EXPECT_EQ(ultimo, hechos);
  for (int32_t i = hechos; i + 1 < parada.Numero(); ++i) EXPECT_EQ(parada.Waypoint(i).polilinea, nullptr) << i;
  for (int32_t i = 1; i < hechos; ++i) {
    int32_t const codigo = Manoeuvre_Code(parada.Waypoint(i));
    EXPECT_TRUE(codigo == (i % 2 == 1 ? 302 : 201)) << i << " " << codigo;
  }
  EXPECT_EQ(Manoeuvre_Code(parada.Waypoint(hechos)), 1);
  // On from there without a monitor: what one call leaves.
  for (int32_t vuelta = 0; vuelta < 20 && parada.On_Road()->Detailed_Up_To < parada.Numero() - 1; ++vuelta) {
    int32_t siguiente = -1;
    Detail_Route(p, parada, siguiente, nullptr);
  }
  detalle_volcado::TVolcado const x = detalle_volcado::Volcado(una_vez), y = detalle_volcado::Volcado(parada);
  EXPECT_EQ(x.lineas, y.lineas);
  Bind_Route_Settings(nullptr);
}

// Through the counter-clockwise ring of the roundabouts extract: in from the south, past the east exit
// and the one-way road in from the north, out at the west exit, the second.
TEST(RouteDetailing, RoundaboutEntryNumberedAndPassesRemoved) {
  TboolConfig flechas(true);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  mapa_osm::TMapaOsm m;
  m.Carga("rotondas.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  TRouteRequest r;
  TRuta ruta(nullptr);
  ASSERT_TRUE(Busca(m, r, ruta, 105, 108, 0, 0));
  Build_Route_Waypoints(p, r);
  ASSERT_EQ(ruta.Numero(), 6);
  int32_t ultimo = -1;
  Detail_Route(p, ruta, ultimo, nullptr);
  EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{401, 506, 504, 402}));
  std::string const entrada = ruta.Waypoint(1).simbolo.c_str();
  EXPECT_NE(entrada.find("Roundpoint2"), std::string::npos) << entrada;
  EXPECT_EQ(entrada, ruta.Waypoint(2).simbolo.c_str());
  // No description for the entry; the exit is named by its link.
  EXPECT_TRUE(ruta.Waypoint(1).descripcion.IsEmpty());
  EXPECT_STREQ(ruta.Waypoint(2).descripcion.c_str(), "Carrer Oest");
  // The entry's arrow runs along the whole ring stretch after it.
  ASSERT_NE(ruta.On_Road()->Point(1)->flecha, nullptr);
  Bind_Route_Settings(nullptr);
}

}  // namespace

namespace {

// Roundabouts of three and nine exits from the entry: leaving at the third exit after two passed ones
// numbers the entry 507 and removes the passes, the exit showing the entry's "Roundpoint3"; the ninth
// exit is beyond the numbered codes and the entry keeps its plain roundabout code.
TEST(RouteDetailing, RoundaboutsOfThreeAndNineExits) {
  TboolConfig flechas(false);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  mapa_osm::TMapaOsm m;
  m.Carga("rotondas_salidas.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  {
    TRouteRequest r;
    TRuta ruta(nullptr);
    ASSERT_GT(m.Nodo(1101), 0);
    ASSERT_GT(m.Nodo(1104), 0);
    ASSERT_GT(m.Nodo(1001), 0);
    ASSERT_TRUE(Busca(m, r, ruta, 1101, 1104, 0, 0));
    Build_Route_Waypoints(p, r);
    int32_t ultimo = -1;
    Detail_Route(p, ruta, ultimo, nullptr);
    EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{401, 507, 504, 402}));
    std::string const entrada = ruta.Waypoint(1).simbolo.c_str();
    EXPECT_NE(entrada.find("Roundpoint3"), std::string::npos) << entrada;
    EXPECT_EQ(entrada, ruta.Waypoint(2).simbolo.c_str());
    EXPECT_STREQ(ruta.Waypoint(2).descripcion.c_str(), "Arm 4");
  }
  {
    TRouteRequest r;
    TRuta ruta(nullptr);
    ASSERT_TRUE(Busca(m, r, ruta, 2101, 2110, 0, 0));
    Build_Route_Waypoints(p, r);
    int32_t ultimo = -1;
    Detail_Route(p, ruta, ultimo, nullptr);
    std::vector<int32_t> const c = Codigos(ruta);
    ASSERT_GE(c.size(), 3u);
    EXPECT_TRUE(c[1] == 501 || c[1] == 550) << c[1];
    EXPECT_EQ(c.back(), 402);
    for (int32_t k : c) EXPECT_FALSE(k >= 505 && k <= 512) << k;
    for (int32_t k : c) EXPECT_FALSE(k >= 551 && k <= 558) << k;
  }
  Bind_Route_Settings(nullptr);
}

}  // namespace

namespace {

// A run of stretches marked through the map writer's two-bit attribute (the ways of a complex junction)
// is announced as one junction at its first waypoint: a right turn for the road from the south that
// leaves the junction east. Without arrows the run's other waypoints go; with them, the run's arrow and
// the closing waypoint's, which meet, are joined and the closing waypoint goes too.
TEST(RouteDetailing, AMarkedRunIsOneJunction) {
  mapa_osm::TMapaOsm m;
  m.Carga("cruce_complejo.osm");
  ASSERT_FALSE(HasFatalFailure());
  TRoutingParams p(m.motor, true, kCoche);
  for (bool const con_flechas : {false, true}) {
    SCOPED_TRACE(con_flechas);
    TboolConfig flechas(con_flechas);
    TAjustesRutas ajustes;
    ajustes.draw_on_road_arrows = &flechas;
    Bind_Route_Settings(&ajustes);
    TRouteRequest r;
    TRuta ruta(nullptr);
    ASSERT_TRUE(Busca(m, r, ruta, 10, 14, 0, 0));
    Build_Route_Waypoints(p, r);
    ASSERT_EQ(ruta.Numero(), 5) << "the start, the junction's three nodes, the arrival";
    int32_t ultimo = -1;
    Detail_Route(p, ruta, ultimo, nullptr);
    EXPECT_EQ(Codigos(ruta), (std::vector<int32_t>{401, 201, 402}));
    ASSERT_EQ(ruta.Numero(), 3);
    TPuntoCoord entrada;
    m.motor.Node_Coordinate(m.Nodo(11), entrada);
    EXPECT_TRUE(ruta.Waypoint(1).posicion.Same_Position(entrada)) << "announced where the run starts";
    EXPECT_STREQ(ruta.Waypoint(1).descripcion.c_str(), "") << "the run's own link has no name";
    // The turn's stretch runs through the junction to the arrival.
    TPolilineaCoords const* tramo = ruta.Waypoint(1).polilinea;
    ASSERT_NE(tramo, nullptr);
    EXPECT_NEAR(tramo->longitud, 230.0, 2.0);
    TPuntRutaOnRoad const* giro = ruta.On_Road()->Point(1);
    ASSERT_NE(giro, nullptr);
    if (con_flechas) {
      // One arrow from 30 m before the junction through it and on into the road east, with its head.
      ASSERT_NE(giro->flecha, nullptr);
      TPolilineaCoords const& f = *giro->flecha;
      ASSERT_GE(f.puntos.Count(), 3 + 5);
      TPuntoCoord salida;
      m.motor.Node_Coordinate(m.Nodo(13), salida);
      double mas_cerca = 1e9;
      for (int32_t k = 0; k + 5 < f.puntos.Count(); ++k) mas_cerca = std::min(mas_cerca, f.puntos[k].Distance(salida, 1));
      EXPECT_LT(mas_cerca, 1.0) << "the arrow runs through the junction's last node";
      EXPECT_NEAR(f.puntos[0].Distance(entrada, 1), 30.0, 1.0);
    } else {
      EXPECT_EQ(giro->flecha, nullptr);
    }
  }
  Bind_Route_Settings(nullptr);
}

}  // namespace
