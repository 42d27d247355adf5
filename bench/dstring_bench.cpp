// DString beside std::string on the same data: appending, copying, comparing and indexing.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/dstring.h"

namespace {

// The generator has a fixed seed, and std::mt19937 yields the same sequence everywhere, so every
// run and both string classes work on identical words.
std::vector<std::string> Palabras(int cuantas) {
  std::mt19937 azar(1234);
  std::vector<std::string> palabras;
  for (int i = 0; i < cuantas; ++i) {
    std::string p;
    // The remainder is 0 to 11, so words have 3 to 14 letters. A draw of 35 gives 35 % 12 = 11 and
    // a word of 14 letters.
    int n = 3 + static_cast<int>(azar() % 12);
    for (int k = 0; k < n; ++k) p += static_cast<char>('a' + azar() % 26);
    palabras.push_back(p);
  }
  return palabras;
}

// The words are built on the first call and shared afterwards. Callers ask for them before their
// timing loop, so generating them is not measured.
std::vector<std::string> const& Datos() {
  static std::vector<std::string> const datos = Palabras(4096);
  return datos;
}

void BM_DString_Append(benchmark::State& state) {
  auto const& datos = Datos();
  for (auto _ : state) {
    // The string is created inside the loop, so each iteration pays for growing from empty and for
    // releasing the result.
    DString s;
    for (auto const& p : datos) s << p.c_str() << ' ';
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(datos.size()));
}
BENCHMARK(BM_DString_Append);

void BM_StdString_Append(benchmark::State& state) {
  auto const& datos = Datos();
  for (auto _ : state) {
    std::string s;
    // Passing c_str() instead of the string itself makes append look for the terminator, so
    // std::string gets no more information than the DString loop gives. append returns the string,
    // which lets the space be chained on.
    for (auto const& p : datos) s.append(p.c_str()).push_back(' ');
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(datos.size()));
}
BENCHMARK(BM_StdString_Append);

void BM_DString_AppendInt(benchmark::State& state) {
  for (auto _ : state) {
    DString s;
    // Multiplication binds tighter than the shift operator, so the product is what gets appended.
    // The largest is 4095 * 7919 = 32428305, which fits an int, and the numbers have from 1 to 8
    // digits.
    for (int i = 0; i < 4096; ++i) s << i * 7919 << ',';
    benchmark::DoNotOptimize(s.c_str());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_DString_AppendInt);

void BM_StdString_AppendInt(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    // std::to_string builds a temporary string for each number, and that cost is part of the
    // figure.
    for (int i = 0; i < 4096; ++i) s.append(std::to_string(i * 7919)).push_back(',');
    benchmark::DoNotOptimize(s.data());
  }
  state.SetItemsProcessed(state.iterations() * 4096);
}
BENCHMARK(BM_StdString_AppendInt);

void BM_DString_Copy(benchmark::State& state) {
  // The source strings are built once, before the loop, so the timing covers only making each copy
  // and destroying it.
  std::vector<DString> origen;
  for (auto const& p : Datos()) origen.emplace_back(p.c_str());
  for (auto _ : state) {
    for (auto const& s : origen) {
      DString copia(s);
      benchmark::DoNotOptimize(copia.c_ptr());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(origen.size()));
}
BENCHMARK(BM_DString_Copy);

void BM_StdString_Copy(benchmark::State& state) {
  // Long enough words (beyond the small-string buffer) are what makes a copy allocate.
  std::vector<std::string> origen = Datos();
  for (auto _ : state) {
    for (auto const& s : origen) {
      std::string copia(s);
      benchmark::DoNotOptimize(copia.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(origen.size()));
}
BENCHMARK(BM_StdString_Copy);

void BM_DString_Compare(benchmark::State& state) {
  std::vector<DString> textos;
  for (auto const& p : Datos()) textos.emplace_back(p.c_str());
  for (auto _ : state) {
    int menores = 0;
    // Starting at 1 gives every word a predecessor and keeps i - 1 from wrapping. Each result adds
    // 0 or 1, and the sum is handed to DoNotOptimize so that the comparisons cannot be dropped.
    // With random letters, most neighbours already differ in the first one.
    for (size_t i = 1; i < textos.size(); ++i) menores += textos[i] < textos[i - 1];
    benchmark::DoNotOptimize(menores);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(textos.size()));
}
BENCHMARK(BM_DString_Compare);

void BM_StdString_Compare(benchmark::State& state) {
  std::vector<std::string> const& textos = Datos();
  for (auto _ : state) {
    int menores = 0;
    for (size_t i = 1; i < textos.size(); ++i) menores += textos[i] < textos[i - 1];
    benchmark::DoNotOptimize(menores);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(textos.size()));
}
BENCHMARK(BM_StdString_Compare);

// Reading every character of a long text by index: the read-only operator[] must find out whether
// the text ends before the index, which the header cannot tell it. Arg: the text's length.
void BM_DString_IndexLoop(benchmark::State& state) {
  int const n = static_cast<int>(state.range(0));
  DString texto;
  texto.rellena('a', n);
  // Indexing through a const reference can only select a const operator[]. Using texto directly
  // could select a writable overload and measure something else.
  DString const& lectura = texto;
  for (auto _ : state) {
    long suma = 0;
    for (int i = 0; i < n; ++i) suma += lectura[i];
    benchmark::DoNotOptimize(suma);
  }
  // Items are characters here. If the cost of an index does not depend on the text's length, the
  // rates for 1000 and 30000 come out about equal; a cost that grows with the length shows as a
  // lower rate at 30000.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DString_IndexLoop)->Arg(1000)->Arg(30000);

void BM_StdString_IndexLoop(benchmark::State& state) {
  int const n = static_cast<int>(state.range(0));
  std::string const texto(static_cast<size_t>(n), 'a');
  for (auto _ : state) {
    long suma = 0;
    // std::string's operator[] does not check the range, so this loop is the plain cost of reading
    // n characters.
    for (int i = 0; i < n; ++i) suma += texto[static_cast<size_t>(i)];
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdString_IndexLoop)->Arg(1000)->Arg(30000);

}  // namespace

// This expands to the program's main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();
