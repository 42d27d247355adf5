// Reading a 20 MB GPX track: the engine's XML reader building the whole tree and streaming its track
// points through the callbacks, beside libxml2's xmlReader and expat on the same file. The peers only
// walk the document (names, attributes and text are touched, nothing is kept), so they are the floor
// of what a reader costs; the whole tree also allocates every item.

#include <benchmark/benchmark.h>

#include <expat.h>
#include <libxml/xmlreader.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "engine/base/item_xml.h"
#include "engine/base/xml_document.h"
#include "platform/file_system.h"

namespace {

// Times four readers over one generated file and checks that each of them saw every point.
// LaMuestra writes the file on first use and remembers how many points it holds; each benchmark
// opens the file anew in every iteration, compares its own count with that number and skips with
// an error if they differ. Bytes then turns the iterations into a throughput from the real file
// size. The streaming and expat runs work through the free callbacks defined just before them,
// which gather their totals in a small struct passed as user data.
constexpr int64_t kTamano = 20 * 1024 * 1024;

// Made once per run in a fresh temporary folder: one track of points with elevation and time, as a
// logger writes them.
class Muestra {
 public:
  // The size limit counts only the point records, so header and footer come on top. Each record
  // takes 130 bytes, because every number keeps its width, and the loop ends with the first record
  // that reaches the limit: 161320 points, 20971600 bytes. The local stream is closed when the
  // constructor returns, so the file is complete before anyone reads it.
  Muestra() {
    dir_ = carpeta_.Ruta();
    ruta_ = dir_ + "/track.gpx";
    std::ofstream out(ruta_, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<gpx version=\"1.1\" creator=\"bench\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
           "  <trk>\n    <name>Andorra &amp; Pyrenees</name>\n    <trkseg>\n";
    int64_t escrito = 0;
    char linea[256];
    for (int i = 0; escrito < kTamano; ++i) {
      int n = std::snprintf(linea, sizeof(linea),
                            "      <trkpt lat=\"%.7f\" lon=\"%.7f\">\n        <ele>%.1f</ele>\n"
                            "        <time>2026-06-%02dT%02d:%02d:%02dZ</time>\n      </trkpt>\n",
                            42.4 + (i % 100000) * 1e-6, 1.4 + (i % 70000) * 1e-6, 1000.0 + (i % 1500) * 0.5,
                            1 + (i / 86400) % 28, (i / 3600) % 24, (i / 60) % 60, i % 60);
      out.write(linea, n);
      escrito += n;
      ++puntos_;
    }
    out << "    </trkseg>\n  </trk>\n</gpx>\n";
  }
  const std::string& Ruta() const { return ruta_; }
  int64_t Puntos() const { return puntos_; }

 private:
  CarpetaBench carpeta_;
  std::string dir_;
  std::string ruta_;
  int64_t puntos_ = 0;
};

// A function-local static: the file is written at the first call and then shared by all the
// benchmarks of the process.
const Muestra& LaMuestra() {
  static Muestra muestra;
  return muestra;
}

// To be called after the loop, when iterations() is final. The benchmarks reach it only if no
// iteration failed.
void Bytes(benchmark::State& state) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(LaMuestra().Ruta())));
}

void BM_TXMLDocument_Tree(benchmark::State& state) {
  TStringNomFitx nombre(plat::InternalName(LaMuestra().Ruta().c_str()).c_str());
  for (auto _ : state) {
    // Document and tree live inside the loop, so building and freeing every item are both part of
    // the time.
    TXMLDocument doc;
    TItemXML raiz;
    DString error;
    if (!doc.Read_File(nombre, raiz, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    // trkseg lies below gpx and trk, so Find has to reach into descendants. The count matches only
    // if the line breaks and indentation between points do not become children of their own.
    TItemXML const* trkseg = raiz.Find("trkseg");
    if (trkseg == nullptr || trkseg->Num_Children() != LaMuestra().Puntos()) {
      state.SkipWithError("the track does not hold every point");
      return;
    }
  }
  Bytes(state);
}

struct Cuenta {
  int64_t puntos = 0;
  double ele = 0;
};

// Decides which elements get a handle. Neither gpx nor trk gets one, so trkseg still arrives with
// a null padre and is given the value 1, a mere marker that is never dereferenced. Its points then
// arrive with a non-null padre and get null.
void* Abre(void* /*usuario*/, void* padre, char const* nombre) {
  // The segment takes its points; everything inside a point comes to it complete.
  if (padre == nullptr && std::strcmp(nombre, "trkseg") == 0) return reinterpret_cast<void*>(1);
  return nullptr;
}

// Receives finished items. One without children cannot be a point, since each point holds ele and
// time, and is not counted. Converting the elevation makes the run use the content and not just
// the tags.
void Hijo(void* usuario, void* /*handle*/, TItemXML& item) {
  auto* cuenta = static_cast<Cuenta*>(usuario);
  if (item.Num_Children() == 0) return;
  ++cuenta->puntos;
  cuenta->ele += item.Child_Value("ele").atof();
}

// Nothing to release, as the handle is a marker and not an allocated object.
void Fin(void* /*usuario*/, void* /*handle*/) {}

void BM_TXMLDocument_Streaming(benchmark::State& state) {
  TStringNomFitx nombre(plat::InternalName(LaMuestra().Ruta().c_str()).c_str());
  for (auto _ : state) {
    // Fresh in each iteration, because the total is compared with the points of a single pass.
    Cuenta cuenta;
    TXMLDocument doc;
    doc.usuario = &cuenta;
    doc.callback_open = Abre;
    doc.callback_child = Hijo;
    doc.callback_end = Fin;
    TItemXML raiz;
    DString error;
    if (!doc.Read_File(nombre, raiz, error) || cuenta.puntos != LaMuestra().Puntos()) {
      state.SkipWithError("streaming did not hand over every point");
      return;
    }
    benchmark::DoNotOptimize(cuenta.ele);
  }
  Bytes(state);
}

void BM_Libxml2_XmlReader(benchmark::State& state) {
  for (auto _ : state) {
    xmlTextReaderPtr lector = xmlReaderForFile(LaMuestra().Ruta().c_str(), nullptr, 0);
    if (lector == nullptr) {
      state.SkipWithError("xmlReaderForFile failed");
      return;
    }
    int64_t puntos = 0;
    size_t bytes = 0;
    int r;
    // Read returns 1 for each node, 0 at the end of the document and -1 on an error, so the value
    // left in r tells a complete pass from a broken one.
    while ((r = xmlTextReaderRead(lector)) == 1) {
      int tipo = xmlTextReaderNodeType(lector);
      if (tipo == XML_READER_TYPE_ELEMENT) {
        const xmlChar* nombre = xmlTextReaderConstName(lector);
        if (xmlStrEqual(nombre, BAD_CAST "trkpt")) ++puntos;
        while (xmlTextReaderMoveToNextAttribute(lector) == 1) bytes += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(lector)));
      } else if (tipo == XML_READER_TYPE_TEXT) {
        bytes += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(lector)));
      }
    }
    // Freed before the check so that the error return does not leak the reader.
    xmlFreeTextReader(lector);
    if (r != 0 || puntos != LaMuestra().Puntos()) {
      state.SkipWithError("libxml2 did not read every point");
      return;
    }
    benchmark::DoNotOptimize(bytes);
  }
  Bytes(state);
}

struct CuentaExpat {
  int64_t puntos = 0;
  size_t bytes = 0;
};

// expat passes the attributes as name and value in turn, ended by a null: lat, its value, lon, its
// value, null. Stepping by two reads only the values, 10 + 9 = 19 characters for a point.
void XMLCALL Inicio(void* datos, const XML_Char* nombre, const XML_Char** atributos) {
  auto* c = static_cast<CuentaExpat*>(datos);
  if (std::strcmp(nombre, "trkpt") == 0) ++c->puntos;
  for (int i = 0; atributos[i] != nullptr; i += 2) c->bytes += std::strlen(atributos[i + 1]);
}

void XMLCALL Final(void* /*datos*/, const XML_Char* /*nombre*/) {}

// The text has no closing NUL, so the length must come from n. expat may deliver one text in
// several pieces and also reports the whitespace between elements, so bytes is a sum and not
// comparable with the libxml2 total.
void XMLCALL Texto(void* datos, const XML_Char* /*s*/, int n) { static_cast<CuentaExpat*>(datos)->bytes += static_cast<size_t>(n); }

void BM_Expat(benchmark::State& state) {
  for (auto _ : state) {
    FILE* f = std::fopen(LaMuestra().Ruta().c_str(), "rb");
    XML_Parser parser = XML_ParserCreate(nullptr);
    CuentaExpat cuenta;
    XML_SetUserData(parser, &cuenta);
    XML_SetElementHandler(parser, Inicio, Final);
    XML_SetCharacterDataHandler(parser, Texto);
    bool ok = true;
    for (;;) {
      // Reading straight into the parser's own buffer saves the copy that XML_Parse would make.
      void* buffer = XML_GetBuffer(parser, 65536);
      size_t n = std::fread(buffer, 1, 65536, f);
      // A short read marks the last block. If the size is an exact multiple of 65536, one more
      // round reads 0 bytes and closes the document with an empty final block.
      bool ultimo = n < 65536;
      if (XML_ParseBuffer(parser, static_cast<int>(n), ultimo) != XML_STATUS_OK) {
        ok = false;
        break;
      }
      if (ultimo) break;
    }
    // Both ways out of the loop pass through here, so parser and file are released before a
    // failure is reported.
    XML_ParserFree(parser);
    std::fclose(f);
    if (!ok || cuenta.puntos != LaMuestra().Puntos()) {
      state.SkipWithError("expat did not read every point");
      return;
    }
    benchmark::DoNotOptimize(cuenta.bytes);
  }
  Bytes(state);
}

BENCHMARK(BM_TXMLDocument_Tree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TXMLDocument_Streaming)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Libxml2_XmlReader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Expat)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
