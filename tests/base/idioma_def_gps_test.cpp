/*
 * Checks TIdiomaDefGPS, the definition with 25 sections, on idioma.def files generated into the
 * test directory and then on the shipped language file. Definicion_25 writes texts that carry
 * their own language, section letter and line number, so a wrong column or section shows in the
 * text itself. Init2 sets the language and reads in one call. Bound settings and the message
 * function belong to the process, not to a definition, so a test that sets them clears them before
 * it ends. The last test searches the engine and app sources for the lines they request and looks
 * these up in the shipped file.
 */
#include "engine/base/idioma_def_gps.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/dustring.h"
#include "engine/base/var_config.h"
#include "tests/base/idioma_test_fixtures.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

using idioma_test::ConCodepage;
using idioma_test::Escribe;
using idioma_test::Fichero;
using idioma_test::LogComun;
using idioma_test::Ruta;

namespace {

// The index gives the section's letter as 'A' + index: Comunicaciones is 12, so 'M'. An entry
// inserted here shifts the letters of those after it.
char const* const kSecciones[] = {"Idiomas",  "Windows",     "Printer",     "Macros",   "DivizADI",       "Competicion",
                                  "Opciones", "Menu",        "Vuelos",      "Rutas",    "Mapas",          "Balizas",
                                  "Comunicaciones", "Relieves", "Race",     "OLC",      "TrackServer",    "MovingMap",
                                  "Graphs",   "QuorvPocketComm", "Layers",  "3D",       "Fotos",          "Video",
                                  "Project1"};

// The 25 sections with `idiomas` languages; line i of section X reads "<language>:<X><i>" unless
// `especiales` gives its texts (one per language, the rest falling back).
std::string Definicion_25(int idiomas, std::vector<std::pair<std::string, std::string>> const& especiales = {}) {
  std::string t = "[Idiomas]\r\n";
  for (int k = 0; k < idiomas; ++k) t += "\"Lang" + std::to_string(k) + "|l" + std::to_string(k) + "|65001\"\r\n";
  t += "FINIDIOMA\r\n";
  for (int s = 1; s < 25; ++s) {
    char letra = static_cast<char>('A' + s);
    int lineas = s == 1 ? 17 : 25;
    t += std::string("[") + kSecciones[s] + "]\r\nnumero=" + std::to_string(lineas) + "\r\n";
    for (int i = 0; i < lineas; ++i) {
      std::string id = std::string(1, letra) + std::to_string(i);
      // An unquoted first line is the label of the entry; it is no text and does not shift the
      // language columns.
      t += id + "\r\n";
      bool hecho = false;
      for (auto const& e : especiales) {
        if (e.first == id) {
          // Goes in as given, so a special text must bring its own quotes and line ends.
          t += e.second;
          hecho = true;
        }
      }
      if (!hecho) {
        for (int k = 0; k < idiomas; ++k) {
          t += '"';
          t += std::to_string(k);
          t += ':';
          t += id;
          t += "\"\r\n";
        }
      }
      t += "FINIDIOMA\r\n";
    }
  }
  return Fichero(t);
}

class IdiomaDefGPS : public ConCodepage {};

std::string Fuente(std::string const& relativo) {
  return quorv_test::ReadFileBytes(std::string(QUORV_SOURCE_DIR) + "/" + relativo);
}

}  // namespace

// Language 2 is read because language 0 is also the fallback: with 0, a right choice could not be
// told from a missing text.
TEST_F(IdiomaDefGPS, EverySectionTakesTheColumnOfTheSelectedLanguage) {
  Escribe("idioma.def", Definicion_25(3));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(2, error)) << error.c_str();
  EXPECT_EQ(def.Numero_Secciones(), 25);
  // Section 0 is the list of languages and holds no texts to compare.
  for (int s = 1; s < 25; ++s) {
    TIdiomaSeccion* seccion = def.Seccion(s);
    ASSERT_NE(seccion, nullptr);
    EXPECT_STREQ(seccion->Nombre(), kSecciones[s]);
    EXPECT_EQ(seccion->Letra(), 'A' + s);
    EXPECT_EQ(def.Seccion_Letra(static_cast<char>('A' + s)), seccion);
    std::string esperado = "2:" + std::string(1, static_cast<char>('A' + s)) + "3";
    EXPECT_STREQ((*seccion)[3].c_str(), esperado.c_str());
  }
  EXPECT_STREQ(def.Comunicaciones[3].c_str(), "2:M3");
  // The reference goes by letter and number, so it must reach the same line as the named member
  // above.
  DString ref("{M3}");
  def.Sustituye_Id_Idioma(ref);
  EXPECT_STREQ(ref.c_str(), "2:M3");
  // The Windows captions carry the process code page.
  EXPECT_EQ(def.Windows.Aceptar->texto.GetCodepage(), 65001);
  EXPECT_EQ(DUString::default_codepage, 65001);
}

TEST_F(IdiomaDefGPS, LanguageCodes) {
  char const* codigos[] = {"en", "es", "fr", "it", "de", "ja", "pt", "pl", "ca", "ar", "eu", "zh", "tk", "fi", "he", "gl"};
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(TIdiomaDefGPS::Language_Code(i), codigos[i]) << i;
  EXPECT_STREQ(TIdiomaDefGPS::Language_Code(16), "en");
  EXPECT_STREQ(TIdiomaDefGPS::Language_Code(-1), "en");  // the configured language, -1 by default
  // The setting is bound by address, so it has to be unbound before this local goes out of scope.
  // While bound, -1 stands for its value, 2, which is "fr".
  TintConfig configurado(2);
  Bind_Idioma_Settings(&configurado, nullptr);
  EXPECT_STREQ(TIdiomaDefGPS::Language_Code(-1), "fr");
  Bind_Idioma_Settings(nullptr, nullptr);
}

TEST_F(IdiomaDefGPS, EditionAlternativesProductNameAndWordMacros) {
  // The wanted groups are 4 and 1: E2 keeps A, E3 has only group 1 and gives B, and E4 has
  // neither, which leaves "xy".
  Escribe("idioma.def", Definicion_25(2, {{"E1", "\"Some other product\"\r\n"},
                                         {"E2", "\"<4/A><1/B>\"\r\n"},
                                         {"E3", "\"<1/B>\"\r\n"},
                                         {"E4", "\"x<2/C>y\"\r\n"},
                                         {"E5", "\"Save %VUELO%, all %VUELOS%\"\r\n"}}));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  // E1 holds the product name whatever the file says there.
  EXPECT_STREQ(def.DivizADI[1].c_str(), "QuorvGPS Tarvik");
  EXPECT_STREQ(def.DivizADI[2].c_str(), "A");
  EXPECT_STREQ(def.DivizADI[3].c_str(), "B");
  EXPECT_STREQ(def.DivizADI[4].c_str(), "xy");
  // The closing % keeps %VUELO% from matching inside %VUELOS%.
  EXPECT_STREQ(def.DivizADI[5].c_str(), "Save track, all tracks");
  // Linea20 is null when the section has no such line, so it is checked before it is used.
  ASSERT_NE(def.DivizADI.Linea20(), nullptr);
  EXPECT_STREQ(def.DivizADI.Linea20()->c_str(), "0:E20");

  // From the cache, the same.
  TIdiomaDefGPS otra;
  ASSERT_TRUE(otra.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(otra.DivizADI[1].c_str(), "QuorvGPS Tarvik");
  EXPECT_STREQ(otra.DivizADI[5].c_str(), "Save track, all tracks");
  EXPECT_STREQ(otra.DivizADI.Linea20()->c_str(), "0:E20");
}

TEST_F(IdiomaDefGPS, ProductNameEvenWhenTheReadingFails) {
  idioma_test::Borra("idioma.def");
  TIdiomaDefGPS def;
  DString error;
  EXPECT_FALSE(def.Init2(0, error));
  EXPECT_NE(error.strstrpos("File idioma.def not found!"), -1) << error.c_str();
  // E1 has to exist and hold the name although nothing was read, so a caller that goes on after
  // the failure can still show it.
  EXPECT_STREQ(def.DivizADI[1].c_str(), "QuorvGPS Tarvik");
  EXPECT_EQ(def.DivizADI.Linea20(), nullptr);
}

TEST_F(IdiomaDefGPS, ShownLanguagesMask) {
  Escribe("idioma.def", Definicion_25(18));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  // The languages hidden when no mask is configured. They keep their numbers; only their names
  // read empty.
  std::set<int> ocultos = {5, 7, 11, 16, 17};
  for (int k = 0; k < 18; ++k) {
    std::string esperado = ocultos.count(k) ? "" : "Lang" + std::to_string(k);
    EXPECT_STREQ(def.Nombre_Idioma(k).c_str(), esperado.c_str()) << k;
  }
  // A configured mask, applied again after a change of language.
  TstringConfig mascara("11");
  // Character k of the mask shows language k when it is "1": "11" shows 0 and 1, and language 2
  // lies past its end and is hidden.
  Bind_Idioma_Settings(nullptr, &mascara);
  def.Cambia_Idioma(1, Activated_Languages_Setting());
  EXPECT_STREQ(def.Nombre_Idioma(1).c_str(), "Lang1");
  EXPECT_STREQ(def.Nombre_Idioma(2).c_str(), "");
  // Changing the language also brings the texts of the new column: M0 was "0:M0" before.
  EXPECT_STREQ(def.Comunicaciones[0].c_str(), "1:M0");
  Bind_Idioma_Settings(nullptr, nullptr);
}

TEST_F(IdiomaDefGPS, MissingLineOfASectionIsNamedByItsLetter) {
  LogComun log("gps.log");
  // Static because the message function is a plain function pointer, so the lambda cannot capture
  // a local.
  static std::string mensaje;
  // Read before the lookup below, which sets it. The message appears once per process, so whether
  // to expect it here depends on the tests that ran earlier.
  bool ya_mostrado = TIdiomaDef::Mensaje_Mostrado();
  TIdiomaDef::Set_Funcion_Mensaje([](HWND, char const* texto, char const*, uint32_t) {
    mensaje = texto;
    return 1;
  });
  Escribe("idioma.def", Definicion_25(1));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(def.Comunicaciones[300].c_str(), "_???_");
  if (!ya_mostrado) {
    EXPECT_EQ(mensaje, "Error in IDIOMA.DEF. M300");
  }
  EXPECT_EQ(log.Cuenta("Sección [Comunicaciones] no existe la línea 300"), 1u) << log.Texto();
  TIdiomaDef::Set_Funcion_Mensaje(nullptr);
}

TEST_F(IdiomaDefGPS, InitTwiceDoesNotDoubleTheSections) {
  Escribe("idioma.def", Definicion_25(1));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  // Registering again on top of the first list would leave 50 sections.
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_EQ(def.Numero_Secciones(), 25);
}

TEST_F(IdiomaDefGPS, FormatsFromLanguageLinesOnlyWhenTheyMatch) {
  quorv_test::IdiomaGlobal restaura;
  Escribe("idioma.def", Definicion_25(1, {{"E6", "\"Cannot open %s\"\r\n"}, {"E7", "\"Cannot open %d %s\"\r\n"}}));
  // Formato and Texto are static and read this global instance, so the file is loaded into it and
  // not into a local definition.
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 6, "s", "Can't open %s"), "Cannot open %s");
  // With E7 a printf given one string would take it for the %d, which is undefined behaviour, so
  // the caller's own format comes back.
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 7, "s", "Can't open %s"), "Can't open %s");
  // A missing line also gives the caller's format, not the placeholder.
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 900, "s", "Can't open %s"), "Can't open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Texto('E', 6).c_str(), "Cannot open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Texto('Z', 6).c_str(), "_???_");
}

namespace {

// The lines the code asks for: calls Texto('E', 97) and Formato('E', 50, ...), and the sections'
// members (DivizADI[97]). A call whose number is not written in it takes the file's constants named
// kLinea..., all of which must then be lines of the call's section. Every engine file that includes the
// engine's definition must show at least one request, so a request written in a form this scan does
// not know fails here instead of going unchecked.
struct Peticion {
  std::string fichero;
  std::string llamada;
  char letra;
  int numero;
};

// Matches patterns on the raw text of the sources instead of parsing them, so a call written
// inside a comment counts too. Returns the requests, and adds to sin_peticiones the files that use
// the definition but show none.
std::vector<Peticion> Peticiones_Del_Codigo(std::vector<std::string>& sin_peticiones) {
  // The second group takes a number or a name; the loop below tells them apart by the first
  // character.
  std::regex por_letra(R"((?:Texto|Formato)\('([A-Y])',\s*(\w+))");
  std::regex por_nombre(
      R"(\b(Windows|Printer|Macros|DivizADI|Competicion|Opciones|Menu|Vuelos|Rutas|Mapas|Balizas|Comunicaciones|Relieves|Race|OLC|TrackServer|MovingMap|Graphs|QuorvPocketComm|Layers|Seccion3D|Fotos|Video|Project1)\[(\d+)\])");
  std::regex constante(R"(\bkLinea\w*\s*=\s*(\d+)\s*;)");
  // Rows of a table of texts: {id, 'H', 110, ...} and a second text at the row's end (..., 'I', 80, flags}).
  std::regex en_tabla(R"(\{\d+, '([A-Y])', (\d+),|, '([A-Y])', (\d+), \w+\},)");
  // Member names in the order of the letters. Section 3D is the member Seccion3D, since an
  // identifier cannot start with a digit.
  char const* const miembros[] = {"",       "Windows", "Printer",       "Macros",          "DivizADI", "Competicion",
                                  "Opciones", "Menu",    "Vuelos",        "Rutas",           "Mapas",    "Balizas",
                                  "Comunicaciones", "Relieves", "Race",   "OLC",             "TrackServer", "MovingMap",
                                  "Graphs", "QuorvPocketComm", "Layers", "Seccion3D",       "Fotos",    "Video",
                                  "Project1"};
  std::vector<Peticion> peticiones;
  for (char const* carpeta : {"engine", "app"}) {
    std::string raiz = std::string(QUORV_SOURCE_DIR) + "/" + carpeta;
    // A missing folder is passed over; the directory iterator would throw on it.
    if (!std::filesystem::exists(raiz)) continue;
    for (auto const& entrada : std::filesystem::recursive_directory_iterator(raiz)) {
      std::string ext = entrada.path().extension().string();
      if (!entrada.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::string ruta = entrada.path().string();
      std::string nombre = entrada.path().filename().string();
      // The definition itself names lines only to build them; the facade's language operations hand
      // the application's own line numbers on and ask for none of their own.
      if (nombre.rfind("idioma_", 0) == 0 || nombre == "quorv_gps_engine_interface_idioma.cpp") continue;
      std::string texto = quorv_test::ReadFileBytes(ruta);
      size_t antes = peticiones.size();
      for (std::sregex_iterator it(texto.begin(), texto.end(), por_letra), fin; it != fin; ++it) {
        char letra = (*it)[1].str()[0];
        std::string numero = (*it)[2];
        if (std::isdigit(static_cast<unsigned char>(numero[0]))) {
          peticiones.push_back({ruta, (*it)[0], letra, std::stoi(numero)});
          continue;
        }
        // The number is held in a name, so the file's kLinea constants are requested from this
        // section. With constants of 5 and 9, a call with 'E' asks for E5 and E9; with no
        // constants the call adds nothing.
        for (std::sregex_iterator c(texto.begin(), texto.end(), constante); c != fin; ++c) {
          peticiones.push_back({ruta, (*c)[0], letra, std::stoi((*c)[1])});
        }
      }
      for (std::sregex_iterator it(texto.begin(), texto.end(), en_tabla), fin; it != fin; ++it) {
        // The pattern has two alternatives: groups 1 and 2 match the start of a row, 3 and 4 its
        // end. The number is in the group after the letter's.
        int const g = (*it)[1].matched ? 1 : 3;
        peticiones.push_back({ruta, (*it)[0], (*it)[g].str()[0], std::stoi((*it)[g + 1])});
      }
      for (std::sregex_iterator it(texto.begin(), texto.end(), por_nombre), fin; it != fin; ++it) {
        // The place in miembros gives the letter: DivizADI is 4, so DivizADI[97] becomes E97.
        for (int s = 1; s < TIdiomaDefGPS::kNumSecciones; ++s) {
          if ((*it)[1] == miembros[s]) peticiones.push_back({ruta, (*it)[0], static_cast<char>('A' + s), std::stoi((*it)[2])});
        }
      }
      // A file that includes the definition only for the language settings (reading the number, or
      // binding both) asks for no line.
      bool solo_ajuste = (texto.find("Num_Idioma_Setting") != std::string::npos ||
                          texto.find("Bind_Idioma_Settings") != std::string::npos) &&
                         texto.find("TIdiomaDefGPS") == std::string::npos;
      if (peticiones.size() == antes && !solo_ajuste &&
          texto.find("engine/base/idioma_def_gps.h") != std::string::npos) {
        sin_peticiones.push_back(ruta);
      }
    }
  }
  return peticiones;
}

}  // namespace

// The shipped language file: it loads through the engine's definition, is what its source makes, and
// holds every line that the engine's code asks for by section letter and number.
TEST_F(IdiomaDefGPS, ShippedLanguageFileHoldsEveryLineTheCodeAsks) {
  std::string datos = Fuente("data/idioma.def");
  ASSERT_FALSE(datos.empty());
  // The definition reads from the test directory, so the shipped bytes are copied there, and the
  // cache it writes stays out of the source tree.
  Escribe("idioma.def", datos);
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(def.Nombre_Idioma(0).c_str(), "English");
  EXPECT_STREQ(def.idiomas.corto.c_str(), "eng");
  EXPECT_STREQ(def.Windows.Aceptar->c_str(), "&OK");

  std::vector<std::string> sin_peticiones;
  std::vector<Peticion> peticiones = Peticiones_Del_Codigo(sin_peticiones);
  // Without requests the loop below would check nothing and pass.
  EXPECT_FALSE(peticiones.empty());
  for (std::string const& ruta : sin_peticiones) {
    ADD_FAILURE() << ruta << " uses the language definition but no request for a line was found in it";
  }
  for (Peticion const& p : peticiones) {
    TIdiomaSeccion* s = def.Seccion_Letra(p.letra);
    ASSERT_NE(s, nullptr);
    // Texto gives null for a missing line. The [] operator would give the placeholder, which is
    // not empty and would pass.
    DString const* texto = s->Texto(p.numero);
    EXPECT_TRUE(texto != nullptr && !texto->IsEmpty())
        << p.fichero << ": " << p.llamada << " (" << p.letra << p.numero << ")";
  }

  // The lines that the foundation, element and coordinate code names, with their wording where the
  // code depends on it; kept listed here until the code that reads them exists.
  struct Nombradas {
    char letra;
    char const* numeros;
  } nombradas[] = {
      {'B', "19 20"},
      {'E', "1 7 11 12 16 17 18 19 20 21 22 27 35 36 37 38 50 51 54 56 58 59 60 61 62 63 64 67 79 80 81 82 84 87 88 "
            "89 90 91 92 93 96 97 101 102 103 105 108 109 122 123 124 135 136 137 143 144 145 153 154 163 173 175 "
            "176 177 185 187 189 208 218 229 230 231 237 238 239 240 257 258 259 269 273 305"},
      {'G', "8 11 15 27 90 98 99 148 238 239 240 241 243 244 263"},
      {'H', "16 17 32 231"},
      {'I', "8 9 12 13 14 15 16 17 18 19 22 24 26 27 37 38 39 40 42 46 47 57 58 60 65 66 67 68 69 70 71 77 87 88 89 "
            "90 91 96 97 98 99 100 101 114 115 116 125 153 154 157 159 160 167 188 189 190 191 194 197 200 201 202 "
            "203 204 205 206 207 208 214 225 226 227 228 229 230 235 236 245 247 248 249 250 251 252 266 267 272 "
            "273 276 293 294 295 296 297 298 299 300 322 323"},
      {'J', "14 19 23"},
      {'K', "12 13 16 17 18 19 20 21 22 49 65 74 82 83 84 92 120 122 139 155 156 158 159 164 171 172 175 178 187 "
            "188 201 203 204 229"},
      {'L', "5 6 15 16 17 18 19 20 21 22 23 24 25 26 42 43 50 51 52 53 58"},
      {'M', "60"},
      {'N', "138 139"},
      {'R', "17 18 19 20 21 22 23 24 25 26 27 39 46 52 54 55 56 65 66 67 68 69 70 78 85 93 124 133 136 158 159 166 "
            "167 168 177 178 181 183 199 219 225 226 228 229 230 231 237 238 239"},
      {'V', "59"},
  };
  for (Nombradas const& n : nombradas) {
    std::istringstream numeros(n.numeros);
    for (int numero; numeros >> numero;) {
      DString const* texto = def.Seccion_Letra(n.letra)->Texto(numero);
      ASSERT_NE(texto, nullptr) << n.letra << numero;
      EXPECT_FALSE(texto->IsEmpty()) << n.letra << numero;
    }
  }
  // The formats the readers and writers fill hold the conversions they pass.
  for (int linea : {50, 51, 82, 122}) {
    // These receive one string, so the line must hold one string conversion and no other.
    EXPECT_TRUE(TIdiomaDef::Conversiones_Coinciden(def.DivizADI[linea].c_str(), "s")) << "E" << linea;
  }
  // Texts that are followed by a name, or compared with what the user picked.
  EXPECT_STREQ(def.DivizADI[56].c_str(), "Unknown datum: ");
  // The closing blank is part of the text, because the name is put straight after it.
  EXPECT_STREQ(def.DivizADI[137].c_str(), "Open ");
  EXPECT_STREQ(def.DivizADI[185].c_str(), " (native)");
  std::set<std::string> posiciones;
  // A set drops duplicates, so its size is 5 only if the five lines all differ.
  for (int i = 18; i <= 22; ++i) posiciones.insert(def.Balizas[i].c_str());
  EXPECT_EQ(posiciones.size(), 5u) << "the label positions must differ to be told apart";
  EXPECT_STRNE(def.Balizas[26].c_str(), def.DivizADI[54].c_str());

  // The file is what its source makes.
  std::string herramienta = std::string(QUORV_BIN_DIR) + "/make_idioma";
  ASSERT_TRUE(std::filesystem::exists(herramienta)) << "make_idioma is not built";
  std::string hecho = Ruta("regenerado.def");
  ASSERT_EQ(quorv_test::RunCommand("'" + herramienta + "' '" + std::string(QUORV_SOURCE_DIR) +
                                   "/tools/idioma_en.txt' '" + hecho + "'"),
            0);
  // Compared as a bool, so a difference prints the message and not both files in full.
  EXPECT_TRUE(quorv_test::ReadFileBytes(hecho) == datos) << "data/idioma.def is out of date: run make_idioma";
}
