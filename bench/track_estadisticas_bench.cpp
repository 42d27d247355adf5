// The statistics of a 100 000-point track (a random walk of 1 s steps of about 5 m, altitudes
// rolling by tens of metres): the full statistics pass, the ascent, and 1000 time lookups, beside
// python3-gpxpy on the same points written as a GPX file. gpxpy's length_2d, length_3d,
// get_uphill_downhill and get_moving_data together stand for the pass; get_uphill_downhill for the
// ascent; get_location_at for the time lookups (a sample of them, scaled). gpxpy is timed inside its own process, after the file
// is parsed, so neither the interpreter's start nor the parse counts.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/datums_bench.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int kPuntos = 100000;
constexpr int kBusquedas = 1000;
// gpxpy walks every point for each lookup (about 0.1 s each here): 20 lookups spread over the same
// times, scaled to 1000.
constexpr int kBusquedasGpxpy = 20;
constexpr double kT0 = 1714558830.0;

struct Muestra {
  std::vector<double> lon, lat, alt;
};

Muestra const& Puntos() {
  static Muestra const m = [] {
    Muestra v;
    uint32_t s = 77;
    auto azar = [&s] {
      s = s * 1664525u + 1013904223u;
      return (s >> 8) / 16777216.0 - 0.5;
    };
    double lon = 1.5, lat = 42.5;
    for (int i = 0; i < kPuntos; ++i) {
      v.lon.push_back(lon);
      v.lat.push_back(lat);
      v.alt.push_back(1000.0 + 80.0 * std::sin(i * 0.002) + 2.0 * azar());
      lon += 0.00008 * azar();
      lat += 0.00006 * azar();
    }
    return v;
  }();
  return m;
}

void Llena(TVolGPS& t) {
  Muestra const& m = Puntos();
  for (int i = 0; i < kPuntos; ++i) {
    TPuntVol& p = t.puntos.New_Item();
    p.posicion.Set_Grados(TPuntoGrados(m.lon[i], m.lat[i], static_cast<float>(m.alt[i])));
    p.tiempo = kT0 + i;
  }
}

void BM_Recalculate_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  TVolGPS t;
  Llena(t);
  for (auto _ : state) {
    t.TeModifique();
    t.Recalculate(true);
    benchmark::DoNotOptimize(t.largo_3d);
  }
}

void BM_AltitudeGain_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  TVolGPS t;
  Llena(t);
  t.Recalculate(true);
  for (auto _ : state) benchmark::DoNotOptimize(t.Altitude_Gain(-1, -1, true));
}

void BM_IndexAtTime_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  TVolGPS t;
  Llena(t);
  t.Recalculate(true);
  for (auto _ : state) {
    int64_t suma = 0;
    for (int k = 0; k < kBusquedas; ++k) {
      suma += t.Index_At_Time(TTemps64_UTC(kT0 + (k * 97.3)), false);
    }
    benchmark::DoNotOptimize(suma);
  }
}

// gpxpy's seconds per call of each case, measured once in one process.
std::map<std::string, double> const& Tiempos_Gpxpy() {
  static std::map<std::string, double> const tiempos = [] {
    std::map<std::string, double> r;
    static CarpetaBench carpeta;
    std::string const gpx = carpeta.Ruta() + "/walk.gpx";
    std::string const py = carpeta.Ruta() + "/peer.py";
    {
      Muestra const& m = Puntos();
      std::ofstream f(gpx);
      f << "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"bench\" "
           "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg>\n";
      char linea[256];
      for (int i = 0; i < kPuntos; ++i) {
        long const t = static_cast<long>(kT0) + i;
        long const dia = t % 86400;
        std::snprintf(linea, sizeof linea,
                      "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.3f</ele><time>2024-05-%02ldT%02ld:%02ld:%02ldZ</time></trkpt>\n",
                      m.lat[i], m.lon[i], m.alt[i], 1 + (t - 1714521600L) / 86400, dia / 3600, dia % 3600 / 60,
                      dia % 60);
        f << linea;
      }
      f << "</trkseg></trk></gpx>\n";
      std::ofstream p(py);
      p << "import sys, time, datetime, gpxpy\n"
           "g = gpxpy.parse(open(sys.argv[1]))\n"
           "s = g.tracks[0].segments[0]\n"
           "def t(f, n=3):\n"
           "    a = time.perf_counter()\n"
           "    for _ in range(n): f()\n"
           "    return (time.perf_counter() - a) / n\n"
           "print('Recalculate', t(lambda: (s.length_2d(), s.length_3d(), s.get_uphill_downhill(), s.get_moving_data())))\n"
           "print('AltitudeGain', t(lambda: s.get_uphill_downhill()))\n"
           "t0 = s.points[0].time\n"
           "print('IndexAtTime', t(lambda: [s.get_location_at(t0 + datetime.timedelta(seconds=k * 97.3 * "
        << kBusquedas / kBusquedasGpxpy << ")) for k in range(" << kBusquedasGpxpy << ")], 1) * "
        << kBusquedas / kBusquedasGpxpy << ")\n";
    }
    std::string const orden = "/usr/bin/python3 " + py + " " + gpx;
    FILE* salida = popen(orden.c_str(), "r");
    if (salida == nullptr) return r;
    char nombre[64];
    double s = 0;
    while (std::fscanf(salida, "%63s %lf", nombre, &s) == 2) r[nombre] = s;
    if (pclose(salida) != 0) r.clear();
    return r;
  }();
  return tiempos;
}

void Peer(benchmark::State& state, char const* caso) {
  auto const& t = Tiempos_Gpxpy();
  auto const it = t.find(caso);
  if (it == t.end()) {
    state.SkipWithError("python3-gpxpy is missing (or /usr/bin/python3 failed)");
    return;
  }
  for (auto _ : state) state.SetIterationTime(it->second);
}

void BM_Recalculate_gpxpy(benchmark::State& state) { Peer(state, "Recalculate"); }
void BM_AltitudeGain_gpxpy(benchmark::State& state) { Peer(state, "AltitudeGain"); }
void BM_IndexAtTime_gpxpy(benchmark::State& state) { Peer(state, "IndexAtTime"); }

}  // namespace

BENCHMARK(BM_Recalculate_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recalculate_gpxpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudeGain_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AltitudeGain_gpxpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAtTime_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexAtTime_gpxpy)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  // The peer's runs carry the suffix of their manual timing.
  for (char const* caso : {"Recalculate", "AltitudeGain", "IndexAtTime"}) {
    std::string const base = std::string("BM_") + caso;
    double const a = informe.Tiempo(base + "_Nuestro");
    double const b = informe.Tiempo(base + "_gpxpy/iterations:1/manual_time");
    if (a > 0 && b > 0) std::printf("%-20s %.2fx gpxpy\n", caso, b / a);
  }
  benchmark::Shutdown();
  return 0;
}
