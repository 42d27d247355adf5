#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/maps/layers/capas_polilineas_main.h"
#include "tests/support/datums_programa.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/texto_codepage.h"

namespace {

// A small extract made in the test: nodes by id with their positions, ways and relations as XML.
class TExtracto {
 public:
  void Nodo(int64_t id, double lon, double lat, std::string tags = "") {
    char b[160];
    std::snprintf(b, sizeof b, "<node id=\"%lld\" lon=\"%.7f\" lat=\"%.7f\">", static_cast<long long>(id), lon, lat);
    xml_ += b + tags + "</node>\n";
  }
  void Via(int64_t id, std::vector<int64_t> const& nodos, std::string const& tags) {
    xml_ += "<way id=\"" + std::to_string(id) + "\">";
    for (int64_t n : nodos) xml_ += "<nd ref=\"" + std::to_string(n) + "\"/>";
    xml_ += tags + "</way>\n";
  }
  void Texto(std::string const& t) { xml_ += t; }
  bool Mapa(TVmapFichero& m, TCapasPolilineasMain& capas, std::string& error) {
    std::string const t = "<osm>\n" + xml_ + "</osm>\n";
    TOsmExtracto e;
    if (!e.Read_Text(t.data(), t.size(), error)) return false;
    return Build_Vmap_From_Osm(e, TOsmVmapOpciones(), capas, m, error);
  }

 private:
  std::string xml_;
};

std::string Tag(char const* k, char const* v) { return std::string("<tag k=\"") + k + "\" v=\"" + v + "\"/>"; }

// The level-0 features of a layer, with the cell index each lies in.
std::vector<std::pair<size_t, TCeldaFeature const*>> Features(TVmapFichero const& m, int capa, int nivel = 0) {
  std::vector<std::pair<size_t, TCeldaFeature const*>> r;
  auto const& celdas = m.niveles[nivel].celdas;
  for (size_t c = 0; c < celdas.size(); ++c) {
    for (TCeldaFeature const& f : celdas[c].features) {
      if (f.capa == capa) r.push_back({c, &f});
    }
  }
  return r;
}

double Area2(std::vector<std::pair<int, int>> const& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    auto const& a = p[i];
    auto const& b = p[(i + 1) % p.size()];
    s += static_cast<double>(a.first) * b.second - static_cast<double>(b.first) * a.second;
  }
  return s;
}

class OsmVmapTest : public ::testing::Test {
 protected:
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }
};

}  // namespace

// The writer's one conversion: what the code page holds stays, each character it lacks and each byte
// that is no UTF-8 becomes one "?", and the answer says whether anything was replaced.
TEST(OsmVmapTexts, Utf8To1252KeepsWhatTheCodePageHasAndMarksTheRest) {
  struct Caso {
    char const* utf8;
    char const* cp1252;
    bool entero;
  };
  Caso const casos[] = {
      {"Caf\xC3\xA9 \xE2\x82\xAC \xC5\x82 \xD0\x9C", "Caf\xE9 \x80 ? ?", false},
      {"\xC2\xA9 \xC5\x93 \xC5\xBD", "\xA9 \x9C \x8E", true},
      {"a\xFF" "b", "a?b", false},
      // A character beyond 16 bits is one "?", not two.
      {"x\xF0\x9F\x98\x80y", "x?y", false},
      {"", "", true},
  };
  for (Caso const& c : casos) {
    std::string s;
    EXPECT_EQ(Utf8_To_Codepage(c.utf8, 1252, s), c.entero) << c.utf8;
    EXPECT_EQ(s, c.cp1252) << c.utf8;
  }
  EXPECT_TRUE(Codepage_Text_Has_Letters("? \xE9"));
  EXPECT_TRUE(Codepage_Text_Has_Letters("?? 7"));
  EXPECT_FALSE(Codepage_Text_Has_Letters("??? ?-?"));
}

TEST(OsmVmapRoads, TagsGiveTheRoadAttributes) {
  struct Caso {
    std::vector<TOsmTag> tags;
    bool unico, inverso, tunel;
    int nivel;
  };
  Caso const casos[] = {
      {{{"highway", "residential"}}, false, false, false, 0},
      {{{"highway", "residential"}, {"oneway", "yes"}}, true, false, false, 0},
      {{{"highway", "residential"}, {"oneway", "-1"}}, true, true, false, 0},
      {{{"highway", "residential"}, {"oneway", "no"}, {"junction", "roundabout"}}, false, false, false, 0},
      {{{"highway", "tertiary"}, {"junction", "roundabout"}}, true, false, false, 0},
      {{{"highway", "motorway"}}, true, false, false, 0},
      {{{"highway", "primary"}, {"bridge", "yes"}}, false, false, false, 1},
      {{{"highway", "primary"}, {"bridge", "viaduct"}}, false, false, false, 1},
      {{{"highway", "primary"}, {"tunnel", "yes"}, {"layer", "-1"}}, false, false, true, -1},
      {{{"highway", "primary"}, {"tunnel", "no"}}, false, false, false, 0},
  };
  for (Caso const& c : casos) {
    TAtributosVia a = Road_Attributes(c.tags);
    EXPECT_EQ(a.sentido_unico, c.unico) << c.tags.back().valor;
    EXPECT_EQ(a.inverso, c.inverso) << c.tags.back().valor;
    EXPECT_EQ(a.tunel, c.tunel) << c.tags.back().valor;
    EXPECT_EQ(a.nivel, c.nivel) << c.tags.back().valor;
  }
  EXPECT_EQ(Road_Levels({{"highway", "motorway"}}), 7);
  EXPECT_EQ(Road_Levels({{"highway", "residential"}}), 1);
  EXPECT_EQ(Road_Levels({{"highway", "pedestrian"}, {"area", "yes"}}), 0);
  EXPECT_EQ(Road_Levels({{"highway", "proposed"}}), 0);
}

// A road across a cell edge becomes two pieces that meet at the edge, both with the way's road id,
// name and flags; a way of 3000 points becomes pieces of at most 2047 that share their ends.
TEST_F(OsmVmapTest, LinesSplitAtCellEdgesAndIntoPiecesOf2047Points) {
  TExtracto x;
  x.Nodo(1, 7.400, 43.7300);
  x.Nodo(2, 7.460, 43.7310);
  x.Via(10, {1, 2}, Tag("highway", "primary") + Tag("name", "Rue Longue") + Tag("tunnel", "yes") + Tag("oneway", "yes"));
  std::vector<int64_t> zigzag;
  for (int i = 0; i < 3000; ++i) {
    x.Nodo(100 + i, 7.401 + i * 0.000005, 43.7305 + (i % 2) * 0.0002);
    zigzag.push_back(100 + i);
  }
  x.Via(11, zigzag, Tag("highway", "residential"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;
  ASSERT_EQ(m.niveles.size(), 3u);
  ASSERT_EQ(m.niveles[0].columnas, 2);

  auto piezas = Features(m, 2);
  ASSERT_EQ(piezas.size(), 2u);
  TCeldaFeature const& a = *piezas[0].second;
  TCeldaFeature const& b = *piezas[1].second;
  EXPECT_NE(piezas[0].first, piezas[1].first);
  // The edge point is in both: the east end of the west piece and the west end of the east one.
  EXPECT_EQ(a.puntos.back().first, 4093);
  EXPECT_EQ(b.puntos.front().first, 2);
  TVmapNivel const& n = m.niveles[0];
  auto const& ca = n.celdas[piezas[0].first];
  auto const& cb = n.celdas[piezas[1].first];
  double ya = ca.sur + (a.puntos.back().second - 2) * (ca.norte - ca.sur) / 4091.0;
  double yb = cb.sur + (b.puntos.front().second - 2) * (cb.norte - cb.sur) / 4091.0;
  EXPECT_NEAR(ya, yb, (ca.norte - ca.sur) / 4091.0);
  for (TCeldaFeature const* f : {&a, &b}) {
    EXPECT_EQ(f->carretera, 1u);
    EXPECT_EQ(f->nombre, "Rue Longue");
    EXPECT_TRUE(f->tunel);
    EXPECT_TRUE(f->sentido_unico);
    EXPECT_EQ(f->nivel_inicio, -1);
    EXPECT_EQ(f->tipo, 0);
  }
  // The primary road reaches level 2, the residential street stays on level 0.
  EXPECT_FALSE(Features(m, 2, 2).empty());
  EXPECT_TRUE(Features(m, 6, 1).empty());

  auto largas = Features(m, 6);
  ASSERT_EQ(largas.size(), 2u);
  EXPECT_EQ(largas[0].second->puntos.size(), 2047u);
  EXPECT_EQ(largas[0].second->puntos.back(), largas[1].second->puntos.front());
  // Simplification at a pixel keeps nearly every point of the zigzag, and the shared one twice.
  size_t total = largas[0].second->puntos.size() + largas[1].second->puntos.size();
  EXPECT_LE(total, 3001u);
  EXPECT_GT(total, 2900u);
  EXPECT_EQ(largas[1].second->carretera, 2u);
}

// Level 0's cells are whole metres, so a cell edge is one and the same 32-bit float in the frames of
// the cells on both sides of it; a road cut at an edge has its edge point on the grid's edge in both
// cells, and the two read back as the same point, across a column edge and across a row edge (where
// a float's step at these northings is half a metre).
TEST_F(OsmVmapTest, ARoadCutAtALevel0CellEdgeHasTheSameEdgePointInBothCells) {
  TExtracto x;
  x.Nodo(1, 7.4000, 43.7200);
  x.Nodo(2, 7.4310, 43.7330);
  x.Nodo(3, 7.4600, 43.7500);
  x.Via(10, {1, 2, 3}, Tag("highway", "residential"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;
  TVmapNivel const& n = m.niveles[0];
  ASSERT_GT(n.columnas, 1);
  ASSERT_GT(n.filas, 1);
  double const ancho = (m.este - m.oeste) / n.columnas, alto = (m.norte - m.sur) / n.filas;
  EXPECT_EQ(ancho, std::round(ancho));
  EXPECT_EQ(alto, std::round(alto));
  for (int fila = 0; fila < n.filas; ++fila) {
    for (int columna = 0; columna < n.columnas; ++columna) {
      TCeldaDescripcion const& c = n.celdas[static_cast<size_t>(fila * n.columnas + columna)];
      EXPECT_EQ(static_cast<double>(c.oeste), m.oeste + columna * ancho);
      EXPECT_EQ(static_cast<double>(c.este), m.oeste + (columna + 1) * ancho);
      EXPECT_EQ(static_cast<double>(c.norte), m.norte - fila * alto);
      EXPECT_EQ(static_cast<double>(c.sur), m.norte - (fila + 1) * alto);
    }
  }
  // The pieces' ends as the reader decodes them (in doubles from the cell's float frame), and whether
  // each lies on its cell's grid edge inside the map's frame: a cut.
  struct TExtremo {
    size_t celda;
    double x, y;
    bool corte;
  };
  std::vector<TExtremo> extremos;
  for (auto const& [k, f] : Features(m, 6)) {
    TCeldaDescripcion const& c = n.celdas[k];
    for (std::pair<int, int> const& g : {f->puntos.front(), f->puntos.back()}) {
      double const px = c.oeste + (g.first - 2) * (static_cast<double>(c.este) - c.oeste) / 4091.0;
      double const py = c.sur + (g.second - 2) * (static_cast<double>(c.norte) - c.sur) / 4091.0;
      bool const en_borde = g.first == 2 || g.first == 4093 || g.second == 2 || g.second == 4093;
      bool const en_marco = px == m.oeste || px == m.este || py == m.sur || py == m.norte;
      extremos.push_back({k, px, py, en_borde && !en_marco});
    }
  }
  size_t cortes = 0;
  for (TExtremo const& a : extremos) {
    if (!a.corte) continue;
    ++cortes;
    int iguales = 0;
    for (TExtremo const& b : extremos) iguales += b.celda != a.celda && b.corte && b.x == a.x && b.y == a.y;
    EXPECT_EQ(iguales, 1) << "cut at " << a.x << " " << a.y;
  }
  // Both ends of every edge crossed: the road runs from the south-west corner to the north-east one.
  EXPECT_EQ(cortes, 2u * static_cast<size_t>(n.columnas - 1 + n.filas - 1));
}

// A road network node stays a vertex of its roads on level 0 however little they bend there, so that
// a link's stretch of the road shape starts and ends on its nodes; a node of one way only is
// simplified away as before, and the levels above simplify past junctions too.
TEST_F(OsmVmapTest, JunctionNodesStayVerticesOfTheirRoadsOnLevel0) {
  TExtracto x;
  // Two primaries 330 m long whose middle node lies about a metre off the line of their ends (under a
  // pixel of level 0); a street leaves the first one at its middle node.
  x.Nodo(1, 7.4200, 43.7300);
  x.Nodo(2, 7.4220, 43.73001);
  x.Nodo(3, 7.4240, 43.7300);
  x.Nodo(4, 7.4220, 43.7320);
  x.Nodo(5, 7.4200, 43.7310);
  x.Nodo(6, 7.4220, 43.73101);
  x.Nodo(7, 7.4240, 43.7310);
  x.Via(10, {1, 2, 3}, Tag("highway", "primary"));
  x.Via(11, {2, 4}, Tag("highway", "residential"));
  x.Via(12, {5, 6, 7}, Tag("highway", "primary"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;
  auto puntos = [&](int nivel, uint32_t carretera) {
    size_t r = 0;
    for (auto const& [k, f] : Features(m, 2, nivel)) r += f->carretera == carretera ? f->puntos.size() : 0;
    return r;
  };
  EXPECT_EQ(puntos(0, 1), 3u) << "the junction with the street";
  EXPECT_EQ(puntos(0, 3), 2u) << "a node of one way only";
  EXPECT_EQ(puntos(1, 1), 2u) << "level 1";
}

// Areas are clockwise with y growing north whatever the way's order; a building with a height has a
// 3D record; a multipolygon gives its outer ring only.
TEST_F(OsmVmapTest, AreasAreClockwiseBuildingsGet3DAndMultipolygonsTheirOuterRing) {
  TExtracto x;
  // Counter-clockwise square, 100 m a side.
  x.Nodo(1, 7.4200, 43.7300);
  x.Nodo(2, 7.4212, 43.7300);
  x.Nodo(3, 7.4212, 43.7309);
  x.Nodo(4, 7.4200, 43.7309);
  x.Via(10, {1, 2, 3, 4, 1}, Tag("building", "yes") + Tag("building:levels", "4") + Tag("min_height", "2"));
  // A lake with an island: outer ring of two ways, one of them reversed, and an inner ring.
  double const oeste = 7.4250, sur = 43.7320, d = 0.004;
  x.Nodo(20, oeste, sur);
  x.Nodo(21, oeste + d, sur);
  x.Nodo(22, oeste + d, sur + d);
  x.Nodo(23, oeste, sur + d);
  x.Via(30, {20, 21, 22}, "");
  x.Via(31, {20, 23, 22}, "");
  x.Nodo(40, oeste + d / 4, sur + d / 4);
  x.Nodo(41, oeste + d / 2, sur + d / 4);
  x.Nodo(42, oeste + d / 2, sur + d / 2);
  x.Via(32, {40, 41, 42, 40}, "");
  x.Texto("<relation id=\"50\"><member type=\"way\" ref=\"30\" role=\"outer\"/>"
          "<member type=\"way\" ref=\"31\" role=\"outer\"/><member type=\"way\" ref=\"32\" role=\"inner\"/>" +
          Tag("type", "multipolygon") + Tag("natural", "water") + "</relation>\n");
  // A road keeps the frame around the areas.
  x.Nodo(60, 7.4190, 43.7290);
  x.Nodo(61, 7.4300, 43.7370);
  x.Via(62, {60, 61}, Tag("highway", "service"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;

  auto edificios = Features(m, 80);
  ASSERT_EQ(edificios.size(), 1u);
  TCeldaFeature const& e = *edificios[0].second;
  EXPECT_EQ(e.tipo, 3);
  EXPECT_EQ(e.puntos.size(), 4u);
  EXPECT_LT(Area2(e.puntos), 0) << "clockwise with y north";
  EXPECT_TRUE(e.con_3d);
  EXPECT_EQ(e.top, 12);
  EXPECT_EQ(e.base, 2);
  // Buildings are level 0 only.
  EXPECT_TRUE(Features(m, 80, 1).empty());

  auto agua = Features(m, 67);
  ASSERT_EQ(agua.size(), 1u) << "the island is not a feature of its own";
  EXPECT_EQ(agua[0].second->puntos.size(), 4u);
  EXPECT_LT(Area2(agua[0].second->puntos), 0);
  EXPECT_FALSE(agua[0].second->con_3d);
}

// The header: version 26, UTM zone of the centre, a frame of whole 100 m on the west and north and of
// whole metres on the east and south (moved out for level 0's cells), the corners around it, the
// attribution, road and index flags 0, and the date from the options only.
TEST_F(OsmVmapTest, HeaderFieldsComeFromTheExtractAndTheOptions) {
  TExtracto x;
  x.Nodo(1, 1.5210, 42.5070, Tag("place", "town") + Tag("name", "Andorra la Vella"));
  x.Nodo(2, 1.5340, 42.5120, Tag("amenity", "pharmacy") + Tag("name", "Farm\xC3\xA0" "cia"));
  x.Nodo(3, 1.5300, 42.5100);
  x.Nodo(4, 1.5310, 42.5110);
  x.Via(5, {3, 4}, Tag("highway", "secondary"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;
  EXPECT_EQ(m.version, 26);
  EXPECT_EQ(m.datum, "WGS 84");
  EXPECT_EQ(m.proyeccion, "0,UTM,31,N,");
  EXPECT_EQ(m.codepage, 1252);
  // The secondary road makes the road networks.
  EXPECT_TRUE(m.con_red);
  EXPECT_EQ(m.indice, 0);
  EXPECT_EQ(m.texto, "\xA9 OpenStreetMap contributors");
  EXPECT_EQ(m.anyo, 2000);
  for (double v : {m.oeste, m.norte}) EXPECT_EQ(v, std::round(v / 100) * 100);
  for (double v : {m.este, m.sur}) EXPECT_EQ(v, std::round(v));
  EXPECT_LE(m.esquina1[0], 1.5210);
  EXPECT_GE(m.esquina2[0], 1.5340);
  EXPECT_LE(m.esquina1[1], 42.5070);
  EXPECT_GE(m.esquina2[1], 42.5120);
  // No country: no name tables, and the map takes the short id as its name.
  EXPECT_FALSE(m.con_tablas);
  EXPECT_EQ(m.lista_nombres, "osm|osm");
  auto lugares = Features(m, kCapaLugares);
  ASSERT_EQ(lugares.size(), 1u);
  EXPECT_EQ(lugares[0].second->tipo, 1);
  auto farmacia = Features(m, 0x0600);
  ASSERT_EQ(farmacia.size(), 1u);
  EXPECT_EQ(farmacia[0].second->nombre, "Farm\xE0" "cia");
}

TEST_F(OsmVmapTest, AnExtractWithoutNodesIsRefused) {
  TExtracto x;
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  EXPECT_FALSE(x.Mapa(m, capas, error));
  EXPECT_NE(error.find("no node"), std::string::npos) << error;
}

// A square mapped as highway=pedestrian with area=yes ("Plaça Guillemó") is drawn by the pedestrian
// area layer on level 0 and is no road: no road feature, and the next road takes road id 1.
TEST_F(OsmVmapTest, AHighwayTaggedAsAnAreaIsDrawnAsAnAreaAndIsNoRoad) {
  TExtracto x;
  x.Nodo(1, 7.4200, 43.7300);
  x.Nodo(2, 7.4212, 43.7300);
  x.Nodo(3, 7.4212, 43.7309);
  x.Nodo(4, 7.4200, 43.7309);
  x.Via(10, {1, 2, 3, 4, 1}, Tag("highway", "pedestrian") + Tag("area", "yes") + Tag("name", "Pla\xC3\xA7" "a Guillem\xC3\xB3"));
  x.Nodo(5, 7.4190, 43.7295);
  x.Nodo(6, 7.4220, 43.7295);
  x.Via(11, {5, 6}, Tag("highway", "residential") + Tag("name", "Carrer Major"));
  // With area=no the closed way stays a road.
  x.Via(12, {1, 3, 4, 1}, Tag("highway", "pedestrian") + Tag("area", "no"));
  TVmapFichero m;
  TCapasPolilineasMain capas;
  std::string error;
  ASSERT_TRUE(x.Mapa(m, capas, error)) << error;
  auto plazas = Features(m, 68);
  ASSERT_EQ(plazas.size(), 1u);
  EXPECT_EQ(plazas[0].second->tipo, 3);
  EXPECT_EQ(plazas[0].second->carretera, 0xFFFFFFu);
  EXPECT_LT(Area2(plazas[0].second->puntos), 0);
  EXPECT_TRUE(Features(m, 68, 1).empty());
  ASSERT_NE(capas.Find_Layer_By_Id(68), nullptr);
  auto calles = Features(m, 6);
  ASSERT_EQ(calles.size(), 1u);
  EXPECT_EQ(calles[0].second->carretera, 1u);
  auto peatonales = Features(m, 24);
  ASSERT_EQ(peatonales.size(), 1u);
  EXPECT_EQ(peatonales[0].second->carretera, 2u);
  EXPECT_EQ(peatonales[0].second->tipo, 0);
}
