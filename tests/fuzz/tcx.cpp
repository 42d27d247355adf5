// TCX and CRS files on any bytes, through the loader's TCX mode and the track reader.
// Seeds: tests/fuzz/corpus/tcx

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/xml_document.h"
#include "engine/elements/elemento_gps.h"
#include "engine/tracks/gpx_kml.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // The shift binds first: inputs above 1,048,576 bytes are skipped, one of exactly that size
  // still runs.
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  for (char const* f : {"entrada.tcx", "entrada.crs"}) {
    TStringNomFitx const nombre = quorv_fuzz::Fichero(f, datos, n);
    TXMLDocument documento;
    VectorP<TElementoGPS> elementos(4, 4, false);
    DString error;
    // Refusing the bytes is fine as long as error holds a text; a successful load's text is not
    // checked.
    if (!Read_XML_Elements(documento, nombre, elementos, error, nullptr) && error.IsEmpty()) {
      std::fprintf(stderr, "tcx: a failed load without a text\n");
      std::abort();
    }
    // Runs after a refused load too, freeing whatever elements it left in the list.
    for (int32_t i = 0; i < elementos.Count(); ++i) {
      if (elementos.Exists(i)) delete &elementos[i];
    }
    TVolGPS t;
    // The result is ignored, and error may still hold the first load's text.
    t.LeeEx(nombre, error, nullptr, false, nullptr);
  }
  return 0;
}
