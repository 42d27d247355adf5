// Reading the lines of a 50 MB text file: the file object's get_linea on the stream back end and on
// the cached handle back end (the way text files are read, mode 4105) beside std::getline and fgets.
// The handle back end without its cache makes one system call per byte and is left out. At the end the
// speed of each get_linea is printed as a ratio to the speed of fgets (the goal is 0.5 or more).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "engine/base/fichero_zkv.h"
#include "platform/file_system.h"

namespace {

constexpr int64_t kTamano = 50 * 1024 * 1024;

// Made once per run in a fresh temporary folder: lines of 20 to 100 characters of words and numbers.
class Muestra {
 public:
  Muestra() {
    dir_ = carpeta_.Ruta();
    ruta_ = dir_ + "/lineas.txt";
    std::ofstream out(ruta_, std::ios::binary);
    uint32_t semilla = 12345;
    std::string linea;
    int64_t escrito = 0;
    while (escrito < kTamano) {
      linea.clear();
      semilla = semilla * 1103515245u + 12345u;
      int longitud = 20 + static_cast<int>((semilla >> 16) % 81);
      while (static_cast<int>(linea.size()) < longitud) {
        semilla = semilla * 1103515245u + 12345u;
        linea += std::to_string(semilla >> 20);
        linea += ' ';
        linea += "palabra";
        linea += ' ';
      }
      linea += '\n';
      out << linea;
      escrito += static_cast<int64_t>(linea.size());
    }
  }
  const std::string& Ruta() const { return ruta_; }

 private:
  CarpetaBench carpeta_;
  std::string dir_;
  std::string ruta_;
};

const Muestra& LaMuestra() {
  static Muestra muestra;
  return muestra;
}

void GetLinea(benchmark::State& state, int back_end) {
  TStringNomFitx nombre(plat::InternalName(LaMuestra().Ruta().c_str()).c_str());
  for (auto _ : state) {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT | back_end)) {
      state.SkipWithError("cannot open the sample");
      return;
    }
    DString linea;
    int64_t lineas = 0;
    while (true) {
      f.get_linea(linea);
      if (linea.IsEmpty() && f.eof()) break;
      ++lineas;
    }
    benchmark::DoNotOptimize(lineas);
  }
  state.SetBytesProcessed(state.iterations() * kTamano);
}

void BM_GetLinea_Stream(benchmark::State& state) { GetLinea(state, 0); }
void BM_GetLinea_HandleCache(benchmark::State& state) { GetLinea(state, FZKV_HANDLE_CACHE); }

void BM_StdGetline(benchmark::State& state) {
  for (auto _ : state) {
    std::ifstream in(LaMuestra().Ruta(), std::ios::binary);
    std::string linea;
    int64_t lineas = 0;
    while (std::getline(in, linea)) ++lineas;
    benchmark::DoNotOptimize(lineas);
  }
  state.SetBytesProcessed(state.iterations() * kTamano);
}

void BM_Fgets(benchmark::State& state) {
  for (auto _ : state) {
    FILE* f = std::fopen(LaMuestra().Ruta().c_str(), "rb");
    char linea[20000];
    int64_t lineas = 0;
    while (std::fgets(linea, sizeof(linea), f) != nullptr) ++lineas;
    std::fclose(f);
    benchmark::DoNotOptimize(lineas);
  }
  state.SetBytesProcessed(state.iterations() * kTamano);
}

BENCHMARK(BM_GetLinea_Stream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetLinea_HandleCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdGetline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fgets)->Unit(benchmark::kMillisecond);

// The console's report, keeping each benchmark's real time per iteration for the ratios.
class ReporteConRazon : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) tiempos_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Razones() const {
    auto fgets = tiempos_.find("BM_Fgets");
    if (fgets == tiempos_.end()) return;
    for (const char* nombre : {"BM_GetLinea_Stream", "BM_GetLinea_HandleCache"}) {
      auto t = tiempos_.find(nombre);
      if (t == tiempos_.end() || t->second <= 0) continue;
      std::printf("%s speed / fgets speed: %.2f\n", nombre, fgets->second / t->second);
    }
  }

 private:
  std::map<std::string, double> tiempos_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ReporteConRazon reporte;
  benchmark::RunSpecifiedBenchmarks(&reporte);
  reporte.Razones();
  benchmark::Shutdown();
  return 0;
}
