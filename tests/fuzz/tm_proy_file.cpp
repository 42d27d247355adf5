// A transverse Mercator grid file ("QuorvTMProy_*.dat"): any text is refused or gives a projection
// whose parameters are finite, whose scale is positive, and which projects a point without failing in
// a way that would hang or crash.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/geo/proyeccion_tm.h"
#include "engine/geo/punto_coord.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TProyeccion_TM_File p(100);
  TStringNomFitx const nombre = quorv_fuzz::Fichero("QuorvTMProy_fuzz.dat", datos, n);
  if (!p.Read_File(nombre.c_str())) return 0;
  TParametrosTM const& t = p.parametros;
  if (!std::isfinite(t.meridiano_central) || !std::isfinite(t.latitud_origen) || !std::isfinite(t.falso_norte) ||
      !std::isfinite(t.falso_este) || !(t.escala > 0.0)) {
    std::fprintf(stderr, "tm_proy_file: accepted parameters that cannot project\n");
    std::abort();
  }
  vector3D v;
  TPuntoGrados g;
  if (p.Forward(TPuntoGrados(t.meridiano_central + 1.0, 45.0), v, 0)) p.Inverse(v, g, 0);
  return 0;
}
