#include "engine/base/idioma_def_gps.h"

#include <gtest/gtest.h>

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
      t += id + "\r\n";
      bool hecho = false;
      for (auto const& e : especiales) {
        if (e.first == id) {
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

TEST_F(IdiomaDefGPS, EverySectionTakesTheColumnOfTheSelectedLanguage) {
  Escribe("idioma.def", Definicion_25(3));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(2, error)) << error.c_str();
  EXPECT_EQ(def.Numero_Secciones(), 25);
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
  TintConfig configurado(2);
  Bind_Idioma_Settings(&configurado, nullptr);
  EXPECT_STREQ(TIdiomaDefGPS::Language_Code(-1), "fr");
  Bind_Idioma_Settings(nullptr, nullptr);
}

TEST_F(IdiomaDefGPS, EditionAlternativesProductNameAndWordMacros) {
  Escribe("idioma.def", Definicion_25(2, {{"E1", "\"Some other product\"\r\n"},
                                         {"E2", "\"<4/A><1/B>\"\r\n"},
                                         {"E3", "\"<1/B>\"\r\n"},
                                         {"E4", "\"x<2/C>y\"\r\n"},
                                         {"E5", "\"Save %VUELO%, all %VUELOS%\"\r\n"}}));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(def.DivizADI[1].c_str(), "QuorvGPS Tarvik");
  EXPECT_STREQ(def.DivizADI[2].c_str(), "A");
  EXPECT_STREQ(def.DivizADI[3].c_str(), "B");
  EXPECT_STREQ(def.DivizADI[4].c_str(), "xy");
  EXPECT_STREQ(def.DivizADI[5].c_str(), "Save track, all tracks");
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
  EXPECT_STREQ(def.DivizADI[1].c_str(), "QuorvGPS Tarvik");
  EXPECT_EQ(def.DivizADI.Linea20(), nullptr);
}

TEST_F(IdiomaDefGPS, ShownLanguagesMask) {
  Escribe("idioma.def", Definicion_25(18));
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  std::set<int> ocultos = {5, 7, 11, 16, 17};
  for (int k = 0; k < 18; ++k) {
    std::string esperado = ocultos.count(k) ? "" : "Lang" + std::to_string(k);
    EXPECT_STREQ(def.Nombre_Idioma(k).c_str(), esperado.c_str()) << k;
  }
  // A configured mask, applied again after a change of language.
  TstringConfig mascara("11");
  Bind_Idioma_Settings(nullptr, &mascara);
  def.Cambia_Idioma(1, Activated_Languages_Setting());
  EXPECT_STREQ(def.Nombre_Idioma(1).c_str(), "Lang1");
  EXPECT_STREQ(def.Nombre_Idioma(2).c_str(), "");
  EXPECT_STREQ(def.Comunicaciones[0].c_str(), "1:M0");
  Bind_Idioma_Settings(nullptr, nullptr);
}

TEST_F(IdiomaDefGPS, MissingLineOfASectionIsNamedByItsLetter) {
  LogComun log("gps.log");
  static std::string mensaje;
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
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_EQ(def.Numero_Secciones(), 25);
}

TEST_F(IdiomaDefGPS, FormatsFromLanguageLinesOnlyWhenTheyMatch) {
  quorv_test::IdiomaGlobal restaura;
  Escribe("idioma.def", Definicion_25(1, {{"E6", "\"Cannot open %s\"\r\n"}, {"E7", "\"Cannot open %d %s\"\r\n"}}));
  TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 6, "s", "Can't open %s"), "Cannot open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 7, "s", "Can't open %s"), "Can't open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Formato('E', 900, "s", "Can't open %s"), "Can't open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Texto('E', 6).c_str(), "Cannot open %s");
  EXPECT_STREQ(TIdiomaDefGPS::Texto('Z', 6).c_str(), "_???_");
}

// The shipped language file: it loads through the engine's definition, is what its source makes, and
// holds every line that the engine's code asks for by section letter and number.
TEST_F(IdiomaDefGPS, ShippedLanguageFileHoldsEveryLineTheCodeAsks) {
  std::string datos = Fuente("data/idioma.def");
  ASSERT_FALSE(datos.empty());
  Escribe("idioma.def", datos);
  TIdiomaDefGPS def;
  DString error;
  ASSERT_TRUE(def.Init2(0, error)) << error.c_str();
  EXPECT_STREQ(def.Nombre_Idioma(0).c_str(), "English");
  EXPECT_STREQ(def.idiomas.corto.c_str(), "eng");
  EXPECT_STREQ(def.Windows.Aceptar->c_str(), "&OK");

  // Requests in the code: Texto('E', 50), Formato('E', 51, ...), and the sections by member name.
  std::regex por_letra(R"((?:Texto|Formato)\('([A-Y])',\s*(\d+))");
  std::regex por_nombre(
      R"(\b(Windows|Printer|Macros|DivizADI|Competicion|Opciones|Menu|Vuelos|Rutas|Mapas|Balizas|Comunicaciones|Relieves|Race|OLC|TrackServer|MovingMap|Graphs|QuorvPocketComm|Layers|Seccion3D|Fotos|Video|Project1)\[(\d+)\])");
  int pedidas = 0;
  for (auto const& entrada : std::filesystem::recursive_directory_iterator(std::string(QUORV_SOURCE_DIR) + "/engine")) {
    std::string ruta = entrada.path().string();
    if (!entrada.is_regular_file() || (entrada.path().extension() != ".cpp" && entrada.path().extension() != ".h")) continue;
    std::string texto = quorv_test::ReadFileBytes(ruta);
    for (std::sregex_iterator it(texto.begin(), texto.end(), por_letra), fin; it != fin; ++it) {
      TIdiomaSeccion* s = def.Seccion_Letra((*it)[1].str()[0]);
      ASSERT_NE(s, nullptr);
      EXPECT_TRUE(s->Existe(std::stoi((*it)[2]))) << ruta << ": " << (*it)[0];
      ++pedidas;
    }
    for (std::sregex_iterator it(texto.begin(), texto.end(), por_nombre), fin; it != fin; ++it) {
      for (int i = 1; i < 25; ++i) {
        TIdiomaSeccion* s = def.Seccion(i);
        std::string miembro = (*it)[1];
        if (std::string(s->Nombre()) == miembro || (miembro == "Seccion3D" && std::string(s->Nombre()) == "3D")) {
          EXPECT_TRUE(s->Existe(std::stoi((*it)[2]))) << ruta << ": " << (*it)[0];
          ++pedidas;
        }
      }
    }
  }
  // The lines the foundation, element and coordinate parts name (kept listed in the source).
  struct Linea {
    char letra;
    int numero;
  } nombradas[] = {{'B', 19}, {'B', 20}, {'E', 1},  {'E', 11}, {'E', 18}, {'E', 20}, {'E', 50}, {'E', 51},
                   {'E', 54}, {'E', 56}, {'E', 81}, {'E', 82}, {'E', 96}, {'E', 97}, {'E', 122}, {'E', 137},
                   {'E', 143}, {'E', 144}, {'E', 145}, {'E', 163}, {'E', 185}, {'E', 269}, {'E', 305},
                   {'G', 11}, {'H', 16}, {'I', 8}, {'I', 26}, {'K', 17}, {'K', 164}, {'L', 15}, {'L', 26},
                   {'R', 239}, {'J', 23}, {'N', 139}, {'V', 59}, {'M', 60}};
  for (Linea const& l : nombradas) {
    DString const* texto = def.Seccion_Letra(l.letra)->Texto(l.numero);
    ASSERT_NE(texto, nullptr) << l.letra << l.numero;
    EXPECT_FALSE(texto->IsEmpty()) << l.letra << l.numero;
  }
  // The formats the readers and writers use hold the conversions they pass.
  EXPECT_TRUE(TIdiomaDef::Conversiones_Coinciden(def.DivizADI[50].c_str(), "s"));
  EXPECT_TRUE(TIdiomaDef::Conversiones_Coinciden(def.DivizADI[51].c_str(), "s"));
  EXPECT_TRUE(TIdiomaDef::Conversiones_Coinciden(def.DivizADI[82].c_str(), "s"));
  EXPECT_TRUE(TIdiomaDef::Conversiones_Coinciden(def.DivizADI[122].c_str(), "s"));
  EXPECT_STREQ(def.DivizADI[56].c_str(), "Unknown datum: ");
  (void)pedidas;

  // The file is what its source makes.
  std::string herramienta = std::string(QUORV_BIN_DIR) + "/make_idioma";
  if (!std::filesystem::exists(herramienta)) GTEST_SKIP() << "make_idioma not built";
  std::string hecho = Ruta("regenerado.def");
  ASSERT_EQ(quorv_test::RunCommand("'" + herramienta + "' '" + std::string(QUORV_SOURCE_DIR) +
                                   "/tools/idioma_en.txt' '" + hecho + "'"),
            0);
  EXPECT_TRUE(quorv_test::ReadFileBytes(hecho) == datos) << "data/idioma.def is out of date: run make_idioma";
}
