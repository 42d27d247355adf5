// The language file on any bytes (UTF-16 with its mark, or bytes without one): the language list and
// the sections read for two languages, every text's references resolved; and the cache the reading
// writes must give the same tables to the next start.

#include <cstdio>
#include <cstdlib>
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
  bool Lee_Idioma(int idioma, DString& error) {
    Init2(idioma, error, 4, 1);
    return Lee(error, true);
  }
  std::string Tablas() {
    std::string t = std::string(idiomas.corto.c_str()) + "|" + idiomas.teclado.c_str() + "|" +
                    std::to_string(idiomas.codepage) + "|" + std::to_string(idiomas.derecha_izquierda) + "\n";
    for (int32_t s = 0; s < Numero_Secciones(); ++s) {
      TIdiomaSeccion* seccion = Seccion(s);
      for (int32_t i = 0; i < seccion->Count(); ++i) {
        DString const* texto = seccion->Texto(i);
        t += std::to_string(s) + "." + std::to_string(i) + "=" + (texto != nullptr ? texto->c_str() : "(null)") + "\n";
      }
    }
    return t;
  }
  TIdiomaWindows windows;
  TIdiomaSeccion textos{"Textos", 'C'};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  int const codepage = DUString::default_codepage;
  quorv_fuzz::Vacia_Carpeta();
  quorv_fuzz::Escribe("fuzz.def", datos, n);
  for (int idioma : {0, 1}) {
    std::remove((quorv_fuzz::Carpeta() + "/idioma.fst").c_str());
    Definicion leida;
    DString error;
    bool ok = leida.Lee_Idioma(idioma, error);
    for (int32_t s = 0; s < leida.Numero_Secciones(); ++s) {
      TIdiomaSeccion* seccion = leida.Seccion(s);
      for (int32_t i = 0; i < seccion->Count() && i < 64; ++i) {
        DString const* texto = seccion->Texto(i);
        if (texto == nullptr) continue;
        DString copia(*texto);
        leida.Sustituye_Id_Idioma(copia);
      }
    }
    for (int i = 0; i < leida.Numero_Idiomas(); ++i) (void)leida.Nombre_Idioma(i);
    (void)leida.GetKeyboard();
    DUString::default_codepage = codepage;
    if (!ok) continue;
    std::string tablas = leida.Tablas();
    // The next start reads the cache this reading wrote (or the file again when there is none).
    Definicion cache;
    if (!cache.Lee_Idioma(idioma, error) || cache.Tablas() != tablas) {
      std::fprintf(stderr, "idioma_def: the cached tables differ from the file's\n--- file ---\n%s--- cache ---\n%s",
                   tablas.c_str(), cache.Tablas().c_str());
      std::abort();
    }
    DUString::default_codepage = codepage;
  }
  return 0;
}
