// The map set's route calculation on real data: a road map of Andorra (a raster square carrying the
// Andorra sample map's vector data) and seeded positions within 30 m of roads a car may take, junto_a_routino
// routino-router's shortest motorcar routes between the same positions.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/maps/cjto_charts.h"
#include "engine/navigation/red_mapa.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/test_env.h"

namespace {

uint32_t Gris(int, int) { return 0x808080; }

// routino-router's distance in metres between two positions on the database in `dir`; -1 when none.
double Routino(std::string const& dir, TPuntoCoord const& a, TPuntoCoord const& b) {
  double x0, y0, x1, y1;
  a.Get_Position(x0, y0);
  b.Get_Position(x1, y1);
  char orden[1024];
  std::snprintf(orden, sizeof orden,
                "cd '%s' && routino-router --dir='%s' --profiles=/usr/share/routino/profiles.xml --transport=motorcar "
                "--shortest --lon1=%.7f --lat1=%.7f --lon2=%.7f --lat2=%.7f --output-text-all --output-stdout --quiet "
                "> ruta.txt 2>/dev/null",
                dir.c_str(), dir.c_str(), x0, y0, x1, y1);
  if (quorv_test::RunCommand(orden) != 0) return -1;
  std::ifstream f(dir + "/ruta.txt");
  std::string linea, ultima;
  while (std::getline(f, linea))
    if (!linea.empty() && linea[0] != '#') ultima = linea;
  std::vector<std::string> campos;
  std::stringstream t(ultima);
  for (std::string c; std::getline(t, c, '\t');) campos.push_back(c);
  return campos.size() < 7 ? -1 : std::stod(campos[6]) * 1000.0;
}

class RutasAndorra : public mapa_test::MapaTest {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    mapa_test::MapaTest::TearDown();
  }
  TCjtoCharts set{nullptr};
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
  TRedMapa& red = *vect->redes->Select_Network(false);
  ASSERT_TRUE(red.Is_Loaded());
  std::mt19937 azar(4242u);
  std::uniform_int_distribution<int32_t> nodo(1, red.num_nodos - 1);
  std::uniform_real_distribution<double> desvio(-0.0002, 0.0002);
  // Nodes whose every link is a car's road, so that Routino's motorcar profile snaps junto_a_routino them too.
  auto solo_coches = [&](int32_t n) {
    TVistaNodo v;
    if (!red.Open_Node(n, v) || v.aristas == nullptr || v.enlaces == 0) return false;
    for (int32_t k = 0; k < v.enlaces; ++k) {
      uint8_t const* e = TRedMapa::Edge(v.aristas, TRedMapa::Link_Edge_Index(v.registro, k));
      if (TRedMapa::Edge_Class(e) == 5 || TRedMapa::Edge_Class(e) == 7 || TRedMapa::Edge_Speed_Code(e) < 1) return false;
    }
    return true;
  };
  auto posicion = [&] {
    for (;;) {
      TPuntoCoord p;
      int32_t const n = nodo(azar);
      if (!solo_coches(n) || !red.Node_Coordinate(n, p)) continue;
      double x, y;
      p.Get_Position(x, y);
      TPuntoCoord q;
      q.Set_Position(TPuntoGrados(x + desvio(azar), y + desvio(azar) * 0.7));
      return q;
    }
  };
  int32_t rutas = 0, junto_a_routino = 0;
  for (int32_t i = 0; i < 10; ++i) {
    TRouteRequest p;
    TRuta ruta(nullptr);
    p.Start = posicion();
    p.Goal = posicion();
    p.Route = &ruta;
    p.Further_Passes = 1;
    // A car on the shortest routes, Routino's motorcar: paths and tracks penalised. The copy stands
    // for the settings.
    p.Profile.Params_Shortest_Route = 7;
    p.Profile.Algorithm_Shortest_Route = 0;
    p.Profile.Vehicle_Type = 2;
    p.Profile_Filled = 1;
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
    EXPECT_EQ(p.Start_Hit.red, &red);
    EXPECT_LT(p.Start.Distance(p.Snapped_Start, 1), 50.0) << i;
    EXPECT_LT(p.Goal.Distance(p.Snapped_Goal, 1), 50.0) << i;
    EXPECT_EQ(o.Point(0)->nodo, p.Start_Hit.enlace >= 0 ? p.Start_Hit.enlace : TRoutingEngine::kNodoInicio) << i;
    EXPECT_EQ(o.Point(o.Count() - 1)->nodo, p.Goal_Hit.enlace >= 0 ? p.Goal_Hit.enlace : TRoutingEngine::kNodoObjetivo)
        << i;
    EXPECT_GT(o.Tiempos[0], -1.0f);
    double largo = 0;
    for (int32_t k = 0; k < o.Count(); ++k) largo += o.Point(k)->longitud;
    double const suyo = Routino(dir, p.Start, p.Goal);
    if (suyo < 0) continue;
    ++junto_a_routino;
    EXPECT_NEAR(largo, suyo, 0.05 * suyo + 100.0) << "route " << i;
  }
  EXPECT_GE(junto_a_routino, 7);
  // A pair whose main-road route finds no path fails as a whole (the map set's rule): with seed 4242
  // one pair of the ten, 12 km apart, whose ends the main-road network does not join.
  EXPECT_GE(rutas, 8);
}

}  // namespace
