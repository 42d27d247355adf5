// Splitting a million NMEA-like lines into their fields: `TPalabrasStr` (in place, no allocation per
// word) beside glibc's strsep on the same writable copies and beside a std::string_view walk that
// only records where each field lies. The copying splitter `Separa_En_Palabras`, one string per
// word, is shown for scale.
#include <benchmark/benchmark.h>

#include <string.h>

#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/palabras_str.h"
#include "engine/base/vectores.h"

namespace {

// Measures four ways of cutting the same generated lines at their commas. Lineas builds the text
// once and keeps it unchanged; the two splitters that write into their input get copies made while
// the clock is paused, and the other two read the originals. Each benchmark adds up a result per
// line and hands the sum to DoNotOptimize, so the compiler can't drop the work.
constexpr int kLineas = 1000000;

std::vector<std::string> const& Lineas() {
  static std::vector<std::string> lineas = [] {
    std::vector<std::string> r;
    r.reserve(kLineas);
    // The fixed seed gives the same lines in each process, which keeps results comparable between
    // runs.
    std::mt19937 azar(7);
    char b[128];
    for (int i = 0; i < kLineas; ++i) {
      unsigned v = azar();
      // Each line has 14 commas and so 15 fields, one of them empty, between the last M and the
      // checksum field.
      std::snprintf(b, sizeof(b), "$GPGGA,%02u%02u%02u.00,%04u.%04u,N,%05u.%04u,E,1,%02u,0.9,%u.%u,M,47.9,M,,*%02X",
                    v % 24, v % 60, (v >> 8) % 60, v % 9000, v % 10000, (v >> 4) % 18000, v % 9999, v % 13,
                    v % 3000, v % 10, v & 0xFF);
      r.emplace_back(b);
    }
    return r;
  }();
  return lineas;
}

// The splitters write into their text, so every run splits fresh copies made outside the timing.
void BM_TPalabrasStr(benchmark::State& state) {
  auto const& lineas = Lineas();
  std::vector<DString> copias(lineas.size());
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < lineas.size(); ++i) copias[i] = lineas[i].c_str();
    state.ResumeTiming();
    TPalabrasStr p;
    int64_t total = 0;
    for (DString& l : copias) total += p.Lee(l, ",", 0, true);
    benchmark::DoNotOptimize(total);
  }
  // An item is a whole line, not a field, so the report gives lines per second.
  state.SetItemsProcessed(state.iterations() * kLineas);
}

void BM_Strsep(benchmark::State& state) {
  auto const& lineas = Lineas();
  std::vector<std::string> copias(lineas.size());
  for (auto _ : state) {
    state.PauseTiming();
    // Brings back the commas that strsep replaced with terminators in the previous iteration.
    copias = lineas;
    state.ResumeTiming();
    char* campos[64];
    int64_t total = 0;
    for (std::string& l : copias) {
      char* resto = l.data();
      int n = 0;
      // strsep returns an empty string between adjacent commas, where strtok would skip it, so the
      // blank field counts. The limit is tested after the call and before the store, which keeps
      // campos within its 64 entries.
      for (char* c; (c = strsep(&resto, ",")) != nullptr && n < 64;) campos[n++] = c;
      benchmark::DoNotOptimize(campos);
      total += n;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLineas);
}

void BM_StringView(benchmark::State& state) {
  auto const& lineas = Lineas();
  for (auto _ : state) {
    std::string_view campos[64];
    int64_t total = 0;
    for (std::string const& l : lineas) {
      std::string_view s(l);
      int n = 0;
      for (size_t inicio = 0; n < 64;) {
        size_t fin = s.find(',', inicio);
        // The last field has no comma after it and takes the rest of the line. "A,,B" gives starts
        // 0, 2 and 3 with lengths 1, 0 and 1, and the loop ends once B is stored.
        campos[n++] = s.substr(inicio, fin == std::string_view::npos ? std::string_view::npos : fin - inicio);
        if (fin == std::string_view::npos) break;
        inicio = fin + 1;
      }
      // Makes the recorded positions count as used; the total alone needs only the number of
      // fields.
      benchmark::DoNotOptimize(campos);
      total += n;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLineas);
}

void BM_Separa_En_Palabras(benchmark::State& state) {
  auto const& lineas = Lineas();
  for (auto _ : state) {
    Vector<DString> palabras(0, 32);
    int64_t total = 0;
    for (std::string const& l : lineas) {
      CDString(l.c_str()).Separa_En_Palabras(",", palabras, -1, true, -1);
      total += palabras.Count();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * kLineas);
}

}  // namespace

BENCHMARK(BM_TPalabrasStr)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Strsep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Separa_En_Palabras)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
