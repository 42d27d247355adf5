/*
 * Builds small road layouts as OpenStreetMap XML, runs them through the reader, the map builder
 * and the network builder, and compares the resulting networks with expected links. Nodes sit on a
 * regular grid, so a position in a network can be turned back into the id it came from, and
 * expectations are written in those ids. Most tests share one pipeline helper, whose result
 * carries the networks, the road ids that link the two builders and the position table. Separate
 * tests look at link fields, turn masks, the splitting of large junctions, lengths, an extract
 * without roads and an oversized road id.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/support/datums_programa.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/red_writer.h"

namespace {

// Nodes on a 0.001-degree grid near Andorra la Vella: node n at column n % 100, row n / 100.
std::string Nodo(int64_t id) {
  // Node 205, for example, is column 5 of row 2: longitude 1.505, latitude 42.502. Ids that differ
  // by 1 within a row are therefore neighbours along the parallel, and ids that differ by 100 are
  // neighbours along the meridian.
  char b[160];
  std::snprintf(b, sizeof b, "<node id=\"%lld\" lon=\"%.7f\" lat=\"%.7f\"/>\n", static_cast<long long>(id),
                1.5 + 0.001 * static_cast<double>(id % 100), 42.5 + 0.001 * static_cast<double>(id / 100));
  return b;
}

struct TVia {
  int64_t id;
  std::vector<int64_t> nodos;
  std::string tags;
};

// por_posicion maps the integer x, y of a network node back to its OpenStreetMap id. It works
// because no two ids used here share a grid point.
struct TResultado {
  std::vector<TRedW> redes;
  TIdsCarretera ids;
  std::map<std::pair<int32_t, int32_t>, int64_t> por_posicion;
  bool con_red = false;
};

// Runs the whole chain from XML text to networks. The checks inside are EXPECTs, so a failing step
// is reported but the function still returns, perhaps with no networks; callers test the size of
// redes before they index it.
TResultado Construye(std::vector<TVia> const& vias, std::string const& relaciones = "") {
  std::string xml = "<osm>\n";
  std::vector<int64_t> nodos;
  for (TVia const& v : vias) nodos.insert(nodos.end(), v.nodos.begin(), v.nodos.end());
  std::sort(nodos.begin(), nodos.end());
  // Ways share nodes at their junctions, and the reader refuses an id used twice, so each node is
  // written once. unique drops just adjacent repeats, hence the sort before it.
  nodos.erase(std::unique(nodos.begin(), nodos.end()), nodos.end());
  for (int64_t n : nodos) xml += Nodo(n);
  for (TVia const& v : vias) {
    xml += "<way id=\"" + std::to_string(v.id) + "\">";
    for (int64_t n : v.nodos) xml += "<nd ref=\"" + std::to_string(n) + "\"/>";
    xml += v.tags + "</way>\n";
  }
  xml += relaciones + "</osm>\n";
  TResultado r;
  TOsmExtracto e;
  std::string error;
  EXPECT_TRUE(e.Read_Text(xml.data(), xml.size(), error)) << error;
  TCapasPolilineasMain capas;
  TVmapFichero m;
  // This call fills r.ids, which the network builder takes as input, so it has to come first.
  EXPECT_TRUE(Build_Vmap_From_Osm(e, TOsmVmapOpciones(), capas, m, error, &r.ids)) << error;
  r.con_red = m.con_red;
  EXPECT_TRUE(Build_Road_Networks(e, r.ids, r.redes, error)) << error;
  for (TOsmNodo const& n : e.nodos) {
    // A full circle is 2^31 units here, which makes a grid step of 0.001 degree about 5965 units.
    // Scale and rounding have to match those of the network nodes exactly, or the later at()
    // lookups throw.
    r.por_posicion[{static_cast<int32_t>(std::lround(n.lon * (2147483648.0 / 360.0))),
                    static_cast<int32_t>(std::lround(n.lat * (2147483648.0 / 360.0)))}] = n.id;
  }
  // The stream itself is thrown away; writing it checks that the writer accepts each set of
  // networks built by these tests.
  if (!r.redes.empty()) {
    TRedStream s;
    EXPECT_TRUE(Write_Network_Stream(r.redes, s, error)) << error;
  }
  return r;
}

// Values go into the XML unescaped, so they must not contain quotes, ampersands or angle brackets.
std::string T(char const* k, char const* v) { return std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>"; }

// One line per link, sorted: "from>to c<class> l<level> a<arterial> v<speed> u<usable> t<toll> <name>",
// the nodes by their OpenStreetMap ids.
std::vector<std::string> Enlaces(TResultado const& r, size_t red) {
  std::vector<std::string> lineas;
  TRedW const& w = r.redes.at(red);
  // Nodes are numbered across the whole network, but edges and names belong to a block. b follows
  // the block that holds node i, and primero is that block's first node. If block 0 ends at node
  // 4, node 5 moves b to 1 and primero to 5, and its names are filed under node 0.
  size_t b = 0;
  int32_t primero = 0;
  for (size_t i = 0; i < w.nodos.size(); ++i) {
    while (static_cast<int32_t>(i) > w.bloques[b].ultimo) primero = w.bloques[b++].ultimo + 1;
    TRedBloqueW const& bloque = w.bloques[b];
    TRedNodoW const& n = w.nodos[i];
    for (size_t k = 0; k < n.enlaces.size(); ++k) {
      TRedEnlaceW const& l = n.enlaces[k];
      TRedNodoW const& d = w.nodos.at(static_cast<size_t>(l.destino));
      TRedAristaW const& a = bloque.aristas.at(static_cast<size_t>(l.arista));
      std::string nombre;
      for (TRedNombreW const& nm : bloque.nombres) {
        if (nm.nodo == static_cast<int32_t>(i) - primero && nm.enlace == static_cast<int32_t>(k)) nombre = nm.texto;
      }
      char s[200];
      // A link without a name leaves the line ending in a space, which is why the expected strings
      // end in one.
      std::snprintf(s, sizeof s, "%lld>%lld c%d l%d a%d v%d u%d t%d %s",
                    static_cast<long long>(r.por_posicion.at({n.x, n.y})),
                    static_cast<long long>(r.por_posicion.at({d.x, d.y})), a.clase, a.nivel, a.arterial ? 1 : 0,
                    a.velocidad, l.usable ? 1 : 0, a.peaje ? 1 : 0, nombre.c_str());
      lineas.push_back(s);
    }
  }
  std::sort(lineas.begin(), lineas.end());
  return lineas;
}

class OsmRedTest : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so the datums are loaded before any network is built.
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};

TEST_F(OsmRedTest, TheWayTableGivesEachLinkItsFields) {
  // primaria lists the links of network 0 and segunda those of network 1, which in these cases
  // holds just the links of levels 0 and 1. A one-way road still has two links, the one against
  // the traffic with u0. In the roundabout case both pieces join nodes 4 and 5, so each direction
  // appears twice, once usable and once not. 50 km/h and 30 mph, about 48.3 km/h, both give speed
  // code 10.
  struct {
    char const* caso;
    std::vector<TVia> vias;
    std::vector<std::string> primaria, segunda;
  } const casos[] = {
      {"one-way residential, the middle node shared by no other way",
       {{1, {1, 2, 3}, T("highway", "residential") + T("oneway", "yes") + T("name", "Carrer Major")}},
       {"1>3 c1 l3 a0 v6 u1 t0 Carrer Major", "3>1 c1 l3 a0 v6 u0 t0 Carrer Major"},
       {}},
      {"reversed one-way, no name",
       {{1, {1, 2}, T("highway", "service") + T("oneway", "-1")}},
       {"1>2 c1 l3 a0 v4 u0 t0 ", "2>1 c1 l3 a0 v4 u1 t0 "},
       {}},
      {"roundabout split by the way that enters it; the main network holds it",
       {{1, {4, 5, 106, 4}, T("highway", "primary") + T("junction", "roundabout")},
        {2, {5, 205}, T("highway", "tertiary")}},
       {"205>5 c1 l2 a0 v10 u1 t0 ", "4>5 c3 l1 a1 v14 u1 t0 ", "5>205 c1 l2 a0 v10 u1 t0 ",
        "5>4 c3 l1 a1 v14 u0 t0 ", "4>5 c3 l1 a1 v14 u0 t0 ", "5>4 c3 l1 a1 v14 u1 t0 "},
       // Alone in the main network, the roundabout is one piece from its end node round to it.
       {"4>4 c3 l1 a1 v14 u1 t0 ", "4>4 c3 l1 a1 v14 u0 t0 "}},
      {"maxspeed in km/h and mph; none and fast take the class default; toll",
       {{1, {1, 2}, T("highway", "secondary") + T("maxspeed", "50")},
        {2, {2, 3}, T("highway", "secondary") + T("maxspeed", "30 mph")},
        {3, {3, 4}, T("highway", "motorway") + T("maxspeed", "none") + T("toll", "yes") + T("oneway", "no")},
        {4, {4, 5}, T("highway", "trunk") + T("maxspeed", "fast")}},
       {"1>2 c1 l1 a1 v10 u1 t0 ", "2>1 c1 l1 a1 v10 u1 t0 ", "2>3 c1 l1 a1 v10 u1 t0 ",
        "3>2 c1 l1 a1 v10 u1 t0 ", "3>4 c2 l0 a1 v22 u1 t1 ", "4>3 c2 l0 a1 v22 u1 t1 ",
        "4>5 c2 l0 a1 v18 u1 t0 ", "5>4 c2 l0 a1 v18 u1 t0 "},
       {"1>2 c1 l1 a1 v10 u1 t0 ", "2>1 c1 l1 a1 v10 u1 t0 ", "2>3 c1 l1 a1 v10 u1 t0 ",
        "3>2 c1 l1 a1 v10 u1 t0 ", "3>4 c2 l0 a1 v22 u1 t1 ", "4>3 c2 l0 a1 v22 u1 t1 ",
        "4>5 c2 l0 a1 v18 u1 t0 ", "5>4 c2 l0 a1 v18 u1 t0 "}},
      {"private and not for motor vehicles: speed code 0; footway, track and ferry classes",
       {{1, {1, 2}, T("highway", "residential") + T("access", "private")},
        {2, {2, 3}, T("highway", "unclassified") + T("motor_vehicle", "no")},
        {3, {3, 4}, T("highway", "footway")},
        {4, {4, 5}, T("highway", "track")},
        {5, {5, 6}, T("highway", "unclassified") + T("route", "ferry")}},
       {"1>2 c1 l3 a0 v0 u1 t0 ", "2>1 c1 l3 a0 v0 u1 t0 ", "2>3 c1 l3 a0 v0 u1 t0 ",
        "3>2 c1 l3 a0 v0 u1 t0 ", "3>4 c5 l3 a0 v1 u1 t0 ", "4>3 c5 l3 a0 v1 u1 t0 ",
        "4>5 c7 l3 a0 v4 u1 t0 ", "5>4 c7 l3 a0 v4 u1 t0 ", "5>6 c4 l3 a0 v8 u1 t0 ",
        "6>5 c4 l3 a0 v8 u1 t0 "},
       {}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.caso);
    TResultado r = Construye(c.vias);
    // An ASSERT leaves the whole test, so later cases do not run; it guards the indexing of both
    // networks below.
    ASSERT_EQ(r.redes.size(), 2u);
    std::vector<std::string> p = c.primaria, s = c.segunda;
    if (s.empty()) {
      // A second network with no roads is still present and holds a single node. The comparison
      // with the empty list below shows that this node has no links.
      EXPECT_EQ(r.redes[1].nodos.size(), 1u);
    }
    // Enlaces returns its lines sorted, so the expected ones are sorted too and can be written in
    // any order.
    std::sort(p.begin(), p.end());
    std::sort(s.begin(), s.end());
    EXPECT_EQ(Enlaces(r, 0), p);
    EXPECT_EQ(Enlaces(r, 1), s);
    EXPECT_EQ(r.redes[0].codificacion, 8);
    EXPECT_NE(r.redes[1].codificacion, 8);
    for (TRedW const& w : r.redes) EXPECT_EQ(w.version, 59);
  }
}

// The two-bit attribute marks the links of a way inside a complex junction, both ways along it.
TEST_F(OsmRedTest, AWayInsideAnIntersectionMarksItsLinks) {
  // Node 3 belongs to way 2 alone, so ways 2-3-4 become one link pair between 2 and 4. The
  // roundabout and junction=yes ways are there to show that other junction values leave the mark
  // at 0.
  TResultado r = Construye({{1, {1, 2}, T("highway", "secondary")},
                            {2, {2, 3, 4}, T("highway", "secondary") + T("junction", "intersection")},
                            {3, {4, 5}, T("highway", "secondary") + T("junction", "roundabout")},
                            {4, {5, 6}, T("highway", "secondary") + T("junction", "yes")}});
  ASSERT_FALSE(r.redes.empty());
  TRedW const& w = r.redes[0];
  std::map<std::pair<int64_t, int64_t>, int32_t> marcas;
  size_t b = 0;
  for (size_t i = 0; i < w.nodos.size(); ++i) {
    while (static_cast<int32_t>(i) > w.bloques[b].ultimo) ++b;
    TRedNodoW const& n = w.nodos[i];
    for (TRedEnlaceW const& l : n.enlaces) {
      TRedNodoW const& d = w.nodos.at(static_cast<size_t>(l.destino));
      // The key is the pair of end nodes, so parallel links would overwrite each other; this
      // layout has none.
      marcas[{r.por_posicion.at({n.x, n.y}), r.por_posicion.at({d.x, d.y})}] =
          w.bloques[b].aristas.at(static_cast<size_t>(l.arista)).atributo2;
    }
  }
  std::map<std::pair<int64_t, int64_t>, int32_t> const esperadas = {
      {{1, 2}, 0}, {{2, 1}, 0}, {{2, 4}, 1}, {{4, 2}, 1}, {{4, 5}, 0}, {{5, 4}, 0}, {{5, 6}, 0}, {{6, 5}, 0}};
  EXPECT_EQ(marcas, esperadas);
}

// At node 5 from way 1 (from node 3, west): way 2 goes on east to node 7, way 3 turns north to node 105.
// The mask of each link leaving node 5, by its target, as seen by a route arriving from node 3.
std::map<int64_t, int> Giros_Desde_3(std::string const& restriccion) {
  TResultado r = Construye({{1, {3, 5}, T("highway", "residential")},
                            {2, {5, 7}, T("highway", "residential")},
                            {3, {5, 105}, T("highway", "residential")}},
                           restriccion);
  std::map<int64_t, int> giros;
  // An empty map matches none of the expectations, so a build without networks fails the
  // comparison and is not indexed.
  if (r.redes.empty()) return giros;
  TRedW const& w = r.redes[0];
  for (TRedNodoW const& n : w.nodos) {
    if (r.por_posicion.at({n.x, n.y}) != 5) continue;
    // m is the index, among the links of node 5, of the one that leads back to node 3. It can
    // stand after the others, so it is found in a full pass before any mask is read.
    int m = -1;
    for (size_t k = 0; k < n.enlaces.size(); ++k) {
      TRedNodoW const& d = w.nodos[static_cast<size_t>(n.enlaces[k].destino)];
      if (r.por_posicion.at({d.x, d.y}) == 3) m = static_cast<int>(k);
    }
    for (TRedEnlaceW const& l : n.enlaces) {
      TRedNodoW const& d = w.nodos[static_cast<size_t>(l.destino)];
      // Each arrival link owns two bits of the mask, at twice its index. With m = 1 the mask is
      // shifted right by 2; the result is 3 for an open turn and 0 for a cleared one.
      giros[r.por_posicion.at({d.x, d.y})] = (l.mascara >> (2 * m)) & 3;
    }
  }
  return giros;
}

// desde and hasta are way ids and por is a node id. The relation id is fixed, so one extract
// should hold one restriction made here.
std::string Restriccion(char const* tipo, int64_t desde, int64_t por, int64_t hasta) {
  return "<relation id=\"9\"><member type=\"way\" ref=\"" + std::to_string(desde) +
         "\" role=\"from\"/><member type=\"node\" ref=\"" + std::to_string(por) +
         "\" role=\"via\"/><member type=\"way\" ref=\"" + std::to_string(hasta) + "\" role=\"to\"/>" +
         T("type", "restriction") + T("restriction", tipo) + "</relation>\n";
}

TEST_F(OsmRedTest, TurnRestrictionsClearTheirTurnsInTheLinksMasks) {
  // The key 3 is the turn back to where the route came from: no_left_turn leaves it open, but
  // only_straight_on clears it along with the left turn. In the fourth case way 1 does not touch
  // node 7, and in the fifth no way 77 exists; both leave every mask as it is without a
  // restriction.
  struct {
    char const* caso;
    std::string relacion;
    std::map<int64_t, int> giros;
  } const casos[] = {
      {"no restriction", "", {{3, 3}, {7, 3}, {105, 3}}},
      {"no_left_turn clears the one turn", Restriccion("no_left_turn", 1, 5, 3), {{3, 3}, {7, 3}, {105, 0}}},
      {"only_straight_on clears every other turn", Restriccion("only_straight_on", 1, 5, 2), {{3, 0}, {7, 3}, {105, 0}}},
      {"ways that do not meet at the via node: left out", Restriccion("no_left_turn", 1, 7, 3),
       {{3, 3}, {7, 3}, {105, 3}}},
      {"a way that is no kept road: left out", Restriccion("no_left_turn", 1, 5, 77), {{3, 3}, {7, 3}, {105, 3}}},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.caso);
    EXPECT_EQ(Giros_Desde_3(c.relacion), c.giros);
  }
}

TEST_F(OsmRedTest, AJunctionOfEightWaysIsTwoNodesJoinedByALengthZeroLink) {
  std::vector<TVia> vias;
  int64_t const centro = 505;
  // These are the eight grid neighbours of node 505, one row below, its own row and one row above.
  int64_t const puntas[8] = {404, 405, 406, 504, 506, 604, 605, 606};
  for (int i = 0; i < 8; ++i) vias.push_back({i + 1, {puntas[i], centro}, T("highway", "residential")});
  TResultado r = Construye(vias);
  ASSERT_EQ(r.redes.size(), 2u);
  TRedW const& w = r.redes[0];
  // Eight outer nodes plus the centre twice.
  EXPECT_EQ(w.nodos.size(), 10u);
  int en_centro = 0, union_centro = 0;
  for (TRedNodoW const& n : w.nodos) {
    EXPECT_LE(n.enlaces.size(), 7u);
    // Both halves of the junction have the same coordinates, so comparing by position finds the
    // two of them.
    if (r.por_posicion.at({n.x, n.y}) != centro) continue;
    ++en_centro;
    for (TRedEnlaceW const& l : n.enlaces) {
      TRedNodoW const& d = w.nodos[static_cast<size_t>(l.destino)];
      if (r.por_posicion.at({d.x, d.y}) == centro) {
        ++union_centro;
        EXPECT_EQ(w.bloques[0].aristas[static_cast<size_t>(l.arista)].longitud, 0.0);
      }
    }
  }
  EXPECT_EQ(en_centro, 2);
  // The joining link is counted once from each half, since there is one in each direction.
  EXPECT_EQ(union_centro, 2);
  // Every spoke still reaches the centre and back.
  std::vector<std::string> l = Enlaces(r, 0);
  // Both halves translate to 505, so the lines look as if the centre were a single node, whichever
  // half a spoke hangs on.
  for (int64_t p : puntas) {
    EXPECT_NE(std::find(l.begin(), l.end(), std::to_string(p) + ">505 c1 l3 a0 v6 u1 t0 "), l.end()) << p;
    EXPECT_NE(std::find(l.begin(), l.end(), "505>" + std::to_string(p) + " c1 l3 a0 v6 u1 t0 "), l.end()) << p;
  }
  EXPECT_EQ(r.redes[1].nodos.size(), 1u);
  EXPECT_TRUE(r.redes[1].nodos[0].enlaces.empty());
}

TEST_F(OsmRedTest, LinkLengthsAreTheWayPiecesGreatCircleLengths) {
  // Nodes 2 and 102 are shared with no other way, so the whole bent way is one piece with one
  // edge.
  TResultado r = Construye({{1, {1, 2, 102, 103}, T("highway", "residential")}});
  ASSERT_EQ(r.redes.size(), 2u);
  ASSERT_EQ(r.redes[0].bloques.size(), 1u);
  ASSERT_EQ(r.redes[0].bloques[0].aristas.size(), 1u);
  // Three steps of 0.001 degree: two along the parallel at 42.5 and 42.501, one along the meridian.
  double const rad = M_PI / 180.0, radio = 6371000.0;
  // This comes to about 275 m, while the straight line from node 1 to node 103 is about 198 m. The
  // 0.3 percent tolerance, under a metre here, therefore fails a length that skips the bends.
  double esperado = 0.001 * rad * radio * (1 + std::cos(42.5 * rad) + std::cos(42.501 * rad));
  EXPECT_NEAR(r.redes[0].bloques[0].aristas[0].longitud, esperado, esperado * 0.003);
}

TEST_F(OsmRedTest, AnExtractWithoutRoadsHasNoNetwork) {
  TResultado r = Construye({{1, {1, 2}, T("waterway", "river")}});
  // This differs from an extract with just minor roads, where both networks exist and the second
  // has one lone node.
  EXPECT_TRUE(r.redes.empty());
  EXPECT_FALSE(r.con_red);
}

}  // namespace

namespace {

// Calls the network builder directly, because Construye takes its road ids from the map builder
// and offers no way to choose one.
TEST_F(OsmRedTest, ARoadIdBeyondTwentyFourBitsIsRefusedWithNoNetwork) {
  std::string const xml = "<osm>\n" + Nodo(1) + Nodo(2) + "<way id=\"4\"><nd ref=\"1\"/><nd ref=\"2\"/>" +
                          T("highway", "residential") + "</way>\n</osm>\n";
  TOsmExtracto e;
  std::string error;
  ASSERT_TRUE(e.Read_Text(xml.data(), xml.size(), error)) << error;
  // One network is put in beforehand, so the last check shows that a refusal empties the vector
  // and does not merely leave it untouched.
  std::vector<TRedW> redes(1);
  // 0x1000000 is 16777216, one more than the largest 24-bit value, given here as the road id of
  // way 4.
  EXPECT_FALSE(Build_Road_Networks(e, TIdsCarretera{{4, 0x1000000}}, redes, error));
  EXPECT_NE(error.find("24 bits"), std::string::npos) << error;
  EXPECT_TRUE(redes.empty());
}

}  // namespace
