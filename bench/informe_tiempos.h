#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The console report that also keeps each benchmark's real time per iteration by name, so that a
// benchmark's main can print its ratio to its peer at the end. Runs that failed are not kept.
class InformeTiempos : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    for (Run const& r : runs) {
      if (!r.error_occurred) tiempos[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time that stands for a benchmark: with --benchmark_repetitions the fastest run when the
  // benchmark asks for it ("min"), else the median, steadier on a busy machine than one run; 0 when it
  // did not run.
  double Tiempo(std::string const& nombre) const {
    for (char const* estadistico : {"_min", "_median", ""}) {
      auto const t = tiempos.find(nombre + estadistico);
      if (t != tiempos.end()) return t->second;
    }
    return 0.0;
  }

  std::map<std::string, double> tiempos;
};
