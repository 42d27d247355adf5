#pragma once

#include <cstdint>

#include "engine/base/export.h"

// A 16-bit decimal float for packed sizes of waypoints, routes and tracks: the low 12 bits are a
// signed mantissa m (-2048..2047), the high 4 bits a signed exponent e (-8..7), and the value is
// m x 10^-e. Numbers keep three to four significant digits; 0 is 0.0 and 0x3C18 exactly -1.0.
class QUORV_API TFloatDec16 {
 public:
  static constexpr uint16_t kMenosUno = 0x3C18;
  // The largest magnitude a word holds: 2047 x 10^7.
  static constexpr double kMaximo = 2047e7;

  TFloatDec16() = default;
  explicit TFloatDec16(float valor) { Set(valor); }

  float Get() const;
  // The same with an integer accumulator, cut toward zero after each step.
  int32_t Get_Int() const;
  // Magnitudes below 1e-7 and NaN give 0; beyond the largest magnitude the word saturates; below the
  // smallest step (10^-7) the mantissa holds what is left.
  void Set(float valor);

  int32_t Mantisa() const;
  int32_t Exponente() const;

  uint16_t valor = 0;
};
