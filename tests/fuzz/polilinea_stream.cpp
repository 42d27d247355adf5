// The stream form of a coordinate polyline (kind, count, points in the geographic or the UTM form):
// any bytes are refused or read into as many points as the count says, never sizing beyond the file.

#include <cstdio>
#include <cstdlib>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/polilinea_coords.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx const nombre = quorv_fuzz::Fichero("poli.bin", datos, n);
  for (bool geografico : {true, false}) {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) return 0;
    TPolilineaCoords l;
    l.formato_punto = geografico ? 0 : 2;
    if (!l.Read_Binary(f, geografico)) continue;
    // Three words a point at least: a count the file could not hold never got this far.
    if (static_cast<size_t>(l.puntos.Count()) * 22 > n) {
      std::fprintf(stderr, "polilinea_stream: %d points from %zu bytes\n", l.puntos.Count(), n);
      std::abort();
    }
    l.Compute_Length();
    l.Update_Extent();
    TPuntoCoord centro;
    l.extension.Center(centro);
    l.Contains_Point(centro);
  }
  return 0;
}
