// The number parsers of texts from files, devices and the user: decimal, 64-bit, hexadecimal and
// floating-point readings on any text (the exact reading with exponents too), and integers written by the system read back as themselves.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dstring_numeros.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string texto(reinterpret_cast<char const*>(datos), n);
  DString d(texto.c_str());
  int entero = d.atoi();
  (void)d.atoi64();
  for (int digitos : {1, 4, 8, 16, 0, -1}) (void)d.ahextoi(digitos);
  (void)d.ishex();
  (void)d.is_numeric();
  double real = d.atof(true);
  double formula = d.atof(false);
  double coma = Datof(texto.c_str(), true);
  double punto = Datof(texto.c_str(), false);
  for (char c : texto) {
    (void)Disdigit(c);
    (void)Valor_Hex(c);
  }
  // A whole number read exactly is finite and reads back from its own shortest exact text.
  for (bool con_coma : {false, true}) {
    double exacto = 0.0;
    if (!Datof_Completo(texto.c_str(), con_coma, exacto)) continue;
    char escrito_exacto[64];
    std::snprintf(escrito_exacto, sizeof escrito_exacto, "%.17g", exacto);
    double otra = 0.0;
    if (!std::isfinite(exacto) || !Datof_Completo(escrito_exacto, false, otra) || otra != exacto) {
      std::fprintf(stderr, "numbers: \"%s\" read as %s does not read back\n", texto.c_str(), escrito_exacto);
      std::abort();
    }
  }
  (void)real;
  (void)formula;
  (void)coma;
  (void)punto;

  // The system's own decimal text of the value reads back as the value.
  DString escrito;
  escrito.itoa(entero);
  if (escrito.atoi() != entero) {
    std::fprintf(stderr, "numbers: %d written as \"%s\" reads back as %d\n", entero, escrito.c_str(), escrito.atoi());
    std::abort();
  }
  return 0;
}
