#include "tools/writer/texto_codepage.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "engine/base/code_pages.h"

bool Utf8_To_Codepage(std::string const& utf8, int32_t codepage, std::string& salida) {
  TCodePages const& cp = TCodePages::Global();
  int n = static_cast<int>(utf8.size());
  int ancho = cp.To_Wide(TCodePages::kUtf8, utf8.c_str(), n, nullptr, 0);
  std::vector<char16_t> w(static_cast<size_t>(ancho) + 1);
  cp.To_Wide(TCodePages::kUtf8, utf8.c_str(), n, w.data(), ancho + 1);
  int bytes = cp.From_Wide(codepage, w.data(), ancho, nullptr, 0);
  std::vector<char> b(static_cast<size_t>(bytes) + 1);
  cp.From_Wide(codepage, w.data(), ancho, b.data(), bytes + 1);
  salida.assign(b.data(), static_cast<size_t>(bytes));
  // Back to UTF-16: a character the code page lacks does not come back.
  int vuelta = cp.To_Wide(codepage, salida.c_str(), bytes, nullptr, 0);
  std::vector<char16_t> v(static_cast<size_t>(vuelta) + 1);
  cp.To_Wide(codepage, salida.c_str(), bytes, v.data(), vuelta + 1);
  return vuelta == ancho && std::equal(w.begin(), w.begin() + ancho, v.begin());
}

bool Codepage_Text_Has_Letters(std::string const& texto) {
  // Bytes from 0x80 up are the code page's own characters: only a held one is still there.
  return std::any_of(texto.begin(), texto.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u);
  });
}
