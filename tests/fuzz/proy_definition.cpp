// A projection definition file ("QuorvProy_*.dat"): any text is refused or gives a definition whose
// numbers are finite and whose key mask holds only the keys of the format.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/geo/definicion_proy.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TDefinicionProy d;
  TStringNomFitx const nombre = quorv_fuzz::Fichero("QuorvProy_fuzz.dat", datos, n);
  if (!d.Read(nombre.c_str())) return 0;
  double const v[] = {d.lon_origen, d.lat_origen, d.falso_norte, d.falso_este, d.escala, d.lat1, d.lat2};
  for (double x : v) {
    if (!std::isfinite(x)) {
      std::fprintf(stderr, "proy_definition: accepted a value that is no number\n");
      std::abort();
    }
  }
  if ((d.mascara & ~1023) != 0 || (d.unidad != 10 && d.unidad != 14)) {
    std::fprintf(stderr, "proy_definition: mask %d or unit %d outside the format\n", d.mascara, d.unidad);
    std::abort();
  }
  return 0;
}
