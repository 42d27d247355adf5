// Whole TRK files on any bytes, read as a whole and as a header alone. A header-only read never holds
// more points than the file has point lines; a whole read that succeeds is saved and read again, and
// the saved file gives back the same number of points.
// Seeds: tests/fixtures/tracks

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "trk: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx const nombre = quorv_fuzz::Fichero("entrada.trk", datos, n);
  size_t lineas_t = 0;
  for (size_t i = 0; i < n; ++i) lineas_t += datos[i] == 'T' ? 1 : 0;
  {
    TVolGPS cabecera;
    DString error;
    cabecera.LeeEx(nombre, error, nullptr, true, nullptr);
    if (static_cast<size_t>(cabecera.Num_Points()) > lineas_t) Falla("more points than point lines");
  }
  TVolGPS t;
  DString error;
  if (!t.LeeEx(nombre, error, nullptr, false, nullptr)) return 0;
  if (static_cast<size_t>(t.Num_Points()) > lineas_t) Falla("more points than point lines");
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.TRK");
  if (!t.GravateComo(copia, error, nullptr, nullptr)) Falla("a track read does not save");
  TVolGPS otra;
  if (!otra.LeeEx(copia, error, nullptr, false, nullptr)) Falla("a saved track does not read");
  if (otra.Num_Points() != t.Num_Points()) Falla("the saved file gives another number of points");
  return 0;
}
