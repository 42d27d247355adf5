// Menu and key files on any bytes: the first byte picks the form (even: binary ".qgp", odd: XML
// ".qxml"), the rest is the file. A failed read leaves the list empty; a list read is written in the
// same form and read again, giving the same commands (and, in the binary form, the same parameters:
// XML leaves out characters it cannot hold).

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/facade/vector_comandas.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

void Falla(char const* que) {
  std::fprintf(stderr, "menu_files: %s\n", que);
  std::abort();
}

void Compara(TVectorComandas const& a, TVectorComandas const& b, bool xml) {
  if (a.Count() != b.Count()) Falla("the list read back has another count");
  for (int32_t i = 0; i < a.Count(); ++i) {
    if (a[i].comanda != b[i].comanda || (!xml && !(a[i] == b[i]))) Falla("an item read back differs");
    if ((a[i].submenu == nullptr) != (b[i].submenu == nullptr)) Falla("a submenu was lost");
    if (a[i].submenu != nullptr) Compara(*a[i].submenu, *b[i].submenu, xml);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1 || n > 1 << 20) return 0;
  bool const xml = (datos[0] & 1) != 0;
  char const* const nombre = xml ? "menu.qxml" : "menu.qgp";
  TStringNomFitx const fichero = quorv_fuzz::Fichero(nombre, datos + 1, n - 1);
  TVectorComandas v;
  DString error;
  if (!v.Lee(fichero, error)) {
    if (v.Count() != 0) Falla("a failed read left items");
    return 0;
  }
  TStringNomFitx const copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + (xml ? "/copia.qxml" : "/copia.qgp"));
  if (!v.Guarda(copia, error)) Falla("a list read could not be written");
  TVectorComandas otra;
  if (!otra.Lee(copia, error)) Falla("a written list could not be read");
  Compara(v, otra, xml);
  return 0;
}
