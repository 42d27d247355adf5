/*
 * Checks how loose pieces are chained into one polyline, and how vertices and nearest points are
 * found along a road's polyline, without loading any map. Shapes are written as integer grid steps
 * that P and Linea turn into coordinates; Pasos turns a chained result back into steps, so it can
 * be compared exactly with a literal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/chain_polylines.h"
#include "engine/navigation/red_mapa.h"

namespace {

// Points on a 0.001 degree grid, from integer steps.
TPuntoCoord P(int x, int y) {
  // P(2, 1) is longitude 1.502, latitude 42.501.
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(1.5 + x * 0.001, 42.5 + y * 0.001));
  return p;
}

// Allocated with new and handed to the caller, which puts it in a unique_ptr or in the vector of
// pieces.
TPolilineaCoords* Linea(std::vector<std::pair<int, int>> const& v) {
  auto* l = new TPolilineaCoords();
  for (auto const& [x, y] : v) l->puntos.New_Item() = P(x, y);
  return l;
}

std::vector<std::pair<int, int>> Pasos(TPolilineaCoords const& l) {
  std::vector<std::pair<int, int>> r;
  for (int32_t i = 0; i < l.puntos.Count(); ++i) {
    TPuntoGrados g;
    l.puntos[i].Get_Grados(g);
    // Rounding to the nearest step absorbs the conversion error as long as it stays under half a
    // step, 0.0005 degrees.
    r.emplace_back(static_cast<int>(std::lround((g.lon - 1.5) / 0.001)), static_cast<int>(std::lround((g.lat - 42.5) / 0.001)));
  }
  return r;
}

using V = std::vector<std::pair<int, int>>;

}  // namespace

TEST(ChainPolylinesTest, EachEndJoinsTheRightWay) {
  struct Caso {
    char const* que;
    V pieza;
    V esperado;
  };
  V const cadena = {{0, 0}, {1, 0}, {2, 0}};
  // Each name gives the end of the chain first, then the point of the piece that meets it. A
  // shared point appears once in the result; across a gap, as from 2 to 4, both ends are kept.
  std::vector<Caso> const casos = {
      {"start to first: turned, in front", {{0, 0}, {-1, 1}}, {{-1, 1}, {0, 0}, {1, 0}, {2, 0}}},
      {"start to last: in front", {{-1, 1}, {0, 0}}, {{-1, 1}, {0, 0}, {1, 0}, {2, 0}}},
      {"end to last: turned, appended", {{3, 1}, {2, 0}}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"end to first: appended", {{2, 0}, {3, 1}}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
      {"a gap is bridged", {{4, 0}, {5, 0}}, {{0, 0}, {1, 0}, {2, 0}, {4, 0}, {5, 0}}},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.que);
    VectorP<TPolilineaCoords> piezas(2, 2, true);
    piezas.Insert(Linea(cadena));
    piezas.Insert(Linea(k.pieza));
    EXPECT_EQ(ChainPolylines(piezas), 0);
    // The chain is built in the first piece, and the vector still holds both afterwards.
    EXPECT_EQ(Pasos(piezas[0]), k.esperado);
    EXPECT_EQ(piezas.Count(), 2);
  }
}

TEST(ChainPolylinesTest, NearestPieceFirstWhateverTheOrder) {
  // The chain grows from 2-3 at both ends. Joining in the order of insertion would put 6-5 next to
  // 3 and leave a jump, so the nearer pieces have to go first and 6-5 last, turned round.
  VectorP<TPolilineaCoords> piezas(4, 4, true);
  piezas.Insert(Linea({{2, 0}, {3, 0}}));
  piezas.Insert(Linea({{6, 0}, {5, 0}}));
  piezas.Insert(Linea({{0, 0}, {1, 0}, {2, 0}}));
  piezas.Insert(Linea({{3, 0}, {4, 0}, {5, 0}}));
  ChainPolylines(piezas);
  EXPECT_EQ(Pasos(piezas[0]), (V{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}));
}

TEST(RoadPolylineTest, NearestPolylinePointsAndNearestOnPolyline) {
  TRedMapa red(true);
  std::unique_ptr<TPolilineaCoords> l(Linea({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  int32_t a = -1, b = -1;
  bool invertido = true;
  // The indices come out in the order of the polyline, not of travel; invertido tells that travel
  // runs from the higher to the lower. It starts as true here so that the false must have been
  // written by the call.
  ASSERT_TRUE(red.Nearest_Polyline_Points(*l, P(1, 0), P(3, 0), a, b, invertido));
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 3));
  EXPECT_FALSE(invertido);
  ASSERT_TRUE(red.Nearest_Polyline_Points(*l, P(3, 0), P(1, 0), a, b, invertido));
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(1, 3));
  EXPECT_TRUE(invertido);
  // An end off every vertex takes the vertex of its segment towards the other end.
  TPuntoCoord entre;
  // Halfway between vertices 2 and 3 and slightly north of the line. Coming from 0 it gives vertex
  // 2, going on to 4 it gives vertex 3.
  entre.Set_Grados(TPuntoGrados(1.5 + 2.5 * 0.001, 42.5 + 0.0001));
  ASSERT_TRUE(red.Nearest_Polyline_Points(*l, P(0, 0), entre, a, b, invertido));
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 2));
  ASSERT_TRUE(red.Nearest_Polyline_Points(*l, entre, P(4, 0), a, b, invertido));
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(3, 4));
  EXPECT_FALSE(invertido);
  EXPECT_FALSE(red.Nearest_Polyline_Points(*l, entre, entre, a, b, invertido));
  TPolilineaCoords vacia;
  EXPECT_FALSE(red.Nearest_Polyline_Points(vacia, P(0, 0), P(1, 0), a, b, invertido));

  double d = std::numeric_limits<double>::max(), indice = -1;
  TPuntoCoord punto;
  ASSERT_TRUE(TRedMapa::Nearest_On_Polyline(*l, 0, 4, entre, d, punto, indice));
  // The index is fractional: 2.5 is halfway along the segment from 2 to 3.
  EXPECT_NEAR(indice, 2.5, 1e-6);
  // The distance is in squared degrees: 0.0001 squared is 1e-8.
  EXPECT_NEAR(d, 1e-8, 1e-10);
  TPuntoCoord sobre;
  sobre.Set_Grados(TPuntoGrados(1.5 + 2.5 * 0.001, 42.5));
  EXPECT_LT(punto.Distance(sobre, 1), 0.05);
  // Only the stretch asked, and only when nearer than the best given.
  double d2 = std::numeric_limits<double>::max();
  ASSERT_TRUE(TRedMapa::Nearest_On_Polyline(*l, 0, 1, entre, d2, punto, indice));
  // Limited to the stretch from 0 to 1, the nearest place is its end, vertex 1.
  EXPECT_NEAR(indice, 1.0, 1e-9);
  // Smaller than the 1e-8 found above, so nothing improves on it and the best given stays
  // untouched.
  double tope = 1e-12;
  EXPECT_FALSE(TRedMapa::Nearest_On_Polyline(*l, 0, 4, entre, tope, punto, indice));
  EXPECT_EQ(tope, 1e-12);
}

TEST(RoadPolylineTest, RoadAttributeWaitsForTheNetworksBlocks) {
  TRedMapa red(true);
  int32_t valor = 7;
  // No map has been opened for this network, so the query answers false.
  EXPECT_FALSE(red.Road_Attribute_Near(5, P(0, 0), valor));
}
