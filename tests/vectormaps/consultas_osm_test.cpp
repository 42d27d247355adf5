// The point queries on a map and index made from the Monaco extract, against what the lister of the
// tests recomputes from the extract alone.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/indice_geocodes.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/support/datums_programa.h"
#include "tests/support/test_env.h"
#include "tools/writer/indice_osm.h"
#include "tools/writer/indice_texto.h"
#include "tools/writer/indice_writer.h"
#include "tools/writer/osm_reader.h"
#include "tools/writer/osm_vmap.h"
#include "tools/writer/poi_categories.h"

namespace {

// A road as the lister prints it. The id is the one the map must return as id_enlace, and the
// texts stay in UTF-8 until En_1252 converts them.
struct TVia {
  int id;
  std::string ciudad, nombre;
  std::vector<std::pair<double, double>> xy;  // projected
};

// The position is in degrees, unlike the projected points of TVia, because the searches take a
// geographic position.
struct TPoi {
  int categoria;
  double lon, lat;
  std::string nombre;
};

// An empty field between two tabs is kept, so a road without a city still has its name in c[3]. An
// empty field after the last tab is dropped, which leaves the line one field short.
std::vector<std::string> Campos(std::string const& linea) {
  std::vector<std::string> c;
  std::istringstream s(linea);
  for (std::string f; std::getline(s, f, '\t');) c.push_back(f);
  return c;
}

// Finds the foot of the perpendicular as a fraction t of the segment and clamps it to 0..1, so
// beyond an end the distance is to that end. For a = (0, 0), b = (10, 0) and the point (13, 4), t
// is 1.3, becomes 1, and the result is 5. Equal ends would divide by zero, hence t = 0 there.
double Distancia_Segmento(double px, double py, std::pair<double, double> a, std::pair<double, double> b) {
  double dx = b.first - a.first, dy = b.second - a.second;
  double l2 = dx * dx + dy * dy;
  double t = l2 > 0 ? ((px - a.first) * dx + (py - a.second) * dy) / l2 : 0;
  t = std::fmax(0, std::fmin(1, t));
  return std::hypot(px - (a.first + t * dx), py - (a.second + t * dy));
}

// A way with fewer than two points keeps the 1e300 start value and so never counts as the nearest.
double Distancia_Via(TVia const& v, double x, double y) {
  double d = 1e300;
  for (size_t k = 1; k < v.xy.size(); ++k) d = std::fmin(d, Distancia_Segmento(x, y, v.xy[k - 1], v.xy[k]));
  return d;
}

// Building the map and running the lister happens once, and the tests share the results through
// the static pointers. They only query them, so their order does not matter.
class ConsultasOsmTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The per-test SetUp has not run yet at this point, and the map building below comes before
    // it, so the datums are loaded here too.
    quorv_test::Carga_Datums_Del_Programa();
    std::string const fuente = QUORV_SOURCE_DIR;
    std::string const extracto = fuente + "/data/osm/monaco.osm.gz";
    TOsmExtracto osm;
    std::string e;
    ASSERT_TRUE(osm.Read_File(extracto, e)) << e;
    capas_ = new TCapasPolilineasMain();
    TVmapFichero m;
    ASSERT_TRUE(Build_Vmap_From_Osm(osm, TOsmVmapOpciones(), *capas_, m, e)) << e;
    TIdxOsmOpciones o;
    o.pais = "Monaco";
    TIdxIndice x;
    std::vector<std::string> avisos;
    ASSERT_TRUE(Build_Index_From_Osm(osm, o, x, avisos, e)) << e;
    // The index has to be embedded between building the map and writing it, as the tests search
    // through the index of the reopened file.
    ASSERT_TRUE(Embed_Index(m, x, e)) << e;
    std::string const ruta = quorv_test::TempDir() + "/monaco_consultas.vmap";
    ASSERT_TRUE(Write_Vmap(m, ruta, e)) << e;
    mapa_ = new TMapaVectorialFast(nullptr);
    DString error;
    ASSERT_TRUE(mapa_->Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) << error.c_str();
    // The cross-street test reads this file again by the same path, so the name must match in both
    // places.
    std::string const lista = quorv_test::TempDir() + "/monaco_lista.txt";
    // The shell handles the redirection into the list file; a result other than 0 stops the set-up
    // before any line is parsed.
    ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + fuente + "/tests/vectormaps/osm_index_lister.py " +
                                     extracto + " " + fuente + "/tools/writer/poi_categories.cpp 1252 > " + lista),
              0)
        << "/usr/bin/python3 is needed";
    std::istringstream l(quorv_test::ReadFileBytes(lista));
    vias_ = new std::vector<TVia>();
    pois_ = new std::vector<TPoi>();
    for (std::string linea; std::getline(l, linea);) {
      std::vector<std::string> c = Campos(linea);
      // Road lines carry id, city, name and points, the points written as lon,lat pairs joined by
      // semicolons. Lines of other kinds or with another number of fields are passed over.
      if (c.size() == 5 && c[0] == "road") {
        TVia v;
        v.id = std::stoi(c[1]);
        v.ciudad = c[2];
        v.nombre = c[3];
        std::istringstream puntos(c[4]);
        for (std::string par; std::getline(puntos, par, ';');) {
          // For "7.42,43.73" the comma is at 4, which gives "7.42" as longitude and "43.73" as
          // latitude.
          double lon = std::stod(par.substr(0, par.find(','))), lat = std::stod(par.substr(par.find(',') + 1));
          TPuntoCoord p;
          p.Set_Grados(TPuntoGrados(lon, lat));
          double x = 0, y = 0;
          // Uses the projection and datum of the opened map, so that distances measured here are
          // in the same plane as the level's limits. The map must therefore be open before the
          // list is read.
          mapa_->proyeccion.Project_XY(p, x, y, mapa_->datum);
          v.xy.emplace_back(x, y);
        }
        vias_->push_back(v);
      } else if (c.size() == 5 && c[0] == "poipos") {
        // The category is written in hexadecimal: "1f" becomes 31.
        pois_->push_back({std::stoi(c[1], nullptr, 16), std::stod(c[2]), std::stod(c[3]), c[4]});
      }
    }
  }
  // Deleting a null pointer does nothing, so a set-up that stopped early needs no special case.
  static void TearDownTestSuite() {
    delete mapa_;
    delete capas_;
    delete vias_;
    delete pois_;
  }
  void SetUp() override { quorv_test::Carga_Datums_Del_Programa(); }

  static TMapaVectorialFast* mapa_;
  static TCapasPolilineasMain* capas_;
  static std::vector<TVia>* vias_;
  static std::vector<TPoi>* pois_;
};

TMapaVectorialFast* ConsultasOsmTest::mapa_ = nullptr;
TCapasPolilineasMain* ConsultasOsmTest::capas_ = nullptr;
std::vector<TVia>* ConsultasOsmTest::vias_ = nullptr;
std::vector<TPoi>* ConsultasOsmTest::pois_ = nullptr;

// The lister gives UTF-8 while the map's texts are compared in code page 1252, so expected names
// pass through here first.
std::string En_1252(std::string const& utf8) {
  std::string s;
  Utf8_To_Codepage(utf8, 1252, s);
  return s;
}

}  // namespace

// Takes random points beside known roads, finds the nearest road by measuring them all, and
// expects the map to name that road or one practically as near.
TEST_F(ConsultasOsmTest, ReverseGeocodeGivesTheNearestRoad) {
  ASSERT_NE(mapa_, nullptr);
  ASSERT_GT(vias_->size(), 100u);
  TLevelVectorialFast& nivel = mapa_->niveles[0];
  double const ancho = (nivel.este - nivel.oeste) / nivel.columnas, alto = (nivel.norte - nivel.sur) / nivel.filas;
  // The writer simplifies level 0 at one pixel of its limit; the grid rounds to half a step.
  double const tolerancia = kEscalasNiveles[0] + ancho / 4091.0;
  // The fixed seed repeats the same sequence on each run, so a failing point can be reproduced.
  std::mt19937 azar(2024);
  std::map<int, TVia const*> por_id;
  for (TVia const& v : *vias_) por_id[v.id] = &v;
  int probados = 0, con_ciudad = 0;
  // Unsuitable points are skipped and do not count as probes, so up to 4000 attempts are allowed
  // to reach 150.
  for (int intento = 0; intento < 4000 && probados < 150; ++intento) {
    TVia const& v = (*vias_)[azar() % vias_->size()];
    // Picks the end point of a segment: with 5 points, azar() % 4 is 0 to 3 and k is 1 to 4, so k
    // - 1 is also valid.
    size_t const k = 1 + azar() % (v.xy.size() - 1);
    double const t = std::uniform_real_distribution<double>(0, 1)(azar);
    double const off = std::uniform_real_distribution<double>(-45, 45)(azar);
    auto a = v.xy[k - 1], b = v.xy[k];
    double const l = std::hypot(b.first - a.first, b.second - a.second);
    // The length is a divisor in the two lines below, and very short segments give no dependable
    // direction.
    if (l < 1) continue;
    // Goes a fraction t along the segment and then off units at right angles to it. From (0, 0) to
    // (10, 0) with t = 0.5 and off = 20 the point is (5, 20).
    double const x = a.first + t * (b.first - a.first) - off * (b.second - a.second) / l;
    double const y = a.second + t * (b.second - a.second) + off * (b.first - a.first) / l;
    double minimo = 1e300;
    // The road the point was made from need not be the nearest, as another one may pass closer, so
    // the minimum is taken over the whole list.
    for (TVia const& w : *vias_) minimo = std::fmin(minimo, Distancia_Via(w, x, y));
    if (minimo > 50) continue;
    // Farther from the cell's edges than from the road, so the nearest road lies in the cell.
    double const cx = std::fmod(x - nivel.oeste, ancho), cy = std::fmod(nivel.norte - y, alto);
    // Distance to the nearest of the cell's four edges. West or north of the level fmod gives a
    // negative remainder, which makes borde negative and drops the point below.
    double const borde = std::fmin(std::fmin(cx, ancho - cx), std::fmin(cy, alto - cy));
    if (!(borde > minimo + 2 * tolerancia)) continue;
    TPuntoCoord p;
    ASSERT_TRUE(mapa_->proyeccion.Unproject_XY(x, y, p, mapa_->datum));
    TGeoCode g;
    // The radius of 75 exceeds the largest offset of 45, so a road must be found.
    ASSERT_TRUE(mapa_->Reverse_Geocode(p, 75, g, 0, 1, 0)) << x << " " << y;
    ++probados;
    auto hallada = por_id.find(g.id_enlace);
    ASSERT_NE(hallada, por_id.end()) << g.id_enlace;
    double const d = Distancia_Via(*hallada->second, x, y);
    // Compares distances and not ids, because two roads can be equally near, for instance where
    // they meet. With minimo 20 and tolerancia 2 the limit is 20.2 + 4 = 24.2.
    EXPECT_LE(d, minimo * 1.01 + 2 * tolerancia) << "road " << g.id_enlace << " at " << x << " " << y;
    if (!hallada->second->nombre.empty()) {
      EXPECT_STREQ(g.calle.c_str(), En_1252(hallada->second->nombre).c_str());
      // With the index: the street's city.
      TGeoCode c;
      ASSERT_TRUE(mapa_->Reverse_Geocode(p, 75, c, 16, 1, 0));
      // The second query is a separate search, so its city is compared only when it settled on the
      // same road.
      if (c.id_enlace == g.id_enlace && !hallada->second->ciudad.empty()) {
        EXPECT_STREQ(c.ciudad.c_str(), En_1252(hallada->second->ciudad).c_str()) << hallada->second->nombre;
        ++con_ciudad;
      }
    }
  }
  // These totals keep the test from passing when the filters above have skipped nearly everything.
  EXPECT_GE(probados, 100);
  EXPECT_GT(con_ciudad, 0);
}

TEST_F(ConsultasOsmTest, EveryNamedPointOfInterestIsFound) {
  ASSERT_NE(mapa_, nullptr);
  ASSERT_GT(pois_->size(), 10u);
  std::map<std::pair<int, std::string>, int> cuentas;
  // Counts the places that share category and name. If two do, the search by name must report 2 in
  // numero_lugares.
  for (TPoi const& p : *pois_) ++cuentas[{p.categoria, p.nombre}];
  TIndiceGeoCodesMPVF& indice = *mapa_->indice_busqueda;
  for (TPoi const& p : *pois_) {
    SCOPED_TRACE(p.nombre);
    std::string const nombre = En_1252(p.nombre);
    TGeoCode q;
    q.nombre_lugar = nombre.c_str();
    q.nombre_lugar.SetCodepage(1252);
    q.id_capa = p.categoria;
    TPuntoCoord pos;
    pos.Set_Grados(TPuntoGrados(p.lon, p.lat));
    VectorP<TElementoGPS> r(8, 8, true);
    DString siguientes;
    EXPECT_GE(indice.Search_POI(q, r, 0, 50, siguientes, pos), 1);
    bool hallado = false;
    for (int32_t k = 0; k < r.Count(); ++k) {
      // The list is typed by the base class, and static_cast does not check, so this relies on the
      // search filling it with TGeoCode elements.
      TGeoCode& g = static_cast<TGeoCode&>(r[k]);
      hallado = hallado || (g.nombre_lugar == nombre.c_str() && g.id_capa == p.categoria &&
                            g.numero_lugares == cuentas[{p.categoria, p.nombre}]);
    }
    EXPECT_TRUE(hallado);
    // Around its position, by its main category.
    VectorP<TElementoGPS> cerca(8, 8, true);
    // Searches by the main category, so places of its other categories may be listed too; the
    // match below goes by name and position.
    ASSERT_TRUE(mapa_->Search_POI_Near(pos, Poi_Main_Category_Of(p.categoria), nullptr, cerca, nullptr, nullptr,
                                       nullptr, 0));
    bool visto = false;
    for (int32_t k = 0; k < cerca.Count(); ++k) {
      TGeoCode& g = static_cast<TGeoCode&>(cerca[k]);
      // The name alone would also accept a namesake elsewhere, so the position must agree to less
      // than 1.0.
      visto = visto || (g.nombre_lugar == nombre.c_str() && g.posicion.Distance(pos, 1) < 1.0);
    }
    EXPECT_TRUE(visto);
  }
}

namespace {

// The cross-street search of a street asks the routing engine of the map's set for the roads that
// leave the street's nodes: on the Monaco fixture (make_vmap's, whose index names the network's
// roads) they are the named roads that share a point of the extract with one of the street's ways
// in its city, as the lister gives the roads.
TEST_F(ConsultasOsmTest, CrossStreetsAreTheNamedRoadsMeetingTheStreetAtItsNodes) {
  // Declared before the map, which holds a pointer to it, so that it is destroyed after the map.
  TCjtoCharts set(nullptr);
  TMapaVectorialFast mapa(&set);
  DString error;
  std::string const ruta = std::string(QUORV_FIXTURES_DIR) + "/vectormaps/monaco.vmap";
  ASSERT_TRUE(mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) << error.c_str();
  ASSERT_NE(mapa.indice_busqueda, nullptr);
  // The lister's roads: the points of each street (city and name as the index keys it, so that names
  // that differ only in accents are one street), and the names through each point.
  struct TCalle {
    std::string nombre;  // as the extract writes one of them, in the map's code page
    // Points are kept as the lister's text, so two roads meet only when the coordinates are
    // written identically; no rounding is involved.
    std::set<std::string> puntos;
  };
  std::map<std::pair<std::string, std::string>, TCalle> calles;
  std::map<std::string, std::set<std::string>> nombres_punto;
  std::istringstream l(quorv_test::ReadFileBytes(quorv_test::TempDir() + "/monaco_lista.txt"));
  for (std::string linea; std::getline(l, linea);) {
    std::vector<std::string> c = Campos(linea);
    if (c.size() != 5 || c[0] != "road" || c[3].empty()) continue;
    std::string const nombre = En_1252(c[3]);
    TCalle* calle = nullptr;
    // A road without a city cannot be queried as a street of its own, but its name still goes into
    // nombres_punto and so counts as a crossing of others.
    if (!c[2].empty()) {
      calle = &calles[{c[2], Index_Key(nombre, 1252)}];
      // Ways with the same key overwrite the spelling, so the last one read is used for the query.
      // The pointer stays valid because std::map does not move its elements.
      calle->nombre = nombre;
    }
    std::istringstream puntos(c[4]);
    for (std::string par; std::getline(puntos, par, ';');) {
      nombres_punto[par].insert(nombre);
      if (calle != nullptr) calle->puntos.insert(par);
    }
  }
  int comparadas = 0, con_cruces = 0;
  for (auto const& [clave, calle] : calles) {
    // A street whose key lies inside another street's of the city would not be the one remembered.
    bool dentro_de_otra = false;
    for (auto const& otra : calles) {
      dentro_de_otra = dentro_de_otra || (otra.first.first == clave.first && otra.first.second != clave.second &&
                                          otra.first.second.find(clave.second) != std::string::npos);
    }
    if (dentro_de_otra) continue;
    std::set<std::string> esperadas;
    for (std::string const& p : calle.puntos) {
      for (std::string const& n : nombres_punto[p]) {
        // Compares keys and not names, so the street does not count as its own crossing under a
        // spelling with other accents.
        if (Index_Key(n, 1252) != clave.second) esperadas.insert(n);
      }
    }
    TGeoCode q;
    q.pais = "Monaco";
    q.ciudad = En_1252(clave.first).c_str();
    q.calle = calle.nombre.c_str();
    // The star takes the place of a cross-street name, and the answer is compared with the full
    // set of crossings.
    q.calle_cruce = "*";
    VectorP<TGeoCode> lista(10, 10, true);
    DString siguientes;
    int32_t const total = mapa.Search_Address(q, lista, 0, 200, siguientes, TPuntoCoord());
    std::set<std::string> halladas;
    for (int32_t i = 0; i < lista.Count(); ++i) halladas.insert(lista[i].calle.c_str());
    // The set drops repeated names, so a crossing returned twice makes the total too large and
    // fails here.
    EXPECT_EQ(total, static_cast<int32_t>(halladas.size())) << calle.nombre;
    EXPECT_EQ(halladas, esperadas) << clave.first << " / " << calle.nombre;
    ++comparadas;
    // Streets without crossings are still compared, against an empty set; this count shows how
    // many had something to find.
    con_cruces += esperadas.empty() ? 0 : 1;
  }
  EXPECT_GT(comparadas, 50);
  EXPECT_GT(con_cruces, 40);
}

}  // namespace
