// A million positions in degrees to UTM and back on WGS 84, spread over every zone and both
// hemispheres (latitudes -80 to 84): the engine's series (zone and band from each point) beside PROJ's
// proj_trans with the UTM operation of the point's zone and hemisphere (PROJ uses the exact
// Poder/Engsager form of the projection; its 120 operations are made in advance, and the zone is
// picked per point as ours is). Prints the ratio of the two.

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/datums_bench.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/transverse_mercator.h"

namespace {

constexpr int kPuntos = 1000000;

constexpr int kZonas = 60;

// Longitudes -180 to 180 and latitudes -80 to 84, spread evenly.
std::vector<TPuntoGrados> const& Puntos() {
  static std::vector<TPuntoGrados> const puntos = [] {
    std::vector<TPuntoGrados> v;
    v.reserve(kPuntos);
    uint32_t s = 12345;
    for (int i = 0; i < kPuntos; ++i) {
      s = s * 1664525u + 1013904223u;
      double const lon = -179.9999 + (s >> 8) * (359.9998 / 16777216.0);
      s = s * 1664525u + 1013904223u;
      double const lat = -79.9999 + (s >> 8) * (163.9998 / 16777216.0);
      v.emplace_back(lon, lat);
    }
    return v;
  }();
  return puntos;
}

void BM_Quorv_UTM_Ida_Y_Vuelta(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  std::vector<TPuntoGrados> const& puntos = Puntos();
  DString error;
  for (auto _ : state) {
    double suma = 0;
    for (TPuntoGrados const& g : puntos) {
      TPuntoUTM u;
      TPuntoGrados r;
      if (!Grados_a_UTM(g, u, 0, 0, error) || !UTM_a_Grados(u, r, 0, 0, error)) {
        state.SkipWithError(error.c_str());
        return;
      }
      suma += r.lat;
    }
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}

void BM_Proj_UTM_Ida_Y_Vuelta(benchmark::State& state) {
  PJ_CONTEXT* ctx = proj_context_create();
  // Index 2 (zone - 1) + 1 for the southern hemisphere.
  std::vector<PJ*> zonas;
  for (int z = 1; z <= kZonas; ++z) {
    for (char const* hemisferio : {"", " +south"}) {
      std::string const def = "+proj=utm +zone=" + std::to_string(z) + hemisferio + " +ellps=WGS84";
      zonas.push_back(proj_create(ctx, def.c_str()));
      if (zonas.back() == nullptr) {
        state.SkipWithError("PROJ refused a UTM operation");
        break;
      }
    }
  }
  std::vector<TPuntoGrados> const& puntos = Puntos();
  if (zonas.size() == 2 * kZonas && zonas.back() != nullptr) {
    for (auto _ : state) {
      double suma = 0;
      for (TPuntoGrados const& g : puntos) {
        int z = static_cast<int>((g.lon + 180.0) / 6.0);
        if (z >= kZonas) z = kZonas - 1;
        PJ* pj = zonas[2 * z + (g.lat < 0 ? 1 : 0)];
        PJ_COORD c = proj_coord(proj_torad(g.lon), proj_torad(g.lat), 0, 0);
        PJ_COORD u = proj_trans(pj, PJ_FWD, c);
        PJ_COORD r = proj_trans(pj, PJ_INV, u);
        suma += r.lp.phi;
      }
      benchmark::DoNotOptimize(suma);
    }
    state.SetItemsProcessed(state.iterations() * kPuntos);
  }
  for (PJ* pj : zonas) proj_destroy(pj);
  proj_context_destroy(ctx);
}

BENCHMARK(BM_Quorv_UTM_Ida_Y_Vuelta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Proj_UTM_Ida_Y_Vuelta)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto q = informe.tiempos.find("BM_Quorv_UTM_Ida_Y_Vuelta");
  auto p = informe.tiempos.find("BM_Proj_UTM_Ida_Y_Vuelta");
  if (q != informe.tiempos.end() && p != informe.tiempos.end() && p->second > 0) {
    std::printf("ratio Quorv / PROJ proj_trans (UTM there and back, %d points over all zones): %.2f\n", kPuntos,
                q->second / p->second);
  }
  benchmark::Shutdown();
  return 0;
}
