#include "engine/base/xml_document.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/base/item_xml.h"
#include "engine/base/monitor_proc.h"
#include "platform/file_system.h"
#include "tests/base/xml_test_arbol.h"
#include "tests/support/default_codepage.h"
#include "tests/support/idioma_global.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using xml_test::Arbol;
using CodepageProceso = quorv_test::DefaultCodepage;

using quorv_test::Nombre;

// Reads a text; the tree as text, or "ERROR: " and the error text.
std::string Lee(const std::string& texto, TItemXML* raiz_fuera = nullptr) {
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  bool ok = doc.Read_Text(texto.c_str(), raiz, error);
  if (raiz_fuera != nullptr) raiz.Swap(*raiz_fuera);
  if (!ok) return std::string("ERROR: ") + error.c_str();
  return Arbol(raiz_fuera != nullptr ? *raiz_fuera : raiz);
}

std::string Valor(const std::string& texto) {
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  if (!doc.Read_Text(texto.c_str(), raiz, error)) return std::string("ERROR: ") + error.c_str();
  return raiz.valor.c_str();
}

std::string Escribe(const TItemXML& raiz, bool declaracion = false) {
  TXMLDocument doc;
  doc.declaracion = declaracion;
  DString texto;
  DString error;
  EXPECT_TRUE(doc.Write_Text(texto, raiz, error)) << error.c_str();
  return texto.c_str();
}

class XML : public ::testing::Test {
 protected:
  CodepageProceso utf8_{65001};
};

// ---- Values ----

TEST_F(XML, EntitiesAndCharacterReferencesDecode) {
  struct Caso {
    const char* texto;
    const char* valor;
  } const casos[] = {
      {"&lt;b&gt; &amp; &apos;x&apos; &quot;q&quot;", "<b> & 'x' \"q\""},
      {"caf&#233; caf&#xE9; caf&#xe9;", "caf\xC3\xA9 caf\xC3\xA9 caf\xC3\xA9"},
      {"&#x1F600;&#65;", "\xF0\x9F\x98\x80" "A"},
      // Unknown entities and a lone "&" stay as written; the "&" never swallows text up to a later ";".
      {"&eacute; &nbsp;", "&eacute; &nbsp;"},
      {"Fish & Chips; Bar", "Fish & Chips; Bar"},
      {"a &amp b &lt;", "a &amp b <"},
      // References to no XML character are not characters.
      {"&#0; &#xD800; &#x110000; &#xFFFE; &#; &#x;", "&#0; &#xD800; &#x110000; &#xFFFE; &#; &#x;"},
      // The "?" of text stays; so do ">" and "/", which only markup gives a meaning.
      {"Where?", "Where?"},
      {"1 > 0 / 2 ?> x", "1 > 0 / 2 ?> x"},
      {"/usr/bin", "/usr/bin"},
  };
  for (auto const& caso : casos) {
    EXPECT_EQ(Valor(std::string("<a>") + caso.texto + "</a>"), caso.valor) << caso.texto;
  }
  // Long values decode the same way as short ones.
  std::string largo(20000, 'x');
  largo += "&amp;&#233;";
  EXPECT_EQ(Valor("<a>" + largo + "</a>"), std::string(20000, 'x') + "&\xC3\xA9");
}

TEST_F(XML, CharacterReferencesLandInTheProcessCodePage) {
  CodepageProceso ansi(1252);
  TItemXML item;
  item.Set_Value_Decoded("caf&#233; &#x20AC; caf\xC3\xA9", 65001);
  EXPECT_STREQ(item.valor.c_str(), "caf\xE9 \x80 caf\xE9");
  // The same bytes in a Latin-1 document are Latin-1 characters.
  item.Set_Value_Decoded("caf\xE9", 28591);
  EXPECT_STREQ(item.valor.c_str(), "caf\xE9");
}

TEST_F(XML, WhiteSpaceOfTextCollapsesWithinItsFirst256Bytes) {
  EXPECT_EQ(Valor("<a>\n   Foo \t\r\n  bar\n</a>"), "Foo bar");
  EXPECT_EQ(Valor("<a>\n  <b/>\n  </a>"), "");
  // Beyond the first 256 bytes a long text is taken as it stands.
  std::string inicio(256, 'c');
  EXPECT_EQ(Valor("<a>" + inicio + "  x\n\ny</a>"), inicio + "  x\n\ny");
  EXPECT_EQ(Valor("<a>" + std::string(250, 'c') + "   \n   " + std::string(10, 'd') + "</a>"),
            std::string(250, 'c') + " " + std::string(10, 'd'));
  // A later text run of the element replaces an earlier one.
  EXPECT_EQ(Valor("<a>uno<b/>dos</a>"), "dos");
}

TEST_F(XML, AttributesWithBlanksQuotesAndEntities) {
  EXPECT_EQ(Lee("<a b = \"1\" c=\"2\"\td =\n'x  y' e='say \"hi\"' f=\"it's\"/>"),
            "a\n @b=1\n @c=2\n @d=x y\n @e=say \"hi\"\n @f=it's\n");
  EXPECT_EQ(Lee("<a href=\"x?a=1&amp;b=2\" t=\"&lt;&gt;\"></a>"), "a\n @href=x?a=1&b=2\n @t=<>\n");
  // Attributes keep the attribute mark; elements read from a text have it clear.
  TItemXML raiz;
  Lee("<a b=\"1\"><c>x</c></a>", &raiz);
  EXPECT_FALSE(raiz.atributo);
  EXPECT_TRUE(raiz.Child(0).atributo);
  EXPECT_FALSE(raiz.Child(1).atributo);
}

TEST_F(XML, CdataIsLiteralText) {
  EXPECT_EQ(Valor("<a><![CDATA[x < y && <b>&amp;</b>]]></a>"), "x < y && <b>&amp;</b>");
  // A section whose content ends with "]" keeps it.
  EXPECT_EQ(Valor("<a><![CDATA[a]]]></a>"), "a]");
  EXPECT_EQ(Valor("<a><![CDATA[]]></a>"), "");
  EXPECT_EQ(Lee("<a><![CDATA[x"), "ERROR: EOF at line 1, byte 13");
}

TEST_F(XML, CommentsDeclarationsAndInstructionsAreSkipped) {
  EXPECT_EQ(Lee("<?xml version=\"1.0\"?>\n<!-- a > b -- c -->\n<!DOCTYPE gpx [\n <!ENTITY e \"v>w\">\n"
                " <!-- don't -->\n]>\n<?xml-stylesheet href=\"s.xsl\"?>\n"
                "<gpx><!-- uno > dos --><wpt/><?pi x > y?>text<!---->\n</gpx>"),
            "gpx\n =text\n  wpt\n");
}

TEST_F(XML, EncodingOfTheDeclarationInAnyCase) {
  for (const char* nombre : {"ISO-8859-1", "iso-8859-1", "Iso-8859-1"}) {
    std::string texto = std::string("<?xml version=\"1.0\" encoding=\"") + nombre + "\"?><a b=\"\xE9\">caf\xE9</a>";
    EXPECT_EQ(Lee(texto), "a\n @b=\xC3\xA9\n =caf\xC3\xA9\n") << nombre;
  }
  CodepageProceso ansi(1252);
  EXPECT_EQ(Lee("<?xml version=\"1.0\" encoding=\"utf-8\"?><a>caf\xC3\xA9</a>"), "a\n =caf\xE9\n");
  // Without a declaration the text is UTF-8.
  EXPECT_EQ(Lee("<a>caf\xC3\xA9</a>"), "a\n =caf\xE9\n");
}

// ---- Errors ----

TEST_F(XML, ReaderErrorsWithTheirPositions) {
  struct Caso {
    std::string texto;
    const char* error;
  } const casos[] = {
      {"<>", "Err1 at line 1, byte 1"},
      {"<a>\n< \"b\">", "Err1 at line 2, byte 6"},
      {"</a>", "Err1 at line 1, byte 1"},
      {"<a / b>", "Err2 at line 1, byte 5"},
      {"<a>\n  <b></c>\n</a>", "Err4 at line 2, byte 11"},
      {"<a></a b>", "Err5 at line 1, byte 7"},
      {"junk<a/>", "Err6 at line 1, byte 0"},
      {"<![CDATA[x]]><a/>", "Err6 at line 1, byte 0"},
      {"<a b>", "Err7 at line 1, byte 4"},
      {"<a b c=\"1\">", "Err7 at line 1, byte 5"},
      {"<a b=1>", "Err8 at line 1, byte 5"},
      {"", "EOF at line 1, byte 0"},
      {"<a>", "EOF at line 1, byte 3"},
      {"<a b=\"1", "EOF at line 1, byte 7"},
      {"<a><!-- x", "EOF at line 1, byte 9"},
      {"<a>" + std::string(300, 'x'), "EOF-2 at line 1, byte 303"},
      {"<a>" + std::string(256, 'x'), "EOF-2 at line 1, byte 259"},
      {"<a>" + std::string(255, 'x'), "EOF at line 1, byte 258"},
      {"<a b=\"" + std::string(300, 'x'), "EOF-2 at line 1, byte 306"},
      // A NUL byte ends the text.
      {std::string("<a>x\0</a>", 9), "EOF at line 1, byte 4"},
  };
  for (auto const& caso : casos) {
    TXMLDocument doc;
    TItemXML raiz;
    DString error;
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, caso.texto.data(), static_cast<int>(caso.texto.size()));
    EXPECT_FALSE(doc.Read_Document(f, raiz, error, nullptr)) << caso.texto;
    EXPECT_STREQ(error.c_str(), caso.error) << caso.texto;
  }
}

TEST_F(XML, APartlyReadElementStaysInTheTree) {
  TItemXML raiz;
  EXPECT_EQ(Lee("<a><b x=\"1\">t</b><c><d/></e></a>", &raiz), "ERROR: Err4 at line 1, byte 26");
  EXPECT_EQ(Arbol(raiz), "a\n  b\n   @x=1\n   =t\n  c\n    d\n");
}

TEST_F(XML, NestingDeeperThanTheLimitIsAnError) {
  std::string profundo;
  for (int i = 0; i < 100000; ++i) profundo += "<a>";
  std::string error = Lee(profundo);
  EXPECT_EQ(error.rfind("ERROR: XML nested deeper than 256 levels", 0), 0u) << error;
  std::string permitido;
  for (int i = 0; i < TXMLDocument::kMaxProfundidad; ++i) permitido += "<a>";
  for (int i = 0; i < TXMLDocument::kMaxProfundidad; ++i) permitido += "</a>";
  EXPECT_EQ(Lee(permitido).rfind("a\n", 0), 0u);
}

TEST_F(XML, Utf16TextEndsAtItsFirstZeroByte) {
  std::string utf16;
  for (char c : std::string("<a>x</a>")) {
    utf16 += c;
    utf16 += '\0';
  }
  EXPECT_EQ(Lee(utf16).rfind("ERROR: EOF", 0), 0u);
}

// Every prefix of a document and random bytes: an error or a tree, never a crash (the sanitizers
// watch the reads).
TEST_F(XML, TruncatedAndBinaryInputIsAnErrorNotACrash) {
  const std::string documento =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- c -->\n<gpx version=\"1.1\">\n"
      " <wpt lat=\"42.5\" lon='1.5'><name>A &amp; B &#233;</name><desc><![CDATA[x]]]></desc></wpt>\n"
      " <trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk>\n</gpx>\n";
  ASSERT_EQ(Lee(documento).rfind("gpx\n", 0), 0u);
  for (size_t n = 0; n < documento.size(); ++n) {
    std::string parte = documento.substr(0, n);
    bool completo = parte.find("</gpx>") != std::string::npos;
    EXPECT_EQ(Lee(parte).rfind("ERROR: ", 0) == 0, !completo) << n;
  }
  std::mt19937 azar(7);
  for (int vuelta = 0; vuelta < 300; ++vuelta) {
    std::string basura(1 + azar() % 2000, ' ');
    for (char& c : basura) c = static_cast<char>(azar() % 4 == 0 ? "<>/=\"'?![]&;-"[azar() % 13] : azar());
    if (vuelta % 2 == 0) basura = documento.substr(0, azar() % documento.size()) + basura;
    Lee(basura);
  }
}

// ---- Streaming ----

struct Registro {
  std::vector<std::string> sucesos;
  int abiertos = 0;
  // Elements named here get a handle; the rest are handed over complete.
  std::vector<std::string> con_handle;
  TMonitorProc* cancelar = nullptr;
  int cancelar_tras = -1;
};

void* Abre(void* usuario, void* padre, char const* nombre) {
  auto* r = static_cast<Registro*>(usuario);
  for (auto const& n : r->con_handle) {
    if (n == nombre) {
      r->sucesos.push_back(std::string("open ") + nombre + (padre != nullptr ? " in handle" : ""));
      return reinterpret_cast<void*>(static_cast<intptr_t>(++r->abiertos));
    }
  }
  return nullptr;
}

void Hijo(void* usuario, void* handle, TItemXML& item) {
  auto* r = static_cast<Registro*>(usuario);
  std::string arbol = Arbol(item);
  arbol.pop_back();
  for (char& c : arbol) c = c == '\n' ? '|' : c;
  r->sucesos.push_back("child " + std::to_string(reinterpret_cast<intptr_t>(handle)) + " " + arbol);
  if (r->cancelar != nullptr && static_cast<int>(r->sucesos.size()) == r->cancelar_tras) r->cancelar->Cancelar();
}

void Fin(void* usuario, void* handle) {
  static_cast<Registro*>(usuario)->sucesos.push_back("end " + std::to_string(reinterpret_cast<intptr_t>(handle)));
}

void Instala(TXMLDocument& doc, Registro& r) {
  doc.usuario = &r;
  doc.callback_open = Abre;
  doc.callback_child = Hijo;
  doc.callback_end = Fin;
}

TEST_F(XML, StreamingHandsOverEveryElementOnce) {
  Registro r;
  r.con_handle = {"trk", "trkseg"};
  TXMLDocument doc;
  Instala(doc, r);
  TItemXML raiz;
  DString error;
  ASSERT_TRUE(doc.Read_Text("<gpx v=\"1\"><wpt lat=\"1\"/><trk><name>T</name><trkseg a=\"x\">"
                            "<trkpt lat=\"1\"><ele>5</ele></trkpt><trkpt lat=\"2\"/></trkseg></trk>"
                            "<trk><trkseg/></trk></gpx>",
                            raiz, error))
      << error.c_str();
  // Elements without a handle under one with a handle go to the child callback complete; an element
  // with a handle under one without is reported ended; the rest stays in the tree.
  EXPECT_EQ(Arbol(raiz), "gpx\n @v=1\n  wpt\n   @lat=1\n");
  std::vector<std::string> esperado = {
      "open trk",
      "child 1 name| =T",
      "open trkseg in handle",
      "child 2 a| =x",
      "child 2 trkpt| @lat=1|  ele|   =5",
      "child 2 trkpt| @lat=2",
      "child 1 trkseg",
      "end 1",
      "open trk",
      "open trkseg in handle",
      "child 3 trkseg",
      "end 3",
  };
  EXPECT_EQ(r.sucesos, esperado);
}

TEST_F(XML, CancellingTheMonitorEndsTheReading) {
  std::string texto = "<gpx>";
  for (int i = 0; i < 1000; ++i) texto += "<wpt lat=\"1\" lon=\"2\"><name>P</name></wpt>\n";
  texto += "</gpx>";
  TMonitorProc monitor;
  Registro r;
  r.con_handle = {"gpx"};
  r.cancelar = &monitor;
  r.cancelar_tras = 10;
  TXMLDocument doc;
  Instala(doc, r);
  TItemXML raiz;
  DString error;
  EXPECT_FALSE(doc.Read_Text(texto.c_str(), raiz, error, &monitor));
  EXPECT_STREQ(error.c_str(), "Process cancelled by the user");
  EXPECT_EQ(r.sucesos.size(), 10u);
  EXPECT_EQ(monitor.GetTotal(), static_cast<int32_t>(texto.size()));
  EXPECT_GT(monitor.GetNpasos(), 0);
  EXPECT_LT(monitor.GetNpasos(), static_cast<int32_t>(texto.size()) / 10);

  // Without a stop the steps reach the end of the text.
  TMonitorProc entero;
  TXMLDocument otro;
  ASSERT_TRUE(otro.Read_Text(texto.c_str(), raiz, error, &entero)) << error.c_str();
  EXPECT_EQ(raiz.Num_Children(), 1000);
  EXPECT_GE(entero.GetNpasos(), static_cast<int32_t>(texto.size()) - 10);
}

// ---- The tree ----

TEST_F(XML, TreeOperations) {
  TItemXML raiz("gpx");
  raiz.Add_Child("version", "1.1", true);
  raiz.Add_Child_Int("n", -42, true);
  TItemXML* wpt = raiz.New_Child("wpt");
  wpt->atributo = false;
  wpt->Add_Child("name", "Uno", false);
  auto* otro = new TItemXML("name");
  otro->valor = "Dos";
  raiz.Add_Item(otro);
  EXPECT_EQ(raiz.Num_Children(), 4);
  EXPECT_TRUE(raiz.Has_Child(3));
  EXPECT_FALSE(raiz.Has_Child(4));
  EXPECT_STREQ(raiz.Child_Value("n").c_str(), "-42");
  EXPECT_EQ(raiz.Child_Value("falta").c_ptr(), nullptr);
  // Depth first, in order: the wpt's name comes before the root's own.
  ASSERT_NE(raiz.Find("name"), nullptr);
  EXPECT_STREQ(raiz.Find("name")->valor.c_str(), "Uno");
  EXPECT_EQ(raiz.Find("gpx"), &raiz);
  EXPECT_EQ(raiz.Find("nada"), nullptr);
  EXPECT_TRUE(raiz.Child(2) == "wpt");
  EXPECT_FALSE(raiz.Child(2) == "wp");
  try {
    raiz.Child(4);
    FAIL() << "no container error";
  } catch (TErrorTexto const& e) {
    EXPECT_EQ(std::strncmp(e.Texto(), "VDGerr:", 7), 0) << e.Texto();
  }
  TItemXML vacio;
  EXPECT_THROW(vacio.Child(0), TErrorTexto);
  EXPECT_EQ(vacio.Num_Children(), 0);

  TItemXML b("b");
  b.valor = "vb";
  raiz.Swap(b);
  EXPECT_STREQ(raiz.nombre.c_str(), "b");
  EXPECT_EQ(raiz.Num_Children(), 0);
  EXPECT_EQ(b.Num_Children(), 4);
  EXPECT_STREQ(b.valor.c_str(), "");
  b.valor = "v";
  b.atributo = false;
  b.declaracion = true;
  b.Clear();
  EXPECT_TRUE(b.nombre.IsEmpty());
  EXPECT_TRUE(b.atributo);
  EXPECT_FALSE(b.declaracion);
  EXPECT_EQ(b.Num_Children(), 0);
  EXPECT_STREQ(b.valor.c_str(), "v");
}

// ---- Writing ----

TEST_F(XML, WrittenLayout) {
  TItemXML raiz("gpx");
  raiz.Add_Child("version", "1.1", true);
  TItemXML* wpt = raiz.New_Child("wpt");
  wpt->atributo = false;
  wpt->Add_Child("lat", "42.5", true);
  wpt->Add_Child("name", "A & B <\"c\"> 'd'", false);
  TItemXML* solo_atributos = raiz.New_Child("e");
  solo_atributos->Add_Child("a", "1", true);
  TItemXML* texto = raiz.New_Child("t");
  texto->Add_Child("a", "1", true);
  texto->valor = "texto";
  raiz.Add_Child("vacio", "", false);
  // Made with New_Child and left without value or children: an empty attribute of its parent.
  raiz.New_Child("marca");
  TXMLDocument doc;
  DString salida;
  DString error;
  ASSERT_TRUE(doc.Write_Text(salida, raiz, error));
  EXPECT_STREQ(salida.c_str(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n"
               "<gpx version=\"1.1\" marca=\"\">\r\n"
               "  <wpt lat=\"42.5\">\r\n"
               "    <name>A &amp; B &lt;&quot;c&quot;&gt; &apos;d&apos;</name>\r\n"
               "  </wpt>\r\n"
               "  <e a=\"1\"/>\r\n"
               "  <t a=\"1\">texto</t>\r\n"
               "  <vacio></vacio>\r\n"
               "</gpx>\r\n");
  EXPECT_EQ(Lee(salida.c_str()),
            "gpx\n @version=1.1\n @marca=\n  wpt\n   @lat=42.5\n    name\n     =A & B <\"c\"> 'd'\n  e\n   @a=1\n"
            "  t\n   @a=1\n   =texto\n  vacio\n");
}

TEST_F(XML, WriterLeavesOutWhatXmlCannotHold) {
  TItemXML raiz("r");
  raiz.Add_Child("ok", "a\x01" "b\x7F\tc\xC3\xA9\xFF\xED\xA0\x80" "d\xEF\xBF\xBE" "e", true);
  raiz.Add_Child("", "sin nombre", false);
  raiz.Add_Child("1x", "nombre malo", true);
  raiz.Add_Child("a b", "nombre malo", false);
  raiz.Add_Child("ok", "repetido", true);
  raiz.Add_Child("hijo", "\x02", false);
  EXPECT_EQ(Escribe(raiz), "<r ok=\"ab\x7F&#9;c\xC3\xA9" "de\">\r\n  <hijo></hijo>\r\n</r>\r\n");
  TItemXML sin_nombre;
  TXMLDocument doc;
  DString texto;
  DString error;
  EXPECT_FALSE(doc.Write_Text(texto, sin_nombre, error));
  EXPECT_STREQ(error.c_str(), "The XML root item has no valid name");
}

// Names are checked character by character against XML's name rule: a non-ASCII character that XML
// does not allow in a name (U+00D7, U+00A0) leaves the item out, a letter does not.
TEST_F(XML, NamesWithCharactersXmlDoesNotAllowAreLeftOut) {
  TItemXML raiz("r");
  raiz.Add_Child("caf\xC3\xA9", "1", true);
  raiz.Add_Child("a\xC3\x97" "b", "times", true);
  raiz.Add_Child("\xC2\xA0x", "nbsp", false);
  raiz.Add_Child("x\xC2\xB7y", "middle dot", false);
  raiz.Add_Child("\xC2\xB7y", "middle dot first", false);
  raiz.Add_Child("\xE2\x80\xA8", "line separator", false);
  raiz.Add_Child("n\xCC\x81", "combining accent", false);
  EXPECT_EQ(Escribe(raiz), "<r caf\xC3\xA9=\"1\">\r\n  <x\xC2\xB7y>middle dot</x\xC2\xB7y>\r\n"
                           "  <n\xCC\x81>combining accent</n\xCC\x81>\r\n</r>\r\n");
  CodepageProceso ansi(1252);
  TItemXML ansi_raiz("r");
  ansi_raiz.Add_Child("caf\xE9", "", false);
  ansi_raiz.Add_Child("a\xD7", "", false);
  EXPECT_EQ(Escribe(ansi_raiz), "<r>\r\n  <caf\xC3\xA9></caf\xC3\xA9>\r\n</r>\r\n") << "names in the process code page";
}

// Line breaks, tabs, runs of blanks and blanks at the ends are written so that they read back, here
// and in libxml2.
TEST_F(XML, WhiteSpaceOfValuesReadsBackInXmllintToo) {
  char const* const valores[] = {"line1\nline2", "line1\r\nline2", "a\tb", "a   b", " lead", "trail ", "  ",
                                 "x \n y", "plain text"};
  TItemXML raiz("gpx");
  for (char const* v : valores) {
    TItemXML* wpt = raiz.New_Child("wpt");
    wpt->atributo = false;
    wpt->Add_Child("desc", v, false);
    wpt->Add_Child("note", v, true);
  }
  std::string escrito = Escribe(raiz, true);
  EXPECT_NE(escrito.find("<desc>line1&#10;line2</desc>"), std::string::npos) << escrito;
  EXPECT_NE(escrito.find("<desc>plain text</desc>"), std::string::npos) << "a single blank inside stays a blank";
  TItemXML leido;
  ASSERT_EQ(Lee(escrito, &leido).rfind("ERROR", 0), std::string::npos) << Lee(escrito);
  ASSERT_EQ(leido.Num_Children(), static_cast<int>(std::size(valores)));
  for (int i = 0; i < leido.Num_Children(); ++i) {
    TItemXML const& wpt = leido.Child(i);
    EXPECT_STREQ(wpt.Child_Value("desc").c_str(), valores[i]) << i;
    EXPECT_STREQ(wpt.Child_Value("note").c_str(), valores[i]) << i;
  }
  // The peer reads the same values: libxml2 keeps text as it stands and normalizes attributes.
  std::string ruta = quorv_test::TempDir() + "/blancos.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, escrito));
  if (quorv_test::HavePeer("xmllint")) {
    std::string salida = ruta + ".out";
    ASSERT_EQ(quorv_test::RunCommand("xmllint --xpath 'string(/gpx/wpt[1]/desc)' '" + ruta + "' > '" + salida + "'"), 0);
    EXPECT_EQ(quorv_test::ReadFileBytes(salida), "line1\nline2\n") << "xmllint ends its answer with a line feed";
    ASSERT_EQ(quorv_test::RunCommand("xmllint --xpath 'string(/gpx/wpt[4]/@note)' '" + ruta + "' > '" + salida + "'"), 0);
    EXPECT_EQ(quorv_test::ReadFileBytes(salida), "a   b\n");
  }
}

TEST_F(XML, ASecondReadingStartsAtUtf8) {
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  ASSERT_TRUE(doc.Read_Text("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", raiz, error));
  EXPECT_STREQ(raiz.valor.c_str(), "\xC3\xA9");
  ASSERT_TRUE(doc.Read_Text("<a>\xC3\xA9</a>", raiz, error));
  EXPECT_STREQ(raiz.valor.c_str(), "\xC3\xA9") << "no declaration: UTF-8, not the last document's Latin-1";
  EXPECT_EQ(doc.codepage, 65001);
}

TEST_F(XML, AUtf8ByteOrderMarkWinsOverTheDeclaredEncoding) {
  std::string texto = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>";
  EXPECT_EQ(Valor(texto), "\xC3\xA9");
  std::string ruta = quorv_test::TempDir() + "/marca.xml";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, texto));
  TXMLDocument doc;
  TItemXML raiz;
  DString error;
  ASSERT_TRUE(doc.Read_File(Nombre(ruta), raiz, error)) << error.c_str();
  EXPECT_STREQ(raiz.valor.c_str(), "\xC3\xA9");
  // Without the mark the declaration holds.
  EXPECT_EQ(Valor(texto.substr(3)), "\xC3\x83\xC2\xA9");
}

TEST_F(XML, NothingThrownLeavesTheReader) {
  // Thrown at the root, and at a child while it is being read (which the reader then frees).
  struct Lanza {
    static void* Memoria(void*, void*, char const*) { throw std::bad_alloc(); }
    static void* Texto(void*, void*, char const*) { Lanza_Error_Texto("VDGerr:7--1,2,3,4"); }
    static void* Hijo(void*, void*, char const* n) {
      if (n[0] == 'c') throw std::bad_alloc();
      return nullptr;
    }
  };
  for (auto abre : {&Lanza::Memoria, &Lanza::Texto, &Lanza::Hijo}) {
    TXMLDocument doc;
    doc.callback_open = abre;
    doc.callback_child = [](void*, void*, TItemXML&) {};
    doc.callback_end = [](void*, void*) {};
    TItemXML raiz;
    DString error;
    bool ok = true;
    EXPECT_NO_THROW(ok = doc.Read_Text("<a><b><c/></b></a>", raiz, error));
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.IsEmpty());
  }
}

// The GPX and KML fixtures, damaged by a seeded generator (bytes changed, cut, repeated, and pieces of
// markup and of non-ASCII text put in), read and written again: whatever the reader accepts, the writer
// turns into a document that xmllint accepts.
TEST_F(XML, MutatedFixturesReadThenWrittenAreWellFormed) {
  std::vector<std::string> semillas;
  for (char const* f : {"gpsbabel_track.gpx", "gpsbabel_waypoints.kml", "ogr_points.gpx", "ogr_points.kml",
                        "ogr_track.gpx"}) {
    semillas.push_back(quorv_test::ReadFileBytes(std::string(QUORV_FIXTURES_DIR) + "/xml/" + f));
    ASSERT_FALSE(semillas.back().empty()) << f;
  }
  char const* const piezas[] = {"<", ">", "/", "\"", "'", "=", "&", ";", "&#10;", "&amp;", "<![CDATA[x]]>", "<!-- c -->",
                                "\n", "\t", "  ", "\xC3\x97", "\xC2\xA0", "\xC3\xA9", "\xE2\x80\xA8", "\xFF",
                                "\x01", "<a b=\"1\">", "</a>", "<?x?>", "\xEF\xBB\xBF"};
  std::mt19937 azar(20261226);
  std::string carpeta = quorv_test::NewTempSubdir("mutados");
  std::string lista;
  int leidos = 0;
  int const kDocumentos = 600;
  for (int d = 0; d < kDocumentos; ++d) {
    std::string texto = semillas[static_cast<size_t>(d) % semillas.size()];
    int cambios = 1 + static_cast<int>(azar() % 3);
    for (int k = 0; k < cambios && !texto.empty(); ++k) {
      size_t pos = azar() % texto.size();
      switch (azar() % 5) {
        case 0: texto[pos] = static_cast<char>(azar() % 256); break;
        case 1: texto.erase(pos, 1 + azar() % 16); break;
        case 2: texto.insert(pos, texto.substr(azar() % texto.size(), 1 + azar() % 64)); break;
        default: texto.insert(pos, piezas[azar() % std::size(piezas)]); break;
      }
    }
    TXMLDocument lector;
    TItemXML raiz;
    DString error;
    if (!lector.Read_Text(texto.c_str(), raiz, error)) continue;
    ++leidos;
    TXMLDocument escritor;
    DString salida;
    if (!escritor.Write_Text(salida, raiz, error)) continue;  // a root without a valid name
    std::string ruta = carpeta + "/d" + std::to_string(d) + ".xml";
    ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, std::string(salida.c_str(), static_cast<size_t>(salida.strlen()))));
    lista += " '" + ruta + "'";
  }
  EXPECT_GT(leidos, kDocumentos / 5) << "much of the damage still leaves a readable document";
  if (!quorv_test::HavePeer("xmllint")) return;
  // Namespace warnings (a damaged URI) are not errors of well-formedness; xmllint's exit code says.
  std::string informe = carpeta + "/xmllint.txt";
  EXPECT_EQ(quorv_test::RunCommand("xmllint --noout" + lista + " 2> '" + informe + "'"), 0)
      << quorv_test::ReadFileBytes(informe);
}

// The reader turns white space into layout; the writer's references keep a value's own white space
// (a CDATA section's line ends, a typed description's blanks), and a long text with children does not
// gain the writer's line end and indentation at each round.
TEST_F(XML, WhiteSpaceOfValuesReadsBackAsWritten) {
  std::string const valores[] = {"l1\nl2\r\nl3", "\ttab", "  two  inside  ", " ", "a\x01 ", std::string(300, 'x') + " y"};
  for (std::string const& texto : valores) {
    char const* valor = texto.c_str();
    TItemXML raiz("r");
    raiz.Add_Child("a", valor, true);
    TItemXML* hijo = raiz.New_Child("e");
    hijo->atributo = false;
    hijo->valor = valor;
    hijo->Add_Child("k", "1", false);
    std::string escrito = Escribe(raiz);
    TItemXML leido;
    ASSERT_EQ(Lee(escrito, &leido).rfind("ERROR", 0), std::string::npos) << escrito;
    std::string esperado = valor;
    if (esperado == "a\x01 ") esperado = "a ";
    EXPECT_EQ(leido.Child_Value("a").c_str(), esperado) << escrito;
    EXPECT_EQ(leido.Child(1).valor.c_str(), esperado) << escrito;
    EXPECT_EQ(Escribe(leido), escrito);
  }
  TItemXML cdata;
  ASSERT_EQ(Lee("<r><![CDATA[a\n  b]]></r>", &cdata), "r\n =a\n  b\n");
  EXPECT_EQ(Valor(Escribe(cdata)), "a\n  b");
}

// Names that are not ASCII come into the process code page like the values, so that a written
// document reads back with the names it was written with.
TEST_F(XML, NamesOutsideAsciiReadBackAsWritten) {
  CodepageProceso ansi(1252);
  std::string const documento = "<r caf\xC3\xA9=\"1\">\r\n  <\xC3\xA9l>x</\xC3\xA9l>\r\n</r>\r\n";
  TItemXML raiz;
  ASSERT_EQ(Lee(documento, &raiz), "r\n @caf\xE9=1\n  \xE9l\n   =x\n");
  EXPECT_EQ(Escribe(raiz), documento);
  // A Latin-1 document gives the same tree.
  EXPECT_EQ(Lee("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r caf\xE9=\"1\"><\xE9l>x</\xE9l></r>"),
            "r\n @caf\xE9=1\n  \xE9l\n   =x\n");
}

TEST_F(XML, ValuesAreWrittenInUtf8FromTheirCodePage) {
  CodepageProceso ansi(1252);
  TItemXML raiz("r");
  raiz.valor = "caf\xE9 \x80";
  EXPECT_STREQ(raiz.Value_Escaped().c_str(), "caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(Escribe(raiz), "<r>caf\xC3\xA9 \xE2\x82\xAC</r>\r\n");
  // Read back into the process code page.
  EXPECT_EQ(Lee(Escribe(raiz)), "r\n =caf\xE9 \x80\n");
}

// Written to a file, checked by xmllint, and read back into the same tree.
TEST_F(XML, WrittenFilesAreWellFormedAndReadBack) {
  TItemXML raiz("kml");
  raiz.Add_Child("xmlns", "http://www.opengis.net/kml/2.2", true);
  TItemXML* doc_kml = raiz.New_Child("Document");
  doc_kml->atributo = false;
  for (int i = 0; i < 50; ++i) {
    TItemXML* pm = doc_kml->New_Child("Placemark");
    pm->atributo = false;
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on a literal + std::to_string at -O2.
    std::string id = "p";
    id += std::to_string(i);
    pm->Add_Child("id", id.c_str(), true);
    pm->Add_Child("name", ("Caf\xC3\xA9 & <" + std::to_string(i) + "> \"q\" 'a'").c_str(), false);
    pm->Add_Child("description", "]]> --> <!-- &amp; \x01&#233;", false);
    TItemXML* punto = pm->New_Child("Point");
    punto->atributo = false;
    punto->Add_Child("coordinates", "1.5,42.5,0 1.6,42.6,0", false);
  }
  // Text beside elements: the line end the writer puts after it is not part of it.
  doc_kml->valor = "texto y elementos";
  std::string ruta = quorv_test::TempDir() + "/escrito.kml";
  TXMLDocument doc;
  DString error;
  ASSERT_TRUE(doc.Write_File(Nombre(ruta), raiz, error)) << error.c_str();
  if (quorv_test::HavePeer("xmllint")) {
    EXPECT_EQ(quorv_test::RunCommand("xmllint --noout '" + ruta + "'"), 0);
  }
  TItemXML leido;
  TXMLDocument lector;
  ASSERT_TRUE(lector.Read_File(Nombre(ruta), leido, error)) << error.c_str();
  // The control character is the one thing left out.
  std::string esperado = Arbol(raiz);
  for (size_t p; (p = esperado.find('\x01')) != std::string::npos;) esperado.erase(p, 1);
  EXPECT_EQ(Arbol(leido), esperado);

  // Writing again keeps elements as elements: the same bytes.
  DString uno;
  DString dos;
  ASSERT_TRUE(doc.Write_Text(uno, raiz, error));
  ASSERT_TRUE(doc.Write_Text(dos, leido, error));
  std::string a = uno.c_str();
  for (size_t p; (p = a.find('\x01')) != std::string::npos;) a.erase(p, 1);
  EXPECT_EQ(a, dos.c_str());
}

TEST_F(XML, FilesThatCannotBeOpened) {
  std::string carpeta = quorv_test::NewTempSubdir("no_abre");
  std::string dir_como_fichero = carpeta + "/es_carpeta.gpx";
  quorv_test::NewTempSubdir("no_abre/es_carpeta.gpx");
  TXMLDocument doc;
  TItemXML raiz("r");
  DString error;
  EXPECT_FALSE(doc.Read_File(Nombre(carpeta + "/falta.gpx"), raiz, error));
  EXPECT_EQ(std::string(error.c_str()).rfind("Error opening the file ", 0), 0u) << error.c_str();
  EXPECT_NE(std::string(error.c_str()).find("falta.gpx"), std::string::npos);
  EXPECT_FALSE(doc.Read_File(Nombre(dir_como_fichero), raiz, error));
  EXPECT_EQ(std::string(error.c_str()).rfind("Error opening the file ", 0), 0u) << error.c_str();
  EXPECT_FALSE(doc.Write_File(Nombre(dir_como_fichero), raiz, error));
  EXPECT_EQ(std::string(error.c_str()).rfind("Error creating the file ", 0), 0u) << error.c_str();
  EXPECT_NE(std::string(error.c_str()).find("es_carpeta.gpx"), std::string::npos);
}

TEST_F(XML, MessagesComeFromTheLanguageFileOnceItIsLoaded) {
  quorv_test::IdiomaGlobal restaura;
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/idioma.def",
                                         quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def")));
  DString error;
  ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  TXMLDocument doc;
  TItemXML raiz("r");
  EXPECT_FALSE(doc.Read_File(Nombre(quorv_test::TempDir() + "/falta.gpx"), raiz, error));
  EXPECT_EQ(std::string(error.c_str()).rfind("Cannot open file ", 0), 0u) << error.c_str();
  EXPECT_NE(std::string(error.c_str()).find("falta.gpx"), std::string::npos);
}

// A failed save leaves the old file as it was.
TEST_F(XML, ASaveThatFailsKeepsTheOldFile) {
  std::string ruta = quorv_test::TempDir() + "/viejo.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(ruta, "<gpx>viejo</gpx>"));
  TXMLDocument doc;
  DString error;
  TItemXML sin_nombre;
  EXPECT_FALSE(doc.Write_File(Nombre(ruta), sin_nombre, error));
  EXPECT_EQ(quorv_test::ReadFileBytes(ruta), "<gpx>viejo</gpx>");
  TItemXML raiz("gpx");
  raiz.valor = "nuevo";
  ASSERT_TRUE(doc.Write_File(Nombre(ruta), raiz, error)) << error.c_str();
  // Read whole, with the mark the file may start with.
  EXPECT_EQ(Lee(quorv_test::ReadFileBytes(ruta)), "gpx\n =nuevo\n");
  ASSERT_TRUE(doc.Read_File(Nombre(ruta), sin_nombre, error)) << error.c_str();
  EXPECT_EQ(Arbol(sin_nombre), "gpx\n =nuevo\n");
}

// The element reader used on an open file leaves the file just after the element.
TEST_F(XML, OneElementFromAnOpenFile) {
  std::string texto = "<a x=\"1\"><b/></a>\nresto";
  TFicheroZKVdatos f(FZKV_READ | FZKV_TEXT, texto.data(), static_cast<int>(texto.size()));
  TXMLDocument doc;
  TItemXML item;
  DString error;
  ASSERT_TRUE(doc.Read_Element(f, item, error)) << error.c_str();
  EXPECT_EQ(Arbol(item), "a\n @x=1\n  b\n");
  DString linea;
  f.get_linea(linea);
  EXPECT_STREQ(linea.c_str(), "resto");
}

}  // namespace
