// The moving object taking a 10 Hz receiver's log: 100 000 fixes along a road, each through Anyade
// with the track recorded in time mode (appended to its file at every 60 s save), the trip counters
// and the kinematics, the clock following the fixes. Reported per fix against the 100 ms between two
// fixes of a 10 Hz receiver. No other program does this work, so there is no peer to compare with.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/datums_bench.h"
#include "engine/base/temps.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int kFixes = 100000;
constexpr double kIntervalo = 0.1;

double g_ahora = 0.0;
double Reloj() { return g_ahora; }

double g_por_fix_ms = 0.0;

void BM_Anyade_Log_10Hz(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  CarpetaBench carpeta;
  std::string interno = carpeta.Ruta();
  for (char& c : interno) {
    if (c == '/') c = '\\';
  }
  TAjustesMovil ajustes;
  ajustes.AdjustClockWithGPS_p = false;
  ajustes.Data_Folder = (interno + "\\").c_str();
  TDatosMovilMovingMap::Set_Settings(ajustes);
  Set_Reloj(&Reloj);
  double const base = TTempsUTC(2026, 5, 1, 10, 0, 0).Unix_Seconds();
  // A winding road: 1.5 m a fix (54 km/h), turning gently.
  std::vector<TDatosGPSActual> fixes(kFixes);
  double lat = 41.5;
  double lon = 2.0;
  for (int i = 0; i < kFixes; ++i) {
    double const rumbo = 0.5 * std::sin(i * 0.001);
    lat += 1.5 * std::cos(rumbo) / 111000.0;
    lon += 1.5 * std::sin(rumbo) / (111000.0 * std::cos(lat * 3.14159265358979 / 180.0));
    TDatosGPSActual& f = fixes[static_cast<size_t>(i)];
    f.Position.Set_Grados(TPuntoGrados(lon, lat, 100.0f + 0.001f * i));
    f.Position.altitud = 100.0f + 0.001f * i;
    TTempsUTC t;
    t.Set_Unix_Seconds(base + kIntervalo * i);
    f.Time = t;
    f.Position_Valid = true;
    f.Status = 1;
    f.Speed = 15.0f;
    f.Satellites = 9;
  }
  int32_t puntos_fichero = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TVolGPS track(nullptr);
    track.nom = (interno + "\\bench.trk").c_str();
    TDatosMovilMovingMap movil;
    movil.Attach_Track(&track);
    state.ResumeTiming();
    for (int i = 0; i < kFixes; ++i) {
      g_ahora = base + kIntervalo * i;
      benchmark::DoNotOptimize(movil.Anyade(false, fixes[static_cast<size_t>(i)]));
    }
    state.PauseTiming();
    TVolGPS leido(nullptr);
    DString error;
    leido.Lee_TRK(track.nom, error, nullptr, false);
    puntos_fichero = leido.puntos.Count();
    state.ResumeTiming();
  }
  Set_Reloj(nullptr);
  state.SetItemsProcessed(state.iterations() * kFixes);
  state.counters["points_in_file"] = puntos_fichero;
}
BENCHMARK(BM_Anyade_Log_10Hz)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

class Informe : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    for (Run const& r : runs) {
      if (!r.error_occurred && r.iterations > 0) {
        g_por_fix_ms = r.real_accumulated_time * 1000.0 / (static_cast<double>(r.iterations) * kFixes);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Informe informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  if (g_por_fix_ms > 0.0) {
    std::printf("Anyade per fix: %.4f ms, %.2f %% of the 100 ms between fixes of a 10 Hz receiver "
                "(no other program does this work to compare with)\n",
                g_por_fix_ms, g_por_fix_ms);
  }
  benchmark::Shutdown();
  return 0;
}
