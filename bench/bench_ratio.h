#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Runs the benchmarks and then prints, for each case, how many times faster ours is than the peer:
// the benchmarks of a case are named BM_<case>_Nuestro and BM_<case>_<peer>.
class InformeRazon : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    for (Run const& r : runs) tiempos_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  static int Main(int argc, char** argv, char const* peer, std::vector<char const*> const& casos) {
    benchmark::Initialize(&argc, argv);
    InformeRazon informe;
    benchmark::RunSpecifiedBenchmarks(&informe);
    for (char const* caso : casos) {
      std::string const base = std::string("BM_") + caso;
      auto const a = informe.tiempos_.find(base + "_Nuestro");
      auto const b = informe.tiempos_.find(base + "_" + peer);
      if (a == informe.tiempos_.end() || b == informe.tiempos_.end() || a->second <= 0) continue;
      std::printf("%-20s %.2fx %s\n", caso, b->second / a->second, peer);
    }
    benchmark::Shutdown();
    return 0;
  }

 private:
  std::map<std::string, double> tiempos_;
};
