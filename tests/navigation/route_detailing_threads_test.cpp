// Detailing on its own thread, as the route detailing thread does it: the user-interface thread reads
// and paints the route meanwhile and a route calculation runs on a third thread on the same engine.
// Every stretch the reader sees is whole: a shape from its waypoint to the next.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/base/thread_zkv.h"
#include "engine/base/var_config.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/support/lienzo.h"
#include "tests/navigation/rutas_andorra.h"
#include "tests/support/datums_programa.h"

namespace {

TEST(RouteDetailingThreads, DetailingWhileTheRouteIsReadAndAnotherIsCalculated) {
  quorv_test::Carga_Datums_Del_Programa();
  TboolConfig flechas(true);
  TAjustesRutas ajustes;
  ajustes.draw_on_road_arrows = &flechas;
  Bind_Route_Settings(&ajustes);
  rutas_andorra::TRutasAndorra a;
  ASSERT_TRUE(a.Carga()) << a.error;
  TRutaOnRoad const* larga = a.Mas_Larga();
  ASSERT_NE(larga, nullptr);
  TRuta ruta(nullptr);
  rutas_andorra::Copia(*larga, ruta);
  TRoutingParams p(a.motor, true, rutas_andorra::kMascaraCoche);
  TRouteRequest q;
  q.Route = &ruta;
  Build_Route_Waypoints(p, q);

  std::atomic<bool> detallada{false}, fin{false};
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::thread detalle([&] {
    while (!detallada && std::chrono::steady_clock::now() < limite) {
      int32_t ultimo = -1;
      Detail_Route(p, ruta, ultimo, nullptr);
      TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
      detallada = ruta.On_Road()->Detailed_Up_To >= ruta.Numero() - 1;
    }
  });
  std::atomic<int32_t> calculos{0};
  std::thread calculo([&] {
    TPerfilRuta perfil;
    perfil.Params_Shortest_Route = rutas_andorra::kMascaraCoche;
    perfil.Algorithm_Shortest_Route = 0;
    perfil.Vehicle_Type = 2;
    TRouteJob job(a.motor, perfil);
    int32_t const desde = larga->Point(larga->Count() - 1)->nodo, hasta = larga->Point(0)->nodo;
    while (!fin && std::chrono::steady_clock::now() < limite) {
      TCriticalSectionLock bloqueo(a.motor.Lock(), true);
      TRutaOnRoad datos;
      DString error;
      if (job.Search(desde, hasta, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr))
        ++calculos;
    }
  });
  // The map view the route is painted into: a plan view of its first waypoint, 20 m a pixel.
  using namespace elements_test::plano;
  Lienzo lienzo(kLado, kLado);
  elements_test::Mapa dc(kLado, kLado);
  dc.rasterizer = &lienzo.r;
  vector3D centro;
  ASSERT_TRUE(dc.CoordToProjected(ruta.Waypoint(0).posicion, centro));
  dc.Plano(centro.x, centro.y, 0.05f);
  int32_t lecturas = 0;
  int pintados = 0;
  while ((!detallada || lecturas < 20) && std::chrono::steady_clock::now() < limite) {
    // The painter takes the route's read lock itself, as the viewer's drawing does.
    lienzo.Fill(kBlanco);
    ruta.Pinta_Elemento(dc, 0, TTemps64_UTC(), nullptr);
    pintados = kLado * kLado - lienzo.Cuenta(kBlanco);
    ASSERT_TRUE(lienzo.GuardaIntacta());
    TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
    EXPECT_GT(ruta.Total_Length(), 0.0f);
    for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) {
      TBaliza const& b = ruta.Waypoint(i);
      if (b.polilinea == nullptr) continue;
      ASSERT_GE(b.polilinea->puntos.Count(), 2) << i;
      EXPECT_LT(b.polilinea->puntos[0].Distance(b.posicion, 1), 1.0) << i;
      EXPECT_LT(b.polilinea->puntos[b.polilinea->puntos.Count() - 1].Distance(ruta.Waypoint(i + 1).posicion, 1), 1.0)
          << i;
    }
    ++lecturas;
  }
  detalle.join();
  while (calculos == 0 && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
  fin = true;
  calculo.join();
  EXPECT_TRUE(detallada);
  EXPECT_GT(pintados, 0);
  EXPECT_GE(calculos.load(), 1);
  Bind_Route_Settings(nullptr);
}

}  // namespace
