// Reading a 100 000-point track (a seeded walk, one point a second, with altitudes) from the files
// other programs hand over: gpsbabel makes the PLT, KML and TCX of one GPX once, and each is read
// through LeeEx (the full statistics pass included) beside gpsbabel's own conversion of the same file
// to GPX, timed as a subprocess from start to exit. The same points as BTRK, written by us, are read
// too; no other program reads BTRK.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/datums_bench.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"

namespace {

// Lee demands exactly this many points from each file, so the writer loop and the check must share
// the constant.
constexpr int kPuntos = 100000;
constexpr long kT0 = 1714558830;  // 2024-05-01 10:20:30 UTC

// One folder serves all the benchmarks, so the files made by Ficheros are still there for each
// later one.
CarpetaBench& Carpeta() {
  static CarpetaBench carpeta;
  return carpeta;
}

TStringNomFitx Nombre(std::string const& ruta) { return TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()); }

// The GPX and gpsbabel's three files of it, made once; false when gpsbabel failed.
bool Ficheros() {
  // Initialising a static from a lambda runs the whole preparation once. A failure is remembered
  // too: later benchmarks skip at once instead of running gpsbabel again.
  static bool const ok = [] {
    std::string const gpx = Carpeta().Ruta() + "/walk.gpx";
    std::ofstream f(gpx);
    f << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
         "xmlns=\"http://www.topografix.com/GPX/1/1\">\n<trk><name>walk</name><trkseg>\n";
    uint32_t s = 77;
    auto azar = [&s] {
      s = s * 1664525u + 1013904223u;
      // The top 24 bits divided by 2^24 give 0 up to but not including 1, so the result lies from
      // -0.5 up to 0.5. For example, s >> 8 = 12582912 gives 0.75 - 0.5 = 0.25. The low bits are
      // dropped because they repeat with short periods in a generator of this kind.
      return (s >> 8) / 16777216.0 - 0.5;
    };
    double lon = 1.5, lat = 42.5;
    char linea[256];
    for (int i = 0; i < kPuntos; ++i) {
      long const t = kT0 + i;
      long const d = t % 86400;
      // 1714521600 is midnight of 2024-05-01, so the quotient counts whole days from there. The
      // last point is 137229 seconds after it: one day and 50829 seconds, written as
      // 2024-05-02T14:07:09Z.
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.2f</ele><time>2024-05-%02ldT%02ld:%02ld:%02ldZ</time></trkpt>\n",
                    lat, lon, 1000.0 + 80.0 * std::sin(i * 0.002), 1 + (t - 1714521600L) / 86400, d / 3600,
                    d % 3600 / 60, d % 60);
      f << linea;
      // A step is at most 0.00004 degrees of longitude and 0.00003 of latitude, each about 3.3
      // metres at this latitude. Seven decimals keep such steps distinct.
      lon += 0.00008 * azar();
      lat += 0.00006 * azar();
    }
    f << "</trkseg></trk>\n</gpx>\n";
    // Another process reads this file next, so it must be closed first; otherwise its last lines
    // could still be in the stream's buffer.
    f.close();
    std::string const base = "gpsbabel -i gpx -f '" + gpx + "' ";
    // The chain stops at the first command that does not exit with 0, which includes gpsbabel not
    // being installed. The extensions and formats must agree with those passed to Lee and Peer
    // below.
    return std::system((base + "-o ozi -F '" + Carpeta().Ruta() + "/walk.plt'").c_str()) == 0 &&
           std::system((base + "-o kml -F '" + Carpeta().Ruta() + "/walk.kml'").c_str()) == 0 &&
           std::system((base + "-o gtrnctr,course=0 -F '" + Carpeta().Ruta() + "/walk.tcx'").c_str()) == 0;
  }();
  return ok;
}

void Lee(benchmark::State& state, char const* ext) {
  if (!Datums_O_Salta(state)) return;
  if (!Ficheros()) {
    state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
    return;
  }
  TStringNomFitx const nombre = Nombre(Carpeta().Ruta() + "/walk." + ext);
  for (auto _ : state) {
    // A new track per iteration keeps points from one read out of the next, and puts construction
    // and destruction inside the timing.
    TVolGPS t;
    DString error;
    // A read that succeeds but returns fewer points would look fast, so it is rejected. In that
    // case error may be empty and the fixed message is used.
    if (!t.LeeEx(nombre, error, nullptr, false, nullptr) || t.Num_Points() != kPuntos) {
      state.SkipWithError(error.IsEmpty() ? "the file did not give every point" : error.c_str());
      return;
    }
    benchmark::DoNotOptimize(t.largo_3d);
  }
}

void Peer(benchmark::State& state, char const* formato, char const* ext) {
  if (!Ficheros()) {
    state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
    return;
  }
  // For PLT this gives gpsbabel -i ozi -f 'DIR/walk.plt' -o gpx -F /dev/null. The GPX is still
  // produced, but no disk has to store it.
  std::string const orden = std::string("gpsbabel -i ") + formato + " -f '" + Carpeta().Ruta() + "/walk." + ext +
                            "' -o gpx -F /dev/null";
  for (auto _ : state) {
    auto const a = std::chrono::steady_clock::now();
    int const r = std::system(orden.c_str());
    auto const b = std::chrono::steady_clock::now();
    if (r != 0) {
      state.SkipWithError("gpsbabel failed");
      return;
    }
    // The child's work does not appear in this process's CPU time, so the wall time is measured by
    // hand, in seconds. It counts only because the Peer benchmarks are registered with
    // UseManualTime.
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
}

void BM_PLT_Nuestro(benchmark::State& state) { Lee(state, "plt"); }
void BM_PLT_gpsbabel(benchmark::State& state) { Peer(state, "ozi", "plt"); }
void BM_KML_Nuestro(benchmark::State& state) { Lee(state, "kml"); }
void BM_KML_gpsbabel(benchmark::State& state) { Peer(state, "kml", "kml"); }
void BM_TCX_Nuestro(benchmark::State& state) { Lee(state, "tcx"); }
void BM_TCX_gpsbabel(benchmark::State& state) { Peer(state, "gtrnctr", "tcx"); }

void BM_BTRK_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  if (!Ficheros()) {
    state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
    return;
  }
  TStringNomFitx const nombre = Nombre(Carpeta().Ruta() + "/walk.btrk");
  {
    TVolGPS t;
    DString error;
    if (!t.LeeEx(Nombre(Carpeta().Ruta() + "/walk.plt"), error, nullptr, false, nullptr) ||
        !t.GravateComo(nombre, error, nullptr, nullptr)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  Lee(state, "btrk");
}

}  // namespace

BENCHMARK(BM_PLT_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PLT_gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KML_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KML_gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TCX_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TCX_gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BTRK_Nuestro)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  for (char const* f : {"PLT", "KML", "TCX"}) {
    double const a = informe.Tiempo(std::string("BM_") + f + "_Nuestro");
    // The library adds /manual_time to the names of benchmarks that use manual time, so the lookup
    // needs that suffix.
    double const b = informe.Tiempo(std::string("BM_") + f + "_gpsbabel/manual_time");
    // The ratio is gpsbabel's time over ours: 300 ms against 100 ms prints 3.00x, and above 1 ours
    // is faster. Without a positive time for both, for instance when one was filtered out, the
    // line is omitted.
    if (a > 0 && b > 0) std::printf("%-20s %.2fx gpsbabel\n", (std::string(f) + " read").c_str(), b / a);
  }
  std::printf("%-20s %.1f ms (no peer)\n", "BTRK read", informe.Tiempo("BM_BTRK_Nuestro"));
  benchmark::Shutdown();
  return 0;
}
