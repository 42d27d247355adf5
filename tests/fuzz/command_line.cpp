// The program's arguments, outside text, made into its wide command line: whatever the bytes, every
// unit is valid UTF-16 (surrogates only in pairs), ASCII bytes come through unchanged and in order,
// and no more units come out than bytes went in.
// Seeds: plain arguments, a quoted argument with a blank, a two-byte and a four-byte form, an overlong
// form, a surrogate written in UTF-8, a form cut short, garbage before "/compileskins".

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // NUL bytes separate the arguments, as the system hands them to main.
  std::string const texto(reinterpret_cast<char const*>(datos), n);
  std::vector<std::string> partes(1, "TarvikApp");
  size_t inicio = 0;
  for (size_t i = 0; i <= n; ++i) {
    if (i == n || texto[i] == '\0') {
      partes.push_back(texto.substr(inicio, i - inicio));
      inicio = i + 1;
    }
  }
  std::vector<char const*> argv;
  for (std::string const& p : partes) argv.push_back(p.c_str());
  std::u16string const linea = plat::CommandLineFromArguments(static_cast<int>(argv.size()), argv.data());

  size_t bytes = 0;
  std::string ascii_entrada;
  for (size_t a = 1; a < partes.size(); ++a) {
    bool const comillas = partes[a].find(' ') != std::string::npos;
    bytes += partes[a].size() + (a > 1 ? 1 : 0) + (comillas ? 2 : 0);
    if (a > 1) ascii_entrada.push_back(' ');
    if (comillas) ascii_entrada.push_back('"');
    for (char c : partes[a]) {
      if (static_cast<unsigned char>(c) < 0x80) ascii_entrada.push_back(c);
    }
    if (comillas) ascii_entrada.push_back('"');
  }
  if (linea.size() > bytes) std::abort();
  std::string ascii_salida;
  for (size_t i = 0; i < linea.size(); ++i) {
    char16_t const u = linea[i];
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= linea.size() || linea[i + 1] < 0xDC00 || linea[i + 1] > 0xDFFF) std::abort();
      ++i;
      continue;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) std::abort();
    if (u < 0x80) ascii_salida.push_back(static_cast<char>(u));
  }
  if (ascii_salida != ascii_entrada) std::abort();
  return 0;
}
