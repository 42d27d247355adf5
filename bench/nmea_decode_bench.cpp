// NMEA decoding throughput: about 10^5 sentences (RMC, GGA, GSA and VTG made by gpsbabel from a long
// track, with GSV groups of three between the cycles), decoded by the real-time decoder into one fix
// from lines cut in memory, beside gpsdecode on the same file (spawned, output thrown away). Both on
// the wall clock, since the peer works in a child process; both report bytes and sentences.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/nmea.h"

namespace {

// Builds one NMEA log on first use and times two readers over the same bytes. The in-process case
// walks the copy kept in memory line by line, while the other starts a shell command on the copy
// written to disk. Both divide by the same byte and sentence totals, so their rates compare
// directly, and main turns the two times into one ratio after the runs. With four gpsbabel
// sentences and three GSV per point, 15 000 points give 105 000 sentences.
constexpr int kPuntos = 15000;

std::string Gsv(int total, int numero) {
  TNmeaSentence s("GSV");
  char campo[16];
  std::snprintf(campo, sizeof campo, "%d", total);
  s.Add_Field(campo);
  std::snprintf(campo, sizeof campo, "%d", numero);
  s.Add_Field(campo);
  s.Add_Field("12");
  for (int k = 0; k < 4; ++k) {
    // Satellite numbers run on across the group: sentence 1 carries 1 to 4, sentence 2 carries 5
    // to 8 and sentence 3 carries 9 to 12. That agrees with the fixed "12" in view only for a
    // group of three.
    int prn = (numero - 1) * 4 + k + 1;
    std::snprintf(campo, sizeof campo, "%02d", prn);
    s.Add_Field(campo);
    std::snprintf(campo, sizeof campo, "%02d", (prn * 7) % 90);
    s.Add_Field(campo);
    std::snprintf(campo, sizeof campo, "%03d", (prn * 29) % 360);
    s.Add_Field(campo);
    std::snprintf(campo, sizeof campo, "%02d", 20 + prn);
    s.Add_Field(campo);
  }
  DString t;
  s.Compose(t);
  return t.c_str();
}

// The shared input of both cases. The constructor does all the work, in an order that matters: GPX
// out, gpsbabel over it, GSV groups woven in, result saved. datos_ and fichero_ hold the same
// bytes, and sentencias_ counts the lines as they are added.
class Muestra {
 public:
  Muestra() {
    dir_ = carpeta_.Ruta();
    std::ofstream gpx(dir_ + "/track.gpx");
    gpx << "<?xml version=\"1.0\"?>\n<gpx version=\"1.0\" creator=\"b\" xmlns=\"http://www.topografix.com/GPX/1/0\">"
           "<trk><name>T</name><trkseg>\n";
    for (int i = 0; i < kPuntos; ++i) {
      // Time must rise from point to point: i = 3 gives 00:00:03.750 and i = 4 gives 00:00:04.000.
      // The last point, 14 999, falls at 04:09:59, so the fixed date holds.
      int s = i % 60, m = (i / 60) % 60, h = (i / 3600) % 24;
      char linea[400];
      std::snprintf(linea, sizeof linea,
                    "<trkpt lat=\"%.7f\" lon=\"%.7f\"><ele>%.1f</ele><time>2024-05-23T%02d:%02d:%02d.%03dZ</time>"
                    "<course>%.1f</course><speed>%.2f</speed><fix>3d</fix><sat>%d</sat><hdop>%.1f</hdop></trkpt>\n",
                    41.0 + i * 1e-5, -(2.0 + i * 1.3e-5), 100.0 + std::fmod(i * 0.7, 300.0), h, m, s, (i * 250) % 1000,
                    std::fmod(i * 3.1, 360.0), 1.0 + std::fmod(i * 0.01, 20.0), 4 + i % 9, 0.8 + (i % 10) * 0.1);
      gpx << linea;
    }
    gpx << "</trkseg></trk></gpx>\n";
    // Closed here so that the buffered tail is on disk before gpsbabel, another process, reads it.
    gpx.close();
    std::string orden = "gpsbabel -i gpx -f '" + dir_ + "/track.gpx' -o nmea,gpvtg=1,gpgsa=1 -F '" + dir_ +
                        "/babel.nmea'";
    if (std::system(orden.c_str()) != 0) std::abort();
    std::ifstream in(dir_ + "/babel.nmea");
    std::string linea;
    std::string const grupo = Gsv(3, 1) + Gsv(3, 2) + Gsv(3, 3);
    while (std::getline(in, linea)) {
      datos_ += linea;
      datos_ += '\n';
      ++sentencias_;
      // GSA marks the place for a group, so the gpgsa option above is what brings GSV into the
      // log. No newline is added after the group: the split relies on how Compose ends a sentence.
      if (linea.compare(0, 6, "$GPGSA") == 0) {
        datos_ += grupo;
        sentencias_ += 3;
      }
    }
    fichero_ = dir_ + "/stream.nmea";
    std::ofstream(fichero_, std::ios::binary) << datos_;
  }

  CarpetaBench carpeta_;
  std::string dir_;
  std::string datos_;
  std::string fichero_;
  int64_t sentencias_ = 0;
};

// Static, so repeated calls of a benchmark reuse one log, and both fetch it before their timed
// loops.
Muestra& La_Muestra() {
  static Muestra muestra;
  return muestra;
}

void BM_Nmea_Nuestro(benchmark::State& state) {
  Muestra& m = La_Muestra();
  TConfigPuerto entrada;
  entrada.Geoid_Correction = false;
  TConfigComm ajustes;
  int64_t completas = 0;
  std::string linea;
  for (auto _ : state) {
    // Fresh decoder state for each pass, so no pass starts from what the previous one left.
    TEstadoNmea estado;
    TDatosGPSActual fix;
    int32_t sin_posicion = 0;
    TErrorPr error;
    std::size_t p = 0;
    while (p < m.datos_.size()) {
      std::size_t fin = m.datos_.find('\n', p);
      // A last line without a newline ends at the size of the data; p then lands one past it and
      // the loop stops.
      if (fin == std::string::npos) fin = m.datos_.size();
      linea.assign(m.datos_, p, fin - p);
      p = fin + 1;
      completas += Dispatch_Terminal_Sentence(estado, linea.c_str(), fix, sin_posicion, entrada, error, ajustes);
    }
    benchmark::DoNotOptimize(fix.Position);
  }
  if (completas == 0) state.SkipWithError("nothing decoded");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.datos_.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * m.sentencias_);
}
BENCHMARK(BM_Nmea_Nuestro)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Nmea_gpsdecode(benchmark::State& state) {
  Muestra& m = La_Muestra();
  // The measured time includes starting the shell and the process as well as the decoding.
  std::string orden = "gpsdecode < '" + m.fichero_ + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(orden.c_str()) != 0) state.SkipWithError("gpsdecode failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.datos_.size()));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * m.sentencias_);
}
BENCHMARK(BM_Nmea_gpsdecode)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// The ratio by hand: both cases run on the wall clock, so their names carry "/real_time".
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  double const nuestro = informe.Tiempo("BM_Nmea_Nuestro/real_time");
  double const peer = informe.Tiempo("BM_Nmea_gpsdecode/real_time");
  // Peer over ours: 50 ms against 20 ms prints 2.50x, and above 1 the in-process decoder is
  // faster. Without two positive times nothing is printed.
  if (nuestro > 0 && peer > 0) std::printf("%-20s %.2fx %s\n", "Nmea", peer / nuestro, "gpsdecode");
  benchmark::Shutdown();
  return 0;
}
