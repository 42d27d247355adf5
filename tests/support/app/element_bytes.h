#pragma once

// What an element or one of its records writes, as a compiled page stores it. Header-only: the fuzz
// targets use it too.

#include <cstddef>
#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "engine/base/fichero_zkv_datos.h"

namespace quorv_test {

// What was written to the memory file, from the start.
inline std::string Bytes(TFicheroZKVdatos& f) {
  int n = 0;
  char* p = f.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

inline std::string Written(TPDAUIEngineElement& e) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  return Bytes(out);
}

// What only the element base's own part writes.
inline std::string BaseBytes(TPDAUIEngineElement& e) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.TPDAUIEngineElement::Save(out);
  return Bytes(out);
}

// A record's fields as the stream holds them: a byte for a bool, four little-endian bytes for an int
// or a float.
namespace record_bytes {

inline std::string B(bool v) { return std::string(1, v ? '\1' : '\0'); }
inline std::string I(int v) {
  std::string b(4, '\0');
  for (int i = 0; i < 4; ++i) b[static_cast<size_t>(i)] = static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
  return b;
}
inline std::string F(float v) {
  unsigned u = 0;
  std::memcpy(&u, &v, 4);
  return I(static_cast<int>(u));
}

}  // namespace record_bytes

}  // namespace quorv_test
