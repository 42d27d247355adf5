// KML documents on any bytes, through the exchange loader with and without network links (the link
// fetch is one that always fails, so nothing leaves the machine). Elements read are written as KML
// and read again: the same number of tracks comes back.
// Seeds: tests/fixtures/xml

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/xml_document.h"
#include "engine/elements/elemento_gps.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "kml: %s\n", que);
  std::abort();
}

bool Sin_Red(char const* /*url*/, char const* /*fichero*/, DString& error) {
  error = "no network while fuzzing";
  return false;
}

int32_t Tracks(VectorP<TElementoGPS>& elementos) {
  int32_t n = 0;
  for (int32_t i = 0; i < elementos.Count(); ++i) n += elementos.Exists(i) && elementos[i].Tipo_Obj() == TipoObj_Track;
  return n;
}

void Borra(VectorP<TElementoGPS>& elementos) {
  for (int32_t i = 0; i < elementos.Count(); ++i) {
    if (elementos.Exists(i)) delete &elementos[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  Set_KML_Link_Fetcher(Sin_Red);
  TStringNomFitx const nombre = quorv_fuzz::Fichero("entrada.kml", datos, n);
  for (bool sigue : {true, false}) {
    TXMLDocument documento;
    VectorP<TElementoGPS> elementos(4, 4, false);
    DString error;
    bool const ok = Read_XML_Elements(documento, nombre, elementos, error, nullptr, false, sigue);
    if (!ok && error.IsEmpty()) Falla("a failed load without a text");
    if (ok && !sigue) {
      TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.kml");
      if (!Write_XML_Elements(elementos, copia, error)) Falla("elements read do not save");
      TXMLDocument otro;
      VectorP<TElementoGPS> leidos(4, 4, false);
      if (!Read_XML_Elements(otro, copia, leidos, error, nullptr, false, false)) Falla("a saved file does not read");
      if (Tracks(leidos) < Tracks(elementos)) Falla("the saved file gives fewer tracks");
      Borra(leidos);
    }
    Borra(elementos);
  }
  TVolGPS t;
  DString error;
  t.LeeEx(nombre, error, nullptr, false, nullptr);
  return 0;
}
