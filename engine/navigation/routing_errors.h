#pragma once

#include <cstdint>

#include "engine/base/export.h"

// A road network could not give what a route search asked: `codigo` 1 when the map file could not be
// read (a block header out of reach), 0 for data that is there but malformed.
class QUORV_API TXErrorRouting {
 public:
  explicit TXErrorRouting(int32_t c) : codigo(c) {}
  int32_t codigo;
};

// A shortest-path search went beyond the limits its caller set (nodes visited, time).
class QUORV_API TXErrorLimitesCaminoCorto {
 public:
  TXErrorLimitesCaminoCorto() = default;
};
