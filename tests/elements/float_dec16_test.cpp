/*
 * Pins down a 16-bit decimal float: a signed 12-bit mantissa in the low bits and a signed 4-bit
 * exponent above it, read as mantissa / 10^exponent. The tests go from float to fields and back,
 * then set raw bits to check the integer reading.
 */
#include "engine/elements/float_dec16.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatDec16, EncodingKeepsThreeToFourDigits) {
  struct Caso {
    float valor;
    int32_t mantisa;
    int32_t exponente;
    float leido;
  };
  // Excess digits are cut: 2047 still fits the mantissa, but 2048 drops a digit to 204 with
  // exponent -1 and reads back as 2040.
  for (Caso c : {Caso{50.0f, 500, 1, 50.0f}, Caso{3000.0f, 300, -1, 3000.0f}, Caso{-1.0f, -1000, 3, -1.0f},
                 Caso{1234.5f, 1234, 0, 1234.0f}, Caso{0.5f, 500, 3, 0.5f}, Caso{-250.0f, -250, 0, -250.0f},
                 Caso{2047.0f, 2047, 0, 2047.0f}, Caso{2048.0f, 204, -1, 2040.0f}}) {
    TFloatDec16 f(c.valor);
    EXPECT_EQ(f.Mantisa(), c.mantisa) << c.valor;
    EXPECT_EQ(f.Exponente(), c.exponente) << c.valor;
    EXPECT_FLOAT_EQ(f.Get(), c.leido) << c.valor;
  }
  EXPECT_EQ(TFloatDec16(-1.0f).valor, TFloatDec16::kMenosUno);
  TFloatDec16 menos_uno;
  menos_uno.valor = TFloatDec16::kMenosUno;
  EXPECT_EQ(menos_uno.Get(), -1.0f);
  EXPECT_EQ(menos_uno.Get_Int(), -1);
}

TEST(FloatDec16, ZeroNaNAndTheEndsOfTheRange) {
  EXPECT_EQ(TFloatDec16(5e-8f).valor, 0);
  EXPECT_EQ(TFloatDec16(0.0f).Get(), 0.0f);
  EXPECT_EQ(TFloatDec16(std::numeric_limits<float>::quiet_NaN()).valor, 0);
  // Values too large for the format saturate instead of wrapping, and infinity takes the same
  // path.
  TFloatDec16 grande(std::numeric_limits<float>::infinity());
  EXPECT_EQ(grande.Mantisa(), 2047);
  EXPECT_EQ(grande.Exponente(), -7);
  EXPECT_FLOAT_EQ(grande.Get(), 2047e7f);
  TFloatDec16 negativo(-1e30f);
  EXPECT_EQ(negativo.Mantisa(), -2047);
  // Below the smallest step the mantissa holds what the step can: 1e-6 is about 10 x 10^-7.
  TFloatDec16 pequenyo(1e-6f);
  EXPECT_EQ(pequenyo.Exponente(), 7);
  EXPECT_NEAR(pequenyo.Get(), 1e-6f, 1.01e-7f);
}

TEST(FloatDec16, IntegerDecodingCutsAtEveryStep) {
  TFloatDec16 f;
  f.valor = static_cast<uint16_t>((2u << 12) | 1999u);  // 1999 x 10^-2
  EXPECT_EQ(f.Get_Int(), 19);
  EXPECT_NEAR(f.Get(), 19.99f, 1e-4f);
  // 0xE is -2 in four signed bits, so this exponent multiplies by 100.
  f.valor = static_cast<uint16_t>((0xEu << 12) | 123u);  // 123 x 10^2
  EXPECT_EQ(f.Get_Int(), 12300);
  // The 0xFFF mask keeps the sign extension of -15 out of the exponent bits; -1.5 then cuts toward
  // zero.
  f.valor = static_cast<uint16_t>((1u << 12) | (static_cast<uint16_t>(-15) & 0xFFF));  // -15 x 10^-1
  EXPECT_EQ(f.Get_Int(), -1);
}

}  // namespace
