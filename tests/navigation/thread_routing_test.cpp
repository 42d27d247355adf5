// The route recalculation thread against a map set whose route calculation answers as each case says.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/facade/daily_event_log.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/thread_routing.h"
#include "engine/tracks/ruta.h"
#include "tests/navigation/hilos_ruta_prueba.h"

namespace {

using geo_test::Punto;
using hilos_ruta::Espera;
using hilos_ruta::Guion;

// Guards the counts below, which the hook adds while the test thread polls their number.
std::mutex g_recalculos_m;
std::vector<int32_t> g_recalculos;
// Keeps the number passed at each recalculation, in order, so a test can check both how many ended
// and how they were numbered.
void Recalculo(int32_t cuenta) {
  std::lock_guard<std::mutex> l(g_recalculos_m);
  g_recalculos.push_back(cuenta);
}
size_t Recalculos() {
  std::lock_guard<std::mutex> l(g_recalculos_m);
  return g_recalculos.size();
}

class ThreadRouting : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      std::lock_guard<std::mutex> l(g_recalculos_m);
      g_recalculos.clear();
    }
    // The count belongs to the class and outlives each thread object; without the reset, the
    // numbers would depend on the tests run before.
    TThreadRouting::Reset_Recalculation_Count_For_Tests();
    TDailyEventLog::Set_Recalculation_Hook(&Recalculo);
    visor.cjto_charts = &mapas;
    // Unusual look values, so that finding them on the new route shows they were copied.
    seguida.color_linea = 0x00ff00;
    seguida.ancho_linea = 7;
    seguida.estilo_tramo = 2.5f;
    for (int i = 0; i < 4; ++i) seguida.Add_Waypoint_At(Punto(1.50 + 0.01 * i, 42.50), "W");
    // Different codes at the two ends, so the End_Code of a request tells which waypoint it was
    // taken from.
    Set_Manoeuvre_Code(seguida.Waypoint(0), 211);
    Set_Manoeuvre_Code(seguida.Waypoint(3), 214);
  }
  void TearDown() override { TDailyEventLog::Set_Recalculation_Hook(nullptr); }

  // Waits until the thread has ended the recalculation number n (from 1).
  bool Terminada(TThreadRouting& t, size_t n) {
    // n is the total since SetUp, not since the last request. Failed and cancelled recalculations
    // count too, so a test that cancels its first one waits for 2 next.
    return Espera([&] { return Recalculos() >= n && !t.Busy(); });
  }

  hilos_ruta::LogPrueba log{::testing::UnitTest::GetInstance()->current_test_info()->name()};
  hilos_ruta::MapasPrueba mapas;
  hilos_ruta::VisorPrueba visor;
  TRuta seguida{nullptr};
  // Lies off the waypoints, so a route that starts here cannot be mistaken for the old one.
  TPuntoCoord const inicio = Punto(1.505, 42.502);
};

TEST_F(ThreadRouting, SuccessfulRecalculationIsTakenIntoTheFollowedRoute) {
  TThreadRouting t(&visor);
  EXPECT_FALSE(t.Started());
  ASSERT_TRUE(t.Request(&seguida, inicio, 1.25f));
  ASSERT_TRUE(Terminada(t, 1));
  ASSERT_TRUE(t.Result_Ready());
  TRouteRequest const q = mapas.Vista();
  EXPECT_TRUE(q.Start.Same_Position(inicio));
  EXPECT_FLOAT_EQ(q.Start_Heading, 1.25f);
  EXPECT_TRUE(q.Goal.Same_Position(seguida.Waypoint(3).posicion));
  EXPECT_EQ(q.End_Code, 214);
  EXPECT_EQ(q.Monitor != nullptr, true);
  EXPECT_NE(q.Route, nullptr);
  // The search fills a route of its own, so the followed one stays usable until the result is
  // taken.
  EXPECT_NE(q.Route, &seguida);
  EXPECT_FLOAT_EQ(q.Start_Off_Road, 0.0f);
  EXPECT_FLOAT_EQ(q.Goal_Off_Road, 0.0f);
  EXPECT_EQ(q.Profile_Filled, 1);
  // The new route carried the followed route's look while it was searched.
  EXPECT_EQ(q.Route->color_linea, 0x00ff00u);
  EXPECT_EQ(q.Route->ancho_linea, 7);

  TRuta* tomada = t.Take_Result();
  // The followed route object itself comes back with new contents, so pointers to it remain valid
  // while its four waypoints become three.
  ASSERT_EQ(tomada, &seguida);
  ASSERT_EQ(seguida.Numero(), 3);
  EXPECT_STREQ(seguida.Waypoint(1).nom.c_str(), "Via");
  EXPECT_TRUE(seguida.Waypoint(0).posicion.Same_Position(inicio));
  // Waypoints that come from the searched route must name the followed route as their parent.
  EXPECT_EQ(seguida.Waypoint(0).padre, &seguida);
  EXPECT_EQ(seguida.color_linea, 0x00ff00u);
  EXPECT_EQ(seguida.ancho_linea, 7);
  EXPECT_FLOAT_EQ(seguida.estilo_tramo, 2.5f);
  EXPECT_FALSE(t.Result_Ready());
  // A result is handed over once; a second call gives null.
  EXPECT_EQ(t.Take_Result(), nullptr);
  EXPECT_EQ(visor.Fallos(), "");

  // A second recalculation is accepted once the result was taken.
  ASSERT_TRUE(t.Request(&seguida, inicio, -1.0f));
  ASSERT_TRUE(Terminada(t, 2));
  EXPECT_NE(t.Take_Result(), nullptr);
  {
    std::lock_guard<std::mutex> l(g_recalculos_m);
    // The hook receives the count before it goes up: 0 and 1 for two recalculations, after which
    // the count stands at 2.
    EXPECT_EQ(g_recalculos, (std::vector<int32_t>{0, 1}));
  }
  EXPECT_EQ(TThreadRouting::Recalculation_Count(), 2);
}

TEST_F(ThreadRouting, DestinationAndLookComeFromTheFollowedRoute) {
  // destino is the index of the waypoint expected as goal, or -1 where the request is refused.
  struct Caso {
    char const* nombre;
    int puntos;
    bool provisional;
    bool aceptada;
    int destino;
  };
  // A plain route leads to its last waypoint and needs at least two; a provisional one leads to
  // waypoint 0 and needs only one. An empty route is refused either way.
  Caso const casos[] = {
      {"plain", 4, false, true, 3},       {"provisional", 4, true, true, 0}, {"one waypoint", 1, false, false, -1},
      {"one provisional", 1, true, true, 0}, {"empty", 0, false, false, -1},  {"empty provisional", 0, true, false, -1},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    TRuta r(nullptr);
    r.Provisional = c.provisional;
    for (int i = 0; i < c.puntos; ++i) {
      r.Add_Waypoint_At(Punto(1.6 + 0.01 * i, 42.55), "P");
      // Codes name their waypoint: the plain case must ask for 503 and the provisional ones for
      // 500.
      Set_Manoeuvre_Code(r.Waypoint(i), 500 + i);
    }
    // The list of counts is not cleared between cases, so each case waits for one more than it
    // found.
    size_t const antes = Recalculos();
    TThreadRouting t(&visor);
    EXPECT_EQ(t.Request(&r, inicio, 0.5f), c.aceptada);
    if (!c.aceptada) {
      // Exactly 1, because every case has a new thread object with its own count.
      EXPECT_EQ(t.Skipped_Requests(), 1);
      continue;
    }
    ASSERT_TRUE(Terminada(t, antes + 1));
    TRouteRequest const q = mapas.Vista();
    EXPECT_TRUE(q.Goal.Same_Position(r.Waypoint(c.destino).posicion));
    EXPECT_EQ(q.End_Code, 500 + c.destino);
    EXPECT_EQ(q.Route->Provisional, c.provisional);
    EXPECT_EQ(t.Take_Result(), &r);
  }
  EXPECT_NE(log.Texto().find("Start ThreadRouting Recalc (event)"), std::string::npos);
}

TEST_F(ThreadRouting, RefusedRequestsAreCountedAndSomeLogged) {
  mapas.guion = Guion::kExito;
  {
    TThreadRouting t(&visor);
    EXPECT_FALSE(t.Request(nullptr, inicio, 0.0f));
    ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
    ASSERT_TRUE(Terminada(t, 1));
    ASSERT_TRUE(t.Result_Ready());
    // An accepted request starts the count again.
    EXPECT_EQ(t.Skipped_Requests(), 0);
    // A result waits: everything is refused until it is taken.
    for (int i = 0; i < 200; ++i) {
      EXPECT_FALSE(t.Request(&seguida, inicio, 0.0f));
    }
    EXPECT_EQ(t.Skipped_Requests(), 200);
    // Only the accepted request reached the map set; the 200 refused ones started no search.
    EXPECT_EQ(mapas.llamadas.load(), 1);
  }
  std::string const texto = log.Texto();
  // The 20th, 30th ... 190th: 18 lines, with busy, route, result and the waypoint count.
  EXPECT_EQ(log.Veces("skip ThreadRouting "), 18);
  // Result waiting and four waypoints: the followed route keeps its old size until the result is
  // taken.
  EXPECT_NE(texto.find(",1,4"), std::string::npos);
  EXPECT_EQ(texto.find("skip ThreadRouting 0,0,"), std::string::npos);
}

TEST_F(ThreadRouting, RefusedWhileBusy) {
  mapas.guion = Guion::kHastaCancelar;
  TThreadRouting t(&visor);
  ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
  // Waits until the search is really under way, so the refusal below can only come from the busy
  // thread.
  ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
  EXPECT_TRUE(t.Busy());
  EXPECT_FALSE(t.Request(&seguida, inicio, 0.0f));
  EXPECT_EQ(t.Skipped_Requests(), 1);
  // This script searches until it is cancelled, so waiting for it to finish by itself would never
  // end.
  t.Cancel();
  EXPECT_FALSE(t.Busy());
}

TEST_F(ThreadRouting, FailureKeepsTheFollowedRouteAndTellsTheOwner) {
  mapas.guion = Guion::kFallo;
  {
    TThreadRouting t(&visor);
    ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
    ASSERT_TRUE(Terminada(t, 1));
    EXPECT_FALSE(t.Result_Ready());
    EXPECT_EQ(t.Take_Result(), nullptr);
    EXPECT_EQ(seguida.Numero(), 4);
    // The text is the message followed by a bar, so an equal string also proves the owner was told
    // only once.
    EXPECT_EQ(visor.Fallos(), "No road near the start|");
    EXPECT_STREQ(t.Last_Error().c_str(), "No road near the start");
    // Nothing is held: the next request is accepted.
    mapas.guion = Guion::kExito;
    ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
    ASSERT_TRUE(Terminada(t, 2));
    EXPECT_EQ(t.Take_Result(), &seguida);
  }
  EXPECT_EQ(log.Veces("Error Routing: No road near the start"), 1);
  // One start and one end for each run: the failed recalculation closes its log entry like the
  // successful one.
  EXPECT_EQ(log.Veces("Thread Starting ThreadRouting Recalc"), 2);
  EXPECT_EQ(log.Veces("Thread End ThreadRouting Recalc"), 2);
}

TEST_F(ThreadRouting, CancelStopsTheSearchAndDropsEverything) {
  TThreadRouting t(&visor);
  // Idle, never started: nothing.
  t.Cancel();
  EXPECT_FALSE(t.Started());
  mapas.guion = Guion::kHastaCancelar;
  ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
  ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
  t.Cancel();
  // Returned only once the search had ended.
  EXPECT_FALSE(mapas.esperando.load());
  EXPECT_FALSE(t.Busy());
  EXPECT_FALSE(t.Result_Ready());
  EXPECT_EQ(t.Take_Result(), nullptr);
  EXPECT_EQ(seguida.Numero(), 4);
  // A waiting result is dropped too: the route may be closed right after.
  mapas.guion = Guion::kExito;
  ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
  // The cancelled search was number 1, so the successful one is number 2.
  ASSERT_TRUE(Terminada(t, 2));
  ASSERT_TRUE(t.Result_Ready());
  t.Cancel();
  EXPECT_FALSE(t.Result_Ready());
  EXPECT_EQ(t.Take_Result(), nullptr);
  // Still four waypoints: the dropped result, which would have left three, never reached the
  // followed route.
  EXPECT_EQ(seguida.Numero(), 4);
  // Idle again: nothing, and a new request is accepted.
  t.Cancel();
  EXPECT_TRUE(t.Request(&seguida, inicio, 0.0f));
}

TEST_F(ThreadRouting, DestroyedWhileSearchingWaitsForTheSearch) {
  mapas.guion = Guion::kHastaCancelar;
  {
    TThreadRouting t(&visor);
    ASSERT_TRUE(t.Request(&seguida, inicio, 0.0f));
    ASSERT_TRUE(Espera([&] { return mapas.esperando.load(); }));
  }
  // Nothing here calls Cancel, and the script ends only when cancelled, so the destructor has to
  // cancel the search and then wait for it.
  EXPECT_FALSE(mapas.esperando.load());
  EXPECT_EQ(seguida.Numero(), 4);
}

}  // namespace
