// Route jobs (snapping and virtual end nodes) on a routing thread under the engine lock, while the
// user-interface thread asks the same network for nearest links and a third thread releases the
// networks' caches.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/route_request.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/red_rejilla.h"

namespace {

TPuntoCoord P(double x, double y) {
  TPuntoCoord p;
  p.Set_Raw(red_prueba::U(x), red_prueba::U(y));
  return p;
}

// Flattens six jobs into one vector: each adds its point count, then the node of each point, so a
// route of 3 points adds 4 entries and one comparison covers lengths and paths.
std::vector<int64_t> Trabajos(TRoutingEngine& motor, red_rejilla::TRejilla const& g) {
  TPerfilRuta perfil;
  perfil.Params_Shortest_Route = 28;
  perfil.Algorithm_Shortest_Route = 0;
  perfil.Vehicle_Type = 2;
  std::vector<int64_t> r;
  for (int32_t i = 0; i < 6; ++i) {
    // Declared first in the loop body, so destroyed last: the job and the route are gone before
    // the lock is released, once per job.
    TCriticalSectionLock bloqueo(motor.Lock(), true);
    TRouteRequest p;
    TRuta ruta(nullptr);
    // With 30 columns, job 0 runs from column 0 to 28 and job 5 from column 5 to 23, between the
    // first and last rows.
    p.Start = p.Start_Snap_Position = P(1.5 + g.paso * i + 0.0004, 42.5 + 0.00001);
    p.Goal = p.Goal_Snap_Position = P(1.5 + g.paso * (g.ancho - 2 - i) + 0.0003, 42.5 + g.paso * (g.alto - 1) - 0.00001);
    p.Route = &ruta;
    TRouteJob job(motor, perfil);
    bool const ok = job.Calculate(p, 1.6e-7, nullptr, false);
    r.push_back(ok && ruta.On_Road() != nullptr ? ruta.On_Road()->Count() : -1);
    for (int32_t k = 0; ok && ruta.On_Road() != nullptr && k < ruta.On_Road()->Count(); ++k)
      r.push_back(ruta.On_Road()->Point(k)->nodo);
  }
  return r;
}

std::vector<int64_t> Consultas(TRedMapa& red, red_rejilla::TRejilla const& g) {
  std::vector<int64_t> r;
  for (int32_t i = 0; i < 300; ++i) {
    // On the 30 by 30 grid both indices repeat every 30 steps, so 300 queries ask 30 positions ten
    // times each.
    int32_t const c = (i * 7) % g.ancho, f = (i * 13) % g.alto;
    double radio2 = 0.0004 * 0.0004;
    int32_t nodo = -1;
    TLinkHit hit;
    r.push_back(red.Find_Nearest_Link(P(1.5 + g.paso * c + 0.0002, 42.5 + g.paso * f + 0.0001), radio2, false, nodo, hit)
                    ? hit.id_carretera
                    : -2);
  }
  return r;
}

TEST(RouteJobThreads, JobsBesideNearestLinksAndCacheReleases) {
  red_rejilla::TRejilla g{30, 30};
  g.filas_por_bloque = 3;
  red_rejilla::TRedLeidaDe<red_rejilla::TRedRecta> l;
  ASSERT_TRUE(l.Lee(g.Red(), "hilos_trabajos.bin")) << l.error.c_str();
  std::vector<int64_t> const trabajos = Trabajos(l.motor, g);
  std::vector<int64_t> const consultas = Consultas(l.red, g);
  // Six failed jobs would give just six entries of -1, and equal failures would still compare
  // equal below.
  EXPECT_GT(trabajos.size(), 100u);
  EXPECT_GT(std::count_if(consultas.begin(), consultas.end(), [](int64_t v) { return v >= 1000; }), 200);
  // Each is written by one thread and read after its join, so neither needs a lock.
  std::vector<int64_t> ht, hc;
  std::atomic<bool> fin{false};
  std::thread routing([&] { ht = Trabajos(l.motor, g); });
  std::thread ui([&] {
    for (int32_t i = 0; i < 3; ++i) hc = Consultas(l.red, g);
  });
  std::thread reinicio([&] {
    while (!fin.load()) {
      l.motor.Release_Network_Caches();
      std::this_thread::yield();
    }
  });
  routing.join();
  ui.join();
  // Set before joining the release thread, whose loop ends only on this flag; the other order
  // would hang.
  fin.store(true);
  reinicio.join();
  EXPECT_EQ(ht, trabajos);
  EXPECT_EQ(hc, consultas);
}

}  // namespace
