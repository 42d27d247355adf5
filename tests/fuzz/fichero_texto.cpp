// The file object's text reading on any bytes: get_linea on the stream back end and on the cached
// handle back end reads the same lines, with the same numbers, as the byte-wise reading of the memory
// file; then the typed token readers run over the same bytes.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/temps.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que, int linea, char const* a, char const* b) {
  std::fprintf(stderr, "fichero_texto: %s at line %d: \"%s\" against \"%s\"\n", que, linea, a, b);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  DUString::default_codepage = 0;
  TStringNomFitx nombre = quorv_fuzz::Fichero("f.txt", datos, n);
  for (int back_end : {0, FZKV_HANDLE_CACHE}) {
    TFicheroZKVdatos memoria(FZKV_READ | FZKV_TEXT, datos, static_cast<int>(n));
    TFicheroZKV f;
    if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT | back_end)) std::abort();
    // A byte-order mark is read by the opening of the file only.
    if (f.GetCodepageFichero() != 1) continue;
    DString a, b;
    for (size_t i = 0; i <= n + 1; ++i) {
      int na = memoria.get_linea(a);
      int nb = f.get_linea(b);
      if (std::string(a.c_str()) != b.c_str()) Falla("lines differ", na, a.c_str(), b.c_str());
      if (na != nb) Falla("line numbers differ", na, a.c_str(), b.c_str());
      if (a.IsEmpty() && memoria.eof()) break;
    }
  }
  TFicheroZKV f;
  if (!f.Abre(nombre, FZKV_READ | FZKV_TEXT)) std::abort();
  for (size_t i = 0; i <= n && !f.eof(); ++i) {
    int entero = 0;
    double doble = 0;
    TTemps fecha;
    DString texto;
    f >> entero >> doble >> fecha >> texto;
  }
  return 0;
}
