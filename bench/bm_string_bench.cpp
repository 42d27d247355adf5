// The prepared Boyer-Moore search and the case-insensitive comparisons beside memmem,
// std::boyer_moore_horspool_searcher and strcasecmp on the same names. The peers get the names
// already upper-cased, since they cannot fold a byte on the fly; BMString folds as it scans.
#include <benchmark/benchmark.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/bm_string.h"
#include "engine/base/dstring.h"
#include "engine/base/dstring_busca.h"

namespace {

// Written the way Pliega leaves a text, upper case with a blank for the hyphen, so the peers can
// find the bytes as they are: "Saint-Jean" is stored folded as "SAINT JEAN".
char const kPatron[] = "SAINT JEAN";

// The three vectors run in parallel: index i is the same name in each, which lets the comparison
// benchmarks pair DString i with std::string i - 1.
struct Datos {
  std::vector<std::string> nombres;     // as stored: mixed case, hyphens
  std::vector<std::string> plegados;    // folded and upper-cased, for the peers
  std::vector<DString> dnombres;
  std::string largo;                    // all names in one text
  std::string largo_plegado;
};

// Replaces byte for byte and never changes the length, so a folded text has the size of its
// source. "Rue-de la" becomes "RUE DE LA"; the line breaks in the long text stay.
std::string Pliega(std::string s) {
  for (char& c : s) {
    if (c == '\'' || c == '-' || c == '_') c = ' ';
    // ASCII letters only: 'a' is 97 and 'A' is 65. Bytes outside a to z pass unchanged.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  return s;
}

// Built at the first call and shared by all the benchmarks, which only read it. Each one calls
// this before its timing loop, so the building is not measured.
Datos const& LosDatos() {
  static Datos const datos = [] {
    Datos d;
    // A fixed seed, with the raw generator output reduced by %, gives the same names in each run,
    // so times can be compared between runs.
    std::mt19937 azar(99);
    char const* const partes[] = {"Rue", "de", "la", "Saint", "Jean", "Avenue", "Mont", "Pic", "Val", "Sant"};
    for (int i = 0; i < 20000; ++i) {
      std::string n;
      // Two to six words, as azar() % 5 gives 0 to 4.
      int k = 2 + static_cast<int>(azar() % 5);
      for (int j = 0; j < k; ++j) {
        // No separator before the first word; after that about one in three is a hyphen, which
        // gives the folding something to do.
        if (j > 0) n += azar() % 3 == 0 ? '-' : ' ';
        // The 10 has to follow the number of entries in partes.
        n += partes[azar() % 10];
      }
      d.nombres.push_back(n);
      d.plegados.push_back(Pliega(n));
      d.dnombres.emplace_back(n.c_str());
      // The line break ends each name and is not in the patterns, so a byte-exact search cannot
      // match across two names.
      d.largo += n + '\n';
    }
    d.largo_plegado = Pliega(d.largo);
    return d;
  }();
  return datos;
}

void BM_BMString_Names(benchmark::State& state) {
  auto const& d = LosDatos();
  // Prepared once outside the loop: the time is that of the scans alone.
  BMString patron(kPatron);
  for (auto _ : state) {
    int encontrados = 0;
    // The result is a position, so 0, a match at the start of the name, counts as found.
    for (auto const& n : d.dnombres) encontrados += n.search(patron) >= 0;
    benchmark::DoNotOptimize(encontrados);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.dnombres.size()));
}
BENCHMARK(BM_BMString_Names);

void BM_Strstrpos_Folded_Names(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int encontrados = 0;
    // Here the pattern goes in as plain text on each call, against the prepared object of
    // BM_BMString_Names.
    for (auto const& n : d.dnombres) encontrados += n.strstrpos(kPatron, 0, false, true, true) >= 0;
    benchmark::DoNotOptimize(encontrados);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.dnombres.size()));
}
BENCHMARK(BM_Strstrpos_Folded_Names);

void BM_Memmem_PreFolded_Names(benchmark::State& state) {
  auto const& d = LosDatos();
  size_t m = std::strlen(kPatron);
  for (auto _ : state) {
    int encontrados = 0;
    for (auto const& n : d.plegados) encontrados += memmem(n.data(), n.size(), kPatron, m) != nullptr;
    benchmark::DoNotOptimize(encontrados);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.plegados.size()));
}
BENCHMARK(BM_Memmem_PreFolded_Names);

void BM_Horspool_PreFolded_Names(benchmark::State& state) {
  auto const& d = LosDatos();
  std::string patron(kPatron);
  // The searcher keeps iterators into patron, not a copy, so the string must outlive it and stay
  // unchanged.
  std::boyer_moore_horspool_searcher buscador(patron.begin(), patron.end());
  for (auto _ : state) {
    int encontrados = 0;
    for (auto const& n : d.plegados) encontrados += std::search(n.begin(), n.end(), buscador) != n.end();
    benchmark::DoNotOptimize(encontrados);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.plegados.size()));
}
BENCHMARK(BM_Horspool_PreFolded_Names);

void BM_BMString_LongText(benchmark::State& state) {
  auto const& d = LosDatos();
  DString texto(d.largo.c_str());
  // A pattern that is absent scans the whole text.
  BMString patron("MONT MONT MONT MONT");
  for (auto _ : state) benchmark::DoNotOptimize(texto.search(patron));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largo.size()));
}
BENCHMARK(BM_BMString_LongText);

void BM_Memmem_LongText(benchmark::State& state) {
  auto const& d = LosDatos();
  char const patron[] = "MONT MONT MONT MONT";
  for (auto _ : state) {
    // sizeof counts the closing zero, which is not part of the pattern: 20 - 1 = 19 bytes.
    benchmark::DoNotOptimize(memmem(d.largo_plegado.data(), d.largo_plegado.size(), patron, sizeof(patron) - 1));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largo.size()));
}
BENCHMARK(BM_Memmem_LongText);

void BM_Horspool_LongText(benchmark::State& state) {
  auto const& d = LosDatos();
  std::string patron("MONT MONT MONT MONT");
  std::boyer_moore_horspool_searcher buscador(patron.begin(), patron.end());
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::search(d.largo_plegado.begin(), d.largo_plegado.end(), buscador));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(d.largo.size()));
}
BENCHMARK(BM_Horspool_LongText);

void BM_Strcmpi(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int iguales = 0;
    // Each name against the one before it. The loop starts at 1 because i - 1 at 0 would wrap
    // round to the largest size_t.
    for (size_t i = 1; i < d.dnombres.size(); ++i) iguales += d.dnombres[i].Strcmpi(d.nombres[i - 1].c_str()) == 0;
    benchmark::DoNotOptimize(iguales);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.dnombres.size()));
}
BENCHMARK(BM_Strcmpi);

void BM_Dstrcmpi(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int iguales = 0;
    for (size_t i = 1; i < d.nombres.size(); ++i) iguales += Dstrcmpi(d.nombres[i].c_str(), d.nombres[i - 1].c_str()) == 0;
    benchmark::DoNotOptimize(iguales);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.nombres.size()));
}
BENCHMARK(BM_Dstrcmpi);

void BM_Strcasecmp(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int iguales = 0;
    // Takes the names as stored, since strcasecmp folds letter case itself. It does not fold
    // marks: "Saint-Jean" and "Saint Jean" stay different here.
    for (size_t i = 1; i < d.nombres.size(); ++i) iguales += strcasecmp(d.nombres[i].c_str(), d.nombres[i - 1].c_str()) == 0;
    benchmark::DoNotOptimize(iguales);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.nombres.size()));
}
BENCHMARK(BM_Strcasecmp);

void BM_DString_Strcmp(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int iguales = 0;
    for (size_t i = 1; i < d.dnombres.size(); ++i) iguales += d.dnombres[i] == d.dnombres[i - 1];
    benchmark::DoNotOptimize(iguales);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.dnombres.size()));
}
BENCHMARK(BM_DString_Strcmp);

void BM_Strcmp(benchmark::State& state) {
  auto const& d = LosDatos();
  for (auto _ : state) {
    int iguales = 0;
    // strcmp stops at the first byte that differs, so most pairs end within the first word; about
    // one pair in ten starts with the same word and is read further.
    for (size_t i = 1; i < d.nombres.size(); ++i) iguales += std::strcmp(d.nombres[i].c_str(), d.nombres[i - 1].c_str()) == 0;
    benchmark::DoNotOptimize(iguales);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.nombres.size()));
}
BENCHMARK(BM_Strcmp);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
