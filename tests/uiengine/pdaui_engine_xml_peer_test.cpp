// The toolkit's XML reader against libxml2 on pretty-printed skin-like files inside the reader's
// grammar: quoted attributes, no "/" in values, no text beside children, indentation and comments.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_xml.h"
#include "tests/support/test_env.h"

namespace {

// Writes one element and its subtree, indented, with comments between children.
void Escribe(std::mt19937& azar, std::string& s, int nivel) {
  static char const* const kNombres[] = {"page", "box", "label", "button", "list", "item", "image", "p_2"};
  static char const* const kValores[] = {"10", "red,blue", "a b", "img\\x.png", "&lt;b&gt;", "", "1,,2", "x=y"};
  std::string sangria(static_cast<size_t>(nivel) * 2, ' ');
  std::string nombre = kNombres[azar() % 8];
  s += sangria + "<" + nombre;
  int atributos = static_cast<int>(azar() % 5);
  for (int i = 0; i < atributos; ++i) {
    char comilla = azar() % 2 ? '"' : '\'';
    // A line break directly after the name would join the name (outside the grammar); between
    // attributes it is fine.
    s += (i > 0 && azar() % 4 == 0 ? std::string("\n") + sangria + "    " : std::string(" "));
    s += std::string("a") + std::to_string(i) + "=" + comilla + kValores[azar() % 8] + comilla;
  }
  int hijos = nivel < 6 ? static_cast<int>(azar() % 4) : 0;
  if (hijos == 0 && azar() % 2) {
    s += azar() % 2 ? "/>\n" : " />\n";
    return;
  }
  s += ">\n";
  for (int i = 0; i < hijos; ++i) {
    if (azar() % 3 == 0) s += sangria + "  <!-- part " + std::to_string(i) + " -->\n";
    Escribe(azar, s, nivel + 1);
  }
  s += sangria + "</" + nombre + ">\n";
}

// Both trees as one text: names, attribute names and values in document order, children.
std::string Ours(TPDAUIEngineXml const& n) {
  std::string s = std::string("<") + n.name.c_str();
  for (int32_t i = 0; i < n.attributes.Count(); ++i) s += std::string(" ") + n.attributes.Item(i).c_str();
  s += ">";
  for (int32_t i = 0; i < n.children.Count(); ++i) s += Ours(n.children.Item(i));
  return s + "</>";
}

std::string Theirs(xmlNode const* n) {
  std::string s = std::string("<") + reinterpret_cast<char const*>(n->name);
  for (xmlAttr const* a = n->properties; a != nullptr; a = a->next) {
    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
    s += std::string(" ") + reinterpret_cast<char const*>(a->name) + "=" +
         (v != nullptr ? reinterpret_cast<char const*>(v) : "");
    xmlFree(v);
  }
  s += ">";
  for (xmlNode const* c = n->children; c != nullptr; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) s += Theirs(c);
  }
  return s + "</>";
}

TEST(XmlPeer, SameTreesAsLibxml2) {
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  std::string dir = quorv_test::NewTempSubdir("xml_peer");
  std::mt19937 azar(20261229);
  for (int caso = 0; caso < 40; ++caso) {
    std::string texto = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- skin page -->\n";
    Escribe(azar, texto, 0);
    std::string ruta = dir + "/page" + std::to_string(caso) + ".xml";
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, texto));
    ASSERT_EQ(std::system((std::string("xmllint --noout ") + ruta).c_str()), 0) << "xmllint rejects\n" << texto;

    xmlDoc* doc = xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "page.xml", nullptr, XML_PARSE_NONET);
    ASSERT_NE(doc, nullptr);
    std::string suyo = Theirs(xmlDocGetRootElement(doc));
    xmlFreeDoc(doc);

    TPDAUIEngineXml raiz;
    ASSERT_TRUE(raiz.Parse(texto.data())) << texto;
    EXPECT_EQ(Ours(raiz), suyo) << texto;
  }
}

}  // namespace
