// Route files on any bytes, read whole and up to the extent. A route read is saved and read again: it
// gives back the same number of waypoints.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/tracks/ruta.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "rte: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > 1 << 20) return 0;
  quorv_fuzz::Carga_Wgs84();
  int const largo = static_cast<int>(n);
  {
    TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, datos, largo);
    TRuta r(nullptr);
    DString error;
    r.Read_RTE(f, error, nullptr, true);
  }
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, datos, largo);
  TRuta r(nullptr);
  DString error;
  if (!r.Read_RTE(f, error, nullptr, false)) return 0;
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.rte");
  if (!r.GravateComo(copia, error, nullptr, nullptr)) Falla("a route read does not save");
  TRuta otra(nullptr);
  if (!otra.LeeEx(copia, error, nullptr, false, nullptr)) Falla("a saved route does not read");
  if (otra.Numero() != r.Numero()) Falla("the saved file gives another number of waypoints");
  return 0;
}
