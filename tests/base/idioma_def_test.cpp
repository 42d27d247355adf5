/*
 * Checks TIdiomaDef, its sections and its line reader on small files written into the test
 * directory. Definicion registers three sections, its Lee_Con selects a language and reads, and
 * the free function Lee first removes the caches so that the file itself is read. The default code
 * page, the one-time message and the message function are shared by the whole process, so a test
 * has to allow for what earlier ones left.
 */
#include "engine/base/idioma_def.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/facade/daily_event_log.h"
#include "tests/base/idioma_test_fixtures.h"
#include "tests/support/test_env.h"

using idioma_test::ConCodepage;
using idioma_test::Escribe;
using idioma_test::Fichero;
using idioma_test::LogComun;

namespace {

// A definition with the three sections of the base: Idiomas (A), Windows (B) and one plain section C.
class Definicion : public TIdiomaDef {
 public:
  // The order of registration is the order the file must have: after the languages the reader
  // demands [Windows], then [Textos]. The sections are members, and the list only refers to them.
  explicit Definicion(char const* nombre = "prueba.def") : TIdiomaDef(nombre) {
    Registra_Seccion(&idiomas);
    Registra_Seccion(&windows);
    Registra_Seccion(&textos);
  }
  // Init2 comes first because it sets the language and the two alternative groups that the reading
  // applies. With primero false the reading may not add lines to a section.
  bool Lee_Con(int idioma, DString& error, int primera = 4, int segunda = 1, bool primero = true) {
    Init2(idioma, error, primera, segunda);
    return Lee(error, primero);
  }

  TIdiomaWindows windows;
  TIdiomaSeccion textos{"Textos", 'C'};
};

// The fields are name, short name, code page, shown, right to left and keyboard. Those left out
// mean shown, left to right and the built-in keyboard. The keyboard may hold bars itself, so
// "ABC|DEF" is one value.
constexpr char const* kIdiomas =
    "[Idiomas]\r\n"
    "\"English|eng|65001\"\r\n"
    "\"Español|esp|65001|1|0\"\r\n"
    "\"Hebrew|heb|65001|1|1|ABC|DEF\"\r\n"
    "\"Hidden|hid|65001|0\"\r\n"
    "FINIDIOMA\r\n";

// The 17 entries of Windows ("numero=2" is less than its built-in lines, so all of them are read);
// the first has a label and two languages.
std::string Windows() {
  std::string texto = "[Windows]\r\nnumero=2\r\nOK=\r\n\"&OK\"\r\n\"&Aceptar\"\r\nFINIDIOMA\r\n";
  for (int i = 1; i < TIdiomaWindows::kNumCaptions; ++i) texto += "\"W" + std::to_string(i) + "\"\r\nFINIDIOMA\r\n";
  return texto;
}

std::string Fichero_Con(std::string const& textos, int numero) {
  return Fichero(std::string(kIdiomas) + Windows() + "[Textos]\r\nnumero=" + std::to_string(numero) + "\r\n" + textos);
}

// A cache from an earlier reading could be taken in place of the new file, so both names are
// removed first. The write is checked with EXPECT because a function that returns a value cannot
// hold an ASSERT.
bool Lee(Definicion& def, std::string const& textos, int numero, int idioma, DString& error) {
  idioma_test::Borra("prueba.fst");
  idioma_test::Borra("idioma.fst");
  EXPECT_TRUE(quorv_test::WriteFileBytes(idioma_test::Ruta("prueba.def"), Fichero_Con(textos, numero)));
  return def.Lee_Con(idioma, error);
}

class IdiomaDef : public ConCodepage {};

}  // namespace

TEST_F(IdiomaDef, EntriesGiveTheSelectedLanguageOrLanguageZero) {
  std::string textos =
      "; a comment line\r\n"
      "label one = ignored\r\n"
      "\"Open\"\r\nVOID\r\nFINIDIOMA\r\n"              // 0: no text for language 1
      "\"Two\\words\"\r\n\"Dos\\palabras\"\r\nFINIDIOMA\r\n"  // 1: "\" is a line break
      "\"a\\;b\" ; c\r\n\"\"\r\nFINIDIOMA\r\n"         // 2: "\;" is a semicolon, ";" a comment; "" falls back
      "   @\"  spaced  \"   \r\n\"\"quoted\"\"\r\nFINIDIOMA\r\n"  // 3: one more pair of quotes goes
      "\"only\"\r\nFINIDIOMA\r\n";                     // 4: the language has no line
  // Language 1 meets VOID at entry 0, an empty text at 2 and no line at 4, and gets the text of
  // language 0 there. Blanks are cut inside the quotes as well as outside, as "spaced" shows.
  struct Caso {
    int idioma;
    std::vector<std::string> esperado;
  } casos[] = {
      {0, {"Open", "Two\rwords", "a;b", "spaced", "only"}},
      {1, {"Open", "Dos\rpalabras", "a;b", "quoted", "only"}},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.idioma);
    Definicion def;
    DString error;
    ASSERT_TRUE(Lee(def, textos, 5, caso.idioma, error)) << error.c_str();
    ASSERT_EQ(def.textos.Count(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(def.textos[i].c_str(), caso.esperado[i].c_str()) << i;
    EXPECT_EQ(def.windows.Count(), TIdiomaWindows::kNumCaptions);
  }
}

// If only two entries were taken, the reader would meet "W2" where it expects [Textos] and fail.
TEST_F(IdiomaDef, BuiltInCaptionsAreReadBeyondASmallerCount) {
  // "numero=2" but the section has 17 lines: all 17 entries are read, in order.
  std::string windows;
  for (int i = 0; i < TIdiomaWindows::kNumCaptions; ++i) windows += "\"W" + std::to_string(i) + "\"\r\nFINIDIOMA\r\n";
  std::string fichero = std::string(kIdiomas) + "[Windows]\r\nnumero=2\r\n" + windows +
                        "[Textos]\r\nnumero=1\r\n\"t\"\r\nFINIDIOMA\r\n";
  Escribe("prueba.def", Fichero(fichero));
  Definicion def;
  DString error;
  ASSERT_TRUE(def.Lee_Con(0, error)) << error.c_str();
  EXPECT_STREQ(def.windows.Aceptar->c_str(), "W0");
  EXPECT_STREQ(def.windows.SelectUnselect->c_str(), "W16");
  EXPECT_STREQ(def.textos[0].c_str(), "t");
}

TEST_F(IdiomaDef, DefaultCaptionsBeforeReading) {
  TIdiomaWindows w;
  ASSERT_EQ(w.Count(), 17);
  EXPECT_STREQ(w[0].c_str(), "&Aceptar");
  EXPECT_STREQ(w.Si->c_str(), "&Si");
  EXPECT_STREQ(w[16].c_str(), "SelectUnselect");
}

TEST_F(IdiomaDef, LanguagesSectionFieldsAndKeyboard) {
  Definicion def;
  DString error;
  ASSERT_TRUE(Lee(def, "\"x\"\r\nFINIDIOMA\r\n", 1, 2, error)) << error.c_str();
  // The hidden language counts too, so hiding one does not shift the numbers of the others.
  EXPECT_EQ(def.Numero_Idiomas(), 4);
  EXPECT_STREQ(def.Nombre_Idioma(1).c_str(), "Español");
  EXPECT_STREQ(def.Nombre_Idioma(3).c_str(), "");  // shown = 0
  EXPECT_STREQ(def.idiomas.corto.c_str(), "heb");
  EXPECT_EQ(def.idiomas.codepage, 65001);
  EXPECT_EQ(DUString::default_codepage, 65001);
  EXPECT_TRUE(def.IsRightToLeft());
  EXPECT_EQ(std::u16string(def.GetKeyboard()), u"ABC|DEF");

  // Another language: no keyboard (the built-in layout), left to right again.
  def.Cambia_Idioma(1);
  // Leaving Hebrew must also clear its keyboard and direction; this language gives no keyboard of
  // its own that would overwrite them.
  EXPECT_STREQ(def.idiomas.corto.c_str(), "esp");
  EXPECT_FALSE(def.IsRightToLeft());
  EXPECT_EQ(std::u16string(def.GetKeyboard()), std::u16string(TIdiomaDef::GetStaticCountryKeyboard()));
  EXPECT_EQ(std::u16string(TIdiomaDef::GetStaticCountryKeyboard()),
            u"@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?!()\\/%$#@_");

  // The mask hides every language whose character is not "1", and those past its end.
  def.Cambia_Idioma(0, "101");
  EXPECT_STREQ(def.Nombre_Idioma(0).c_str(), "English");
  EXPECT_STREQ(def.Nombre_Idioma(1).c_str(), "");
  EXPECT_STREQ(def.Nombre_Idioma(2).c_str(), "Hebrew");
  EXPECT_STREQ(def.Nombre_Idioma(3).c_str(), "");
  // There is no language 7, so this is the placeholder, while a hidden language gives an empty
  // name.
  EXPECT_STREQ(def.Nombre_Idioma(7).c_str(), "_???_");
}

// The first group in the text whose number is one of the two wanted wins, and the others go. The
// order in the text decides, not which number comes first: "<1/x><4/y>" with 4 and 1 gives "x". A
// "//" group serves when the one before it is not wanted, and a second number of -1 means there is
// no second choice. Brackets that form no whole group stay as text.
TEST_F(IdiomaDef, AlternativesKeepOneGroup) {
  struct Caso {
    char const* texto;
    int primera, segunda;
    char const* esperado;
  } casos[] = {
      {"Open <4/map><//chart> file", 4, 1, "Open map file"},
      {"Open <4/map><//chart> file", 2, 1, "Open chart file"},
      {"<1/x><4/y>", 4, 1, "x"},
      {"<4/A><1/B>", 4, 1, "A"},
      {"<1/B>", 4, 1, "B"},
      {"<2/C>", 4, 1, ""},
      {"<2/C>", 4, -1, ""},
      {"<1/B>", 4, -1, ""},
      {"a < b and c > d", 4, 1, "a < b and c > d"},
      {"keep <4/no end", 4, 1, "keep <4/no end"},
      {"<4/<1/in>>", 4, 1, ""},
  };
  for (Caso const& caso : casos) {
    TIdiomaLinea linea;
    linea.texto = caso.texto;
    linea.Sustituye_SubIdioma(caso.primera, caso.segunda);
    EXPECT_STREQ(linea.c_str(), caso.esperado) << caso.texto << " " << caso.primera << "," << caso.segunda;
  }
}

TEST_F(IdiomaDef, AlternativesAreSettledWhenTheFileIsRead) {
  Definicion def;
  DString error;
  // The default groups of Lee_Con, 4 and 1, are applied while reading, so a lookup already finds
  // plain text.
  ASSERT_TRUE(Lee(def, "\"Open <4/map><//chart> file\"\r\nFINIDIOMA\r\n", 1, 0, error)) << error.c_str();
  EXPECT_STREQ(def.textos[0].c_str(), "Open map file");
}

TEST_F(IdiomaDef, ReferencesAreReplacedToABoundedDepth) {
  std::string textos =
      "\"zero\"\r\nFINIDIOMA\r\n"
      "\"1\"\r\nFINIDIOMA\r\n"            // C1, shorter than its reference
      "\"two {C1}\"\r\nFINIDIOMA\r\n"     // C2 refers to C1
      "\"me {C3}\"\r\nFINIDIOMA\r\n"      // C3 refers to itself
      "\"ping {C5}\"\r\nFINIDIOMA\r\n"    // C4 and C5 refer to each other
      "\"pong {C4}\"\r\nFINIDIOMA\r\n";
  Definicion def;
  DString error;
  // Language 3 has no texts here, so the lines fall back to language 0, while {#} gives the
  // selected number.
  ASSERT_TRUE(Lee(def, textos, 6, 3, error)) << error.c_str();
  // "{C1}{C2}" gives "1" and "two {C1}", and so "1two 1". A reference back to a text being
  // expanded stays as written: {C4} gives "ping {C5}", then "ping pong {C4}", and stops. Unknown
  // letters, missing lines and unclosed braces stay too, without the placeholder that a lookup
  // gives.
  struct Caso {
    char const* texto;
    char const* esperado;
  } casos[] = {
      {"{#}", "3"},
      {"{C1}{C2}", "1two 1"},
      {"[{B0}]", "[&OK]"},
      {"{Z1} stays", "{Z1} stays"},
      {"{C99} stays", "{C99} stays"},
      {"{x} and {C1}", "{x} and 1"},
      {"{} {C0}", "{} zero"},
      {"open {C1", "open {C1"},
      {"{C3}", "me {C3}"},
      {"{C4}", "ping pong {C4}"},
  };
  for (Caso const& caso : casos) {
    DString texto(caso.texto);
    def.Sustituye_Id_Idioma(texto);
    EXPECT_STREQ(texto.c_str(), caso.esperado) << caso.texto;
  }
}

TEST_F(IdiomaDef, ReferencesThatDoubleAtEveryLevelStayBounded) {
  // Each text refers twice to the next: the expansion would double 30 times.
  std::string textos;
  int n = 30;
  for (int i = 0; i < n; ++i) {
    std::string siguiente = "{C" + std::to_string(i + 1) + "}";
    textos += '"';
    // Texts 0 to 28 double and 29 is "end", so a full expansion would hold "end" 2^29 times, over
    // 1.6 billion characters.
    textos += i + 1 < n ? siguiente + siguiente : std::string("end");
    textos += "\"\r\nFINIDIOMA\r\n";
  }
  Definicion def;
  DString error;
  ASSERT_TRUE(Lee(def, textos, n, 0, error)) << error.c_str();
  DString texto("{C0}");
  def.Sustituye_Id_Idioma(texto);
  EXPECT_LT(texto.strlen(), 200000);
  EXPECT_NE(texto.strstrpos("{C"), -1);  // the references past the bound stay as written
}

TEST_F(IdiomaDef, MissingLineReadsPlaceholderWithOneLogLinePerLookupAndOneMessagePerRun) {
  LogComun log("faltan.log");
  static std::vector<std::string> mensajes;
  // The vector is static because the lambda cannot capture, so it would keep what an earlier run
  // of this test put in.
  mensajes.clear();
  // Taken before the first miss, which sets it for the rest of the process.
  bool ya_mostrado = TIdiomaDef::Mensaje_Mostrado();
  TIdiomaDef::Set_Funcion_Mensaje([](HWND, char const* texto, char const* titulo, uint32_t) {
    mensajes.push_back(std::string(texto) + "|" + titulo);
    return 1;
  });
  Definicion def;
  DString error;
  ASSERT_TRUE(Lee(def, "\"a\"\r\nFINIDIOMA\r\n\"b\"\r\nFINIDIOMA\r\n", 2, 0, error)) << error.c_str();

  EXPECT_STREQ(def.textos[5].c_str(), "_???_");
  EXPECT_STREQ(def.textos[-1].c_str(), "_???_");
  def.textos.Modifica_Linea(9, "x");
  EXPECT_EQ(log.Cuenta("Error de Idioma.DEF Sección [Textos] no existe la línea 5"), 1u) << log.Texto();
  EXPECT_EQ(log.Cuenta("Error de Idioma.DEF Sección [Textos] no existe la línea -1"), 1u);
  EXPECT_EQ(log.Cuenta("no existe la línea 9"), 1u);
  // Once per process: another test of this program may have shown it already.
  if (ya_mostrado) {
    EXPECT_TRUE(mensajes.empty());
  } else {
    // Of the three misses only the first, C5, brings up the message; the others are just logged.
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_EQ(mensajes[0], "Error in IDIOMA.DEF. C5|Idioma");
  }
  EXPECT_TRUE(TIdiomaDef::Mensaje_Mostrado());
  TIdiomaDef::Set_Funcion_Mensaje(nullptr);
}

TEST_F(IdiomaDef, FoundLinesAreTheDailyLogsLastTextExceptTheProductName) {
  Definicion def;
  DString error;
  ASSERT_TRUE(Lee(def, "\"a\"\r\nFINIDIOMA\r\n\"b\"\r\nFINIDIOMA\r\n", 2, 0, error)) << error.c_str();
  TDailyEventLog* diario = TDailyEventLog::Global();
  EXPECT_STREQ(def.textos[1].c_str(), "b");
  EXPECT_STREQ(diario->Last_Text_Reference().c_str(), "C001");
  def.textos[7];  // a miss leaves the reference as it was
  EXPECT_STREQ(diario->Last_Text_Reference().c_str(), "C001");
  TIdiomaSeccion e("DivizADI", 'E');
  // This section stands alone, without a definition or a file, so its lines must be made before 51
  // can be found.
  e.Ajusta_Lineas(60);
  e[51];
  e[1];
  EXPECT_STREQ(diario->Last_Text_Reference().c_str(), "E051");
}

TEST_F(IdiomaDef, FileFormatErrors) {
  // The message is compared whole. A count of 2000000000 with a single entry has to end where the
  // file ends, as a missing FINIDIOMA. "=x" has nothing before its sign, hence the empty quotes in
  // its message.
  struct Caso {
    char const* nombre;
    std::string fichero;
    std::string error;
  } casos[] = {
      {"header", std::string(kIdiomas) + "[Otra]\r\n", "Error, en IDIOMA, línea '[Otra]' Debería ser [Windows]"},
      {"no numero", std::string(kIdiomas) + "[Windows]\r\ncuenta=3\r\n",
       "Error, en IDIOMA, línea 'cuenta=3' Debería ser 'numero='"},
      {"empty numero", std::string(kIdiomas) + "[Windows]\r\nnumero=\r\n", "Error en IDIOMA.DEF, numero= VACIO! "},
      {"label with =", std::string(kIdiomas) + "[Windows]\r\nnumero=1\r\n=x\r\n\"a\"\r\nFINIDIOMA\r\n",
       "Error, en IDIOMA, línea '' NO debería tener un = "},
      {"no FINIDIOMA", std::string(kIdiomas) + "[Windows]\r\nnumero=1\r\n\"a\"\r\n", "Error en IDIOMA: No hay FINIDIOMA"},
      {"huge numero", std::string(kIdiomas) + "[Windows]\r\nnumero=2000000000\r\n\"a\"\r\nFINIDIOMA\r\n",
       "Error en IDIOMA: No hay FINIDIOMA"},
      {"languages without |", "[Idiomas]\r\n\"English\"\r\nFINIDIOMA\r\n",
       "Error en IDIOMA.DEF, seccion inicial de Idiomas, falta |"},
  };
  for (Caso const& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    Escribe("prueba.def", Fichero(caso.fichero));
    Definicion def;
    DString error;
    EXPECT_FALSE(def.Lee_Con(0, error));
    EXPECT_STREQ(error.c_str(), caso.error.c_str());
  }

  // 34 quoted lines without "FINIDIOMA".
  std::string muchas = std::string(kIdiomas) + "[Windows]\r\nnumero=1\r\n";
  for (int i = 0; i < 40; ++i) muchas += "\"t\"\r\n";
  Escribe("prueba.def", Fichero(muchas));
  Definicion def;
  DString error;
  EXPECT_FALSE(def.Lee_Con(0, error));
  EXPECT_STREQ(error.c_str(), "Error en IDIOMA: No hay FINIDIOMA");
}

TEST_F(IdiomaDef, UnquotedTextNamesItsLineAndShowsTheFollowingLines) {
  // The reader's count of lines handed out: a blank line and a comment are none, and the first text
  // of an entry is handed out twice (read as a possible label, then given back).
  std::string fichero = std::string(kIdiomas) +  // lines 1 to 6
                        "[Windows]\r\nnumero=1\r\n"  // 7, 8
                        "\"&OK\"\r\n"                // 9, and 10 when handed out again
                        "\r\n; comment\r\n"          // no lines
                        "not quoted\r\n"             // 11
                        "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7\r\nl8\r\n";
  Escribe("prueba.def", Fichero(fichero));
  Definicion def;
  DString error;
  EXPECT_FALSE(def.Lee_Con(0, error));
  // Seven lines after the bad one are shown, so l8 is left out.
  EXPECT_STREQ(error.c_str(),
               "Error en IDIOMA.DEF: Línea 11 'not quoted' debería tener comillas. ¿Falta el FINIDIOMA?\r\n\r\n"
               "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6\r\nl7");
}

TEST_F(IdiomaDef, LinesAreAddedOnlyOnTheFirstReading) {
  Definicion def;
  DString error;
  ASSERT_TRUE(Lee(def, "\"a\"\r\nFINIDIOMA\r\n", 1, 0, error)) << error.c_str();
  idioma_test::Borra("idioma.fst");
  Escribe("prueba.def", Fichero_Con("\"a\"\r\nFINIDIOMA\r\n\"b\"\r\nFINIDIOMA\r\n", 2));
  // textos holds one line and the file now two. The second may not be added here, so the reading
  // fails; the same definition takes it in the next call, with true.
  EXPECT_FALSE(def.Lee(error, false));
  EXPECT_STREQ(error.c_str(), "Error, primer = false !!!!!!! ");
  EXPECT_TRUE(def.Lee(error, true)) << error.c_str();
  EXPECT_STREQ(def.textos[1].c_str(), "b");
}

TEST_F(IdiomaDef, FileMustBeUTF16AndPresent) {
  Definicion def;
  DString error;
  idioma_test::Borra("prueba.def");
  EXPECT_FALSE(def.Lee_Con(0, error));
  std::string esperado = "File idioma.def not found!" + quorv_test::TempDir() + "/prueba.def";
  // The message shows the path with backslashes, straight after the "!", and says idioma.def
  // although the file is prueba.def.
  for (char& c : esperado) c = c == '/' ? '\\' : c;
  EXPECT_STREQ(error.c_str(), esperado.c_str());

  // The same text saved as UTF-8 (with its mark, and without).
  for (std::string marca : {std::string("\xEF\xBB\xBF"), std::string()}) {
    Escribe("prueba.def", marca + kIdiomas);
    // Cleared so that the message of the previous round cannot pass for this one.
    error = "";
    EXPECT_FALSE(def.Lee_Con(0, error));
    EXPECT_STREQ(error.c_str(), "File idioma.def should be in unicode format");
  }
  // The texts stay as they were.
  EXPECT_STREQ(def.windows[0].c_str(), "&Aceptar");
}

TEST_F(IdiomaDef, LogicalLinesOfTheReader) {
  // A mark met later is skipped, a NUL ends a line, "@" before a line is dropped, a line longer than
  // the buffer keeps its first 1999 units and the rest is read and dropped.
  std::string largo(2500, 'x');
  // The NUL needs its length given, since the literal alone would end at its first zero byte. The
  // bytes EF BB BF become the single unit U+FEFF, a mark that here follows the first line.
  std::string texto = Fichero("  @first\r\n") + idioma_test::UTF16("\xEF\xBB\xBF") + idioma_test::UTF16("sec") +
                      std::string("\0\0", 2) + idioma_test::UTF16("ond\n\t\tthird  \t\r\nVOID\r\n" + largo + "\r\nlast");
  Escribe("lineas.def", texto);
  TFicheroIdioma fichero;
  DString error;
  ASSERT_TRUE(fichero.Abre_Idioma(TStringNomFitx((quorv_test::TempDir() + "/lineas.def").c_str()), error));
  DString linea;
  std::vector<std::string> leidas;
  while (fichero.Lee_Linea(linea)) leidas.push_back(linea.c_str());
  // The NUL parts "sec" from "ond", VOID is handed out as an empty line, and "last" comes although
  // no line end follows it.
  ASSERT_EQ(leidas.size(), 7u);
  EXPECT_EQ(leidas[0], "first");
  EXPECT_EQ(leidas[1], "sec");
  EXPECT_EQ(leidas[2], "ond");
  EXPECT_EQ(leidas[3], "third");
  EXPECT_EQ(leidas[4], "");
  EXPECT_EQ(leidas[5], std::string(1999, 'x'));
  EXPECT_EQ(leidas[6], "last");
}

TEST_F(IdiomaDef, FileMadeByIconvReadsLikeOurs) {
  if (!quorv_test::HavePeer("iconv")) return;
  // The last sign lies beyond U+FFFF and takes two UTF-16 units, so a surrogate pair is read too.
  std::string utf8 = std::string(kIdiomas) + Windows() + "[Textos]\r\nnumero=1\r\n\"Ñandú ✓ 𝄞\"\r\nFINIDIOMA\r\n";
  ASSERT_TRUE(quorv_test::WriteFileBytes(idioma_test::Ruta("fuente.txt"), utf8));
  // iconv writes no mark for UTF-16LE, so printf puts the bytes FF FE first.
  std::string cmd = "printf '\\377\\376' > '" + idioma_test::Ruta("prueba.def") + "' && iconv -f UTF-8 -t UTF-16LE '" +
                    idioma_test::Ruta("fuente.txt") + "' >> '" + idioma_test::Ruta("prueba.def") + "'";
  ASSERT_EQ(quorv_test::RunCommand(cmd), 0);
  EXPECT_EQ(quorv_test::ReadFileBytes(idioma_test::Ruta("prueba.def")), Fichero(utf8));
  Definicion def;
  DString error;
  ASSERT_TRUE(def.Lee_Con(0, error)) << error.c_str();
  EXPECT_STREQ(def.textos[0].c_str(), "Ñandú ✓ 𝄞");
}

TEST_F(IdiomaDef, WordMacrosAndTheirList) {
  Vector<TMacroIdiomaDef> macros(20, 20);
  TIdiomaDef::Pon_Macro(macros, "%A%", "1");
  TIdiomaDef::Pon_Macro(macros, "%B%", "2");
  // The name is already there, so its entry stays in place and its text becomes "3". "%a%" differs
  // in case and makes a third entry.
  TIdiomaDef::Pon_Macro(macros, "%A%", "3");
  TIdiomaDef::Pon_Macro(macros, "%a%", "4");
  ASSERT_EQ(macros.Count(), 3);
  EXPECT_STREQ(macros[0].reemplazo.c_str(), "3");
  EXPECT_STREQ(macros[2].nombre.c_str(), "%a%");
}

TEST_F(IdiomaDef, FormatConversionsMustMatchTheCaller) {
  // conversiones lists what the caller passes, in order. Flags, width and precision do not matter,
  // %% takes no argument and i equals d, but a length such as l must agree. A * takes a further
  // argument, %n writes through a pointer, and a lone % or an unknown letter is no conversion, so
  // these are refused even when the letters agree.
  struct Caso {
    char const* formato;
    char const* conversiones;
    bool coincide;
  } casos[] = {
      {"Cannot open %s", "s", true},
      {"Cannot open '%-20s' (100%%)", "s", true},
      {"%s %s", "s", false},
      {"No file", "s", false},
      {"No file", "", true},
      {"%d of %s", "ds", true},
      {"%i of %s", "ds", true},
      {"%ld", "ld", true},
      {"%ld", "d", false},
      {"%I64d", "I64d", true},
      {"%5.2f", "f", true},
      {"%*d", "d", false},
      {"%n", "n", false},
      {"%s%", "s", false},
      {"%q", "q", false},
      {"_???_", "s", false},
  };
  for (Caso const& caso : casos) {
    EXPECT_EQ(TIdiomaDef::Conversiones_Coinciden(caso.formato, caso.conversiones), caso.coincide)
        << caso.formato << " / " << caso.conversiones;
  }
}

TEST_F(IdiomaDef, FinEmptiesTheListWithoutDestroyingSections) {
  Definicion def;
  // Loaded tells whether sections are registered, not whether a file was read: none has been read
  // here.
  EXPECT_TRUE(def.Loaded());
  def.Fin();
  EXPECT_FALSE(def.Loaded());
  EXPECT_EQ(def.windows.Count(), 17);
}

TEST_F(IdiomaDef, ErrorTextsFollowTheProcessCodePage) {
  // The languages say 1252: the error text is joined in that code page.
  Escribe("prueba.def", Fichero("[Idiomas]\r\n\"English|eng|1252\"\r\nFINIDIOMA\r\n[Otra]\r\n"));
  Definicion def;
  DString error;
  EXPECT_FALSE(def.Lee_Con(0, error));
  // The languages come first in the file, so their code page is already in force when the next
  // section fails.
  EXPECT_EQ(DUString::default_codepage, 1252);
  // In code page 1252 the accented i is the single byte ED. The literal is split after it because
  // a hex escape would take a following "a" as one more digit.
  EXPECT_STREQ(error.c_str(), "Error, en IDIOMA, l\xED" "nea '[Otra]' Deber\xED" "a ser [Windows]");
}
