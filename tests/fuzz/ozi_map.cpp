// OziExplorer ".map" calibration files: any bytes read as a calibrated map or are refused with a text.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/maps/mapa.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx fichero = quorv_fuzz::Fichero("fuzz.map", datos, n);
  TMapa mapa(nullptr);
  DString error;
  if (!mapa.Lee(fichero, error, nullptr) && error.IsEmpty()) {
    std::fprintf(stderr, "ozi_map: a refused file left no text\n");
    std::abort();
  }
  return 0;
}
