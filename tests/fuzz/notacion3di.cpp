// The value notations of 3DI model lines over any text: coordinates and colours read or raise their
// message, and the fields joined again with their separators give back the text (less a final one).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/error_texto.h"
#include "engine/gl3d/notacion3di.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1) return 0;
  int const maximo = 1 + datos[0] % 6;
  std::string texto(reinterpret_cast<char const*>(datos + 1), n - 1);
  texto = texto.c_str();
  DString const t(texto.c_str());
  try {
    vector3D v;
    LeeCoord3Di(v, t);
  } catch (TErrorTexto const& e) {
    if (std::strcmp(e.Texto(), "Error reading coord") != 0) std::abort();
  }
  try {
    TColorIG c;
    LeeColor3Di(c, t);
    if ((c.color >> 24) != 0) std::abort();
  } catch (TErrorTexto const& e) {
    if (std::strcmp(e.Texto(), "Error reading color") != 0) std::abort();
  }
  (void)LeeNumero3Di(t);
  (void)LeeDecimal3Di(t);
  (void)LeeEntero3Di(t);
  for (char separador : {':', '|'}) {
    Vector<DString> campos(0, 4);
    int const k = Campos3Di(t, separador, maximo, campos);
    if (k < 1 || k > maximo || k != campos.Count()) std::abort();
    std::string junto;
    for (int i = 0; i < k; ++i) {
      if (i > 0) junto += separador;
      junto += campos[i].c_str() != nullptr ? campos[i].c_str() : "";
    }
    std::string esperado = texto;
    if (!esperado.empty() && esperado.back() == separador && junto.size() + 1 == esperado.size()) esperado.pop_back();
    if (junto != esperado) {
      std::fprintf(stderr, "fields of '%s' join to '%s'\n", texto.c_str(), junto.c_str());
      std::abort();
    }
  }
  return 0;
}
