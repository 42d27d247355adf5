// The road-following mode on a written network: a street east with a side street north, followed
// continuation after continuation by name and heading.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/base/thread_zkv.h"
#include "engine/elements/baliza.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/detailing_passes.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_engine.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/red_prueba.h"
#include "tests/navigation/red_rejilla.h"

namespace {

using red_prueba::A;
using red_prueba::E;
using red_prueba::Nodo;
using TLeida = red_rejilla::TRedLeidaDe<TRedMapa>;

// Nodes 1..25 east along "Carrer Llarg" (0.001 degree apart), the last link one-way into node 25;
// at node 5 "Carrer Nou" goes north to node 26.
TRedW Calle() {
  // Edge i - 1 joins nodes i and i + 1, and both directions share it. Node 5 therefore uses edge 3
  // back to node 4, edge 4 on to node 6, and edge 24 for the side street.
  TRedW r;
  r.version = 59;
  // Node 0 has no links and only takes up the number, so the street can start at node 1.
  r.nodos.push_back(Nodo(1.4, 42.4, false, {}));
  TRedBloqueW b;
  for (int32_t i = 1; i <= 25; ++i) {
    std::vector<TRedEnlaceW> enlaces;
    // The last argument is false only at node 25: its link back to node 24 exists but can't be
    // driven.
    if (i > 1) enlaces.push_back(E(i - 1, i - 2, 0xFFFF, false, i != 25));
    if (i < 25) enlaces.push_back(E(i + 1, i - 1));
    if (i == 5) enlaces.push_back(E(26, 24));
    r.nodos.push_back(Nodo(1.5 + 0.001 * i, 42.5, false, enlaces));
  }
  r.nodos.push_back(Nodo(1.505, 42.501, false, {E(5, 24)}));
  // The 24 street edges must come first, since the links above expect the side street at index 24.
  // Lengths match the coordinates: 0.001 degree is about 82 m eastwards at this latitude and 111 m
  // northwards.
  for (int32_t i = 1; i < 25; ++i) b.aristas.push_back(A(10, 100, 82));
  b.aristas.push_back(A(10, 200, 111));
  b.ultimo = 26;
  b.nombres.clear();
  for (int32_t i = 1; i <= 25; ++i) {
    // `k` is the link's place within its node and must follow the order in which the links were
    // added. At node 5, 0 is the way back, 1 the way on and 2 the side street; at node 1 the way
    // on is 0.
    int32_t k = 0;
    if (i > 1) b.nombres.push_back({i, k++, "Carrer Llarg"});
    if (i < 25) b.nombres.push_back({i, k++, "Carrer Llarg"});
    if (i == 5) b.nombres.push_back({i, k, "Carrer Nou"});
  }
  b.nombres.push_back({26, 0, "Carrer Nou"});
  r.bloques = {b};
  return r;
}

// A route standing at a node: one waypoint, one on-road point.
void En(TRoutingEngine& motor, TRuta& ruta, int32_t nodo) {
  // Neither object is deleted here: both are handed over to the route.
  auto* b = new TBaliza(&ruta);
  motor.Node_Coordinate(nodo, b->posicion);
  ruta.Insert_Waypoint(b, -1, false);
  auto* d = new TRutaOnRoad();
  d->Add_Point(nodo, -1, 0.0f, 1.0f, 0, -1);
  ruta.Set_On_Road(d);
}

// The route must already have its on-road part, as En gives it, because the pointer is used
// unchecked.
std::vector<int32_t> Nodos(TRuta const& r) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < r.On_Road()->Count(); ++i) v.push_back(r.On_Road()->Point(i)->nodo);
  return v;
}

// Headings are radians clockwise from north, so east is half of pi.
constexpr float kEste = 1.5707964f;

TEST(RoadFollowing, FollowsTheNamedRoad) {
  TLeida l;
  ASSERT_TRUE(l.Lee(Calle(), "calle.bin")) << l.error.c_str();
  // The names have to be enabled on the network before following, as the route's waypoints are
  // checked for them below.
  l.red.Enable_Names(true);
  struct Caso {
    char const* que;
    int32_t desde;
    float rumbo;
    int32_t cuenta;
    std::vector<int32_t> nodos;
  };
  // The 5.5 of the second case is about 315 degrees, nearly midway between west and north.
  std::vector<Caso> const casos = {
      {"15 continuations east along the street", 1, kEste, 15,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {"heading north-west rules the street out: the side street", 5, 5.5f, 1, {5, 26}},
      {"a one-way end stops early", 20, kEste, 5, {20, 21, 22, 23, 24, 25}},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRuta ruta(nullptr);
    En(l.motor, ruta, c.desde);
    // The count goes in as the most continuations wanted and comes out as those taken. The third
    // case asks for 15 from node 20 and gets 5, because the street ends at node 25.
    int32_t cuenta = c.cuenta == 1 ? 1 : 15;
    ASSERT_TRUE(l.motor.Follow_Road(ruta, cuenta, c.rumbo, nullptr));
    EXPECT_EQ(cuenta, c.cuenta);
    EXPECT_EQ(Nodos(ruta), c.nodos);
    ASSERT_EQ(ruta.Numero(), static_cast<int32_t>(c.nodos.size()));
    EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(ruta.Numero() - 1)), 402);
    // Starts at 1 because each step checks a pair: the shape and length belong to the point that
    // is left, the name to the one reached.
    for (int32_t i = 1; i < ruta.Numero(); ++i) {
      ASSERT_NE(ruta.Waypoint(i - 1).polilinea, nullptr);
      EXPECT_FALSE(ruta.Waypoint(i).nom.IsEmpty());
      EXPECT_GT(ruta.On_Road()->Point(i - 1)->longitud, 50.0f);
    }
  }
}

// A stop request ends the following where it stands: the continuations taken so far, each with its
// shape and on-road point, the last one the arrival.
TEST(RoadFollowing, AStopRequestEndsWhereItStands) {
  red_rejilla::TRedLeidaDe<red_rejilla::TRedRecta> l;
  ASSERT_TRUE(l.Lee(Calle(), "calle_parada.bin")) << l.error.c_str();
  l.red.Enable_Names(true);
  TMonitorProc monitor;
  l.red.parar = &monitor;
  // The network itself cancels the monitor when its fourth road shape is asked for, which puts the
  // stop in the middle of the following without any timing.
  l.red.parar_en = 4;
  TRuta ruta(nullptr);
  En(l.motor, ruta, 1);
  int32_t cuenta = 15;
  ASSERT_TRUE(l.motor.Follow_Road(ruta, cuenta, kEste, &monitor));
  // The exact count depends on how many shapes the engine asks for per continuation, so only the
  // range is fixed: at least one, fewer than 15.
  ASSERT_GE(cuenta, 1);
  EXPECT_LT(cuenta, 15);
  ASSERT_EQ(ruta.Numero(), cuenta + 1);
  EXPECT_EQ(ruta.On_Road()->Count(), cuenta + 1);
  std::vector<int32_t> esperados;
  // From node 1 eastwards the nodes are consecutive, so 3 continuations would give 1, 2, 3, 4.
  for (int32_t k = 1; k <= cuenta + 1; ++k) esperados.push_back(k);
  EXPECT_EQ(Nodos(ruta), esperados);
  EXPECT_EQ(Manoeuvre_Code(ruta.Waypoint(ruta.Numero() - 1)), 402);
  // The last waypoint is left out, as no shape leads on from the arrival.
  for (int32_t i = 0; i + 1 < ruta.Numero(); ++i) EXPECT_NE(ruta.Waypoint(i).polilinea, nullptr) << i;
}

TEST(RoadFollowing, GivesUpWhileTheEngineIsBusy) {
  TLeida l;
  ASSERT_TRUE(l.Lee(Calle(), "calle_ocupada.bin")) << l.error.c_str();
  TRuta ruta(nullptr);
  En(l.motor, ruta, 1);
  std::mutex mx;
  std::condition_variable cv;
  bool tomado = false, soltar = false;
  std::thread otro([&] {
    // Taken before `tomado` is set and held until the thread ends, so the engine stays locked for
    // as long as the main thread needs.
    TCriticalSectionLock bloqueo(l.motor.Lock(), true);
    {
      std::lock_guard<std::mutex> g(mx);
      tomado = true;
    }
    cv.notify_all();
    std::unique_lock<std::mutex> g(mx);
    // The condition is checked under the mutex, so neither an early notification nor a spurious
    // wake-up can break the wait.
    cv.wait(g, [&] { return soltar; });
  });
  {
    // Without this wait the call below could come before the other thread has the lock, and would
    // then succeed.
    std::unique_lock<std::mutex> g(mx);
    cv.wait(g, [&] { return tomado; });
  }
  int32_t cuenta = 15;
  // The call must return at once instead of waiting: the lock is released only further down, so a
  // blocking call would hang the test.
  EXPECT_FALSE(l.motor.Follow_Road(ruta, cuenta, kEste, nullptr));
  EXPECT_EQ(ruta.Numero(), 1);
  {
    std::lock_guard<std::mutex> g(mx);
    soltar = true;
  }
  cv.notify_all();
  // Joining makes sure the engine's lock is free again before the next request.
  otro.join();
  // The fixed-path request of the map set follows the roads through it.
  TRouteRequest q;
  q.Route = &ruta;
  TRoutingParams p(l.motor, true, 7);
  EXPECT_TRUE(p.Fixed_Path_Route(q, kEste));
  // The starting waypoint plus 15 continuations. The refused attempt left the route with its
  // single waypoint, so it can be used again here.
  EXPECT_EQ(ruta.Numero(), 16);
}

}  // namespace
