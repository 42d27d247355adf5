/*
 * Tests a cache of map cells, whose entries stay pinned while a TBlockerCelda holds them, and the
 * per-cell transform that carries a cell's projection into the view's. The base fixture pairs a
 * two-level map that counts its reads with a cache of its own, so evictions, failed reads and
 * level removal show up in the entry and read counts. The transform tests keep one cell pinned
 * throughout and watch the view's ground stack for pushes. The last test works one cache from
 * three threads while the main thread removes a level.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/proyeccion.h"
#include "engine/base/var_config.h"
#include "engine/vectormaps/cache_celdas_mpvf.h"
#include "tests/geo/vista_plano.h"
#include "tests/support/datums_programa.h"
#include "tests/vectormaps/mapa_contador.h"

namespace {

using vect_test::TMapaContador;

class CacheCeldasMPVFTest : public ::testing::Test {
 protected:
  CacheCeldasMPVFTest() { mapa.Pon_Niveles({{10, 10}, {4, 4}}); }
  TLevelVectorialFast* Nivel(int i) { return &mapa.niveles[i]; }
  // The element is pinned through b, so the pointer is good only until b is released or destroyed.
  TElemCeldaCache_MPVF* Trae(TBlockerCelda& b, int nivel, int fila, int col) {
    return cache.Fetch_Cell(mapa, Nivel(nivel), fila, col, b);
  }
  // The pin taken by the lookup ends with b on return, so asking leaves the pin counts as they
  // were.
  bool Esta(int nivel, int fila, int col) {
    TBlockerCelda b;
    return cache.Find_Cell(Nivel(nivel), fila, col, b) != nullptr;
  }

  TMapaContador mapa;
  // Declared after the map: its cells go before the levels they name.
  TCacheCeldas_MPVF cache;
};
using CacheCeldasMPVFThreads = CacheCeldasMPVFTest;

TEST_F(CacheCeldasMPVFTest, AFetchEvictsTheOneUnpinnedCellAndGrowsWhenAllArePinned) {
  std::vector<TBlockerCelda> pins(12);
  for (int c = 0; c < 10; ++c) ASSERT_NE(Trae(pins[c], 0, 0, c), nullptr);
  // The unpinned cell is the one used last, yet the only one that may go.
  pins[9].Release();
  ASSERT_NE(Trae(pins[9], 0, 1, 0), nullptr);
  EXPECT_EQ(cache.Count(), 10);
  EXPECT_FALSE(Esta(0, 0, 9));
  for (int c = 0; c < 9; ++c) EXPECT_TRUE(Esta(0, 0, c)) << c;
  // Everything pinned: nothing is evicted and the cache grows.
  ASSERT_NE(Trae(pins[10], 0, 1, 1), nullptr);
  EXPECT_EQ(cache.Count(), 11);
  // Ten first cells, then (1,0) and (1,1), make 12 reads; the lookups in between read nothing.
  EXPECT_EQ(mapa.Lecturas(), 12);
  // A cached cell is handed out without a read, pinned once more.
  TElemCeldaCache_MPVF* e = Trae(pins[11], 0, 0, 3);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->blocked_use.load(), 2);
  EXPECT_EQ(mapa.Lecturas(), 12);
  EXPECT_EQ(e->fila, 0);
  EXPECT_EQ(e->columna, 3);
  EXPECT_EQ(e->indice_nivel, 0);
}

TEST_F(CacheCeldasMPVFTest, TheLeastRecentlyUsedUnpinnedCellGoesFirst) {
  for (int c = 0; c < 10; ++c) {
    // The blocker dies at the end of each pass, so all ten cells end unpinned and only the order
    // of use decides which one goes.
    TBlockerCelda b;
    Trae(b, 0, 0, c);
  }
  // Cell 0 used again: cell 1 is now the oldest.
  {
    TBlockerCelda b;
    Trae(b, 0, 0, 0);
  }
  TBlockerCelda b;
  Trae(b, 0, 5, 5);
  EXPECT_TRUE(Esta(0, 0, 0));
  EXPECT_FALSE(Esta(0, 0, 1));
}

TEST_F(CacheCeldasMPVFTest, CellsOutsideTheGridAreNoneWithoutARead) {
  struct Caso {
    int fila, columna;
  };
  // Level 0 takes rows and columns 0 to 9, so 10 is the first index past the edge. Index
  // arithmetic done before the range test could overflow on the last pair.
  for (Caso k : {Caso{-1, 0}, Caso{0, -1}, Caso{0, 10}, Caso{10, 0}, Caso{INT32_MIN, INT32_MAX}}) {
    TBlockerCelda b;
    EXPECT_EQ(Trae(b, 0, k.fila, k.columna), nullptr) << k.fila << "," << k.columna;
    EXPECT_EQ(b.celda, nullptr);
  }
  EXPECT_EQ(mapa.Lecturas(), 0);
  EXPECT_EQ(cache.Count(), 0);
}

TEST_F(CacheCeldasMPVFTest, AFailedReadLeavesNoEntryAndIsTriedAgain) {
  mapa.fallan.insert({0, 2, 3});
  TBlockerCelda b;
  EXPECT_EQ(Trae(b, 0, 2, 3), nullptr);
  EXPECT_EQ(b.celda, nullptr);
  EXPECT_EQ(cache.Count(), 0);
  // The failure left the blocker empty, so it can be used again. The second try reaches the map
  // too, which makes two reads: a failure is not remembered.
  EXPECT_EQ(Trae(b, 0, 2, 3), nullptr);
  EXPECT_EQ(mapa.Lecturas(), 2);
  mapa.fallan.clear();
  EXPECT_NE(Trae(b, 0, 2, 3), nullptr);
  EXPECT_EQ(cache.Count(), 1);
}

TEST_F(CacheCeldasMPVFTest, RemovingALevelEmptiesThatLevelOnlyAndWaitsForItsPins) {
  for (int c = 0; c < 4; ++c) {
    TBlockerCelda b;
    Trae(b, 0, 0, c);
    b.Release();
    Trae(b, 1, 0, c);
  }
  ASSERT_EQ(cache.Count(), 8);
  // A holder still working on a cell of the level: the removal waits until it lets go.
  std::atomic<bool> suelto{false};
  auto* pin = new TBlockerCelda;
  ASSERT_NE(Trae(*pin, 0, 0, 2), nullptr);
  std::thread holder([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Set before the pin goes: once the removal has seen the pin released, the flag must already
    // read true. In the other order the check after the removal could fail by chance.
    suelto = true;
    delete pin;
  });
  cache.Remove_Level_Cells(Nivel(0));
  EXPECT_TRUE(suelto.load());
  holder.join();
  EXPECT_EQ(cache.Count(), 4);
  for (int c = 0; c < 4; ++c) {
    EXPECT_FALSE(Esta(0, 0, c));
    EXPECT_TRUE(Esta(1, 0, c));
  }
}

TEST_F(CacheCeldasMPVFTest, MemoryIsTheSumOfTheCellsMemory) {
  int64_t suma = 0;
  for (int c = 0; c < 3; ++c) {
    TBlockerCelda b;
    suma += Trae(b, 0, 1, c)->celda.Cell_Memory();
  }
  EXPECT_GT(suma, 0);
  EXPECT_EQ(cache.Memory(), suma);
  cache.Remove_Level_Cells(Nivel(0));
  EXPECT_EQ(cache.Memory(), 0);
}

TEST_F(CacheCeldasMPVFTest, TheProcessCacheMemoryIsItsCellsAndALevelTakesItsCellsAlong) {
  // The process cache is shared by the whole test program, so sizes are compared with this
  // starting value and not with zero.
  int64_t const antes = MPVF_Cell_Cache_Memory();
  {
    TMapaContador otro;
    otro.Pon_Niveles({{3, 3}});
    // Declared after the map, so the pin is released before the levels are destroyed and take
    // their cells with them.
    TBlockerCelda b;
    TElemCeldaCache_MPVF* e = MPVF_Cell_Cache().Fetch_Cell(otro, &otro.niveles[0], 1, 1, b);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(MPVF_Cell_Cache_Memory(), antes + e->celda.Cell_Memory());
  }
  // The map and its levels are gone, and so are their cells.
  EXPECT_EQ(MPVF_Cell_Cache_Memory(), antes);
}

// The cell's view transform, made for the view projection and the "Datum" setting.
class TransformCeldaTest : public CacheCeldasMPVFTest {
 protected:
  TransformCeldaTest() : dc(200, 200) {
    quorv_test::Carga_Datums_Del_Programa();
    dc.Plano(500000, 10000, 1.0f);
    Utm(mapa.proyeccion, 31);
    e = Trae(pin, 0, 0, 0);
    e->celda.oeste = 499000;
    e->celda.este = 501000;
    e->celda.sur = 9000;
    e->celda.norte = 11000;
  }
  // The datum setting is global and one test changes it; putting it back to 0 keeps later tests
  // from inheriting the change.
  ~TransformCeldaTest() override { *Coord_Settings().datum = 0; }
  // The zone word has the letter in its high byte and the number in its low byte: 'N' is 0x4E and
  // 31 is 0x1F, which gives 0x4E1F.
  static void Utm(TProyeccion& p, int zona) {
    p.Create(0);
    p.Set_Zone(static_cast<uint16_t>(('N' << 8) | zona));
  }
  int Pila() { return dc.ground_stack.Count(); }

  geo_test::VistaPlano dc;
  // Keeps e valid for the whole test. Members of the derived class are destroyed before the
  // base's, so the pin is gone when the cache is torn down.
  TBlockerCelda pin;
  TElemCeldaCache_MPVF* e = nullptr;
};

TEST_F(TransformCeldaTest, TheViewsOwnProjectionAndDatumPushNothing) {
  TTransformCelda t;
  ASSERT_TRUE(Prepare_Cell_Transform(t, dc, mapa.proyeccion, 0, *e));
  EXPECT_FALSE(t.empujada);
  EXPECT_EQ(Pila(), 0);
  Release_Cell_Transform(t, dc);
  EXPECT_EQ(Pila(), 0);
  EXPECT_EQ(e->clave_proyeccion, nullptr);
}

TEST_F(TransformCeldaTest, TheTransformIsFittedOnceAndAgainAfterTheDatumSettingChanges) {
  Utm(mapa.proyeccion, 32);
  TTransformCelda t;
  ASSERT_TRUE(Prepare_Cell_Transform(t, dc, mapa.proyeccion, 0, *e));
  EXPECT_TRUE(t.empujada);
  EXPECT_EQ(Pila(), 1);
  // Zone 32 lies east of zone 31: the same easting is further east in the view's zone 31.
  vector2D const centro = e->transformacion.Transform2D(vector2D(500000, 10000));
  // The expected point takes the long way, out of zone 32 and then into zone 31. The fitted
  // transform has to agree with it within half a unit.
  TPuntoCoord p;
  ASSERT_TRUE(mapa.proyeccion.Unproject_XY(500000, 10000, p, 0));
  double x = 0, y = 0;
  TProyeccion z31;
  Utm(z31, 31);
  ASSERT_TRUE(z31.Project_XY(p, x, y, 0));
  EXPECT_NEAR(centro.x, x, 0.5);
  EXPECT_NEAR(centro.y, y, 0.5);
  Release_Cell_Transform(t, dc);
  EXPECT_EQ(Pila(), 0);

  // Kept while the keys stay: a marked transform is pushed as it is.
  TMatriz3 marca;
  // A new fit would overwrite this made-up row. Finding the 7 still in the element and the 2 in
  // the view's ground matrix shows that the stored transform was pushed without fitting.
  marca.SetRow(0, vector3D(2.0, 0.0, 7.0));
  e->transformacion = marca;
  ASSERT_TRUE(Prepare_Cell_Transform(t, dc, mapa.proyeccion, 0, *e));
  EXPECT_EQ(e->transformacion.m[0][2], 7.0);
  EXPECT_EQ(dc.ground.m[0][0], 2.0);
  Release_Cell_Transform(t, dc);

  // Another current datum: fitted again.
  *Coord_Settings().datum = 1;
  ASSERT_TRUE(Prepare_Cell_Transform(t, dc, mapa.proyeccion, 0, *e));
  EXPECT_NE(e->transformacion.m[0][2], 7.0);
  EXPECT_EQ(e->clave_datum, 1);
  Release_Cell_Transform(t, dc);
  EXPECT_EQ(Pila(), 0);
}

TEST_F(TransformCeldaTest, AnUnfittablePairIsRefusedWithNothingPushed) {
  Utm(mapa.proyeccion, 32);
  // With NaN bounds no transform can be fitted. The key must stay null, or a later call could take
  // the failed attempt for a valid stored fit.
  e->celda.norte = NAN;
  e->celda.sur = NAN;
  TTransformCelda t;
  EXPECT_FALSE(Prepare_Cell_Transform(t, dc, mapa.proyeccion, 0, *e));
  EXPECT_FALSE(t.empujada);
  EXPECT_EQ(Pila(), 0);
  EXPECT_EQ(e->clave_proyeccion, nullptr);
}

// The painting thread and two routing-like threads on two maps at once, with evictions and a level
// removed while they work.
TEST_F(CacheCeldasMPVFThreads, FetchPinAndReleaseOnThreeThreadsEndWithEveryPinGone) {
  TMapaContador otro;
  otro.Pon_Niveles({{6, 6}, {3, 3}});
  std::atomic<bool> parar{false};
  std::atomic<int> malas{0};
  // Fixed seeds give each thread the same sequence of draws on every run; only the interleaving
  // varies. The two maps have 100 + 16 + 36 + 9 = 161 cells, many more than the ten at which
  // evictions start.
  auto trabajo = [&](unsigned semilla) {
    std::mt19937 r(semilla);
    for (int k = 0; k < 3000 && !parar.load(); ++k) {
      TMapaContador& m = (r() & 1) ? mapa : otro;
      int const nivel = static_cast<int>(r() % 2);
      TLevelVectorialFast* n = &m.niveles[nivel];
      int const f = static_cast<int>(r() % n->filas), c = static_cast<int>(r() % n->columnas);
      TBlockerCelda b;
      TElemCeldaCache_MPVF* e = (k % 3 == 0) ? cache.Find_Cell(n, f, c, b) : cache.Fetch_Cell(m, n, f, c, b);
      if (e == nullptr) continue;
      // The cell's arrays are read while pinned.
      if (e->fila != f || e->columna != c || e->celda.num_puntos != m.puntos + f + c || e->celda.puntos[0] != 0)
        ++malas;
    }
  };
  std::thread a(trabajo, 1u), b(trabajo, 2u), c(trabajo, 3u);
  for (int i = 0; i < 20; ++i) {
    cache.Remove_Level_Cells(&otro.niveles[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  a.join();
  b.join();
  c.join();
  EXPECT_EQ(malas.load(), 0);
  EXPECT_LE(cache.Count(), 16);
  // The second map is destroyed at the end of this test, before the fixture's cache, so its cells
  // are taken out first.
  cache.Remove_Level_Cells(&otro.niveles[0]);
  cache.Remove_Level_Cells(&otro.niveles[1]);
  for (int nivel = 0; nivel < 2; ++nivel)
    for (int f = 0; f < 10; ++f)
      for (int col = 0; col < 10; ++col) {
        TBlockerCelda pin;
        if (TElemCeldaCache_MPVF* e = cache.Find_Cell(Nivel(nivel), f, col, pin)) {
          // The one pin counted is this lookup's own; a higher count would mean that a worker's
          // pin was never given back.
          EXPECT_EQ(e->blocked_use.load(), 1);
        }
      }
}

}  // namespace
