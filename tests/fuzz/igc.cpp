// IGC flight logs on any bytes, read whole and up to the extent. A log read is saved and read again:
// it gives back the same number of points.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/tracks/vol_gps.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "igc: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  int const largo = static_cast<int>(n);
  TStringNomFitx const nombre = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/leido.IGC");
  {
    TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, datos, largo);
    TVolGPS t;
    t.nom = nombre;
    DString error;
    t.Lee_IGC_Fichero(f, error, nullptr, true);
  }
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, datos, largo);
  TVolGPS t;
  t.nom = nombre;
  DString error;
  if (!t.Lee_IGC_Fichero(f, error, nullptr, false)) return 0;
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.IGC");
  if (!t.GravateComo(copia, error, nullptr, nullptr)) Falla("a log read does not save");
  TVolGPS otro;
  if (!otro.LeeEx(copia, error, nullptr, false, nullptr)) Falla("a saved log does not read");
  if (otro.puntos.Count() != t.puntos.Count()) Falla("the saved file gives another number of points");
  return 0;
}
