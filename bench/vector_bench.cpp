// Appending to and sorting a `Vector` beside std::vector on the same data. `Vector` keeps one heap copy
// per element behind a pointer table grown by a fixed step, so appends pay an allocation each and
// sorting moves pointers, where std::vector stores values in place and doubles its capacity.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/base/vectores.h"

namespace {

std::vector<int32_t> const& Datos(size_t n) {
  static std::vector<int32_t> datos;
  if (datos.size() != n) {
    std::mt19937 azar(42);
    datos.resize(n);
    for (int32_t& x : datos) x = static_cast<int32_t>(azar());
  }
  return datos;
}

int Compara(int32_t const* a, int32_t const* b, void*) { return *a < *b ? -1 : (*a > *b ? 1 : 0); }

void BM_Vector_Append(benchmark::State& state) {
  auto const& datos = Datos(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    Vector<int32_t> v(0, 1000);
    for (int32_t const& x : datos) v.Add(&x);
    benchmark::DoNotOptimize(v.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_Append(benchmark::State& state) {
  auto const& datos = Datos(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int32_t x : datos) v.push_back(x);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Vector_QuickSort(benchmark::State& state) {
  auto const& datos = Datos(static_cast<size_t>(state.range(0)));
  Vector<int32_t> v(static_cast<int32_t>(datos.size()), 1000);
  for (int32_t const& x : datos) v.Add(&x);
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 0; i < v.Count(); ++i) v[i] = datos[static_cast<size_t>(i)];
    state.ResumeTiming();
    v.QuickSort(0, v.Count() - 1, Compara, nullptr);
    benchmark::DoNotOptimize(v.Last());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdVector_Sort(benchmark::State& state) {
  auto const& datos = Datos(static_cast<size_t>(state.range(0)));
  std::vector<int32_t> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = datos;
    state.ResumeTiming();
    std::sort(v.begin(), v.end());
    benchmark::DoNotOptimize(v.back());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_Vector_Append)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_Append)->Arg(1000)->Arg(100000);
BENCHMARK(BM_Vector_QuickSort)->Arg(1000)->Arg(100000);
BENCHMARK(BM_StdVector_Sort)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
