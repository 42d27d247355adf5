// The hit path of the raster cell cache (find, pin, touch, unpin of a loaded cell) with 100 and 1000
// entries on 1 and 4 threads, beside a hash map under a mutex on the same keys as the floor: no library
// is a peer of this cache. The cache searches its entries linearly under one lock, since with a memory
// limit of a few megabytes it holds a few dozen cells; the ratio shows what that costs when it holds many.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/informe_tiempos.h"
#include "engine/base/var_config.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_base.h"

namespace {

// A source that needs no file: opening always succeeds and each cell gets a tiny bitmap, so
// filling 1000 entries is cheap.
class FuentePequena : public TVisorGrandesBitmaps {
 public:
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 16; }
  bool Generate_Sub_Bitmap(TRectIG&, TRectIG const&, TParamsSubTDib& params) override {
    // The depth agrees with Get_Bits_Per_Pixel and with bits_per_pixel in VisorBanco; change the
    // three together.
    return params.dib->Crea(2, -2, 16);
  }
};

class VisorBanco : public TVisorQuorvGPSFormat_BASE {
 public:
  VisorBanco(TCacheCeldas_BASE* cache, TVisorGrandesBitmaps* fuente) {
    source = fuente;
    CacheCeldas = cache;
    bits_per_pixel = 16;
  }
  // The source is a member of Montaje, not owned here, so the pointer is cleared before the base
  // destructor runs.
  ~VisorBanco() override { source = nullptr; }
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
};

// Cell k has the coordinates k / 32 and k % 32, so 999 is (31, 7). The 32 x 32 grid has 1024
// places, enough for the largest case of 1000.
constexpr int kLado = 32;

// Member order matters: visor points to cache and fuente, and nivel to visor, so they are declared
// after what they use and destroyed before it.
struct Montaje {
  explicit Montaje(int n) : visor(&cache, &fuente), nivel(&visor) {
    nivel.cells_across = nivel.cells_down = kLado;
    nivel.scale = 1;
    TParamsSubTDib p;
    p.multithread = 0;
    for (int i = 0; i < n; ++i) {
      TBlockerCelda b;
      TCeldaRaster_GENERAL* c = cache.Busca_o_Crea(&nivel, i / kLado, i % kLado, p, b);
      // The pointer is kept after its blocker is gone, so it holds only while the cell stays in
      // the cache.
      celdas[static_cast<uint64_t>(i)] = c;
    }
    n_ = n;
  }
  // Empties the level while the cache, the viewer and the source are still alive.
  ~Montaje() { nivel.Vacia(); }
  FuentePequena fuente;
  TCacheCeldas_GENERAL cache;
  VisorBanco visor;
  TLevelRaster_BASE nivel;
  std::unordered_map<uint64_t, TCeldaRaster_GENERAL*> celdas;
  std::mutex mutex;
  int n_ = 0;
};

TintConfig g_megas(100000);
// Held by pointer because a Montaje has members pointing at each other and a mutex, so it cannot
// be moved.
std::map<int, std::unique_ptr<Montaje>> g_montajes;

// Throws for a size main did not build, so each Arg below needs its entry there.
Montaje& De(int n) { return *g_montajes.at(n); }

void BM_Acierto_Nuestro(benchmark::State& state) {
  Montaje& m = De(static_cast<int>(state.range(0)));
  // Threads start apart: with 100 entries, thread 1 begins at 7919 % 100 = 19 and thread 2 at 38.
  uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919u;
  for (auto _ : state) {
    int k = static_cast<int>(i++ % static_cast<uint32_t>(m.n_));
    // Made and destroyed in each turn, so releasing the cell is part of the measured time.
    TBlockerCelda b;
    benchmark::DoNotOptimize(m.cache.Find_Cell(&m.nivel, k / kLado, k % kLado, b, true));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Acierto_HashMutex(benchmark::State& state) {
  Montaje& m = De(static_cast<int>(state.range(0)));
  uint32_t i = static_cast<uint32_t>(state.thread_index()) * 7919u;
  std::atomic<uint64_t> sello{0};
  for (auto _ : state) {
    uint64_t k = i++ % static_cast<uint32_t>(m.n_);
    TCeldaRaster_GENERAL* c;
    {
      std::lock_guard<std::mutex> l(m.mutex);
      // Not checked against end(): k is below n_, and the constructor stored every key from 0 to
      // n_ - 1.
      c = m.celdas.find(k)->second;
      // Pinned while the lock is held, leaving no gap between finding the cell and holding it; the
      // unpin is atomic and needs no lock.
      c->blocked_use.fetch_add(1);
      c->last_use.store(static_cast<uint32_t>(sello.fetch_add(1)));
    }
    benchmark::DoNotOptimize(c);
    c->blocked_use.fetch_sub(1);
  }
  state.SetItemsProcessed(state.iterations());
}

// UseRealTime and Threads also add "/real_time" and "/threads:N" to the names, which main looks up
// literally.
BENCHMARK(BM_Acierto_Nuestro)->Arg(100)->Arg(1000)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(BM_Acierto_HashMutex)->Arg(100)->Arg(1000)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // Bound before any cache is filled, and unbound only after the caches are destroyed.
  Bind_Cell_Cache_Setting(&g_megas);
  for (int n : {100, 1000}) g_montajes[n] = std::make_unique<Montaje>(n);
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  for (char const* caso : {"/100/real_time/threads:1", "/100/real_time/threads:4", "/1000/real_time/threads:1",
                           "/1000/real_time/threads:4"}) {
    auto a = informe.tiempos.find(std::string("BM_Acierto_Nuestro") + caso);
    auto b = informe.tiempos.find(std::string("BM_Acierto_HashMutex") + caso);
    if (a == informe.tiempos.end() || b == informe.tiempos.end() || a->second <= 0) continue;
    // Peer time over ours: 50 ns for the cache and 20 ns for the map print 0.40x, so below 1 the
    // cache is slower.
    std::printf("Acierto%-26s %.2fx HashMutex\n", caso, b->second / a->second);
  }
  g_montajes.clear();
  Bind_Cell_Cache_Setting(nullptr);
  benchmark::Shutdown();
  return 0;
}
