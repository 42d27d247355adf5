// Background detailing on the Andorra network: a route of 40 stretches detailed by the thread ends with
// every stretch shaped and with what detailing it in one call leaves.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/detalle_volcado.h"
#include "tests/navigation/hilos_ruta_prueba.h"
#include "tests/navigation/rutas_andorra.h"

namespace {

constexpr int32_t kTramos = 40;

// The first kTramos stretches of the on-road route as waypoints to detail.
void Prepara(TRutaOnRoad const& larga, TRoutingEngine& motor, TRuta& ruta) {
  rutas_andorra::Copia(larga, ruta, kTramos + 1);
  TRoutingParams p(motor, true, TRoutingParams::Profile_Mask());
  TRouteRequest q;
  q.Route = &ruta;
  Build_Route_Waypoints(p, q);
}

TEST(ThreadDetalladoAndorra, BackgroundDetailingLeavesWhatOneCallLeaves) {
  hilos_ruta::LogPrueba log("ThreadDetalladoAndorra");
  TboolConfig flechas(true);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  TRutaOnRoad const* larga = a.Mas_Larga();
  ASSERT_NE(larga, nullptr);
  ASSERT_GT(larga->Count(), kTramos);

  TRuta una_vez(nullptr), fondo(nullptr);
  Prepara(*larga, a.motor, una_vez);
  Prepara(*larga, a.motor, fondo);
  {
    TRoutingParams p(a.motor, true, TRoutingParams::Profile_Mask());
    int32_t ultimo = una_vez.Numero() - 1;
    Detail_Route(p, una_vez, ultimo, nullptr);
  }

  hilos_ruta::MapasPrueba mapas;
  // The thread details on the network's engine, handed to the map set for the test and taken back.
  struct Presta {
    hilos_ruta::MapasPrueba& mapas;
    TRoutingEngine* propio;
    ~Presta() { mapas.Routing_Engine = propio; }
  } presta{mapas, mapas.Routing_Engine};
  mapas.Routing_Engine = &a.motor;
  hilos_ruta::VisorPrueba visor;
  visor.cjto_charts = &mapas;
  {
    TThreadDetallado t(&visor);
    t.Start_Detailing(&fondo);
    ASSERT_TRUE(hilos_ruta::Espera([&] {
      TThreadBlockElem lectura(&fondo, BlockElem_Lectura);
      return fondo.On_Road()->Detailed_Up_To >= fondo.Numero() - 1;
    }));
    ASSERT_TRUE(hilos_ruta::Espera([&] { return !t.Busy(); }));
  }

  int32_t const n = fondo.Numero();
  ASSERT_GE(n, 2);
  for (int32_t i = 0; i + 1 < n; ++i) {
    SCOPED_TRACE(i);
    TBaliza const& f = fondo.Waypoint(i);
    // Each leg is shaped and runs from its waypoint to the next.
    ASSERT_NE(f.polilinea, nullptr);
    TPolilineaCoords const& tramo = *f.polilinea;
    ASSERT_GE(tramo.puntos.Count(), 2);
    EXPECT_LT(tramo.puntos[0].Distance(f.posicion, 1), 1.0);
    EXPECT_LT(tramo.puntos[tramo.puntos.Count() - 1].Distance(fondo.Waypoint(i + 1).posicion, 1), 1.0);
  }
  // The same waypoints, codes, names, symbols, words, warnings, shapes and arrows.
  detalle_volcado::TVolcado const x = detalle_volcado::Volcado(una_vez), y = detalle_volcado::Volcado(fondo);
  ASSERT_EQ(x.lineas.size(), y.lineas.size());
  for (size_t i = 0; i < x.lineas.size(); ++i) EXPECT_EQ(x.lineas[i], y.lineas[i]);
  ASSERT_EQ(x.segundos.size(), y.segundos.size());
  for (size_t i = 0; i < x.segundos.size(); ++i) {
    EXPECT_NEAR(x.metros[i], y.metros[i], 0.01f);
    EXPECT_NEAR(x.segundos[i], y.segundos[i], 0.001f);
  }
  EXPECT_NEAR(fondo.Total_Length(), una_vez.Total_Length(), 0.01);
  // The networks were released after every pass.
  EXPECT_GE(mapas.reinicios.load(), 10);
  Bind_Route_Settings(nullptr);
}

}  // namespace
