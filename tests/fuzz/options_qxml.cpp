// The options file read into option pages from any bytes, and every page walked as the properties page
// walks it (field list, value, choices, editable, magnitude, command); nothing is written. Whatever the
// file holds, a second reading gives the same pages with the same field ids.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/elements/campos.h"
#include "engine/facade/config_manager.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// The fields of every page, depth first, with a marker between pages.
void Recorre(TConfigManager& pagina, std::vector<TEnumCampo>& campos, int profundidad) {
  TCampos lista;
  pagina.Obten_Campos_Props(lista);
  for (int32_t i = 0; i < lista.Count(); ++i) {
    TEnumCampo const campo = lista[i].campo;
    campos.push_back(campo);
    TValCampo valor;
    pagina.Retorna_Val_Campo_Global(campo, valor, false, true);
    VectorP<TValCampo> opciones(0, 10, true);
    pagina.Get_Lista_Campo(nullptr, campo, opciones);
    pagina.Campo_Global_Editable(campo);
    pagina.Magnitud_Campo(campo);
    pagina.GetComandaCampo(campo);
    pagina.PropiedadDeleteable(campo);
  }
  for (int32_t i = 0; i < pagina.sub_paginas.Count(); ++i) {
    TConfigManager& sub = pagina.sub_paginas[i];
    if (pagina.Retorna_Val_Campo_Elemento(sub.campo) == nullptr) {
      std::fprintf(stderr, "options_qxml: a sub-page its parent does not show\n");
      std::abort();
    }
    campos.push_back(-2 - profundidad);
    Recorre(sub, campos, profundidad + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Escribe("options.qxml", datos, n);
  std::vector<TEnumCampo> primera;
  bool leida = false;
  for (int vez = 0; vez < 2; ++vez) {
    TConfigManagerMain raiz(nullptr);
    DString error;
    bool const ok = raiz.Read_File(error);
    if (!ok && error.IsEmpty()) {
      std::fprintf(stderr, "options_qxml: a failed reading without its text\n");
      std::abort();
    }
    if (vez == 1 && ok != leida) {
      std::fprintf(stderr, "options_qxml: the same file read once and failed once\n");
      std::abort();
    }
    leida = ok;
    if (!ok) return 0;
    std::vector<TEnumCampo> campos;
    Recorre(raiz, campos, 0);
    if (vez == 0) {
      primera = campos;
    } else if (campos != primera) {
      std::fprintf(stderr, "options_qxml: a second reading gave other field ids\n");
      std::abort();
    }
    if (raiz.sub_paginas.Count() > 0) {
      TConfigManager& sub = raiz.sub_paginas[0];
      if (raiz.Find_Section(sub.id_seccion.c_str()) == nullptr || sub.GetPadre() != nullptr) {
        std::fprintf(stderr, "options_qxml: a page not found by its own id\n");
        std::abort();
      }
    }
  }
  return 0;
}
