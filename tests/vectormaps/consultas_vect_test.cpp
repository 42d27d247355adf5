/*
 * Checks the queries a vector map answers about a position: nearest feature in a cell, hit test,
 * hint text, reverse geocoding, road geometry, snapping and points of interest. Tests build a
 * small map from hand-written cells, place a query at grid coordinates of one cell, and compare
 * the answer with the index or id given to that feature. Feature order inside a cell therefore
 * matters, since results are often indices into it. Cached state matters too: hit tests and hints
 * answer from cells already read, and a cell's direction table stays once made, so some checks
 * depend on the calls before them.
 */
#include "engine/vectormaps/consultas_vect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/support/datums_programa.h"
#include "tests/vectormaps/mapa_calles.h"

using calles::Linea;
using calles::Punto;

namespace {

constexpr double kPi = 3.14159265358979323846;

class ConsultasVectTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};
using ConsultasVectThreads = ConsultasVectTest;

// The search at grid point (gx, gy) of the centre cell.
TBusquedaCercana En_Rejilla(TDibVect const& c, double gx, double gy) {
  // The radius of 75 is above the limit of 2 under which the search substitutes its default, so it
  // is used as given. Callers set the point, road and heading fields themselves when a case
  // depends on them.
  TBusquedaCercana b;
  c.Grid_To_Frame(gx, gy, b.x, b.y);
  b.radio = 75;
  b.escala = 10;
  return b;
}

// A network double: answers the road attribute it was told, and remembers what it was asked.
class TRedDoble : public TRedMapaMPVF {
 public:
  explicit TRedDoble(TMapaVectorialFast* m) : TRedMapaMPVF(m, true) {}
  // Records the id and position before answering, so the test can tell whether the caller passed
  // them on unchanged. The fixed 2 differs from the -1 the test starts with, which shows the
  // answer came through here.
  bool Road_Attribute_Near(int32_t id, TPuntoCoord const& p, int32_t& valor) override {
    pedido = id;
    posicion = p;
    valor = 2;
    return true;
  }
  // Stays -1 until the network is asked, so a call that never arrives cannot be mistaken for a
  // road id.
  int32_t pedido = -1;
  TPuntoCoord posicion;
};

}  // namespace

TEST_F(ConsultasVectTest, NearestFeatureTable) {
  int const x = 2000, y = 2000;
  // The centre cell spans 4093 grid steps over 300 m, about 13.64 steps per metre: 1 m rounds to
  // 14, 3 m to 41 and 4 m to 55.
  int const m1 = 14, m3 = 41, m4 = 55;  // 1, 3 and 4 metres in grid units
  struct Caso {
    char const* que;
    std::vector<TCeldaFeature> features;
    bool solo_carreteras;
    double rumbo;
    int esperado;
  };
  // This road passes 20 steps west of the query and the next one 27 steps north, so by distance
  // alone the north-south road wins. The heading cases expect the farther road, which shows
  // direction can outweigh a small difference in distance.
  TCeldaFeature calle_ns = Linea(41, {{x - 20, 1000}, {x - 20, 3000}}, 5);
  TCeldaFeature calle_eo = Linea(41, {{1000, y + 27}, {3000, y + 27}}, 6);
  TCeldaFeature calle_eo_unica = calle_eo;
  // The road is drawn from west to east, so one-way means eastbound. A westward heading of 3 * pi
  // / 2 then rules it out, while the two-way copy still matches.
  calle_eo_unica.sentido_unico = true;
  // The last value of each row is the expected index in that row's feature list, -1 for no hit;
  // reordering the features changes it. The first two rows bracket the preference for points: with
  // a road 1 m away, a point at 3 m still wins and one at 4 m loses.
  std::vector<Caso> const casos = {
      {"point 3 m, road 1 m", {Punto(50, x + m3, y), Linea(41, {{1000, y + m1}, {3000, y + m1}}, 7)}, false, 0, 0},
      {"point 4 m, road 1 m", {Punto(50, x + m4, y), Linea(41, {{1000, y + m1}, {3000, y + m1}}, 7)}, false, 0, 1},
      {"hidden layer", {Linea(42, {{1000, y + m1}, {3000, y + m1}}, 7)}, false, 0, -1},
      {"hidden layer, roads only", {Linea(42, {{1000, y + m1}, {3000, y + m1}}, 7)}, true, 0, 0},
      {"nearer crossing road", {calle_eo, calle_ns}, true, 0, 1},
      {"road along the heading", {calle_eo, calle_ns}, true, kPi / 2, 0},
      {"two-way road against the heading", {calle_eo, calle_ns}, true, 3 * kPi / 2, 0},
      {"one-way road against the heading", {calle_eo_unica, calle_ns}, true, 3 * kPi / 2, 1},
      {"roads only skips points", {Punto(50, x + 2, y)}, true, 0, -1},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.que);
    calles::Mapa m({calles::Centro(k.features)}, "cercano.vmap");
    TBlockerCelda pin;
    TDibVect* c = m.Celda(1, 1, pin);
    ASSERT_NE(c, nullptr);
    TBusquedaCercana b = En_Rejilla(*c, x, y);
    b.solo_carreteras = k.solo_carreteras;
    // Points are switched off together with the roads-only search, so the last case misses
    // although its point is just 2 steps away.
    b.puntos = !k.solo_carreteras;
    b.rumbo = k.rumbo;
    // Return value and index have to agree: a miss returns false and leaves the index at -1.
    EXPECT_EQ(Nearest_Feature_In_Cell(*c, b), k.esperado >= 0);
    EXPECT_EQ(b.feature, k.esperado);
  }
}

TEST_F(ConsultasVectTest, WideCellsMeasureBothAxesInTheSameUnits) {
  // Level 1 has cells of 900 x 300 m: a grid step east is three times a step north.
  calles::Nivel ancha;
  ancha.columnas = 1;
  ancha.filas = 3;
  // 20 m north is 272 steps (20 * 4091 / 300) and 30 m east is 136 steps (30 * 4091 / 900). In raw
  // grid steps the eastern road looks nearer, so the test fails if the search forgets to scale the
  // axes.
  int const norte20 = 2000 + static_cast<int>(20 * 4091 / 300.0), este30 = 2000 + static_cast<int>(30 * 4091 / 900.0);
  // The third line climbs 1364 steps while moving 455 east, about 100 m on each axis. It ends far
  // enough from the query point not to compete with the other two roads.
  ancha.celdas = {{}, {Linea(41, {{1000, norte20}, {3000, norte20}}, 5), Linea(41, {{este30, 1000}, {este30, 3000}}, 6),
                       Linea(41, {{1000, 1000}, {1455, 2364}}, 7)},
                  {}};
  calles::Mapa m({calles::Centro({}), ancha}, "ancha.vmap");
  TBlockerCelda pin;
  TDibVect* c = m.Celda(1, 0, pin, 1);
  ASSERT_NE(c, nullptr);
  EXPECT_NEAR(Grid_Aspect(*c), 3.0, 1e-9);
  TBusquedaCercana b = En_Rejilla(*c, 2000, 2000);
  b.solo_carreteras = true;
  b.puntos = false;
  ASSERT_TRUE(Nearest_Feature_In_Cell(*c, b));
  EXPECT_EQ(b.feature, 0) << "the road 20 m north, not the one 30 m east";
  // 100 m east and 100 m north is 45 degrees on the ground, whatever the grid steps.
  uint8_t const* t = Direction_Table(*c);
  ASSERT_NE(t, nullptr);
  // The table stores headings in units of two degrees, rounded down: 45 / 2 gives 22. Taken from
  // unscaled grid steps the angle would be about 18 degrees and the entry 9.
  EXPECT_EQ(t[c->features[2].primer_punto], 22);
}

TEST_F(ConsultasVectTest, RadiusBelowTwoIsSeventyFiveAndLimitsTheSearch) {
  // The road lies 980 steps north, about 71.8 m: inside a radius of 75 and outside one of 50.
  calles::Mapa m({calles::Centro({Linea(41, {{1000, 2000 + 70 * 14}, {3000, 2000 + 70 * 14}}, 7)})}, "radio.vmap");
  TBlockerCelda pin;
  TDibVect* c = m.Celda(1, 1, pin);
  ASSERT_NE(c, nullptr);
  EXPECT_DOUBLE_EQ(Grid_Radius(*c, 1.5), Grid_Radius(*c, 75));
  EXPECT_NEAR(Grid_Radius(*c, 75), 75 * 4093 / 300.0, 1e-6);
  // 0.5 and 1.9 find the road because they are replaced by 75; taken literally they would miss it.
  // Only 50 is a real radius too short to reach it.
  for (double radio : {0.5, 1.9, 75.0, 50.0}) {
    TBusquedaCercana b = En_Rejilla(*c, 2000, 2000);
    b.radio = radio;
    EXPECT_EQ(Nearest_Feature_In_Cell(*c, b), radio != 50.0) << radio;
  }
}

TEST_F(ConsultasVectTest, DirectionTableBytes) {
  // Six points make five segments, one per heading under test. The second feature repeats them
  // with the reversed flag, so its entries differ by 180 degrees.
  std::vector<std::pair<int, int>> const puntos = {{1000, 1000}, {1000, 1100}, {1100, 1100},
                                                   {1100, 1000}, {1000, 1000}, {900, 1100}};
  TCeldaFeature inversa = Linea(41, puntos, 8);
  inversa.inverso = true;
  calles::Mapa m({calles::Centro({Linea(41, puntos, 7), inversa})}, "direcciones.vmap");
  TBlockerCelda pin;
  TDibVect* c = m.Celda(1, 1, pin);
  ASSERT_NE(c, nullptr);
  uint8_t const* t = Direction_Table(*c);
  ASSERT_NE(t, nullptr);
  // A second call returns the same pointer: the table is built once per cell and then reused.
  EXPECT_EQ(Direction_Table(*c), t);
  int32_t const a = c->features[0].primer_punto, b = c->features[1].primer_punto;
  // North, east, south, west and north-west (315 degrees).
  std::vector<int> const directa = {0, 45, 90, 135, 157};
  // Half of each heading turned by 180 degrees: north becomes 180 and is stored as 90, and 315
  // becomes 135 and is stored as 67.
  std::vector<int> const invertida = {90, 135, 0, 45, 67};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(t[a + k], directa[static_cast<size_t>(k)]) << k;
    EXPECT_EQ(t[b + k], invertida[static_cast<size_t>(k)]) << k;
  }
  // The arguments are the east and north steps. The function itself keeps full precision; rounding
  // happens only when the table is filled.
  EXPECT_NEAR(Segment_Heading(-1, 1), 315.0, 1e-9);
}

TEST_F(ConsultasVectTest, FindFeatureAtOnPaintedCellsAtThePaintersLevel) {
  calles::Nivel fino = calles::Centro({Linea(41, {{1000, 2000}, {3000, 2000}}, 7), Punto(50, 2000, 2010, "Bar")});
  fino.escala = 5;
  calles::Nivel grueso;
  grueso.columnas = grueso.filas = 1;
  grueso.celdas = {{Punto(50, 100, 100), Linea(40, {{1000, 2000}, {3000, 2000}}, 9)}};
  calles::Mapa m({fino, grueso}, "hallar.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TPuntoCoord const p = m.En(1, 1, 2000, 2010);
  TVectorHitQuery q;
  // Nothing has been read yet, so the hit test fails and leaves the query at -1: it looks in
  // cached cells and does not load them.
  EXPECT_FALSE(v.Find_Feature_At(p, q, 20, 2.0f));
  EXPECT_EQ(q.indices[0], -1);
  {
    // Reading the cell puts it in the cache. The pin ends with this block, and the hit test below
    // still finds the cell.
    TBlockerCelda pin;
    ASSERT_NE(m.Celda(1, 1, pin), nullptr);
  }
  ASSERT_TRUE(v.Find_Feature_At(p, q, 20, 2.0f));
  EXPECT_EQ(q.celda, (1 << 16) | 1);
  // The first index is the level and the second the feature within the cell: here the point,
  // placed exactly at the query, hence distance zero.
  EXPECT_EQ(q.indices[0], 0);
  EXPECT_EQ(q.indices[1], 1);
  EXPECT_EQ(q.distancia, 0.0f);
  // Beyond the fine level's limit the coarse level answers, once painted.
  TVectorHitQuery g;
  EXPECT_FALSE(v.Find_Feature_At(p, g, 2000, 200.0f));
  {
    TBlockerCelda pin;
    ASSERT_NE(m.Celda(0, 0, pin, 1), nullptr);
  }
  ASSERT_TRUE(v.Find_Feature_At(p, g, 2000, 200.0f));
  // Level 1 now answers with feature 1, its road; the point listed first in that cell is far from
  // the query.
  EXPECT_EQ(g.indices[0], 1);
  EXPECT_EQ(g.indices[1], 1);
  EXPECT_EQ(g.celda, 0);
}

TEST_F(ConsultasVectTest, HintTexts) {
  calles::Mapa m({calles::Centro({Punto(51, 2100, 2000), Punto(50, 2200, 2000, "Forn"),
                                  Punto(50, 2000, 2000, "Farmacia", "C/ Major", "12")})},
                 "pista.vmap");
  TMapaVectorialFast& v = *m.mapa;
  int32_t const celda = (1 << 16) | 1;
  DString t;
  // The element number packs the level in the low byte and the feature index above it, so this is
  // feature 2 of level 0.
  v.Hint_Elemento(t, 0 | (2 << 8), celda);
  EXPECT_STREQ(t.c_str(), "") << "an uncached cell";
  TBlockerCelda pin;
  ASSERT_NE(m.Celda(1, 1, pin), nullptr);
  v.Hint_Elemento(t, 0 | (2 << 8), celda);
  EXPECT_STREQ(t.c_str(), "Farmacia\r\nC/ Major\r\n12");
  // This point was given no name, so the text has to come from somewhere other than the point
  // itself.
  v.Hint_Elemento(t, 0 | (0 << 8), celda);
  EXPECT_STREQ(t.c_str(), "Bars");
  v.Hint_Elemento(t, 0 | (1 << 8), celda);
  EXPECT_STREQ(t.c_str(), "Forn");
  // Index 9 is past the three features. The text left by the previous call is cleared, not kept.
  v.Hint_Elemento(t, 0 | (9 << 8), celda);
  EXPECT_STREQ(t.c_str(), "");
  v.Hint_Elemento(t, 0, (7 << 16) | 1);
  EXPECT_STREQ(t.c_str(), "");
}

TEST_F(ConsultasVectTest, ReverseGeocodeOnARoad) {
  // The 10 stored as speed comes back below as 13.888..., which is 50 / 3.6. The other road sets
  // no speed and reports -1.
  TCeldaFeature carrer = Linea(41, {{1000, 2000}, {2000, 2000}, {3000, 2000}}, 77, "CARRER MAJOR");
  carrer.velocidad = 10;
  carrer.sentido_unico = true;
  carrer.tunel = true;
  TCeldaFeature lenta = Linea(41, {{1000, 3000}, {3000, 3000}}, 78, "CAMI");
  lenta.sentido_unico = true;
  lenta.inverso = true;
  calles::Mapa m({calles::Centro({carrer, lenta})}, "inversa.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TGeoCode g;
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 1500, 2010), 75, g, 0, 1, 0));
  EXPECT_STREQ(g.calle.c_str(), "CARRER MAJOR");
  EXPECT_EQ(g.id_enlace, 77);
  EXPECT_NEAR(g.velocidad_limite, 13.888888888888889, 1e-9);
  EXPECT_EQ(g.flags_geo[2], 1);
  EXPECT_EQ(g.flags_geo[1], 1);
  // This check has to come before any query with a heading. Once a heading has made the cell's
  // table, later queries with heading 0 read it too, as the ones below do.
  EXPECT_EQ(g.valor_carretera, -1.0f) << "no direction table yet";
  EXPECT_STREQ(g.mapa_origen.c_str(), "inversa.vmap");
  // The returned position is moved onto the road: the query was 10 steps, about 0.7 m, off it.
  EXPECT_LT(g.posicion.Distance(m.En(1, 1, 1500, 2000), 1), 0.1);
  // A heading makes the table: the road runs east.
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 2900, 2010), 75, g, 0, 1, static_cast<float>(kPi / 2)));
  EXPECT_EQ(g.valor_carretera, 90.0f);
  // The last point takes the last segment's heading.
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 3100, 2000), 75, g, 0, 1, 0));
  EXPECT_EQ(g.valor_carretera, 90.0f);
  TGeoCode h;
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 1500, 2990), 75, h, 0, 1, 0));
  EXPECT_EQ(h.id_enlace, 78);
  EXPECT_EQ(h.velocidad_limite, -1.0);
  // The one-way flag carries the direction: 1 along the drawn line, -1 against it. The heading
  // turns as well, from 90 to 270.
  EXPECT_EQ(static_cast<int8_t>(h.flags_geo[2]), -1);
  EXPECT_EQ(h.flags_geo[1], 0);
  EXPECT_EQ(h.valor_carretera, 270.0f);
  // Nothing near and no index.
  EXPECT_FALSE(v.Reverse_Geocode(m.En(1, 1, 2000, 200), 10, h, 16, 1, 0));
}

TEST_F(ConsultasVectTest, ReverseGeocodeOfPoints) {
  calles::Nivel n;
  n.celdas.resize(9);
  // The unnamed point and the road are both nearer to the query than "Bar Nord", yet the search
  // expects the named one.
  n.celdas[4] = {Punto(51, 2100, 2000, "Bar Nord"), Punto(50, 2050, 2000), Linea(41, {{1000, 2000}, {3000, 2000}}, 5)};
  // The row above holds two matches: the first in row order answers.
  n.celdas[0] = {Punto(51, 2000, 200, "Caf\xe9")};
  // This match is about 21 m from the query and the one in cell 0 is roughly a cell farther west.
  // The farther one is expected because cells are scanned in order and the first match ends the
  // search. Case and accents do not count in the comparison.
  n.celdas[1] = {Punto(51, 2000, 200, "CAFE")};
  calles::Mapa m({n}, "puntos.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TPuntoCoord const p = m.En(1, 1, 2000, 2000);
  TGeoCode g;
  ASSERT_TRUE(v.Reverse_Geocode(p, 75, g, 4, 1, 0));
  EXPECT_LT(g.posicion.Distance(m.En(1, 1, 2100, 2000), 1), 0.1);
  TGeoCode b;
  b.id_capa = 51;
  b.nombre_lugar = "cafe";
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 2000, 4000), 4000, b, 8, 1, 0));
  EXPECT_LT(b.posicion.Distance(m.En(0, 0, 2000, 200), 1), 0.1);
  EXPECT_EQ(b.id_capa, 51);
  TGeoCode c;
  ASSERT_TRUE(v.Reverse_Geocode(p, 75, c, 8, 1, 0));
  EXPECT_EQ(c.id_capa, 51) << "any layer; the layer is given back";
  EXPECT_LT(c.posicion.Distance(m.En(1, 1, 2100, 2000), 1), 0.1);
  TGeoCode d;
  // Layer and name must both match: the name exists in layer 51 and layer 50 has just an unnamed
  // point here.
  d.id_capa = 50;
  d.nombre_lugar = "Bar Nord";
  EXPECT_FALSE(v.Reverse_Geocode(p, 75, d, 8, 1, 0));
}

TEST_F(ConsultasVectTest, FindRoadLinkAsksTheNetworkForTheNearestRoad) {
  calles::Mapa m({calles::Centro({Linea(41, {{1000, 2000}, {3000, 2000}}, 321)})}, "enlace.vmap");
  TMapaVectorialFast& v = *m.mapa;
  auto* doble = new TRedDoble(&v);
  // The old network is deleted before its slot is overwritten, or it would leak. The test never
  // deletes the double; the map's list holds it from here on, and the raw pointer serves to read
  // what was recorded.
  delete v.redes->primera;
  v.redes->primera = doble;
  TPuntoCoord const p = m.En(1, 1, 1500, 2100);
  int32_t valor = -1;
  ASSERT_TRUE(v.Find_Road_Link(p, valor));
  EXPECT_EQ(valor, 2);
  EXPECT_EQ(doble->pedido, 321);
  // The network receives the position as asked, about 7 m off the road, not one snapped to it.
  EXPECT_TRUE(doble->posicion.Same_Position(p));
  // 75 m away and more: no road.
  EXPECT_FALSE(v.Find_Road_Link(m.En(1, 1, 1500, 3500), valor));
}

namespace {

// Road 88 across the middle row, split at the cell edges with the edge point in both pieces; road 89
// stays inside the centre cell.
calles::Nivel Tres_Celdas() {
  calles::Nivel n;
  n.celdas.resize(9);
  // The pieces hold 2, 3 and 2 points. An edge point appears at x 4093 in one cell and x 2 in the
  // next, so joining them drops two duplicates and leaves five. In the centre cell the road is
  // listed second, so it must be found by id and not by position.
  n.celdas[3] = {Linea(40, {{100, 2000}, {4093, 2100}}, 88, "AVINGUDA")};
  n.celdas[4] = {Linea(41, {{500, 500}, {800, 500}}, 89), Linea(40, {{2, 2100}, {2000, 2300}, {4093, 2200}}, 88, "AVINGUDA")};
  n.celdas[5] = {Linea(40, {{2, 2200}, {3000, 2000}}, 88, "AVINGUDA")};
  return n;
}

}  // namespace

TEST_F(ConsultasVectTest, LinkGeometryAcrossCells) {
  calles::Mapa m({Tres_Celdas()}, "via.vmap");
  TRedMapa& red = *m.mapa->redes->primera;
  std::vector<TPuntoCoord> const via = {m.En(1, 0, 100, 2000), m.En(1, 0, 4093, 2100), m.En(1, 1, 2000, 2300),
                                        m.En(1, 1, 4093, 2200), m.En(1, 2, 3000, 2000)};
  auto igual = [&](TPolilineaCoords const& p, std::vector<TPuntoCoord> const& esperado) {
    // A failed ASSERT leaves only this lambda, which protects the loop from reading past the end;
    // the calling test continues.
    ASSERT_EQ(p.puntos.Count(), static_cast<int32_t>(esperado.size()));
    for (size_t i = 0; i < esperado.size(); ++i)
      EXPECT_LT(p.puntos[static_cast<int32_t>(i)].Distance(esperado[i], 1), 0.05) << i;
  };
  for (int modo : {1, 2}) {
    SCOPED_TRACE(modo);
    TPolilineaCoords p;
    ASSERT_TRUE(red.Get_Link_Geometry(88, via[2], via[2], p, modo));
    std::vector<TPuntoCoord> esperado = via;
    // The whole road may come back from either end, so the expected list is turned when the first
    // point is over 1 m from the western end.
    if (p.puntos.Count() > 0 && p.puntos[0].Distance(via[0], 1) > 1) std::reverse(esperado.begin(), esperado.end());
    igual(p, esperado);
    EXPECT_EQ(p.atributos, 40u);
  }
  // The stretch between two vertices, in the order asked.
  TPolilineaCoords s;
  ASSERT_TRUE(red.Get_Link_Geometry(88, via[1], via[3], s, 0));
  igual(s, {via[1], via[2], via[3]});
  ASSERT_TRUE(red.Get_Link_Geometry(88, via[3], via[1], s, 0));
  igual(s, {via[3], via[2], via[1]});
  // Ends more than a metre off are added.
  TPuntoCoord const fuera = m.En(1, 1, 2000, 2400);
  ASSERT_TRUE(red.Get_Link_Geometry(88, fuera, via[3], s, 0));
  igual(s, {fuera, via[2], via[3]});
  // A road the first cell lacks.
  EXPECT_FALSE(red.Get_Link_Geometry(12345, via[2], via[2], s, 0));
  // This call succeeds with no points and empties the previous result, so callers have to check
  // the count as well as the return value.
  EXPECT_TRUE(red.Get_Link_Geometry(12345, via[2], via[4], s, 2));
  EXPECT_EQ(s.puntos.Count(), 0);
  // The road under the position, its id given back.
  TPolilineaCoords r;
  ASSERT_TRUE(red.Get_Link_Geometry(0xFFFFFF, m.En(1, 1, 1000, 2180), via[2], r, 1));
  EXPECT_EQ(r.reservado, 88);
  EXPECT_EQ(r.puntos.Count(), 5);
}

TEST_F(ConsultasVectTest, SnapToRoadLowersTheBestOnlyWhenNearer) {
  calles::Mapa m({Tres_Celdas()}, "snap.vmap");
  TRedMapa& red = *m.mapa->redes->primera;
  TPuntoCoord const a = m.En(1, 1, 2, 2100), b = m.En(1, 1, 4093, 2200);
  TPuntoCoord const p = m.En(1, 1, 2000, 2350);
  // Serves as both limit and result: the caller passes the best value so far, and it is lowered
  // only when this road beats it.
  double mejor = 1.0;
  int32_t indice = -1;
  TPuntoCoord punto;
  ASSERT_TRUE(red.Snap_To_Road(88, a, b, p, mejor, indice, punto));
  EXPECT_LT(mejor, 1.0);
  EXPECT_GE(mejor, 1e-5);
  EXPECT_LT(punto.Distance(m.En(1, 1, 2000, 2300), 1), 4.0);
  // The first call gave at least 1e-5, so a limit of 1e-6 cannot be beaten: the call fails and
  // leaves the limit as it was.
  double tope = 1e-6;
  EXPECT_FALSE(red.Snap_To_Road(88, a, b, p, tope, indice, punto));
  EXPECT_EQ(tope, 1e-6);
}

TEST_F(ConsultasVectTest, PointsOfInterestNearAPosition) {
  calles::Nivel n;
  n.celdas.resize(9);
  for (int k = 0; k < 30; ++k) n.celdas[4].push_back(Punto(50, 100 + 100 * k, 2000));
  for (int k = 0; k < 30; ++k) n.celdas[1].push_back(Punto(50, 100 + 100 * k, 2000));
  // Cell 0 touches the centre only by its corner. Rings count row steps plus column steps, so it
  // belongs to ring 2, while cell 1 belongs to ring 1.
  for (int k = 0; k < 30; ++k) n.celdas[0].push_back(Punto(50, 100 + 100 * k, 2000));
  n.celdas[4].push_back(Punto(0x2A05, 2000, 2100, "Pizzeria"));
  // The two places with the same name both lie in ring 1, so the single result expected for a
  // named search is not due to distance.
  n.celdas[7].push_back(Punto(11500, 2000, 2000, "POBLE"));
  n.celdas[5].push_back(Punto(11500, 2000, 2000, "POBLE"));
  calles::Mapa m({n}, "pois.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TPuntoCoord const p = m.En(1, 1, 2000, 2000);
  VectorP<TElementoGPS> r(8, 8, true);
  TMonitorProc monitor;
  // Ring 0 and ring 1 give 60; ring 2 is not searched.
  ASSERT_TRUE(v.Search_POI_Near(p, 50, nullptr, r, nullptr, &monitor, nullptr, 0));
  EXPECT_EQ(r.Count(), 60);
  // Ring k holds 4k cells, so n rings plus the centre make 1 + 2n(n + 1): 221 for 10 rings. The
  // total covers the planned search even though it stops early.
  EXPECT_EQ(monitor.GetTotal(), 1 + 2 * 10 * 11);
  for (int32_t i = 1; i < r.Count(); ++i)
    EXPECT_LE(static_cast<TGeoCode&>(r[i - 1]).distancia, static_cast<TGeoCode&>(r[i]).distancia);
  // A main category matches its subcategories.
  VectorP<TElementoGPS> c(8, 8, true);
  ASSERT_TRUE(v.Search_POI(p, 0x2A00, nullptr, c, nullptr, nullptr));
  ASSERT_EQ(c.Count(), 1);
  EXPECT_STREQ(static_cast<TGeoCode&>(c[0]).nombre_lugar.c_str(), "Pizzeria");
  EXPECT_EQ(static_cast<TGeoCode&>(c[0]).id_capa, 0x2A05);
  // Named: the first match only; places default to 8 rings.
  VectorP<TElementoGPS> l(8, 8, true);
  ASSERT_TRUE(v.Search_POI_Near(p, 11500, nullptr, l, nullptr, &monitor, "POBLE", 0));
  EXPECT_EQ(l.Count(), 1);
  EXPECT_EQ(monitor.GetTotal(), 1 + 2 * 8 * 9);
  // A layer the styles lack.
  EXPECT_FALSE(v.Search_POI(p, 4321, nullptr, l, nullptr, nullptr));
}

TEST_F(ConsultasVectTest, PointOfInterestSubLayersAndIcons) {
  // The farther point is listed first, so the order checked below has to come from sorting by
  // distance.
  calles::Mapa m({calles::Centro({Punto(50, 2000, 2300), Punto(50, 2000, 2100)})}, "iconos.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TCapaPolilineas* tiendas = v.capas->Find_Layer_By_Id(50);
  ASSERT_NE(tiendas, nullptr);
  tiendas->subcapas = new TCapasPolilineas(tiendas, 0);
  uint32_t const gris = 0x808080;
  // Added in reverse alphabetical order, so the sorted output below cannot be mere insertion
  // order.
  tiendas->subcapas->Add_Layer("Zapateria", true, -1, &gris, &gris, 1, 700);
  tiendas->subcapas->Add_Layer("Bakery", true, -1, &gris, &gris, 1, 701);
  TDibIGyMask icono;
  tiendas->Current_Style().icono = &icono;
  VectorP<TElementoGPS> r(8, 8, true), sub(4, 4, false);
  ASSERT_TRUE(v.Search_POI_Near(m.En(1, 1, 2000, 2000), 50, nullptr, r, &sub, nullptr, nullptr, 0));
  // The icon is a local destroyed before the map, so the layer must not go on pointing to it. The
  // result still returns the icon afterwards, which shows it took the pointer during the search.
  tiendas->Current_Style().icono = nullptr;
  ASSERT_EQ(sub.Count(), 2);
  DString a, b;
  sub[0].Nom__Elemento(a);
  sub[1].Nom__Elemento(b);
  EXPECT_STREQ(a.c_str(), "Bakery");
  EXPECT_STREQ(b.c_str(), "Zapateria");
  ASSERT_EQ(r.Count(), 2);
  TGeoCode& primero = static_cast<TGeoCode&>(r[0]);
  EXPECT_LT(primero.posicion.Distance(m.En(1, 1, 2000, 2100), 1), 0.1);
  EXPECT_EQ(primero.Simbolo(), &icono);
}

TEST_F(ConsultasVectTest, ReverseGeocodeWithTheIndexAndTheLocator) {
  calles::Nivel n;
  n.celdas.resize(9);
  n.celdas[4] = {Linea(41, {{1000, 2000}, {3000, 2000}}, 1001, "MERITXELL"), Punto(11500, 2500, 2500, "POBLE")};
  TIdxIndice x;
  x.version = 8;
  TIdxArea pais;
  pais.nombre = "Pais";
  pais.nivel = 0;
  pais.rect[0] = 2.9f;
  pais.rect[1] = 0.0f;
  pais.rect[2] = 3.1f;
  pais.rect[3] = 0.2f;
  TIdxArea poble = pais;
  poble.nombre = "POBLE";
  poble.nivel = 8;
  poble.padre = 0;
  // The town's rectangle lies inside the country's, and the town is the area expected for a point
  // with no road near.
  poble.rect[0] = 3.0f;
  poble.rect[1] = 0.09f;
  poble.rect[2] = 3.01f;
  poble.rect[3] = 0.1f;
  x.areas = {pais, poble};
  TIdxCalle c;
  c.areas[0] = 1;
  c.nombre = "MERITXELL";
  TIdxSegmento s;
  // This id ties the index segment to the road feature drawn with 1001; without the match there
  // would be no house number.
  s.id_enlace = 1001;
  s.a_primero = 10;
  s.a_ultimo = 20;
  c.segmentos = {s};
  x.calles = {c};
  x.arbol_areas = {{"PAIS#POBLE", {1}}};
  calles::Mapa m({n}, "indice.vmap", &x);
  TMapaVectorialFast& v = *m.mapa;
  ASSERT_NE(v.indice_busqueda, nullptr);
  TGeoCode g;
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 1500, 2010), 75, g, 16, 1, 0));
  EXPECT_STREQ(g.ciudad.c_str(), "POBLE");
  // x 1500 is a quarter of the way from 1000 to 3000: 10 + 0.25 * 10 is 12.5, reported as 12.
  EXPECT_EQ(g.numero_portal, 12);
  // Nothing near: the area of the point.
  TGeoCode h;
  // The road is about 110 m away, beyond the 10 m radius, so just the area is filled and the house
  // number stays -1.
  ASSERT_TRUE(v.Reverse_Geocode(m.En(1, 1, 2000, 3500), 10, h, 16, 1, 0));
  EXPECT_STREQ(h.ciudad.c_str(), "POBLE");
  EXPECT_EQ(h.numero_portal, -1);
  // The locator puts the city on its place point.
  TGeoCode l;
  ASSERT_TRUE(v.indice_busqueda->Fill_From_Area(l, 1, true));
  EXPECT_LT(l.posicion.Distance(m.En(1, 1, 2500, 2500), 1), 0.1);
}

TEST_F(ConsultasVectThreads, RoutingThreadsAndReverseGeocodeShareTheCache) {
  // Sixteen cells, more than the cache keeps.
  calles::Nivel n;
  n.columnas = n.filas = 4;
  n.celdas.resize(16);
  for (int f = 0; f < 4; ++f)
    for (int c = 0; c < 4; ++c) {
      uint32_t const id = static_cast<uint32_t>(100 + f);
      // Each row is one road continued through four cells. The middle height changes with the
      // column, so a piece taken from the wrong cell alters the resulting shape.
      n.celdas[static_cast<size_t>(f * 4 + c)] = {Linea(41, {{2, 2000}, {2000, 2100 + 10 * c}, {4093, 2000}}, id, "CARRER"),
                                                  Linea(41, {{2000, 2}, {2050, 4093}}, static_cast<uint32_t>(200 + c))};
    }
  calles::Mapa m({n}, "hilos.vmap");
  TMapaVectorialFast& v = *m.mapa;
  TRedMapa& red = *v.redes->primera;
  auto forma = [&](int f) {
    TPolilineaCoords p;
    bool ok = red.Get_Link_Geometry(100 + f, m.En(f, 0, 1000, 2050), m.En(f, 3, 3000, 2050), p, 1);
    // The success flag comes first and the coordinates follow, so one vector comparison covers
    // both.
    std::vector<int32_t> r{ok ? 1 : 0};
    for (int32_t i = 0; i < p.puntos.Count(); ++i) {
      r.push_back(p.puntos[i].lon);
      r.push_back(p.puntos[i].lat);
    }
    return r;
  };
  auto calle = [&](int k) {
    TGeoCode g;
    // Consecutive k values change the row first, so each call moves to another cell and keeps the
    // cache turning over.
    bool ok = v.Reverse_Geocode(m.En(k % 4, (k / 4) % 4, 1500, 2100), 75, g, 0, 1, 0);
    return ok ? g.id_enlace : -1;
  };
  // The reference answers are computed on one thread before the others start and are only read
  // afterwards, so they need no lock.
  std::vector<std::vector<int32_t>> formas;
  for (int f = 0; f < 4; ++f) formas.push_back(forma(f));
  std::vector<int32_t> nombres;
  for (int k = 0; k < 16; ++k) nombres.push_back(calle(k));
  for (int f = 0; f < 4; ++f) ASSERT_EQ(formas[static_cast<size_t>(f)][0], 1);
  // Both routing threads and the main thread add to this counter, so it has to be atomic.
  std::atomic<int> fallos{0};
  auto ruta = [&](int desplazamiento) {
    for (int i = 0; i < 12; ++i) {
      int const f = (i + desplazamiento) % 4;
      if (forma(f) != formas[static_cast<size_t>(f)]) ++fallos;
    }
  };
  // Different offsets make the two threads begin with different roads, while the main thread goes
  // twice through the 16 cells.
  std::thread r1(ruta, 0), r2(ruta, 1);
  for (int i = 0; i < 32; ++i)
    if (calle(i % 16) != nombres[static_cast<size_t>(i % 16)]) ++fallos;
  // Both joins come before the counter is read, and before the map and the lambdas' captured
  // locals are destroyed.
  r1.join();
  r2.join();
  EXPECT_EQ(fallos.load(), 0);
}
