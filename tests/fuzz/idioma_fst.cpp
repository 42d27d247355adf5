// The cache of the language tables ("idioma.fst") on any bytes, read as a start without the language
// file reads it; whatever it takes, its texts' references resolve.

#include <cstdio>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/idioma_def.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

class Definicion : public TIdiomaDef {
 public:
  Definicion() : TIdiomaDef("fuzz.def") {
    Registra_Seccion(&idiomas);
    Registra_Seccion(&windows);
    Registra_Seccion(&textos);
  }
  TIdiomaWindows windows;
  TIdiomaSeccion textos{"Textos", 'C'};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int const codepage = DUString::default_codepage;
  quorv_fuzz::Escribe("idioma.fst", datos, n);
  Definicion def;
  DString error;
  def.Init2(0, error, 4, 1);
  if (def.Lee(error, true)) {
    for (int32_t s = 0; s < def.Numero_Secciones(); ++s) {
      TIdiomaSeccion* seccion = def.Seccion(s);
      for (int32_t i = 0; i < seccion->Count() && i < 64; ++i) {
        DString copia((*seccion)[i]);
        def.Sustituye_Id_Idioma(copia);
      }
    }
    (void)def.GetKeyboard();
  }
  DUString::default_codepage = codepage;
  return 0;
}
