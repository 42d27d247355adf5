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

  std::map<std::string, double> tiempos;
};
