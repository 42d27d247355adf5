// Loading a GPX track of 500 000 points as a track (points, the full statistics pass, the datum step)
// beside libxml2's xmlTextReader reading the same latitude, longitude, altitude and time values into an
// array: the floor of what any reader of the file costs.

#include <benchmark/benchmark.h>

#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/vol_gps.h"
#include "platform/file_system.h"

namespace {

constexpr int kPuntos = 500000;

class Muestra {
 public:
  // carpeta_ is declared before ruta_ and exists before this body runs, so the path can be built
  // from it. The stream is local and closes when the constructor ends, so the file is complete
  // before Ruta can be called.
  Muestra() {
    ruta_ = carpeta_.Ruta() + "/track.gpx";
    std::ofstream out(ruta_, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           "  <trk>\n    <name>bench</name>\n    <trkseg>\n";
    char linea[256];
    for (int i = 0; i < kPuntos; ++i) {
      // Times advance one second per point: the last, i = 499999, is 5 days and 67999 seconds in,
      // or 2026-06-06T18:53:19Z. Latitude starts again every 100000 points and longitude every
      // 70000, so the track jumps back there. Altitudes run from 1000.0 to 1749.5. The returned
      // length spares a scan of the text when writing it.
      int n = std::snprintf(linea, sizeof(linea),
                            "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                            "        <time>2026-06-%02dT%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                            42.4 + (i % 100000) * 1e-6, 1.4 + (i % 70000) * 1e-6, 1000.0 + (i % 1500) * 0.5,
                            1 + (i / 86400) % 28, (i / 3600) % 24, (i / 60) % 60, i % 60);
      out.write(linea, n);
    }
    out << "    </trkseg>\n  </trk>\n</gpx>\n";
  }
  std::string const& Ruta() const { return ruta_; }

 private:
  CarpetaBench carpeta_;
  std::string ruta_;
};

Muestra const& LaMuestra() {
  static Muestra muestra;
  return muestra;
}

void BM_GpxTrack_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  TStringNomFitx nombre(plat::InternalName(LaMuestra().Ruta().c_str()).c_str());
  for (auto _ : state) {
    // The track is new in each iteration, so no points carry over and its destruction is timed
    // too.
    TVolGPS t;
    DString error;
    if (!t.LeeEx(nombre, error, nullptr, false, nullptr) || t.puntos.Count() != kPuntos) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(t.Total_Length());
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}

// The time is kept inline, so all the values sit in one block with no allocation per point. A time
// such as 2026-06-01T00:00:00Z takes 20 characters plus the terminator, within the 24.
struct Valor {
  double lat, lon, ele;
  char tiempo[24];
};

void BM_GpxTrack_libxml2(benchmark::State& state) {
  for (auto _ : state) {
    xmlTextReaderPtr lector = xmlReaderForFile(LaMuestra().Ruta().c_str(), nullptr, 0);
    if (lector == nullptr) {
      state.SkipWithError("xmlReaderForFile failed");
      return;
    }
    std::vector<Valor> valores;
    // Reserving the full count up front keeps reallocation out of the loop that is meant to show
    // the reader's own cost.
    valores.reserve(kPuntos);
    // The reader delivers an element and its text as separate nodes, so this remembers which
    // element was opened last until its text arrives.
    int campo = 0;  // 1 ele, 2 time
    int r;
    // The call returns 1 for a node, 0 at the end of the document and a negative value on a parse
    // error. r outlives the loop so that the last two can be told apart.
    while ((r = xmlTextReaderRead(lector)) == 1) {
      int const tipo = xmlTextReaderNodeType(lector);
      if (tipo == XML_READER_TYPE_ELEMENT) {
        xmlChar const* n = xmlTextReaderConstName(lector);
        if (xmlStrEqual(n, BAD_CAST "trkpt")) {
          // Zeroing the entry leaves 0 or an empty time for anything the point does not carry.
          Valor v{};
          // Moving to an attribute makes it the current node, so ConstValue then returns its text.
          // The reader owns that text, so it is converted at once and not freed.
          if (xmlTextReaderMoveToAttribute(lector, BAD_CAST "lat") == 1)
            v.lat = std::strtod(reinterpret_cast<char const*>(xmlTextReaderConstValue(lector)), nullptr);
          if (xmlTextReaderMoveToAttribute(lector, BAD_CAST "lon") == 1)
            v.lon = std::strtod(reinterpret_cast<char const*>(xmlTextReaderConstValue(lector)), nullptr);
          valores.push_back(v);
          campo = 0;
        } else {
          // Any other element resets the field, so its text is ignored. The field stays set after
          // ele or time closes, but the line breaks between elements arrive as whitespace nodes,
          // not text, and cannot overwrite the value.
          campo = xmlStrEqual(n, BAD_CAST "ele") ? 1 : xmlStrEqual(n, BAD_CAST "time") ? 2 : 0;
        }
      } else if (tipo == XML_READER_TYPE_TEXT && !valores.empty()) {
        char const* texto = reinterpret_cast<char const*>(xmlTextReaderConstValue(lector));
        if (campo == 1) valores.back().ele = std::strtod(texto, nullptr);
        if (campo == 2) std::snprintf(valores.back().tiempo, sizeof(valores.back().tiempo), "%s", texto);
      }
    }
    // The reader is freed before the checks, so the failure path releases it too.
    xmlFreeTextReader(lector);
    if (r != 0 || valores.size() != static_cast<size_t>(kPuntos)) {
      state.SkipWithError("libxml2 did not read every point");
      return;
    }
    benchmark::DoNotOptimize(valores.data());
  }
  state.SetItemsProcessed(state.iterations() * kPuntos);
}

BENCHMARK(BM_GpxTrack_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GpxTrack_libxml2)->Unit(benchmark::kMillisecond);

}  // namespace

// The strings are the pieces of the registered names, as in BM_GpxTrack_libxml2, so renaming a
// benchmark means changing them here.
int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "libxml2", {"GpxTrack"}); }
