#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/base/dstring.h"
#include "engine/geo/datum.h"

// Whether the engine's datums loaded from datumsb.dat beside the program; tried once, the reason
// printed once when they did not.
inline bool Datums_Cargados() {
  static bool const ok = [] {
    DString error;
    if (Datums_Engine().Load(error)) return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }();
  return ok;
}

// For a benchmark that needs the datums: false, and the benchmark skipped with the reason, without them.
inline bool Datums_O_Salta(benchmark::State& state) {
  if (Datums_Cargados()) return true;
  state.SkipWithError("datumsb.dat is not beside the program");
  return false;
}
