// The viewer's off-route recalculation against the recalculation thread, with a map set whose route
// calculation answers as the test says, and the virtual route of on-road mode.

#include <gtest/gtest.h>

#include <string>

#include "engine/base/color_ig.h"
#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/navigation/hilos_ruta_prueba.h"

namespace {

using hilos_ruta::Espera;
using hilos_ruta::Guion;
using hilos_ruta::LogPrueba;
using hilos_ruta::MapasPrueba;

double g_reloj = 1.8e9;

// Marks the stretches up to `ultimo` detailed with a straight leg each, and counts its calls.
int g_detalles = 0;
void Detalle(TRoutingParams&, TRuta& ruta, int32_t& ultimo, TMonitorProc*) {
  ++g_detalles;
  TRutaOnRoad* datos = ruta.On_Road();
  for (int32_t k = datos->Detailed_Up_To; k < ultimo && k + 1 < ruta.Numero(); ++k) {
    auto* tramo = new TPolilineaCoords(&ruta);
    tramo->puntos.New_Item() = ruta.Waypoint(k).posicion;
    tramo->puntos.New_Item() = ruta.Waypoint(k + 1).posicion;
    ruta.Set_Segment(tramo, k, false);
    datos->Detailed_Up_To = k + 1;
  }
}
double Reloj_Prueba() { return g_reloj; }

// The view's tick, which a detailing pass moves on by the milliseconds the test says it takes.
uint32_t g_tick = 0;
uint32_t g_dura_ms = 0;
uint32_t Tick_Prueba() { return g_tick; }
void Detalle_Lento(TRoutingParams& p, TRuta& ruta, int32_t& ultimo, TMonitorProc* m) {
  Detalle(p, ruta, ultimo, m);
  g_tick += g_dura_ms;
}

class VisorSimulacion : public TVisor_QuorvGPSPocket {
 public:
  bool Query_30() override { return simulando; }
  void Restart_Route_Simulation(TRuta* ruta) override { simulada = ruta; }
  bool simulando = false;
  TRuta* simulada = nullptr;
};

class Recalculo : public ::testing::Test {
 protected:
  void SetUp() override {
    Set_Reloj(&Reloj_Prueba);
    g_reloj = 1.8e9;
    TConfig::Global().Time_To_Recalc_OnRoad = 4;
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    visor.cjto_charts = &mapas;
    movil = documento->flota.Ensure_Own_Mobile();
    ASSERT_NE(movil, nullptr);
    movil->activo = true;
    documento->flota.Select_Mobile(movil);
    ruta = new TRuta(&documento->rutas);
    ruta->Add_Waypoint_At(geo_test::Punto(1.50, 42.50), "A");
    ruta->Add_Waypoint_At(geo_test::Punto(1.51, 42.50), "B");
    ruta->Add_Waypoint_At(geo_test::Punto(1.53, 42.52), "C");
    documento->rutas.Insert_Child(ruta, -1);
    movil->Set_Route(ruta, 0);
    movil->ruta_por_carretera = true;
  }
  void TearDown() override {
    visor.Stop_Threads();
    visor.Shutdown();
    delete documento;
    TConfig::Global().OffRoadOnRoadMode = 0;
    TConfig::Global().OnRoadVirtualRouteDist = 0;
    TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
    Set_Reloj_Vista(nullptr);
    Set_Reloj(nullptr);
  }
  // The object left its route `segundos` ago.
  void Fuera_De_Ruta(double segundos) {
    movil->fuera_de_ruta = 1;
    movil->fuera_desde.Set_Unix_Seconds(g_reloj - segundos);
  }
  bool Tiene_Baliza(char const* nombre) {
    for (int32_t i = 0; i < ruta->Numero(); ++i) {
      if (std::string(ruta->Waypoint(i).nom.c_str()) == nombre) return true;
    }
    return false;
  }

  LogPrueba log{"recalculo"};
  VisorSimulacion visor;
  MapasPrueba mapas;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  TDatosMovilMovingMap* movil = nullptr;
  TRuta* ruta = nullptr;
};

// Off route for exactly the setting's seconds asks nothing; a fix later asks once; the result is
// adopted into the same route object, logged, and followed again from leg 1 on roads.
TEST_F(Recalculo, OffRouteLongEnoughRequestsAndTheResultIsAdopted) {
  Fuera_De_Ruta(4.0);
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(visor.thread_routing, nullptr);
  g_reloj += 1.0;
  visor.Update_Route_Recalculation(movil);
  ASSERT_NE(visor.thread_routing, nullptr);
  ASSERT_TRUE(Espera([&] { return visor.thread_routing->Result_Ready(); }));
  EXPECT_EQ(mapas.llamadas.load(), 1);
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(movil->ruta, ruta);
  EXPECT_TRUE(ruta->Recalculated);
  EXPECT_TRUE(Tiene_Baliza("Via"));
  EXPECT_TRUE(movil->ruta_por_carretera);
  EXPECT_EQ(movil->Off_Route_Since().Unix_Seconds(), g_reloj);
  EXPECT_EQ(log.Veces("Activando ruta recalculada"), 1);
}

// A busy thread drops the request and the next fix asks again; a failed recalculation keeps the route
// and logs the failure.
TEST_F(Recalculo, ABusyThreadDropsTheRequestAndAFailureKeepsTheRoute) {
  mapas.guion.store(Guion::kHastaCancelar);
  Fuera_De_Ruta(10.0);
  visor.Update_Route_Recalculation(movil);
  ASSERT_NE(visor.thread_routing, nullptr);
  ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
  int32_t const saltos = visor.thread_routing->Skipped_Requests();
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(visor.thread_routing->Skipped_Requests(), saltos + 1);
  visor.thread_routing->Cancel();
  EXPECT_FALSE(visor.thread_routing->Busy());

  mapas.guion.store(Guion::kFallo);
  visor.Update_Route_Recalculation(movil);
  ASSERT_TRUE(Espera([&] { return mapas.llamadas.load() == 2 && !visor.thread_routing->Busy(); }));
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(ruta->Numero(), 3);
  EXPECT_FALSE(Tiene_Baliza("Via"));
  EXPECT_FALSE(ruta->Recalculated);
  // The next fixes try again.
  EXPECT_TRUE(Espera([&] { return log.Veces("Error Routing: No road near the start") >= 1; }));
}

// A route not followed on roads is never recalculated.
TEST_F(Recalculo, ARouteOffTheRoadsIsNeverRecalculated) {
  movil->ruta_por_carretera = false;
  Fuera_De_Ruta(100.0);
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(visor.thread_routing, nullptr);
  EXPECT_EQ(mapas.llamadas.load(), 0);
}

// A simulation running along the route restarts on the recalculated one.
TEST_F(Recalculo, ARunningSimulationRestartsOnTheNewRoute) {
  visor.simulando = true;
  Fuera_De_Ruta(10.0);
  visor.Update_Route_Recalculation(movil);
  ASSERT_NE(visor.thread_routing, nullptr);
  ASSERT_TRUE(Espera([&] { return visor.thread_routing->Result_Ready(); }));
  visor.Update_Route_Recalculation(movil);
  EXPECT_EQ(visor.simulada, ruta);
}

// On-road mode without a followed route: a virtual route from the position, orange, width 5, second
// width 8, one waypoint, last in the route collection, and asked of the recalculation thread.
TEST_F(Recalculo, OnRoadModeStartsAVirtualRoute) {
  movil->Set_Route(nullptr, 0);
  TConfig::Global().OffRoadOnRoadMode = 1;
  TConfig::Global().OnRoadVirtualRouteDist = 100;
  int32_t const antes = documento->rutas.Count();
  visor.Update_Route_Recalculation(movil);
  ASSERT_EQ(documento->rutas.Count(), antes + 1);
  auto* virtual_ruta = dynamic_cast<TRuta*>(documento->rutas.Get_Child(antes));
  ASSERT_NE(virtual_ruta, nullptr);
  EXPECT_EQ(movil->ruta, virtual_ruta);
  EXPECT_TRUE(virtual_ruta->Virtual_Route);
  TColorIG const color(static_cast<int>(virtual_ruta->color_linea));
  EXPECT_EQ(color.Red(), 255);
  EXPECT_EQ(color.Green(), 165);
  EXPECT_EQ(color.Blue(), 0);
  EXPECT_EQ(virtual_ruta->ancho_linea, 5);
  EXPECT_EQ(virtual_ruta->estilo_tramo, 8.0f);
  EXPECT_EQ(virtual_ruta->Numero(), 1);
  ASSERT_NE(visor.thread_routing, nullptr);
  EXPECT_TRUE(Espera([&] { return mapas.llamadas.load() == 1 && !visor.thread_routing->Busy(); }));
}

// The legs ahead of an on-road route are detailed at most ten ahead, and only once fewer than five
// remain detailed ahead of the object.
TEST_F(Recalculo, LegsAheadAreDetailedTenAtATimeWhenFewerThanFiveRemain) {
  TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle);
  g_detalles = 0;
  auto* larga = new TRuta(&documento->rutas);
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i <= 20; ++i) {
    larga->Add_Waypoint_At(geo_test::Punto(1.50 + 0.002 * i, 42.50), "W");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  larga->Set_On_Road(datos);
  documento->rutas.Insert_Child(larga, -1);
  movil->Set_Route(larga, 0);
  struct Caso {
    float progreso;
    int32_t detallados;
    int llamadas;
  };
  Caso const casos[] = {{0.0f, 10, 1}, {0.0f, 10, 1}, {4.5f, 10, 1}, {6.0f, 20, 2}, {19.0f, 20, 2}};
  for (Caso const& c : casos) {
    movil->posicion_ruta = c.progreso;
    visor.Update_Route_Recalculation(movil);
    EXPECT_EQ(datos->Detailed_Up_To, c.detallados) << c.progreso;
    EXPECT_EQ(g_detalles, c.llamadas) << c.progreso;
  }
  TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
}

// A detailing pass that takes more than 2000 ms is logged with its duration; one of 2000 ms is not,
// also when the view's tick wraps during the pass.
TEST_F(Recalculo, ASlowDetailingPassIsLogged) {
  TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle_Lento);
  Set_Reloj_Vista(&Tick_Prueba);
  struct Caso {
    uint32_t inicio;
    uint32_t dura;
    bool registrada;
  };
  Caso const casos[] = {{10000, 2000, false}, {10000, 2001, true}, {0xFFFFFC00u, 2000, false}, {0xFFFFFC00u, 2500, true}};
  for (Caso const& c : casos) {
    auto* larga = new TRuta(&documento->rutas);
    auto* datos = new TRutaOnRoad();
    for (int i = 0; i <= 3; ++i) {
      larga->Add_Waypoint_At(geo_test::Punto(1.50 + 0.002 * i, 42.50), "W");
      datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
    }
    larga->Set_On_Road(datos);
    documento->rutas.Insert_Child(larga, -1);
    movil->Set_Route(larga, 0);
    int const antes = log.Veces("Slow OnRoadRoute detail dt=");
    g_tick = c.inicio;
    g_dura_ms = c.dura;
    visor.Update_Route_Recalculation(movil);
    EXPECT_EQ(datos->Detailed_Up_To, 3) << c.dura;
    std::string linea = "Slow OnRoadRoute detail dt=";
    linea += std::to_string(c.dura);
    linea += "\n";
    EXPECT_EQ(log.Veces(linea), c.registrada ? 1 : 0) << log.Texto();
    EXPECT_EQ(log.Veces("Slow OnRoadRoute detail dt="), antes + (c.registrada ? 1 : 0)) << c.inicio << " " << c.dura;
  }
}

}  // namespace
