// The hypsometric stops file: any bytes load or are refused whole; what loads saves and loads again
// to the same stops.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "tests/fuzz/support/fuzz_env.h"

// Loads the input as a colour gradient, queries it, then saves it and compares the copy loaded
// from that save. A refused load must leave the new gradient with its six stops, and ends the
// input there. After an accepted load, any failed save, failed reload or differing stop aborts.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("ipsometric_colors.dat", datos, n);
  TColorVariableParams g;
  DString error;
  if (!g.Load_File(nombre.c_str(), error)) {
    if (g.Num_Stops() != 6) {
      std::fprintf(stderr, "color_stops: a refused file changed the gradient\n");
      std::abort();
    }
    return 0;
  }
  (void)g.Get_Color(100.0);
  g.Prepare_Tables();
  {
    // The integer lookup runs after Prepare_Tables and under the gradient's own lock; the inner
    // block releases it before the save.
    TCriticalSectionLock lock(g.Seccion(), true);
    (void)g.Get_Color_Int(100);
  }
  TStringNomFitx otro = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/otro.dat");
  if (!g.Save_File(otro.c_str())) {
    std::fprintf(stderr, "color_stops: a loaded gradient could not be saved\n");
    std::abort();
  }
  TColorVariableParams h;
  // Equal counts are settled here, so the loop below can index both gradients with the same i.
  if (!h.Load_File(otro.c_str(), error) || h.Num_Stops() != g.Num_Stops()) {
    std::fprintf(stderr, "color_stops: a saved gradient does not load again\n");
    std::abort();
  }
  for (int i = 0; i < g.Num_Stops(); ++i) {
    if (h.Stop(i).color != g.Stop(i).color || h.Stop(i).fijo != g.Stop(i).fijo) {
      std::fprintf(stderr, "color_stops: stop %d changed through a save\n", i);
      std::abort();
    }
  }
  return 0;
}
