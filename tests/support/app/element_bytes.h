#pragma once

// What an element or one of its records writes, as a compiled page stores it. Header-only: the fuzz
// targets use it too.

#include <cstddef>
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

}  // namespace quorv_test
