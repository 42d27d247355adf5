/*
 * Checks the catalogue that gives a command id its name, icon and menu behaviour, in the shipped
 * English file and in a made-up second language. The expected names are found without the engine:
 * English lines are read from the text source, and the second language spells each line's own
 * section letter and number, so a wrong reference shows in the name itself. Both reach the code
 * through an "idioma.def" written to the test folder and loaded into the global language object,
 * which must happen before a name is asked for. The menu and key files are then walked with the
 * English names.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "tests/base/idioma_test_fixtures.h"
#include "tests/support/idioma_global.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// Indexed by the section letter minus 'A', so 'H' is entry 7, "Menu", and 'R' is entry 17,
// "MovingMap". Segundo_Idioma writes its sections in this same order, so moving an entry changes
// the meaning of the letters in all the cases below.
char const* const kSecciones[] = {"Idiomas", "Windows", "Printer", "Macros", "DivizADI", "Competicion", "Opciones",
                                  "Menu", "Vuelos", "Rutas", "Mapas", "Balizas", "Comunicaciones", "Relieves",
                                  "Race", "OLC", "TrackServer", "MovingMap", "Graphs", "QuorvPocketComm", "Layers",
                                  "3D", "Fotos", "Video", "Project1"};

// Line `numero` of the section of that letter in the English source of the language file, as the
// file's maker reads it (the text up to a ';' comment, without trailing blanks); "" when absent.
std::string Linea_Ingles(char letra, int numero) {
  std::ifstream f(std::string(QUORV_SOURCE_DIR) + "/tools/idioma_en.txt");
  std::string const cabecera = std::string("[") + kSecciones[letra - 'A'] + "]";
  std::string const prefijo = std::to_string(numero) + " ";
  bool dentro = false;
  for (std::string l; std::getline(f, l);) {
    if (!l.empty() && l[0] == '[') {
      // rfind with position 0 tests for a leading match. A new heading also ends the previous
      // section, so the same number in a later section is not taken.
      dentro = l.rfind(cabecera, 0) == 0;
      continue;
    }
    if (!dentro || l.rfind(prefijo, 0) != 0) continue;
    std::string t = l.substr(prefijo.size());
    size_t const c = t.find(';');
    if (c != std::string::npos) t = t.substr(0, c);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  return "";
}

// A second language: language 1 of a two-language file whose line i of section X reads "l1 X<i>",
// with a few lines of its own.
std::string Segundo_Idioma() {
  struct Especial {
    std::string id;
    std::string texto;
  };
  // These lines break the "l1 X<i>" pattern to reach the name rules: a doubled mark, a single mark
  // and two empty texts.
  std::vector<Especial> const especiales = {
      {"H28", "Zoom && pan"}, {"H29", "&Zoom out"}, {"H31", ""}, {"N30", ""}};
  std::string t = "[Idiomas]\r\n\"English|en|65001\"\r\n\"Second|l1|65001\"\r\nFINIDIOMA\r\n";
  // Starts at 1 because "Idiomas" is already written as the heading part above.
  for (int s = 1; s < 25; ++s) {
    char const letra = static_cast<char>('A' + s);
    int const lineas = 340;
    t += std::string("[") + kSecciones[s] + "]\r\nnumero=" + std::to_string(lineas) + "\r\n";
    for (int i = 0; i < lineas; ++i) {
      std::string id(1, letra);
      id += std::to_string(i);
      std::string texto("l1 ");
      texto += id;
      for (Especial const& e : especiales) {
        if (e.id == id) texto = e.texto;
      }
      // The text stands twice because the heading declares two languages and a record holds one
      // text for each; here both are the same.
      t += id + "\r\n\"" + texto + "\"\r\n\"" + texto + "\"\r\nFINIDIOMA\r\n";
    }
  }
  return idioma_test::Fichero(t);
}

std::string Nombre_De(TComandasQuorvGPS id) {
  DString n;
  NomComanda(id, n);
  return n.c_str();
}

// The parameter is both the choice of file and the language number given to Init2: 0 is English
// from the shipped file, 1 is the second language of the made-up one.
class Catalogo : public idioma_test::ConCodepage, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    idioma_test::ConCodepage::SetUp();
    TIdiomaDefGPS& def = TIdiomaDefGPS::Global();
    if (GetParam() == 0) {
      idioma_test::Escribe("idioma.def", quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def"));
    } else {
      idioma_test::Escribe("idioma.def", Segundo_Idioma());
    }
    DString error;
    ASSERT_TRUE(def.Init2(GetParam(), error)) << error.c_str();
  }
  // The text of a line in the language under test, accelerator marks removed as a name shows them.
  std::string Texto(char letra, int numero) const {
    std::string t = GetParam() == 0 ? Linea_Ingles(letra, numero)
                                    : std::string("l1 ") + letra + std::to_string(numero);
    // A text with "&&" is left whole, while otherwise each "&" goes: "&Zoom out" becomes "Zoom
    // out", and "Zoom && pan" stays as it is.
    if (t.find("&&") == std::string::npos) {
      std::erase(t, '&');
    }
    return t;
  }
  quorv_test::IdiomaGlobal restaura_;
};

TEST_P(Catalogo, NamesComeFromTheirTextsWithWhatIsAppended) {
  struct Caso {
    TComandasQuorvGPS id;
    char letra;
    int numero;
    std::string sufijo;
    char letra2;
    int numero2;
  };
  // A name is a line, a fixed suffix and perhaps a second line. In the second language 239 must
  // read "l1 R58 (Total 1)" and 2101 "l1 I78: l1 I80"; 2102 differs from 2101 just in its last
  // line, I79.
  std::vector<Caso> const casos = {
      {10, 'H', 110, "", 0, 0},          {270, 'H', 162, "", 0, 0},         {239, 'R', 58, " (Total 1)", 0, 0},
      {2515, 'R', 58, " (Total 2)", 0, 0}, {2525, 'R', 165, " (t)", 0, 0},     {2526, 'R', 165, " (p)", 0, 0},
      {2101, 'I', 78, ": ", 'I', 80},    {2102, 'I', 78, ": ", 'I', 79},
  };
  for (Caso const& c : casos) {
    std::string esperado = Texto(c.letra, c.numero) + c.sufijo;
    if (c.letra2 != 0) esperado += Texto(c.letra2, c.numero2);
    // An absent line reads as "", which would leave little to compare, so the source line must
    // exist first.
    ASSERT_FALSE(Texto(c.letra, c.numero).empty()) << c.id;
    EXPECT_EQ(Nombre_De(c.id), esperado) << c.id;
  }
  // The first letter upper-cased.
  std::string const filtro = Nombre_De(342);
  ASSERT_FALSE(filtro.empty());
  EXPECT_TRUE(filtro[0] >= 'A' && filtro[0] <= 'Z') << filtro;
  std::string minusculas = Texto('H', 5);
  // toupper is undefined for negative values other than EOF, hence the cast through unsigned char.
  // "l1 H5" becomes "L1 H5".
  minusculas[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(minusculas[0])));
  EXPECT_EQ(filtro, minusculas);
  // Literals stand in every language.
  EXPECT_EQ(Nombre_De(757), "Send to QuorvGPS-PC");
  EXPECT_EQ(Nombre_De(252), "Activar KPL System");
  // These ids are known but nameless: they give an empty text, not the "_!!!!" of an id the
  // catalogue lacks.
  for (TComandasQuorvGPS id : {2430, 2431, 2432, 2433}) EXPECT_EQ(Nombre_De(id), "") << id;
  // Ids the catalogue does not name, among them ids that have an icon and repeat.
  for (TComandasQuorvGPS id : {-1, 0, 9, 13, 1301, 1324, 1358, 1601, 1650, 3020, 99999}) {
    EXPECT_EQ(Nombre_De(id), "_!!!!") << id;
  }
  DString n;
  NomComanda(10, n);
  EXPECT_EQ(n.GetCodepage(), DUString::default_codepage);
}

TEST_P(Catalogo, EveryNamedCommandHasItsLineInTheLanguage) {
  for (TComandasQuorvGPS id = 0; id <= 3100; ++id) {
    std::string const nombre = Nombre_De(id);
    if (GetParam() == 0) {
      EXPECT_EQ(nombre.find("_???_"), std::string::npos) << id;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Idiomas, Catalogo, ::testing::Values(0, 1),
                         [](::testing::TestParamInfo<int> const& i) { return i.param == 0 ? "English" : "Second"; });

// Uses language 1 alone, where the special lines and the changed caption give texts whose exact
// names are known.
class CatalogoSegundo : public idioma_test::ConCodepage {
 protected:
  void SetUp() override {
    idioma_test::ConCodepage::SetUp();
    idioma_test::Escribe("idioma.def", Segundo_Idioma());
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(1, error)) << error.c_str();
    // The caption as the section has it built in.
    TIdiomaDefGPS::Global().Windows.Agregar->texto = "&Agregar";
  }
  quorv_test::IdiomaGlobal restaura_;
};

TEST_F(CatalogoSegundo, AcceleratorMarksEmptyAndMissingTexts) {
  EXPECT_EQ(Nombre_De(101), "Zoom && pan");
  EXPECT_EQ(Nombre_De(102), "Zoom out");
  EXPECT_EQ(Nombre_De(2002), "Agregar..");
  // An empty text: no name, except where the command may go without one.
  EXPECT_EQ(Nombre_De(103), "_!!!!");
  EXPECT_EQ(Nombre_De(1609), "");
  // A language whose section ends before the line.
  TIdiomaDefGPS::Global().Video.Ajusta_Lineas(20);
  idioma_test::LogComun log("comandas.log");
  EXPECT_EQ(Nombre_De(2357), "_???_");
  EXPECT_EQ(log.Cuenta("[Video] no existe la l"), 1u) << log.Texto();
}

TEST(CatalogoIconos, IconsRepeatingAndMenuKeepingCommands) {
  EXPECT_EQ(IDiconComanda(10, false, false), 60);
  EXPECT_EQ(IDiconComanda(270, false, false), -1);
  EXPECT_EQ(IDiconComanda(201, true, false), 29);
  EXPECT_EQ(IDiconComanda(201, false, false), 14);
  EXPECT_EQ(IDiconComanda(99999, false, false), -1);
  int con_icono = 0;
  int variantes = 0;
  for (TComandasQuorvGPS id = -1; id <= 3100; ++id) {
    for (bool variante : {false, true}) {
      // The third argument must make no difference to the icon, with or without the variant.
      EXPECT_EQ(IDiconComanda(id, variante, false), IDiconComanda(id, variante, true)) << id;
    }
    con_icono += IDiconComanda(id, false, false) >= 0 ? 1 : 0;
    variantes += IDiconComanda(id, false, false) != IDiconComanda(id, true, false) ? 1 : 0;
  }
  EXPECT_GT(con_icono, 0);
  // Eight ids in the range have a variant icon that differs from the plain one; 201 is one of
  // them, with 29 against 14.
  EXPECT_EQ(variantes, 8);
  for (TComandasQuorvGPS id : {132, 133, 134, 135, 145, 146, 158, 159, 160, 161}) {
    EXPECT_TRUE(ComandaRepetitiva(id)) << id;
  }
  // 131, 136, 147, 157 and 162 sit just outside the repeating runs, so a run that is one id too
  // long fails here.
  for (TComandasQuorvGPS id : {10, 131, 136, 147, 157, 162, 99999}) EXPECT_FALSE(ComandaRepetitiva(id)) << id;
  for (TComandasQuorvGPS id = 2501; id <= 2507; ++id) EXPECT_FALSE(ComandaCierraMenu(id)) << id;
  // 2500 and 2508 border the run that keeps the menu open; unknown and negative ids close it.
  for (TComandasQuorvGPS id : {10, 2500, 2508, 99999, -1}) EXPECT_TRUE(ComandaCierraMenu(id)) << id;
}

// The menu and key files the program ships.
class MenusDeFabrica : public idioma_test::ConCodepage {
 protected:
  void SetUp() override {
    idioma_test::ConCodepage::SetUp();
    idioma_test::Escribe("idioma.def", quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/idioma.def"));
    DString error;
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
  }
  quorv_test::IdiomaGlobal restaura_;
};

// Walks a menu tree depth first. `items` is a reference so that entries of submenus add to the
// same count.
void Nombres_Conocidos(TVectorComandas const& v, std::string const& fichero, int& items) {
  // Indexes begin at Base(), not necessarily at 0, and end at Base() + Count() - 1.
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) {
    std::string const nombre = Nombre_De(v[i].comanda);
    EXPECT_NE(nombre, "_!!!!") << fichero << " " << v[i].comanda;
    EXPECT_EQ(nombre.find("_???_"), std::string::npos) << fichero << " " << v[i].comanda;
    EXPECT_FALSE(nombre.empty()) << fichero << " " << v[i].comanda;
    ++items;
    if (v[i].submenu != nullptr) Nombres_Conocidos(*v[i].submenu, fichero, items);
  }
}

TEST_F(MenusDeFabrica, EveryCommandHasAnEnglishNameAndTheKeysPassTheirCheck) {
  for (std::string f : {"ZqMenuPPC2.qxml", "ZqMenuPPC.qxml", "ZqKeysPPC.qxml"}) {
    TVectorComandas v;
    DString error;
    ASSERT_TRUE(v.Lee(quorv_test::Nombre(std::string(QUORV_DATA_SOURCE_DIR) + "/" + f), error)) << f << error.c_str();
    int items = 0;
    Nombres_Conocidos(v, f, items);
    // Guards against a file that loads but holds next to nothing, which would pass the name checks
    // with no names to check.
    EXPECT_GT(items, 3) << f;
    if (f == "ZqKeysPPC.qxml") {
      EXPECT_TRUE(v.Verifica_Teclas_Ok(error)) << error.c_str();
    }
  }
  // The bound names find them beside the program.
  char const* const atados[] = {"ZqMenuPPC2_ONROAD.qgp", "ZqMenuPPC2_OFFROAD.qgp", "ZqMenuPPC_ONROAD.qgp",
                                "ZqMenuPPC_OFFROAD.qgp", "ZqKeysPPC.qgp"};
  for (char const* a : atados) {
    // The file name is the part before the first "_" or ".": "ZqMenuPPC2_ONROAD.qgp" and its
    // OFFROAD twin both become "ZqMenuPPC2.qxml", and "ZqKeysPPC.qgp" becomes "ZqKeysPPC.qxml".
    std::string const nombre = std::string(a).substr(0, std::string(a).find_first_of("_.")) + ".qxml";
    quorv_test::WriteFileBytes(quorv_test::TempDir() + "/" + nombre,
                               quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/" + nombre));
    TVectorComandas v(a, 2);
    DString error;
    EXPECT_TRUE(v.Lee(error)) << a << " " << error.c_str();
    EXPECT_GT(v.Count(), 0) << a;
    // Removed after each name, so the next one has to find its own copy and cannot load one left
    // from the turn before.
    std::remove((quorv_test::TempDir() + "/" + nombre).c_str());
  }
}

}  // namespace
