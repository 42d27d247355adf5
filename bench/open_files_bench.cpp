// Opening many exchange files at once: 200 GPX files of 500 track points each (written by gpsbabel
// from one generated track) opened together by the viewer as one slow process, beside gpsbabel
// reading the same files into unicsv. gpsbabel runs as a subprocess, timed from start to exit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/datums_bench.h"
#include "bench/informe_tiempos.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"

namespace {

// Compares opening many GPX files inside this process with a gpsbabel subprocess that reads the
// same files. Ficheros makes the input on first use and both benchmarks share its list, skipping
// the run when it is empty. The in-process side builds and destroys a viewer and a document in
// each iteration, the other supplies its own wall-clock times, and main divides the two results.
constexpr int kFicheros = 200;
constexpr int kPuntos = 500;

CarpetaBench& Carpeta() {
  static CarpetaBench carpeta;
  return carpeta;
}

// The 200 files: one generated track as unicsv, made into GPX by gpsbabel and copied. Empty when
// gpsbabel failed.
std::vector<std::string> const& Ficheros() {
  // Built once, so an empty result is kept too and gpsbabel is not tried again.
  static std::vector<std::string> const lista = [] {
    std::vector<std::string> v;
    std::string const csv = Carpeta().Ruta() + "/track.csv";
    {
      // The stream has its own block so that it is flushed and closed before gpsbabel reads the
      // file.
      std::ofstream f(csv);
      f << "lat,lon,alt,utc_d,utc_t\n";
      double lon = 1.5, lat = 42.5;
      for (int i = 0; i < kPuntos; ++i) {
        char linea[160];
        // One point per second from 10:00:00, so the last one, i = 499, is stamped 10:08:19.
        std::snprintf(linea, sizeof linea, "%.7f,%.7f,%.1f,2024/05/01,%02d:%02d:%02d\n", lat, lon,
                      1000.0 + 50.0 * std::sin(i * 0.05), 10 + i / 3600, i / 60 % 60, i % 60);
        f << linea;
        lon += 0.0001;
        lat += 0.00005 * std::cos(i * 0.1);
      }
    }
    std::string const gpx = Carpeta().Ruta() + "/track.gpx";
    std::string const orden = "gpsbabel -t -i unicsv -f '" + csv + "' -o gpx -F '" + gpx + "'";
    if (std::system(orden.c_str()) != 0) return v;
    for (int i = 0; i < kFicheros; ++i) {
      std::string const copia = Carpeta().Ruta() + "/t" + std::to_string(i) + ".gpx";
      std::filesystem::copy_file(gpx, copia, std::filesystem::copy_options::overwrite_existing);
      v.push_back(copia);
    }
    return v;
  }();
  return lista;
}

void BM_Abre_Archivos_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  if (Ficheros().empty()) {
    state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
    return;
  }
  Vector<TStringNomFitx> nombres(kFicheros, 10);
  for (std::string const& f : Ficheros()) nombres.Insert(new TStringNomFitx(plat::InternalName(f.c_str()).c_str()));
  for (auto _ : state) {
    TVisor_QuorvGPSPocket visor;
    // The document and the viewer are linked both ways before the files are opened. The document
    // is deleted by hand while the viewer still exists, since it holds a pointer to it.
    auto* documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    // A true result is not enough: 200 files of one track each must leave 200 tracks, so a partial
    // load ends the run instead of giving a short time.
    if (!visor.Abre_Archivos(nombres, nullptr, false) || documento->tracks.Count() != kFicheros) {
      state.SkipWithError("the files did not open");
      delete documento;
      return;
    }
    benchmark::DoNotOptimize(documento->tracks.Count());
    delete documento;
  }
}

void BM_Abre_Archivos_gpsbabel(benchmark::State& state) {
  if (Ficheros().empty()) {
    state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
    return;
  }
  std::string orden = "gpsbabel -i gpx";
  for (std::string const& f : Ficheros()) orden += " -f '" + f + "'";
  orden += " -o unicsv -F /dev/null";
  for (auto _ : state) {
    // By default the library counts the CPU time of this process, which leaves out a child's work,
    // so the wait is measured here with a steady clock.
    auto const a = std::chrono::steady_clock::now();
    int const r = std::system(orden.c_str());
    auto const b = std::chrono::steady_clock::now();
    if (r != 0) {
      state.SkipWithError("gpsbabel failed");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
}

}  // namespace

BENCHMARK(BM_Abre_Archivos_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Abre_Archivos_gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const a = informe.Tiempo("BM_Abre_Archivos_Nuestro");
  // UseManualTime adds the /manual_time suffix to the reported name.
  double const b = informe.Tiempo("BM_Abre_Archivos_gpsbabel/manual_time");
  // Above 1 the in-process side is faster: 400 ms against 1000 ms prints 2.50x.
  if (a > 0 && b > 0) std::printf("%-20s %.2fx gpsbabel\n", "200 GPX opened", b / a);
  benchmark::Shutdown();
  return 0;
}
