// OziExplorer track files on any bytes: a read never holds more points than the file has lines.
// Seeds: tests/fuzz/corpus/plt

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("entrada.plt", datos, n);
  size_t lineas = 1;
  for (size_t i = 0; i < n; ++i) lineas += datos[i] == '\n' || datos[i] == '\r' ? 1 : 0;
  TVolGPS t;
  DString error;
  bool const ok = t.LeeEx(nombre, error, nullptr, false, nullptr);
  if ((!ok && error.IsEmpty()) || static_cast<size_t>(t.Num_Points()) > lineas) {
    std::fprintf(stderr, "plt: %s\n", ok ? "more points than lines" : "a failed read without a text");
    std::abort();
  }
  return 0;
}
