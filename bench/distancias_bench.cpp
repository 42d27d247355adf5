// Distance and bearing of 100 000 pairs of positions on WGS 84, the segments tracks and routes are
// made of (10 m to 100 km long, anywhere between latitudes -80 and 80, the 180th meridian crossed
// too), beside GeographicLib's Geodesic::Inverse on the same pairs, which solves the geodesic to
// round-off. Ours: the ellipsoid series (method 3's distance and method 0's bearing in one call) and
// the UTM plane distance (method 0) with the ellipsoid bearing. The series is a second-order
// short-line formula, so after the ratios the worst differences from the geodesic on these pairs are
// printed beside them.

#include <GeographicLib/Geodesic.hpp>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/datums_bench.h"
#include "bench/informe_tiempos.h"
#include "engine/geo/punto_coord.h"

namespace {

constexpr int kPares = 100000;
constexpr double kPi = 3.14159265358979323846;

struct Par {
  TPuntoGrados a, b;
};

// The far ends come from the direct geodesic problem, so every pair is a line of known length.
std::vector<Par> const& Pares() {
  static std::vector<Par> const pares = [] {
    GeographicLib::Geodesic const& g = GeographicLib::Geodesic::WGS84();
    std::vector<Par> v;
    v.reserve(kPares);
    uint32_t s = 72;
    auto azar = [&s] {
      s = s * 1664525u + 1013904223u;
      return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < kPares; ++i) {
      double const lat = -80 + 160 * azar();
      double const lon = -180 + 360 * azar();
      double const azimut = 360 * azar();
      // Lengths spread evenly in their logarithm, from 10 m to 100 km.
      double const metros = 10 * std::pow(10.0, 4 * azar());
      double lat2 = 0;
      double lon2 = 0;
      g.Direct(lat, lon, azimut, metros, lat2, lon2);
      v.push_back({TPuntoGrados(lon, lat), TPuntoGrados(lon2, lat2)});
    }
    return v;
  }();
  return pares;
}

// Every pair once an iteration, what it gives summed so that none of the work is left out.
template <typename F>
void Por_Pares(benchmark::State& state, F const& valor) {
  std::vector<Par> const& pares = Pares();
  for (auto _ : state) {
    double suma = 0;
    for (Par const& p : pares) suma += valor(p);
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * kPares);
}

void BM_Serie_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Por_Pares(state, [](Par const& p) {
    double d = 0;
    double r = 0;
    TPuntoGrados::Ellipsoid_Distance_Bearing(p.a, p.b, d, r);
    return d + r;
  });
}

void BM_Metodo0_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Por_Pares(state,
            [](Par const& p) { return TPuntoGrados::Distance(p.a, p.b, 0) + TPuntoGrados::Bearing_To(p.a, p.b, 0); });
}

void BM_Geodesica_GeographicLib(benchmark::State& state) {
  GeographicLib::Geodesic const& g = GeographicLib::Geodesic::WGS84();
  Por_Pares(state, [&g](Par const& p) {
    double s12 = 0;
    double azi1 = 0;
    double azi2 = 0;
    g.Inverse(p.a.lat, p.a.lon, p.b.lat, p.b.lon, s12, azi1, azi2);
    return s12 + azi1;
  });
}

BENCHMARK(BM_Serie_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Metodo0_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Geodesica_GeographicLib)->Unit(benchmark::kMillisecond);

// The worst differences of our distances (metres, and parts of the length) and bearings (degrees)
// from the geodesic over the pairs.
void Diferencias() {
  if (!Datums_Cargados()) return;
  GeographicLib::Geodesic const& g = GeographicLib::Geodesic::WGS84();
  double serie_m = 0, serie_rel = 0, plano_rel = 0, rumbo = 0;
  for (Par const& p : Pares()) {
    double s12 = 0, azi1 = 0, azi2 = 0;
    g.Inverse(p.a.lat, p.a.lon, p.b.lat, p.b.lon, s12, azi1, azi2);
    double d = 0, r = 0;
    if (!TPuntoGrados::Ellipsoid_Distance_Bearing(p.a, p.b, d, r)) continue;
    serie_m = std::fmax(serie_m, std::fabs(d - s12));
    serie_rel = std::fmax(serie_rel, std::fabs(d - s12) / s12);
    plano_rel = std::fmax(plano_rel, std::fabs(TPuntoGrados::Distance(p.a, p.b, 0) - s12) / s12);
    rumbo = std::fmax(rumbo, std::fabs(std::remainder(r * 180 / kPi - azi1, 360.0)));
  }
  std::printf("worst against the geodesic: series distance %.4f m (%.2g of the length), bearing %.2g degree;"
              " UTM plane distance %.2g of the length\n",
              serie_m, serie_rel, rumbo, plano_rel);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const peer = informe.Tiempo("BM_Geodesica_GeographicLib");
  for (char const* caso : {"BM_Serie_Nuestro", "BM_Metodo0_Nuestro"}) {
    double const nuestro = informe.Tiempo(caso);
    if (nuestro > 0 && peer > 0) {
      std::printf("%-20s %.2fx GeographicLib Geodesic::Inverse (distance and bearing, %d pairs)\n", caso,
                  peer / nuestro, kPares);
    }
  }
  Diferencias();
  benchmark::Shutdown();
  return 0;
}
