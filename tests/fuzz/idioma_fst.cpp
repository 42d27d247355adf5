// The cache of the language tables ("idioma.fst") on any bytes, read as a start without the language
// file reads it; whatever it takes, its texts' references resolve.

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "tests/fuzz/support/definicion_idioma.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int const codepage = DUString::default_codepage;
  quorv_fuzz::Escribe("idioma.fst", datos, n);
  quorv_fuzz::DefinicionIdioma def;
  DString error;
  if (def.Lee_Idioma(0, error)) def.Resuelve_Textos();
  DUString::default_codepage = codepage;
  return 0;
}
