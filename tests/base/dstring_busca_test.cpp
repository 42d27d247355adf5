/*
 * Pins down the text operations of DString and CDString: searching, comparing, trimming,
 * replacing, cutting, changing case and extracting. Many tests run a table of inputs and expected
 * results through one method or a small group. Most operations edit the string in place, so where
 * one string goes through several steps, each expected text builds on the step before and the
 * order matters. A string without a buffer, an emptied string and a null pointer are tried
 * separately, because the methods do not treat them alike.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/dstring_busca.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, since C's comparison functions promise the sign and
// not the size: 5 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

TEST(DStringBusca, CharacterSearchesWithNullAndTerminator) {
  DString sin_buffer;
  // Without a buffer the string behaves like an empty text whose terminator is at 0.
  EXPECT_EQ(sin_buffer.strchr('\0'), 0);
  EXPECT_EQ(sin_buffer.strchr('a'), -1);
  EXPECT_EQ(sin_buffer.strchr_inv('\0'), 0);
  EXPECT_EQ(sin_buffer.strchr_inv('a'), -1);

  DString vacio;
  vacio.Empty();
  // An emptied string differs here from one without a buffer: the backward search for the
  // terminator gives -1, not 0.
  EXPECT_EQ(vacio.strchr_inv('\0'), -1);

  DString abc("abcabc");
  // The terminator can be searched for and is found at the index equal to the length.
  EXPECT_EQ(DString("abc").strchr('\0'), 3);
  EXPECT_EQ(abc.strchr('c'), 2);
  EXPECT_EQ(abc.strchr(3, 'a'), 3);
  EXPECT_EQ(abc.strchr(4, 'a'), -1);
  // The forward search refuses a start past the terminator or below zero, while the backward
  // search further down clamps a start that is too large.
  EXPECT_EQ(abc.strchr(7, 'a'), -1);
  EXPECT_EQ(abc.strchr(-1, 'a'), -1);
  EXPECT_EQ(abc.strchr_single(1, 'b'), 1);
  EXPECT_EQ(abc.strchr_inv('a'), 3);
  // The backward search begins at the given index and moves towards 0, so from 2 it meets the "a"
  // at 0 and not the one at 3.
  EXPECT_EQ(abc.strchr_inv(2, 'a'), 0);
  EXPECT_EQ(abc.strchr_inv(100, 'c'), 5);  // clamped to the last character
  // The first argument is a set of characters: the result is the first position holding one of
  // them, whatever their order in the set. An empty set matches nothing.
  EXPECT_EQ(abc.strchrs("xc", 0), 2);
  EXPECT_EQ(abc.strchrs("xc", 3), 5);
  EXPECT_EQ(abc.strchrs("", 0), -1);
  EXPECT_EQ(abc.strchrs("xyz", 0), -1);
  EXPECT_EQ(abc.strstr("cab"), 2);
  EXPECT_EQ(abc.strstr("cba"), -1);
  EXPECT_EQ(abc.Cuenta_Caracter('b'), 2);
  EXPECT_EQ(sin_buffer.Cuenta_Caracter('b'), 0);
}

TEST(DStringBusca, MemchrReachesBytesPastATerminatorButNotPastTheBuffer) {
  DString s;
  char const bytes[6] = {'a', 0, 'b', 0, 'c', 0};
  // Copied by count, because a text copy would stop at the zero after "a".
  s.memcpy(bytes, 6);
  EXPECT_EQ(s.memchr('c', 6), 4);
  // A count of 4 covers offsets 0 to 3, one short of the "c".
  EXPECT_EQ(s.memchr('c', 4), -1);
  EXPECT_EQ(s.memchr('z', 1 << 20), -1);  // bounded by the capacity
  EXPECT_EQ(DString().memchr('a', 10), -1);
}

TEST(DStringBusca, WholeWordAndFoldedSearch) {
  struct Caso {
    char const* texto;
    char const* patron;
    int inicio;
    // palabra accepts whole words only. mayusculas upper-cases the searched text but not the
    // pattern, so the caller passes the pattern in capitals. pliega makes "-", "'" and "_" in the
    // text match a blank.
    bool palabra, mayusculas, pliega;
    int esperado;
  } const casos[] = {
      {"a10", "10", 0, true, false, false, -1},     // a is a word character
      {"a 10 b", "10", 0, true, false, false, 2},
      {"01", "1", 0, true, false, false, -1},       // so is 0
      {"10_", "10", 0, true, false, false, -1},     // and the underscore
      {"x10 10", "10", 0, true, false, false, 4},
      {"(10)", "10", 0, true, false, false, 1},
      {"10", "10", 0, true, false, false, 0},
      {"abcabc", "abc", 1, false, false, false, 3},
      {"abc", "abc", 4, false, false, false, -1},
      {"Hello World", "WORLD", 0, false, true, false, 6},
      {"Hello World", "world", 0, false, true, false, -1},  // the pattern is never upper-cased
      {"saint-jean", "SAINT JEAN", 0, false, true, true, 0},
      {"l'eau_vive", "L EAU VIVE", 0, false, true, true, 0},
      {"saint-jean", "saint jean", 0, false, false, true, 0},
      {"saint-jean", "SAINT JEAN", 0, false, true, false, -1},
      {"rue Jean", "JEAN", 0, true, true, false, 4},
  };
  for (auto const& c : casos) {
    DString s(c.texto);
    // A rejected occurrence does not end the search: in "x10 10" the match at 1 follows a word
    // character, so the search goes on to the one at 4.
    EXPECT_EQ(s.strstrpos(c.patron, c.inicio, c.palabra, c.mayusculas, c.pliega), c.esperado)
        << c.texto << " / " << c.patron;
  }
  EXPECT_EQ(DString().strstrpos("a"), -1);
  EXPECT_EQ(DString("a").strstrpos(nullptr), -1);
}

// The comparison methods follow different rules for null and empty texts, so one cannot simply be
// swapped for another.
TEST(DStringBusca, NullAndEmptyRulesOfTheComparisons) {
  DString sin_buffer;
  DString vacio;
  vacio.Empty();
  DString abc("abc");

  // DString: null pointer, no buffer and empty text are one text.
  EXPECT_TRUE(sin_buffer == nullptr);
  EXPECT_TRUE(sin_buffer == "");
  EXPECT_TRUE(vacio == nullptr);
  EXPECT_TRUE(sin_buffer == vacio);
  EXPECT_FALSE(abc == nullptr);
  EXPECT_TRUE(abc != nullptr);
  EXPECT_TRUE(abc == "abc");
  EXPECT_TRUE(abc == DString("abc"));
  EXPECT_TRUE(abc != "abd");

  // CDString: a null view equals only a null pointer.
  CDString vista_nula;
  CDString vista_vacia("");
  EXPECT_TRUE(vista_nula == nullptr);
  // This is where the view differs from DString, for which a null pointer and "" are the same
  // text.
  EXPECT_FALSE(vista_nula == "");
  EXPECT_TRUE(vista_vacia == "");
  EXPECT_FALSE(vista_vacia == nullptr);
  EXPECT_TRUE(CDString("abc") == "abc");
  EXPECT_TRUE(CDString("abc") != "ab");

  // Strcmp: the empty text before every non-empty text.
  EXPECT_EQ(sin_buffer.Strcmp(nullptr), 0);
  EXPECT_EQ(abc.Strcmp(nullptr), 1);
  EXPECT_EQ(abc.Strcmp(""), 1);
  EXPECT_EQ(vacio.Strcmp("a"), -1);
  EXPECT_EQ(Sign(abc.Strcmp("abd")), -1);
  // 0xE9 is 233 and "z" is 122, so the accented byte sorts after. Compared as signed chars it
  // would be -23 and sort before.
  EXPECT_EQ(Sign(DString("\xE9").Strcmp("z")), 1);  // bytes compare unsigned
  EXPECT_TRUE(vacio < "a");
  EXPECT_FALSE(vacio < "");
  EXPECT_TRUE(DString("b") > "a");
  EXPECT_TRUE(DString("a") < DString("b"));
  EXPECT_TRUE(DString("a") > DString());

  // Strcmpi: ASCII letters only; an empty text against a non-empty one gives 1.
  EXPECT_EQ(DString("HeLLo").Strcmpi("hello"), 0);
  EXPECT_EQ(Sign(DString("apple").Strcmpi("BANANA")), -1);
  // With one text empty and the other not, the result is 1 whichever side is empty. It tells equal
  // from different but cannot order a list that holds empty texts, as Strcmp can.
  EXPECT_EQ(vacio.Strcmpi("x"), 1);
  EXPECT_EQ(vacio.Strcmpi(nullptr), 0);
  EXPECT_EQ(abc.Strcmpi(""), 1);
  // These bytes are the two cases of one letter in code page 1252, but no code page is consulted
  // here, so they stay different.
  EXPECT_NE(DString("\xC9").Strcmpi("\xE9"), 0);

  // strncmp
  EXPECT_EQ(abc.strncmp("abx", 2), 0);
  EXPECT_NE(abc.strncmp("abx", 3), 0);
  EXPECT_EQ(sin_buffer.strncmp(nullptr, 3), 0);
  EXPECT_EQ(abc.strncmp(nullptr, 3), 1);
  // Follows Strcmpi's rule for an empty text, not Strcmp's, which gives -1.
  EXPECT_EQ(vacio.strncmp("a", 1), 1);

  EXPECT_EQ(DString("MAP").CompareNoCase(u"map"), 0);
  EXPECT_EQ(vacio.CompareNoCase(nullptr), 0);
  EXPECT_EQ(abc.CompareNoCase(nullptr), 1);
}

TEST(DStringBusca, FreeCaseInsensitiveComparisonsAgreeWithStrcasecmp) {
  // The marks lie between or near the letter ranges. "_" sorts before "b" but after "B", so the
  // result depends on folding to lower case as strcasecmp does. "[" and "{" differ by the same
  // 0x20 as the two cases of a letter, so folding by that bit alone would wrongly make them equal.
  char const* const textos[] = {"", "a", "A", "abc", "ABD", "ab", "Zeta", "zeta", "a_b", "A^B", "[x", "{x"};
  for (char const* a : textos) {
    for (char const* b : textos) {
      EXPECT_EQ(Sign(Dstrcmpi(a, b)), Sign(strcasecmp(a, b))) << a << " / " << b;
      EXPECT_EQ(Sign(Dstrncmpi(a, b, 2)), Sign(strncasecmp(a, b, 2))) << a << " / " << b;
    }
  }
  EXPECT_EQ(Dstrcmpi(nullptr, ""), 0);
  // With a length of zero nothing is compared, so different texts count as equal.
  EXPECT_EQ(Dstrncmpi("abc", "abd", 0), 0);

  // The member form keeps Strcmpi's null and empty rules; the two-text form stays reachable
  // unqualified from a class derived from DString.
  struct Derivado : DString {
    using DString::DString;
    // Name lookup inside the class stops at the member name, so this call compiles only if the
    // two-text form can be found there too.
    int Compara(char const* a, char const* b) const { return Dstrcmpi(a, b); }
  };
  Derivado d("MiXto");
  EXPECT_EQ(d.Dstrcmpi("mixto"), 0);
  EXPECT_EQ(Sign(d.Dstrcmpi("mixta")), 1);
  EXPECT_EQ(DString().Dstrcmpi(nullptr), 0);
  EXPECT_EQ(DString().Dstrcmpi(""), 0);
  EXPECT_EQ(DString("a").Dstrcmpi(""), 1);
  EXPECT_EQ(Sign(d.Compara("abc", "ABD")), -1);
}

TEST(DStringBusca, Trimming) {
  struct Caso {
    char const* texto;
    // Each column is the result of one method on the same text. espacios strips blanks from both
    // ends, tabs strips blanks and tabs, izquierda does so on the left only, retornos strips
    // carriage returns and line feeds, and duplicados shrinks runs of blanks to one.
    char const* espacios;
    char const* tabs;
    char const* izquierda;
    char const* retornos;
    char const* duplicados;
  } const casos[] = {
      {"  a b  ", "a b", "a b", "a b  ", "  a b  ", " a b "},
      {"\t a \t", "\t a \t", "a", "a \t", "\t a \t", "\t a \t"},
      {"   ", "", "", "", "   ", " "},
      {"\r\nx y\n\r", "\r\nx y\n\r", "\r\nx y\n\r", "\r\nx y\n\r", "x y", "\r\nx y\n\r"},
      {"a   b    c", "a   b    c", "a   b    c", "a   b    c", "a   b    c", "a b c"},
      {"", "", "", "", "", ""},
  };
  for (auto const& c : casos) {
    DString s(c.texto);
    s.Saca_Espacios_AntesDespues();
    EXPECT_STREQ(s.c_str(), c.espacios) << c.texto;
    // The methods edit in place, so the text is set again before each one.
    s = c.texto;
    s.Trim();
    EXPECT_STREQ(s.c_str(), c.tabs) << c.texto;
    s = c.texto;
    s.TrimLeft();
    EXPECT_STREQ(s.c_str(), c.izquierda) << c.texto;
    s = c.texto;
    s.Saca_Returns_AntesDespues();
    EXPECT_STREQ(s.c_str(), c.retornos) << c.texto;
    s = c.texto;
    // Runs at the ends shrink to one blank but do not vanish: three blanks alone become one.
    s.Saca_Espacios_Duplicados();
    EXPECT_STREQ(s.c_str(), c.duplicados) << c.texto;
  }
  DString sin_buffer;
  sin_buffer.Saca_Espacios_AntesDespues();
  // Trimming gives a string without a buffer one of its own, so c_ptr is no longer null.
  EXPECT_NE(sin_buffer.c_ptr(), nullptr);
}

TEST(DStringBusca, Delimiters) {
  struct Caso {
    char const* texto;
    // Lambdas without captures convert to a plain function pointer, which lets one table hold
    // different methods.
    bool (*operacion)(DString&);
    // False does not mean the text is unchanged: "x]y" gives false yet is cut to "x". With
    // brackets a missing closing mark still gives true, as in "[ab", while an unclosed quote gives
    // false and stays.
    bool resultado;
    char const* queda;
  } const casos[] = {
      {"x]y", [](DString& s) { return s.Saca_Corchetes(); }, false, "x"},
      {"[ab]c", [](DString& s) { return s.Saca_Corchetes(); }, true, "ab"},
      {"]ab", [](DString& s) { return s.Saca_Corchetes(); }, false, "]ab"},
      {"[ab", [](DString& s) { return s.Saca_Corchetes(); }, true, "ab"},
      {"(a(b)c)d", [](DString& s) { return s.Saca_Parententesis(); }, true, "a(b)c"},
      {"a)b", [](DString& s) { return s.Saca_Parententesis(); }, false, "a"},
      {"  \"abc\"  ", [](DString& s) { return s.Saca_Comillas(); }, true, "abc"},
      {"\"", [](DString& s) { return s.Saca_Comillas(0); }, false, "\""},
      {"abc\"", [](DString& s) { return s.Saca_Comillas(); }, false, "abc"},
      {"\"abc", [](DString& s) { return s.Saca_Comillas(); }, false, "\"abc"},
      {"'x'", [](DString& s) { return s.Saca_Comillas('\''); }, true, "x"},
      {"\"\"", [](DString& s) { return s.Saca_Comillas(); }, true, ""},
      {" <mail@x> ", [](DString& s) { return s.Saca_Comillas_MayorMenor(); }, true, "mail@x"},
      {"", [](DString& s) { return s.Saca_Comillas_MayorMenor(); }, false, ""},
  };
  for (auto const& c : casos) {
    DString s(c.texto);
    EXPECT_EQ(c.operacion(s), c.resultado) << c.texto;
    EXPECT_STREQ(s.c_str(), c.queda) << c.texto;
  }
  EXPECT_TRUE(DString("[a]").Es_String_Corchetes());
  // At least one character is needed between the brackets.
  EXPECT_FALSE(DString("[]").Es_String_Corchetes());
  EXPECT_FALSE(DString("[a").Es_String_Corchetes());
}

TEST(DStringBusca, SustituyeGrowsTheTextAndNeverLoops) {
  DString s("aaa");
  // The search goes on after the inserted text and not inside it. Otherwise the "a" in each "aa"
  // would be found again without end.
  EXPECT_EQ(s.Sustituye("a", "aa"), 3);
  EXPECT_STREQ(s.c_str(), "aaaaaa");

  // Far past the first buffer's capacity.
  std::string largo(200, 'x');
  s = largo.c_str();
  EXPECT_EQ(s.Sustituye("x", "<x>"), 200);
  std::string esperado;
  for (int i = 0; i < 200; ++i) esperado += "<x>";
  EXPECT_EQ(std::string(s.c_str()), esperado);
  EXPECT_EQ(s.Sustituye("<x>", ""), 200);
  EXPECT_STREQ(s.c_str(), "");

  s = "cat catalog cat";
  // The third argument asks for whole words, so "catalog" keeps its first three letters.
  EXPECT_EQ(s.Sustituye("cat", "dog", true), 2);
  EXPECT_STREQ(s.c_str(), "dog catalog dog");

  s = "map.bmp";
  EXPECT_EQ(s.Sustituye(".bmp", ".qbmp"), 1);
  EXPECT_STREQ(s.c_str(), "map.qbmp");
  // Replacing a text by itself counts as nothing done, although "q" does occur. An empty pattern
  // matches nowhere.
  EXPECT_EQ(s.Sustituye("q", "q"), 0);
  EXPECT_EQ(s.Sustituye("", "z"), 0);
  EXPECT_EQ(s.Sustituye("zz", "y"), 0);
  EXPECT_STREQ(s.c_str(), "map.qbmp");

  // The pattern taken from this very text.
  s = "abab";
  // The pattern "ab" lies in the buffer being rewritten, so its value has to be taken before the
  // first replacement overwrites it.
  EXPECT_EQ(s.Sustituye(s.c_str() + 2, "c"), 2);
  EXPECT_STREQ(s.c_str(), "cc");

  s = "a-b-c";
  EXPECT_EQ(s.Sustituye('-', '+'), 2);
  EXPECT_STREQ(s.c_str(), "a+b+c");
  EXPECT_EQ(s.Sustituye('+', '+'), 0);
}

TEST(DStringBusca, RemovingInsertingAndCutting) {
  DString s("a&b&c");
  EXPECT_STREQ(s.Elimina_Umpersand().c_str(), "ab&c");
  EXPECT_TRUE(s.Elimina_Caracter('b'));
  EXPECT_FALSE(s.Elimina_Caracter('z'));
  // The terminator is refused, since taking it out would leave the text without an end.
  EXPECT_FALSE(s.Elimina_Caracter('\0'));
  EXPECT_STREQ(s.c_str(), "a&c");

  s = "a,b;c,d";
  EXPECT_TRUE(s.Elimina_Caracteres_Todos(",;"));
  EXPECT_STREQ(s.c_str(), "abcd");
  s = "x.y.z";
  EXPECT_TRUE(s.Elimina_Caracter_Todos('.'));
  EXPECT_STREQ(s.c_str(), "xyz");

  s = "name.ext.bak";
  // Cuts the text at the last dot and returns where it was, so "name.ext.bak" loses ".bak".
  // Caracter_Final cuts at the first one, and without a match the text stays whole.
  EXPECT_EQ(s.Caracter_Final_inv('.'), 8);
  EXPECT_STREQ(s.c_str(), "name.ext");
  EXPECT_EQ(s.Caracter_Final('.'), 4);
  EXPECT_STREQ(s.c_str(), "name");
  EXPECT_EQ(s.Caracter_Final('.'), -1);
  EXPECT_STREQ(s.c_str(), "name");

  s = "abc";
  s.Inserta("XY", 1);
  EXPECT_STREQ(s.c_str(), "aXYbc");
  // A position equal to the length appends. Further on, or below zero, the call does nothing.
  s.Inserta("!", 5);
  EXPECT_STREQ(s.c_str(), "aXYbc!");
  s.Inserta("?", 7);
  s.Inserta("?", -1);
  EXPECT_STREQ(s.c_str(), "aXYbc!");
  s.Inserta(s.c_str(), 0);  // from this very text
  EXPECT_STREQ(s.c_str(), "aXYbc!aXYbc!");

  s = "abcdef";
  s.Elimina(1, 2);
  EXPECT_STREQ(s.c_str(), "adef");
  // The second argument is a count and is clipped to what remains. A start outside the text
  // removes nothing.
  s.Elimina(2, 100);
  EXPECT_STREQ(s.c_str(), "ad");
  s.Elimina(5, 1);
  s.Elimina(-1, 1);
  EXPECT_STREQ(s.c_str(), "ad");

  s = "abcdef";
  s.SkipFirsts(2);
  EXPECT_STREQ(s.c_str(), "cdef");
  s.SkipFirsts(4);
  EXPECT_STREQ(s.c_str(), "");

  // The result is terminated even when it is cut, which C's strncpy does not do.
  s.strncpy("hello", 3);
  EXPECT_STREQ(s.c_str(), "hel");
  s.strncpy("hi", 10);
  EXPECT_STREQ(s.c_str(), "hi");

  s = "abcd";
  s.Reverse();
  EXPECT_STREQ(s.c_str(), "dcba");
  s = "abcd";
  s.Reverse(1, 2);
  EXPECT_STREQ(s.c_str(), "acbd");
  // The end is clipped to the last character, so positions 2 and 3 swap and "acbd" becomes "acdb".
  s.Reverse(2, 99);
  EXPECT_STREQ(s.c_str(), "acdb");
}

TEST(DStringBusca, EliminaUltimoTakesWholeUtf8Characters) {
  DString latin("caf\xE9");
  // In code page 1252 a character is one byte, so 0xE9 goes alone.
  latin.SetCodepage(1252);
  latin.Elimina_Ultimo();
  EXPECT_STREQ(latin.c_str(), "caf");

  struct Caso {
    char const* texto;
    char const* queda;
  } const casos[] = {
      {"caf\xC3\xA9", "caf"},                 // two-byte character
      {"x\xE2\x82\xAC", "x"},                 // euro sign, three bytes
      {"x\xF0\x9F\x97\xBA", "x"},             // four bytes
      {"\xC3\xA9", ""},
      {"a\xA9", "a"},                         // a continuation byte without lead goes alone
      {"\xA9\xA9", "\xA9"},                   // never walks before the start
      {"x\xC3\x80\x80\x80\x80", "x\xC3\x80\x80\x80"},  // at most three continuation bytes belong to a lead
      {"ab", "a"},
  };
  for (auto const& c : casos) {
    DString s(c.texto);
    // 65001 is the UTF-8 code page. With it the call steps back over continuation bytes to the
    // lead byte: for E2 82 AC it passes AC and 82, reaches E2 and drops all three.
    s.SetCodepage(65001);
    s.Elimina_Ultimo();
    EXPECT_STREQ(s.c_str(), c.queda) << c.texto;
  }
  DString vacio;
  vacio.Elimina_Ultimo();
  // Nothing to remove means nothing allocated: the string stays without a buffer.
  EXPECT_EQ(vacio.c_ptr(), nullptr);
}

TEST(DStringBusca, CaseOfLetters) {
  DString s("&file name");
  // A leading "&" is skipped and the letter after it is raised. A digit in first place ends the
  // search, so "1abc" stays.
  s.Primera_Letra_Mayusculas();
  EXPECT_STREQ(s.c_str(), "&File name");
  s = "1abc";
  s.Primera_Letra_Mayusculas();
  EXPECT_STREQ(s.c_str(), "1abc");

  s = "jEAN-pierre de LA rue";
  // Lowers the rest of each word as well as raising its first letter, and a hyphen starts a new
  // word just as a blank does.
  s.ProperCase();
  EXPECT_STREQ(s.c_str(), "Jean-Pierre De La Rue");

  s = "Hello World 1";
  s.A_Mayusculas();
  EXPECT_STREQ(s.c_str(), "HELLO WORLD 1");
  // The false argument leaves the first character as it is, so the capital H survives.
  s.A_Minusculas(false);
  EXPECT_STREQ(s.c_str(), "Hello world 1");
  s.A_Minusculas();
  EXPECT_STREQ(s.c_str(), "hello world 1");

  s = "plain";
  s.Elimina_Caracteres_128();
  EXPECT_STREQ(s.c_str(), "plain");
  s = "a\x80z";
  s.Elimina_Caracteres_128();
  // The cast matters: as a signed char a byte of 0x80 or more is negative and would pass the test.
  for (char const* p = s.c_str(); *p != 0; ++p) EXPECT_LT(static_cast<unsigned char>(*p), 0x80);
}

TEST(DStringBusca, AccentedLettersGoThroughTheCodePage) {
  // The code page decides which letter a byte stands for, so each row sets its own. The literals
  // are split after an escape where the next letter is a hex digit, because "\xC9C" would be read
  // as one longer escape.
  struct Caso {
    char const* texto;
    int codepage;
    void (*operacion)(DString&);
    char const* esperado;
  } const casos[] = {
      {"\xE9t\xE9", 1252, [](DString& s) { s.A_Mayusculas(true); }, "\xC9T\xC9"},
      {"\xE9t\xE9", 1252, [](DString& s) { s.A_Mayusculas(false); }, "\xE9T\xE9"},
      {"\xC9" "COLE", 1252, [](DString& s) { s.A_Minusculas(); }, "\xE9" "cole"},
      {"\xE9" "COLE \xE0-\xE9T\xC9", 1252, [](DString& s) { s.ProperCase(); }, "\xC9" "cole \xC0-\xC9t\xE9"},
      {"caf\xC3\xA9", 65001, [](DString& s) { s.A_Mayusculas(true); }, "CAF\xC3\x89"},
      {"caf\xC3\xA9 \xC3\xA0", 65001, [](DString& s) { s.ProperCase(); }, "Caf\xC3\xA9 \xC3\xA0"},
      {"\xE9t\xE9 \xD1", 1252, [](DString& s) { s.Elimina_Caracteres_128(); }, "ete N"},
  };
  for (auto const& c : casos) {
    DString s(c.texto);
    s.SetCodepage(c.codepage);
    c.operacion(s);
    EXPECT_STREQ(s.c_str(), c.esperado) << c.texto;
  }

  // Folded search: the text's accents fold, the pattern is given plain and upper-cased.
  DString nombre("\xC9" "cole Saint-\xC9tienne");
  nombre.SetCodepage(1252);
  // The hyphen folds to a blank and the accented capital to E. The result counts bytes of the text
  // itself: the first word has five and the blank one, which gives 6.
  EXPECT_EQ(nombre.strstrpos("SAINT ETIENNE", 0, false, true, true), 6);
  EXPECT_EQ(nombre.strstrpos("ECOLE", 0, true, true, true), 0);
  EXPECT_EQ(nombre.strstrpos("ECOLE", 0, false, true, false), -1);
  EXPECT_EQ(nombre.search("SAINT ETIENNE"), 6);

  DString mapa("MAP\xC9");
  mapa.SetCodepage(1252);
  // The argument is UTF-16 and the text is read through its code page, so accented letters match
  // regardless of case, which Strcmpi does not offer.
  EXPECT_EQ(mapa.CompareNoCase(u"map\u00c9"), 0);
}

TEST(DStringBusca, Extracting) {
  DString s("abcdef");
  s.SetCodepage(65001);
  struct Caso {
    // The same two numbers mean different things: Mid takes a start and a count, Mid2 a first and
    // last position, and SubString a start and an exclusive end. From "abcdef", 3 and 2 give "de"
    // with Mid and nothing with the others. An end of -1 means up to the end for Mid2 only.
    int a, b;
    char const* mid;
    char const* mid2;
    char const* sub;
  } const casos[] = {
      {1, 3, "bcd", "bcd", "bc"},
      {0, 100, "abcdef", "abcdef", "abcdef"},
      {4, -1, "", "ef", ""},
      {3, 2, "de", "", ""},
      {6, 1, "", "", ""},
      {-1, 2, "", "", ""},
      {5, 5, "f", "f", ""},
  };
  for (auto const& c : casos) {
    EXPECT_STREQ(s.Mid(c.a, c.b).c_str(), c.mid) << c.a << "," << c.b;
    EXPECT_STREQ(s.Mid2(c.a, c.b).c_str(), c.mid2) << c.a << "," << c.b;
    EXPECT_STREQ(s.SubString(c.a, c.b).c_str(), c.sub) << c.a << "," << c.b;
  }
  // The extracted text carries the code page of its source, so later case changes read its bytes
  // the same way.
  EXPECT_EQ(s.Mid(1, 2).GetCodepage(), 65001);
  EXPECT_STREQ(s.c_str(), "abcdef");
}

TEST(DStringBusca, ParenthesesAndWords) {
  int abre = 0;
  int cierra = 0;
  // Finds the first closing parenthesis and the nearest opening one before it, here the pair
  // around "b".
  EXPECT_TRUE(CDString("f(a(b)c)").Busca_Parentesis_Internos(abre, cierra));
  EXPECT_EQ(abre, 3);
  EXPECT_EQ(cierra, 5);
  // A closing mark alone still counts as found, so the caller has to test the opening position for
  // -1.
  EXPECT_TRUE(CDString("a)b").Busca_Parentesis_Internos(abre, cierra));
  EXPECT_EQ(abre, -1);
  EXPECT_EQ(cierra, 1);
  EXPECT_FALSE(CDString("a(b").Busca_Parentesis_Internos(abre, cierra));

  CDString linea("one \"two three\"  four");
  // Returns where the next word begins, not where the separator is. From 4 it passes the quoted
  // text and both blanks and lands on 17.
  EXPECT_EQ(linea.Obten_Siguiente_Palabra(0, " "), 4);
  EXPECT_EQ(linea.Obten_Siguiente_Palabra(4, " "), 17);  // the quoted space does not count
  EXPECT_EQ(linea.Obten_Siguiente_Palabra(17, " "), -1);
  // Separators with nothing after them lead to no word.
  EXPECT_EQ(CDString("a,,").Obten_Siguiente_Palabra(0, ","), -1);
}

TEST(DStringBusca, MemoryFill) {
  char bloque[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // Counts of zero or less write nothing, so bytes 0 to 2 become "x", 3 and 4 become zero, and the
  // last three keep their 1.
  Dsetmem(bloque, 3, 'x');
  DZeroMemory(bloque + 3, 2);
  Dsetmem(bloque, 0, 'y');
  Dsetmem(bloque, -4, 'y');
  char const esperado[8] = {'x', 'x', 'x', 0, 0, 1, 1, 1};
  EXPECT_EQ(std::memcmp(bloque, esperado, 8), 0);
}
