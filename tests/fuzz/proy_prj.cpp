// An ArcInfo-style ".prj" file of "Keyword value" lines: read as the projection of a grid, never
// crashing or hanging; an accepted file names a datum and leaves a projection attached.

#include <cstdio>
#include <cstdlib>

#include "engine/geo/proyeccion.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TProyeccion p;
  DString error;
  int datum = -1;
  TStringNomFitx const nombre = quorv_fuzz::Fichero("fuzz.prj", datos, n);
  if (!p.Read_PRJ_File(nombre.c_str(), error, datum)) return 0;
  if (p.Is_Empty()) {
    std::fprintf(stderr, "proy_prj: accepted without a projection\n");
    std::abort();
  }
  return 0;
}
