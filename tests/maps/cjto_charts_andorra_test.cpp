// The map set's route calculation on real data: a road map of Andorra (a raster square carrying the
// Andorra sample map's vector data) and seeded positions within 30 m of roads a car may take, junto_a_routino
// routino-router's shortest motorcar routes between the same positions.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/corridor_grid.h"
#include "engine/navigation/corridor_polyline.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/thread_routing.h"
#include "engine/facade/perfil_ruta.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/routino_peer.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/support/test_env.h"
#include "tests/viewer/carreteras_andorra.h"

namespace {

uint32_t Gris(int, int) { return 0x808080; }

using routino_peer::Largo;
using routino_peer::Routino;

// Metres: the map set's search radius and network tolerance for route ends, and the distance beyond
// which a main-road route leads.
constexpr float kRadioBusqueda = 30000.0f;
constexpr float kToleranciaRuta = 0.0008952465f;
constexpr double kDistanciaPrincipal = 1000.0;

std::vector<int32_t> Nodos(TRuta const& r) {
  std::vector<int32_t> v;
  for (int32_t k = 0; r.On_Road() != nullptr && k < r.On_Road()->Count(); ++k) v.push_back(r.On_Road()->Point(k)->nodo);
  return v;
}

class RutasAndorra : public mapa_test::MapaTest {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    mapa_test::MapaTest::TearDown();
  }
  // A road map of Andorra in the set, carrying the sample map's networks.
  void Carga() {
    TConfig::Global().MapsMaxNumber = 0;
    auto* mapa = new TMapa(&set);
    // UTM 31: 40 km by 35 km over the country at 100 m a pixel.
    ASSERT_TRUE(Lee_Mapa(*mapa, "andorra", 400, 350, 365000.0, 4728000.0, 100.0, Gris));
    mapa->flags |= TElementoGPS::kFlagVisible;
    auto* vect = new TMapaVectorialFast(mapa);
    DString error;
    std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    ASSERT_TRUE(vect->Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    mapa->Vector_Map = vect;
    mapa->Kind = 0x1;
    ASSERT_TRUE(set.Add_Map(mapa, 1, error, nullptr, nullptr, nullptr)) << error.c_str();
    red = vect->redes->Select_Network(false);
    principal = vect->redes->Select_Network(true);
    ASSERT_TRUE(red->Is_Loaded());
    ASSERT_NE(principal, nullptr);
  }
  TPuntoCoord Posicion(std::mt19937& azar) { return carreteras_andorra::Posicion(red, azar); }
  // A car on the shortest routes, Routino's motorcar: paths and tracks penalised. The copy stands for
  // the settings.
  static void Pide(TRouteRequest& p, TRuta& ruta, TPuntoCoord const& a, TPuntoCoord const& b) {
    p.Start = a;
    p.Goal = b;
    p.Route = &ruta;
    p.Further_Passes = 1;
    p.Profile.Params_Shortest_Route = 7;
    p.Profile.Algorithm_Shortest_Route = 0;
    p.Profile.Vehicle_Type = 2;
    p.Profile_Filled = 1;
  }
  // The main-road route the set leads a calculation between these ends with, asked as the set asks
  // it; null when there is none.
  std::unique_ptr<TRuta> Principal(TPuntoCoord const& a, TPuntoCoord const& b) {
    TRouteRequest q;
    TRuta sin_uso(nullptr);
    Pide(q, sin_uso, a, b);
    q.Start_Snap_Position = a;
    q.Goal_Snap_Position = b;
    q.Start_Radius = q.Goal_Radius = kRadioBusqueda;
    uint32_t ms = 0;
    int32_t cuenta = 0;
    TCriticalSectionLock bloqueo(set.Routing_Engine->Lock(), true);
    std::unique_ptr<TRuta> r(set.Calculate_Main_Road_Route(q, nullptr, principal, principal, ms, cuenta));
    set.Routing_Engine->Release_Network_Caches();
    return r;
  }
  // The same route searched from the same snapped ends without any corridor.
  bool Libre(TRouteRequest const& hecha, TRuta& ruta) {
    TRouteRequest q;
    Pide(q, ruta, hecha.Start, hecha.Goal);
    q.Start_Snap_Position = hecha.Start;
    q.Goal_Snap_Position = hecha.Goal;
    q.Start_Radius = q.Goal_Radius = kRadioBusqueda;
    q.Start_Hit = hecha.Start_Hit;
    q.Goal_Hit = hecha.Goal_Hit;
    TCriticalSectionLock bloqueo(set.Routing_Engine->Lock(), true);
    set.Routing_Engine->Select_Networks(0, red, red);
    std::unique_ptr<TRouteJob> trabajo = set.Routing_Engine->New_Route_Job();
    bool const ok = trabajo->Calculate(q, kToleranciaRuta, nullptr, false);
    set.Routing_Engine->Release_Network_Caches();
    return ok;
  }
  TCjtoCharts set{nullptr};
  TRedMapa* red = nullptr;
  TRedMapa* principal = nullptr;
};

TEST_F(RutasAndorra, RoutesBetweenSeededPositionsEndOnTheirRoadsBesideRoutino) {
  ASSERT_EQ(quorv_test::RunCommand("command -v planetsplitter >/dev/null && command -v routino-router >/dev/null"), 0)
      << "planetsplitter and routino-router (package routino) are missing";
  // Routino's reader wants the version in the extract's osm tag, which osmconvert left out.
  ASSERT_EQ(quorv_test::RunCommand("zcat '" + std::string(QUORV_DATA_SOURCE_DIR) +
                                   "/osm/andorra.osm.gz' | sed '2s/<osm /<osm version=\"0.6\" /' > '" + dir +
                                   "/andorra.osm' && planetsplitter --dir='" + dir +
                                   "' --tagging=/usr/share/routino/tagging.xml '" + dir + "/andorra.osm' > '" + dir +
                                   "/planetsplitter.log' 2>&1"),
            0)
      << "planetsplitter failed";
  ASSERT_NO_FATAL_FAILURE(Carga());
  std::mt19937 azar(4242u);
  int32_t rutas = 0, junto_a_routino = 0, guias = 0, en_corredor = 0;
  for (int32_t i = 0; i < 10; ++i) {
    TRouteRequest p;
    TRuta ruta(nullptr);
    TPuntoCoord const a = Posicion(azar);
    Pide(p, ruta, a, Posicion(azar));
    bool const ok = set.Calculate_Route(p);
    // The engine's lock is free after every path.
    EXPECT_TRUE(set.Routing_Engine->Lock()->TryEnter());
    set.Routing_Engine->Lock()->Leave();
    if (!ok) {
      std::printf("route %d: %s (hits %d %d, snapped %d %d, %.0f m)\n", i, p.Error.c_str(), p.Start_Hit.red != nullptr, p.Goal_Hit.red != nullptr, p.Snapped_Start.Rellenado(), p.Snapped_Goal.Rellenado(), p.Start.Distance(p.Goal, 1));
      continue;
    }
    ++rutas;
    ASSERT_NE(ruta.On_Road(), nullptr) << i;
    TRutaOnRoad const& o = *ruta.On_Road();
    ASSERT_GE(o.Count(), 2) << i;
    // Both ends lie on the roads the hits found, within 50 m of the positions asked.
    EXPECT_EQ(p.Start_Hit.red, red);
    EXPECT_LT(p.Start.Distance(p.Snapped_Start, 1), 50.0) << i;
    EXPECT_LT(p.Goal.Distance(p.Snapped_Goal, 1), 50.0) << i;
    EXPECT_EQ(o.Point(0)->nodo, p.Start_Hit.enlace >= 0 ? p.Start_Hit.enlace : TRoutingEngine::kNodoInicio) << i;
    EXPECT_EQ(o.Point(o.Count() - 1)->nodo, p.Goal_Hit.enlace >= 0 ? p.Goal_Hit.enlace : TRoutingEngine::kNodoObjetivo)
        << i;
    EXPECT_GT(o.Tiempos[0], -1.0f);
    double const largo = Largo(ruta);

    // Beyond a kilometre the main-road route leads: the route keeps inside the corridor drawn from it
    // outside the ends' boxes, and is never shorter than the route searched without it.
    if (p.Start.Distance(p.Goal, 1) > kDistanciaPrincipal) {
      std::unique_ptr<TRuta> guia = Principal(p.Start, p.Goal);
      ASSERT_NE(guia, nullptr) << "route " << i << " was calculated, so its main-road route was found";
      TRuta libre(nullptr);
      ASSERT_TRUE(Libre(p, libre)) << i;
      EXPECT_GE(largo + 1.0, Largo(libre)) << "route " << i;
      if (guia->Numero() > 1) {
        ++guias;
        TCorridorPolyline cp(*guia, 0.0001);
        TCorridorGrid g(p.Snapped_Start, p.Snapped_Goal);
        cp.Draw(g);
        double const rs = (2000.0 + 2.0 * p.Snapped_Start.Distance(cp.puntos[0], 2)) * 8.9932155e-6;
        double const rg = (2000.0 + 2.0 * p.Snapped_Goal.Distance(cp.puntos[cp.puntos.Count() - 1], 2)) * 8.9932155e-6;
        for (int32_t k = 0; k < o.Count(); ++k) {
          int32_t const n = o.Point(k)->nodo;
          TPuntoCoord q;
          if (n < 0) continue;
          ASSERT_TRUE(red->Node_Coordinate(n, q)) << n;
          auto cerca = [&](TPuntoCoord const& c, double r) {
            return std::fabs((q.lon - c.lon) * TPuntoCoord::kGradosPorUnidad) <= r &&
                   std::fabs((q.lat - c.lat) * TPuntoCoord::kGradosPorUnidad) <= r;
          };
          if (cerca(p.Snapped_Start, rs) || cerca(p.Snapped_Goal, rg)) continue;
          int32_t nivel = 0, distancia = 0;
          ++en_corredor;
          EXPECT_TRUE(g.Lookup(q, nivel, distancia)) << "route " << i << ": node " << n << " outside the corridor";
        }
      }
    }

    double const suyo = Routino(dir, p.Start, p.Goal);
    if (suyo < 0) continue;
    ++junto_a_routino;
    EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0) << "route " << i;
  }
  EXPECT_GE(junto_a_routino, 7);
  // With seed 4242 six routes are led, and over a hundred of their nodes lie outside the ends' boxes.
  EXPECT_GE(guias, 5);
  EXPECT_GT(en_corredor, 60);
  // A pair whose main-road route finds no path fails as a whole (the map set's rule): with seed 4242
  // one pair of the ten, 12 km apart, whose ends the main-road network does not join.
  EXPECT_GE(rutas, 8);
}

// Route calculations on a routing thread while the user-interface thread asks both networks for
// nearest links and a third thread resets the set's routing networks: every answer is the one a
// single thread gets.
class RutasAndorraThreads : public RutasAndorra {
 protected:
  std::vector<int64_t> Rutas(std::vector<std::pair<TPuntoCoord, TPuntoCoord>> const& pares) {
    std::vector<int64_t> r;
    for (auto const& par : pares) {
      TRouteRequest p;
      TRuta ruta(nullptr);
      Pide(p, ruta, par.first, par.second);
      bool const ok = set.Calculate_Route(p);
      r.push_back(ok ? static_cast<int64_t>(std::lround(Largo(ruta))) : -1);
      for (int32_t n : Nodos(ruta)) r.push_back(n);
    }
    return r;
  }
  std::vector<int64_t> Consultas(std::vector<TPuntoCoord> const& puntos) {
    std::vector<int64_t> r;
    for (TRedMapa* n : {red, principal}) {
      for (TPuntoCoord const& q : puntos) {
        double radio2 = 0.003 * 0.003;
        int32_t nodo = -1;
        TLinkHit hit;
        bool const ok = n->Find_Nearest_Link(q, radio2, false, nodo, hit);
        // A link by its road, a node by its identifier below -2, nothing -2.
        r.push_back(!ok ? -2 : nodo >= 0 ? -3 - nodo : hit.id_carretera);
      }
    }
    return r;
  }
};

TEST_F(RutasAndorraThreads, RoutesBesideNearestLinksAndNetworkResetsGiveTheSingleThreadAnswers) {
  ASSERT_NO_FATAL_FAILURE(Carga());
  std::mt19937 azar(9191u);
  std::vector<std::pair<TPuntoCoord, TPuntoCoord>> pares;
  for (int32_t i = 0; i < 5; ++i) {
    TPuntoCoord const a = Posicion(azar);
    pares.emplace_back(a, Posicion(azar));
  }
  // Half near nodes, half halfway along a link. (The map's road snap adds its 1e-5 to a squared
  // distance, so a node within some 350 m answers before any link.)
  std::vector<TPuntoCoord> puntos;
  std::uniform_int_distribution<int32_t> nodo(1, red->num_nodos - 1);
  while (puntos.size() < 100) {
    puntos.push_back(Posicion(azar));
    TVistaNodo v;
    int32_t const n = nodo(azar);
    TPuntoCoord a, b;
    if (!red->Open_Node(n, v) || v.enlaces == 0 || !red->Node_Coordinate(n, a) ||
        !red->Node_Coordinate(TRedMapa::Link_Target(v.registro, 0, n), b)) {
      continue;
    }
    double xa, ya, xb, yb;
    a.Get_Position(xa, ya);
    b.Get_Position(xb, yb);
    TPuntoCoord m;
    m.Set_Position(TPuntoGrados((xa + xb) / 2, (ya + yb) / 2));
    puntos.push_back(m);
  }
  std::vector<int64_t> const rutas = Rutas(pares);
  std::vector<int64_t> const consultas = Consultas(puntos);
  int32_t calculadas = 0;
  for (int64_t v : rutas) calculadas += v > 1000 ? 1 : 0;
  EXPECT_GE(calculadas, 3);
  EXPECT_GT(std::count_if(consultas.begin(), consultas.end(), [](int64_t v) { return v != -2; }), 150);

  std::vector<int64_t> en_hilo, en_ui;
  std::atomic<bool> fin{false};
  std::atomic<int32_t> reinicios{0};
  std::thread routing([&] { en_hilo = Rutas(pares); });
  std::thread ui([&] {
    for (int32_t i = 0; i < 2; ++i) en_ui = Consultas(puntos);
  });
  std::thread reinicio([&] {
    while (!fin.load()) {
      set.Reset_Routing_Networks();
      ++reinicios;
      std::this_thread::yield();
    }
  });
  routing.join();
  ui.join();
  fin.store(true);
  reinicio.join();
  EXPECT_EQ(en_hilo, rutas);
  EXPECT_EQ(en_ui, consultas);
  EXPECT_GT(reinicios.load(), 0);
}

}  // namespace

// The recalculation thread on the map set: from a point 150 m beside a followed route to its end, as
// long as routino-router's shortest motorcar route between the same two points.
TEST_F(RutasAndorra, RecalculationFromBesideTheRouteBesideRoutino) {
  ASSERT_EQ(quorv_test::RunCommand("command -v planetsplitter >/dev/null && command -v routino-router >/dev/null"), 0)
      << "planetsplitter and routino-router (package routino) are missing";
  ASSERT_EQ(quorv_test::RunCommand("zcat '" + std::string(QUORV_DATA_SOURCE_DIR) +
                                   "/osm/andorra.osm.gz' | sed '2s/<osm /<osm version=\"0.6\" /' > '" + dir +
                                   "/andorra.osm' && planetsplitter --dir='" + dir +
                                   "' --tagging=/usr/share/routino/tagging.xml '" + dir + "/andorra.osm' > '" + dir +
                                   "/planetsplitter.log' 2>&1"),
            0)
      << "planetsplitter failed";
  ASSERT_NO_FATAL_FAILURE(Carga());
  // The followed route: the first seeded pair a car joins, more than 2 km apart.
  std::mt19937 azar(777u);
  TRuta seguida(nullptr);
  for (int32_t i = 0; i < 20 && seguida.Numero() < 3; ++i) {
    TPuntoCoord const a = Posicion(azar), b = Posicion(azar);
    if (a.Distance(b, 1) < 2000.0) continue;
    TRouteRequest p;
    seguida.Vacia();
    Pide(p, seguida, a, b);
    if (!set.Calculate_Route(p)) seguida.Vacia();
  }
  ASSERT_GE(seguida.Numero(), 3);
  TPuntoCoord const fin = seguida.Waypoint(seguida.Numero() - 1).posicion;
  TPuntoCoord junto;
  seguida.Waypoint(seguida.Numero() / 2).posicion.Move(junto, 0.0, 150.0);

  // The search reads the profile the request copied from the settings: a car on the shortest routes.
  struct Deja {
    std::string mascara = std::to_string(TAjustesPerfilRuta::Mascara().GetValor());
    std::string algoritmo = std::to_string(TAjustesPerfilRuta::Algoritmo().GetValor());
    std::string vehiculo = std::to_string(TAjustesPerfilRuta::Vehiculo().GetValor());
    ~Deja() {
      TAjustesPerfilRuta::Mascara().SetValorStr(mascara.c_str(), false);
      TAjustesPerfilRuta::Algoritmo().SetValorStr(algoritmo.c_str(), false);
      TAjustesPerfilRuta::Vehiculo().SetValorStr(vehiculo.c_str(), false);
    }
  } deja;
  TAjustesPerfilRuta::Mascara().SetValorStr("7", false);
  TAjustesPerfilRuta::Algoritmo().SetValorStr("0", false);
  TAjustesPerfilRuta::Vehiculo().SetValorStr("2", false);
  hilos_ruta::VisorPrueba visor;
  visor.cjto_charts = &set;
  double largo = -1.0;
  {
    TThreadRouting t(&visor);
    int32_t const antes = TThreadRouting::Recalculation_Count();
    ASSERT_TRUE(t.Request(&seguida, junto, -1.0f));
    ASSERT_TRUE(hilos_ruta::Espera([&] { return TThreadRouting::Recalculation_Count() > antes && !t.Busy(); }));
    ASSERT_TRUE(t.Result_Ready()) << visor.Fallos();
    ASSERT_EQ(t.Take_Result(), &seguida);
    largo = Largo(seguida);
  }
  double const suyo = Routino(dir, junto, fin);
  ASSERT_GT(suyo, 0.0);
  // Routino snaps both ends to its own nearest road: 5 % and 100 m, as for the set's own routes.
  EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0);
  std::printf("recalculated %.0f m, routino %.0f m\n", largo, suyo);
}
