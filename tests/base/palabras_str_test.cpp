/*
 * Pins down how texts are cut into words and pairs, using tables of input, options and expected
 * result. The copying splitters of CDString and DString fill a vector, TPalabrasStr keeps its own
 * table of words, and TKeyValueList reads key=value lines. The first two disagree on a leading
 * separator, on empty text and on a limit of 0, so their tables are not interchangeable. The
 * Palabras helpers turn either result into strings, so that whole lists are compared at once.
 */
#include "engine/base/palabras_str.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/vectores.h"

namespace {

std::vector<std::string> Palabras(Vector<DString> const& v) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < v.Count(); ++i) r.emplace_back(v[i].c_str());
  return r;
}

std::vector<std::string> Palabras(TPalabrasStr const& p) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < p.Numero(); ++i) r.emplace_back(p[i].c_str());
  return r;
}

using W = std::vector<std::string>;

TEST(SeparaEnPalabras, CopyingSplitterRules) {
  struct Caso {
    char const* texto;
    char const* separadores;
    // -1 sets no limit and 0 gives no words. With a limit the last word keeps the rest uncut:
    // "a,b,c,d" with 2 gives "a" and "b,c,d".
    int maximo;
    // When empty words are dropped, a leading separator stays in the first word, as in ",a". A
    // separator at the very end adds no empty word under either setting.
    bool vacias;
    W esperado;
  } casos[] = {
      {"a,,b", ",", -1, false, {"a", "b"}},
      {"a,,b", ",", -1, true, {"a", "", "b"}},
      {",a,b", ",", -1, false, {",a", "b"}},
      {",a,b", ",", -1, true, {"", "a", "b"}},
      {"a,b,c,d", ",", 2, false, {"a", "b,c,d"}},
      {"a,,b,c", ",", 2, false, {"a", "b,c"}},
      {"a,b,c,d", ",", 1, false, {"a,b,c,d"}},
      {"a,b,", ",", -1, false, {"a", "b"}},
      {"a,b,", ",", -1, true, {"a", "b"}},
      {"a b;c", " ;", -1, false, {"a", "b", "c"}},
      {"", ",", -1, true, {}},
      {"abc", ",", -1, false, {"abc"}},
      {"a,b", ",", 0, false, {}},
  };
  for (auto const& c : casos) {
    Vector<DString> v(0, 4);
    // Checks that a split clears the vector first, even for the empty text, which yields no words.
    v.Insert(new DString("stale"));
    EXPECT_TRUE(CDString(c.texto).Separa_En_Palabras(c.separadores, v, c.maximo, c.vacias, 1252));
    EXPECT_EQ(Palabras(v), c.esperado) << c.texto << " max " << c.maximo << " keep " << c.vacias;
  }
}

TEST(SeparaEnPalabras, KeepingSeparatorsTrimmingAndCodePages) {
  Vector<DString> v(0, 4);
  CDString("a,b;c").Separa_En_Palabras_Y_Mantiene(",;", v, -1, false, -1);
  EXPECT_EQ(Palabras(v), (W{"a,", "b;", "c"}));
  CDString("a,,b").Separa_En_Palabras_Y_Mantiene(",", v, -1, false, -1);
  EXPECT_EQ(Palabras(v), (W{"a,", "b"})) << "a separator that ends no word is dropped";
  CDString("a,b,c").Separa_En_Palabras_Y_Mantiene(",", v, 2, false, -1);
  EXPECT_EQ(Palabras(v), (W{"a,", "b,c"}));

  // The empty word between the two bars is kept, and each word loses the spaces around it.
  CDString("x || y").Separa_En_Palabras_SinEspacios("|", v, -1, 1252);
  EXPECT_EQ(Palabras(v), (W{"x", "", "y"}));
  CDString(" x |\ty ").Separa_En_Palabras_SinEspacios("|", v, -1, 0);
  EXPECT_EQ(Palabras(v), (W{"x", "\ty"})) << "tabs stay";

  CDString("a,b").Separa_En_Palabras(",", v, -1, false, 1253);
  EXPECT_EQ(v[0].GetCodepage(), 1253);
  EXPECT_EQ(v[1].GetCodepage(), 1253);
  DString propio("a,b");
  propio.SetCodepage(1251);
  // Without a code page argument the words take that of the text they came from, here 1251.
  propio.Separa_En_Palabras(",", v, -1, false);
  EXPECT_EQ(v[1].GetCodepage(), 1251);
}

TEST(SeparaEnPalabras, SplitInTwo) {
  DString a("old"), b("old");
  // A split needs something before the separator; on failure both outputs keep their old text.
  EXPECT_FALSE(CDString("=x").Separa_en_Dos_Por(a, b, '='));
  EXPECT_FALSE(CDString("x").Separa_Por_Asignacion(a, b));
  EXPECT_EQ(std::string(a.c_str()), "old");
  EXPECT_EQ(std::string(b.c_str()), "old");
  // Only the first '=' splits, and the spaces around it stay with the parts.
  EXPECT_TRUE(CDString("key = a=b").Separa_Por_Asignacion(a, b));
  EXPECT_EQ(std::string(a.c_str()), "key ");
  EXPECT_EQ(std::string(b.c_str()), " a=b");
  DString mismo("k=v");
  // An output may be the source itself, so the source must not be overwritten before both parts
  // are taken.
  EXPECT_TRUE(mismo.Separa_en_Dos_Por(mismo, b, '='));
  EXPECT_EQ(std::string(mismo.c_str()), "k");
  EXPECT_EQ(std::string(b.c_str()), "v");
}

TEST(PalabrasStr, SplitsInPlace) {
  struct Caso {
    char const* texto;
    // Here 0 as well as -1 means no limit, unlike in the copying splitter.
    int maximo;
    // Each separator ends a word, but the last one starts no new one: "a,," gives "a" and one
    // empty word. Text without any word still counts as one empty word.
    bool vacias;
    W esperado;
  } casos[] = {
      {"$GPGGA,123,,N", 0, true, {"$GPGGA", "123", "", "N"}},
      {"$GPGGA,123,,N", 0, false, {"$GPGGA", "123", "N"}},
      {"$GPGGA,123,,N", 2, true, {"$GPGGA", "123,,N"}},
      {"$GPGGA,123,,N", -1, true, {"$GPGGA", "123", "", "N"}},
      {",a,b", 0, false, {"a", "b"}},
      {",a,b", 0, true, {"", "a", "b"}},
      {"a,b,", 0, true, {"a", "b"}},
      {"a,,", 0, true, {"a", ""}},
      {"", 0, false, {""}},
      {",,,", 0, false, {""}},
  };
  for (auto const& c : casos) {
    DString texto(c.texto);
    TPalabrasStr p;
    EXPECT_EQ(p.Lee(texto, ",", c.maximo, c.vacias), static_cast<int32_t>(c.esperado.size())) << c.texto;
    EXPECT_EQ(Palabras(p), c.esperado) << c.texto << " max " << c.maximo << " keep " << c.vacias;
  }
}

TEST(PalabrasStr, StateCopiesAndHeapTable) {
  TPalabrasStr vacio;
  // -1 marks an object that has never split anything; after Vacia the count is 0.
  EXPECT_EQ(vacio.Numero(), -1);
  EXPECT_FALSE(vacio.Existe(0));
  EXPECT_STREQ(vacio[0].c_str(), "");

  std::string sesenta;
  for (int i = 0; i < 60; ++i) {
    sesenta += 'w';
    sesenta += std::to_string(i);
    sesenta += ';';
  }
  DString texto(sesenta.c_str());
  TPalabrasStr p(texto, ";", 0, false);
  ASSERT_EQ(p.Numero(), 60);
  EXPECT_TRUE(p.Existe(59));
  EXPECT_FALSE(p.Existe(60));
  EXPECT_STREQ(p[59].c_str(), "w59");
  EXPECT_STREQ(p[60].c_str(), "") << "beyond the count is the empty text";
  EXPECT_STREQ(p[-1].c_str(), "");
  EXPECT_EQ(p.Base(), 0);

  {
    // The copy owns its own table: it outlives the original's.
    TPalabrasStr copia(p);
    TPalabrasStr asignada;
    asignada = p;
    // Emptying the original must leave both copies with their 60 words.
    p.Vacia();
    EXPECT_EQ(p.Numero(), 0);
    ASSERT_EQ(copia.Numero(), 60);
    EXPECT_STREQ(copia[59].c_str(), "w59");
    EXPECT_STREQ(asignada[30].c_str(), "w30");
    // Re-splitting a copy into few words leaves the heap behind.
    DString corto("a b");
    EXPECT_EQ(copia.Lee(corto, " ", 0, false), 2);
    EXPECT_STREQ(copia[1].c_str(), "b");
  }
  DString pocas("x:y");
  TPalabrasStr q(pocas, ":", 0, false);
  TPalabrasStr r;
  r = q;
  EXPECT_STREQ(r[1].c_str(), "y");
}

TEST(KeyValueList, ReadFindGet) {
  TKeyValueList lista;
  lista.Read(DString("A = 1\r\n=2\r\nB\r\n\r\n\tKey\t=value=x\r\nA=second"));
  // Six lines, the blank one included, give three pairs. Keys lose the spaces and tabs around
  // them, and "value=x" shows that only the first '=' splits.
  ASSERT_EQ(lista.Count(), 3);
  DString v("old");
  EXPECT_TRUE(lista.Find("A", v));
  EXPECT_STREQ(v.c_str(), " 1") << "values keep their spaces; the first pair wins";
  EXPECT_STREQ(lista.Get("Key").c_str(), "value=x");
  EXPECT_STREQ(lista.Get("B").c_str(), "");
  EXPECT_FALSE(lista.Find("a", v)) << "keys compare case-sensitively";
  EXPECT_STREQ(v.c_str(), " 1");

  // A second Read replaces the earlier pairs, giving 2 and not 5, and its second argument replaces
  // the line end as separator.
  lista.Read(DString("x=1;y=2"), ";");
  EXPECT_EQ(lista.Count(), 2);
  EXPECT_STREQ(lista.Get("y").c_str(), "2");
}

}  // namespace
