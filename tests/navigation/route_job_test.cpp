// Route jobs on small writer grids: snapping, the direct and same-piece routes, virtual end nodes,
// the error texts, the main-road result and detailing's stop node.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_errors.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/alternativas_ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/corridor_grid.h"
#include "engine/navigation/corridor_polyline.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/red_rejilla.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

using red_rejilla::TEnlaceRejilla;
using red_rejilla::TRejilla;

namespace {

TPerfilRuta Coche() {
  TPerfilRuta p;
  p.Params_Shortest_Route = 28;
  p.Algorithm_Shortest_Route = 0;
  p.Vehicle_Type = 2;
  return p;
}

TPuntoCoord P(double x, double y) {
  TPuntoCoord p;
  p.Set_Raw(red_prueba::U(x), red_prueba::U(y));
  return p;
}

using red_rejilla::TRedRecta;
using TLeida = red_rejilla::TRedLeidaDe<TRedRecta>;

struct TCalculo {
  TRouteRequest p;
  TRuta ruta{nullptr};
  bool ok = false;
};

// One calculation between two positions (degrees) within the squared radius.
void Calcula(TRoutingEngine& motor, TCalculo& c, TPuntoCoord const& a, TPuntoCoord const& b, double radio2,
             TRuta* antigua, TPerfilRuta const& perfil) {
  c.p.Start = c.p.Start_Snap_Position = a;
  c.p.Goal = c.p.Goal_Snap_Position = b;
  c.p.Route = &c.ruta;
  c.p.Further_Passes = 1;
  // The main-road result keeps the path as searched: detailing would drop the nodes without manoeuvre.
  c.p.Mode = 2;
  TRouteJob job(motor, perfil);
  c.ok = job.Calculate(c.p, radio2, antigua, false);
}

void Calcula(TLeida& l, TCalculo& c, TPuntoCoord const& a, TPuntoCoord const& b, double radio2 = 1.6e-7,
             TRuta* antigua = nullptr) {
  c.p.Start = c.p.Start_Snap_Position = a;
  c.p.Goal = c.p.Goal_Snap_Position = b;
  c.p.Route = &c.ruta;
  c.p.Further_Passes = 1;
  // The main-road result keeps the path as searched: detailing would drop the nodes without manoeuvre.
  c.p.Mode = 2;
  TRouteJob job(l.motor, Coche());
  c.ok = job.Calculate(c.p, radio2, antigua, false);
}

std::vector<int32_t> Nodos(TRuta const& r) {
  std::vector<int32_t> v;
  if (r.On_Road() == nullptr) return v;
  for (int32_t i = 0; i < r.On_Road()->Count(); ++i) v.push_back(r.On_Road()->Point(i)->nodo);
  return v;
}

// Node (c, f) of the grid lies at (1.5 + 0.001 c, 42.5 + 0.001 f); 0.001 degree of longitude is 82 m.
// The squared radius of 0.0004 degrees keeps a corner of the search square inside the grid's block,
// where the nearest-link search looks.
TEST(RouteJob, EndsSnappedAndJoined) {
  constexpr int32_t kI = TRoutingEngine::kNodoInicio, kO = TRoutingEngine::kNodoObjetivo;
  struct Caso {
    char const* que;
    double ax, ay, bx, by;
    bool un_sentido;
    bool ok;
    int32_t balizas;
    std::vector<int32_t> nodos;
  };
  // Grid 3 x 2: nodes 1 2 3 on the bottom row, 4 5 6 above. The one-way case allows 1 -> 2 only.
  std::vector<Caso> const casos = {
      {"direct: 20 m apart, the roads over 30 m away", 1.5004, 42.5005, 1.50064, 42.5005, false, true, 2, {}},
      {"one piece, close along the shape: Start/End", 1.5002, 42.50001, 1.5007, 42.50001, false, true, 2, {}},
      {"two-way: leaves backwards", 1.5003, 42.50001, 1.50001, 42.5006, false, true, 0, {kI, 1, kO}},
      {"one-way: only forward", 1.5003, 42.50001, 1.50001, 42.5006, true, true, 0, {kI, 2, 5, 4, kO}},
      {"goal reached from the other end of its link", 1.50201, 42.5006, 1.5011, 42.50001, false, true, 0, {kI, 3, kO}},
      {"start on a node", 1.5, 42.5, 1.50201, 42.5006, false, true, 0, {1, 2, 3, kO}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRejilla g{3, 2};
    g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
      if (c.un_sentido && desde == 2 && hasta == 1) e.existe = false;
    };
    TLeida l;
    ASSERT_TRUE(l.Lee(g.Red(), "extremos.bin")) << l.error.c_str();
    TCalculo k;
    Calcula(l, k, P(c.ax, c.ay), P(c.bx, c.by));
    ASSERT_EQ(k.ok, c.ok) << k.p.Error.c_str();
    EXPECT_EQ(Nodos(k.ruta), c.nodos);
    if (c.balizas > 0) {
      ASSERT_EQ(k.ruta.Numero(), c.balizas);
      EXPECT_TRUE(k.ruta.Waypoint(0).posicion.Same_Position(P(c.ax, c.ay)));
      EXPECT_TRUE(k.ruta.Waypoint(1).posicion.Same_Position(P(c.bx, c.by)));
    }
    // The virtual nodes go after every path.
    EXPECT_EQ(l.motor.Virtual_Node(0).id, -1);
    EXPECT_EQ(l.motor.Virtual_Edge_Count(), 0);
  }
}

TEST(RouteJob, DirectAndSamePieceRoutes) {
  // 0.0025 degree steps: the middle of the first cell is 100 m from the nearest road.
  TRejilla g{3, 3};
  g.paso = 0.0025;
  g.define = [](int32_t, int32_t, TEnlaceRejilla& e) { e.arista.longitud = 250; };
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "pieza.bin")) << l.error.c_str();
  double const r2 = 0.0013 * 0.0013;
  {
    TCalculo k;
    Calcula(l, k, P(1.50113, 42.50125), P(1.50137, 42.50125), r2);
    ASSERT_TRUE(k.ok);
    ASSERT_EQ(k.ruta.Numero(), 2);
    EXPECT_TRUE(k.ruta.On_Road() == nullptr);
    EXPECT_STREQ(k.ruta.Waypoint(0).nom.c_str(), TIdiomaDefGPS::Texto('P', 21).c_str());
    EXPECT_STREQ(k.ruta.Waypoint(1).nom.c_str(), TIdiomaDefGPS::Texto('R', 191).c_str());
    EXPECT_NEAR(k.ruta.Waypoint(1).radio.Get(), 0.001, 1e-6);
    EXPECT_EQ(l.red.llamadas, 0) << "no search, no shape";
  }
  {
    // Snapped along the shape at the same vertex: the straight piece.
    TCalculo k;
    Calcula(l, k, P(1.5005, 42.50001), P(1.5012, 42.50001), r2);
    ASSERT_TRUE(k.ok);
    ASSERT_EQ(k.ruta.Numero(), 2);
    EXPECT_TRUE(k.ruta.Waypoint(0).posicion.Same_Position(P(1.5005, 42.50001)));
    EXPECT_STREQ(k.ruta.Waypoint(0).nom.c_str(), "Start");
    EXPECT_STREQ(k.ruta.Waypoint(1).nom.c_str(), "End");
    EXPECT_EQ(k.ruta.Waypoint(0).polilinea, nullptr);
  }
  for (bool forma : {true, false}) {
    // Presets with no position along the shape: the shape between the snapped points, or the straight
    // piece when the network gives none.
    l.red.con_formas = forma;
    TCalculo k;
    for (TNetworkHit* h : {&k.p.Start_Hit, &k.p.Goal_Hit}) {
      h->red = &l.red;
      h->segundo_id = 1000;
      h->tercer_id = 1;
      h->cuarto_id = 2;
    }
    k.p.Start_Hit.posicion = P(1.5005, 42.5);
    k.p.Goal_Hit.posicion = P(1.5012, 42.5);
    Calcula(l, k, P(1.5005, 42.5001), P(1.5012, 42.5001), r2);
    ASSERT_TRUE(k.ok);
    ASSERT_EQ(k.ruta.Numero(), 2);
    EXPECT_TRUE(k.ruta.Waypoint(0).posicion.Same_Position(forma ? P(1.5005, 42.5) : P(1.5005, 42.5001)));
    EXPECT_EQ(k.ruta.Waypoint(0).polilinea != nullptr, forma);
  }
}

TEST(RouteJob, SnapFailuresAndPresets) {
  TRejilla g{3, 2};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "fallos.bin")) << l.error.c_str();
  struct Caso {
    double ax, ay, bx, by;
    int linea;
  };
  // The far end has no road within the radius.
  for (Caso c : {Caso{1.5, 42.6, 1.501, 42.5, 170}, Caso{1.5, 42.5, 1.501, 42.6, 169}, Caso{1.5, 42.6, 1.501, 42.6, 169}}) {
    TCalculo k;
    Calcula(l, k, P(c.ax, c.ay), P(c.bx, c.by));
    EXPECT_FALSE(k.ok);
    EXPECT_STREQ(k.p.Error.c_str(), TIdiomaDefGPS::Texto('R', c.linea).c_str());
  }
  {
    // Unset positions: no search.
    TCalculo k;
    Calcula(l, k, TPuntoCoord(), P(1.501, 42.5));
    EXPECT_FALSE(k.ok);
    EXPECT_STREQ(k.p.Error.c_str(), TIdiomaDefGPS::Texto('R', 170).c_str());
  }
  {
    // A preset node far from the requested start is used unchanged.
    TCalculo k;
    k.p.Start_Hit.red = &l.red;
    k.p.Start_Hit.enlace = 1;
    Calcula(l, k, P(1.5, 42.6), P(1.502, 42.5));
    ASSERT_TRUE(k.ok) << k.p.Error.c_str();
    EXPECT_EQ(Nodos(k.ruta), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_TRUE(k.p.Snapped_Start.Same_Position(P(1.5, 42.5)));
  }
}

TEST(RouteJob, ExceptionsBecomeTexts) {
  TRejilla g{3, 2};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "lanza.bin")) << l.error.c_str();
  struct Caso {
    int32_t lanza;
    char const* texto;
  };
  for (Caso c : {Caso{1, "Error Accesing Map file"}, Caso{0, "Error TXErrorRouting: Out of memory"},
                 Caso{2, "Undef exception TRedMapa::Calcula_Camino"}}) {
    l.red.lanza = c.lanza;
    TCalculo k;
    Calcula(l, k, P(1.5003, 42.50001), P(1.50001, 42.5006));
    EXPECT_FALSE(k.ok);
    EXPECT_STREQ(k.p.Error.c_str(), c.texto);
    EXPECT_EQ(l.motor.Virtual_Node(0).id, -1);
    EXPECT_EQ(l.motor.Virtual_Edge_Count(), 0);
  }
}

TEST(RouteJob, MainRoadModeGivesOneWaypointPerPoint) {
  TRejilla g{4, 2};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "modo2.bin")) << l.error.c_str();
  TCalculo k;
  k.p.Mode = 2;
  Calcula(l, k, P(1.5003, 42.50001), P(1.5027, 42.50001));
  ASSERT_TRUE(k.ok) << k.p.Error.c_str();
  std::vector<int32_t> const nodos = Nodos(k.ruta);
  ASSERT_EQ(nodos, (std::vector<int32_t>{TRoutingEngine::kNodoInicio, 2, 3, TRoutingEngine::kNodoObjetivo}));
  ASSERT_EQ(k.ruta.Numero(), 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_NEAR(k.ruta.Waypoint(i).radio.Get(), 0.001, 1e-6);
  TPuntoCoord dos;
  ASSERT_TRUE(l.red.Node_Coordinate(2, dos));
  EXPECT_TRUE(k.ruta.Waypoint(0).posicion.Same_Position(k.p.Snapped_Start));
  EXPECT_TRUE(k.ruta.Waypoint(1).posicion.Same_Position(dos));
  EXPECT_TRUE(k.ruta.Waypoint(3).posicion.Same_Position(k.p.Snapped_Goal));
}

TEST(RouteJob, VirtualEdgeTableIsBounded) {
  // Both ends between two 4-link nodes: 2 + 4 + 4 edges each fit; the copies are shared where the
  // ends share a node.
  TRejilla g{5, 5};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "tabla.bin")) << l.error.c_str();
  TNetworkHit a, b;
  for (TNetworkHit* h : {&a, &b}) h->red = &l.red;
  float largo = 0;
  a.segundo_id = l.motor.Road_Between(g.Id(1, 1), g.Id(2, 1), largo);
  b.segundo_id = l.motor.Road_Between(g.Id(2, 1), g.Id(3, 1), largo);
  a.tercer_id = g.Id(1, 1), a.cuarto_id = g.Id(2, 1), a.posicion = P(1.5015, 42.501);
  b.tercer_id = g.Id(2, 1), b.cuarto_id = g.Id(3, 1), b.posicion = P(1.5025, 42.501);
  int32_t s = -1, t = -1;
  l.motor.Setup_Virtual_Nodes(s, a, -1.0f, t, b);
  EXPECT_EQ(s, TRoutingEngine::kNodoInicio);
  EXPECT_EQ(t, TRoutingEngine::kNodoObjetivo);
  EXPECT_EQ(l.motor.Virtual_Edge_Count(), 2 + 4 + 4 + 2 + 4);
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(s, v));
  EXPECT_EQ(v.enlaces, 2);
  EXPECT_EQ(l.motor.Link_Target(v, 0), g.Id(1, 1));
  EXPECT_EQ(l.motor.Link_Target(v, 1), g.Id(2, 1));
  l.motor.Reset_Virtual_Nodes();
  EXPECT_FALSE(l.motor.Open_Node(s, v));
}

// A run of marked stretches along the middle row of a 5 x 3 grid: nodes (0, 1) .. (4, 1), the last
// one the exit.
TEST(RouteJob, StopNodeJoinsAMarkedRun) {
  TRejilla g{5, 3};
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
    int32_t const fa = (desde - 1) / 5, fb = (hasta - 1) / 5;
    if (fa == 1 && fb == 1) e.arista.atributo2 = 1;
    // The way down from the first node is closed to traffic.
    if (desde == g.Id(0, 1) && hasta == g.Id(0, 0)) e.arista.velocidad = 0;
  };
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "parada.bin")) << l.error.c_str();
  EXPECT_EQ(l.motor.Make_Stop_Node(g.Id(0, 1), g.Id(4, 1), g.Id(3, 1)), TRoutingEngine::kNodoParada);
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(TRoutingEngine::kNodoParada, v));
  // Up and down from each of the four entered nodes; nothing back into the run, not the exit.
  ASSERT_EQ(v.enlaces, 8);
  EXPECT_EQ(TRedMapa::Link_Count(v.registro), 7);
  std::vector<int32_t> destinos;
  for (int32_t k = 0; k < v.enlaces; ++k) destinos.push_back(l.motor.Link_Target(v, k));
  std::vector<int32_t> const esperados = {g.Id(0, 2), g.Id(0, 0), g.Id(1, 2), g.Id(1, 0),
                                          g.Id(2, 2), g.Id(2, 0), g.Id(3, 2), g.Id(3, 0)};
  std::vector<int32_t> a = destinos, b = esperados;
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
  for (int32_t k = 0; k < v.enlaces; ++k)
    EXPECT_EQ(TRedMapa::Link_Usable(v.registro, k), destinos[k] != g.Id(0, 0)) << destinos[k];
  TPuntoCoord p, ultimo;
  ASSERT_TRUE(l.motor.Node_Coordinate(TRoutingEngine::kNodoParada, p));
  ASSERT_TRUE(l.red.Node_Coordinate(g.Id(3, 1), ultimo));
  EXPECT_TRUE(p.Same_Position(ultimo));
}

}  // namespace

namespace {

// Named straight shapes: "Calle <road id>".
class TRedNombrada : public TRedRecta {
 public:
  explicit TRedNombrada(bool primaria) : TRedRecta(primaria) {}
  bool Get_Link_Geometry(int32_t carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& p,
                         int32_t modo) override {
    TRedRecta::Get_Link_Geometry(carretera, desde, hasta, p, modo);
    p.nom = ("Calle " + std::to_string(carretera)).c_str();
    return true;
  }
};

TEST(RouteJob, NodeContinuations) {
  // Node (1, 1) of a 3 x 3 grid: east 50 m, north 1500 m at code 4, west 800 m, south closed (code 0).
  TRejilla g{3, 3};
  int32_t const centro = g.Id(1, 1);
  g.define = [&](int32_t desde, int32_t hasta, TEnlaceRejilla& e) {
    if (desde != centro) return;
    if (hasta == g.Id(2, 1)) e.arista.longitud = 50;
    if (hasta == g.Id(1, 2)) e.arista.longitud = 1500, e.arista.velocidad = 4;
    if (hasta == g.Id(0, 1)) e.arista.longitud = 800;
    if (hasta == g.Id(1, 0)) e.arista.velocidad = 0;
  };
  red_rejilla::TRedLeidaDe<TRedNombrada> l;
  ASSERT_TRUE(l.Lee(g.Red(), "continuaciones.bin")) << l.error.c_str();
  for (bool todas : {false, true}) {
    VectorP<TAlternativaRuta> lista(8, 8, true);
    int32_t const n = l.motor.Node_Continuations(&l.red, centro, lista, todas);
    ASSERT_EQ(n, todas ? 4 : 3);
    ASSERT_EQ(lista.Count(), n);
    std::vector<int32_t> const finales = {g.Id(2, 1), g.Id(1, 2), g.Id(0, 1), g.Id(1, 0)};
    std::vector<std::string> const km = {"0.050", "1.5", "0.80", "0.10"};
    std::vector<int32_t> const kmh = {50, 20, 50, 0};
    for (int32_t i = 0; i < n; ++i) {
      TAlternativaRuta const& a = lista[i];
      SCOPED_TRACE(a.descripcion.c_str());
      EXPECT_EQ(a.nodo_final, finales[static_cast<size_t>(i)]);
      std::string const nombre = a.etiqueta.c_str();
      EXPECT_EQ(nombre.rfind("Calle ", 0), 0u);
      EXPECT_EQ(std::string(a.descripcion.c_str()), std::to_string(i + 1) + ": (" + km[static_cast<size_t>(i)] + " Km) " +
                                                        nombre + "  (" + std::to_string(kmh[static_cast<size_t>(i)]) + "Km/h)");
      ASSERT_EQ(a.geometria.puntos.Count(), 2);
      EXPECT_TRUE(a.geometria.puntos[1].Same_Position(a.punto_final));
    }
  }
}

double Largo(TRuta const& r) {
  double c = 0;
  for (int32_t i = 0; r.On_Road() != nullptr && i < r.On_Road()->Count(); ++i) c += r.On_Road()->Point(i)->longitud;
  return c;
}

// Old routes on the Andorra map (main-road form: a waypoint per node) and a start about 300 m off
// each: the new route keeps inside the drawn boxes outside the ends' boxes and is never shorter than
// the route searched without corridor.
TEST(RouteJob, AndorraSearchInsideTheCorridor) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const fichero = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(fichero.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  ASSERT_NE(mapa.redes, nullptr);
  TRedMapa& red = *mapa.redes->Select_Network(false);
  TRoutingEngine motor(nullptr);
  motor.Start_Network = motor.End_Network = &red;
  motor.Multi_Network = 0;
  TPerfilRuta perfil;
  perfil.Params_Shortest_Route = 31;
  perfil.Algorithm_Shortest_Route = 0;
  perfil.Vehicle_Type = 2;
  std::mt19937 azar(1229);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  double const r2 = 0.0008952465141192079;
  int32_t comparadas = 0, fuera_de_cajas = 0;
  for (int32_t intento = 0; intento < 400 && comparadas < 4; ++intento) {
    TPuntoCoord a, b, c;
    if (!red.Node_Coordinate(nodo(azar), a) || !red.Node_Coordinate(nodo(azar), b)) continue;
    double const d = a.Distance(b, 1);
    if (d < 4000 || d > 9000) continue;
    // A node 250 to 400 m from the old start.
    bool hallado = false;
    for (int32_t k = 0; k < 3000 && !hallado; ++k) {
      if (!red.Node_Coordinate(nodo(azar), c)) continue;
      double const e = a.Distance(c, 1);
      hallado = e > 250 && e < 400;
    }
    if (!hallado) continue;
    TCalculo vieja;
    vieja.p.Mode = 2;
    Calcula(motor, vieja, a, b, r2, nullptr, perfil);
    if (!vieja.ok || vieja.ruta.Numero() < 10) continue;
    TCalculo libre, dentro;
    Calcula(motor, libre, c, b, r2, nullptr, perfil);
    Calcula(motor, dentro, c, b, r2, &vieja.ruta, perfil);
    if (!libre.ok) continue;
    ASSERT_TRUE(dentro.ok) << dentro.p.Error.c_str();
    ++comparadas;
    EXPECT_GE(Largo(dentro.ruta) + 1.0, Largo(libre.ruta));
    // The boxes as the job drew them, and the ends' boxes of the first pass.
    TCorridorPolyline cp(vieja.ruta, 0.0001);
    TCorridorGrid g(dentro.p.Snapped_Start, dentro.p.Snapped_Goal);
    cp.Draw(g);
    double const rs = (2000.0 + 2.0 * dentro.p.Snapped_Start.Distance(cp.puntos[0], 2)) * 8.9932155e-6;
    double const rg = (2000.0 + 2.0 * dentro.p.Snapped_Goal.Distance(cp.puntos[cp.puntos.Count() - 1], 2)) * 8.9932155e-6;
    TRutaOnRoad const& o = *dentro.ruta.On_Road();
    for (int32_t i = 0; i < o.Count(); ++i) {
      TPuntoCoord p;
      ASSERT_TRUE(o.Point(i)->nodo < 0 || motor.Node_Coordinate(o.Point(i)->nodo, p));
      if (o.Point(i)->nodo < 0) continue;
      auto cerca = [&](TPuntoCoord const& q, double r) {
        return std::fabs((p.lon - q.lon) * TPuntoCoord::kGradosPorUnidad) <= r &&
               std::fabs((p.lat - q.lat) * TPuntoCoord::kGradosPorUnidad) <= r;
      };
      if (cerca(dentro.p.Snapped_Start, rs) || cerca(dentro.p.Snapped_Goal, rg)) continue;
      int32_t nivel = 0, distancia = 0;
      ++fuera_de_cajas;
      EXPECT_TRUE(g.Lookup(p, nivel, distancia)) << "node " << o.Point(i)->nodo << " outside the corridor";
    }
  }
  EXPECT_EQ(comparadas, 4);
  EXPECT_GT(fuera_de_cajas, 20);
}

}  // namespace

namespace {

// Two writer networks of one group (identifiers 2 and 3) over the same 3 x 2 grid: network 2's node 2
// crosses into network 3's node 1. Start on network 2 between nodes 2 and 3, goal on network 3
// between its nodes 2 and 3.
TEST(RouteJob, AcrossTwoNetworks) {
  TRejilla g{3, 2};
  TRedW a = g.Red();
  a.nodos[2].enlaces.push_back(red_prueba::E(0, 0, 0xFFFF, true));
  a.cruces = {{2, 3, 1}};
  TLeida la, lb;
  ASSERT_TRUE(la.Lee(a, "cruce_ja.bin")) << la.error.c_str();
  ASSERT_TRUE(lb.Lee(g.Red(), "cruce_jb.bin")) << lb.error.c_str();
  la.red.id_red = 2;
  lb.red.id_red = 3;
  TRoutingEngine& m = la.motor;
  m.Select_Networks(0, &la.red, &lb.red);
  TCalculo k;
  Calcula(m, k, P(1.5015, 42.50001), P(1.5017, 42.50001), 1.6e-7, nullptr, Coche());
  ASSERT_TRUE(k.ok) << k.p.Error.c_str();
  EXPECT_EQ(Nodos(k.ruta), (std::vector<int32_t>{TRoutingEngine::kNodoInicio, 2 | (2 << 25), 1 | (3 << 25),
                                                 2 | (3 << 25), TRoutingEngine::kNodoObjetivo}));
  // Identifier 1 is the start network's; a network of identifier 64 has no entry.
  int32_t n = 5 | (1 << 25);
  EXPECT_EQ(m.Network_Of(n), &la.red);
  EXPECT_EQ(n, 5);
  lb.red.id_red = 64;
  m.Select_Networks(0, &la.red, &lb.red);
  for (int32_t i = 0; i < TRoutingEngine::kEntradasTabla; ++i) EXPECT_NE(m.Network_In_Table(i), &lb.red) << i;
}

}  // namespace

namespace {

// A preset link hit whose end nodes the network does not hold joins nothing and finds no route.
TEST(RouteJob, PresetWithUnknownEnds) {
  TRejilla g{3, 2};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "desconocidos.bin")) << l.error.c_str();
  TNetworkHit a, b;
  a.red = b.red = &l.red;
  a.segundo_id = b.segundo_id = 5;
  a.tercer_id = 900, a.cuarto_id = 901, a.posicion = P(1.5003, 42.50001);
  b.tercer_id = 902, b.cuarto_id = 903, b.posicion = P(1.5013, 42.50001);
  int32_t s = -1, t = -1;
  l.motor.Setup_Virtual_Nodes(s, a, -1.0f, t, b);
  EXPECT_EQ(l.motor.Virtual_Edge_Count(), 4);
  TVistaNodo v;
  ASSERT_TRUE(l.motor.Open_Node(s, v));
  EXPECT_FALSE(TRedMapa::Link_Usable(v.registro, 0));
  EXPECT_FALSE(TRedMapa::Link_Usable(v.registro, 1));
  l.motor.Reset_Virtual_Nodes();
  TCalculo k;
  k.p.Start_Hit = a;
  k.p.Goal_Hit = b;
  Calcula(l, k, P(1.5003, 42.5001), P(1.5013, 42.5001));
  EXPECT_FALSE(k.ok);
  EXPECT_STREQ(k.p.Error.c_str(), TIdiomaDefGPS::Texto('R', 157).c_str());
}

}  // namespace

namespace {

// A search square far wider than the network (as the main-road route's 0.1 squared degrees over a
// small country): no corner lies in a block, the block under the position is searched.
TEST(RouteJob, SnapWithASquareWiderThanTheNetwork) {
  TRejilla g{3, 2};
  TLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "ancho.bin")) << l.error.c_str();
  double radio2 = 0.1;
  int32_t nodo = -1;
  TLinkHit hit;
  ASSERT_TRUE(l.red.Find_Nearest_Link(P(1.5003, 42.50001), radio2, false, nodo, hit));
  EXPECT_EQ(nodo, -1);
  EXPECT_GE(hit.id_carretera, 1000);
  TCalculo k;
  Calcula(l, k, P(1.5003, 42.50001), P(1.5017, 42.501), 0.1);
  ASSERT_TRUE(k.ok) << k.p.Error.c_str();
  EXPECT_EQ(Nodos(k.ruta).front(), TRoutingEngine::kNodoInicio);
}

}  // namespace
