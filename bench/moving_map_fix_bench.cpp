// The user-interface thread's share of one fix of the moving map: the position message (5202) with the
// moving-map step of the current mobile (map change, alarms, the off-route and detailing checks), no
// paint, over an NMEA log that gpsbabel writes from a car track along the roads of Andorra. Reported per
// fix against the 100 ms between two fixes of a 10 Hz receiver. The reader's own work (decoding and
// Anyade) runs outside the measured time, as it runs on the reader's thread. No other program does the
// viewer's work, so gpsdecode decoding the same log is shown beside it only as a scale: it is the
// cost of reading a fix, not of showing one.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/datums_bench.h"
#include "engine/base/temps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/track_andorra.h"

namespace {

double g_ahora = 0.0;
double Reloj() { return g_ahora; }
double g_por_fix_ms = 0.0;
double g_gpsdecode_ms = 0.0;
int g_fixes = 0;

// The NMEA log of the track, written by gpsbabel; empty when the track or the tool is missing.
std::string Log_Andorra(std::string const& dir, std::string& error) {
  std::vector<quorv_test::PuntoAndorra> puntos;
  quorv_test::OpcionesAndorra o;
  o.largo = 20000.0;
  o.paso = 1.4;
  o.velocidad = quorv_test::kVelocidadCoche;
  if (!quorv_test::Track_Andorra(o, puntos, error)) return "";
  std::ostringstream g;
  g.precision(10);
  g << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"b\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
       "<trk><trkseg>\n";
  for (auto const& p : puntos) {
    TTempsUTC t;
    t.Set_Unix_Seconds(p.tiempo);
    char hora[64];
    int const ms = static_cast<int>((p.tiempo - static_cast<double>(static_cast<int64_t>(p.tiempo))) * 1000.0 + 0.5);
    std::snprintf(hora, sizeof hora, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(t.year),
                  static_cast<int>(t.month), static_cast<int>(t.day), static_cast<int>(t.hour),
                  static_cast<int>(t.minute), static_cast<int>(t.seconds), ms % 1000);
    g << "<trkpt lat=\"" << p.lat << "\" lon=\"" << p.lon << "\"><ele>" << p.alt << "</ele><time>" << hora
      << "</time><fix>3d</fix><sat>8</sat><hdop>0.9</hdop></trkpt>\n";
  }
  g << "</trkseg></trk></gpx>\n";
  std::ofstream(dir + "/andorra.gpx") << g.str();
  std::string const nmea = dir + "/andorra.nmea";
  std::string const orden = "gpsbabel -i gpx -f '" + dir + "/andorra.gpx' -o nmea -F '" + nmea + "'";
  if (std::system(orden.c_str()) != 0) {
    error = "gpsbabel missing or failed";
    return "";
  }
  return nmea;
}

void BM_MsgTiempoReal_Per_Fix(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  CarpetaBench carpeta;
  std::string error;
  std::string const log = Log_Andorra(carpeta.Ruta(), error);
  if (log.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  // The reader's decoding, ahead of the measured loop.
  std::vector<TDatosGPSActual> fixes;
  {
    std::ifstream f(log);
    TEstadoNmea estado;
    TDatosGPSActual fix;
    int32_t sin_posicion = 0;
    TConfigPuerto const entrada;
    TConfigComm const ajustes;
    for (std::string linea; std::getline(f, linea);) {
      TErrorPr e;
      if (Dispatch_Terminal_Sentence(estado, linea.c_str(), fix, sin_posicion, entrada, e, ajustes) == 1 &&
          fix.Position_Valid) {
        fixes.push_back(fix);
      }
    }
  }
  if (fixes.size() < 100) {
    state.SkipWithError("too few fixes in the log");
    return;
  }
  g_fixes = static_cast<int>(fixes.size());
  TAjustesMovil ajustes_movil;
  ajustes_movil.AdjustClockWithGPS_p = false;
  TDatosMovilMovingMap::Set_Settings(ajustes_movil);
  Set_Reloj(&Reloj);
  for (auto _ : state) {
    TVisor_QuorvGPSPocket visor;
    auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    TDatosMovilMovingMap* movil = documento->flota.Ensure_Own_Mobile();
    movil->activo = true;
    documento->flota.Select_Mobile(movil);
    double ui = 0.0;
    for (TDatosGPSActual const& fix : fixes) {
      g_ahora = fix.Time.Unix_Seconds();
      movil->Anyade(false, fix);
      auto const t0 = std::chrono::steady_clock::now();
      visor.MsgTiempoReal(kTiempoRealDatos, 0);
      ui += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetIterationTime(ui);
    visor.Shutdown();
    delete documento;
  }
  Set_Reloj(nullptr);
  TDatosMovilMovingMap::Set_Settings(TAjustesMovil());
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(fixes.size()));

  // gpsdecode reads the same log as a scale.
  auto const t0 = std::chrono::steady_clock::now();
  std::string const orden = "gpsdecode < '" + log + "' > /dev/null 2>&1";
  if (std::system(orden.c_str()) == 0) {
    g_gpsdecode_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                     static_cast<double>(fixes.size());
  }
}
BENCHMARK(BM_MsgTiempoReal_Per_Fix)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

class Informe : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(std::vector<Run> const& runs) override {
    for (Run const& r : runs) {
      if (!r.error_occurred && r.iterations > 0 && g_fixes > 0) {
        g_por_fix_ms = r.real_accumulated_time * 1000.0 / (static_cast<double>(r.iterations) * g_fixes);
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
    std::printf("Position message per fix on the user-interface thread: %.4f ms, %.3f %% of the 100 ms of a "
                "10 Hz receiver; gpsdecode reading a fix of the same log: %.4f ms (a scale only: no other "
                "program does the viewer's work)\n",
                g_por_fix_ms, g_por_fix_ms, g_gpsdecode_ms);
  }
  benchmark::Shutdown();
  return 0;
}
