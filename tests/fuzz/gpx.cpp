// GPX files on any bytes, through the exchange loader with and without its post-processing and
// through the track reader. A track read is saved as GPX and read again: it gives back the same
// number of points with a position.
// Seeds: tests/fixtures/xml

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/xml_document.h"
#include "engine/elements/elemento_gps.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "gpx: %s\n", que);
  std::abort();
}

int32_t Con_Posicion(TVolGPS& t) {
  int32_t n = 0;
  for (int32_t i = 0; i < t.puntos.Count(); ++i) n += t.puntos.Exists(i) && t.puntos[i].posicion.Rellenado() ? 1 : 0;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("entrada.gpx", datos, n);
  for (bool post : {false, true}) {
    TXMLDocument documento;
    VectorP<TElementoGPS> elementos(4, 4, false);
    DString error;
    bool const ok = Read_XML_Elements(documento, nombre, elementos, error, nullptr, post);
    if (!ok && error.IsEmpty()) Falla("a failed load without a text");
    for (int32_t i = 0; i < elementos.Count(); ++i) {
      if (elementos.Exists(i)) delete &elementos[i];
    }
  }
  GPX_File_Contains(nombre, 0);
  TVolGPS t;
  DString error;
  if (!t.Lee_XML(nombre, error, nullptr)) {
    if (error.IsEmpty()) Falla("a failed track read without a text");
    return 0;
  }
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.gpx");
  if (!t.Guarda_XML(copia, error)) Falla("a track read does not save");
  TVolGPS otra;
  if (!otra.Lee_XML(copia, error, nullptr)) {
    // A track of points without positions writes no point.
    if (Con_Posicion(t) == 0) return 0;
    Falla("a saved track does not read");
  }
  if (Con_Posicion(otra) != Con_Posicion(t)) Falla("the saved file gives another number of points");
  return 0;
}
