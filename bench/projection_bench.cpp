// A million integer world points through the projection interface's fixed-point paths (cvar_Pt_Pt in
// the plan view and in a tilted ground view, ProjectIntPoint3D with heights) beside Eigen's double
// transforms of the same points (3x3 affine, 3x3 projective and 4x4 projective, each with the division
// and the pixel rounding). Prints how many times faster ours is, from the fastest of each side's
// interleaved repetitions.

#include <benchmark/benchmark.h>

#include <emmintrin.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/gl3d/interface_grafico_cvar.h"

namespace {

constexpr int kPuntos = 1000000;

struct PuntoAlto {
  int32_t x, y, z;
};

// Coordinates inside the integer path's bound (3 < x, y < 4080), heights from -1000 to 1000.
std::vector<PuntoAlto> const& Puntos() {
  static std::vector<PuntoAlto> const puntos = [] {
    std::vector<PuntoAlto> v;
    v.reserve(kPuntos);
    uint32_t s = 2026;
    auto siguiente = [&s](int n) {
      s = s * 1664525u + 1013904223u;
      return static_cast<int32_t>((s >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < kPuntos; ++i) v.push_back({4 + siguiente(4070), 4 + siguiente(4070), siguiente(2001) - 1000});
    return v;
  }();
  return puntos;
}

class Vista : public TInterfaceGraficoCVAR {
 public:
  float GetScale() override { return 1.0f; }
};

// A rotated, scaled plan view and a tilted view with the same first two rows.
TMatriz3 Suelo(bool inclinada) {
  TMatriz3 g;
  double const c = std::cos(0.4) * 0.15, s = std::sin(0.4) * 0.15;
  g.SetRow(0, vector3D(c, -s, 320.0));
  g.SetRow(1, vector3D(s, c, 240.0));
  if (inclinada) g.SetRow(2, vector3D(-2e-5, -6e-5, 1.0));
  return g;
}

TMatriz4 Mundo() {
  TMatriz3 const g = Suelo(true);
  TMatriz4 w;
  w.FromMatriz3(g);
  w.m[0][2] = 0.05;
  w.m[1][2] = -0.12;
  w.m[3][2] = -1e-5;
  return w;
}

void Prepara(Vista& v, int mode) {
  v.mode = mode;
  v.ground = Suelo(mode != 0);
  v.ground.Invert(v.ground_inverse);
  v.world_to_screen = Mundo();
  v.world_to_screen.Invert(v.screen_to_world);
  v.PrepareIntegerMatrix(false);
}

// The peer's two pixels as our double path forms them: pixel rounding, clamped to 32 bits, NaN as 0,
// as TruncaIG(v + 0.5) answers (ours clamps every pixel too, so a bare conversion would let the peer
// skip that work). Packed and branch-free, the cheapest form of that clamp, so that it costs the peer
// no more than need be.
int64_t Pixeles(Eigen::Vector2d const& s) {
  __m128d r = _mm_add_pd(_mm_loadu_pd(s.data()), _mm_set1_pd(0.5));
  r = _mm_and_pd(r, _mm_cmpord_pd(r, r));
  r = _mm_min_pd(_mm_max_pd(r, _mm_set1_pd(-2147483648.0)), _mm_set1_pd(2147483647.0));
  __m128i const p = _mm_cvttpd_epi32(r);
  return int64_t{_mm_cvtsi128_si32(p)} + _mm_cvtsi128_si32(_mm_shuffle_epi32(p, 1));
}

// Runs `proyecta` (point, out sum) over the million points; the sum keeps the work from being dropped.
template <class F>
void Recorre(benchmark::State& state, F proyecta) {
  auto const& puntos = Puntos();
  for (auto _ : state) {
    int64_t suma = 0;
    for (PuntoAlto const& p : puntos) proyecta(p, suma);
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}

template <int kModo>
void Nuestro(benchmark::State& state) {
  Vista v;
  Prepara(v, kModo);
  Recorre(state, [&v](PuntoAlto const& p, int64_t& suma) {
    TPointIG px;
    bool const ok = kModo == 2 ? v.ProjectIntPoint3D(TPointIG(p.x, p.y), p.z, px, 4080)
                               : v.cvar_Pt_Pt(TPointIG(p.x, p.y), px, 4080);
    if (ok) suma += int64_t{px.x} + px.y;
  });
}

void BM_Plano_Nuestro(benchmark::State& state) { Nuestro<0>(state); }
void BM_Perspectiva_Nuestro(benchmark::State& state) { Nuestro<1>(state); }
void BM_Alturas_Nuestro(benchmark::State& state) { Nuestro<2>(state); }

void BM_Plano_Eigen(benchmark::State& state) {
  TMatriz3 const g = Suelo(false);
  Eigen::Affine2d t;
  t.matrix() << g.m[0][0], g.m[0][1], g.m[0][2], g.m[1][0], g.m[1][1], g.m[1][2], 0, 0, 1;
  Recorre(state, [&t](PuntoAlto const& p, int64_t& suma) {
    suma += Pixeles(t * Eigen::Vector2d(p.x, p.y));
  });
}

void BM_Perspectiva_Eigen(benchmark::State& state) {
  TMatriz3 const g = Suelo(true);
  Eigen::Matrix3d t;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) t(r, c) = g.m[r][c];
  Recorre(state, [&t](PuntoAlto const& p, int64_t& suma) {
    Eigen::Vector3d const h = t * Eigen::Vector3d(p.x, p.y, 1.0);
    if (h.z() > 0.0) suma += Pixeles(h.hnormalized());
  });
}

void BM_Alturas_Eigen(benchmark::State& state) {
  TMatriz4 const w = Mundo();
  Eigen::Matrix4d t;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) t(r, c) = w.m[r][c];
  Recorre(state, [&t](PuntoAlto const& p, int64_t& suma) {
    Eigen::Vector4d const h = t * Eigen::Vector4d(p.x, p.y, p.z, 1.0);
    if (h.w() > 0.0) suma += Pixeles(h.head<2>() / h.w());
  });
}

// The fastest of a benchmark's repetitions. The two sides differ by a few cycles a point, less than
// what other work on a shared machine adds to any one run; that only ever adds time, so each side's
// fastest run is the steadiest measure of it.
double Menor(std::vector<double> const& tiempos) {
  return tiempos.empty() ? 0.0 : *std::min_element(tiempos.begin(), tiempos.end());
}

BENCHMARK(BM_Plano_Nuestro)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);
BENCHMARK(BM_Plano_Eigen)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);
BENCHMARK(BM_Perspectiva_Nuestro)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);
BENCHMARK(BM_Perspectiva_Eigen)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);
BENCHMARK(BM_Alturas_Nuestro)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);
BENCHMARK(BM_Alturas_Eigen)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Menor);

}  // namespace

int main(int argc, char** argv) {
  // Unless the caller chooses the repetitions: many short ones, ours and the peer's in random order,
  // so that both sides meet the same moments of the machine.
  std::vector<char*> argumentos(argv, argv + argc);
  bool const elegidas =
      std::any_of(argumentos.begin(), argumentos.end(), [](char const* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
      });
  static char repeticiones[] = "--benchmark_repetitions=40";
  static char intercaladas[] = "--benchmark_enable_random_interleaving=true";
  static char duracion[] = "--benchmark_min_time=0.02";
  if (!elegidas) argumentos.insert(argumentos.begin() + 1, {repeticiones, intercaladas, duracion});
  int n = static_cast<int>(argumentos.size());
  argumentos.push_back(nullptr);
  return InformeRazon::Main(n, argumentos.data(), "Eigen", {"Plano", "Perspectiva", "Alturas"});
}
