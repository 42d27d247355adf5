#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "tests/maps/raster/fuente_celdas_prueba.h"

using namespace celdas_prueba;

namespace {

// The painting thread asking synchronously and in the background, loaders of both modes, evictions,
// cancellations, emptied levels and texture release, all at once; afterwards nothing is left pinned.
TEST(CacheCeldasThreads, EverythingAtOnceLeavesNoPinBehind) {
  Ganchos ganchos(false);
  ganchos.megas = 1;
  FuentePrueba fuente;
  auto cache = std::make_unique<TCacheCeldas_GENERAL>();
  int32_t modo = 0;
  cache->Set_View_Paint_Mode(&modo);
  std::atomic<int> repintados{0};
  cache->Set_Cell_Loaded_Callback([](void* c) { static_cast<std::atomic<int>*>(c)->fetch_add(1); }, &repintados);
  VisorPrueba global(cache.get(), &fuente, 64, true, 0);
  VisorPrueba por_celda(cache.get(), &fuente, 64, true, 3);
  por_celda.file_name = "C:\\maps\\otro.rmap";
  auto niveles_g = Niveles(global, 3, 8);
  auto niveles_c = Niveles(por_celda, 3, 8);
  std::atomic<bool> fin{false};

  auto pintor = [&](int semilla) {
    std::mt19937 azar(semilla);
    while (!fin.load()) {
      auto& niveles = azar() % 2 ? niveles_g : niveles_c;
      TLevelRaster_BASE* nivel = niveles[azar() % 3].get();
      TParamsSubTDib p;
      p.multithread = azar() % 4 != 0 ? 1 : 0;
      TBlockerCelda b;
      TCeldaRaster_GENERAL* c = cache->Busca_o_Crea(nivel, static_cast<int>(azar() % 8), static_cast<int>(azar() % 8), p, b);
      if (c != nullptr && c->Is_Loaded() && c->imagen.GetBits() != nullptr) {
        volatile unsigned v = c->imagen.GetPixelIndex(1, 1);
        (void)v;
      }
      if (c != nullptr) {
        double prog;
        DString texto;
        c->Get_Progress(prog, texto);
      }
    }
  };
  std::thread pintores[2] = {std::thread(pintor, 1), std::thread(pintor, 2)};
  std::thread vista([&] {
    std::mt19937 azar(3);
    while (!fin.load()) {
      auto& niveles = azar() % 2 ? niveles_g : niveles_c;
      TLevelRaster_BASE* nivel = niveles[azar() % 3].get();
      switch (azar() % 4) {
        case 0: cache->Cancel_Level_Loads(nivel); break;
        case 1: cache->VaciaCapa(nivel); break;
        case 2: cache->Release_Textures(); break;
        default: cache->Purge_Failed_Cells(); break;
      }
      plat::SleepMs(2);
    }
  });
  plat::SleepMs(1500);
  fin.store(true);
  for (auto& t : pintores) t.join();
  vista.join();
  // Every cached cell, pinned while `f` looks at it.
  auto cada_celda = [&](auto f) {
    for (auto* niveles : {&niveles_g, &niveles_c}) {
      for (auto& n : *niveles) {
        for (int fila = 0; fila < 8; ++fila) {
          for (int col = 0; col < 8; ++col) {
            TBlockerCelda b;
            if (TCeldaRaster_GENERAL* x = cache->Find_Cell(n.get(), fila, col, b, false); x != nullptr) f(x);
          }
        }
      }
    }
  };
  // Every load ends and every loader with it, then every pin is back to 0. A loader lets go of its
  // own pin before it ends and then pins cells for a moment while it starts the deferred ones, so the
  // wait is for the loaders as well: only a pin that stays is a leak. A cell of the global loader
  // whose request went stale before the loader reached it stays queued until it is asked for again
  // (on a loaded machine that is most of them); a per-cell request has its own thread, so one still
  // queued when its thread is gone would never be served.
  int celdas = 0;
  ASSERT_TRUE(Espera([&] {
    if (!cache->Loaders_Idle()) return false;
    bool quietas = true;
    celdas = 0;
    cada_celda([&](TCeldaRaster_GENERAL* x) {
      ++celdas;
      bool servida = x->visor->cell_thread_limit <= 0 ? x->own_thread.load() == nullptr : !x->Is_Pending();
      quietas = quietas && servida && x->flag_thread_ahora.load() == 0 && x->blocked_use.load() == 1;
    });
    return quietas;
  }));
  EXPECT_GT(celdas, 0);
  EXPECT_GT(repintados.load(), 0);
  EXPECT_EQ(Cuenta_Informes(1072), 0);
  EXPECT_LE(cache->Memory_Use(), 2 * 1048576);
  niveles_g.clear();
  niveles_c.clear();
  cache.reset();
  EXPECT_EQ(Cuenta_Informes(1002), 0);
}

}  // namespace
