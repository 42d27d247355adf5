// The text helpers that take outside text (URLs, stored lists, sentences, key=value texts, quoted and
// bracketed values, hexadecimal dumps): each on any bytes, and each encoding with its decoding giving
// back the text it started from.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/palabras_str.h"
#include "engine/base/vectores.h"

namespace {

void Igual(DString const& obtenido, std::string const& esperado, char const* que) {
  if (esperado != obtenido.c_str()) {
    std::fprintf(stderr, "text_helpers: %s gives \"%s\" for \"%s\"\n", que, obtenido.c_str(), esperado.c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // The text as a C string: it ends at its first NUL, as texts from files and devices do here.
  std::string bytes(reinterpret_cast<char const*>(datos), n);
  std::string texto = bytes.c_str();

  {
    DString d(texto.c_str());
    d.URLDecode();
    DString cuerpo(texto.c_str());
    cuerpo.Select_Body_url();
    DString comas(texto.c_str());
    comas.DescodificaComasRet();
  }
  {
    DString d(texto.c_str());
    d.Codifica_String_url();
    d.URLDecode();
    Igual(d, texto, "a URL encoding decoded");
    DString c(texto.c_str());
    c.CodificaComasRet();
    c.DescodificaComasRet();
    Igual(c, texto, "the comma and line-end encoding decoded");
  }
  {
    // Hexadecimal dumps: any text, and the dump of the bytes read back (NULs included).
    DString h(texto.c_str());
    int cuenta = 0;
    h.SacaHex(cuenta);
    DString b;
    char* p = b.pchar(static_cast<int>(bytes.size()));
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = 0;
    b.PasaHex(static_cast<int>(bytes.size()));
    int m = 0;
    if (!b.IsEmpty() && (!b.SacaHex(m) || m != static_cast<int>(bytes.size()) ||
                         std::memcmp(b.c_str(), bytes.data(), bytes.size()) != 0)) {
      std::fprintf(stderr, "text_helpers: a hexadecimal dump of %d bytes reads back as %d others\n",
                   static_cast<int>(bytes.size()), m);
      std::abort();
    }
  }
  {
    DString d(texto.c_str());
    Vector<DString> palabras(16, 16);
    d.Separa_En_Palabras(",;", palabras, 0, true);
    d.Separa_En_Palabras(" ", palabras, 3, false);
    d.Separa_En_Palabras_Y_Mantiene(",", palabras, 0, true);
    d.Separa_En_Palabras_SinEspacios(",\t", palabras, 5);
    DString antes, despues;
    d.Separa_Por_Asignacion(antes, despues);
    int abre = 0, cierra = 0;
    d.Busca_Parentesis_Internos(abre, cierra);
    d.Obten_Siguiente_Palabra(0, " ,");
    d.Es_String_Corchetes();
  }
  {
    DString d(texto.c_str());
    TPalabrasStr partes(d, ",*", 0, true);
    for (int32_t i = -1; i <= partes.Numero(); ++i) (void)partes[i].c_str();
    DString e(texto.c_str());
    TPalabrasStr pocas(e, " ", 3, false);
    TPalabrasStr copia(pocas);
    for (int32_t i = 0; i < copia.Numero(); ++i) (void)copia[i].strlen();
    TKeyValueList lista;
    lista.Read(DString(texto.c_str()));
    lista.Read(DString(texto.c_str()), ";&");
  }
  {
    char const* recortes[] = {"corchetes", "parentesis", "comillas", "mayormenor", "espacios", "returns"};
    for (char const* r : recortes) {
      DString d(texto.c_str());
      if (std::strcmp(r, "corchetes") == 0) d.Saca_Corchetes();
      if (std::strcmp(r, "parentesis") == 0) d.Saca_Parententesis();
      if (std::strcmp(r, "comillas") == 0) d.Saca_Comillas(), d.Saca_Comillas('\'');
      if (std::strcmp(r, "mayormenor") == 0) d.Saca_Comillas_MayorMenor();
      if (std::strcmp(r, "espacios") == 0) d.Saca_Espacios_Duplicados(), d.Trim(), d.Saca_Espacios_AntesDespues();
      if (std::strcmp(r, "returns") == 0) d.Saca_Returns_AntesDespues(), d.Elimina_Umpersand();
    }
    DString u(texto.c_str());
    u.IsUTF8();
    u.A_Mayusculas(true);
    u.A_Minusculas(false);
    u.ProperCase();
    u.SimplificaAcentosEnyesEtc();
  }
  return 0;
}
