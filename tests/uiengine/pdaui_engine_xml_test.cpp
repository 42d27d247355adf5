/*
 * Feeds short literal texts to the XML reader and compares the resulting tree, flattened to one
 * string by Dump, with the expected one. Parse takes a writable character buffer and may change
 * it, so the tests parse a std::string or vector of their own, not a literal. One table covers
 * what the reader accepts and refuses, and the buffer tests cover blanking, failure, depth and
 * truncated input. The getter tests share one parsed node through a fixture, while the editing
 * tests build their own trees and check the order of attributes and children after a change.
 */
#include "app/uiengine/pdaui_engine_xml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tree as text: name{attr|attr}(child child), with every child's parent checked on the way.
std::string Dump(TPDAUIEngineXml const& nodo) {
  std::string s = nodo.name.c_str();
  s += "{";
  for (int32_t i = 0; i < nodo.attributes.Count(); ++i) {
    if (i > 0) s += "|";
    s += nodo.attributes.Item(i).c_str();
  }
  s += "}";
  if (nodo.children.Count() > 0) {
    s += "(";
    for (int32_t i = 0; i < nodo.children.Count(); ++i) {
      if (i > 0) s += " ";
      TPDAUIEngineXml const& hijo = nodo.children.Item(i);
      // A wrong back pointer puts "!parent!" into the text, so each comparison of a dump also
      // checks the links and needs no assertion of its own.
      if (hijo.parent != &nodo) s += "!parent!";
      s += Dump(hijo);
    }
    s += ")";
  }
  return s;
}

// arbol is in Dump's notation. A failed parse of a fresh node is written "{}": no name, no
// attributes, no children.
struct CasoLectura {
  char const* texto;
  bool resultado;
  char const* arbol;
};

class XmlReading : public ::testing::TestWithParam<CasoLectura> {};

TEST_P(XmlReading, TextGivesTree) {
  std::string buffer = GetParam().texto;
  TPDAUIEngineXml raiz;
  EXPECT_EQ(raiz.Parse(buffer.data()), GetParam().resultado) << GetParam().texto;
  EXPECT_EQ(Dump(raiz), GetParam().arbol) << GetParam().texto;
  EXPECT_EQ(raiz.parent, nullptr);
}

// Some rows fix the behaviour at the edge of the grammar: only the first root is kept, a tab or
// line break right after the name becomes part of the name, "&lt;" and "&gt;" are decoded while
// "&amp;" stays as written, and a tag cut before its ">" still gives its attributes. Repeated
// attributes are both stored, in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlReading,
    ::testing::Values(
        CasoLectura{"<a x=\"1\" y='2'/>", true, "a{x=1|y=2}"},
        CasoLectura{"<a><!-- note --><b/></a>", true, "a{}(b{})"},
        CasoLectura{"<?xml version=\"1.0\"?><!-- c --><!DOCTYPE r><r/>", true, "r{}"},
        CasoLectura{"<a v=\"&lt;b&gt;\" w=\"&amp;\"/>", true, "a{v=<b>|w=&amp;}"},
        CasoLectura{"<a v=\"x/y\"></a>", true, "a{v=x|y\"=|a=}"},
        CasoLectura{"<a\tx=\"1\"/>", true, "a\tx=\"1\"{}"},
        CasoLectura{"<a\nx=\"1\"></a>", true, "a\nx=\"1\"{}"},
        CasoLectura{"<a/><b/>", true, "a{}"},
        CasoLectura{"<a>x/y<b/></a>", true, "a{}"},
        CasoLectura{"<a>hello<b/>there<c/></a>", true, "a{}(b{} c{})"},
        CasoLectura{"<a x=\"1\" y=\"2\"", true, "a{x=1|y=2}"},
        CasoLectura{"", false, "{}"},
        CasoLectura{"no markup at all", false, "{}"},
        CasoLectura{"<", false, "{}"},
        CasoLectura{"<?xml?>", false, "{}"},
        CasoLectura{"<!-- only a comment -->", false, "{}"},
        CasoLectura{"<a n = 'v' m=\"w\" >\n  <b k=\"1\">\n    <c/>\n  </b>\n  <d/>\n</a>\n", true,
                    "a{n=v|m=w}(b{k=1}(c{}) d{})"},
        CasoLectura{"<page><list><item id=\"1\"/><item id=\"2\"/></list><label/></page>", true,
                    "page{}(list{}(item{id=1} item{id=2}) label{})"},
        CasoLectura{"<a x=\"1\" x=\"2\"/>", true, "a{x=1|x=2}"},
        CasoLectura{"<a  x = \"1\" \t y=\r\n'2' />", true, "a{x=1|y=2}"}));

TEST(XmlReadingBuffer, CommentsAreBlankedInTheBuffer) {
  // The eight characters of "<!-- x >" become blanks and the ninth blank was already there, so the
  // buffer keeps its length and later characters keep their places.
  std::string buffer = "<a><!-- x > y --><b/></a>";
  TPDAUIEngineXml raiz;
  ASSERT_TRUE(raiz.Parse(buffer.data()));
  // The comment ends at its first ">": the rest is character data beside the child.
  EXPECT_EQ(buffer, "<a>         y --><b/></a>");
  EXPECT_EQ(Dump(raiz), "a{}(b{})");
}

TEST(XmlReadingBuffer, FailureLeavesTheNodeAsItWas) {
  TPDAUIEngineXml raiz;
  std::string primero = "<keep k=\"1\"><c/></keep>";
  ASSERT_TRUE(raiz.Parse(primero.data()));
  // Without any "<" there is no element to read, so Parse returns false and the tree of the first
  // call must survive whole.
  std::string vacio = "  text only ";
  EXPECT_FALSE(raiz.Parse(vacio.data()));
  EXPECT_EQ(Dump(raiz), "keep{k=1}(c{})");
}

TEST(XmlReadingBuffer, NestingBeyondTheLimitIsNotRead) {
  auto anidado = [](int niveles) {
    std::string s;
    for (int i = 0; i < niveles; ++i) s += "<e>";
    for (int i = 0; i < niveles; ++i) s += "</e>";
    return s;
  };
  // The root is at depth 0, so kMaxDepth + 1 nested elements are the deepest text accepted, and
  // the walk below takes kMaxDepth steps down.
  std::string dentro = anidado(TPDAUIEngineXml::kMaxDepth + 1);
  TPDAUIEngineXml bien;
  ASSERT_TRUE(bien.Parse(dentro.data()));
  int profundidad = 0;
  for (TPDAUIEngineXml const* n = &bien; n->children.Count() > 0; n = &n->children.Item(0)) ++profundidad;
  EXPECT_EQ(profundidad, TPDAUIEngineXml::kMaxDepth);

  std::string fuera = anidado(5000);
  TPDAUIEngineXml mal;
  EXPECT_FALSE(mal.Parse(fuera.data()));
  EXPECT_EQ(Dump(mal), "{}");
}

TEST(XmlReadingBuffer, EveryCutOfATextStaysInsideItsBuffer) {
  std::string const texto = "<?xml?><a x=\"1\" y='a,b'><!-- c --><b z=\"2\"><c/></b> t <d/></a>";
  for (size_t largo = 0; largo <= texto.size(); ++largo) {
    // An exact-size heap copy: a read past the end is caught by the address sanitizer.
    std::vector<char> buffer(texto.begin(), texto.begin() + static_cast<long>(largo));
    buffer.push_back('\0');
    TPDAUIEngineXml raiz;
    // The result is ignored on purpose: some cuts parse and others don't, and only the memory
    // touched matters here.
    raiz.Parse(buffer.data());
    std::vector<char> sin_nul(texto.begin(), texto.begin() + static_cast<long>(largo));
    if (!sin_nul.empty()) {
      TPDAUIEngineXml otro;
      // ParseRange takes the index of the last character, not a length, and this copy has no
      // terminating NUL. An empty cut has no last index and is skipped.
      otro.ParseRange(sin_nul.data(), 0, static_cast<int>(sin_nul.size()) - 1);
    }
  }
  // A NUL inside the range ends it.
  std::string con_nul("<a x=\"1\"/>\0<b/>", 15);
  TPDAUIEngineXml raiz;
  // The explicit length 15 keeps the NUL at index 10 inside the string, and 14 is the index of the
  // final ">".
  ASSERT_TRUE(raiz.ParseRange(con_nul.data(), 0, 14));
  EXPECT_EQ(Dump(raiz), "a{x=1}");
}

// One node with the attributes of the getter table.
class XmlGetters : public ::testing::Test {
 protected:
  void SetUp() override {
    texto_ =
        "<n pair=\"10,20\" colours=\"red, blue\" holes=\",a,,b,\" four=\"d,n,od,on\" empty=\"\" three=\"3\" "
        "px=\"12px\" word=\"abc\" neg=\"-7\" f=\"2.5\" T=\"True\" t=\"true\" U=\"TRUE\" dup=\"first\" "
        "dup=\"second\"><child c=\"1,2\"/><child c=\"other\"/></n>";
    ASSERT_TRUE(nodo_.Parse(texto_.data()));
  }
  std::string Texto(char const* nombre, int variante) {
    DString r;
    return nodo_.GetAttribute(r, nombre, "DEF", variante).c_str();
  }
  std::string texto_;
  TPDAUIEngineXml nodo_;
};

TEST_F(XmlGetters, TextByVariant) {
  struct Caso {
    char const* nombre;
    int variante;
    char const* valor;
  };
  // Variant -1 gives the whole value and 0 to 3 pick a piece between commas. Empty pieces don't
  // count, so ",a,,b," holds "a" and "b", but blanks are kept. With only two pieces, 2 and 3 give
  // the same as 0 and 1: "10,20" answers "10" for 2. Other variants give the default, unless the
  // value is empty, which comes back empty. Names must match whole, and the first of two
  // duplicates wins.
  Caso const casos[] = {
      {"pair", -1, "10,20"},   {"pair", 0, "10"},        {"pair", 1, "20"},        {"pair", 2, "10"},
      {"pair", 3, "20"},       {"pair", 4, "DEF"},       {"pair", -2, "DEF"},      {"colours", 0, "red"},
      {"colours", 1, " blue"}, {"colours", 3, " blue"},  {"holes", 0, "a"},        {"holes", 1, "b"},
      {"holes", 2, "a"},       {"holes", 3, "b"},        {"four", 0, "d"},         {"four", 1, "n"},
      {"four", 2, "od"},       {"four", 3, "on"},        {"empty", 0, ""},         {"empty", -1, ""},
      {"empty", 9, ""},        {"missing", 0, "DEF"},    {"missing", -1, "DEF"},   {"dup", -1, "first"},
      {"pai", -1, "DEF"},      {"pair=", -1, "DEF"},
  };
  for (Caso const& c : casos) EXPECT_EQ(Texto(c.nombre, c.variante), c.valor) << c.nombre << " " << c.variante;
}

// Callers read many values through one result text: a piece never keeps the tail of what was there.
TEST_F(XmlGetters, APieceReplacesALongerResult) {
  DString r;
  struct Caso {
    int variante;
    char const* valor;
  };
  for (Caso const& c : {Caso{0, "d"}, Caso{1, "n"}, Caso{3, "on"}}) {
    r = "a much longer text than any piece";
    EXPECT_EQ(std::string(nodo_.GetAttribute(r, "four", "DEF", c.variante).c_str()), c.valor);
  }
  nodo_.GetChildAttribute(r, "child", "c", "DEF", 1);
  EXPECT_EQ(std::string(r.c_str()), "2");
}

TEST_F(XmlGetters, TypedValues) {
  // The scaled value is cut toward zero: 3 * 1.5 = 4.5 gives 4 and -7 * 1.5 = -10.5 gives -10. The
  // default is scaled too, so 5 becomes 7, and an empty value counts as missing. Text without
  // digits reads as 0, not as the default.
  EXPECT_EQ(nodo_.GetAttributeInt("three", 5, 1.5f), 4);
  EXPECT_EQ(nodo_.GetAttributeInt("missing", 5, 1.5f), 7);
  EXPECT_EQ(nodo_.GetAttributeInt("empty", 5, 1.5f), 7);
  EXPECT_EQ(nodo_.GetAttributeInt("px", 5, 1.0f), 12);
  EXPECT_EQ(nodo_.GetAttributeInt("word", 5, 1.0f), 0);
  EXPECT_EQ(nodo_.GetAttributeInt("neg", 0, 1.5f), -10);
  EXPECT_EQ(nodo_.GetAttributeInt("pair", 0, 1.0f, 1), 20);
  EXPECT_EQ(nodo_.GetAttributeInt("pair", 0, 2.0f), 20);
  EXPECT_FLOAT_EQ(nodo_.GetAttributeFloat("f", 0.0f, 0), 2.5f);
  EXPECT_FLOAT_EQ(nodo_.GetAttributeFloat("missing", 1.25f, 0), 1.25f);
  // Only "True" and "true" are true here. Other text is false even when the default is true; the
  // default serves missing and empty values.
  EXPECT_TRUE(nodo_.GetAttributeBool("T", false));
  EXPECT_TRUE(nodo_.GetAttributeBool("t", false));
  EXPECT_FALSE(nodo_.GetAttributeBool("U", true));
  EXPECT_FALSE(nodo_.GetAttributeBool("word", true));
  EXPECT_TRUE(nodo_.GetAttributeBool("empty", true));
  EXPECT_TRUE(nodo_.GetAttributeBool("missing", true));
}

TEST_F(XmlGetters, ChildrenAndChildAttributes) {
  DString r;
  // Both children are called "child", and piece 1 of "1,2" shows that the first one answers.
  EXPECT_EQ(std::string(nodo_.GetChildAttribute(r, "child", "c", "D", 1).c_str()), "2");
  EXPECT_EQ(std::string(nodo_.GetChildAttribute(r, "nochild", "c", "D", 0).c_str()), "D");
  EXPECT_EQ(std::string(nodo_.GetChildAttribute(r, "child", "none", "D", 0).c_str()), "D");
  ASSERT_NE(nodo_.FindChild("child"), nullptr);
  EXPECT_EQ(nodo_.FindChild("child"), &nodo_.children.Item(0));
  EXPECT_EQ(nodo_.FindChild("Child"), nullptr);
}

TEST(XmlEditing, SetAttributeAndNames) {
  std::string texto = "<n a=\"1\" b=\"2\" a=\"3\" bare c=\"x=y\"/>";
  TPDAUIEngineXml nodo;
  ASSERT_TRUE(nodo.Parse(texto.data()));
  // Setting removes the first "a" and appends the new one at the end, so the later a=3 stays and
  // now comes before a=9.
  nodo.SetAttribute("a", "9");
  Vector<DString> nombres(10, 10);
  nodo.GetAttributeNames(nombres);
  std::vector<std::string> leidos;
  for (int32_t i = 0; i < nombres.Count(); ++i) leidos.emplace_back(nombres.Item(i).c_str());
  // An attribute written without "=" runs into the next one's name.
  EXPECT_EQ(Dump(nodo), "n{b=2|a=3|bare c=x=y|a=9}");
  EXPECT_EQ(leidos, (std::vector<std::string>{"b", "a", "bare c", "a"}));
  // A string with no "=" has an empty name.
  DString sin_igual("novalue");
  nodo.attributes.Add(&sin_igual);
  nombres.Clear(true);
  nodo.GetAttributeNames(nombres);
  ASSERT_EQ(nombres.Count(), 5);
  EXPECT_TRUE(nombres.Item(4).IsEmpty());
}

TEST(XmlEditing, FindDescendantsInDocumentOrder) {
  std::string texto = "<r><x id='1'><y/><x id='2'><x id='3'/></x></x><z><x id='4'/></z></r>";
  TPDAUIEngineXml raiz;
  ASSERT_TRUE(raiz.Parse(texto.data()));
  VectorP<TPDAUIEngineXml> encontrados(10, 10, false);
  raiz.FindDescendants("x", encontrados);
  std::string ids;
  DString r;
  for (int32_t i = 0; i < encontrados.Count(); ++i) ids += encontrados.Item(i).GetAttribute(r, "id", "?").c_str();
  // A match is listed before the matches nested in it, and the search goes on inside it.
  EXPECT_EQ(ids, "1234");
  VectorP<TPDAUIEngineXml> nada(10, 10, false);
  // This is the node with id 3: the search covers what lies below a node, not the node itself.
  raiz.children.Item(0).children.Item(1).children.Item(0).FindDescendants("x", nada);
  EXPECT_EQ(nada.Count(), 0);
}

TEST(XmlEditing, CopyFromKeepsWhatTheNodeHolds) {
  std::string fuente_texto = "<src a='1' b='2' a='3'><k p='q'><g/></k></src>";
  std::string destino_texto = "<dst b='old' c='mine'><own/></dst>";
  TPDAUIEngineXml fuente;
  TPDAUIEngineXml destino;
  ASSERT_TRUE(fuente.Parse(fuente_texto.data()));
  ASSERT_TRUE(destino.Parse(destino_texto.data()));
  destino.CopyFrom(fuente);
  // The name and c=mine stay, b is replaced and the copied child follows the node's own. The order
  // is what SetAttribute gives when the source is taken from last to first: a=3, then b=2, then
  // a=1, which replaces a=3, so the first duplicate wins as in a lookup.
  EXPECT_EQ(Dump(destino), "dst{c=mine|b=2|a=1}(own{} k{p=q}(g{}))");
  // The copy is deep: the source stays whole and independent.
  fuente.children.Item(0).SetAttribute("p", "changed");
  EXPECT_EQ(Dump(destino), "dst{c=mine|b=2|a=1}(own{} k{p=q}(g{}))");
}

}  // namespace
