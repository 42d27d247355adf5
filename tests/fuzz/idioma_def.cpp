// The language file on any bytes (UTF-16 with its mark, or bytes without one): the language list and
// the sections read for two languages, every text's references resolved; and the cache the reading
// writes must give the same tables to the next start.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "tests/fuzz/support/definicion_idioma.h"
#include "tests/fuzz/support/fuzz_env.h"

using quorv_fuzz::DefinicionIdioma;

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int const codepage = DUString::default_codepage;
  quorv_fuzz::Vacia_Carpeta();
  quorv_fuzz::Escribe("fuzz.def", datos, n);
  for (int idioma : {0, 1}) {
    std::remove((quorv_fuzz::Carpeta() + "/idioma.fst").c_str());
    DefinicionIdioma leida;
    DString error;
    bool ok = leida.Lee_Idioma(idioma, error);
    leida.Resuelve_Textos();
    DUString::default_codepage = codepage;
    if (!ok) continue;
    std::string tablas = leida.Tablas();
    // The next start reads the cache this reading wrote (or the file again when there is none).
    DefinicionIdioma cache;
    if (!cache.Lee_Idioma(idioma, error) || cache.Tablas() != tablas) {
      std::fprintf(stderr, "idioma_def: the cached tables differ from the file's\n--- file ---\n%s--- cache ---\n%s",
                   tablas.c_str(), cache.Tablas().c_str());
      std::abort();
    }
    DUString::default_codepage = codepage;
  }
  return 0;
}
