/*
 * Runs a table of texts through the strict number reader and checks both its answer and the value
 * it leaves behind.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/dstring_numeros.h"

namespace {

// The exact reading of header numbers: the whole text is one number, exponents included; anything
// else leaves the value as it was.
TEST(DatofCompleto, WholeTextsWithExponentsAndWhatIsRefused) {
  struct Caso {
    char const* texto;
    // Passed on as the decimal sign to expect: "100,5" is 100.5 with true and is refused with
    // false.
    bool coma;
    bool leido;
    double esperado;
  };
  Caso const casos[] = {
      {"1e-05", false, true, 1e-05},
      {"  -4.2E+1\t", false, true, -42.0},
      {"+3.5e2", false, true, 350.0},
      {"0.000833333333333333", false, true, 0.000833333333333333},
      {"-3.4028234663852886e+38", false, true, -3.4028234663852886e+38},
      {"1e308", false, true, 1e308},
      {"1e-300", false, true, 1e-300},
      {".5", false, true, 0.5},
      {"7.", false, true, 7.0},
      {"12\r\n", false, true, 12.0},
      {"100,5", true, true, 100.5},
      {",25", true, true, 0.25},
      {"1,5e2", true, true, 150.0},
      {"1.5,2", true, false, 0},
      {"100,5", false, false, 0},
      {"1e400", false, false, 0},
      {"-1e400", false, false, 0},
      {"1e", false, false, 0},
      {"1e+", false, false, 0},
      {"12abc", false, false, 0},
      {"1 2", false, false, 0},
      {"--1", false, false, 0},
      {"+-1", false, false, 0},
      {"inf", false, false, 0},
      {"-infinity", false, false, 0},
      {"nan", false, false, 0},
      {"0x10", false, false, 0},
      {"", false, false, 0},
      {"   ", false, false, 0},
      {"-", false, false, 0},
      {".", false, false, 0},
  };
  for (Caso const& c : casos) {
    // Matches no expected number, so a refused text that still wrote a result would show.
    double v = -77.0;
    // Numbers too large for a double, such as 1e400, are refused and not returned as infinity;
    // words like "inf" and hexadecimal forms, which strtod accepts, are refused too.
    EXPECT_EQ(Datof_Completo(c.texto, c.coma, v), c.leido) << '"' << c.texto << '"';
    if (c.leido) {
      EXPECT_DOUBLE_EQ(v, c.esperado) << c.texto;
    } else {
      EXPECT_EQ(v, -77.0) << c.texto;
    }
  }
  double v = 1.0;
  // Null is refused like an empty text, and the value stays at 1.
  EXPECT_FALSE(Datof_Completo(nullptr, true, v));
  EXPECT_EQ(v, 1.0);
}

}  // namespace
