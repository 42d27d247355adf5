#include "engine/facade/open_file_name_quorv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "platform/message_box.h"
#include "tests/facade/tipos_fichero_prueba.h"

namespace {

using quorv_test::Con_Textos;

// The application's file page, answering in place: it keeps what the request showed and answers
// with the name and the filter it was told to (the preselected one unless told otherwise).
struct Pagina {
  static constexpr int32_t kPreseleccionado = -100;
  bool acepta = true;
  std::string elegido;
  int32_t filtro = kPreseleccionado;
  int32_t llamadas = 0;
  // What the request showed.
  std::string nombre, carpeta, extension, texto_filtros, carpetas_filtros, titulo;
  int32_t modo = -1;
  int32_t indice = -1;
  int32_t entero1 = 0, entero2 = 0;
  bool en_el_acto = false;
  bool solo_datos = false;
  std::vector<int32_t> ids;

  static int32_t Responde(void* usuario, TOpenFileNameQuorv& p) {
    auto* pg = static_cast<Pagina*>(usuario);
    ++pg->llamadas;
    pg->nombre = p.nombre.c_str();
    pg->carpeta = p.carpeta.c_str();
    pg->extension = p.extension_defecto.c_str();
    pg->texto_filtros = p.texto_filtros.c_str();
    pg->carpetas_filtros = p.carpetas_filtros.c_str();
    pg->titulo = p.titulo.c_str();
    pg->modo = p.modo;
    pg->indice = p.indice_filtro;
    pg->entero1 = p.entero1;
    pg->entero2 = p.entero2;
    pg->en_el_acto = p.respuesta_inmediata;
    pg->solo_datos = p.solo_carpetas_datos;
    pg->ids.clear();
    for (int32_t i = 0; i < p.filtros.Count(); ++i) pg->ids.push_back(p.filtros[i].subtipo);
    p.aceptado = pg->acepta;
    p.nombre = pg->elegido.c_str();
    if (pg->filtro != kPreseleccionado) p.indice_filtro = pg->filtro;
    return 0;
  }
};

class PeticionFichero : public quorv_test::AjustesTiposFichero {
 protected:
  void SetUp() override {
    AjustesTiposFichero::SetUp();
    TOpenFileNameQuorv::Set_Callback(&Pagina::Responde, &pagina);
  }
  void TearDown() override {
    TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
    AjustesTiposFichero::TearDown();
  }
  Pagina pagina;
};

TEST_F(PeticionFichero, ChosenNameGetsTheChosenFiltersExtension) {
  constexpr int32_t kSinTocar = 555;
  struct Caso {
    int32_t tipo;
    int32_t modo;
    char const* propuesto;
    // What the page shows.
    std::string nombre, carpeta, extension;
    int32_t indice;
    // What it answers, and what the caller gets.
    char const* elegido;
    int32_t filtro;
    std::string resultado;
    int32_t subtipo;
  };
  constexpr int32_t kPre = Pagina::kPreseleccionado;
  Caso const casos[] = {
      // Saving a track: the bare name, its folder, its extension as the default, GPX preselected.
      {0, 2, "\\a\\b\\trk.gpx", "trk", "\\a\\b", "gpx", 2, "\\a\\b\\x", kPre, "\\a\\b\\x.GPX", 10},
      // A chosen filter outside the list: the default extension, the subtype left alone.
      {0, 2, "\\a\\b\\trk.gpx", "trk", "\\a\\b", "gpx", 2, "\\a\\b\\x", 99, "\\a\\b\\x.gpx", kSinTocar},
      {0, 2, "\\a\\b\\trk.gpx", "trk", "\\a\\b", "gpx", 2, "\\a\\b\\x", -1, "\\a\\b\\x.gpx", kSinTocar},
      // A chosen name with an extension keeps it.
      {0, 2, "\\a\\b\\trk.gpx", "trk", "\\a\\b", "gpx", 2, "\\a\\b\\x.trk", kPre, "\\a\\b\\x.trk", 10},
      // Only one extension goes.
      {0, 4, "\\a\\v.1.igc", "v.1", "\\a", "igc", 1, "\\a\\v.1", kPre, "\\a\\v.1", 1},
      // Save as keeps the folder in the name; the second filter's first extension.
      {4, 3, "c:\\data\\points.wpt", "c:\\data\\points", "\\datos", "wpt", 0, "c:\\data\\other", 1,
       "c:\\data\\other.GPX", 705},
      // An extension no filter has stays in the name and the first filter is preselected.
      {4, 3, "c:\\data\\points.abc", "c:\\data\\points.abc", "\\datos", "abc", 0, "c:\\data\\p", kPre,
       "c:\\data\\p.WPT", 700},
      // Opening: the entry for every type gives no extension of its own, so the default one is added.
      {4, 0, "", "", "\\datos", "WPT", 0, "\\d\\w", kPre, "\\d\\w.WPT", -1},
      // "All files" adds no extension.
      {1, 0, "", "", "", "", 0, "\\d\\notes", 1, "\\d\\notes", 1000},
      // A kind without file types still asks, with no filters.
      {6, 0, "", "", "", "", 0, "\\d\\f.x", kPre, "\\d\\f.x", kSinTocar},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " mode " << c.modo << " " << c.propuesto << " -> "
                                    << c.elegido << " filter " << c.filtro);
    Vacia_Carpetas();
    pagina.elegido = c.elegido;
    pagina.filtro = c.filtro;
    TStringNomFitx nombre(c.propuesto);
    int32_t subtipo = kSinTocar;
    ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(c.tipo, nombre, c.modo, "Title", nullptr, &subtipo, 7, 8));
    EXPECT_EQ(pagina.nombre, c.nombre);
    EXPECT_EQ(pagina.carpeta, c.carpeta);
    EXPECT_EQ(pagina.extension, c.extension);
    EXPECT_EQ(pagina.indice, c.indice);
    EXPECT_EQ(pagina.modo, c.modo);
    EXPECT_EQ(std::string(nombre.c_str()), c.resultado);
    EXPECT_EQ(subtipo, c.subtipo);
  }
}

TEST_F(PeticionFichero, RequestCarriesTheKindsFiltersAndTheCallersFolder) {
  TConfig::Global().never_show_other_folders = true;
  pagina.acepta = false;
  TStringNomFitx nombre("");
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 0, "Open waypoints", nullptr, nullptr, 7, 8));
  EXPECT_EQ(pagina.ids, (std::vector<int32_t>{-1, 700, 705}));
  EXPECT_EQ(pagina.texto_filtros, Con_Textos("Waypoints (*.wpt,*.gpx)|*.WPT;*.GPX|{L0}|*.WPT|{E178}|*.GPX"));
  EXPECT_EQ(pagina.carpetas_filtros, "|\\datos|\\datos|");
  EXPECT_EQ(pagina.carpeta, "\\datos");
  EXPECT_EQ(pagina.titulo, "Open waypoints");
  EXPECT_TRUE(pagina.en_el_acto);
  EXPECT_TRUE(pagina.solo_datos);
  EXPECT_EQ(pagina.entero1, 7);
  EXPECT_EQ(pagina.entero2, 8);
  // The caller's start folder replaces the kind's.
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 0, "Open", "\\inicio", nullptr, 0, 0));
  EXPECT_EQ(pagina.carpeta, "\\inicio");
  TConfig::Global().never_show_other_folders = false;
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_FALSE(pagina.solo_datos);
}

TEST_F(PeticionFichero, PreselectedFilterAndItsFolder) {
  struct Caso {
    int32_t tipo;
    int32_t modo;
    char const* propuesto;
    // -1: none.
    int32_t preferido;
    char const* recordada;
    char const* inicio;
    int32_t indice;
    std::string carpeta;
    std::string nombre;
  };
  Caso const casos[] = {
      {5, 0, "", 803, "", nullptr, 3, "\\datos", ""},
      {5, 0, "", 9999, "", nullptr, 0, "\\datos", ""},
      // The preferred subtype wins over the name's extension.
      {4, 3, "a.gpx", 700, "", nullptr, 0, "\\datos", "a.gpx"},
      {4, 3, "a.gpx", -1, "", nullptr, 1, "\\datos", "a"},
      // The preselected filter's own folder (every maps folder) in place of the kind's (the first).
      {2, 3, "m.qdem", -1, "", nullptr, 2, "\\mapas1;\\mapas2", "m"},
      // ... but not in place of one the user or the caller chose.
      {2, 3, "m.qdem", -1, "\\elegida", nullptr, 2, "\\elegida", "m"},
      {2, 3, "m.qdem", -1, "", "\\inicio", 2, "\\inicio", "m"},
      {2, 2, "\\propia\\m.qdem", -1, "", nullptr, 2, "\\propia", "m"},
      // The kind of every format preselects what was chosen last time.
      {43, 0, "", -1, "", nullptr, 2, "\\mapas1;\\mapas2", ""},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(testing::Message() << "kind " << c.tipo << " " << c.propuesto << " preferred " << c.preferido);
    Vacia_Carpetas();
    Set_Last_Open_Folder(c.tipo, c.recordada);
    TOpenFileNameQuorv peticion;
    TStringNomFitx nombre(c.propuesto);
    peticion.Set_File_Kind(c.tipo, nombre, c.modo, "T", c.inicio, c.preferido >= 0 ? &c.preferido : nullptr);
    EXPECT_EQ(peticion.indice_filtro, c.indice);
    EXPECT_EQ(std::string(peticion.carpeta.c_str()), c.carpeta);
    EXPECT_EQ(std::string(peticion.nombre.c_str()), c.nombre);
  }
}

TEST_F(PeticionFichero, AcceptedChoiceIsRememberedForItsKind) {
  TConfig::Global().Last_Open_Format = 1;
  pagina.elegido = "\\x\\y\\f.rte";
  pagina.filtro = 3;
  TStringNomFitx nombre("");
  ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(43, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_EQ(pagina.indice, 1);
  EXPECT_EQ(static_cast<int32_t>(TConfig::Global().Last_Open_Format), 3);
  EXPECT_STREQ(Get_Last_Open_Folder(43).c_str(), "\\x\\y");
  EXPECT_STREQ(TConfig::Global().Recent[0].c_str(), "\\x\\y\\f.rte");
  // The next request of the kind starts there and preselects the same filter; another kind does not.
  pagina.acepta = false;
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(43, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_EQ(pagina.carpeta, "\\x\\y");
  EXPECT_EQ(pagina.indice, 3);
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(5, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_EQ(pagina.carpeta, "\\datos");
  // Other kinds leave the stored format alone; a file of the temporary folder is no recent file.
  pagina.acepta = true;
  pagina.elegido = "\\temporal\\t.rte";
  ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(5, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_EQ(static_cast<int32_t>(TConfig::Global().Last_Open_Format), 3);
  EXPECT_STREQ(TConfig::Global().Recent[0].c_str(), "\\x\\y\\f.rte");
  EXPECT_STREQ(Get_Last_Open_Folder(5).c_str(), "\\temporal");
}

TEST_F(PeticionFichero, RefusedAnswersLeaveTheNameAlone) {
  struct Caso {
    bool acepta;
    char const* elegido;
  };
  // Cancelled; accepted without a name; accepted with a folder in place of a file.
  for (Caso c : {Caso{false, "\\a\\x.wpt"}, Caso{true, ""}, Caso{true, "\\a\\b\\"}}) {
    pagina.acepta = c.acepta;
    pagina.elegido = c.elegido;
    TStringNomFitx nombre("c:\\data\\points.wpt");
    int32_t subtipo = 4;
    EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, &subtipo, 0, 0)) << c.elegido;
    EXPECT_STREQ(nombre.c_str(), "c:\\data\\points.wpt");
    EXPECT_EQ(subtipo, 4);
    EXPECT_STREQ(Get_Last_Open_Folder(4).c_str(), "");
  }
  EXPECT_EQ(pagina.llamadas, 3);
}

struct Cajas {
  int32_t veces = 0;
  std::string texto, titulo;
  static int Caja(void* u, std::string const& texto, std::string const& titulo, uint32_t /*estilo*/) {
    auto* c = static_cast<Cajas*>(u);
    ++c->veces;
    c->texto = texto;
    c->titulo = titulo;
    return plat::kIDOK;
  }
};

TEST_F(PeticionFichero, WithoutAFilePageNothingIsChosen) {
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
  Cajas cajas;
  plat::Set_Message_Box_Hook(&Cajas::Caja, &cajas);
  TStringNomFitx nombre("keep.wpt");
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(4, nombre, 3, "Save", nullptr, nullptr, 0, 0));
  EXPECT_EQ(cajas.veces, 0);
  // A kind without file types is reported.
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(6, nombre, 3, "Save", nullptr, nullptr, 0, 0));
  plat::Set_Message_Box_Hook(nullptr, nullptr);
  EXPECT_EQ(cajas.veces, 1);
  EXPECT_EQ(cajas.titulo, "Unknown extension ");
  EXPECT_STREQ(nombre.c_str(), "keep.wpt");
  EXPECT_EQ(pagina.llamadas, 0);
}

TEST(VectorComandas, DefaultMarkMovesAndSubmenusAreCopied) {
  TVectorComandas menu;
  menu.Anyade_Comanda(151, true, "Open", nullptr, nullptr, -1);
  menu.Anyade_Comanda(2000, true, nullptr, "p", "i.png", -1);
  menu.Anyade_Comanda(10, false, nullptr, nullptr, nullptr, 0);
  ASSERT_EQ(menu.Count(), 3);
  EXPECT_EQ(menu[0].comanda, 10);
  EXPECT_FALSE(menu[1].defecto);
  EXPECT_TRUE(menu[2].defecto);
  EXPECT_EQ(menu[2].param, "p");
  EXPECT_EQ(menu[1].nombre, "Open");

  menu.Anyade_Popup("More", new TVectorComandas, 7);
  ASSERT_EQ(menu.Count(), 4);
  EXPECT_EQ(menu[3].nombre, "More");
  EXPECT_NE(menu[3].submenu, nullptr);

  TItemComanda item(5);
  item.submenu = new TVectorComandas;
  item.submenu->Anyade_Comanda(6, false, nullptr, nullptr, nullptr, -1);
  TItemComanda copia(item);
  ASSERT_NE(copia.submenu, nullptr);
  EXPECT_NE(copia.submenu, item.submenu);
  EXPECT_EQ((*copia.submenu)[0].comanda, 6);
}

}  // namespace
