// The own track text: a 100 000-point track (a random walk of 1 s steps, altitudes, satellites and
// headings) saved as a TRK file and read back, beside gpsbabel converting the same points from a
// unicsv text of one line per point to GPX. No other program reads TRK; unicsv is the nearest
// line-per-point text gpsbabel reads. gpsbabel runs as a subprocess, timed from start to exit.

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
#include "engine/geo/punto_coord.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"

namespace {

// Llena fills a track with a seeded walk, so both benchmarks work on the same points.
// BM_TRK_Nuestro saves and reloads it in every iteration, while BM_TRK_gpsbabel has Fichero_Unicsv
// write the text once, before its loop, and times only the command. Both files go into the one
// folder that Carpeta holds. main collects the times and prints their ratio.
constexpr int kPuntos = 100000;
constexpr double kT0 = 1714558830.0;

// Created on first use and kept until the program exits, so files written by one benchmark stay in
// place between iterations.
CarpetaBench& Carpeta() {
  static CarpetaBench carpeta;
  return carpeta;
}

void Llena(TVolGPS& t) {
  uint32_t s = 77;
  auto azar = [&s] {
    s = s * 1664525u + 1013904223u;
    // 24 random bits scaled to the range from -0.5 up to, but not including, 0.5.
    return (s >> 8) / 16777216.0 - 0.5;
  };
  double lon = 1.5, lat = 42.5;
  for (int i = 0; i < kPuntos; ++i) {
    TPuntVol& p = t.puntos.New_Item();
    p.posicion.Set_Grados(TPuntoGrados(lon, lat, static_cast<float>(1000.0 + 80.0 * std::sin(i * 0.002))));
    p.tiempo = kT0 + i + 0.25;
    p.satelites = static_cast<int8_t>(4 + i % 9);
    // Held in steps of two degrees, so 0 to 179 covers 0 to 358 and fits a byte; the unicsv writer
    // doubles it back.
    p.rumbo = static_cast<uint8_t>(i % 180);
    // The longitude factor is larger because a degree of longitude is shorter at this latitude;
    // both axes move at most about 3.3 m a step.
    lon += 0.00008 * azar();
    lat += 0.00006 * azar();
  }
}

TStringNomFitx Nombre(std::string const& ruta) { return TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()); }

void BM_TRK_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  TVolGPS t;
  Llena(t);
  TStringNomFitx const nombre = Nombre(Carpeta().Ruta() + "/walk.TRK");
  for (auto _ : state) {
    DString error;
    if (!t.GravateComo(nombre, error, nullptr, nullptr)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // A new track for each pass, so the count checked is what this one read produced.
    TVolGPS leida;
    if (!leida.LeeEx(nombre, error, nullptr, false, nullptr) || leida.Num_Points() != kPuntos) {
      state.SkipWithError("the TRK file did not read back");
      return;
    }
    benchmark::DoNotOptimize(leida.largo_3d);
  }
}

// The same points as unicsv, written once.
std::string const& Fichero_Unicsv() {
  static std::string const ruta = [] {
    std::string const r = Carpeta().Ruta() + "/walk.csv";
    TVolGPS t;
    Llena(t);
    std::ofstream f(r);
    f << "lat,lon,alt,utc_d,utc_t,sat,head\n";
    char linea[200];
    for (int i = 0; i < kPuntos; ++i) {
      TPuntVol const& p = t.puntos[i];
      double lon = 0, lat = 0;
      p.posicion.Get_Position(lon, lat);
      long const s = static_cast<long>(p.tiempo);
      // Seconds since midnight, not a day number: the first point gives 37230, printed as
      // 10:20:30.
      long const dia = s % 86400;
      // Year and month can be literals because 100 000 seconds from kT0 cross only one midnight,
      // so the day is 1 or 2. The .250 matches the quarter second Llena adds to each time.
      std::snprintf(linea, sizeof linea, "%.8f,%.8f,%.6f,2024/05/%02ld,%02ld:%02ld:%02ld.250,%d,%d\n", lat, lon,
                    static_cast<double>(p.posicion.altitud), 1 + (s - 1714521600L) / 86400, dia / 3600,
                    dia % 3600 / 60, dia % 60, p.satelites, p.rumbo * 2);
      f << linea;
    }
    // The stream closes as the lambda returns, so the text is complete on disk before gpsbabel
    // opens it.
    return r;
  }();
  return ruta;
}

void BM_TRK_gpsbabel(benchmark::State& state) {
  std::string const orden = "gpsbabel -t -i unicsv -f '" + Fichero_Unicsv() + "' -o gpx -F /dev/null";
  for (auto _ : state) {
    auto const a = std::chrono::steady_clock::now();
    int const r = std::system(orden.c_str());
    auto const b = std::chrono::steady_clock::now();
    if (r != 0) {
      state.SkipWithError("gpsbabel is missing or failed (package gpsbabel)");
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(b - a).count());
  }
}

}  // namespace

BENCHMARK(BM_TRK_Nuestro)->Unit(benchmark::kMillisecond);
// The work happens in a child process, so the benchmark reports the wall time measured around
// std::system, shell start included.
BENCHMARK(BM_TRK_gpsbabel)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const a = informe.Tiempo("BM_TRK_Nuestro");
  // Google Benchmark appends /manual_time to the name of a manually timed run, so the lookup needs
  // that suffix.
  double const b = informe.Tiempo("BM_TRK_gpsbabel/manual_time");
  // Above 1 the TRK round trip is faster: 100 ms against 500 ms prints 5.00x.
  if (a > 0 && b > 0) std::printf("%-20s %.2fx gpsbabel\n", "TRK write+read", b / a);
  benchmark::Shutdown();
  return 0;
}
