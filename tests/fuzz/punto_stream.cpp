// The stream forms of positions on any bytes, read as a file of points in the geographic form and in
// the UTM form: every point read is either unset or a position the compact form holds, and one that
// is set writes and reads again to the same words.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/geo/punto_coord.h"
#include "tests/fuzz/support/datums_fuzz.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "punto_stream: %s\n", que);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Carga_Wgs84();
  TStringNomFitx nombre = quorv_fuzz::Fichero("puntos.bin", datos, n);
  TStringNomFitx copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.bin");
  for (bool geografico : {true, false}) {
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_BINARY)) Falla("the input cannot be opened");
    for (int i = 0; i < 64 && !f.eof(); ++i) {
      TPuntoCoord p;
      p.Read_Stream(f, geografico);
      if (!p.Rellenado()) continue;
      // A set point in the geographic form is kept word for word.
      TFicheroZKV w;
      if (!w.Abre(copia, FZKV_WRITE | FZKV_BINARY)) Falla("the copy cannot be written");
      p.Write_Stream(w, true);
      w.Cierra();
      TFicheroZKV r;
      if (!r.Abre(copia, FZKV_READ | FZKV_BINARY)) Falla("the copy cannot be read");
      TPuntoCoord q;
      q.Read_Stream(r, true);
      if (!q.Same_Position(p)) Falla("a point does not read back to its own words");
    }
  }
  return 0;
}
