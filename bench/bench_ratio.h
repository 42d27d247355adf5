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
      double const a = informe.Tiempo(base + "_Nuestro");
      double const b = informe.Tiempo(base + "_" + peer);
      if (a <= 0 || b <= 0) continue;
      std::printf("%-20s %.2fx %s\n", caso, b / a, peer);
    }
    benchmark::Shutdown();
    return 0;
  }
};
