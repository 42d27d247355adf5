#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/elements/thread_block_elem.h"
#include "engine/tracks/track_ruta_base.h"
#include "tests/tracks/linea_prueba.h"

namespace {

using tracks_test::LineaPrueba;

// The route-detailing thread resets the next-point cache of the route it details while the viewer
// fills entries under the route's lock: no entry is ever seen half reset, and an entry names an
// element only while it is found.
TEST(TrackRutaBaseThreads, DetailingResetsTheCacheWhileTheViewerFillsIt) {
  LineaPrueba l;
  TBaliza& b = l.Agrega(TPuntoCoord());
  constexpr int kVueltas = 100;
  std::atomic<int> incoherentes{0};
  std::atomic<int> reinicios{0};
  std::atomic<bool> fin{false};
  // The resets start once the viewer has made the cache, and go on while it fills it.
  std::thread detalle([&] {
    while (!fin.load() && l.Search_Cache(false) == nullptr) std::this_thread::yield();
    while (!fin.load()) {
      l.Reset_Search_Cache();
      ++reinicios;
    }
  });
  // The viewer goes on filling until the detailing thread has reset a number of times (bounded, so
  // a stuck thread fails the test rather than hanging it).
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int i = 0; (i < kVueltas || reinicios.load() < kVueltas) && std::chrono::steady_clock::now() < limite; ++i) {
    TThreadBlockElem bloqueo(&l, BlockElem_Escritura);
    TEntradaSiguiente* c = l.Search_Cache(true);
    for (int k = 0; k < TTrackRutaBase::kEntradasCache; ++k) {
      if ((c[k].estado == 1) != (c[k].elemento != nullptr)) ++incoherentes;
      c[k].elemento = &b;
      c[k].distancia = 10.0f * k;
      c[k].indice = k;
      c[k].estado = 1;
    }
  }
  fin = true;
  detalle.join();
  EXPECT_EQ(incoherentes.load(), 0);
  EXPECT_GE(reinicios.load(), kVueltas);
  l.Reset_Search_Cache();
  TEntradaSiguiente* c = l.Search_Cache(false);
  ASSERT_NE(c, nullptr);
  for (int k = 0; k < TTrackRutaBase::kEntradasCache; ++k) EXPECT_EQ(c[k].estado, 0);
}

}  // namespace
