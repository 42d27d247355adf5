/*
 * Tests how DString, CDString and their free functions turn numbers into text and back, and how
 * they encode bytes as hex, URL and comma-free text. Parsing and writing are compared with fixed
 * tables, formatting with the C library's own snprintf, and the hex and URL codecs with Python as
 * well. Several expected values record deliberate differences from C, such as 32-bit long
 * conversions, truncated decimals and a decimal point that ignores the locale. One test switches
 * the locale of the whole process, and a guard object puts it back to "C".
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dstring_numeros.h"
#include "tests/support/test_env.h"

namespace {

std::string Texto(DString const& s) { return std::string(s.c_str()); }

// What the C library writes for the same conversion.
template <typename... A>
std::string C_Format(char const* formato, A... args) {
  // snprintf cuts what does not fit, so formats compared through this helper must give fewer than
  // 512 characters.
  char buffer[512];
  std::snprintf(buffer, sizeof(buffer), formato, args...);
  return buffer;
}

template <typename... A>
std::string Snprintf_Propio(char const* formato, A... args) {
  // Starts from a filled string so that a result appended to old text, instead of replacing it,
  // would show.
  DString s("previous text");
  int n = s.Dsnprintf(formato, args...);
  EXPECT_EQ(n, s.strlen());
  return Texto(s);
}

// Switches the process to a locale with a decimal comma: one the system has, or one made with
// localedef from the system's locale sources.
class LocaleComa {
 public:
  LocaleComa() {
    // Installed locales are tried first. Only when none fits is one built in a temporary folder
    // and LOCPATH pointed at it. That has to happen before the second Prueba(), because setlocale
    // reads the variable when it is called.
    if (Prueba()) return;
    std::string carpeta = quorv_test::NewTempSubdir("locales");
    if (!quorv_test::HavePeer("localedef")) return;
    quorv_test::RunCommand("localedef -i de_DE -f UTF-8 " + carpeta + "/de_DE.UTF-8 > /dev/null 2>&1");
    setenv("LOCPATH", carpeta.c_str(), 1);
    Prueba();
  }
  // The locale belongs to the process, so it must be put back or later tests would read and write
  // decimal commas.
  ~LocaleComa() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool activo() const { return activo_; }

 private:
  bool Prueba() {
    for (char const* nombre : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "es_ES.UTF-8"}) {
      // Being accepted is not enough: the locale must really use a comma, or the test that needs
      // it would prove nothing.
      if (std::setlocale(LC_ALL, nombre) != nullptr && std::localeconv()->decimal_point[0] == ',') {
        activo_ = true;
        return true;
      }
    }
    return false;
  }
  bool activo_ = false;
};

}  // namespace

TEST(DStringNumeros, IntegerParsing) {
  // atoi reads a "0x" prefix and atoi64 does not: it stops at the "x" and gives 0. Decimal values
  // out of range are clamped to the nearest limit, while hexadecimal ones keep their 32 bits, so
  // 0xFFFFFFFF becomes -1.
  struct Caso {
    char const* texto;
    int atoi;
    int64_t atoi64;
  } const casos[] = {
      {"0x1f", 31, 0},
      {"0X1F", 0, 0},  // only a lower-case x marks hexadecimal
      {"0xFFFFFFFF", -1, 0},
      {"0x", 0, 0},
      {"-12abc", -12, -12},
      {"  +7", 7, 7},
      {"", 0, 0},
      {"-5", -5, -5},
      {" -5", -5, -5},  // blanks before the sign, as C's atoi takes them
      {"\t+12", 12, 12},
      {"- 5", 0, 0},
      {"123456789012", INT32_MAX, 123456789012LL},
      {"-123456789012", INT32_MIN, -123456789012LL},
      {"9223372036854775807", INT32_MAX, INT64_MAX},
      {"99999999999999999999", INT32_MAX, INT64_MAX},
      {"-9223372036854775808", INT32_MIN, INT64_MIN},
      {"12345678901234567", INT32_MAX, 12345678901234567LL},
      {"123456789x12345678", 123456789, 123456789},  // every digit up to the first non-digit
  };
  for (auto const& c : casos) {
    CDString s(c.texto);
    EXPECT_EQ(s.atoi(), c.atoi) << c.texto;
    EXPECT_EQ(s.atoi64(), c.atoi64) << c.texto;
  }
  EXPECT_EQ(DString().atoi(), 0);
  EXPECT_EQ(DString().atoi64(), 0);
}

TEST(DStringNumeros, HexadecimalAndDigitTests) {
  EXPECT_EQ(CDString("0x1F").ahextoi(8), 31);
  // The argument is the number of hex digits to use. When there are more, the leading ones are
  // dropped, as the nine-digit text shows.
  EXPECT_EQ(CDString("ff").ahextoi(2), 255);
  EXPECT_EQ(CDString("123456789").ahextoi(8), 0x23456789);  // the last 8 digits
  EXPECT_EQ(CDString("DEADBEEF").ahextoi(8), static_cast<int>(0xDEADBEEFu));
  EXPECT_EQ(CDString("").ahextoi(8), 0);

  EXPECT_TRUE(CDString("09afAF").ishex());
  // An empty text passes this test and is_numeric too, since it holds no wrong character. A caller
  // that needs a digit has to check for emptiness itself.
  EXPECT_TRUE(CDString("").ishex());
  EXPECT_FALSE(CDString("0x1f").ishex());
  EXPECT_FALSE(CDString("g").ishex());
  EXPECT_TRUE(CDString("0123").is_numeric());
  EXPECT_TRUE(CDString("").is_numeric());
  EXPECT_FALSE(CDString("-1").is_numeric());
  EXPECT_FALSE(CDString("1.5").is_numeric());
  EXPECT_TRUE(Disdigit('7'));
  EXPECT_FALSE(Disdigit('a'));
}

TEST(DStringNumeros, DecimalParsing) {
  struct Caso {
    char const* texto;
    // When coma is true a comma counts as a decimal mark as well as the point. Reading stops at a
    // second mark, so "1,5.25" gives 1.5.
    bool coma;
    double esperado;
  } const casos[] = {
      {"-0.5", false, -0.5},
      {"3,25", false, 3.0},
      {"3,25", true, 3.25},
      {"1,5.25", true, 1.5},  // the earlier mark wins
      {"1.5,25", true, 1.5},
      {"12", false, 12.0},
      {"  -3.75xyz", false, -3.75},
      {"5000000000.25", false, 5000000000.25},  // beyond 32 bits
      {"-12345678901234", false, -12345678901234.0},
      {"0.1000000000000000000000000000000000000000000000000000000001", false, 0.1},
      {"1e5", false, 1.0},  // no exponent form
      {".5", false, 0.5},
      {"", false, 0.0},
      {"abc", false, 0.0},
  };
  for (auto const& c : casos) {
    EXPECT_DOUBLE_EQ(Datof(c.texto, c.coma), c.esperado) << c.texto;
    EXPECT_DOUBLE_EQ(CDString(c.texto).atof(c.coma), c.esperado) << c.texto;
  }
  // A thousand decimals: scaling them by a power of ten would pass the largest double, about
  // 1.8e308, so the surplus digits must not push the result to infinity.
  std::string muchas = "1." + std::string(1000, '9');
  EXPECT_TRUE(std::isfinite(Datof(muchas.c_str(), false)));
  EXPECT_NEAR(Datof(muchas.c_str(), false), 2.0, 1e-12);
  // The formula variant accepts the point only and stops at the comma.
  EXPECT_DOUBLE_EQ(CDString("2,5").atof_formula(), 2.0);
  EXPECT_EQ(Datof(nullptr, true), 0.0);
}

TEST(DStringNumeros, FloatsAreTruncatedToThePrecision) {
  struct Caso {
    // Digits beyond the precision are dropped towards zero, not rounded: -0.25 gives "-0.2". Yet
    // 0.3, stored slightly below its value, gives "0.300" and not "0.299", while a number just
    // under 1 must not climb to 1.
    double valor;
    int precision;
    char const* esperado;
  } const casos[] = {
      {3.999, 2, "3.99"},
      {3.999, 0, "3"},
      {-0.25, 1, "-0.2"},
      {1.99, 1, "1.9"},
      {0.3, 3, "0.300"},
      {12.5, -3, "12.5"},  // a negative precision counts as 1
      {5000000000.75, 1, "5000000000.7"},
      {-98765432101.5, 2, "-98765432101.50"},
      {0.99999999999999994, 3, "0.999"},
      {2147483648.0, 0, "2147483648"},
      {-2147483648.0, 0, "-2147483648"},
  };
  for (auto const& c : casos) {
    DString s("x=");
    // The precision is kept in the string and has to be set before the number is written.
    s.SetPrecision_Floats(c.precision);
    s << c.valor;
    EXPECT_EQ(Texto(s), std::string("x=") + c.esperado) << c.valor;
  }
  DString sin_buffer;
  sin_buffer << 2.75;
  // Without a setting the precision is one decimal, and 2.75 is cut to "2.7".
  EXPECT_STREQ(sin_buffer.c_str(), "2.7");
  DString f;
  f.SetPrecision_Floats(2);
  f << 1.5f;
  EXPECT_STREQ(f.c_str(), "1.50");
}

TEST(DStringNumeros, PrintFloatCifras) {
  struct Caso {
    double valor;
    // Counts digits before and after the point: 12.345 with 4 has two left for decimals and gives
    // "12.34". The whole part is written in full even when it has more digits than asked, and in
    // -1.25 with 3 the minus sign takes one place.
    int cifras;
    char const* esperado;
  } const casos[] = {
      {12.345, 4, "12.34"}, {12.345, 2, "12"}, {12.345, 1, "12"}, {-1.25, 3, "-1.2"},
      {-0.5, 2, "-0.5"},    {0.125, 4, "0.125"}, {123456789012.5, 13, "123456789012.5"},
  };
  for (auto const& c : casos) {
    DString s("old");
    s.Print_Float_Cifras(c.valor, c.cifras);
    EXPECT_STREQ(s.c_str(), c.esperado) << c.valor << " " << c.cifras;
  }
}

TEST(DStringNumeros, IntegerWriters) {
  DString s;
  // An unsigned int is written as a signed 32-bit number: 3000000000 - 4294967296 = -1294967296.
  // Booleans come out as 1 and 0.
  s << 42 << ' ' << static_cast<short>(-7) << ' ' << 3000000000u << ' ' << true << false << ' '
    << static_cast<unsigned long>(4294967295u) << ' ' << 123456789012345LL;
  EXPECT_STREQ(s.c_str(), "42 -7 -1294967296 10 -1 123456789012345");
  // A 64-bit long (int64_t, time_t) is written whole; one within 32 bits as the 32-bit writer does.
  DString l;
  l << static_cast<long>(-5) << ' ' << static_cast<long>(int64_t{1} << 40) << ' '
    << static_cast<unsigned long>(uint64_t{1} << 33) << ' ' << static_cast<int64_t>(-9000000000LL);
  EXPECT_STREQ(l.c_str(), "-5 1099511627776 8589934592 -9000000000");
  // Assigning a number replaces the text, while << and strcatnum add to it.
  s = -17;
  EXPECT_STREQ(s.c_str(), "-17");
  s.itoa(INT32_MIN);
  EXPECT_STREQ(s.c_str(), "-2147483648");
  s.strcatnum(5);
  EXPECT_STREQ(s.c_str(), "-21474836485");
}

TEST(DStringNumeros, ReadingWordsOff) {
  DString s("12 -3 0x10 2.5 7");
  int a = 0, b = 0, c = 0;
  double d = 0;
  short e = 0;
  // Each >> takes one word off the front with its blank, so the chain reads from left to right and
  // leaves the string empty.
  s >> a >> b >> c >> d >> e;
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -3);
  EXPECT_EQ(c, 16);
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_EQ(e, 7);
  EXPECT_STREQ(s.c_str(), "");

  s = " 5 6";  // a leading space gives an empty word and empties the string
  s >> a;
  EXPECT_EQ(a, 0);
  EXPECT_STREQ(s.c_str(), "");

  s = "1,5 x";
  float f = 0;
  // The number stops at the comma, but the whole word "1,5" is removed.
  s >> f;  // point only
  EXPECT_FLOAT_EQ(f, 1.0f);
  EXPECT_STREQ(s.c_str(), "x");

  s = "4000000000 1";
  unsigned long u = 0;
  s >> u;
  EXPECT_EQ(u, 2147483647u);  // read through the 32-bit decimal conversion

  bool v = false;
  s = "1 rest";
  s >> v;
  EXPECT_TRUE(v);
  EXPECT_STREQ(s.c_str(), "rest");
  s = "0";
  s >> v;
  EXPECT_FALSE(v);
  EXPECT_STREQ(s.c_str(), "");
}

TEST(DStringNumeros, DsnprintfFieldRules) {
  EXPECT_EQ(Snprintf_Propio("%05d", 42), "00042");
  EXPECT_EQ(Snprintf_Propio("%-4s|", "ab"), "ab  |");
  // Writes the number in base 26 with A as 0, using at least two letters: 28 = 1 * 26 + 2 gives
  // "BC", and 675 = 25 * 26 + 25 gives "ZZ".
  EXPECT_EQ(Snprintf_Propio("%a", 28u), "BC");
  EXPECT_EQ(Snprintf_Propio("%a", 0u), "AA");
  EXPECT_EQ(Snprintf_Propio("%a", 27u), "BB");
  EXPECT_EQ(Snprintf_Propio("%a", 675u), "ZZ");
  EXPECT_EQ(Snprintf_Propio("%4a|%-4a|", 1u, 2u), "  AB|AC  |");
  EXPECT_EQ(Snprintf_Propio("%5.2f", 1.5), "f");  // not formatted: only the letter
  EXPECT_EQ(Snprintf_Propio("x%"), "x");
  EXPECT_EQ(Snprintf_Propio("100%%"), "100%");
  // The width applies to a percent sign as it does to other conversions.
  EXPECT_EQ(Snprintf_Propio("%3%|"), "  %|");
  EXPECT_EQ(Snprintf_Propio("[%s]", static_cast<char const*>(nullptr)), "[]");
  EXPECT_EQ(Snprintf_Propio("%-3c|", 'z'), "z  |");
  EXPECT_EQ(Snprintf_Propio("%*d|", -5, 42), "42   |");  // a negative width justifies left
  EXPECT_EQ(Snprintf_Propio("%.*s|", -1, "abc"), "abc|");  // a negative precision is none
  EXPECT_EQ(Snprintf_Propio("%ld %D %U %O", -5, -6, 7, 8), "-5 -6 7 10");  // 32-bit values
  EXPECT_EQ(Snprintf_Propio("%lld", 1234567890123LL), "1234567890123");
  EXPECT_EQ(Snprintf_Propio("%'d", 1234567), "1234567");
  EXPECT_EQ(Snprintf_Propio("%i", -3), "-3");
  // Since "%e" consumes nothing here, the 9 is still there for "%d".
  EXPECT_EQ(Snprintf_Propio("%e|%d", 9), "e|9");  // an unknown conversion takes no argument

  std::string largo(5000, 'q');
  EXPECT_EQ(Snprintf_Propio("<%s>", largo.c_str()), "<" + largo + ">");
}

TEST(DStringNumeros, DsnprintfAgreesWithTheCLibrary) {
  // The C library is the peer for every integer conversion and the text conversions it shares.
  char const* const formatos_int[] = {"%d",   "%5d",   "%-5d|", "%05d",  "%+d",   "% d",   "%+ d",  "%.3d",
                                      "%8.3d", "%-08d|", "%.0d", "%x",    "%#x",   "%#X",   "%08X",  "%#010x",
                                      "%o",   "%#o",   "%#.0o", "%u",    "%hd",   "%hu",   "%hx",   "%+.4d",
                                      "%0+6d", "% 06d", "%-+6d|", "%#5o"};
  // Zero matters for "%.0d" and "%#x", which treat it specially. 70000 does not fit the 16 bits of
  // "%hd" and gives 4464, and INT32_MIN has no positive counterpart in an int.
  int const valores[] = {0, 1, -1, 42, -42, 70000, -70000, 123456789, INT32_MIN, INT32_MAX};
  for (char const* formato : formatos_int) {
    for (int v : valores) {
      EXPECT_EQ(Snprintf_Propio(formato, v), C_Format(formato, v)) << formato << " " << v;
    }
  }
  // The smallest value is written as a subtraction because 9223372036854775808 alone does not fit
  // a long long.
  long long const grandes[] = {0, -1, 9223372036854775807LL, -9223372036854775807LL - 1, 1LL << 40};
  for (char const* formato : {"%lld", "%20lld", "%-20lld|", "%llx", "%#llX", "%+lld"}) {
    for (long long v : grandes) {
      EXPECT_EQ(Snprintf_Propio(formato, v), C_Format(formato, v)) << formato << " " << v;
    }
  }
  for (char const* formato : {"%s", "%6s", "%-6s|", "%.2s", "%6.2s", "%-6.2s|", "%.0s|"}) {
    for (char const* v : {"", "a", "abcdefgh"}) {
      EXPECT_EQ(Snprintf_Propio(formato, v), C_Format(formato, v)) << formato << " " << v;
    }
  }
  for (char const* formato : {"%c", "%3c", "%-3c|"}) {
    EXPECT_EQ(Snprintf_Propio(formato, 'k'), C_Format(formato, 'k')) << formato;
  }
  // The arguments come in the order width, precision, value, so 7, 4 and 12 give "   0012".
  EXPECT_EQ(Snprintf_Propio("%*.*d|%s", 7, 4, 12, "end"), C_Format("%*.*d|%s", 7, 4, 12, "end"));
  int dato = 0;
  EXPECT_EQ(Snprintf_Propio("%p", static_cast<void*>(&dato)), C_Format("%p", static_cast<void*>(&dato)));
}

TEST(DStringNumeros, DsprintfFormatsWholeAndWithWindowsMeanings) {
  DString s;
  // The count is 5 + 1 + 7 + 1 + 4 = 18, the three numbers and the two bars.
  EXPECT_EQ(s.Dsprintf("%.3f|%5.1e|%g", 1.5, 12345.0, 0.25), 18);
  EXPECT_STREQ(s.c_str(), "1.500|1.2e+04|0.25");
  // A long is 32 bits on Windows, so "%ld" has to take an int here, even where the C library
  // expects 64 bits.
  s.Dsprintf("%ld/%D/%U/%O", -5, -6, 7u, 8u);
  EXPECT_STREQ(s.c_str(), "-5/-6/7/10");
  s.Dsprintf("%I64d|%I64x", static_cast<long long>(-9000000000LL), static_cast<long long>(1LL << 36));
  EXPECT_STREQ(s.c_str(), "-9000000000|1000000000");
  s.Dsprintf("%lf", 2.5);
  EXPECT_STREQ(s.c_str(), "2.500000");
  // "%ln" stores a 32-bit count, as the callers' long is.
  struct {
    int32_t cuenta;
    // Lies directly behind the counter, so storing 64 bits instead of 32 would overwrite its
    // pattern.
    int32_t guarda;
  } destino = {0, 0x5A5A5A5A};
  s.Dsprintf("abcd%ln", &destino.cuenta);
  EXPECT_EQ(destino.cuenta, 4);
  EXPECT_EQ(destino.guarda, 0x5A5A5A5A);

  // A result of any length comes out whole.
  std::string largo(3000, 'w');
  EXPECT_EQ(s.Dsprintf("[%s]", largo.c_str()), 3002);
  EXPECT_EQ(Texto(s), "[" + largo + "]");

  // The arguments may be this very text.
  s = "ab";
  // The result must be complete before the old buffer is changed or released, since both arguments
  // point into it.
  s.Dsprintf("%s-%s", s.c_str(), s.c_str());
  EXPECT_STREQ(s.c_str(), "ab-ab");
}

// A width or precision larger than any text of the system fails with its text, at once, instead of
// filling gigabytes and ending the process.
TEST(DStringNumeros, FieldsWiderThanAStringCanHoldFail) {
  DString s("before");
  // The failure is reported twice: the result is -1, and the old text gives way to the message.
  EXPECT_EQ(s.Dsprintf("%*d", INT32_MAX, 1), -1);
  EXPECT_STREQ(s.c_str(), "Error: format field too wide");
  EXPECT_EQ(s.Dsprintf("%.*f", INT32_MAX, 1.5), -1);
  EXPECT_EQ(s.Dsprintf("%2147483647d", 1), -1) << "a width written in the format, as a language line has it";
  EXPECT_EQ(s.Dsprintf("%s %*s", "a", INT32_MIN, "b"), -1) << "a negative width is as wide";
  // A field after other arguments must still get its own width: 5 applies to the 2 and not to the
  // 1 or the "x".
  EXPECT_EQ(s.Dsprintf("%d %s %*d", 1, "x", 5, 2), 9) << "an ordinary width after other arguments";
  EXPECT_STREQ(s.c_str(), "1 x     2");
  EXPECT_EQ(s.Dsprintf("%.*s|%-*d|", -1, "abc", -3, 7), 8);
  EXPECT_STREQ(s.c_str(), "abc|7  |");
  // Positional arguments work as long as width and precision are not positional themselves.
  EXPECT_EQ(s.Dsprintf("%2$s %1$s", "b", "a"), 3);
  EXPECT_STREQ(s.c_str(), "a b");
  EXPECT_EQ(s.Dsprintf("%1$*2$d", 1, 5), -1) << "a positional width cannot be checked";

  DString t("before");
  EXPECT_EQ(t.Dsnprintf("%*d", INT32_MAX, 1), -1);
  EXPECT_STREQ(t.c_str(), "Error: format field too wide");
  // This width does not fit 32 bits. It has to be refused and must not wrap round to a small
  // number that would pass.
  EXPECT_EQ(t.Dsnprintf("%999999999999s", "x"), -1);
  EXPECT_EQ(t.Dsnprintf("%.*d", INT32_MAX, 1), -1);
  EXPECT_EQ(t.Dsnprintf("%*a", -INT32_MAX, 3u), -1);
  EXPECT_EQ(t.Dsnprintf("%*s|", 100000, "x"), 100001) << "a wide field within the limit is written whole";
  // The text is justified right, so after 99999 blanks the "x" is the last character of the field.
  EXPECT_EQ(t[99999], 'x');
}

TEST(DStringNumeros, CodePageOutsideSixteenBitsIsRefused) {
  DString s("x");
  s.SetCodepage(1252);
  s.SetCodepage(70000);
  EXPECT_EQ(s.GetCodepage(), 1252) << "70000 is no code page; stored it would read as 4464";
  // A refused value leaves the earlier code page in place. 65535 is the largest that is accepted.
  s.SetCodepage(-3);
  EXPECT_EQ(s.GetCodepage(), 1252);
  s.SetCodepage(65535);
  EXPECT_EQ(s.GetCodepage(), 65535);
}

TEST(DStringNumeros, NumbersIgnoreTheProcessLocale) {
  // Its destructor restores the locale at the end of the scope, even when the assertion below
  // returns early.
  LocaleComa locale;
  ASSERT_TRUE(locale.activo()) << "no locale with a decimal comma: localedef and the locales package make one";
  DString s;
  s.Dsprintf("%.2f", 1.5);
  EXPECT_STREQ(s.c_str(), "1.50");
  s = "";
  s.SetPrecision_Floats(1);
  s << 5000000000.5;
  EXPECT_STREQ(s.c_str(), "5000000000.5");
  EXPECT_DOUBLE_EQ(Datof("2.25", false), 2.25);
  DString p("3.5");
  EXPECT_DOUBLE_EQ(p.atof(false), 3.5);
  char c_lib[16];
  std::snprintf(c_lib, sizeof(c_lib), "%.1f", 1.5);
  EXPECT_STREQ(c_lib, "1,5");  // the locale really is in force
}

TEST(DStringNumeros, HexCodec) {
  DString s;
  char const dos[3] = {'\x0F', '\xA0', 0};
  s.memcpy(dos, 3);
  // The argument counts bytes, and each becomes two capital hex digits.
  s.PasaHex(2);
  EXPECT_STREQ(s.c_str(), "0FA0");
  int n = 0;
  // The byte count comes back through the parameter, because decoded bytes may include zero and
  // the text length would then be too short.
  EXPECT_TRUE(s.SacaHex(n));
  EXPECT_EQ(n, 2);
  EXPECT_EQ(s.c_str()[0], '\x0F');
  EXPECT_EQ(s.c_str()[1], '\xA0');

  for (char const* malo : {"0FA", "0G", "0x1F", "zz"}) {
    DString m(malo);
    // A marker value: when decoding fails, through an odd number of digits or a wrong character,
    // neither the text nor the count may change.
    n = 99;
    EXPECT_FALSE(m.SacaHex(n)) << malo;
    EXPECT_STREQ(m.c_str(), malo);
    EXPECT_EQ(n, 99);
  }
  DString vacio;
  EXPECT_TRUE(vacio.SacaHex(n));
  EXPECT_EQ(n, 0);

  // Returns the hex text instead of rewriting the string. An argument limits how many bytes are
  // taken.
  EXPECT_STREQ(DString("Az\n").PasaHexL().c_str(), "417A0A");
  EXPECT_STREQ(DString("Az").PasaHexL(1).c_str(), "41");

  // Bytes holding 0 survive the round trip through their count; python3 is the peer for the digits.
  std::mt19937 azar(7);
  std::string bytes;
  for (int i = 0; i < 64; ++i) bytes += static_cast<char>(azar() & 0xFF);
  bytes[10] = 0;
  DString b;
  b.memcpy(bytes.data(), 64);
  DString hex = b.PasaHexL(64);
  std::string fichero = quorv_test::TempDir() + "/bytes.bin";
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, bytes));
  std::string salida = quorv_test::TempDir() + "/hex.txt";
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 -c \"import sys; sys.stdout.write(open(sys.argv[1],'rb').read().hex().upper())\" " +
                                   fichero + " > " + salida),
            0);
  EXPECT_EQ(Texto(hex), quorv_test::ReadFileBytes(salida));
  EXPECT_TRUE(hex.SacaHex(n));
  EXPECT_EQ(n, 64);
  // Built with an explicit length, since the zero at position 10 would otherwise end the
  // comparison.
  EXPECT_EQ(std::string(hex.c_str(), 64), bytes);
}

TEST(DStringNumeros, UrlCodec) {
  DString s("a b&c");
  // A blank is left as it is, although the decoder turns "+" into one.
  s.Codifica_String_url();
  EXPECT_STREQ(s.c_str(), "a b%26c");
  s = "x/\xE9~";
  s.Codifica_String_url();
  EXPECT_STREQ(s.c_str(), "x%2F%E9%7E");

  struct Caso {
    char const* texto;
    char const* esperado;
  } const casos[] = {
      {"a+b%26c", "a b&c"},
      {"%41%62", "Ab"},
      {"ab%", "ab%"},  // a "%" near the end stays and nothing past the terminator is read
      {"ab%4", "ab%4"},
      {"%zz1", "%zz1"},
      {"%00x", "x"},  // a byte 0 produces nothing
      {"100%+", "100% "},
  };
  for (auto const& c : casos) {
    DString d(c.texto);
    d.URLDecode();
    EXPECT_STREQ(d.c_str(), c.esperado) << c.texto;
  }

  // Python's decoder is the peer for well-formed input.
  std::string fichero = quorv_test::TempDir() + "/url.txt";
  std::string entrada = "Caf%C3%A9+au+lait%2C+%3D%3F%26";
  ASSERT_TRUE(quorv_test::WriteFileBytes(fichero, entrada));
  std::string salida = quorv_test::TempDir() + "/url_out.txt";
  // unquote_to_bytes does not turn "+" into a blank, so that is done first. Doing it after
  // decoding would also change a plus that had been written as "%2B".
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 -c \"import sys,urllib.parse; sys.stdout.buffer.write("
                                   "urllib.parse.unquote_to_bytes(open(sys.argv[1]).read().replace('+',' ')))\" " +
                                   fichero + " > " + salida),
            0);
  DString d(entrada.c_str());
  d.URLDecode();
  EXPECT_EQ(Texto(d), quorv_test::ReadFileBytes(salida));
}

TEST(DStringNumeros, CommaCodecRestoresAnyText) {
  DString s("a,b%c\r\nd");
  // The percent sign is encoded too. Without that, a text already holding "%2C" could not be told
  // from an encoded comma.
  s.CodificaComasRet();
  EXPECT_STREQ(s.c_str(), "a%2Cb%25c%0D%0Ad");
  s.DescodificaComasRet();
  EXPECT_STREQ(s.c_str(), "a,b%c\r\nd");

  std::mt19937 azar(11);
  for (int vuelta = 0; vuelta < 300; ++vuelta) {
    std::string texto;
    int n = static_cast<int>(azar() % 30);
    for (int i = 0; i < n; ++i) {
      // Eight characters that the codec changes or could misread, used for about half of each
      // text. The index stays below 8 and so misses the terminator.
      char const especiales[] = ",%\r\nA5 \xFF";
      // The range is 1 to 255, because a zero would end the text early.
      texto += azar() % 2 ? especiales[azar() % 8] : static_cast<char>(1 + azar() % 255);
    }
    DString t(texto.c_str());
    t.CodificaComasRet();
    EXPECT_EQ(Texto(t).find_first_of(",\r\n"), std::string::npos);
    t.DescodificaComasRet();
    EXPECT_EQ(Texto(t), texto);
  }
  DString corto("ab%4");
  corto.DescodificaComasRet();
  // A "%" with one digit after it loses the percent sign here, while URLDecode leaves such an
  // ending whole.
  EXPECT_STREQ(corto.c_str(), "ab4");
}

TEST(DStringNumeros, SelectBody) {
  DString s("<HTML><BODY>\r\nOK 12\r\n</BODY></HTML>");
  // Keeps what lies between the two tags and strips the line ends around it. With the closing tag
  // missing or placed first, the result is false.
  EXPECT_TRUE(s.Select_Body_url());
  EXPECT_STREQ(s.c_str(), "OK 12");
  DString sin("<BODY>no end");
  EXPECT_FALSE(sin.Select_Body_url());
  EXPECT_STREQ(sin.c_str(), "<BODY>no end");
  DString al_reves("</BODY><BODY>");
  EXPECT_FALSE(al_reves.Select_Body_url());
}

TEST(DStringNumeros, RandomBytesComeFromTheSystemSource) {
  DString a;
  DString b;
  a.RandomBytes(32);
  b.RandomBytes(32);
  // Room for the 32 bytes and a terminator, which lets the result be handled as text too.
  ASSERT_GE(a.clentot(), 33);
  EXPECT_EQ(a.c_str()[32], 0);
  // Two draws of 256 bits never agree, and a tick-count seed would repeat them within a tick.
  EXPECT_NE(std::string(a.c_str(), 32), std::string(b.c_str(), 32));
  a.RandomBytes(0);
  EXPECT_STREQ(a.c_str(), "");
}
