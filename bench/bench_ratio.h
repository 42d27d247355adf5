#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"

// Runs the benchmarks and then prints, for each case, how many times faster ours is than its peer:
// the benchmarks of a case are named BM_<case>_Nuestro and BM_<case>_<peer>.
struct InformeRazon {
  // A case and the peer it is measured against.
  struct Caso {
    char const* caso;
    char const* peer;
  };

  static int Main(int argc, char** argv, char const* peer, std::vector<char const*> const& casos) {
    std::vector<Caso> con_peer;
    for (char const* caso : casos) con_peer.push_back(Caso{caso, peer});
    return Main(argc, argv, con_peer);
  }

  // Cases of one benchmark measured against different peers.
  static int Main(int argc, char** argv, std::vector<Caso> const& casos) {
    benchmark::Initialize(&argc, argv);
    InformeTiempos informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    for (Caso const& c : casos) {
      std::string const base = std::string("BM_") + c.caso;
      double const a = informe.Tiempo(base + "_Nuestro");
      double const b = informe.Tiempo(base + "_" + c.peer);
      if (a <= 0 || b <= 0) continue;
      std::printf("%-20s %.2fx %s\n", c.caso, b / a, c.peer);
    }
    benchmark::Shutdown();
    return 0;
  }
};
