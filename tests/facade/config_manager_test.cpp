/*
 * Tests the settings tree from file to store: an options file is put into the temp folder, read
 * into a tree of pages and properties, and its values are read and written by field id and
 * compared with the stored settings. The fixture first prepares the process-wide data the tree
 * leans on: datums, language texts, projections, bound settings and two protocols. Settings,
 * ports, units and registered field ids live outside the tree, so a test stores what a check
 * depends on before it asks the tree. The last test walks the shipped options file page by page
 * instead of a small handmade one.
 */
#include "engine/facade/config_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/time_zones_zkv.h"
#include "engine/base/unidades.h"
#include "engine/elements/cache_bmp.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/gps/desc_puerto_serie.h"
#include "engine/gps/protocol_list.h"
#include "tests/support/datums_programa.h"
#include "tests/support/idioma_global.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A protocol of the port choice: NMEA-like rates, or a live-tracking one the choice leaves out.
class ProtocoloOpciones : public TProtocolo {
 public:
  ProtocoloOpciones(char const* nombre, bool en_lista) : TProtocolo(nombre, "OPC"), en_lista_(en_lista) {}
  int32_t Forced_Baud_Rate(TPuertoCom&, int32_t) override { return -1; }
  bool Capability_45() override { return false; }
  // The protocol choice goes by this answer: the tests expect the protocol built with true to be
  // listed and the one built with false to be left out.
  bool Capability_26() override { return en_lista_; }
  void Get_Baud_Rates(std::vector<int32_t>& speeds, int32_t& default_speed, DString& /*text*/) override {
    speeds = {4800, 9600};
    default_speed = 4800;
  }

 private:
  bool en_lista_;
};

// An element that answers field 98 with -1 and field 7 with 12.5.
class ElementoLigado : public TElementoGPS {
 public:
  ElementoLigado() : TElementoGPS(TipoObj_Generico, nullptr) {}
  // Both flags are ignored, and for a field other than 98 and 7 the answer is false with valor
  // left as it came.
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool, bool) override {
    if (campo == 98) {
      valor.numero = -1;
      return true;
    }
    if (campo == 7) {
      valor.numero = 12.5;
      valor.texto = "12.5";
      return true;
    }
    return false;
  }
};

// Fixture with the shared data the tree reads, and with helpers that build a tree, reach a
// property by its position and look at the setting behind it.
class ConfigManager : public ::testing::Test {
 protected:
  void SetUp() override {
    quorv_test::Carga_Datums_Del_Programa();
    fs::path const datos = QUORV_DATA_SOURCE_DIR;
    fs::path const destino = quorv_test::TempDir();
    // The temp folder plays the part of the program folder. It may still hold the copies of an
    // earlier test, and copy_file fails on an existing target unless overwriting is asked for.
    for (char const* f : {"idioma.def", "timezones.dat"}) {
      fs::copy_file(datos / f, destino / f, fs::copy_options::overwrite_existing);
    }
    fs::copy(datos / "projections", destino / "projections",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    DString error;
    // A failed ASSERT here leaves SetUp and skips the test body, but TearDown still runs.
    ASSERT_TRUE(TIdiomaDefGPS::Global().Init2(0, error)) << error.c_str();
    ASSERT_TRUE(Proyecciones_Engine().Load(error)) << error.c_str();
    // Settings are bound before a test stores anything. TearDown keeps the reverse order: it puts
    // the defaults back first and unbinds last.
    TConfig::Global().Bind_Settings(true);
    TProtocolList& protocolos = Protocol_List();
    // The protocol list outlives a single test, so the pair is added only when missing. Looking
    // for one name is enough because both are added together.
    if (protocolos.Find_By_Name("Serie4800") < 0) {
      protocolos.Add(new ProtocoloOpciones("Serie4800", true));
      protocolos.Add(new ProtocoloOpciones("Seguimiento", false));
    }
  }
  void TearDown() override {
    TConfig& c = TConfig::Global();
    for (char const* const* k : kTocadas) c.SetValorDefault(k[0], k[1]);
    c.Bind_Settings(false);
  }

  // The settings the tests change, put back to their defaults after each test.
  static constexpr char const* kTocadas[][2] = {
      {"General", "Advanced_Level"},
      {"General", "num_idioma"},
      {"Vistas", "Volumen"},
      {"Coordenadas", "Datum"},
      {"Coordenadas", "DatumDisplay"},
      {"Coordenadas", "Sistema"},
      {"TiempoReal", "TimeZoneID"},
      {"TiempoReal", "TimeZoneAutoSummer"},
      {"TiempoReal", "UseStaticNavigation_p"},
      {"TiempoReal", "Nom_Bitmap_MovingMap2"},
      {"TiempoReal", "Nom_Bitmap_MovingMapAnim"},
      {"Directorios", "Maps2"},
      {"Directorios", "Data"},
      {"Directorios", "Temporal"},
      {"Com", "Id_bluetooth"},
      {"Com", "Id_bluetooth_uuid"},
      {"Units", "Unidad_Distancia"},
      {"Units", "Unidad_Velocidad"},
  };

  // The options file of the program folder, and a tree read from it.
  static std::unique_ptr<TConfigManagerMain> Lee(std::string const& xml, DString& error, bool* ok = nullptr) {
    // EXPECT is used because gtest's fatal assertions compile only in functions that return void,
    // and this helper returns the tree.
    EXPECT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/options.qxml", xml));
    auto raiz = std::make_unique<TConfigManagerMain>(nullptr);
    bool const leido = raiz->Read_File(error);
    // The tree is handed back even after a failed read, so the caller can look at the flag and at
    // the error text.
    if (ok != nullptr) *ok = leido;
    return raiz;
  }
  // For files that have to be readable: a failure is reported with the reader's text, and the test
  // goes on with the tree as it is.
  static std::unique_ptr<TConfigManagerMain> Lee(std::string const& xml) {
    DString error;
    bool ok = false;
    auto raiz = Lee(xml, error, &ok);
    EXPECT_TRUE(ok) << error.c_str();
    return raiz;
  }
  static std::string Nombre(TElementoGPS& e) {
    DString n;
    e.Nom__Elemento(n);
    return n.c_str();
  }
  // Obten_Campos_Props applies conditions and user level at the time of the call, so the same page
  // can give another list after a setting has changed.
  static std::vector<TEnumCampo> Campos(TConfigManager& m) {
    TCampos campos;
    m.Obten_Campos_Props(campos);
    std::vector<TEnumCampo> v;
    for (int32_t i = 0; i < campos.Count(); ++i) v.push_back(campos[i].campo);
    return v;
  }
  // Goes through the page by field id. The ok flag is needed because an empty text alone does not
  // tell an unanswered field from an empty value.
  static std::string Texto(TConfigManager& m, TEnumCampo campo, bool* ok = nullptr) {
    TValCampo v;
    bool const r = m.Retorna_Val_Campo_Global(campo, v, false, false);
    if (ok != nullptr) *ok = r;
    return v.texto.c_str();
  }
  // Asks the property at position i directly, without the page's lookup by field id.
  static TValCampo Valor(TConfigManager& m, int32_t i) {
    TValCampo v;
    m.propiedades[i].Get_Value(v, false);
    return v;
  }
  // Writes through the page, as the field id of property i. Some kinds go by the number and others
  // by the text, so callers often fill in one and pass 0 or an empty text for the other.
  static bool Escribe(TConfigManager& m, int32_t i, double numero, char const* texto) {
    TValCampo v(numero, texto, nullptr);
    DString error;
    return m.Modifica_Campo_Global2(m.propiedades[i].campo, v, error);
  }
  // Joins number and text, so one comparison covers the stored value, the shown text and the
  // order: id 70 with the text Loud becomes "70=Loud". A property that offers no list and one
  // whose list is empty both give an empty vector.
  static std::vector<std::string> Lista(TConfigManager& m, int32_t i) {
    VectorP<TValCampo> lista(0, 10, true);
    std::vector<std::string> v;
    if (!m.propiedades[i].Fill_Values(lista)) return v;
    for (int32_t k = 0; k < lista.Count(); ++k) {
      v.push_back(std::to_string(static_cast<int>(lista[k].numero)) + "=" + lista[k].texto.c_str());
    }
    return v;
  }
  static std::string Setting(char const* seccion, char const* clave) {
    DString t;
    TConfig::Global().GetValorStr(seccion, clave, t);
    return t.c_str();
  }
  // A failed ASSERT leaves only this helper. The calling test runs on and is marked as failed.
  static void Pon(char const* seccion, char const* clave, char const* texto) {
    ASSERT_TRUE(TConfig::Global().SetValorStr(seccion, clave, texto)) << clave;
  }
  // The elements of the body become direct children of the root, so a property's place in the body
  // gives its index in propiedades, as long as no filter drops one before it.
  static std::string Pagina(std::string const& cuerpo) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConfigManager name=\"Root\">" + cuerpo +
           "</TConfigManager>\n";
  }

  // Held as a member so that it is built before SetUp loads the language and destroyed after
  // TearDown.
  quorv_test::IdiomaGlobal restaura_;
};

// Each scope builds its own tree, so indexes start again at 0 and nothing carries over from the
// tree before.
TEST_F(ConfigManager, ReadingBuildsTheTreeTheFileDescribes) {
  DString ruta("options.qxml");
  {
    // A root without a name attribute is called by the path of the options file in the program
    // folder.
    auto raiz = Lee("<TConfigManager><Property c1=\"Vistas\" c2=\"Volumen\" type=\"2\"/></TConfigManager>");
    TStringNomFitx esperado("options.qxml");
    esperado.Set_Path_Exe();
    EXPECT_EQ(Nombre(*raiz), esperado.c_str());
  }
  {
    // A name in braces is looked up in the language texts, and this one comes out as "Settings".
    auto raiz = Lee("<TConfigManager name=\"{G153}\"/>");
    EXPECT_EQ(Nombre(*raiz), "Settings");
  }
  // Filter on properties, pages and values alike; a dropped element takes no property number.
  {
    // Platform 1 is dropped and 3 kept, prodvers 2 is dropped and 6 kept, and proto 1 is dropped.
    // Of the six properties b, d and v remain and get the indexes 0, 1 and 2, without gaps for a,
    // c and e.
    auto raiz = Lee(Pagina(
        "<Property name=\"a\" c1=\"Vistas\" c2=\"Volumen\" c3=\"a\" platform=\"1\"/>"
        "<Property name=\"b\" c1=\"Vistas\" c2=\"Volumen\" c3=\"b\" platform=\"3\"/>"
        "<Property name=\"c\" c1=\"Vistas\" c2=\"Volumen\" c3=\"c\" prodvers=\"2\"/>"
        "<Property name=\"d\" c1=\"Vistas\" c2=\"Volumen\" c3=\"d\" prodvers=\"6\"/>"
        "<Property name=\"e\" c1=\"Vistas\" c2=\"Volumen\" c3=\"e\" proto=\"1\"/>"
        "<TConfigManager name=\"p1\" platform=\"1\"/><TConfigManager name=\"p3\" platform=\"3\"/>"
        "<TConfigManager name=\"p2\" prodvers=\"2\"/><TConfigManager name=\"p6\" prodvers=\"6\"/>"
        "<TConfigManager name=\"px\" proto=\"1\"/>"
        "<Property name=\"v\" c1=\"Vistas\" c2=\"Volumen\" c3=\"v\" type=\"1\">"
        "<Value id=\"1\" Text=\"uno\" platform=\"1\"/><Value id=\"2\" Text=\"dos\" platform=\"3\"/>"
        "<Value id=\"3\" Text=\"tres\" prodvers=\"2\"/><Value id=\"4\" Text=\"cuatro\" prodvers=\"6\"/>"
        "<Value id=\"5\" Text=\"cinco\" proto=\"1\"/></Property>"));
    ASSERT_EQ(raiz->propiedades.Count(), 3);
    // The c3 attribute ends the field key, so comparing ids shows which of the properties
    // survived.
    EXPECT_EQ(raiz->propiedades[0].campo, Registered_Field_Id("CnfA::Vistas/Volumen/b"));
    EXPECT_EQ(raiz->propiedades[1].campo, Registered_Field_Id("CnfA::Vistas/Volumen/d"));
    ASSERT_EQ(raiz->sub_paginas.Count(), 2);
    EXPECT_EQ(Nombre(raiz->sub_paginas[0]), "p3");
    EXPECT_EQ(Nombre(raiz->sub_paginas[1]), "p6");
    EXPECT_EQ(Lista(*raiz, 2), (std::vector<std::string>{"2=dos", "4=cuatro"}));
    // The order list mixes both kinds in file order.
    std::vector<int32_t> orden;
    for (int32_t i = 0; i < raiz->orden.Count(); ++i) orden.push_back(raiz->orden[i]);
    // A property stands in this list as its index and a sub-page as 1000 plus its index. The file
    // order b, d, p3, p6, v therefore reads 0, 1, 1000, 1001, 2.
    EXPECT_EQ(orden, (std::vector<int32_t>{0, 1, 1000, 1001, 2}));
  }
  // Values: unit variants, empty texts and ids, id 0.
  {
    auto raiz = Lee(Pagina(
        "<Property c1=\"Vistas\" c2=\"Volumen\" mag=\"1\"><Value id=\"1\" Text=\"km\" unit=\"11\"/>"
        "<Value id=\"2\" Text=\"metres\" unit=\"10\"/><Value id=\"3\" Text=\"\"/><Value id=\"\" Text=\"x\"/>"
        "<Value id=\"0\" Text=\"zero\"/><Other id=\"9\" Text=\"no\"/></Property><Ignored/>"));
    // The variant for unit 11 stays and the one for unit 10 goes, as do the value with an empty
    // text and the one with an empty id. An id of 0 is a real id and must not be taken for a
    // missing one.
    EXPECT_EQ(Lista(*raiz, 0), (std::vector<std::string>{"1=km", "0=zero"}));
    // Elements with an unknown tag take no place in the order list either, so only the property is
    // counted.
    EXPECT_EQ(raiz->orden.Count(), 1);
  }
  // A nested page takes its parent's level, bound element, its "upok" and id.
  {
    // Declared before the tree because the pages keep a plain pointer to it, so it has to outlive
    // them.
    ElementoLigado ligado;
    EXPECT_TRUE(quorv_test::WriteFileBytes(
        quorv_test::TempDir() + "/options.qxml",
        Pagina("<TConfigManager name=\"A\" id=\"sa\" upok=\"0\" adv=\"3\"><TConfigManager name=\"B\"/>"
               "<Property extype=\"50\" campo=\"98\"/></TConfigManager>")));
    TConfigManagerMain raiz(nullptr);
    // Element and level are set before Read_File, since nested pages take both from their parent
    // while they are being built. A value set on the root afterwards would be too late for what
    // this scope checks.
    raiz.Set_Bound_Element(&ligado);
    raiz.nivel = 2;
    DString error;
    ASSERT_TRUE(raiz.Read_File(error)) << error.c_str();
    EXPECT_EQ(Nombre(raiz), "Root");
    TConfigManager& a = raiz.sub_paginas[0];
    // Page A carries adv="3" in the file, yet its level is the 2 taken from the root.
    EXPECT_EQ(a.nivel, 2);
    EXPECT_FALSE(a.up_ok);
    EXPECT_EQ(std::string(a.id_seccion.c_str()), "sa");
    EXPECT_EQ(a.elemento_ligado, &ligado);
    EXPECT_EQ(a.sub_paginas[0].elemento_ligado, &ligado);
    EXPECT_EQ(a.sub_paginas[0].nivel, 2);
    // The "upok" of page A is not passed on: its child B has none in the file and starts with
    // true.
    EXPECT_TRUE(a.sub_paginas[0].up_ok);
    EXPECT_EQ(a.GetPadre(), &raiz);
    // The element answers field 98 with the number -1 and sets no text, so the text has to come
    // from the settings side.
    EXPECT_EQ(Texto(a, 98), TIdiomaDefGPS::Texto('E', 245).c_str());
    // The search goes downwards only: the root finds B two levels below, while A does not find its
    // own parent.
    EXPECT_TRUE(raiz.Busca_Elemento_GPS(a.sub_paginas[0]));
    EXPECT_FALSE(a.Busca_Elemento_GPS(raiz));
  }
  // Not XML, or nested beyond the reader's bound: the reader's text.
  {
    DString error;
    bool ok = true;
    // The page is closed while the Property tag is still open, so the file is not well formed and
    // the reader gives up.
    auto raiz = Lee("<TConfigManager><Property name=\"a\"></TConfigManager>", error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(std::string(error.c_str()).substr(0, 4), "Err4");
    std::string hondo;
    // 300 pages, each opened and closed correctly, are valid XML, so this read can fail on the
    // depth alone.
    for (int i = 0; i < 300; ++i) hondo += "<TConfigManager>";
    for (int i = 0; i < 300; ++i) hondo += "</TConfigManager>";
    // Emptied so that the text checked below cannot be the one left by the failed read above.
    error.Empty();
    raiz = Lee(hondo, error, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.IsEmpty());
  }
  // The fallback tree.
  {
    // Load_Default_Tree takes the place of Read_File here. Its one property is of kind 31, the
    // language choice, so the language can be picked even with this small tree.
    TConfigManagerMain raiz(nullptr);
    DString error;
    ASSERT_TRUE(raiz.Load_Default_Tree(error)) << error.c_str();
    EXPECT_EQ(Nombre(raiz), TIdiomaDefGPS::Texto('E', 1).c_str());
    ASSERT_EQ(raiz.propiedades.Count(), 1);
    // The special kinds have a class of their own, so the cast has to succeed before extype can be
    // read.
    auto* p = dynamic_cast<TCampoConfigRaro*>(&raiz.propiedades[0]);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->extype, 31);
    EXPECT_EQ(raiz.propiedades[0].campo, Registered_Field_Id("CnfR::31"));
  }
}

// Field ids are looked up by text keys. A plain setting uses CnfA:: with section, key and an
// optional third part, a special kind or a sub-page CnfR::, and a unit property CnfU:: with its
// magnitude.
TEST_F(ConfigManager, FieldKeysAreStableAndCarryTheirMagnitudes) {
  std::string const xml = Pagina(
      "<Property extype=\"24\" aux=\"1\" name=\"Port\"/><Property extype=\"33\"/><Property extype=\"34\"/>"
      "<Property extype=\"47\"/><Property c1=\"Vistas\" c2=\"Volumen\" type=\"2\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"x\" mag=\"8\"/><Property type=\"7\" mag=\"1\"/>"
      "<Property extype=\"52\" campo=\"4321\"/><TConfigManager name=\"{G153}\"/>");
  auto raiz = Lee(xml);
  struct Caso {
    char const* clave;
    int32_t propiedad;  // -1: the sub-page
    TEnumTipoMagnitudes magnitud;
  };
  // Kind 24 with aux 1 is registered as 241, so the same kind with another aux can have a field of
  // its own. The magnitude comes from the mag attribute where there is one, as the 8 in row six,
  // and otherwise from the kind, as the 19 of kind 33.
  Caso const casos[] = {
      {"CnfR::241", 0, 0},  {"CnfR::33", 1, 19}, {"CnfR::34", 2, 22},         {"CnfR::47", 3, 28},
      {"CnfA::Vistas/Volumen", 4, 0}, {"CnfA::Vistas/Volumen/x", 5, 8}, {"CnfU::1", 6, 1},
      {"CnfR::Settings", -1, 27},
  };
  for (Caso const& c : casos) {
    TEnumCampo const id = Registered_Field_Id(c.clave);
    EXPECT_GE(id, TCampoRegistrado::kPrimerCampo) << c.clave;
    TEnumCampo const campo = c.propiedad < 0 ? raiz->sub_paginas[0].campo : raiz->propiedades[c.propiedad].campo;
    EXPECT_EQ(campo, id) << c.clave;
    EXPECT_EQ(::Magnitud_Campo(id), c.magnitud) << c.clave;
    EXPECT_EQ(raiz->Magnitud_Campo(id), c.magnitud) << c.clave;
  }
  // Kind 52 takes its field number straight from the campo attribute, not from a registered key.
  EXPECT_EQ(raiz->propiedades[7].campo, 4321);
  TEnumCampo const antes = raiz->propiedades[0].campo;
  // Counted before the second read: the same file must find its keys again, so the ids stay equal
  // and the registry does not grow.
  int32_t const registrados = Num_Registered_Fields();
  auto otra = Lee(xml);
  EXPECT_EQ(otra->propiedades[0].campo, antes);
  EXPECT_EQ(Num_Registered_Fields(), registrados);
  // The sub-page is shown through its field.
  EXPECT_EQ(raiz->Retorna_Val_Campo_Elemento(raiz->sub_paginas[0].campo), &raiz->sub_paginas[0]);
  // The field of an ordinary property stands for no element, so the answer is null.
  EXPECT_EQ(raiz->Retorna_Val_Campo_Elemento(antes), nullptr);
}

// Conditions name properties by position counted from 1: i2 reads the property at index 1 as an
// integer, and s1 asks whether the one at index 0 has a text.
TEST_F(ConfigManager, FieldListFollowsConditionsAndLevels) {
  // Properties 1 to 4: a text, a real reading 3.7, an integer, a level-2 one; then the conditioned ones.
  auto raiz = Lee(Pagina(
      "<Property c1=\"Directorios\" c2=\"Temporal\" c3=\"t\" mag=\"0\"/>"
      "<Property c1=\"Com\" c2=\"Id_bluetooth\" mag=\"8\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" type=\"2\" mag=\"20\" rect=\"0,0,10,10\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"adv\" adv=\"2\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"c1\" visible=\"i2==3\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"c2\" visible=\"s1\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"c3\" visible=\"i9\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"c4\" visible=\"0i2\"/>"
      "<Property c1=\"Vistas\" c2=\"Volumen\" c3=\"c5\" visible=\"i2!=3\"/>"
      "<Property extype=\"51\"/>"
      "<TConfigManager name=\"Deep\" adv=\"5\"/>"));
  // The 3.7 is cut to 3, which makes "i2==3" true and "i2!=3" false, so index 4 is shown and index
  // 8 is not.
  Pon("Com", "Id_bluetooth", "3.7");
  Pon("Directorios", "Temporal", "");
  Pon("TiempoReal", "UseStaticNavigation_p", "-1");
  TEnumCampo const sub = raiz->sub_paginas[0].campo;
  auto id = [&](int32_t i) { return raiz->propiedades[i].campo; };
  struct Caso {
    int nivel;
    char const* temporal;
    char const* estatica;
    std::vector<int32_t> visibles;  // property indexes, 100 for the sub-page
  };
  // In the second row the folder text makes s1 true and brings in index 5. The third empties it
  // again and raises level and static navigation, which adds index 3 with its adv of 2 and index 9
  // of kind 51. The sub-page is in every row in spite of its adv of 5.
  Caso const casos[] = {
      {0, "", "-1", {0, 1, 2, 4, 6, 100}},
      {1, "\\tmp", "-1", {0, 1, 2, 4, 5, 6, 100}},
      {2, "", "1", {0, 1, 2, 3, 4, 6, 9, 100}},
  };
  for (Caso const& c : casos) {
    // The page's own level goes back to 0 so that each row starts alike and differs only in the
    // stored settings.
    raiz->nivel = 0;
    Pon("General", "Advanced_Level", std::to_string(c.nivel).c_str());
    Pon("Directorios", "Temporal", c.temporal);
    Pon("TiempoReal", "UseStaticNavigation_p", c.estatica);
    std::vector<TEnumCampo> esperado;
    for (int32_t i : c.visibles) esperado.push_back(i == 100 ? sub : id(i));
    EXPECT_EQ(Campos(*raiz), esperado) << c.nivel;
  }
  // 4.2 is cut to 4, so the two comparisons with 3 swap their answers.
  Pon("Com", "Id_bluetooth", "4.2");
  EXPECT_FALSE(raiz->Eval_Condition("i2==3"));
  EXPECT_TRUE(raiz->Eval_Condition("i2!=3"));
  EXPECT_TRUE(raiz->Eval_Condition("x"));
  // The value is 4, so a real "less than 3" would be false. The answer is true because the
  // evaluator does not know this form, just as it does not know "x", and such a condition hides
  // nothing.
  EXPECT_TRUE(raiz->Eval_Condition("i2<3"));
  TCampos campos;
  raiz->Obten_Campos_Props(campos);
  // The rect attribute reaches the caller as the text of the field, unchanged.
  EXPECT_EQ(std::string(campos[campos.Busca(id(2))].texto.c_str()), "0,0,10,10");
  // Sub-pages above the user's level are not children.
  VectorP<TElementoGPS> hijos(0, 4, false);
  // The user is still at level 2 from the last row, so level 5 puts the sub-page out of reach.
  raiz->sub_paginas[0].nivel = 5;
  raiz->ObtenHijos(hijos);
  EXPECT_EQ(hijos.Count(), 0);
  Pon("General", "Advanced_Level", "5");
  // The list is still empty from the call before, so a count of 1 is the sub-page alone.
  raiz->ObtenHijos(hijos);
  EXPECT_EQ(hijos.Count(), 1);
  EXPECT_EQ(raiz->TieneHijos(), 1);
}

TEST_F(ConfigManager, SettingBoundPropertiesStoreByMagnitude) {
  // Every row writes into one text setting, so the stored text is seen as it was built.
  struct Caso {
    std::string atributos;
    double numero;
    std::string texto;
    char const* guardado;  // null: refused, the setting keeps "before"
  };
  // Colours and magnitude 14 are stored as eight hex digits, so -1 becomes 0xFFFFFFFF. Lengths are
  // converted to metres, 1.5 x 1609.344 = 2414.016, and speeds to metres per second, 36 / 3.6 =
  // 10. Magnitudes 8 and 15 keep six significant digits, which turns 1234567.8 into 1.23457e+06.
  // The integer kinds cut towards zero: 70.9 gives 70 and -3.9 gives -3.
  std::vector<Caso> const casos = {
      {"type=\"11\"", 255, "", "0x000000FF"},
      {"mag=\"14\"", -1, "", "0xFFFFFFFF"},
      {"mag=\"1\"", 1.5, "", "2414.016"},  // miles
      {"mag=\"3\"", 36, "", "10"},         // km/h
      {"mag=\"8\"", 3.14159265, "", "3.14159"},
      {"mag=\"15\"", 1234567.8, "", "1.23457e+06"},
      {"mag=\"31\"", 2.5, "", "2.5"},
      {"type=\"1\"", 70.9, "", "70"},
      {"mag=\"22\"", 1.7, "", "1"},
      {"type=\"10\"", -3.9, "", "-3"},
      {"type=\"2\"", 0, "\\tmp\\x", "\\tmp\\x"},
      {"type=\"8\"", 0, "a b", "a b"},
      {"type=\"9\"", 0, "c", "c"},
      {"mag=\"2\"", 12, "12", nullptr},
      {"mag=\"20\"", std::nan(""), "", nullptr},
  };
  for (Caso const& c : casos) {
    auto raiz = Lee(Pagina("<Property c1=\"Directorios\" c2=\"Temporal\" " + c.atributos + "/>"));
    // The number handed to a write is in the user's unit, so miles and km/h have to be chosen
    // before it.
    Unidades_Engine().Cambia_Default_Unit(1, 12);
    Unidades_Engine().Cambia_Default_Unit(3, 21);
    // Stored anew for each row: a refused write, such as the one with NaN, must leave exactly this
    // text behind.
    Pon("Directorios", "Temporal", "before");
    EXPECT_EQ(Escribe(*raiz, 0, c.numero, c.texto.c_str()), c.guardado != nullptr) << c.atributos;
    EXPECT_EQ(Setting("Directorios", "Temporal"), c.guardado != nullptr ? c.guardado : "before") << c.atributos;
    // Distances go back to kilometres here, because the unit property further down is expected to
    // read "km" at first.
    Unidades_Engine().Cambia_Default_Unit(1, 11);
  }
  // Reading back: colours and integers as numbers, choices by their text, texts as they stand.
  auto raiz = Lee(Pagina(
      "<Property c1=\"Com\" c2=\"Id_bluetooth_uuid\" type=\"11\"/>"
      "<Property c1=\"Com\" c2=\"Id_bluetooth\" type=\"1\"><Value id=\"70\" Text=\"Loud\"/></Property>"
      "<Property c1=\"Directorios\" c2=\"Temporal\" mag=\"28\"/>"
      "<Property type=\"7\" mag=\"1\"/>"
      "<Property c1=\"Nowhere\" c2=\"Nothing\" mag=\"20\"/>"));
  Pon("Com", "Id_bluetooth_uuid", "0x000000FF");
  // The hex digits are only the stored form. Reading gives the number 255 and no text.
  TValCampo v = Valor(*raiz, 0);
  EXPECT_EQ(v.numero, 255);
  EXPECT_TRUE(v.texto.IsEmpty());
  Pon("Com", "Id_bluetooth", "70");
  EXPECT_EQ(std::string(Valor(*raiz, 1).texto.c_str()), "Loud");
  // 70 has a matching choice and reads as "Loud". 40 has none, so the number is kept and the text
  // stays empty.
  Pon("Com", "Id_bluetooth", "40");
  EXPECT_EQ(Valor(*raiz, 1).numero, 40);
  EXPECT_TRUE(Valor(*raiz, 1).texto.IsEmpty());
  Pon("Directorios", "Temporal", "\\tmp\\x");
  EXPECT_EQ(Texto(*raiz, raiz->propiedades[2].campo), "\\tmp\\x");
  // The unit property lists the distance units from 0 and changes the user's unit.
  std::vector<std::string> const unidades = Lista(*raiz, 3);
  ASSERT_EQ(unidades.size(), 5u);
  EXPECT_EQ(unidades[0], "0=km");
  EXPECT_EQ(unidades[1], "1=Mi");
  EXPECT_EQ(std::string(Valor(*raiz, 3).texto.c_str()), "km");
  EXPECT_TRUE(Escribe(*raiz, 3, 1, "Mi"));
  EXPECT_EQ(Unidades_Engine().Unidad_Por_Defecto(1), 12);
  // The number 0 is a valid place in the list, yet the write is refused: the text decides, and no
  // distance unit has this name.
  EXPECT_FALSE(Escribe(*raiz, 3, 0, "parsecs"));
  EXPECT_EQ(Unidades_Engine().Unidad_Por_Defecto(1), 12);
  // A setting the store does not hold: nothing written, and the page is told so.
  TValCampo malo(3, "3", nullptr);
  DString error;
  EXPECT_FALSE(raiz->Modifica_Campo_Global2(raiz->propiedades[4].campo, malo, error));
  EXPECT_EQ(std::string(error.c_str()), "Unknown setting Nowhere/Nothing");
  EXPECT_TRUE(Valor(*raiz, 4).texto.IsEmpty());
  // Back to the default.
  raiz->propiedades[1].Reset_Default();
  // The default of this setting is an empty text, and it replaces the 40 stored above.
  EXPECT_EQ(Setting("Com", "Id_bluetooth"), "");
  EXPECT_EQ(raiz->tipo_obj, 255);
}

TEST_F(ConfigManager, SpecialKindsEditTheirSettings) {
  auto raiz = Lee(Pagina(
      "<Property extype=\"24\" aux=\"1\"/><Property extype=\"25\" aux=\"1\"/><Property extype=\"26\" aux=\"1\"/>"
      "<Property extype=\"27\" aux=\"1\"/><Property extype=\"29\"/><Property extype=\"30\"/>"
      "<Property extype=\"31\"/><Property extype=\"32\"/><Property extype=\"33\"/><Property extype=\"34\" aux=\"1\"/>"
      "<Property extype=\"42\"/><Property extype=\"44\"/><Property extype=\"46\"/><Property extype=\"47\"/>"
      "<Property extype=\"51\"/><Property extype=\"52\"/><Property extype=\"281\"/><Property extype=\"282\"/>"
      "<Property extype=\"284\"/><Property extype=\"99\"/>"));
  // Each name is used as an index into propiedades, so the order must match the file above
  // exactly. A property added in the middle needs its name at the same place here.
  enum { k24, k25, k26, k27, k29, k30, k31, k32, k33, k34, k42, k44, k46, k47, k51, k52, k281, k282, k284, kOtro };
  // A reference to the shared ports, so a change made through a property is seen here at once.
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  // 24: port 2 is not listed.
  TConfigPuerto entrada = puertos.Get_Port(1);
  // This is the entry the properties with aux="1" work on, so it gets known values first.
  entrada.Port_Id = 2;
  entrada.Protocol_Name = "Serie4800";
  entrada.Speed = 9600;
  puertos.Set_Port(1, entrada);
  // Port ids count from 0 and the shown names from 1, so id 2 reads "COM3" even though the port is
  // not in the list.
  EXPECT_EQ(std::string(Valor(*raiz, k24).texto.c_str()), "COM3");
  EXPECT_TRUE(Escribe(*raiz, k24, 4, ""));
  EXPECT_EQ(puertos.Get_Port(1).Port_Id, 4);
  // The whole port list is stored after the change.
  DString total, texto1;
  TConfig::Global().GetPrivateProfileString2(total, "Com", "total_puertos");
  TConfig::Global().GetPrivateProfileString2(texto1, "Com", "config1");
  EXPECT_EQ(std::string(total.c_str()), "2");
  // The second number in the text of entry 1 is the port id, now 4.
  EXPECT_EQ(std::string(texto1.c_str()).substr(0, 4), "1,4,");
  // 25 lists only protocols the port choice takes.
  std::vector<std::string> const protocolos = Lista(*raiz, k25);
  // The search is for the name with its equals sign, because the number in front depends on the
  // protocols in the shared list.
  EXPECT_NE(std::find_if(protocolos.begin(), protocolos.end(),
                         [](std::string const& s) { return s.find("=Serie4800") != std::string::npos; }),
            protocolos.end());
  for (std::string const& s : protocolos) EXPECT_EQ(s.find("Seguimiento"), std::string::npos);
  // 26: rates.
  EXPECT_EQ(std::string(Valor(*raiz, k26).texto.c_str()), "9600");
  // The write takes 19200 although the protocol offers only 4800 and 9600. Reading then shows the
  // protocol's default of 4800, while 9600 was shown as stored because it is one of its rates.
  EXPECT_TRUE(Escribe(*raiz, k26, 19200, ""));
  EXPECT_EQ(std::string(Valor(*raiz, k26).texto.c_str()), "4800");
  EXPECT_EQ(Lista(*raiz, k26), (std::vector<std::string>{"4800=4800", "9600=9600"}));
  // An unknown protocol name is accepted too. Rates come from the protocol, so without one the
  // rate property reads empty and offers nothing.
  EXPECT_TRUE(Escribe(*raiz, k25, 0, "Missing"));
  EXPECT_TRUE(Valor(*raiz, k26).texto.IsEmpty());
  EXPECT_TRUE(Lista(*raiz, k26).empty());
  // 27, 30, 44: datums sorted by name; only known names are stored.
  std::vector<std::string> const datums = Lista(*raiz, k27);
  ASSERT_EQ(static_cast<int32_t>(datums.size()), Datums_Engine().Count());
  // Compared from the equals sign on, so it is the order of the names that is checked and not that
  // of the datum numbers in front.
  for (size_t i = 1; i < datums.size(); ++i) {
    EXPECT_LE(datums[i - 1].substr(datums[i - 1].find('=')), datums[i].substr(datums[i].find('=')));
  }
  DString nombre;
  Datums_Engine().Datum_Name(nombre, 3);
  // The number passed is 0, yet index 3 is stored: the datum is found by its name.
  EXPECT_TRUE(Escribe(*raiz, k27, 0, nombre.c_str()));
  EXPECT_EQ(puertos.Get_Port(1).Datum, 3);
  EXPECT_EQ(std::string(Valor(*raiz, k27).texto.c_str()), nombre.c_str());
  EXPECT_FALSE(Escribe(*raiz, k27, 0, "No such datum"));
  EXPECT_EQ(puertos.Get_Port(1).Datum, 3);
  EXPECT_TRUE(Escribe(*raiz, k44, 0, nombre.c_str()));
  EXPECT_EQ(Setting("Coordenadas", "Datum"), "3");
  EXPECT_FALSE(Escribe(*raiz, k30, 0, "No such datum"));
  EXPECT_EQ(Setting("Coordenadas", "DatumDisplay"), "0");
  // The page says no here although the write above went through, so being editable and accepting a
  // write are two separate answers.
  EXPECT_FALSE(raiz->Campo_Global_Editable(raiz->propiedades[k44].campo));
  // 29: the projection id and its datum.
  TListaProyecciones& proyecciones = Proyecciones_Engine();
  ASSERT_GT(proyecciones.Count(), 1);
  // Position 1 merely supplies an id that exists. The property takes and stores the id, not the
  // position.
  int32_t const id = proyecciones.Id_At(1);
  TProyeccionVirtual* p = proyecciones.Find_By_Id(id);
  EXPECT_TRUE(Escribe(*raiz, k29, id, ""));
  EXPECT_EQ(Setting("Coordenadas", "Sistema"), std::to_string(id));
  // Choosing a projection also sets the display datum to the one it prefers, and a negative
  // preference is stored as 0.
  EXPECT_EQ(Setting("Coordenadas", "DatumDisplay"), std::to_string(p->datum_preferido < 0 ? 0 : p->datum_preferido));
  EXPECT_EQ(std::string(Valor(*raiz, k29).texto.c_str()), p->Display_Name().c_str());
  EXPECT_FALSE(Escribe(*raiz, k29, 9999, ""));
  EXPECT_EQ(Setting("Coordenadas", "Sistema"), std::to_string(id));
  // 31 and 32.
  std::vector<std::string> const idiomas = Lista(*raiz, k31);
  ASSERT_FALSE(idiomas.empty());
  EXPECT_EQ(idiomas[0], "0=English");
  EXPECT_TRUE(Escribe(*raiz, k31, 0, ""));
  EXPECT_EQ(std::string(Valor(*raiz, k31).texto.c_str()), "English");
  // A hidden language has an empty name and is not offered.
  TIdiomaDefGPS::Global().idiomas.Activa_Idiomas("0");
  EXPECT_TRUE(Lista(*raiz, k31).empty());
  EXPECT_TRUE(Valor(*raiz, k31).texto.IsEmpty());
  EXPECT_EQ(std::string(Valor(*raiz, k32).texto.c_str()), "Voces!!!");
  EXPECT_FALSE(Escribe(*raiz, k32, 0, "x"));
  // 33: relative names under the program's icons, ".bmp" added; a write keeps the file name.
  EXPECT_TRUE(Escribe(*raiz, k33, 0, "\\somewhere\\arrow.png"));
  // The folder is cut off before the name is stored, and an extension that was given stays.
  EXPECT_EQ(Setting("TiempoReal", "Nom_Bitmap_MovingMap2").substr(0, 9), "arrow.png");
  EXPECT_TRUE(Escribe(*raiz, k33, 0, "arrow"));
  std::string icono = Valor(*raiz, k33).texto.c_str();
  // The program folder in front differs from run to run, so only the last 28 characters are
  // compared, which is the length of the expected ending.
  EXPECT_EQ(icono.substr(icono.size() - 28), "\\symbols\\movingmap\\arrow.bmp");
  // 34 and 46: flags.
  EXPECT_TRUE(Escribe(*raiz, k34, 0, ""));
  // The aux of 1 makes kind 34 work on port entry 1, while kind 46 writes an ordinary setting.
  EXPECT_FALSE(puertos.Get_Port(1).Geoid_Correction);
  EXPECT_EQ(Valor(*raiz, k34).numero, 0);
  EXPECT_TRUE(Escribe(*raiz, k46, 0, ""));
  EXPECT_EQ(Setting("TiempoReal", "TimeZoneAutoSummer"), "0");
  // 42: records of the zone file; only their indexes are stored.
  std::vector<std::string> const zonas = Lista(*raiz, k42);
  // Record 5 is picked below, so the zone file has to give at least six.
  ASSERT_GT(zonas.size(), 5u);
  EXPECT_TRUE(Escribe(*raiz, k42, 5, ""));
  EXPECT_EQ(Setting("TiempoReal", "TimeZoneID"), "5");
  EXPECT_EQ(std::string("5=") + Valor(*raiz, k42).texto.c_str(), zonas[5]);
  // The index lies beyond the last record. It is refused, and the 5 stored before remains.
  EXPECT_FALSE(Escribe(*raiz, k42, 100000, ""));
  EXPECT_EQ(Setting("TiempoReal", "TimeZoneID"), "5");
  // 47 and 281-284: folders; ";" refused; empty entries dropped.
  EXPECT_TRUE(Escribe(*raiz, k47, 0, "\\data"));
  EXPECT_EQ(std::string(Valor(*raiz, k47).texto.c_str()), "\\data");
  EXPECT_FALSE(Escribe(*raiz, k47, 0, "\\a;\\b"));
  EXPECT_EQ(Setting("Directorios", "Data").substr(0, 5), "\\data");
  Pon("Directorios", "Maps2", "\\m0");
  // Kinds 281, 282 and 284 stand for the first, second and fourth folder of one list. With only
  // "\\m0" stored the second place is empty, so there is nothing to delete.
  EXPECT_FALSE(raiz->PropiedadDeleteable(raiz->propiedades[k282].campo));
  EXPECT_TRUE(Valor(*raiz, k282).texto.IsEmpty());
  // Written to the fourth place while only the first is taken. Saving leaves out the empty places
  // between, so the folder ends up second and is read through kind 282.
  EXPECT_TRUE(Escribe(*raiz, k284, 0, "\\m1"));
  EXPECT_EQ(Setting("Directorios", "Maps2"), "\\m0;\\m1");
  EXPECT_TRUE(raiz->PropiedadDeleteable(raiz->propiedades[k282].campo));
  EXPECT_EQ(std::string(Valor(*raiz, k282).texto.c_str()), "\\m1");
  // An empty text removes the first folder, and "\\m1" moves up into its place.
  EXPECT_TRUE(Escribe(*raiz, k281, 0, ""));
  EXPECT_EQ(Setting("Directorios", "Maps2"), "\\m1");
  // The semicolon separates the folders of this setting, so "x;y" would come back as two folders.
  EXPECT_FALSE(Escribe(*raiz, k282, 0, "x;y"));
  EXPECT_EQ(Setting("Directorios", "Maps2"), "\\m1");
  // 51, 52 and a kind the system does not know.
  Pon("TiempoReal", "UseStaticNavigation_p", "1");
  EXPECT_EQ(Valor(*raiz, k51).numero, 1);
  EXPECT_TRUE(Escribe(*raiz, k51, 0, ""));
  EXPECT_EQ(Valor(*raiz, k51).numero, 0);
  bool ok = false;
  // Kind 52 answers a read and refuses a write, while kind 99 does neither. The flag is checked
  // because the text alone would not show the difference.
  Texto(*raiz, raiz->propiedades[k52].campo, &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(Escribe(*raiz, k52, 0, ""));
  Texto(*raiz, raiz->propiedades[kOtro].campo, &ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Escribe(*raiz, kOtro, 0, ""));
  EXPECT_TRUE(Lista(*raiz, kOtro).empty());
}

TEST_F(ConfigManager, PortIconProjectionAndElementKinds) {
  // 24: the port list is rebuilt the first time each property reads, never again.
  TConfigPuertos& puertos = TConfig::Global().Puertos;
  TConfigPuerto entrada = puertos.Get_Port(0);
  entrada.Port_Id = 0;
  puertos.Set_Port(0, entrada);
  std::string const xml = Pagina("<Property extype=\"24\"/><Property extype=\"50\" campo=\"7\"/>");
  auto raiz = Lee(xml);
  VectorP<TDescPuertoSerie> propia(0, 16, true);
  // A list of the test's own, filled in the same way as the shared one, gives the name to expect
  // for port 0 on whatever machine this runs.
  Fill_Serial_Port_List(propia);
  DString listado;
  Port_Display_Name(propia, 0, listado);
  EXPECT_EQ(std::string(Valor(*raiz, 0).texto.c_str()), listado.c_str());
  // With the shared list emptied, this property finds no entry for port 0 and makes up the plain
  // name "COM1". The tree read next has not read its port yet, so it fills the list again.
  Serial_Port_List().Clear(true);
  EXPECT_EQ(std::string(Valor(*raiz, 0).texto.c_str()), "COM1");
  auto otra = Lee(xml);
  EXPECT_EQ(std::string(Valor(*otra, 0).texto.c_str()), listado.c_str());
  // This count matches only because the second tree has refilled the shared list, as raiz does not
  // do so again.
  EXPECT_EQ(Lista(*raiz, 0).size(), static_cast<size_t>(propia.Count()));
  // 50: the bound element's value, never edited.
  ElementoLigado ligado;
  auto con_elemento = std::make_unique<TConfigManagerMain>(nullptr);
  con_elemento->Set_Bound_Element(&ligado);
  DString error;
  // Reads the file that the last Lee call left in the program folder, this time with an element
  // bound beforehand.
  ASSERT_TRUE(con_elemento->Read_File(error)) << error.c_str();
  EXPECT_EQ(Texto(*con_elemento, 7), "12.5");
  EXPECT_FALSE(con_elemento->Campo_Global_Editable(7));
  EXPECT_FALSE(Escribe(*con_elemento, 1, 3, "3"));
  bool ok = true;
  Texto(*raiz, 7, &ok);
  EXPECT_FALSE(ok);  // no element bound

  // 29: a projection whose datum is negative stores the display datum 0.
  auto sistema = Lee(Pagina("<Property extype=\"29\"/>"));
  TListaProyecciones& proyecciones = Proyecciones_Engine();
  std::vector<std::string> const lista = Lista(*sistema, 0);
  int32_t predefinidas = 0;
  for (int32_t i = 0; i < proyecciones.Count(); ++i) {
    // Only predefined projections are offered as choices, so only these are tried and counted
    // against the length of the list.
    if (!proyecciones.Is_Predefined_At(i)) continue;
    ++predefinidas;
    TProyeccionVirtual* p = proyecciones.Find_By_Id(proyecciones.Id_At(i));
    // Set to 7 first, so a 0 found afterwards must come from the write and cannot be left over.
    Pon("Coordenadas", "DatumDisplay", "7");
    EXPECT_TRUE(Escribe(*sistema, 0, p->Id(), ""));
    EXPECT_EQ(Setting("Coordenadas", "DatumDisplay"), std::to_string(std::max(p->datum_preferido, 0))) << p->Id();
  }
  EXPECT_EQ(static_cast<int32_t>(lista.size()), predefinidas);

  // 33 and 45: the icons of the moving-map set, as the symbol cache lists them.
  ASSERT_TRUE(quorv_test::HavePeer("zip"));
  std::string const simbolos = quorv_test::TempDir() + "/symbols";
  fs::create_directories(simbolos);
  std::string const origen = quorv_test::NewTempSubdir("iconos");
  ASSERT_TRUE(quorv_test::WriteFileBytes(origen + "/b_icon.png", "png"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(origen + "/a_icon.bmp", "bmp"));
  // The old archive is removed first because zip would add to an existing one. The icons go in
  // with b before a, so a list that starts with a_icon.bmp does not simply follow the order of
  // packing.
  ASSERT_EQ(quorv_test::RunCommand("cd '" + origen + "' && rm -f '" + simbolos + "/movingmap.zip' && zip -q '" +
                                   simbolos + "/movingmap.zip' b_icon.png a_icon.bmp"),
            0);
  auto iconos = Lee(Pagina("<Property extype=\"33\"/><Property extype=\"45\"/>"));
  VectorP<TValCampo> cache(0, 4, true);
  // The cache's own list serves as the reference for numbers and texts, so the test need not know
  // how the cache writes them.
  ASSERT_EQ(TCacheBMP::Global().List_MovingMap_Icons(cache, true), 2);
  for (int32_t k = 0; k < 2; ++k) {
    // Kinds 33 and 45 offer the same icons but store their choice in two different settings.
    std::vector<std::string> const nombres = Lista(*iconos, k);
    ASSERT_EQ(nombres.size(), 2u);
    EXPECT_EQ(nombres[0], std::to_string(static_cast<int>(cache[0].numero)) + "=" + cache[0].texto.c_str());
    EXPECT_NE(nombres[0].find("a_icon.bmp"), std::string::npos);
    EXPECT_TRUE(Escribe(*iconos, k, 0, cache[1].texto.c_str()));
  }
  EXPECT_EQ(Setting("TiempoReal", "Nom_Bitmap_MovingMapAnim").substr(0, 10), "b_icon.png");
  // Reading puts the icon folder in front again, as with the arrow icon in the test before.
  std::string const icono = Valor(*iconos, 1).texto.c_str();
  EXPECT_EQ(icono.substr(icono.size() - 29), "\\symbols\\movingmap\\b_icon.png");
}

// Field 7 belongs to no property of this tree and no element is bound, so nothing can supply a
// value for it.
TEST_F(ConfigManager, AFieldNoPropertyHasGetsTheNeutralAnswers) {
  auto raiz = Lee(Pagina("<Property c1=\"Vistas\" c2=\"Volumen\" command=\"595\"/>"));
  TEnumCampo const ajeno = 7;
  TValCampo v;
  EXPECT_FALSE(raiz->Retorna_Val_Campo_Global(ajeno, v, false, false));
  // Editable is the answer for a foreign field, although the write further down is still refused.
  EXPECT_TRUE(raiz->Campo_Global_Editable(ajeno));
  EXPECT_EQ(raiz->Magnitud_Campo(ajeno), ::Magnitud_Campo(ajeno));
  EXPECT_EQ(raiz->GetComandaCampo(ajeno), -1);
  EXPECT_FALSE(raiz->PropiedadDeleteable(ajeno));
  DString error;
  EXPECT_FALSE(raiz->Modifica_Campo_Global2(ajeno, v, error));
  VectorP<TValCampo> propia(0, 4, true);
  VectorP<TValCampo> base(0, 4, true);
  bool const r = raiz->Get_Lista_Campo(nullptr, ajeno, propia);
  TElementoGPS elemento(TipoObj_Generico, nullptr);
  // Compared with a plain element instead of a fixed result: for a foreign field the page has to
  // answer just as its base class does.
  EXPECT_EQ(r, elemento.Get_Lista_Campo(nullptr, ajeno, base));
  EXPECT_EQ(propia.Count(), base.Count());
  // The command attribute is handed back as a number, in contrast to the -1 for a field the page
  // does not have.
  EXPECT_EQ(raiz->GetComandaCampo(raiz->propiedades[0].campo), 595);
}

TEST_F(ConfigManager, FindSectionDetachesADirectSubPage) {
  auto raiz = Lee(Pagina(
      "<TConfigManager name=\"A\" id=\"GPS\"><TConfigManager name=\"B\" id=\"inner\"/></TConfigManager>"));
  // "inner" lies one level too deep and "gps" differs in case, so only direct sub-pages are
  // searched and the id must match exactly.
  EXPECT_EQ(raiz->Find_Section("inner"), nullptr);
  EXPECT_EQ(raiz->Find_Section("gps"), nullptr);
  TConfigManager* s = raiz->Take_Section("GPS");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Nombre(*s), "A");
  // A section taken out has no parent, so there is no way up from it. Its own child B keeps the
  // way up to the section.
  EXPECT_EQ(s->GetPadre(), nullptr);
  EXPECT_FALSE(s->PropsGotoParentOk());
  EXPECT_TRUE(s->sub_paginas[0].PropsGotoParentOk());
  raiz.reset();  // the section goes with its root
}

// The properties page's walk over the shipped file: every section the program asks for opens and every
// field answers.
TEST_F(ConfigManager, ShippedOptionsFileAnswersEveryField) {
  fs::copy_file(fs::path(QUORV_DATA_SOURCE_DIR) / "options.qxml", fs::path(quorv_test::TempDir()) / "options.qxml",
                fs::copy_options::overwrite_existing);
  // Level 2 also brings in the properties that ask for it with adv="2", so the walk covers more of
  // the file.
  Pon("General", "Advanced_Level", "2");
  for (char const* seccion : {"GPS", "audio", "brightness", "autonomy", "general", "map"}) {
    TConfigManagerMain raiz(nullptr);
    DString error;
    ASSERT_TRUE(raiz.Read_File(error)) << error.c_str();
    TConfigManager* pagina = raiz.Find_Section(seccion);
    ASSERT_NE(pagina, nullptr) << seccion;
    // Sub-pages met on the way are pushed onto this stack, so the whole section is visited without
    // recursion. The order of the visits does not matter to the checks.
    std::vector<TConfigManager*> pendientes{pagina};
    int32_t campos_vistos = 0;
    while (!pendientes.empty()) {
      TConfigManager* m = pendientes.back();
      pendientes.pop_back();
      for (TEnumCampo campo : Campos(*m)) {
        ++campos_vistos;
        // Magnitude 27 marks a field that stands for a sub-page. It has no value to compare, so
        // the page behind it is queued instead.
        if (m->Magnitud_Campo(campo) == 27) {
          auto* sub = dynamic_cast<TConfigManager*>(m->Retorna_Val_Campo_Elemento(campo));
          ASSERT_NE(sub, nullptr) << seccion << " " << campo;
          EXPECT_TRUE(sub->PropsGotoParentOk());
          EXPECT_EQ(sub->GetPadre(), m);
          pendientes.push_back(sub);
          continue;
        }
        DString nombre;
        Nombre_Campo(campo, nombre);
        EXPECT_FALSE(nombre.IsEmpty()) << seccion << " " << campo;
        // A brace left in the name would mean that a language reference such as {G153} was not
        // replaced by its text.
        EXPECT_EQ(nombre.strchr('{'), -1) << seccion << " " << nombre.c_str();
        TValCampo v;
        EXPECT_TRUE(m->Retorna_Val_Campo_Global(campo, v, false, false)) << seccion << " " << nombre.c_str();
        VectorP<TValCampo> lista(0, 10, true);
        m->Get_Lista_Campo(nullptr, campo, lista);
        // What the page shows, written back as it is, shows the same.
        if (m->Campo_Global_Editable(campo)) {
          TValCampo escrito;
          // The value to write back is read with the third argument true. The comparison uses the
          // form read with false, both before and after.
          m->Retorna_Val_Campo_Global(campo, escrito, true, false);
          DString error;
          // The result is not checked, since a property may refuse the write as long as the text
          // it shows stays the same.
          m->Modifica_Campo_Global2(campo, escrito, error);
          TValCampo despues;
          m->Retorna_Val_Campo_Global(campo, despues, false, false);
          EXPECT_EQ(std::string(despues.texto.c_str()), v.texto.c_str()) << seccion << " " << nombre.c_str();
        }
      }
    }
    // Without this, a section that shows no fields would pass because the loop had nothing to
    // check.
    EXPECT_GT(campos_vistos, 0) << seccion;
  }
}

}  // namespace
