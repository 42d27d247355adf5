/*
 * Checks the UTF-16 string DUString: conversion from bytes in a given code page, cutting to a
 * fixed capacity, searching, and reversal for drawing right-to-left text. Desde builds inputs and
 * Texto turns results into std::u16string, so that whole texts can be compared.
 */
#include "engine/base/dustring.h"

#include <gtest/gtest.h>

#include <string>
#include "tests/support/default_codepage.h"

using quorv_test::DefaultCodepage;

namespace {

std::u16string Texto(DUString const& s) { return std::u16string(static_cast<char16_t const*>(s)); }

// Writes the units straight into the buffer, without a code-page conversion, so the input does not
// depend on the process default. The extra unit holds the terminator.
DUString Desde(std::u16string const& texto) {
  DUString s(static_cast<int>(texto.size()) + 1);
  char16_t* p = s;
  texto.copy(p, texto.size());
  p[texto.size()] = 0;
  return s;
}

constexpr char16_t kAlef = 0x05D0;
constexpr char16_t kBet = 0x05D1;
constexpr char16_t kGimel = 0x05D2;

}  // namespace

TEST(DUString, BuiltFromBytesInACodePage) {
  DefaultCodepage defecto(1252);
  DUString utf8("caf\xC3\xA9", -1, 65001);
  EXPECT_EQ(Texto(utf8), u"caf\u00E9");
  EXPECT_EQ(utf8.strlen(), 4);
  EXPECT_EQ(utf8.Capacity(), 5 + 20);
  DUString defecto_cp("caf\xE9", -1, 0);
  EXPECT_EQ(Texto(defecto_cp), u"caf\u00E9") << "code page 0 is the process default";
  DUString::default_codepage = 1253;
  DUString griego("\xE1", -1, 0);
  EXPECT_EQ(Texto(griego), u"\u03B1");
  DUString parte("abcdef", 3, 1252);
  EXPECT_EQ(Texto(parte), u"abc");
  DUString nada(nullptr, -1, 1252);
  EXPECT_EQ(nada.strlen(), 0);
  DUString vacio("", -1, 1252);
  EXPECT_EQ(vacio.strlen(), 0);
}

TEST(DUString, AssignmentCutsToTheCapacity) {
  DefaultCodepage defecto(1252);
  DUString s(10);
  s = "abcdefghijklmnopqrstuvwxyz0123";
  EXPECT_EQ(Texto(s), u"abcdefghi") << "capacity - 1 units and the terminator";
  s = "xy";
  EXPECT_EQ(Texto(s), u"xy");
  DUString::default_codepage = 65001;
  DUString par(4);
  // Four units leave room for three and the terminator. After "ab" one is free, but the last
  // character needs two, so it is dropped whole.
  par = "ab\xF0\x9F\x98\x80";
  EXPECT_EQ(Texto(par), u"ab") << "half of a surrogate pair is never kept";
  DUString otro("longer text", -1, 1252);
  // Assigning another DUString does not cut: the 11 characters would not fit in the former
  // capacity of 10.
  s = otro;
  EXPECT_EQ(Texto(s), u"longer text");
  EXPECT_EQ(s.Capacity(), otro.Capacity()) << "with the other's capacity";
  DUString copia(s);
  s = "z";
  EXPECT_EQ(Texto(copia), u"longer text") << "copies own their buffers";
  // Self-assignment must not release the buffer before its text has been read.
  s = s;
  EXPECT_EQ(Texto(s), u"z");
}

TEST(DUString, ReverseAndIndexOf) {
  // A last index of -1 or past the end means the last character, and a negative first index counts
  // as 0. When first is not below last, as in {4, 1}, nothing moves.
  struct Caso {
    int primero, ultimo;
    std::u16string esperado;
  } const casos[] = {
      {0, -1, u"fedcba"}, {0, 99, u"fedcba"}, {1, 4, u"aedcbf"}, {2, 2, u"abcdef"},
      {4, 1, u"abcdef"},  {0, 1, u"bacdef"},  {-3, 2, u"cbadef"},
  };
  for (Caso const& c : casos) {
    DUString s = Desde(u"abcdef");
    s.Reverse(c.primero, c.ultimo);
    EXPECT_EQ(Texto(s), c.esperado) << c.primero << "," << c.ultimo;
  }
  DUString vacio(1);
  vacio.Reverse(0, -1);
  EXPECT_EQ(vacio.strlen(), 0);
  DUString s = Desde(u"abcabc");
  EXPECT_EQ(s.IndexOf(u'b', 0), 1);
  EXPECT_EQ(s.IndexOf(u'b', 2), 4);
  EXPECT_EQ(s.IndexOf(u'b', -5), 1);
  EXPECT_EQ(s.IndexOf(u'z', 0), -1);
  EXPECT_EQ(s.IndexOf(u'c', 6), -1) << "a start at the length";
  EXPECT_EQ(s.IndexOf(u'c', 60), -1);
}

TEST(DUString, ReverseFraseKeepsLeftToRightRunsReadable) {
  // The drawing is the whole text reversed, with each left-to-right run, spaces included, turned
  // back. For the first case, plain reversal gives "321 " before the two letters, and turning that
  // run back gives " 123".
  struct Caso {
    std::u16string logico;
    std::u16string dibujo;
  } const casos[] = {
      {{kAlef, kBet, u' ', u'1', u'2', u'3'}, {u' ', u'1', u'2', u'3', kBet, kAlef}},
      {u"plain text 42", u"plain text 42"},
      {{kAlef, kBet, kGimel}, {kGimel, kBet, kAlef}},
      {{kAlef, u' ', u'a', u'b', u' ', kBet}, {kBet, u' ', u'a', u'b', u' ', kAlef}},
      {{kAlef, u'!', kBet}, {kBet, u'!', kAlef}},
      {{u'x', u'y', kAlef, 0xFE8F, 0x0628}, {0x0628, 0xFE8F, kAlef, u'x', u'y'}},
      {u"", u""},
  };
  for (Caso const& c : casos) {
    DUString s = Desde(c.logico);
    s.ReverseFrase();
    EXPECT_EQ(Texto(s), c.dibujo);
  }
}

TEST(DUString, RightToLeftCharacters) {
  // The values sit mostly on the edges of three ranges, 0590 to 06FF, FB10 to FDFF and FE70 to
  // FEFE; the list below takes the neighbours just outside them.
  for (char16_t c : {0x0590, 0x05D0, 0x06FF, 0xFB10, 0xFDFF, 0xFE70, 0xFEFE}) {
    EXPECT_TRUE(DUString::Es_Derecha_Izquierda(c)) << std::hex << int(c);
  }
  for (char16_t c : {0x058F, 0x0700, 0xFB0F, 0xFE00, 0xFE6F, 0xFEFF, 0x31, 0x20}) {
    EXPECT_FALSE(DUString::Es_Derecha_Izquierda(c)) << std::hex << int(c);
  }
}
