/*
 * Tests the cache of raster cells against a source that can hold, fail or throw on chosen loads
 * and a clock the tests move by hand, so that eviction, ageing and thread order can be brought
 * about on purpose. Prepara builds a cache, a view and its levels; Pide asks for a cell, Mira
 * looks one up without creating it, and a TBlockerCelda holds the pin that keeps a cell from
 * eviction. With background loading on, a thread limit of 0 means one shared loader, and a higher
 * limit a thread per cell.
 */
#include "engine/maps/raster/cache_celdas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/message_beep.h"
#include "tests/maps/raster/fuente_celdas_prueba.h"

using namespace celdas_prueba;

namespace {

constexpr double kMegas = 9.536743e-7;

class CacheCeldas : public ::testing::Test {
 protected:
  void Prepara(bool hilos, int limite_hilos, int n_niveles = 3, int celdas = 8, int tam = 256) {
    cache = std::make_unique<TCacheCeldas_GENERAL>();
    visor = std::make_unique<VisorPrueba>(cache.get(), &fuente, tam, hilos, limite_hilos);
    niveles = Niveles(*visor, n_niveles, celdas);
  }
  // The source is opened first so that no load is still held there while things go. The levels are
  // cleared before the cache because a level's end empties its cells from the cache.
  void TearDown() override {
    fuente.Abre_Todas();
    niveles.clear();
    cache.reset();
  }
  // fondo picks a background load, which can answer a cell that is not loaded yet; without it the
  // call loads, or waits for the load up to a bound, before it answers. The pin goes into b.
  TCeldaRaster_GENERAL* Pide(int nivel, int fila, int col, bool fondo, TBlockerCelda& b) {
    TParamsSubTDib p;
    p.multithread = fondo ? 1 : 0;
    return cache->Busca_o_Crea(niveles[nivel].get(), fila, col, p, b);
  }
  // Asks for a cell and lets it go at once.
  bool Pide_Suelta(int nivel, int fila, int col, bool fondo) {
    TBlockerCelda b;
    return Pide(nivel, fila, col, fondo, b) != nullptr;
  }
  TCeldaRaster_GENERAL* Mira(int nivel, int fila, int col, TBlockerCelda& b) {
    return cache->Find_Cell(niveles[nivel].get(), fila, col, b, false);
  }
  bool Sin_Cargas() {
    return Espera([&] {
      for (int f = 0; f < niveles[0]->cells_down; ++f) {
        for (int c = 0; c < niveles[0]->cells_across; ++c) {
          TBlockerCelda b;
          TCeldaRaster_GENERAL* x = Mira(0, f, c, b);
          if (x != nullptr && (x->Is_Pending() || x->flag_thread_ahora.load() != 0)) return false;
        }
      }
      return true;
    });
  }
  // The && parameter moves nothing; it only binds. Called without an argument, the pin sits in a
  // temporary and goes when the caller's full expression ends; given std::move of a caller's
  // blocker, the pin stays in that blocker, which is how the twenty per cent test keeps this first
  // cell pinned.
  double Megas_Celda(TBlockerCelda&& b = TBlockerCelda()) {
    TCeldaRaster_GENERAL* c = Pide(0, 7, 7, false, b);
    return c->Memory_Of_Cell() * kMegas;
  }

  Ganchos ganchos{true};
  FuentePrueba fuente;
  std::unique_ptr<TCacheCeldas_GENERAL> cache;
  std::unique_ptr<VisorPrueba> visor;
  std::vector<std::unique_ptr<TLevelRaster_BASE>> niveles;
};

struct CasoLimite {
  int megas;
  int modo;  // -1: the view's paint mode is unknown
  double limite;
};

TEST_F(CacheCeldas, EvictionStartsJustAboveTheLimitOfTheView) {
  // The limit is 0.9 of the configured megabytes, 5.4 of 6. Mode 0 halves it to 2.7 for 6
  // megabytes but not for 5, where 4.5 is the full 0.9; an unknown mode counts like mode 2.
  for (CasoLimite caso : {CasoLimite{6, 2, 5.4}, CasoLimite{6, 0, 2.7}, CasoLimite{6, -1, 5.4}, CasoLimite{5, 0, 4.5}}) {
    SCOPED_TRACE(caso.megas * 10 + caso.modo);
    Prepara(false, 0);
    ganchos.megas = caso.megas;
    int32_t modo = caso.modo;
    if (caso.modo >= 0) cache->Set_View_Paint_Mode(&modo);
    double mb = Megas_Celda();
    int creadas = 1;
    // As long as nothing is evicted, the count keeps step with the cells made, so the loop stops
    // at the first cell that cost another its place. With cells of 0.25 megabytes and a limit of
    // 5.4, 21 cells (5.25) fit and the 22nd (5.5) ends the loop.
    while (cache->Count() == creadas && creadas < 64) {
      ASSERT_TRUE(Pide_Suelta(0, creadas / 8, creadas % 8, false));
      ++creadas;
    }
    EXPECT_GT(creadas * mb, caso.limite);
    EXPECT_LE((creadas - 1) * mb, caso.limite);
    niveles.clear();
    cache.reset();
  }
}

TEST_F(CacheCeldas, AboveTheLimitOneCellGoesUntilTwentyPerCentOver) {
  for (double factor : {1.1, 1.5}) {
    SCOPED_TRACE(factor);
    Prepara(false, 0, 1, 16);
    int32_t modo = 2;
    cache->Set_View_Paint_Mode(&modo);
    std::vector<std::unique_ptr<TBlockerCelda>> pines;
    pines.push_back(std::make_unique<TBlockerCelda>());
    double mb = Megas_Celda(std::move(*pines.back()));
    // With cells of 0.25 megabytes, factor 1.1 gives 24 cells (6.0), above the limit of 5.4 but
    // under 1.2 times it, 6.48, so a call removes one cell. Factor 1.5 gives 33 cells (8.25), and
    // one call goes down to 25 (6.25), since 26 (6.5) would still be too many.
    int n = static_cast<int>(factor * 5.4 / mb) + 1;
    {
      // Pinned cells cannot go, so the cache grows past its limit.
      for (int i = 1; i < n; ++i) {
        pines.push_back(std::make_unique<TBlockerCelda>());
        ASSERT_NE(Pide(0, i / 16, i % 16, false, *pines.back()), nullptr);
      }
      pines.clear();
    }
    ASSERT_EQ(cache->Count(), n);
    cache->Descarga_Antiguo();
    int quedan = cache->Count();
    if (factor < 1.2) {
      EXPECT_EQ(quedan, n - 1);
      cache->Descarga_Antiguo();
      EXPECT_EQ(cache->Count(), n - 2);
    } else {
      EXPECT_LE(quedan * mb, 1.2 * 5.4);
      EXPECT_GT((quedan + 1) * mb, 1.2 * 5.4);
    }
    // The oldest went first: the first cell asked for is gone.
    TBlockerCelda b;
    EXPECT_EQ(Mira(0, 7, 7, b), nullptr);
    niveles.clear();
    cache.reset();
  }
}

TEST_F(CacheCeldas, OneEntryIsNeverEvictedAndPinnedCellsStay) {
  Prepara(false, 0, 1, 4, 1024);
  ganchos.megas = 1;
  ASSERT_TRUE(Pide_Suelta(0, 0, 0, false));
  cache->Descarga_Antiguo();
  EXPECT_EQ(cache->Count(), 1);
  // Each cell is over the limit alone; the pinned ones stay, and nothing removable is reported.
  TBlockerCelda a, b;
  ASSERT_NE(Pide(0, 0, 1, false, a), nullptr);
  ASSERT_NE(Pide(0, 0, 2, false, b), nullptr);
  TBlockerCelda c;
  EXPECT_EQ(Mira(0, 0, 0, c), nullptr);
  EXPECT_NE(Mira(0, 0, 1, c), nullptr);
  EXPECT_GE(Cuenta_Informes(1009), 1);
}

int g_pitidos_cache = 0;
void Cuenta_Pitido_Cache(uint32_t) { ++g_pitidos_cache; }

TEST_F(CacheCeldas, OverCachedIsReportedOncePerCacheForCellsAskedForInTheLastSecond) {
  // The report sounds the engine's one message beep.
  plat::Set_Beep_Handler(Cuenta_Pitido_Cache);
  // Without waiting, the 20 cells have been asked for within the last second, and the cache that
  // is over its limit reports once, not once per cell. With the clock moved 1500 ms after a
  // request, earlier cells are older than a second and no report is made.
  for (uint32_t espera : {0u, 1500u}) {
    SCOPED_TRACE(espera);
    Prepara(false, 0);
    ganchos.megas = 1;
    Limpia_Informes();
    g_pitidos_cache = 0;
    for (int i = 0; i < 20; ++i) {
      ASSERT_TRUE(Pide_Suelta(0, i / 8, i % 8, false));
      reloj.fetch_add(espera);
    }
    EXPECT_EQ(Cuenta_Informes(1080), espera == 0 ? 1 : 0);
    EXPECT_EQ(g_pitidos_cache, espera == 0 ? 1 : 0);
    niveles.clear();
    cache.reset();
  }
  plat::Set_Beep_Handler(nullptr);
}

TEST_F(CacheCeldas, SynchronousRequestForACellBeingLoadedWaitsForThatLoad) {
  Prepara(true, 0);
  fuente.bloquea = true;
  ASSERT_TRUE(Pide_Suelta(0, 0, 0, true));
  ASSERT_TRUE(fuente.Espera_Cargando(1));
  std::thread abre([&] {
    plat::SleepMs(100);
    fuente.Abre(0, 0);
  });
  TBlockerCelda b;
  TCeldaRaster_GENERAL* c = Pide(0, 0, 0, false, b);
  // Joined before the checks: a failed ASSERT leaves the function at once, and destroying a thread
  // that is still joinable ends the process.
  abre.join();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Is_Loaded());
  EXPECT_EQ(Cuenta_Informes(1072), 0);
  EXPECT_EQ(fuente.Llamadas(), 1);
}

// A synchronous load that finds, once done, that a background request made the same cell meanwhile
// still answers a loaded cell: it takes the queued load over instead of handing back the empty one.
TEST_F(CacheCeldas, SynchronousLoadOvertakenByABackgroundRequestAnswersALoadedCell) {
  Prepara(true, 0);
  fuente.bloquea = true;
  // The loader is kept busy with another cell, so the background request below stays queued.
  ASSERT_TRUE(Pide_Suelta(0, 0, 1, true));
  ASSERT_TRUE(fuente.Espera_Cargando(1));
  TCeldaRaster_GENERAL* c = nullptr;
  TBlockerCelda b;
  std::thread sincrona([&] { c = Pide(0, 0, 0, false, b); });
  // Two loads are now in the source: the loader's on cell 1 and the synchronous one on cell 0.
  // Waiting for both fixes the order, so the next request meets a synchronous load that has
  // started but has no entry in the cache yet.
  ASSERT_TRUE(fuente.Espera_Cargando(2));
  ASSERT_TRUE(Pide_Suelta(0, 0, 0, true));
  fuente.Abre(0, 0);
  sincrona.join();
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->Is_Loaded());
  EXPECT_EQ(cache->Count(), 2);
  EXPECT_EQ(Cuenta_Informes(1072), 0);
}

TEST_F(CacheCeldas, SynchronousWaitEndsAtItsBoundWithAReport) {
  ganchos.Espera_Sincrona(200);
  Prepara(true, 0);
  fuente.bloquea = true;
  ASSERT_TRUE(Pide_Suelta(0, 0, 0, true));
  ASSERT_TRUE(fuente.Espera_Cargando(1));
  TBlockerCelda b;
  // The wait has been cut short and the source stays closed, so the call gives up, reports, and
  // still answers the pinned cell, not null. A caller has to check Is_Loaded and not just the
  // pointer.
  TCeldaRaster_GENERAL* c = Pide(0, 0, 0, false, b);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->Is_Loaded());
  EXPECT_EQ(Cuenta_Informes(1072), 1);
}

TEST_F(CacheCeldas, GlobalLoaderServesTheNewestRecentRequestFirst) {
  for (uint32_t antiguedad : {0u, 1500u}) {
    SCOPED_TRACE(antiguedad);
    Prepara(true, 0);
    fuente.Reinicia();
    fuente.bloquea = true;
    ASSERT_TRUE(Pide_Suelta(0, 0, 0, true));
    ASSERT_TRUE(fuente.Espera_Cargando(1));
    ASSERT_TRUE(Pide_Suelta(0, 0, 1, true));
    ASSERT_TRUE(Pide_Suelta(0, 0, 2, true));
    reloj.fetch_add(antiguedad);
    if (antiguedad > 0) {
      ASSERT_TRUE(Pide_Suelta(0, 0, 2, true));
    }
    fuente.Abre_Todas();
    using P = std::pair<int, int>;
    if (antiguedad == 0) {
      ASSERT_TRUE(Espera([&] { return fuente.Llamadas() == 3; }));
      // Orden holds pixel positions, x first: with cells of 256 pixels, column 2 is {512, 0}. It
      // was asked for last and comes before column 1.
      EXPECT_EQ(fuente.Orden(), (std::vector<P>{{0, 0}, {512, 0}, {256, 0}}));
    } else {
      // The cell asked for 1.5 s ago waits until it is asked for again.
      ASSERT_TRUE(Espera([&] { return fuente.Llamadas() == 2; }));
      plat::SleepMs(50);
      EXPECT_EQ(fuente.Llamadas(), 2);
      ASSERT_TRUE(Pide_Suelta(0, 0, 1, true));
      ASSERT_TRUE(Espera([&] { return fuente.Llamadas() == 3; }));
      EXPECT_EQ(fuente.Orden(), (std::vector<P>{{0, 0}, {512, 0}, {256, 0}}));
    }
    niveles.clear();
    cache.reset();
  }
}

TEST_F(CacheCeldas, FailedCellsGoAtThePurgeTwoMinutesLaterButOverzoomStays) {
  Prepara(true, 0);
  fuente.fallos[{256, 0}] = "Tile server refused";
  fuente.fallos[{512, 0}] = "Overzoom";
  fuente.fallos[{768, 0}] = "";
  fuente.lanza[{1024, 0}] = 1;
  for (int c = 0; c < 5; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, true));
  ASSERT_TRUE(Sin_Cargas());
  TBlockerCelda b1, b2, b3, b4;
  EXPECT_EQ(Mira(0, 0, 1, b1)->Error_Text(), "Tile server refused");
  EXPECT_EQ(Mira(0, 0, 3, b3)->Error_Text(), "Error Reading Tile Image");
  EXPECT_FALSE(Mira(0, 0, 4, b4)->Is_Loaded());
  EXPECT_EQ(Cuenta_Informes(1006), 1);
  // A pinned cell cannot be removed, so the pins go before the purge. The first purge finds the
  // failures too fresh and keeps the 5 entries; 1 ms past two minutes, columns 1, 3 and 4 go,
  // leaving the loaded cell and the Overzoom one.
  b1.Release();
  b3.Release();
  b4.Release();
  cache->Descarga_Antiguo();
  EXPECT_EQ(cache->Count(), 5);
  reloj.fetch_add(120001);
  cache->Descarga_Antiguo();
  EXPECT_EQ(cache->Count(), 2);
  EXPECT_NE(Mira(0, 0, 0, b1), nullptr);
  EXPECT_NE(Mira(0, 0, 2, b2), nullptr);
}

TEST_F(CacheCeldas, FailingSynchronousLoadLeavesNoEntry) {
  Prepara(false, 0);
  fuente.fallos[{0, 0}] = "No such tile";
  TParamsSubTDib p;
  p.multithread = 0;
  TBlockerCelda b;
  EXPECT_EQ(cache->Busca_o_Crea(niveles[0].get(), 0, 0, p, b), nullptr);
  EXPECT_EQ(p.texto, "No such tile");
  EXPECT_EQ(cache->Count(), 0);
  EXPECT_EQ(b.celda, nullptr);
}

TEST_F(CacheCeldas, RowsAndColumnsOutsideTheLevelAnswerNull) {
  Prepara(false, 0);
  for (auto [f, c] : std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {8, 0}, {0, 8}}) {
    EXPECT_FALSE(Pide_Suelta(0, f, c, false)) << f << "," << c;
  }
  EXPECT_TRUE(Pide_Suelta(0, 7, 7, false));
  EXPECT_EQ(fuente.Llamadas(), 1);
}

TEST_F(CacheCeldas, FindLoadedCellClimbsAtMostFiveLevels) {
  Prepara(false, 0, 7, 64, 64);
  for (int nivel : {4, 5}) {
    SCOPED_TRACE(nivel);
    TBlockerCelda b;
    cache->VaciaCapa(niveles[4].get());
    // One level up halves row and column, so cell (40, 21) of level 0 lies in (2, 1) on level 4
    // and in (1, 0) on level 5. The search looks at five levels, 0 to 4, so the level 5 cell is
    // not found.
    ASSERT_TRUE(Pide_Suelta(nivel, 40 >> nivel, 21 >> nivel, false));
    int intentos = 0;
    TCeldaRaster_GENERAL* c = cache->Find_Loaded_Cell(niveles[0].get(), intentos, 40, 21, b, true);
    if (nivel == 4) {
      ASSERT_NE(c, nullptr);
      EXPECT_EQ(c->level, niveles[4].get());
      EXPECT_EQ(intentos, 4);
    } else {
      EXPECT_EQ(c, nullptr);
      EXPECT_EQ(intentos, 5);
    }
  }
  // The walk goes from the level of the first matching entry to the index asked for.
  EXPECT_EQ(cache->Find_Level_By_File("PRUEBA.rmap", 2.0f), niveles[2].get());
  EXPECT_EQ(cache->Find_Level_By_File("prueba.rmap", 6.0f), niveles[6].get());
  EXPECT_EQ(cache->Find_Level_By_File("prueba.rmap", 9.0f), nullptr);
  EXPECT_EQ(cache->Find_Level_By_File("otro.rmap", 2.0f), nullptr);
}

TEST_F(CacheCeldas, PerCellModeStartsAtMostItsLimitAndThenTheDeferred) {
  Prepara(true, 2);
  fuente.bloquea = true;
  for (int c = 0; c < 5; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, true));
  ASSERT_TRUE(fuente.Espera_Cargando(2));
  plat::SleepMs(50);
  EXPECT_EQ(fuente.Llamadas(), 2);
  int diferidas = 0;
  for (int c = 0; c < 5; ++c) {
    TBlockerCelda b;
    TThreadCacheCelda* h = Mira(0, 0, c, b)->own_thread.load();
    diferidas += h != nullptr && h->deferred.load() != 0 ? 1 : 0;
  }
  EXPECT_EQ(diferidas, 3);
  fuente.Abre_Todas();
  ASSERT_TRUE(Sin_Cargas());
  EXPECT_EQ(fuente.Llamadas(), 5);
  for (int c = 0; c < 5; ++c) {
    TBlockerCelda b;
    EXPECT_TRUE(Mira(0, 0, c, b)->Is_Loaded());
  }
}

TEST_F(CacheCeldas, StartDeferredLoadsStartsUpToTenAndCancelsTheUnused) {
  for (bool viejas : {false, true}) {
    SCOPED_TRACE(viejas);
    Prepara(true, 1, 1, 16);
    fuente.Reinicia();
    fuente.bloquea = true;
    for (int c = 0; c < 13; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, true));
    ASSERT_TRUE(fuente.Espera_Cargando(1));
    if (viejas) {
      reloj.fetch_add(10001);
      for (int c = 1; c <= 4; ++c) {
        TBlockerCelda b;
        cache->Find_Cell(niveles[0].get(), 0, c, b, true);
        b.Release();
      }
    }
    cache->Start_Deferred_Loads();
    if (!viejas) {
      ASSERT_TRUE(fuente.Espera_Cargando(10));
      plat::SleepMs(50);
      // Ten calls include the cell that was already loading, so nine of the twelve deferred cells
      // were started and three still wait.
      EXPECT_EQ(fuente.Llamadas(), 10);
    } else {
      // Cells 12 down to 8 are cancelled and end without a load; the sixth, 7, stops the pass. Each
      // cancelled loader makes a pass of its own as it ends, so none is left waiting for a load that
      // may never end: 7, 6 and 5, unused too, are cancelled, and the used 1 to 4 start. (A look at a
      // cell pins it, which counts as a use: the waiting cells are looked at only after their pass.)
      ASSERT_TRUE(fuente.Espera_Cargando(5));
      auto sin_hilo = [&](int c) {
        TBlockerCelda b;
        return Mira(0, 0, c, b)->own_thread.load() == nullptr;
      };
      ASSERT_TRUE(Espera([&] {
        for (int c = 5; c <= 12; ++c)
          if (!sin_hilo(c)) return false;
        return true;
      }));
      for (int c = 1; c <= 4; ++c) {
        TBlockerCelda b;
        TThreadCacheCelda* h = Mira(0, 0, c, b)->own_thread.load();
        ASSERT_NE(h, nullptr) << c;
        EXPECT_EQ(h->deferred.load(), 0) << c;
      }
      plat::SleepMs(50);
      EXPECT_EQ(fuente.Llamadas(), 5);
    }
    fuente.Abre_Todas();
    niveles.clear();
    cache.reset();
  }
}

TEST_F(CacheCeldas, EmptyingALevelLeavesNoEntryAndNoLoadOfIt) {
  for (int limite : {0, 2}) {
    SCOPED_TRACE(limite);
    Prepara(true, limite);
    fuente.Reinicia();
    fuente.bloquea = true;
    for (int c = 0; c < 4; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, true));
    ASSERT_TRUE(Pide_Suelta(1, 0, 0, true));
    ASSERT_TRUE(fuente.Espera_Cargando(1));
    cache->Cancel_Level_Loads(niveles[0].get());
    cache->VaciaCapa(niveles[0].get());
    for (int c = 0; c < 4; ++c) {
      TBlockerCelda b;
      EXPECT_EQ(Mira(0, 0, c, b), nullptr) << c;
    }
    // Whatever of level 0 was loading has left the source; only level 1 may still load.
    ASSERT_TRUE(Espera([&] {
      std::lock_guard<std::mutex> l(fuente.m);
      return fuente.cargando <= 1;
    }));
    TBlockerCelda b;
    EXPECT_NE(Mira(1, 0, 0, b), nullptr);
    b.Release();
    EXPECT_EQ(Cuenta_Informes(1008), 0);
    fuente.Abre_Todas();
    niveles.clear();
    cache.reset();
  }
}

// A load cancelled before its thread ran leaves the cell neither pending nor lost: asked for again, it
// loads.
TEST_F(CacheCeldas, ALoadCancelledBeforeItRanIsNotPendingAndLoadsWhenAskedAgain) {
  for (bool fondo : {true, false}) {
    SCOPED_TRACE(fondo);
    Prepara(true, 1);
    fuente.Reinicia();
    fuente.bloquea = true;
    for (int c = 0; c < 3; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, true));
    ASSERT_TRUE(fuente.Espera_Cargando(1));
    cache->Cancel_Level_Loads(niveles[0].get());
    ASSERT_TRUE(Sin_Cargas());
    for (int c = 1; c < 3; ++c) {
      TBlockerCelda b;
      TCeldaRaster_GENERAL* x = Mira(0, 0, c, b);
      ASSERT_NE(x, nullptr) << c;
      EXPECT_FALSE(x->Is_Pending()) << c;
      EXPECT_FALSE(x->Is_Loaded()) << c;
    }
    // Opened before the request: in the synchronous case the call does not come back until the
    // load ends, and this thread could not open the source while waiting.
    fuente.Abre_Todas();
    ASSERT_TRUE(Pide_Suelta(0, 0, 2, fondo));
    ASSERT_TRUE(Espera([&] {
      TBlockerCelda b;
      return Mira(0, 0, 2, b)->Is_Loaded();
    }));
    ASSERT_TRUE(Sin_Cargas());
    niveles.clear();
    cache.reset();
  }
}

TEST_F(CacheCeldas, NeighbourImagesFillTheirPlacesAndTellOfLoads) {
  Prepara(true, 0, 1, 3);
  ASSERT_TRUE(Pide_Suelta(0, 0, 1, false));
  ASSERT_TRUE(Pide_Suelta(0, 2, 1, false));
  ASSERT_TRUE(Pide_Suelta(0, 1, 0, false));
  fuente.bloquea = true;
  ASSERT_TRUE(Pide_Suelta(0, 1, 2, true));
  ASSERT_TRUE(fuente.Espera_Cargando(1));
  fuente.Abre(256, 256);
  TBlockerCelda b;
  TCeldaRaster_GENERAL* centro = Pide(0, 1, 1, false, b);
  ASSERT_NE(centro, nullptr);
  VectorP<TDibIG> imagenes(4, 4, false);
  TBlockerCelda pines[4];
  bool cargando = false;
  cache->Get_Neighbour_Images(centro, imagenes, cargando, pines);
  EXPECT_TRUE(cargando);
  TBlockerCelda x;
  EXPECT_EQ(&imagenes[0], &Mira(0, 0, 1, x)->imagen);
  x.Release();
  EXPECT_EQ(&imagenes[1], &Mira(0, 2, 1, x)->imagen);
  x.Release();
  EXPECT_EQ(&imagenes[2], &Mira(0, 1, 0, x)->imagen);
  x.Release();
  // The places are above, below, left and right of the centre. The right one is still loading and
  // gives no image, yet its cell is pinned like the other three.
  EXPECT_FALSE(imagenes.Exists(3));
  for (auto& p : pines) ASSERT_NE(p.celda, nullptr);
  EXPECT_EQ(pines[0].celda->blocked_use.load(), 1);
}

TEST_F(CacheCeldas, ReleasingTexturesDropsThemAndTextureOnlyCellsNobodyHolds) {
  Prepara(false, 0);
  for (int c = 0; c < 3; ++c) ASSERT_TRUE(Pide_Suelta(0, 0, c, false));
  TBlockerCelda a, b, c;
  Mira(0, 0, 0, a)->imagen.Set_Textura(7, 1000, 256, 256, 1, 0);
  for (TBlockerCelda* p : {&b, &c}) {
    TCeldaRaster_GENERAL* celda = Mira(0, 0, p == &b ? 1 : 2, *p);
    celda->imagen.Deletea();
    celda->imagen.Set_Textura(8, 1000, 256, 256, 1, 0);
  }
  a.Release();
  b.Release();
  // Cell 0 has pixels and a texture, cell 1 a texture alone, and cell 2 a texture alone but pinned
  // by c. So cell 0 loses its texture and stays, cell 1 goes, and cell 2 stays for its holder.
  cache->Release_Textures();
  TBlockerCelda x;
  TCeldaRaster_GENERAL* con_pixeles = Mira(0, 0, 0, x);
  ASSERT_NE(con_pixeles, nullptr);
  EXPECT_EQ(con_pixeles->imagen.Get_Textura(), 0u);
  EXPECT_NE(con_pixeles->imagen.GetBits(), nullptr);
  x.Release();
  EXPECT_EQ(Mira(0, 0, 1, x), nullptr);
  EXPECT_NE(Mira(0, 0, 2, x), nullptr);
  EXPECT_EQ(c.celda->blocked_use.load(), 2);
}

TEST_F(CacheCeldas, BlockerReportsPinsIntoFullBlockersAndUnpinsBelowOne) {
  Prepara(false, 0);
  ASSERT_TRUE(Pide_Suelta(0, 0, 0, false));
  ASSERT_TRUE(Pide_Suelta(0, 0, 1, false));
  TBlockerCelda x, y;
  TCeldaRaster_GENERAL* uno = Mira(0, 0, 0, x);
  TCeldaRaster_GENERAL* dos = Mira(0, 0, 1, y);
  y.Release();
  // x still holds uno. Pinning dos through it is reported, but the counts stay right: uno is let
  // go and dos gains one pin.
  x.Block(dos);
  EXPECT_EQ(Cuenta_Informes(1211), 1);
  EXPECT_EQ(uno->blocked_use.load(), 0);
  EXPECT_EQ(dos->blocked_use.load(), 1);
  // Forces a count that no longer matches x, so that the release would go below zero; it is
  // reported, the count stays at 0 and x is emptied all the same.
  dos->blocked_use.store(0);
  x.Release();
  EXPECT_EQ(Cuenta_Informes(1210), 1);
  EXPECT_EQ(dos->blocked_use.load(), 0);
  EXPECT_EQ(x.celda, nullptr);
}

TEST_F(CacheCeldas, ACellStillPinnedAtTheEndOfTheCacheIsReportedAndLeftToItsHolder) {
  Prepara(false, 0);
  TBlockerCelda b;
  TCeldaRaster_GENERAL* c = Pide(0, 0, 0, false, b);
  ASSERT_NE(c, nullptr);
  // Emptying its level would wait for the pin; the cache goes first.
  cache.reset();
  // The view still points at the cache just destroyed, and clearing the levels would go through
  // that pointer, so it is set to null first.
  visor->CacheCeldas = nullptr;
  niveles.clear();
  EXPECT_EQ(Cuenta_Informes(1002), 1);
  EXPECT_TRUE(c->Is_Loaded());
  // The destroyed cache did not free the pinned cell, so the test owns it now. The pin is released
  // before the delete, since b would otherwise reach into freed memory when it goes out of scope.
  b.Release();
  delete c;
}

TEST(CacheCeldasGlobal, LibraryServicesWorkOnTheCacheMadeAtLoad) {
  ASSERT_NE(Global_Cell_Cache(), nullptr);
  int32_t modo = 2;
  Set_View_Paint_Mode(&modo);
  Set_Cell_Loaded_Callback(nullptr, nullptr);
  EXPECT_EQ(Global_Memory_Use(), 0);
  EXPECT_FALSE(Global_Loader_Busy());
  float indice = 0;
  EXPECT_EQ(Global_Find_Level_By_File("nada.rmap", indice), nullptr);
  Global_Release_Textures();
  // Takes back the pointer to modo before that local goes out of scope; the global cache outlives
  // this test.
  Set_View_Paint_Mode(nullptr);
  // In a child process: the tests after this one still draw through the global cache.
  EXPECT_EXIT(
      {
        Release_Raster_Globals();
        std::exit(Global_Cell_Cache() == nullptr && Global_Memory_Use() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
