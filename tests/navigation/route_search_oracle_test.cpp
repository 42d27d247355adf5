// The route search against Boost.Graph's Dijkstra on the same graph: the Andorra sample map's network
// and writer grids, seeded node pairs, both cost models, a mask that allows every class.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/base/string_nom_fitx.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_search.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/grafo_red.h"
#include "tests/navigation/red_rejilla.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"

namespace {

// Every class and toll allowed, speed code 0 forbidden; a car.
TPerfilRuta Perfil(int32_t modelo) {
  TPerfilRuta p;
  p.Params_Shortest_Route = 31;
  p.Algorithm_Shortest_Route = modelo;
  p.Vehicle_Type = 2;
  return p;
}

// The search's cost to the goal and its path, -1 when not reached.
int64_t Busca(TRoutingEngine& motor, int32_t a, int32_t b, int32_t modelo, TRutaOnRoad& datos) {
  TRouteJob job(motor, Perfil(modelo));
  motor.Release_Closure();
  TRouteSearch s(motor, job.Max_Speed_Code, job.Profile);
  s.Init(a, b, -1.0f, nullptr, nullptr, 1.39f, 0);
  if (a == b) return 0;
  for (;;) {
    int32_t id = s.Step();
    if (id == -1) return -1;
    if (id == b) {
      s.Build_Path(b, datos, job.Max_Speed);
      return static_cast<int64_t>(s.Find_Node(b)->coste);
    }
  }
}

// The path's own links: the lengths (shortest) or the lengths over the speed codes (fastest).
int64_t Suma(TRutaOnRoad const& datos, int32_t modelo) {
  int64_t t = 0;
  for (int32_t i = 0; i + 1 < datos.Count(); ++i) {
    TPuntRutaOnRoad const* p = datos.Point(i);
    int64_t const largo = static_cast<int64_t>(p->longitud);
    int64_t const codigo = std::lround(p->velocidad / 0.2777778 / 5.0);
    t += modelo == 1 ? std::max<int64_t>(1, codigo > 0 ? largo / codigo : largo) : largo;
  }
  return t;
}

void Compara(TRoutingEngine& motor, TRedMapa& red, uint32_t semilla, int32_t pares) {
  std::mt19937 azar(semilla);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  for (int32_t modelo : {1, 0}) {
    grafo_red::TGrafoRed grafo(motor, red, modelo, 32);
    ASSERT_GT(grafo.Links(), 0u);
    int32_t alcanzados = 0;
    for (int32_t i = 0; i < pares; ++i) {
      int32_t const a = nodo(azar), b = nodo(azar);
      TRutaOnRoad datos;
      int64_t const nuestro = Busca(motor, a, b, modelo, datos);
      int64_t const boost_coste = grafo.Coste(a, b);
      EXPECT_EQ(nuestro, boost_coste) << "model " << modelo << " from " << a << " to " << b;
      if (nuestro > 0) {
        ++alcanzados;
        EXPECT_EQ(Suma(datos, modelo), nuestro) << "model " << modelo << " from " << a << " to " << b;
      }
    }
    EXPECT_GT(alcanzados, pares / 2);
  }
}

TEST(RouteSearchOracle, WriterGridsAgainstBoostGraph) {
  // Lengths and speeds that vary link by link, a forbidden turn here and there, a few one-way links.
  red_rejilla::TRejilla g{14, 12};
  g.define = [&](int32_t desde, int32_t hasta, red_rejilla::TEnlaceRejilla& e) {
    uint32_t h = static_cast<uint32_t>(desde * 7919 + hasta * 104729);
    e.arista.longitud = 40 + h % 400;
    e.arista.velocidad = static_cast<int32_t>(1 + (h >> 4) % 31);
    if ((h >> 9) % 11 == 0) e.arista.velocidad = 0;
    if ((h >> 12) % 7 == 0) e.mascara = static_cast<uint16_t>(0xFFFF & ~(3u << (2 * ((h >> 15) % 4))));
  };
  red_rejilla::TRedLeida l;
  ASSERT_TRUE(l.Lee(g.Red(), "oraculo.bin")) << l.error.c_str();
  Compara(l.motor, l.red, 7, 40);
}

TEST(RouteSearchOracle, AndorraAgainstBoostGraph) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  ASSERT_NE(mapa.redes, nullptr);
  TRedMapa& red = *mapa.redes->Select_Network(false);
  ASSERT_TRUE(red.Is_Loaded());
  TRoutingEngine motor(nullptr);
  motor.Start_Network = motor.End_Network = &red;
  motor.Multi_Network = 0;
  Compara(motor, red, 20261229u, 30);
}

// Seeded link hits on the Andorra roads joined to the graph by the engine's virtual end nodes: the
// search between them costs what Dijkstra finds on the link graph with the two virtual nodes added.
TEST(RouteSearchOracle, AndorraVirtualEndsAgainstBoostGraph) {
  quorv_test::Carga_Datums_Del_Programa();
  std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
  TMapaVectorialFast mapa(nullptr);
  DString error;
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(nombre.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  TRedMapa& red = *mapa.redes->Select_Network(false);
  TRoutingEngine motor(nullptr);
  motor.Start_Network = motor.End_Network = &red;
  motor.Multi_Network = 0;
  std::mt19937 azar(777u);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  // A hit in the middle of a seeded node's link, as the nearest-link search fills it.
  auto extremo = [&](TNetworkHit& h) {
    for (int32_t intento = 0; intento < 500; ++intento) {
      int32_t const n = nodo(azar);
      TVistaNodo v;
      if (!motor.Open_Node(n, v) || v.aristas == nullptr || v.enlaces == 0) continue;
      int32_t const k = static_cast<int32_t>(azar() % static_cast<uint32_t>(v.enlaces));
      int32_t const t = motor.Link_Target(v, k);
      TPuntoCoord p, q;
      if (t <= 0 || !motor.Node_Coordinate(n, p) || !motor.Node_Coordinate(t, q)) continue;
      h = TNetworkHit();
      h.red = &red;
      h.segundo_id = TRedMapa::Edge_Road_Id(TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k)));
      h.tercer_id = n;
      h.cuarto_id = t;
      h.posicion.Interpolate(p, q, 0.5f);
      return true;
    }
    return false;
  };
  int32_t alcanzados = 0;
  for (int32_t i = 0; i < 12; ++i) {
    TNetworkHit a, b;
    ASSERT_TRUE(extremo(a) && extremo(b)) << "no position beside a link";
    if (a.segundo_id == b.segundo_id) continue;
    int32_t const modelo = i % 2;
    int32_t s = -1, t = -1;
    motor.Setup_Virtual_Nodes(s, a, -1.0f, t, b);
    grafo_red::TGrafoRed grafo(motor, red, modelo, 32, true);
    TRutaOnRoad datos;
    int64_t const nuestro = Busca(motor, s, t, modelo, datos);
    EXPECT_EQ(nuestro, grafo.Coste(s, t)) << "model " << modelo << " pair " << i;
    if (nuestro > 0) {
      ++alcanzados;
      EXPECT_EQ(Suma(datos, modelo), nuestro) << "pair " << i;
      EXPECT_EQ(datos.Point(0)->nodo, TRoutingEngine::kNodoInicio);
      EXPECT_EQ(datos.Point(datos.Count() - 1)->nodo, TRoutingEngine::kNodoObjetivo);
    }
    motor.Reset_Virtual_Nodes();
  }
  EXPECT_GE(alcanzados, 8);
}

}  // namespace
