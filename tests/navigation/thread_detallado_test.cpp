// The background detailing thread on a route of ten stretches, with a detailer that attaches a straight
// leg per stretch and a map set that counts its network resets.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/navigation/thread_detallado.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/hilos_ruta_prueba.h"

namespace {

using geo_test::Punto;
using hilos_ruta::Espera;

// What the detailer saw at each call.
struct Paso {
  // Value of Detailed_Up_To on entry, which is also the index of the stretch the call has to
  // detail.
  int32_t tramo = -1;
  int32_t ultimo = -1;
  bool escritura = false;
  int32_t reinicios = 0;
  // True when the first search cache entry had estado 0 on entry, before the detailer marks it
  // again.
  bool cache_limpia = false;
  std::chrono::steady_clock::time_point cuando;
};

// Guards g_pasos, which the detailing thread appends to while the test thread polls it.
std::mutex g_m;
std::vector<Paso> g_pasos;
// Points at the running fixture's map set. Detalle dereferences it without a check, so it has to
// be set before a thread starts.
hilos_ruta::MapasPrueba* g_mapas = nullptr;
// The call at which the detailer inverts the route (-1 never).
std::atomic<int32_t> g_invierte{-1};

// Takes g_m itself, so calling it with g_m already held would deadlock; the tests lock g_m only
// after their last call to it.
size_t Pasos() {
  std::lock_guard<std::mutex> l(g_m);
  return g_pasos.size();
}

// Records the state it was called in, then does the least the thread needs to see progress: one
// leg attached and Detailed_Up_To moved on.
void Detalle(TRoutingParams& /*parametros*/, TRuta& ruta, int32_t& ultimo, TMonitorProc* /*monitor*/) {
  Paso p;
  p.cuando = std::chrono::steady_clock::now();
  int32_t w = 0, r = 0;
  TThreadBlockElem::Cuentas(ruta, w, r);
  p.escritura = w >= 1;
  p.reinicios = g_mapas->reinicios.load();
  TEntradaSiguiente* cache = ruta.Search_Cache(true);
  p.cache_limpia = cache[0].estado == 0;
  // Left dirty on purpose: the next call finds estado 0 only if the thread cleared the cache in
  // between.
  cache[0].estado = 2;
  TRutaOnRoad* datos = ruta.On_Road();
  p.tramo = datos->Detailed_Up_To;
  p.ultimo = ultimo;
  size_t n;
  {
    // The step is published before the leg is attached, so a count of ten does not yet mean that
    // the tenth stretch is finished.
    std::lock_guard<std::mutex> l(g_m);
    g_pasos.push_back(p);
    n = g_pasos.size();
  }
  // n counts calls from 1. With g_invierte at 4 the fourth call is recorded, but it attaches no
  // leg and does not advance the route.
  if (static_cast<int32_t>(n) == g_invierte.load()) {
    ruta.Invert();
    return;
  }
  int32_t const k = p.tramo;
  // A leg is just its two end points: stretch 0 joins waypoints 0 and 1, stretch 9 joins waypoints
  // 9 and 10.
  auto* tramo = new TPolilineaCoords(&ruta);
  tramo->puntos.New_Item() = ruta.Waypoint(k).posicion;
  tramo->puntos.New_Item() = ruta.Waypoint(k + 1).posicion;
  ruta.Set_Segment(tramo, k, false);
  // This advance keeps the loop going; a detailer that leaves the value alone is called only once.
  datos->Detailed_Up_To = ultimo;
}

class ThreadDetallado : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> l(g_m);
      g_pasos.clear();
    }
    g_invierte = -1;
    g_mapas = &mapas;
    // The replacement is set on the class, not on one thread object, so TearDown has to remove it
    // or it would reach later tests.
    TThreadDetallado::Set_Detail_Function_For_Tests(&Detalle);
    visor.cjto_charts = &mapas;
    auto* datos = new TRutaOnRoad();
    // Eleven waypoints, 0 to 10, give ten stretches, with one road data point for each waypoint.
    for (int i = 0; i <= 10; ++i) {
      ruta.Add_Waypoint_At(Punto(1.50 + 0.002 * i, 42.50), "W");
      datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
    }
    ruta.Set_On_Road(datos);
  }
  void TearDown() override {
    TThreadDetallado::Set_Detail_Function_For_Tests(nullptr);
    g_mapas = nullptr;
  }
  // Reads the progress under the read lock because the thread changes it under the write lock.
  // Gives -1 once the route has no road data.
  int32_t Hasta() {
    TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
    return ruta.On_Road() != nullptr ? ruta.On_Road()->Detailed_Up_To : -1;
  }

  hilos_ruta::LogPrueba log{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  // Declared before visor, which keeps a pointer to it, and so destroyed after it.
  hilos_ruta::MapasPrueba mapas;
  hilos_ruta::VisorPrueba visor;
  TRuta ruta{nullptr};
};

TEST_F(ThreadDetallado, DetailsStretchByStretchUnderTheWriteLock) {
  {
    TThreadDetallado t(&visor);
    t.Start_Detailing(&ruta);
    // Both conditions are needed: the tenth step is recorded while its stretch is still in
    // progress, and the reset that follows it comes later still.
    ASSERT_TRUE(Espera([&] { return Pasos() == 10 && !t.Busy(); }));
  }
  std::lock_guard<std::mutex> l(g_m);
  ASSERT_EQ(g_pasos.size(), 10u);
  for (size_t i = 0; i < g_pasos.size(); ++i) {
    SCOPED_TRACE(i);
    Paso const& p = g_pasos[i];
    EXPECT_EQ(p.tramo, static_cast<int32_t>(i));
    // One stretch is asked for at a time: the third call, i = 2, starts at 2 and has 3 as its
    // limit.
    EXPECT_EQ(p.ultimo, static_cast<int32_t>(i) + 1);
    EXPECT_TRUE(p.escritura);
    // The networks were reset and the search cache cleared after each stretch before.
    EXPECT_EQ(p.reinicios, static_cast<int32_t>(i));
    EXPECT_TRUE(p.cache_limpia);
    if (i > 0) {
      auto const pausa = std::chrono::duration_cast<std::chrono::milliseconds>(p.cuando - g_pasos[i - 1].cuando);
      // Measured from the start of one call to the start of the next, so it covers the detailing
      // as well as the wait between stretches.
      EXPECT_GE(pausa.count(), 95);
    }
  }
  // Includes the reset after the last stretch, which no recorded step can show: the tenth call saw
  // only nine.
  EXPECT_EQ(mapas.reinicios.load(), 10);
  EXPECT_EQ(ruta.Search_Cache(true)[0].estado, 0);
  EXPECT_GE(visor.consultas_suelo.load(), 10);
  // Waypoint 10 is left out because no stretch starts there.
  for (int i = 0; i < 10; ++i) {
    EXPECT_NE(ruta.Waypoint(i).polilinea, nullptr);
  }
  EXPECT_EQ(ruta.On_Road()->Detailed_Up_To, 10);
  EXPECT_EQ(log.Veces("Start ThreadDetallado Start"), 1);
  EXPECT_EQ(log.Veces("Starting ThreadDetallado"), 1);
  EXPECT_EQ(log.Veces("End ThreadDetallado"), 1);
}

TEST_F(ThreadDetallado, NothingToDetailStartsNothing) {
  // Three reasons not to start: no route, a route without road data, and one already detailed up
  // to its last waypoint.
  TRuta plana(nullptr);
  for (int i = 0; i < 3; ++i) plana.Add_Waypoint_At(Punto(1.5 + 0.01 * i, 42.5), "P");
  ruta.On_Road()->Detailed_Up_To = 10;
  TThreadDetallado t(&visor);
  t.Start_Detailing(nullptr);
  t.Start_Detailing(&plana);
  t.Start_Detailing(&ruta);
  EXPECT_FALSE(t.Started());
  EXPECT_EQ(log.Veces("Start ThreadDetallado Start"), 0);
  // Stopping a thread that never ran does nothing.
  t.Stop_Detailing();
}

TEST_F(ThreadDetallado, StopEndsTheLoopAtTheNextStretch) {
  TThreadDetallado t(&visor);
  t.Start_Detailing(&ruta);
  ASSERT_TRUE(Espera([&] { return Pasos() >= 3; }));
  t.Stop_Detailing();
  EXPECT_FALSE(t.Busy());
  // Stable from here, as the loop has ended. One stretch more than the three awaited may have
  // slipped in before the stop, hence the limit of four.
  size_t const hechos = Pasos();
  EXPECT_LE(hechos, 4u);
  EXPECT_LT(Hasta(), 10);
  EXPECT_EQ(log.Veces("End ThreadDetallado"), 1);
  // Started again, it goes on from where it stood.
  t.Start_Detailing(&ruta);
  ASSERT_TRUE(Espera([&] { return Hasta() == 10 && !t.Busy(); }));
  std::lock_guard<std::mutex> l(g_m);
  // With three stretches done, the first call after the restart is g_pasos[3] and must begin at
  // stretch 3, neither repeating nor skipping one.
  EXPECT_EQ(g_pasos[hechos].tramo, static_cast<int32_t>(hechos));
}

TEST_F(ThreadDetallado, WaitsWhileTheEngineIsHeldElsewhere) {
  TThreadDetallado t(&visor);
  // Held by the test thread before the start, so the very first pass already finds the engine
  // taken.
  TCriticalSectionLock motor(mapas.Routing_Engine->Lock(), true);
  t.Start_Detailing(&ruta);
  // Each pass still settles the altitudes; none details while the engine is held.
  ASSERT_TRUE(Espera([&] { return visor.consultas_suelo.load() >= 3; }));
  EXPECT_EQ(Pasos(), 0u);
  EXPECT_TRUE(t.Busy());
  // A pass that details nothing must not reset the networks either.
  EXPECT_EQ(mapas.reinicios.load(), 0);
  motor.Leave();
  ASSERT_TRUE(Espera([&] { return Hasta() == 10 && !t.Busy(); }));
  EXPECT_EQ(Pasos(), 10u);
}

TEST_F(ThreadDetallado, ARouteThatLosesItsRoadDataEndsTheLoop) {
  // Set before the thread starts, so the fourth call is certain to see it.
  g_invierte = 4;
  TThreadDetallado t(&visor);
  t.Start_Detailing(&ruta);
  ASSERT_TRUE(Espera([&] { return Pasos() >= 4 && !t.Busy(); }));
  EXPECT_EQ(Pasos(), 4u);
  TThreadBlockElem lectura(&ruta, BlockElem_Lectura);
  EXPECT_EQ(ruta.On_Road(), nullptr);
}

TEST_F(ThreadDetallado, AStretchThatCannotBeDetailedEndsTheLoop) {
  // The detailer advances nothing for a route whose stretches have no road.
  TThreadDetallado::Set_Detail_Function_For_Tests(
      [](TRoutingParams&, TRuta&, int32_t&, TMonitorProc*) { std::lock_guard<std::mutex> l(g_m); g_pasos.emplace_back(); });
  TThreadDetallado t(&visor);
  t.Start_Detailing(&ruta);
  ASSERT_TRUE(Espera([&] { return Pasos() >= 1 && !t.Busy(); }));
  // A second call would mean that the loop retries a stretch that makes no progress.
  EXPECT_EQ(Pasos(), 1u);
  EXPECT_EQ(Hasta(), 0);
}

TEST_F(ThreadDetallado, StartingAnotherRouteStopsTheRunningOne) {
  // Declared before the thread object, so it is still alive when that object is destroyed.
  TRuta otra(nullptr);
  auto* datos = new TRutaOnRoad();
  for (int i = 0; i <= 2; ++i) {
    otra.Add_Waypoint_At(Punto(1.6 + 0.002 * i, 42.6), "O");
    datos->Add_Point(i, i, 160.0f, 13.9f, 0, 0);
  }
  otra.Set_On_Road(datos);
  TThreadDetallado t(&visor);
  t.Start_Detailing(&ruta);
  ASSERT_TRUE(Espera([&] { return Pasos() >= 2; }));
  t.Start_Detailing(&otra);
  ASSERT_TRUE(Espera([&] {
    TThreadBlockElem lectura(&otra, BlockElem_Lectura);
    return otra.On_Road()->Detailed_Up_To == 2;
  }));
  ASSERT_TRUE(Espera([&] { return !t.Busy(); }));
  // The first route stays part detailed: it was stopped after about two of its ten stretches.
  EXPECT_LT(Hasta(), 10);
  EXPECT_EQ(log.Veces("Starting ThreadDetallado"), 2);
}

}  // namespace
