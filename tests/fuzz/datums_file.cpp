// The datum catalogue's reader on any bytes: it either refuses the file with a text or keeps entries
// whose ellipsoid values are usable, and every kept entry is found again by its name.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que, int i) {
  std::fprintf(stderr, "datums_file: %s (entry %d)\n", que, i);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TListaDatums lista;
  DString error;
  bool const ok = lista.Load_File(quorv_fuzz::Fichero("datumsbp.dat", datos, n), error);
  if (!ok && error.IsEmpty()) Falla("a refused file without a text", -1);
  if (lista.Count() > 1000) Falla("more entries than a file may hold", lista.Count());
  for (int i = 0; i < lista.Count(); ++i) {
    TDatum const& d = lista.Datum(i);
    if (!std::isfinite(d.b) || !(d.b > 0) || !std::isfinite(d.ep2) || !std::isfinite(d.c_polar) || d.e2 < 0 ||
        d.e2 >= 1) {
      Falla("an entry with an unusable ellipsoid", i);
    }
    int const encontrado = d.nombre.IsEmpty() ? -1 : lista.Find_Datum(d.nombre.c_str());
    if (!d.nombre.IsEmpty() && (encontrado < 0 || encontrado > i) &&
        d.nombre.strncmp("Auto Shift", 10) != 0) {
      // Names that the lookup maps or trims first are not their own key.
      DString clave(d.nombre);
      clave.Saca_Espacios_AntesDespues();
      if (clave == d.nombre && clave.strchr('_') < 0 && clave != "WGS84" && clave != "WGS-84" &&
          clave != "Europeo 1979" && clave != "World Geodetic System 1984") {
        Falla("an entry not found by its own name", i);
      }
    }
  }
  return 0;
}
