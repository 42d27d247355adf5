// The nearest-link search of a vector map's own network, through the map's road shapes.

#include <gtest/gtest.h>

#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/navigation/red_prueba.h"
#include "tests/support/datums_programa.h"
#include "tests/vectormaps/mapa_calles.h"

namespace {

using calles::Linea;

TEST(RedMpvf, NearestLinkThroughTheMapsRoads) {
  quorv_test::Carga_Datums_Del_Programa();
  // Road 88 across the middle row, its shape bending at the centre cell's vertex.
  calles::Nivel n;
  n.celdas.resize(9);
  n.celdas[3] = {Linea(40, {{100, 2000}, {4093, 2100}}, 88, "AVINGUDA")};
  n.celdas[4] = {Linea(40, {{2, 2100}, {2000, 2300}, {4093, 2200}}, 88, "AVINGUDA")};
  n.celdas[5] = {Linea(40, {{2, 2200}, {3000, 2000}}, 88, "AVINGUDA")};
  // The map is only needed for its positions before the network is made.
  calles::Mapa sin_red({n}, "sin_red.vmap");
  TPuntoCoord const a = sin_red.En(1, 0, 100, 2000), b = sin_red.En(1, 2, 3000, 2000);
  // The road's two ends as nodes, and two nodes without links that widen the block around them.
  TRedW red;
  auto nodo = [](TPuntoCoord const& p, std::vector<TRedEnlaceW> enlaces) {
    TRedNodoW nd;
    nd.x = p.lon;
    nd.y = p.lat;
    nd.compacto = true;
    nd.enlaces = std::move(enlaces);
    return nd;
  };
  TPuntoCoord lejos1 = a, lejos2 = b;
  lejos1.lon -= red_prueba::U(0.015);
  lejos1.lat -= red_prueba::U(0.015);
  lejos2.lon += red_prueba::U(0.015);
  lejos2.lat += red_prueba::U(0.015);
  red.nodos = {nodo(a, {red_prueba::E(1, 0)}), nodo(b, {red_prueba::E(0, 0)}), nodo(lejos1, {}), nodo(lejos2, {})};
  TRedBloqueW bloque;
  bloque.ultimo = 3;
  bloque.aristas = {red_prueba::A(10, 88, a.Distance(b, 1) + 20)};
  red.bloques = {bloque};
  TRedStream s = red_prueba::Flujo({red});
  calles::Mapa m({n}, "con_red.vmap", nullptr, &s);
  TRedMapa& r = *m.mapa->redes->primera;
  ASSERT_NE(dynamic_cast<TRedMapaMPVF*>(&r), nullptr);
  ASSERT_TRUE(r.Is_Loaded());
  ASSERT_TRUE(m.mapa->Has_Road_Network());
  // Beside the road about 400 m from either node: the link hit, found through the map's shape.
  TPuntoCoord const p = m.En(1, 1, 1500, 2260);
  double radio2 = 1e-4;
  int32_t nodo_hallado = -1;
  TLinkHit hit;
  ASSERT_TRUE(r.Find_Nearest_Link(p, radio2, false, nodo_hallado, hit));
  EXPECT_EQ(nodo_hallado, -1);
  EXPECT_EQ(hit.id_carretera, 88);
  EXPECT_TRUE((hit.nodo_origen == 0 && hit.nodo_destino == 1) || (hit.nodo_origen == 1 && hit.nodo_destino == 0));
  EXPECT_LT(radio2, 1e-4);
  // The snapped point lies on the shape's segment in the centre cell, a few metres from the position.
  EXPECT_LT(hit.punto.Distance(p, 1), 5.0);
  EXPECT_GE(hit.posicion_forma, 0.0f);
  // On a node: the node, without a link pass.
  TPuntoCoord en_nodo;
  ASSERT_TRUE(r.Node_Coordinate(1, en_nodo));
  radio2 = 1e-4;
  nodo_hallado = -1;
  ASSERT_TRUE(r.Find_Nearest_Link(en_nodo, radio2, false, nodo_hallado, hit));
  EXPECT_EQ(nodo_hallado, 1);
  EXPECT_EQ(hit.id_carretera, -1);
  // Both ends of the road, and its attribute near the position.
  int32_t i0 = -1, i1 = -1;
  ASSERT_TRUE(r.Link_End_Nodes(88, i0, i1));
  EXPECT_EQ(i0, 0);
  EXPECT_EQ(i1, 1);
}

}  // namespace
