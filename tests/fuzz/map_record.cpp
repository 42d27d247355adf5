// The catalogue's binary map records: any bytes read as a map (with nested sub-maps) or are refused
// with a text, never read past their end.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/maps/mapa.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84_Y_Proyecciones();
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  TMapa mapa(nullptr);
  DString error;
  if (!mapa.Read_Binary(f, error) && error.IsEmpty()) {
    std::fprintf(stderr, "map_record: a refused record left no text\n");
    std::abort();
  }
  return 0;
}
