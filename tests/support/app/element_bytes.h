#pragma once

// What an element writes of itself, as a compiled page stores it. Header-only: the fuzz targets use it
// too.

#include <cstddef>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "engine/base/fichero_zkv_datos.h"

namespace quorv_test {

inline std::string Written(TPDAUIEngineElement& e) {
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  int n = 0;
  char* p = out.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

}  // namespace quorv_test
