// Vector map files: any bytes open or are refused with a text, and every cell of every level then
// decodes or fails, never reading past the file or allocating what the file cannot justify.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Enough cells to reach every form without a grid of millions of table entries taking the run.
constexpr int32_t kMaxCeldas = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx fichero = quorv_fuzz::Fichero("fuzz.vmap", datos, n);
  TMapaVectorialFast mapa(nullptr);
  DString error;
  TPolilineaCoords borde;
  if (!mapa.Open_Map_File(fichero, error, nullptr, &borde, false)) {
    if (error.IsEmpty()) {
      std::fprintf(stderr, "vmap: a refused file left no text\n");
      std::abort();
    }
    return 0;
  }
  int32_t leidas = 0;
  for (int32_t i = 0; i < mapa.niveles.Count(); ++i) {
    TLevelVectorialFast& nivel = mapa.niveles[i];
    for (int32_t r = 0; r < nivel.filas && leidas < kMaxCeldas; ++r)
      for (int32_t c = 0; c < nivel.columnas && leidas < kMaxCeldas; ++c, ++leidas) {
        TDibVect d;
        mapa.Read_Cell(d, nivel, r, c);
      }
  }
  return 0;
}
