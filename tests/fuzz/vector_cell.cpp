// Vector-map cells: any bytes decode or are refused at every coding level and cell coding, never
// past their end; a refused cell is left empty.

#include <cstdio>
#include <cstdlib>

#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/vectormaps/dib_vect.h"

// Seeds: tests/fixtures/vectormaps

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n > (1u << 20)) return 0;
  for (int nivel = 9; nivel <= 15; ++nivel) {
    for (int codificacion = 0; codificacion <= 2; ++codificacion) {
      TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
      TDibVect d;
      if (!Read_Cell_Data(d, f, codificacion, nullptr, nivel, nivel == 12 ? -12 : 12) &&
          (d.num_features != 0 || d.num_puntos != 0 || d.features != nullptr)) {
        std::fprintf(stderr, "vector_cell: a refused cell was not emptied\n");
        std::abort();
      }
      for (int32_t i = 0; i < d.num_features; ++i) {
        if (d.Name(i) != nullptr) (void)d.Third_Text(i);
        (void)d.Outcode(d.features[i].primer_punto, 4);
      }
      (void)d.Cell_Memory();
    }
  }
  return 0;
}
