#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"

// Runs the benchmarks and then prints, for each case, how many times faster ours is than the peer:
// the benchmarks of a case are named BM_<case>_Nuestro and BM_<case>_<peer>.
struct InformeRazon {
  static int Main(int argc, char** argv, char const* peer, std::vector<char const*> const& casos) {
    benchmark::Initialize(&argc, argv);
    InformeTiempos informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    for (char const* caso : casos) {
      std::string const base = std::string("BM_") + caso;
      // With --benchmark_repetitions the medians stand for the runs, steadier on a busy machine; a
      // benchmark that asks for the fastest run of its repetitions ("min") gets that instead.
      auto busca = [&informe](std::string const& nombre) {
        for (char const* estadistico : {"_min", "_median"}) {
          auto const m = informe.tiempos.find(nombre + estadistico);
          if (m != informe.tiempos.end()) return m;
        }
        return informe.tiempos.find(nombre);
      };
      auto const a = busca(base + "_Nuestro");
      auto const b = busca(base + "_" + peer);
      if (a == informe.tiempos.end() || b == informe.tiempos.end() || a->second <= 0) continue;
      std::printf("%-20s %.2fx %s\n", caso, b->second / a->second, peer);
    }
    benchmark::Shutdown();
    return 0;
  }
};
