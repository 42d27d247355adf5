#pragma once

#include <string>

namespace quorv_test {

// A numbered name, built in pieces: GCC 12 warns falsely about a literal joined to a number.
inline std::string Numerado(char const* prefijo, int k, char const* sufijo = "") {
  std::string s(prefijo);
  s += std::to_string(k);
  s += sufijo;
  return s;
}

}  // namespace quorv_test
