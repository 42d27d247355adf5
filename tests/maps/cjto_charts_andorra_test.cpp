// The map set's route calculation on real data: a road map of Andorra (a raster square carrying the
// Andorra sample map's vector data) and seeded positions within 30 m of car roads.

#include <gtest/gtest.h>

#include <random>
#include <string>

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

namespace {

uint32_t Gris(int, int) { return 0x808080; }

class RutasAndorra : public mapa_test::MapaTest {
 protected:
  void TearDown() override {
    TConfig::Global().MapsMaxNumber = 3;
    mapa_test::MapaTest::TearDown();
  }
  TCjtoCharts set{nullptr};
};

TEST_F(RutasAndorra, RoutesBetweenSeededPositionsEndOnTheirRoads) {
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
  auto posicion = [&] {
    for (;;) {
      TPuntoCoord p;
      if (!red.Node_Coordinate(nodo(azar), p)) continue;
      double x, y;
      p.Get_Position(x, y);
      TPuntoCoord q;
      q.Set_Position(TPuntoGrados(x + desvio(azar), y + desvio(azar) * 0.7));
      return q;
    }
  };
  int32_t rutas = 0;
  for (int32_t i = 0; i < 10; ++i) {
    TRouteRequest p;
    TRuta ruta(nullptr);
    p.Start = posicion();
    p.Goal = posicion();
    p.Route = &ruta;
    p.Further_Passes = 1;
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
  }
  // A pair whose main-road route finds no path fails as a whole (the map set's rule): with seed 4242
  // one pair of the ten, 12 km apart, whose ends the main-road network does not join.
  EXPECT_GE(rutas, 8);
}

}  // namespace
