#pragma once

// The language definition of the language-file and cache targets: the first three sections of the
// shipped file (languages, dialog captions, printing).

#include <string>

#include "engine/base/dstring.h"
#include "engine/base/idioma_def.h"

namespace quorv_fuzz {

class DefinicionIdioma : public TIdiomaDef {
 public:
  DefinicionIdioma() : TIdiomaDef("fuzz.def") {
    Registra_Seccion(&idiomas);
    Registra_Seccion(&windows);
    Registra_Seccion(&textos);
  }
  bool Lee_Idioma(int idioma, DString& error) {
    Init2(idioma, error, 4, 1);
    return Lee(error, true);
  }
  // Every text with its place, and the language fields, as one text to compare.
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
  // Each text (at most 64 of a section) with its references resolved.
  void Resuelve_Textos() {
    for (int32_t s = 0; s < Numero_Secciones(); ++s) {
      TIdiomaSeccion* seccion = Seccion(s);
      for (int32_t i = 0; i < seccion->Count() && i < 64; ++i) {
        DString const* texto = seccion->Texto(i);
        if (texto == nullptr) continue;
        DString copia(*texto);
        Sustituye_Id_Idioma(copia);
      }
    }
    for (int i = 0; i < Numero_Idiomas(); ++i) (void)Nombre_Idioma(i);
    (void)GetKeyboard();
  }

  TIdiomaWindows windows;
  TIdiomaPrinter textos;
};

}  // namespace quorv_fuzz
