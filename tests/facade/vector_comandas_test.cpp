/*
 * These GoogleTest cases pin down how a command list is read from binary and XML menu files,
 * written back, searched for on disk, edited, copied and checked for reserved keys. Most follow
 * one path: build a file or a list in a temporary folder, run it through TVectorComandas, then
 * compare commands and fields with the expected ones. Menu_Bin supplies the expected binary bytes
 * independently of the writer, and Llena with Compara_Items covers the round trips. The reads
 * depend on the global TConfig, so the fixture saves and restores the two settings that the tests
 * change. The last case loads the shipped menu files through the facade.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/archivo_multiple.h"
#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "engine/facade/vector_comandas.h"
#include "engine/facade/version_programa.h"
#include "platform/file_system.h"
#include "tests/base/idioma_test_fixtures.h"
#include "tests/facade/menu_ficheros.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/paquete.h"
#include "tests/support/test_env.h"

namespace {

using menu_test::ItemBin;
using menu_test::Menu_Bin;
using quorv_test::Nombre;

// The settings these reads look at, put back as the test found them.
class ConAjustes : public ::testing::Test {
 protected:
  // The cast yields a temporary DString, so its characters are copied into a std::string before it
  // goes away.
  ConAjustes()
      : nivel_(static_cast<int>(TConfig::Global().Advanced_Level)),
        skin_(static_cast<DString>(TConfig::Global().UISkin_Name).c_str()) {}
  // GoogleTest destroys the fixture even after a fatal ASSERT has left the test body early, so a
  // failing case does not pass its skin or level on to the next one.
  ~ConAjustes() override {
    TConfig::Global().Advanced_Level = nivel_;
    TConfig::Global().UISkin_Name = skin_.c_str();
  }
  // Creates missing folders first, so a case can name a nested path directly. The check is an
  // EXPECT because a fatal ASSERT cannot be used in a function that returns a value; the path
  // comes back even if the write failed.
  static std::string Escribe(std::string const& dir, std::string const& nombre, std::string const& bytes) {
    std::filesystem::create_directories(dir);
    std::string const ruta = dir + "/" + nombre;
    EXPECT_TRUE(quorv_test::WriteFileBytes(ruta, bytes));
    return ruta;
  }

 private:
  int nivel_;
  std::string skin_;
};

class ListaComandas : public ConAjustes {};

// Flattens one level of a list to its command numbers, in list order, so a whole list can be
// compared in a single assertion. Submenus are not entered and have to be compared by a call of
// their own.
std::vector<int> Comandas(TVectorComandas const& v) {
  std::vector<int> c;
  for (int32_t i = v.Base(); i < v.Base() + v.Count(); ++i) c.push_back(v[i].comanda);
  return c;
}

// ---- Binary files ----

TEST_F(ListaComandas, BinaryFilesOfEveryVersionCarryTheFieldsOfTheirVersion) {
  std::string const dir = quorv_test::NewTempSubdir("menus_bin");
  for (int version = 1; version <= 6; ++version) {
    // ItemBin takes command, key, param, name, default mark, extra value, icon and submenu items.
    // Param comes before name here, while Anyade_Comanda takes the name first, so swapping the two
    // is an easy mistake.
    ItemBin hijo{203, 0, "", "Sub", false, 7, "hijo.png", {}};
    ItemBin item{201, 0x2025, "p1", "Own name", true, 42, "icon.png", {hijo}};
    // The same items are encoded for each version, and the checks below say what must survive.
    // Version 3, for example, gives back the name and the default mark, but the extra value stays
    // 0, the icon empty and the program version 0.
    std::string const ruta = Escribe(dir, std::string("v") + std::to_string(version) + ".qgp",
                                     Menu_Bin(version, 215, {item, ItemBin{10, 0, "", "", false, 0, "", {}}}));
    TVectorComandas v;
    DString error;
    ASSERT_TRUE(v.Lee(Nombre(ruta), error)) << version << " " << error.c_str();
    // Fatal on purpose: the lines below index v[0], which needs the list to have its items.
    ASSERT_EQ(Comandas(v), (std::vector<int>{201, 10})) << version;
    TItemComanda const& a = v[0];
    EXPECT_EQ(a.tecla, 0x2025);
    EXPECT_STREQ(a.param.c_str(), "p1");
    ASSERT_NE(a.submenu, nullptr);
    ASSERT_EQ(Comandas(*a.submenu), std::vector<int>{203});
    EXPECT_STREQ(a.nombre.c_str(), version >= 2 ? "Own name" : "") << version;
    EXPECT_EQ(a.defecto, version >= 3) << version;
    EXPECT_EQ(a.valor_extra, version >= 4 ? 42 : 0) << version;
    EXPECT_STREQ(a.icono.c_str(), version >= 6 ? "icon.png" : "") << version;
    EXPECT_EQ(v.version_programa, version >= 5 ? 215 : 0) << version;
    if (version == 1) {
      // No names of their own: the catalogue's.
      DString catalogo;
      NomComanda(201, catalogo);
      EXPECT_STREQ(a.Nombre().c_str(), catalogo.c_str());
      EXPECT_STRNE(a.Nombre().c_str(), "");
    }
  }
}

// Each broken file must make Lee return false, give a reason and leave no items, not even those
// read before the damage was met.
TEST_F(ListaComandas, BadBinaryFilesFailWithTheirReasonAndLeaveTheListEmpty) {
  std::string const dir = quorv_test::NewTempSubdir("menus_bin_mal");
  ItemBin const plano{201, 0, "", "", false, 0, "", {}};
  // 1001 items are refused both in the top list and inside a submenu, so the limit on the count
  // applies at both levels.
  std::vector<ItemBin> mil(1001, plano);
  ItemBin con_mil{202, 0, "", "", false, 0, "", mil};
  std::string const completo = Menu_Bin(6, 216, {plano, ItemBin{202, 0, "abc", "name", true, 1, "i", {plano}}});
  // A submenu chain deeper than the reader follows.
  ItemBin hondo = plano;
  // Each pass wraps the previous item in a new parent, so after n passes there are n submenu
  // levels below the top list. This loop makes one level more than kMaxNivelesSubmenu, and the
  // later one makes exactly that many.
  for (int i = 0; i < TVectorComandas::kMaxNivelesSubmenu + 1; ++i) {
    hondo = ItemBin{202, 0, "", "", false, 0, "", {hondo}};
  }
  // Five four-byte fields precede the length, hence index 20. The 0x40 put there claims at least
  // 64 bytes of text in a file that holds one item with empty strings, so the reader must notice
  // that the data runs out.
  std::string largo = Menu_Bin(6, 216, {plano});
  // The first item's param length (after version, program version, count, command, key) is raised past the end.
  largo[20] = static_cast<char>(0x40);
  struct Caso {
    std::string nombre;
    std::string bytes;
    std::string error;  // a part of the reason
  };
  // In "negativo" the first 8 bytes keep the version and the program version, and four 0xFF bytes
  // then give a count of -1. The unknown version 7 has a message of its own, whereas the other
  // cases share the general one.
  std::vector<Caso> const casos = {
      {"v7", Menu_Bin(7, 216, {plano}), " v1 "},
      {"top1001", Menu_Bin(6, 216, mil), "Error en Lee_Vector"},
      {"sub1001", Menu_Bin(6, 216, {plano, con_mil}), "Error en Lee_Vector"},
      {"negativo", Menu_Bin(6, 216, {}).substr(0, 8) + std::string("\xFF\xFF\xFF\xFF", 4), "Error en Lee_Vector"},
      {"cortado", completo.substr(0, completo.size() - 3), "Error en Lee_Vector"},
      {"cortado_en_item", completo.substr(0, 30), "Error en Lee_Vector"},
      {"texto_largo", largo, "Error en Lee_Vector"},
      {"hondo", Menu_Bin(6, 216, {hondo}), "Error en Lee_Vector"},
      {"vacio", "", "Error en Lee_Vector"},
  };
  for (Caso const& c : casos) {
    std::string const ruta = Escribe(dir, c.nombre + ".qgp", c.bytes);
    TVectorComandas v;
    // The list starts with an item so that the count of 0 below proves the failed read emptied it.
    // On a fresh list the check would pass without any clearing.
    v.Anyade_Comanda(999, false, nullptr, nullptr, nullptr, -1);
    DString error;
    EXPECT_FALSE(v.Lee(Nombre(ruta), error)) << c.nombre;
    EXPECT_EQ(v.Count(), 0) << c.nombre;
    EXPECT_NE(std::string(error.c_str()).find(c.error), std::string::npos) << c.nombre << ": " << error.c_str();
    // For an unknown version the reason must also name the file.
    if (c.nombre == "v7") {
      EXPECT_NE(std::string(error.c_str()).find(Nombre(ruta).c_str()), std::string::npos) << error.c_str();
    }
  }
  // The deepest nesting the reader follows.
  ItemBin limite = plano;
  for (int i = 0; i < TVectorComandas::kMaxNivelesSubmenu; ++i) {
    limite = ItemBin{202, 0, "", "", false, 0, "", {limite}};
  }
  TVectorComandas v;
  DString error;
  // Exactly kMaxNivelesSubmenu levels still load, which together with the "hondo" case fixes the
  // limit from both sides.
  EXPECT_TRUE(v.Lee(Nombre(Escribe(dir, "limite.qgp", Menu_Bin(6, 216, {limite}))), error)) << error.c_str();
  EXPECT_FALSE(v.Lee(Nombre(dir + "/missing.qgp"), error));
  EXPECT_NE(std::string(error.c_str()).find("missing.qgp"), std::string::npos) << error.c_str();
}

// A list with every field set and a submenu of its own.
void Llena(TVectorComandas& v) {
  // The name holds the characters that XML has to escape. The last argument is the position, where
  // -1 appends and 0 inserts at the front.
  v.Anyade_Comanda(201, true, "Name & <more> \"quoted\"", "param 1", "icon.png", -1);
  // 0x2041 is 8257 in decimal, the form in which the XML test expects to find it as the shortcut.
  v[0].tecla = 0x2041;
  v[0].valor_extra = 9;
  v[0].vista = "hidden";
  v[0].inverso = true;
  // The submenu is allocated here and handed over as a raw pointer; nothing in this function
  // deletes it.
  auto* sub = new TVectorComandas;
  sub->Anyade_Comanda(203, false, nullptr, "x", nullptr, -1);
  sub->Anyade_Comanda(10, false, nullptr, nullptr, nullptr, -1);
  // The popup lands at index 1, which the copying test relies on. With the three items here and
  // the two in the submenu, the XML file holds five Item elements.
  v.Anyade_Popup("Popup", sub, 2501);
  v.Anyade_Comanda(702, false, nullptr, nullptr, nullptr, -1);
}

// Walks both lists in step and recurses into submenus. The flag picks the fields that the file
// form keeps: default mark and extra value for binary, view for XML. A fatal ASSERT ends only the
// current call, so callers carry on after it.
void Compara_Items(TVectorComandas const& a, TVectorComandas const& b, bool binario) {
  ASSERT_EQ(Comandas(a), Comandas(b));
  for (int32_t i = 0; i < a.Count(); ++i) {
    // Equality of items does not cover the key or the name, as the copying test shows by matching
    // items that differ in both, so these are compared separately.
    EXPECT_TRUE(a[i] == b[i]) << i;
    EXPECT_EQ(a[i].tecla, b[i].tecla) << i;
    EXPECT_STREQ(a[i].nombre.c_str(), b[i].nombre.c_str()) << i;
    EXPECT_STREQ(a[i].icono.c_str(), b[i].icono.c_str()) << i;
    if (binario) {
      EXPECT_EQ(a[i].defecto, b[i].defecto) << i;
      EXPECT_EQ(a[i].valor_extra, b[i].valor_extra) << i;
    } else {
      EXPECT_STREQ(a[i].vista.c_str(), b[i].vista.c_str()) << i;
    }
    // Both pointers must agree on being null before the recursion dereferences them.
    ASSERT_EQ(a[i].submenu == nullptr, b[i].submenu == nullptr) << i;
    if (a[i].submenu != nullptr) Compara_Items(*a[i].submenu, *b[i].submenu, binario);
  }
}

// Compares the written bytes with Menu_Bin's, so a mistake shared by writer and reader cannot
// hide. The loop stops at 4 because from version 5 on the file also carries a program version, as
// the reading test shows.
TEST_F(ListaComandas, ItemRecordsAreWrittenInTheFileObjectsVersion) {
  std::string const dir = quorv_test::NewTempSubdir("menus_versiones");
  ItemBin hijo{203, 0, "", "Sub", false, 7, "h.png", {}};
  std::vector<ItemBin> const items = {ItemBin{201, 0x2025, "p1", "Own name", true, 42, "icon.png", {hijo}}};
  TVectorComandas v;
  v.Anyade_Comanda(201, true, "Own name", "p1", "icon.png", -1);
  v[0].tecla = 0x2025;
  v[0].valor_extra = 42;
  auto* sub = new TVectorComandas;
  sub->Anyade_Comanda(203, false, "Sub", nullptr, "h.png", -1);
  (*sub)[0].valor_extra = 7;
  v[0].submenu = sub;
  for (int version = 1; version <= 4; ++version) {
    std::string const ruta = dir + "/v" + std::to_string(version) + ".qgp";
    {
      TFicheroZKV f;
      ASSERT_TRUE(f.Abre(Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
      // The version has to be set before Guarda_Vector, since the writer takes from the file
      // object which fields to put in each record.
      f.SetVersion(version);
      v.Guarda_Vector(f);
      // Closing comes before the bytes are read back, so that buffered data has reached the file.
      ASSERT_TRUE(f.Cierra());
    }
    EXPECT_EQ(quorv_test::ReadFileBytes(ruta), Menu_Bin(version, 0, items)) << version;
  }
}

// One list is saved as ".qgp" and as ".qxml", and the extension alone selects the form. The XML
// copy is compared with fewer fields because that form drops some of them.
TEST_F(ListaComandas, WrittenListsReadBackInBothForms) {
  std::string const dir = quorv_test::NewTempSubdir("menus_escritos");
  TVectorComandas v;
  Llena(v);
  DString error;
  ASSERT_TRUE(v.Guarda(Nombre(dir + "/m.qgp"), error)) << error.c_str();
  // Guarda stamps the list itself with the running program's version, not just the file, and the
  // reloaded list must show the same number.
  EXPECT_EQ(v.version_programa, Version_Number());
  TVectorComandas b;
  ASSERT_TRUE(b.Lee(Nombre(dir + "/m.qgp"), error)) << error.c_str();
  Compara_Items(v, b, true);
  EXPECT_EQ(b.version_programa, Version_Number());

  TVectorComandas x;
  ASSERT_TRUE(v.Guarda(Nombre(dir + "/m.qxml"), error)) << error.c_str();
  ASSERT_TRUE(x.Lee(Nombre(dir + "/m.qxml"), error)) << error.c_str();
  Compara_Items(v, x, false);
  // What the XML form does not hold.
  EXPECT_FALSE(x[0].defecto);
  EXPECT_EQ(x[0].valor_extra, 0);
  EXPECT_FALSE(x[0].inverso);
  EXPECT_STREQ(x[0].nombre.c_str(), "Name & <more> \"quoted\"");
  std::string const texto = quorv_test::ReadFileBytes(dir + "/m.qxml");
  EXPECT_NE(texto.find("version=\""), std::string::npos);
  // Pins the order of the attributes as well as the escaping, and shows that default mark, extra
  // value and inverse are not written.
  EXPECT_NE(texto.find("<Item name=\"Name &amp; &lt;more&gt; &quot;quoted&quot;\" command=\"201\" param=\"param 1\" "
                       "icon=\"icon.png\" view=\"hidden\" shortcut=\"8257\"/>"),
            std::string::npos)
      << texto;
  // A bound list of kind 2 writes no program version.
  TVectorComandas atado((dir + "/b.qgp").c_str(), 2);
  atado.fichero = Nombre(dir + "/b.qgp");
  Llena(atado);
  // GuardaXML takes no name: it derives the target from the bound file, so "b.qgp" is written as
  // "b.qxml" beside it. The bare "<Menu>" tag shows that the version attribute is absent.
  ASSERT_TRUE(atado.GuardaXML(error)) << error.c_str();
  EXPECT_NE(quorv_test::ReadFileBytes(dir + "/b.qxml").find("<Menu>"), std::string::npos);

  // A missing xmllint fails the test rather than skipping it, so the tool is required wherever
  // this suite runs. It checks the output with a parser other than the program's own reader.
  ASSERT_TRUE(quorv_test::HavePeer("xmllint"));
  for (std::string f : {"m.qxml", "b.qxml"}) {
    EXPECT_EQ(quorv_test::RunCommand("xmllint --noout '" + dir + "/" + f + "'"), 0) << f;
    std::string const salida = dir + "/cuenta.txt";
    ASSERT_EQ(quorv_test::RunCommand("xmllint --xpath 'count(//Item)' '" + dir + "/" + f + "' > '" + salida + "'"), 0);
    // Three items and the two of the submenu.
    EXPECT_EQ(quorv_test::ReadFileBytes(salida).substr(0, 2), "5\n") << f;
  }
}

// The file mixes items with and without the level and prototype marks, plus an unknown element and
// an unknown attribute, both of which the reader must skip without failing.
TEST_F(ListaComandas, XmlItemsPassByPrototypeMarkAndAdvancedLevel) {
  std::string const dir = quorv_test::NewTempSubdir("menus_xml");
  std::string const ruta = Escribe(dir, "m.qxml",
                                   "<?xml version=\"1.0\"?>\n<Menu version=\"215\" other=\"1\">\n"
                                   "  <Item command=\"201\"/>\n  <Item command=\"202\" adv=\"0\"/>\n"
                                   "  <Item command=\"203\" adv=\"1\"/>\n  <Item command=\"204\" adv=\"-2\"/>\n"
                                   "  <Item command=\"205\" proto=\"1\"/>\n  <Unknown command=\"206\"/>\n"
                                   "  <Item command=\"207\" inverse=\"3\" view=\"hidden\" unknown=\"x\">\n"
                                   "    <Submenu><Item command=\"208\" adv=\"1\"/><Item command=\"209\"/></Submenu>\n"
                                   "  </Item>\n</Menu>\n");
  struct Caso {
    int nivel;
    std::vector<int> comandas;
  };
  // At level 0 unmarked items and adv 0 pass; level 1 adds adv 1. Level -2 is a separate case
  // rather than a lower threshold: only the item marked -2 passes, and the unmarked ones drop out.
  // The item with proto="1" appears at none of these levels.
  std::vector<Caso> const casos = {{0, {201, 202, 207}}, {1, {201, 202, 203, 207}}, {-2, {204}}};
  for (Caso const& c : casos) {
    TConfig::Global().Advanced_Level = c.nivel;
    TVectorComandas v;
    DString error;
    ASSERT_TRUE(v.Lee(Nombre(ruta), error)) << error.c_str();
    EXPECT_EQ(Comandas(v), c.comandas) << c.nivel;
    EXPECT_EQ(v.version_programa, 215);
    if (c.nivel == 0) {
      TItemComanda const& i = v[2];
      EXPECT_TRUE(i.inverso);
      EXPECT_STREQ(i.vista.c_str(), "hidden");
      ASSERT_NE(i.submenu, nullptr);
      // The level filter also applies inside submenus: 208 is marked adv 1 and is dropped at level
      // 0, leaving 209.
      EXPECT_EQ(Comandas(*i.submenu), std::vector<int>{209});
    }
  }
  TVectorComandas v;
  v.Anyade_Comanda(999, false, nullptr, nullptr, nullptr, -1);
  DString error;
  // The Item element is never closed, so the document is malformed. As with bad binary files, the
  // earlier item 999 must be gone afterwards.
  std::string const mal = Escribe(dir, "mal.qxml", "<Menu><Item command=\"1\"></Menu>");
  EXPECT_FALSE(v.Lee(Nombre(mal), error));
  EXPECT_EQ(v.Count(), 0);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(std::string(error.c_str()).rfind("Err", 0), 0u) << error.c_str();
}

// ---- The bound file's search ----

TEST_F(ListaComandas, TheBoundFileIsSoughtFromTheSkinToTheOldExtensions) {
  std::string const programa = quorv_test::TempDir();
  std::string const skins = programa + "/symbols/skins";
  // The command number tells which file was read: each candidate in a case gets a different one,
  // and the loop below just compares it.
  auto menu = [](int comanda) {
    return std::string("<Menu><Item command=\"") + std::to_string(comanda) + "\"/></Menu>";
  };
  auto bin = [](int comanda) { return Menu_Bin(6, 1, {ItemBin{comanda, 0, "", "", false, 0, "", {}}}); };
  struct Caso {
    std::string nombre;
    std::string skin;
    std::vector<std::pair<std::string, std::string>> ficheros;  // below the case's folder ("@" : the skins)
    int comanda;
  };
  // Read together, the cases give the order: skin folder or skin archive, the ".qxml" with the
  // full name, the ".qxml" with the suffix cut off ("B"), then ".qgp" and last ".qgd". A candidate
  // that exists but does not parse does not end the search: in "roto_sigue" the broken XML gives
  // way to 703.
  std::vector<Caso> const casos = {
      {"skin_carpeta", "verde", {{"@verde/B_ONROAD.qgp", bin(701)}, {"B_ONROAD.qxml", menu(702)}}, 701},
      {"skin_archivo", "azul.qskin", {{"B_ONROAD.qxml", menu(702)}}, 701},
      {"qxml", "ninguna", {{"B_ONROAD.qxml", menu(702)}, {"B.qxml", menu(704)}}, 702},
      {"qxml_sin_sufijo", "ninguna", {{"B.qxml", menu(704)}, {"B_ONROAD.qgp", bin(703)}}, 704},
      {"roto_sigue", "ninguna", {{"B_ONROAD.qxml", "<Menu>"}, {"B_ONROAD.qgp", bin(703)}}, 703},
      {"qgp", "ninguna", {{"B_ONROAD.qgp", bin(703)}, {"B_ONROAD.qgd", bin(705)}}, 703},
      {"qgd", "ninguna", {{"B_ONROAD.qgd", Menu_Bin(3, 1, {ItemBin{706, 0, "", "", false, 0, "", {}}})}}, 706},
      // A skin name that leaves the skins folder is not followed.
      {"skin_fuera", "../fuera", {{"@../fuera/B_ONROAD.qgp", bin(701)}, {"B_ONROAD.qgd", bin(707)}}, 707},
      {"nada", "ninguna", {}, -1},
  };
  // The archive reader's globals must exist before a skin archive is opened; the matching
  // DeleteGlobals follows the loop.
  TArchivoMultipleReadR::CreateGlobals();
  quorv_test::Paquete archivo;
  archivo.miembros.emplace_back("B_ONROAD.qgp", bin(701));
  Escribe(skins, "azul.qskin", archivo.Bytes());
  for (Caso const& c : casos) {
    std::string const dir = quorv_test::NewTempSubdir("busca_" + c.nombre);
    for (auto const& [nombre, bytes] : c.ficheros) {
      // Names with "@" go below the skins folder, and their parent folder is created on the way,
      // so "@verde/B_ONROAD.qgp" ends up in skins/verde.
      if (nombre[0] == '@') {
        std::filesystem::path const p(skins + "/" + nombre.substr(1));
        Escribe(p.parent_path().string(), p.filename().string(), bytes);
      } else {
        Escribe(dir, nombre, bytes);
      }
    }
    TConfig::Global().UISkin_Name = c.skin.c_str();
    // The binary form's extension is ".qgp" whichever the bound name has; "qgd" is the old one.
    TVectorComandas v(Nombre(dir + "/B_ONROAD.qgp").c_str(), 2);
    // Set beforehand so that the check at the end of the loop shows a successful read clearing the
    // flag.
    v.cambiado = true;
    DString error;
    bool const leido = v.Lee(error);
    if (c.comanda < 0) {
      EXPECT_FALSE(leido) << c.nombre;
      EXPECT_EQ(v.Count(), 0) << c.nombre;
      if (c.nombre == "nada") {
        EXPECT_NE(std::string(error.c_str()).find("B_ONROAD.qgp"), std::string::npos) << error.c_str();
      }
      continue;
    }
    ASSERT_TRUE(leido) << c.nombre << " " << error.c_str();
    EXPECT_EQ(Comandas(v), std::vector<int>{c.comanda}) << c.nombre;
    EXPECT_FALSE(v.cambiado) << c.nombre;
  }
  TArchivoMultipleReadR::DeleteGlobals();
  // The program folder is shared with other tests, so the skins made here are taken away again.
  std::filesystem::remove_all(skins);
  std::filesystem::remove_all(programa + "/symbols/fuera");
}

// ---- List operations ----

TEST_F(ListaComandas, ListOperations) {
  TVectorComandas v;
  v.Anyade_Comanda(201, true, nullptr, nullptr, nullptr, -1);
  // Marking a second item as default takes the mark away from the first, so a list has one default
  // at most; the count below confirms it.
  v.Anyade_Comanda(202, true, nullptr, "p", nullptr, -1);
  v.Anyade_Comanda(203, false, nullptr, nullptr, nullptr, 0);
  EXPECT_EQ(Comandas(v), (std::vector<int>{203, 201, 202}));
  EXPECT_EQ(v.GetComandaDefault(), 202);
  int defectos = 0;
  for (int32_t i = 0; i < v.Count(); ++i) defectos += v[i].defecto ? 1 : 0;
  EXPECT_EQ(defectos, 1);

  v[2].tecla = 0x74;
  // The lookup needs both command and param to match. For an item whose param is "p", another text
  // or a null pointer gives 0, the value for no key.
  EXPECT_EQ(v.Busca_Tecla_Comm(202, "p"), 0x74);
  EXPECT_EQ(v.Busca_Tecla_Comm(202, "q"), 0);
  EXPECT_EQ(v.Busca_Tecla_Comm(202, nullptr), 0);
  EXPECT_EQ(v.Busca(201), 1);
  EXPECT_EQ(v.Busca(299), -1);

  // 201 is already in the list and is not added again, whereas 204 is new and goes to the end.
  v.Anyade_Comanda_norep(201);
  v.Anyade_Comanda_norep(204);
  EXPECT_EQ(Comandas(v), (std::vector<int>{203, 201, 202, 204}));

  TVectorComandas presente;
  presente.Anyade_Comanda(201, false, nullptr, nullptr, nullptr, -1);
  presente.Anyade_Comanda(204, false, nullptr, nullptr, nullptr, -1);
  // A set whose commands are all present changes nothing and returns false.
  EXPECT_FALSE(v.Anyade_Cjto_Comandas(presente));
  EXPECT_EQ(Comandas(v), (std::vector<int>{203, 201, 202, 204}));
  TVectorComandas nuevo;
  nuevo.Anyade_Comanda(204, false, nullptr, nullptr, nullptr, -1);
  nuevo.Anyade_Comanda(205, false, nullptr, nullptr, nullptr, -1);
  nuevo.Anyade_Comanda(203, false, nullptr, nullptr, nullptr, -1);
  // One new command (205) is enough to bring in the whole set. 204 and 203 are first removed from
  // their old places, leaving 201 and 202; then an item with command 10 follows as a divider, and
  // after it the set in its own order: 204, 205, 203.
  EXPECT_TRUE(v.Anyade_Cjto_Comandas(nuevo));
  EXPECT_EQ(Comandas(v), (std::vector<int>{201, 202, 10, 204, 205, 203}));

  TVectorComandas dos;
  dos.Anyade_Comanda(301, false, "first", nullptr, nullptr, -1);
  dos.Anyade_Comanda(301, false, "second", nullptr, nullptr, -1);
  // With duplicates, one call removes a single item, the last one, so "first" stays.
  EXPECT_TRUE(dos.Elimina_Comanda(301));
  ASSERT_EQ(dos.Count(), 1);
  EXPECT_STREQ(dos[0].nombre.c_str(), "first");
  EXPECT_FALSE(dos.Elimina_Comanda(302));

  TVectorComandas sin;
  EXPECT_EQ(sin.GetComandaDefault(), -1);
}

TEST_F(ListaComandas, CopiesAssignmentsAndSubmenusOwnedByEachCopy) {
  TVectorComandas v;
  Llena(v);
  v.fichero = "x.qgp";
  v.tipo = 2;
  v.version_programa = 7;
  TVectorComandas a;
  a.Anyade_Comanda(999, false, nullptr, nullptr, nullptr, -1);
  // Asigna replaces the old contents but copies only part of an item: command, key, default mark,
  // name, param and a submenu of its own. Extra value, icon, view and inverse are left at their
  // defaults, unlike with operator=, which is tested below.
  a.Asigna(v);
  ASSERT_EQ(Comandas(a), Comandas(v));
  EXPECT_EQ(a[0].tecla, 0x2041);
  EXPECT_TRUE(a[0].defecto);
  EXPECT_STREQ(a[0].nombre.c_str(), v[0].nombre.c_str());
  EXPECT_STREQ(a[0].param.c_str(), "param 1");
  EXPECT_EQ(a[0].valor_extra, 0);
  EXPECT_STREQ(a[0].icono.c_str(), "");
  EXPECT_STREQ(a[0].vista.c_str(), "");
  EXPECT_FALSE(a[0].inverso);
  ASSERT_NE(a[1].submenu, nullptr);
  EXPECT_NE(a[1].submenu, v[1].submenu);

  TVectorComandas b;
  b.Anyade_Comanda(999, false, nullptr, nullptr, nullptr, -1);
  // Assignment also carries the list's own data (file, kind, program version) and the extra value
  // that Asigna leaves out.
  b = v;
  EXPECT_EQ(Comandas(b), Comandas(v));
  EXPECT_STREQ(b.fichero.c_str(), "x.qgp");
  EXPECT_EQ(b.tipo, 2);
  EXPECT_EQ(b.version_programa, 7);
  EXPECT_EQ(b[0].valor_extra, 9);
  TVectorComandas& mismo = b;
  // Assigning a list to itself must not empty it before its items have been copied.
  b = mismo;
  EXPECT_EQ(Comandas(b), Comandas(v));

  auto* copia = new TItemComanda(v[1]);
  ASSERT_NE(copia->submenu, nullptr);
  EXPECT_NE(copia->submenu, v[1].submenu);
  // The original item is removed while the copy is still in use. If the two shared one submenu,
  // the reads below would touch freed memory.
  v.Delete_At(1);
  ASSERT_EQ(copia->submenu->Count(), 2);
  EXPECT_EQ((*copia->submenu)[0].comanda, 203);
  delete copia;
  TItemComanda otro(201);
  otro.param = "param 1";
  // The new item has no name or key, yet equals v[0], so command and param decide here; changing
  // the param breaks the equality.
  EXPECT_TRUE(otro == v[0]);
  otro.param = "other";
  EXPECT_FALSE(otro == v[0]);
}

TEST_F(ListaComandas, KeyListsLeaveDigitsLettersPadDigitsAndF1Free) {
  struct Caso {
    int tecla;
    bool ok;
  };
  // The values sit on both sides of each reserved range: 0x2F and 0x3A around the digits, 0x5B
  // after the letters, 0x6A after the pad digits, 0x71 after F1. Adding 0x2000 changes no verdict:
  // 0x2035 is refused like 0x35, and 0x2071 passes like 0x71. A key of 0 means none and passes.
  std::vector<Caso> const casos = {{0x30, false}, {0x39, false}, {0x41, false}, {0x5A, false}, {0x60, false},
                                   {0x69, false}, {0x70, false}, {0x2035, false}, {0x2070, false}, {0x2F, true},
                                   {0x3A, true},  {0x5B, true},  {0x6A, true},  {0x71, true},   {0x2071, true},
                                   {0x26, true},  {0, true}};
  for (Caso const& c : casos) {
    TVectorComandas v;
    v.Anyade_Comanda(101, false, nullptr, nullptr, nullptr, -1);
    v.Anyade_Comanda(102, false, nullptr, nullptr, nullptr, -1);
    v[1].tecla = c.tecla;
    DString error;
    EXPECT_EQ(v.Verifica_Teclas_Ok(error), c.ok) << c.tecla;
    if (!c.ok) {
      DString nombre;
      NomComanda(102, nombre);
      EXPECT_EQ(std::string(error.c_str()), std::string("Fast Key file with error, in this command:") + nombre.c_str());
    }
  }
  // The last offending item is named.
  TVectorComandas v;
  v.Anyade_Comanda(101, false, nullptr, nullptr, nullptr, -1);
  v.Anyade_Comanda(102, false, nullptr, nullptr, nullptr, -1);
  v.Anyade_Comanda(103, false, nullptr, nullptr, nullptr, -1);
  // Both 0x31 (a digit) and 0x42 (a letter) are refused, and the message must name item 102, the
  // later of the two.
  v[0].tecla = 0x31;
  v[1].tecla = 0x42;
  DString error;
  EXPECT_FALSE(v.Verifica_Teclas_Ok(error));
  DString nombre;
  NomComanda(102, nombre);
  EXPECT_NE(std::string(error.c_str()).find(nombre.c_str()), std::string::npos);
}

// ---- Writing ----

TEST_F(ListaComandas, AFailedWriteReportsItAndKeepsTheOldFile) {
  // Saves a good file in each form, then makes saving a different list fail at the write and at
  // the rename. The old bytes must survive both, so a save may not touch the target until the new
  // contents are complete.
  std::string const dir = quorv_test::NewTempSubdir("menus_fallo");
  TVectorComandas viejo;
  viejo.Anyade_Comanda(701, false, nullptr, nullptr, nullptr, -1);
  DString error;
  ASSERT_TRUE(viejo.Guarda(Nombre(dir + "/m.qgp"), error));
  ASSERT_TRUE(viejo.Guarda(Nombre(dir + "/m.qxml"), error));
  std::string const antes_bin = quorv_test::ReadFileBytes(dir + "/m.qgp");
  std::string const antes_xml = quorv_test::ReadFileBytes(dir + "/m.qxml");
  TVectorComandas nuevo((dir + "/m.qgp").c_str(), 2);
  nuevo.fichero = Nombre(dir + "/m.qgp");
  Llena(nuevo);
  for (plat::FileFault fallo : {plat::FileFault::kWrite, plat::FileFault::kRename}) {
    for (std::string f : {"m.qgp", "xml"}) {
      // The fault is armed just around the save and reset before the checks, so the later file
      // reads are not affected.
      plat::ArmFileFault(fallo, 1);
      DString motivo;
      // "xml" is a marker, not a file name: GuardaXML finds its target from the bound "m.qgp",
      // which leads to the "m.qxml" saved above.
      bool const ok = f == "xml" ? nuevo.GuardaXML(motivo) : nuevo.Guarda(Nombre(dir + "/" + f), motivo);
      plat::ArmFileFault(fallo, 0);
      EXPECT_FALSE(ok) << f;
      EXPECT_FALSE(motivo.IsEmpty()) << f;
    }
  }
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/m.qgp"), antes_bin);
  EXPECT_EQ(quorv_test::ReadFileBytes(dir + "/m.qxml"), antes_xml);
}

// ---- The facade's lists ----

TEST_F(ListaComandas, TheFacadeReloadsItsFiveListsFromTheShippedFiles) {
  // Copies the shipped files into the program folder, where the facade looks for them, so the data
  // tree itself is never used in place.
  std::string const programa = quorv_test::TempDir();
  std::vector<std::string> const ficheros = {"ZqMenuPPC2.qxml", "ZqMenuPPC.qxml", "ZqKeysPPC.qxml"};
  for (std::string const& f : ficheros) {
    Escribe(programa, f, quorv_test::ReadFileBytes(std::string(QUORV_DATA_SOURCE_DIR) + "/" + f));
  }
  // No skin has this name, so the lists come from the copied files and not from a skin's version.
  TConfig::Global().UISkin_Name = "ninguna";
  {
    // The inner scope destroys the engine and the log before the copied files are removed.
    TQuorvGPSEngineInterface motor;
    idioma_test::LogComun log("menus.log");
    motor.ReloadMenus();
    EXPECT_EQ(log.Cuenta("TQuorvGPSEngineInterface::ReloadMenus"), 1u) << log.Texto();
    for (int i = 0; i < TQuorvGPSEngineInterface::kMenus; ++i) {
      ASSERT_NE(motor.menus[i], nullptr);
      EXPECT_GT(motor.menus[i]->Count(), 0) << i;
    }
    // Both layouts of a menu read the one file.
    EXPECT_EQ(Comandas(*motor.menus[0]), Comandas(*motor.menus[1]));
    EXPECT_NE(Comandas(*motor.menus[0]), Comandas(*motor.menus[2]));
    DString error;
    // Index 4 holds the key list. The shipped file must keep clear of the reserved keys and must
    // give command 132 a key.
    EXPECT_TRUE(motor.menus[4]->Verifica_Teclas_Ok(error)) << error.c_str();
    EXPECT_NE(motor.menus[4]->Busca_Tecla_Comm(132, ""), 0);
    for (int i = 0; i < TQuorvGPSEngineInterface::kMenus; ++i) motor.menus[i]->Vacia();
  }
  // Removed because the folder is shared, and menus left there could be found by other tests.
  for (std::string const& f : ficheros) std::remove((programa + "/" + f).c_str());
}

}  // namespace
