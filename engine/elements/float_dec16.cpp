/*
 * Packs a float into a 16-bit decimal word and back. Set moves the magnitude by tens until it lies
 * between 204 and 2047, as far as the exponent allows, and stores the sign in the mantissa; Get
 * and Get_Int undo those tens one at a time.
 */
#include "engine/elements/float_dec16.h"

#include <cmath>

namespace {

constexpr int32_t kMaxExponente = 7;
constexpr int32_t kMantisaMax = 2047;
constexpr double kMantisaMin = 204;
constexpr double kCero = 1e-7;

}  // namespace

int32_t TFloatDec16::Mantisa() const {
  int32_t m = valor & 0xFFF;
  // Sign extension of 12 bits: 0xC18 is 3096, which gives -1000.
  return m >= 2048 ? m - 4096 : m;
}

int32_t TFloatDec16::Exponente() const {
  int32_t e = (valor >> 12) & 0xF;
  return e >= 8 ? e - 16 : e;
}

float TFloatDec16::Get() const {
  if (valor == 0) return 0.0f;
  if (valor == kMenosUno) return -1.0f;
  float v = static_cast<float>(Mantisa());
  int32_t const e = Exponente();
  for (int32_t i = 0; i < e; ++i) v = static_cast<float>(v * 0.1);
  for (int32_t i = 0; i < -e; ++i) v = static_cast<float>(v * 10.0);
  return v;
}

int32_t TFloatDec16::Get_Int() const {
  if (valor == 0) return 0;
  if (valor == kMenosUno) return -1;
  int64_t v = Mantisa();
  int32_t const e = Exponente();
  for (int32_t i = 0; i < e; ++i) v = static_cast<int64_t>(static_cast<double>(v) * 0.1);
  for (int32_t i = 0; i < -e; ++i) v = static_cast<int64_t>(static_cast<double>(v) * 10.0);
  return static_cast<int32_t>(v);
}

void TFloatDec16::Set(float x) {
  double a = std::fabs(static_cast<double>(x));
  if (std::isnan(a) || a < kCero) {
    valor = 0;
    return;
  }
  int32_t e = 0;
  // Both loops stop at the exponent's range, so an infinite or huge value saturates and a tiny one
  // keeps the digits the smallest step can hold.
  while (a > kMantisaMax && e > -kMaxExponente) {
    a /= 10;
    --e;
  }
  if (a > kMantisaMax) a = kMantisaMax;
  while (a < kMantisaMin && e < kMaxExponente) {
    a *= 10;
    ++e;
  }
  // For 12.5 the loops give a = 1250 and e = 2, packed as 0x24E2; for -1 they give 1000 and 3, and
  // m = -1000 makes 0x3C18.
  int32_t m = static_cast<int32_t>(a);
  if (x < 0) m = -m;
  valor = static_cast<uint16_t>((static_cast<uint32_t>(m) & 0xFFF) | ((static_cast<uint32_t>(e) & 0xF) << 12));
}
