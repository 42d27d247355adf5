// A route search on a routing thread under the engine lock while the user-interface thread asks the
// same network for nearest links and link names.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "engine/base/thread_zkv.h"
#include "engine/navigation/route_job.h"
#include "engine/tracks/ruta_on_road.h"
#include "tests/navigation/red_rejilla.h"

namespace {

TPerfilRuta Perfil() {
  TPerfilRuta p;
  p.Params_Shortest_Route = 28;
  p.Algorithm_Shortest_Route = 1;
  p.Vehicle_Type = 2;
  return p;
}

std::vector<int64_t> Rutas(TRoutingEngine& motor, red_rejilla::TRejilla const& g) {
  std::vector<int64_t> r;
  TCriticalSectionLock bloqueo(motor.Lock(), true);
  TRouteJob job(motor, Perfil());
  for (int32_t i = 0; i < 6; ++i) {
    TRutaOnRoad datos;
    DString error;
    bool ok = job.Search(g.Id(i, 0), g.Id(g.ancho - 1 - i, g.alto - 1), -1.0f, nullptr, datos, nullptr, error, 1.39f, false,
                         true, nullptr, nullptr);
    r.push_back(ok ? datos.Count() : -1);
    for (int32_t k = 0; k < datos.Count(); ++k) r.push_back(datos.Point(k)->nodo);
  }
  return r;
}

std::vector<int64_t> Consultas(TRedMapa& red, red_rejilla::TRejilla const& g) {
  std::vector<int64_t> r;
  for (int32_t i = 0; i < 300; ++i) {
    int32_t const c = (i * 7) % g.ancho, f = (i * 13) % g.alto;
    TPuntoCoord p;
    p.Set_Raw(red_prueba::U(1.5 + g.paso * c + 0.0002), red_prueba::U(42.5 + g.paso * f));
    double radio2 = 0.0005 * 0.0005;
    int32_t nodo = -1;
    TLinkHit hit;
    r.push_back(red.Find_Nearest_Link(p, radio2, true, nodo, hit) ? nodo : -2);
    DString nombre;
    r.push_back(red.Link_Name(g.Id(c, f), 0, nombre) ? nombre.c_str()[0] : -3);
  }
  return r;
}

TEST(RouteSearchThreads, SearchBesideMapQueriesGivesTheSingleThreadAnswers) {
  red_rejilla::TRejilla g{40, 40};
  g.filas_por_bloque = 2;
  red_rejilla::TRedLeida l;
  TRedW red = g.Red();
  red.version = 59;
  for (TRedBloqueW& b : red.bloques) b.nombres = {{0, 0, "Carrer"}};
  ASSERT_TRUE(l.Lee(red, "hilos_ruta.bin")) << l.error.c_str();
  l.red.Enable_Names(true);
  std::vector<int64_t> const rutas = Rutas(l.motor, g);
  std::vector<int64_t> const consultas = Consultas(l.red, g);
  EXPECT_GT(rutas.size(), 100u);
  // Real links and names, not a run of misses.
  EXPECT_GT(std::count_if(consultas.begin(), consultas.end(), [](int64_t v) { return v >= 1; }), 250);
  EXPECT_GT(std::count(consultas.begin(), consultas.end(), int64_t{'C'}), 5);
  l.red.Release_Blocks();
  std::vector<int64_t> hr, hc;
  std::thread rutas_hilo([&] { hr = Rutas(l.motor, g); });
  std::thread ui([&] {
    for (int32_t i = 0; i < 3; ++i) hc = Consultas(l.red, g);
  });
  rutas_hilo.join();
  ui.join();
  EXPECT_EQ(hr, rutas);
  EXPECT_EQ(hc, consultas);
}

}  // namespace
