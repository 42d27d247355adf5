// The viewer's questions to the application and its answers, through a recording application: which
// request each question leaves pending, what each answer does, and the list and menu services of
// the application's pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/unidades.h"
#include "engine/geo/datum.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/elements/campo_registrado.h"
#include "engine/facade/config.h"
#include "engine/facade/config_manager.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/datos_subtipo.h"
#include "engine/facade/vector_comandas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/facade/arranque_motor.h"
#include "tests/geo/peer.h"
#include "tests/gps/dialogo_host_doble.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::string Interno(std::string ruta) {
  for (char& c : ruta) {
    if (c == '/') c = '\\';
  }
  return ruta;
}

// A viewer whose deletions, job loading, index loading and openings are recorded.
class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  bool Delete_Element(TElementoGPS* e) override {
    borrados.push_back(e);
    return true;
  }
  bool Load_Job(TStringNomFitx const& fichero, bool /*informar*/, TMonitorProc* /*monitor*/,
                bool /*preguntar_cerrar*/) override {
    trabajos.push_back(fichero.c_str());
    return true;
  }
  void Load_Map_Index(TMonitorProc* monitor, bool forzar) override {
    indices.push_back(monitor == nullptr && !forzar ? "index" : "index?");
  }
  TElementoGPS* Abre_Archivo(DString const& nombre, bool /*interactivo*/, TMonitorProc* /*monitor*/,
                             char const* /*opciones*/) override {
    abiertos.push_back(nombre.c_str());
    return abre_ok ? &elemento : nullptr;
  }

  std::vector<TElementoGPS*> borrados;
  std::vector<std::string> trabajos;
  std::vector<std::string> indices;
  std::vector<std::string> abiertos;
  bool abre_ok = true;
};

// Each callback records what it was called with and the pending request at that moment.
struct Aplicacion {
  VisorPrueba* visor = nullptr;
  std::vector<std::string> llamadas;
  std::vector<int32_t> pendiente_al_llamar;
  std::vector<std::string> cajas;
  TElementoGPS* ultimo_elemento = nullptr;
  int32_t respuesta_caja = 1;

  void Anota(std::string const& llamada) {
    llamadas.push_back(llamada);
    pendiente_al_llamar.push_back(visor->tipo_pendiente);
  }
};

int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t flags, int32_t /*extra*/) {
  auto* app = static_cast<Aplicacion*>(u);
  app->cajas.push_back(std::string(texto) + " #" + std::to_string(flags));
  return app->respuesta_caja;
}

std::vector<int32_t> Comandas(TVectorComandas const& menu) {
  std::vector<int32_t> ids;
  for (int32_t i = 0; i < menu.Count(); ++i) ids.push_back(menu[i].comanda);
  return ids;
}

class PeticionesVisor : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorPrueba>();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(documento_);
    documento_->visor = visor_.get();
    documento_->Set_MessageBox_Callback(&Caja, &app_);
    visor_->Set_Window(ventana_);
    app_.visor = visor_.get();
    Registra_Callbacks();
  }
  void TearDown() override {
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  void Registra_Callbacks() {
    VisorPrueba& v = *visor_;
    v.callback_properties = [](void* u, TElementoGPS* e, int32_t modo) {
      auto* app = static_cast<Aplicacion*>(u);
      app->ultimo_elemento = e;
      app->Anota("props " + std::to_string(modo));
      return 1;
    };
    v.callback_properties_user = &app_;
    v.callback_listas = [](void* u, TElementoGPS*, int32_t modo, TTipoObjetoGPS const* tipos,
                           EFlagsContextMenuElemGPS flags, char const* titulo) {
      std::string t = "lista " + std::to_string(modo) + " " + std::to_string(static_cast<int32_t>(flags));
      for (; tipos != nullptr && *tipos != TipoObj_Generico; ++tipos) t += " tipo " + std::to_string(*tipos);
      if (titulo != nullptr) t += " titulo";
      static_cast<Aplicacion*>(u)->Anota(t);
      return 1;
    };
    v.callback_listas_user = &app_;
    v.callback_file_open = [](void* u, TOpenFileNameQuorv& p) {
      static_cast<Aplicacion*>(u)->Anota(std::string("fichero ") + p.titulo.c_str() + " " +
                                         std::to_string(p.solo_carpetas_datos));
      return 1;
    };
    v.callback_file_open_user = &app_;
    v.callback_language_changed = [](void* u) { static_cast<Aplicacion*>(u)->Anota("idioma"); };
    v.callback_language_changed_user = &app_;
    v.callback_datos_modif = [](void* u, TElementoGPS*) { static_cast<Aplicacion*>(u)->Anota("modif"); };
    v.callback_datos_modif_user = &app_;
    v.callback_actu_screen = [](void* u) { static_cast<Aplicacion*>(u)->Anota("pantalla"); };
    v.callback_actu_screen_user = &app_;
  }

  TBaliza* Nueva_Baliza(TBalizasBase& lista) {
    auto* b = new TBaliza(&lista);
    b->posicion.Set_Position_Float(1.5f, 41.5f);
    lista.Insert_Waypoint(b, -1, false);
    return b;
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorPrueba> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  Aplicacion app_;
};

TEST_F(PeticionesVisor, ListAnswersFollowTheirRequest) {
  VisorPrueba& v = *visor_;
  // The lists ask with the pending request already set.
  v.Show_Waypoint_List();
  v.Show_Route_List();
  EXPECT_EQ(app_.llamadas, (std::vector<std::string>{"lista 131 8 tipo 2", "lista 131 8"}));
  EXPECT_EQ(app_.pendiente_al_llamar, (std::vector<int32_t>{1, 5}));

  TBaliza* baliza = Nueva_Baliza(documento_->Get_User_Waypoints());
  struct Caso {
    int32_t pendiente;
    bool con_baliza;
    int32_t queda;
  };
  // 1 waits for a waypoint; 5 is answered by anything; 37 stays until the next question.
  Caso const casos[] = {{1, false, 1}, {1, true, 0}, {5, false, 0}, {5, true, 0}, {37, true, 37}, {12, true, 0}};
  for (Caso const& c : casos) {
    v.tipo_pendiente = c.pendiente;
    v.EndLists(&documento_->balizas, 1, c.con_baliza ? baliza : nullptr);
    EXPECT_EQ(v.tipo_pendiente, c.queda) << c.pendiente << " " << c.con_baliza;
  }
}

TEST_F(PeticionesVisor, PropertiesAnswersOfNewWaypoints) {
  VisorPrueba& v = *visor_;
  TBalizas& usuario = documento_->Get_User_Waypoints();
  struct Caso {
    int32_t pendiente;
    int32_t resultado;
    bool borrada;
  };
  Caso const casos[] = {{3, 0, true}, {4, 0, true}, {3, 1, false}, {4, 1, false}, {13, 0, false}};
  for (Caso const& c : casos) {
    TBaliza* b = Nueva_Baliza(usuario);
    v.borrados.clear();
    usuario.flags &= ~TElementoGPS::kFlagGuardarSinPreguntar;
    v.tipo_pendiente = c.pendiente;
    v.EndProperties(b, c.resultado);
    EXPECT_EQ(v.borrados == std::vector<TElementoGPS*>{b}, c.borrada) << c.pendiente << " " << c.resultado;
    EXPECT_EQ(v.tipo_pendiente, 0);
    // An accepted waypoint at the live position marks its file to be written without a question.
    bool const marcado = (usuario.flags & TElementoGPS::kFlagGuardarSinPreguntar) != 0;
    EXPECT_EQ(marcado, c.pendiente == 3 && c.resultado == 1);
  }
  // Request 49 outlives a properties answer; the change of the element is told first.
  app_.llamadas.clear();
  v.tipo_pendiente = 49;
  v.EndProperties(nullptr, 1);
  EXPECT_EQ(v.tipo_pendiente, 49);
  EXPECT_EQ(app_.llamadas, std::vector<std::string>{"modif"});
}

TEST_F(PeticionesVisor, TextAnswers) {
  VisorPrueba& v = *visor_;
  TUnidades& unidades = Unidades_Engine();
  TEnumUnidades const antes = unidades.Unidad_Por_Defecto(1);
  unidades.Cambia_Default_Unit(1, unidades.Busca_Unidad("km"));
  struct Caso {
    char const* texto;
    int32_t resultado;
    float esperado;
  };
  // Counters start only from an accepted number of at least a metre.
  Caso const contadores[] = {{"0,5", 1, 500.0f}, {"0", 1, -1.0f}, {"abc", 1, -1.0f}, {"0,5", 0, -1.0f},
                             {"0.0005", 1, -1.0f}, {"2", 1, 2000.0f}};
  for (int32_t contador = 0; contador < 3; ++contador) {
    for (Caso const& c : contadores) {
      ASSERT_TRUE(documento_->flota.Set_Current_Mobile_Field(contador, -1.0f));
      v.tipo_pendiente = 23 + contador;
      v.EndInputText(c.resultado, c.texto);
      float valor = 0.0f;
      bool atras = false;
      ASSERT_TRUE(documento_->flota.Get_Trip_Counter(contador, valor, atras));
      EXPECT_NEAR(valor, c.esperado, 0.01) << contador << " " << c.texto << " " << c.resultado;
      EXPECT_EQ(v.tipo_pendiente, 0);
    }
  }
  unidades.Cambia_Default_Unit(1, antes);

  // The map turns by the typed degrees; a turn of more than 0.01 rad is track-up.
  TConfig& config = TConfig::Global();
  config.TrackUp_MovingMap = 0;
  v.tipo_pendiente = 28;
  v.EndInputText(1, "12,5");
  EXPECT_NEAR(v.idc.GetRotation(), 12.5 * 0.017453292, 1e-6);
  EXPECT_EQ(static_cast<int>(config.TrackUp_MovingMap), 1);
  v.idc.SetRotation(0.25f);
  v.tipo_pendiente = 28;
  v.EndInputText(1, "north");
  EXPECT_FLOAT_EQ(v.idc.GetRotation(), 0.25f);

  // The file pages' answers come through their own operation.
  for (int32_t pendiente : {9, 17, 19}) {
    v.tipo_pendiente = pendiente;
    v.EndInputText(1, "x");
    EXPECT_EQ(v.tipo_pendiente, pendiente);
  }

  // A new route in the data folder.
  int32_t const rutas = documento_->rutas.Count();
  v.tipo_pendiente = 39;
  v.EndInputText(1, "vuelta");
  ASSERT_EQ(documento_->rutas.Count(), rutas + 1);
  TElementoGPS* ruta = documento_->rutas.Get_Child(rutas);
  EXPECT_EQ(std::string(ruta->nom.nom_fitx_ext()), "vuelta.rte");
  EXPECT_EQ(ruta->flags & TElementoGPS::kFlagVacio, 0u);
  EXPECT_EQ(v.tipo_pendiente, 0);

  // The debug input is logged as typed.
  v.tipo_pendiente = 44;
  v.EndInputText(1, "probe-44");
  EXPECT_NE(quorv_test::Engine_Log_Text().find("Debug Input: probe-44"), std::string::npos);
}

TEST_F(PeticionesVisor, FoundPlaceBecomesAWaypointShownWithItsPage) {
  VisorPrueba& v = *visor_;
  TBalizas& usuario = documento_->Get_User_Waypoints();
  TGeoCode lugar;
  lugar.posicion.Set_Position_Float(1.52f, 42.5f);
  lugar.nombre_lugar = "Andorra la Vella";
  int32_t const antes = usuario.Numero();
  v.tipo_pendiente = 41;
  v.sujeto_pendiente = nullptr;
  v.EndAskGeoCode(1, lugar);
  ASSERT_EQ(usuario.Numero(), antes + 1);
  TBaliza const& nueva = usuario.Waypoint(antes);
  EXPECT_STREQ(nueva.nom.c_str(), "Andorra la Vella");
  double lon = 0.0;
  double lat = 0.0;
  nueva.posicion.Get_Position(lon, lat);
  EXPECT_NEAR(lat, 42.5, 1e-5);
  EXPECT_EQ(v.tipo_pendiente, 4);
  EXPECT_EQ(app_.llamadas.back(), "props 1");
  // The page is shown before the request is set.
  EXPECT_EQ(app_.pendiente_al_llamar.back(), 0);

  // On a route without a place name, an automatic "r" name.
  // The collection owns the route.
  auto* nueva_ruta = new TRuta(&documento_->rutas);
  documento_->rutas.Insert_Child(nueva_ruta, -1);
  TRuta& ruta = *nueva_ruta;
  TGeoCode sin_nombre;
  sin_nombre.posicion.Set_Position_Float(1.5f, 42.4f);
  v.tipo_pendiente = 41;
  v.sujeto_pendiente = &ruta;
  v.EndAskGeoCode(1, sin_nombre);
  ASSERT_EQ(ruta.Numero(), 1);
  EXPECT_EQ(std::string(ruta.Waypoint(0).nom.c_str()).substr(0, 1), "r");

  // Without an accepted answer nothing is made and the request ends.
  v.tipo_pendiente = 41;
  v.EndAskGeoCode(0, lugar);
  EXPECT_EQ(usuario.Numero(), antes + 1);
  EXPECT_EQ(v.tipo_pendiente, 0);
  v.tipo_pendiente = 14;
  v.EndAskGeoCode(0, lugar);
  EXPECT_EQ(v.tipo_pendiente, 0);
}

TEST_F(PeticionesVisor, ModifiedLayerSetIsSavedOrItsErrorShown) {
  VisorPrueba& v = *visor_;
  fs::path const carpeta = fs::path(quorv_test::TempDir()) / "capas";
  fs::create_directories(carpeta);
  struct Caso {
    std::string fichero;
    bool modificado;
    bool escrito;
    bool error;
  };
  Caso const casos[] = {{(carpeta / "a.qlayb").string(), true, true, false},
                        {(carpeta / "b.qlayb").string(), false, false, false},
                        {(carpeta / "no" / "c.qlayb").string(), true, false, true}};
  for (Caso const& c : casos) {
    TCapasPolilineasMain capas;
    capas.nom = Interno(c.fichero).c_str();
    if (c.modificado) capas.flags |= TElementoGPS::kFlagModificado;
    app_.cajas.clear();
    v.tipo_pendiente = 40;
    v.sujeto_pendiente = &capas;
    v.EndLists(nullptr, 1, nullptr);
    EXPECT_EQ(fs::exists(c.fichero), c.escrito) << c.fichero;
    EXPECT_EQ(app_.cajas.size(), c.error ? 1u : 0u);
    if (c.error && !app_.cajas.empty()) {
      EXPECT_NE(app_.cajas[0].find("#16"), std::string::npos);
    }
    EXPECT_EQ(v.tipo_pendiente, 0);
    EXPECT_EQ(v.sujeto_pendiente, nullptr);
  }
}

TEST_F(PeticionesVisor, MessageBoxAndRadioAnswersEndTheirRequest) {
  VisorPrueba& v = *visor_;
  v.pila_dialogos.Insert(new TVisor_QuorvGPS_Comun::TElemPilaDlgStats());
  v.tipo_pendiente = 12;
  v.EndMessageBox(6);
  EXPECT_EQ(v.tipo_pendiente, 0);
  EXPECT_EQ(v.pila_dialogos.Count(), 0);
  // "No" to a save question drops the element and leaves the next prompt its place.
  TBaliza* b = Nueva_Baliza(documento_->Get_User_Waypoints());
  v.tipo_pendiente = 18;
  v.sujeto_pendiente = b;
  v.EndMessageBox(7);
  EXPECT_EQ(v.borrados, std::vector<TElementoGPS*>{b});
  // A radio answer that is not accepted does nothing but end the request.
  v.tipo_pendiente = 48;
  v.EndAskRadio(0, 2);
  EXPECT_EQ(v.tipo_pendiente, 0);
}

TEST_F(PeticionesVisor, OptionsApplyActsOnlyOnWhatChanged) {
  VisorPrueba& v = *visor_;
  TConfig& config = TConfig::Global();
  v.gestor_opciones = std::make_unique<TElementoGPS>(TipoObj_Generico, nullptr);

  // Only the advanced level: the menus are rebuilt, nothing else happens.
  v.opciones_antes = TVisor_QuorvGPSPocket::Take_Options_Snapshot(documento_);
  config.Advanced_Level = config.Advanced_Level + 1;
  app_.llamadas.clear();
  v.tipo_pendiente = 2;
  v.EndProperties(v.gestor_opciones.get(), 1);
  EXPECT_EQ(app_.llamadas, std::vector<std::string>{"modif"});
  EXPECT_TRUE(v.indices.empty());
  EXPECT_TRUE(v.RefreshMenu());
  EXPECT_FALSE(v.RefreshMenu());
  EXPECT_EQ(v.tipo_pendiente, 0);

  // The window mode asks for a new screen layout; a maps folder change loads the index again.
  v.opciones_antes = TVisor_QuorvGPSPocket::Take_Options_Snapshot(documento_);
  config.WindowsMaximizeMode = config.WindowsMaximizeMode + 1;
  config.Maps2.SetValorStr(Interno(quorv_test::TempDir() + "/otros_mapas").c_str(), true);
  app_.llamadas.clear();
  v.indice_mapas_cargado = true;
  v.tipo_pendiente = 2;
  v.EndProperties(v.gestor_opciones.get(), 1);
  EXPECT_EQ(app_.llamadas, (std::vector<std::string>{"modif", "pantalla"}));
  EXPECT_EQ(v.indices, std::vector<std::string>{"index"});
  EXPECT_FALSE(v.indice_mapas_cargado);
  EXPECT_FALSE(v.RefreshMenu());

  // An element that is not of the tree, or another request, applies nothing.
  config.WindowsMaximizeMode = config.WindowsMaximizeMode + 1;
  TElementoGPS ajeno(TipoObj_Generico, nullptr);
  for (int32_t pendiente : {2, 13}) {
    app_.llamadas.clear();
    v.tipo_pendiente = pendiente;
    v.EndProperties(pendiente == 2 ? &ajeno : v.gestor_opciones.get(), 1);
    EXPECT_EQ(app_.llamadas, std::vector<std::string>{"modif"});
  }
}

TEST_F(PeticionesVisor, OptionsTreeAndItsSections) {
  VisorPrueba& v = *visor_;
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      quorv_test::TempDir() + "/options.qxml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConfigManager name=\"Root\">"
      "<TConfigManager name=\"Receiver\" id=\"GPS\"><Property name=\"p\" type=\"4\"/></TConfigManager>"
      "<TConfigManager name=\"Sound\" id=\"audio\"/></TConfigManager>\n"));
  struct Caso {
    int32_t comanda;
    char const* seccion;
    char const* nombre;  // the page's name; null: no page
    char const* error;
  };
  std::string const titulo = TIdiomaDefGPS::Texto('E', 1).c_str();
  Caso const casos[] = {
      {1514, nullptr, titulo.c_str(), ""},
      {1013, "", "Receiver", ""},
      {1013, nullptr, "Receiver", ""},
      {187, "audio", "Sound", ""},
      {501, "", "Root", ""},
      {187, "brightness", nullptr, "Section brightness not found in options.qxml"},
      {187, "GP", nullptr, "Section GP not found in options.qxml"},
  };
  for (Caso const& c : casos) {
    v.tipo_pendiente = 0;
    DString error;
    TConfigManager* pagina = v.GetConfigManager(error, c.comanda, c.seccion);
    EXPECT_STREQ(error.c_str(), c.error) << c.comanda;
    if (c.nombre == nullptr) {
      EXPECT_EQ(pagina, nullptr);
      EXPECT_EQ(v.gestor_opciones, nullptr);
      EXPECT_EQ(v.tipo_pendiente, 0);
      continue;
    }
    ASSERT_NE(pagina, nullptr) << c.comanda;
    DString nombre;
    pagina->Nom__Elemento(nombre);
    EXPECT_STREQ(nombre.c_str(), c.nombre);
    EXPECT_EQ(v.tipo_pendiente, 2);
    // A section stands as a page of its own; the tree the viewer keeps still holds it.
    ASSERT_NE(v.gestor_opciones, nullptr);
    EXPECT_TRUE(v.gestor_opciones->Busca_Elemento_GPS(*pagina));
    if (pagina != v.gestor_opciones.get()) {
      EXPECT_EQ(pagina->GetPadre(), nullptr);
      EXPECT_FALSE(pagina->up_ok);
    }
  }
  // The language tree is the one choice, bound to the viewer.
  DString error;
  TConfigManager* idioma = v.GetConfigManager(error, 1514, "");
  ASSERT_NE(idioma, nullptr);
  EXPECT_EQ(idioma->propiedades.Count(), 1);
  EXPECT_EQ(idioma->elemento_ligado, &v.elemento);

  // The page shown answers with the settings as they were when it was built.
  TConfig& config = TConfig::Global();
  TConfigManager* gps = v.GetConfigManager(error, 1013, "");
  ASSERT_NE(gps, nullptr);
  config.Advanced_Level = config.Advanced_Level + 1;
  v.EndProperties(gps, 1);
  EXPECT_TRUE(v.RefreshMenu());
  EXPECT_EQ(v.tipo_pendiente, 0);

  // A file that cannot be read: its reader's text, and no tree.
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/options.qxml", "<TConfigManager name="));
  error = "";
  EXPECT_EQ(v.GetConfigManager(error, 1013, ""), nullptr);
  EXPECT_NE(error.c_str()[0], 0);
  EXPECT_EQ(v.gestor_opciones, nullptr);
  std::remove((quorv_test::TempDir() + "/options.qxml").c_str());
  error = "";
  EXPECT_EQ(v.GetConfigManager(error, 1013, ""), nullptr);
  EXPECT_NE(error.c_str()[0], 0);
  // The language tree needs no file.
  EXPECT_NE(v.GetConfigManager(error, 1514, nullptr), nullptr);
}

TEST_F(PeticionesVisor, LanguageChoiceAndChange) {
  VisorPrueba& v = *visor_;
  TConfig& config = TConfig::Global();
  int32_t const idioma = TIdiomaDefGPS::Global().Idioma_Seleccionado();
  // A language the file does not hold is reported; the texts and the later steps stay.
  app_.llamadas.clear();
  EXPECT_FALSE(v.Change_Language(999));
  EXPECT_EQ(TIdiomaDefGPS::Global().Idioma_Seleccionado(), idioma);
  EXPECT_TRUE(app_.llamadas.empty());
  ASSERT_EQ(app_.cajas.size(), 1u);
  EXPECT_NE(app_.cajas[0].find("999"), std::string::npos);
  EXPECT_TRUE(v.indices.empty());

  // A selectable one runs the steps in order.
  EXPECT_TRUE(v.Change_Language(idioma));
  EXPECT_EQ(app_.llamadas, (std::vector<std::string>{"modif", "idioma"}));
  EXPECT_EQ(v.indices, std::vector<std::string>{"index"});

  // The first-start language question: no more asking, and the second start step again.
  v.gestor_opciones = std::make_unique<TElementoGPS>(TipoObj_Generico, nullptr);
  v.opciones_antes = TVisor_QuorvGPSPocket::Take_Options_Snapshot(documento_);
  config.Preguntar_Idiomas_Inicio = true;
  ASSERT_EQ(v.thread_start.load(), nullptr);
  v.tipo_pendiente = 36;
  v.EndProperties(v.gestor_opciones.get(), 1);
  EXPECT_FALSE(config.Preguntar_Idiomas_Inicio);
  EXPECT_NE(v.thread_start.load(), nullptr);
}

TEST_F(PeticionesVisor, FileOpenRequest) {
  VisorPrueba& v = *visor_;
  // A given name opens at once, without a question.
  EXPECT_EQ(v.Ask_File_Open(3, "pista.igc", nullptr), 1);
  v.abre_ok = false;
  EXPECT_EQ(v.Ask_File_Open(3, "otra.igc", nullptr), 0);
  EXPECT_EQ(v.abiertos, (std::vector<std::string>{"pista.igc", "otra.igc"}));
  EXPECT_TRUE(app_.llamadas.empty());
  // Otherwise the page is asked for, with the folder restriction of the settings; pending 9 after.
  TConfig::Global().never_show_other_folders = true;
  EXPECT_EQ(v.Ask_File_Open(3, nullptr, nullptr), 0);
  ASSERT_EQ(app_.llamadas.size(), 1u);
  EXPECT_EQ(app_.llamadas[0], std::string("fichero ") + TIdiomaDefGPS::Texto('H', 138).c_str() + " 1");
  EXPECT_EQ(app_.pendiente_al_llamar[0], 0);
  EXPECT_EQ(v.tipo_pendiente, 9);
  // Without the callback nothing is asked and the request stays as it was.
  v.callback_file_open = nullptr;
  v.tipo_pendiente = 5;
  EXPECT_EQ(v.Ask_File_Open(3, "", "Title"), 0);
  EXPECT_EQ(v.tipo_pendiente, 5);
  TConfig::Global().never_show_other_folders = false;
}

TEST(TiposFichero, AllTypesEntryAndExtensionSearch) {
  struct Caso {
    std::vector<std::vector<std::string>> tipos;
    std::string nombre;
    std::string filtro;
    int32_t cuenta;
  };
  std::string const largo = TIdiomaDefGPS::Texto('E', 299).c_str();
  ASSERT_FALSE(largo.empty());
  Caso const casos[] = {
      {{{"ABC"}}, "All", "old|*.x|", 1},
      {{{"ABC"}, {"def"}}, "All", "All (*.abc,*.def)|*.ABC;*.def|old|*.x|", 3},
      {{{"ABCDEFGH", "IJKLMNOP"}, {"QRSTUVWX", "YZ"}}, "All", largo + "|*.ABCDEFGH;*.IJKLMNOP;*.QRSTUVWX;*.YZ|old|*.x|",
       3},
  };
  for (Caso const& c : casos) {
    TVecDatosSubtipo lista;
    for (size_t i = 0; i < c.tipos.size(); ++i) {
      auto* t = new TDatosSubtipo(static_cast<int32_t>(i + 1));
      for (std::string const& e : c.tipos[i]) {
        DString const patron(e.c_str());
        t->Add(&patron);
      }
      lista.Insert(t);
    }
    DString filtro("old|*.x|");
    lista.Insert_All_Types(c.nombre.c_str(), filtro, "\\carpeta");
    EXPECT_EQ(lista.Count(), c.cuenta);
    if (c.cuenta == 1) {
      EXPECT_STREQ(filtro.c_str(), "old|*.x|");
      continue;
    }
    // The old filter text follows the new entry.
    EXPECT_EQ(std::string(filtro.c_str()), c.filtro);
    EXPECT_EQ(lista[0].subtipo, -1);
    EXPECT_STREQ(lista[0].carpeta.c_str(), "\\carpeta");
    ASSERT_EQ(lista[0].Count(), 1);
    EXPECT_TRUE(lista[0][0].IsEmpty());
    EXPECT_EQ(lista.Find_Subtipo(2), 2);
  }
  // A name without extension finds nothing, even beside an empty pattern.
  TVecDatosSubtipo lista;
  auto* vacio = new TDatosSubtipo(-1);
  DString const nada;
  vacio->Add(&nada);
  lista.Insert(vacio);
  EXPECT_EQ(lista.Find_By_Extension(TStringNomFitx("sinext")), -1);
  EXPECT_EQ(lista.Find_By_Extension(TStringNomFitx("a.")), -1);
}

TEST(TiposFichero, LastFolderIsKeptPerKind) {
  EXPECT_STREQ(Get_Last_Open_Folder(7).c_str(), "");
  Set_Last_Open_Folder(7, "\\datos\\pistas");
  EXPECT_STREQ(Get_Last_Open_Folder(7).c_str(), "\\datos\\pistas");
  EXPECT_STREQ(Get_Last_Open_Folder(8).c_str(), "");
  // Kinds outside the table have none and store nothing.
  Set_Last_Open_Folder(60, "\\x");
  Set_Last_Open_Folder(-1, "\\x");
  EXPECT_STREQ(Get_Last_Open_Folder(60).c_str(), "");
  EXPECT_STREQ(Get_Last_Open_Folder(-1).c_str(), "");
  Set_Last_Open_Folder(7, "");
}

TEST(TiposFichero, ChosenFolderStartsTheNextRequestOfItsKindOnly) {
  struct Pagina {
    std::vector<std::string> carpetas;
    std::string elegido;
  } pagina;
  TOpenFileNameQuorv::Set_Callback(
      [](void* u, TOpenFileNameQuorv& p) {
        auto* pg = static_cast<Pagina*>(u);
        pg->carpetas.push_back(p.carpeta.c_str());
        p.aceptado = !pg->elegido.empty();
        p.nombre = pg->elegido.c_str();
        return 0;
      },
      &pagina);
  TStringNomFitx nombre("");
  pagina.elegido = "c:\\datos\\vuelos\\a.igc";
  ASSERT_TRUE(TOpenFileNameQuorv::Ask_Host(21, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  // Cancelled requests store nothing.
  pagina.elegido = "";
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(21, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  EXPECT_FALSE(TOpenFileNameQuorv::Ask_Host(22, nombre, 0, "Open", nullptr, nullptr, 0, 0));
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
  ASSERT_EQ(pagina.carpetas.size(), 3u);
  EXPECT_EQ(pagina.carpetas[0], "");
  EXPECT_EQ(pagina.carpetas[1].rfind("c:\\datos\\vuelos", 0), 0u) << pagina.carpetas[1];
  EXPECT_EQ(pagina.carpetas[2], "");
  Set_Last_Open_Folder(21, "");
}

TEST_F(PeticionesVisor, DataManagerColumnsListsAndMenus) {
  VisorPrueba& v = *visor_;
  struct Columnas {
    int32_t tipo;
    std::vector<int32_t> campos;
  };
  Columnas const columnas[] = {{0, {802, 805, 826}}, {1, {133, 109, 116}}, {2, {701, 702, 707}},
                               {3, {1201, 1202}},   {4, {605, 904, 607}},  {5, {}}};
  for (Columnas const& c : columnas) {
    TCampos campos;
    DString titulo;
    v.Get_Lista_Elems_Campos(c.tipo, campos, titulo);
    std::vector<int32_t> vistos;
    for (int32_t i = 0; i < campos.Count(); ++i) vistos.push_back(campos[i].campo);
    EXPECT_EQ(vistos, c.campos) << c.tipo;
    EXPECT_EQ(std::string(titulo.c_str()).find('&'), std::string::npos);
  }
  DString titulo;
  TCampos campos;
  v.Get_Lista_Elems_Campos(4, campos, titulo);
  EXPECT_STREQ(titulo.c_str(), TIdiomaDefGPS::Texto('R', 84).c_str());

  // The user's waypoints are listed and marked as listed.
  TBaliza* b = Nueva_Baliza(documento_->Get_User_Waypoints());
  VectorP<TElementoGPS> lista(0, 10, false);
  v.Get_Lista_Elems(2, lista);
  ASSERT_EQ(lista.Count(), documento_->Get_User_Waypoints().Numero());
  EXPECT_NE(b->flags & TVisor_QuorvGPSPocket::kFlagListado, 0u);

  // Context menus in the order of their kind.
  TVectorComandas menu;
  v.Get_Context_Menu_List(2, nullptr, menu);
  EXPECT_EQ(Comandas(menu), (std::vector<int32_t>{402, 408, 10, 10, 406, 407, 403}));
  TVectorComandas con_baliza;
  v.Get_Context_Menu_List(2, b, con_baliza);
  std::vector<int32_t> ids = Comandas(con_baliza);
  ASSERT_GE(ids.size(), 8u);
  EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 3), (std::vector<int32_t>{402, 408, 10}));
  EXPECT_EQ(std::vector<int32_t>(ids.end() - 4, ids.end()), (std::vector<int32_t>{10, 406, 407, 403}));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 123), 1);
  TVectorComandas mapas;
  v.Get_Context_Menu_List(0, b, mapas);
  EXPECT_EQ(Comandas(mapas), std::vector<int32_t>{343});
  TVectorComandas rutas;
  v.Get_Context_Menu_List(3, nullptr, rutas);
  EXPECT_EQ(Comandas(rutas), (std::vector<int32_t>{803, 801, 10, 123}));
  TVectorComandas tracks;
  v.Get_Context_Menu_List(1, nullptr, tracks);
  EXPECT_EQ(Comandas(tracks), (std::vector<int32_t>{709, 701}));
}

TEST_F(PeticionesVisor, DataFieldBoxMenu) {
  VisorPrueba& v = *visor_;
  ASSERT_NE(Magnitud_Campo(65), 0);
  TVectorComandas menu;
  v.GetContextMenuPolivData(menu, 65);
  EXPECT_EQ(Comandas(menu), (std::vector<int32_t>{2464, 230, 234, 10, 240, 238, 2466, 2516}));
  EXPECT_STREQ(menu[2].param.c_str(), "65");
  EXPECT_STREQ(menu[1].nombre.c_str(), TIdiomaDefGPS::Texto('H', 165).c_str());
  // A field without an alarm, and the sending entry when its configuration is done.
  TEnumCampo sin_magnitud = -1;
  for (TEnumCampo c = 1; c < 400 && sin_magnitud < 0; ++c) {
    if (Magnitud_Campo(c) == 0) sin_magnitud = c;
  }
  ASSERT_GT(sin_magnitud, 0);
  TConfig::Global().GPRS_Sending_Config_Ok = true;
  TVectorComandas otro;
  v.GetContextMenuPolivData(otro, sin_magnitud);
  TConfig::Global().GPRS_Sending_Config_Ok = false;
  std::vector<int32_t> const ids = Comandas(otro);
  EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 6), (std::vector<int32_t>{2464, 230, 10, 240, 10, 247}));
}

TEST_F(PeticionesVisor, Demonstrations) {
  VisorPrueba& v = *visor_;
  v.Announce_Demo(true);
  EXPECT_EQ(v.tipo_pendiente, 26);
  ASSERT_FALSE(app_.cajas.empty());
  EXPECT_EQ(app_.cajas.back(), "Now a On-Road demo will start, using the demo map of Castellon #4096");
  // Without the close-page callback the answer starts nothing.
  v.EndMessageBox(1);
  EXPECT_TRUE(v.trabajos.empty());
  EXPECT_EQ(v.tipo_pendiente, 0);

  std::vector<int32_t> paginas;
  v.callback_close_page = [](void* u, int32_t p) { static_cast<std::vector<int32_t>*>(u)->push_back(p); };
  v.callback_close_page_user = &paginas;
  fs::path const carpeta = fs::path(quorv_test::TempDir()) / "maps" / "On-Road";
  fs::create_directories(carpeta);
  std::ofstream(carpeta / "prof.qjt") << "job\n";
  v.Announce_Demo(true);
  v.EndMessageBox(1);
  ASSERT_EQ(v.trabajos.size(), 1u);
  EXPECT_NE(v.trabajos[0].find("On-Road\\prof.qjt"), std::string::npos);
  EXPECT_EQ(paginas, std::vector<int32_t>{1});
  // The off-road folder is not there: the missing job is told and nothing loads.
  app_.cajas.clear();
  v.Announce_Demo(false);
  EXPECT_EQ(v.tipo_pendiente, 33);
  v.EndMessageBox(1);
  EXPECT_EQ(v.trabajos.size(), 1u);
  ASSERT_EQ(app_.cajas.size(), 2u);
  EXPECT_NE(app_.cajas[1].find("Off-Road"), std::string::npos);
  // Another answer is no start.
  v.tipo_pendiente = 12;
  v.Start_Demo();
  EXPECT_EQ(v.trabajos.size(), 1u);

  // The routing test without a map.
  app_.cajas.clear();
  v.Routing_Speed_Test();
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"PULSA SIGUIENTE PARA EMPEZAR EL TEST #0", "NO HAY NING?N MAPA!! #0",
                                                   "TEST FINALIZADO, RESULTADOS EN DAREDEDA!! #0"}));
}

}  // namespace

namespace {

TEST_F(PeticionesVisor, DeviceDownloadsOfWaypointsAndRoutes) {
  VisorPrueba& v = *visor_;
  quorv_test::DialogoHostDoble host;
  quorv_test::ProtocoloDoble& doble = quorv_test::Doble();
  doble.operation = quorv_test::Fin::kBien;
  TBalizas& usuario = documento_->Get_User_Waypoints();
  Nueva_Baliza(usuario);
  std::string const nombre = usuario.nom.c_str();

  // A failed transfer keeps the user's waypoints and their name, and adds no route.
  doble.operation = quorv_test::Fin::kErrorPr;
  doble.waypoints_sent = 3;
  doble.routes_sent = 2;
  v.Download_GPS_Waypoints();
  EXPECT_EQ(usuario.Numero(), 1);
  EXPECT_EQ(std::string(usuario.nom.c_str()), nombre);
  int32_t const rutas = documento_->rutas.Count();
  v.Download_GPS_Routes();
  EXPECT_EQ(documento_->rutas.Count(), rutas);

  // Successful ones: the file takes the received waypoints and a numbered name.
  doble.operation = quorv_test::Fin::kBien;
  std::string const base = std::string(TIdiomaDefGPS::Texto('L', 11).c_str()) + " ";
  v.Download_GPS_Waypoints();
  EXPECT_EQ(usuario.Numero(), 3);
  std::string const primero = usuario.nom.c_str();
  ASSERT_EQ(primero.rfind(base, 0), 0u) << primero;
  int const n = std::stoi(primero.substr(base.size()));
  doble.waypoints_sent = 1;
  v.Download_GPS_Waypoints();
  EXPECT_EQ(usuario.Numero(), 1);
  EXPECT_EQ(std::string(usuario.nom.c_str()), base + std::to_string(n + 1));
  EXPECT_NE(usuario.flags & TElementoGPS::kFlagVacio, 0u);
  v.Download_GPS_Routes();
  ASSERT_EQ(documento_->rutas.Count(), rutas + 2);
  EXPECT_NE(documento_->rutas.Get_Child(rutas)->flags & TElementoGPS::kFlagModificado, 0u);

  // While an element is edited the routes are not asked for at all.
  doble.Reset_Calls();
  v.estado = TVisor_QuorvGPS_Comun::kEstadoEditando;
  v.Download_GPS_Routes();
  EXPECT_EQ(documento_->rutas.Count(), rutas + 2);
  EXPECT_TRUE(doble.Calls().empty());
  v.estado = TVisor_QuorvGPS_Comun::kEstadoNinguno;
  doble.waypoints_sent = 0;
  doble.routes_sent = 0;
}

}  // namespace

namespace {

// A datum change on the options page converts the loaded waypoints: the stored position moves as
// PROJ's cs2cs moves it between the same two datums.
TEST_F(PeticionesVisor, DatumChangeConvertsLoadedElementsAgainstCs2cs) {
  VisorPrueba& v = *visor_;
  TConfig& config = TConfig::Global();
  TListaDatums& datums = Datums_Engine();
  int const ed50 = datums.Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  int32_t const antes = config.Datum;
  ASSERT_NE(antes, ed50);
  TDatum const& desde = datums.Datum(antes);
  TDatum const& hacia = datums.Datum(ed50);
  TBaliza* b = Nueva_Baliza(documento_->Get_User_Waypoints());
  b->posicion.Set_Position_Float(2.0f, 41.5f);
  double lon0 = 0.0;
  double lat0 = 0.0;
  b->posicion.Get_Position(lon0, lat0);

  v.gestor_opciones = std::make_unique<TElementoGPS>(TipoObj_Generico, nullptr);
  v.opciones_antes = TVisor_QuorvGPSPocket::Take_Options_Snapshot(documento_);
  config.Datum = ed50;
  v.tipo_pendiente = 2;
  v.EndProperties(v.gestor_opciones.get(), 1);
  config.Datum = antes;

  char args[320];
  std::snprintf(args, sizeof args,
                "-f %%.9f +proj=longlat +a=%.4f +rf=%.9f +towgs84=%.3f,%.3f,%.3f +to +proj=longlat +a=%.4f +rf=%.9f "
                "+towgs84=%.3f,%.3f,%.3f",
                desde.a, desde.inv_f, desde.dx, desde.dy, desde.dz, hacia.a, hacia.inv_f, hacia.dx, hacia.dy, hacia.dz);
  char entrada[96];
  std::snprintf(entrada, sizeof entrada, "%.10f %.10f\n", lon0, lat0);
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPeer("cs2cs", args, entrada, salida, "proj-bin"));
  double lon = 0.0;
  double lat = 0.0;
  ASSERT_EQ(std::sscanf(salida.c_str(), "%lf %lf", &lon, &lat), 2) << salida;
  double lon1 = 0.0;
  double lat1 = 0.0;
  b->posicion.Get_Position(lon1, lat1);
  EXPECT_NEAR(lat1, lat, 2e-6);
  EXPECT_NEAR(lon1, lon, 2e-6);
  // The shift is real: about a hundred metres.
  EXPECT_GT(std::hypot(lat1 - lat0, lon1 - lon0), 5e-4);
}

}  // namespace

namespace {

constexpr double kDia1 = 1714564800.0;  // 2024-05-01 12:00:00 UTC
constexpr double kDia = 86400.0;

// A received track: `n` points from `inicio`, 10 s and about 800 m apart; `pausa` seconds more before
// point `tras` (0: none), which opens a segment.
TVolGPS* Recibido(double inicio, int n, int tras = 0, double pausa = 0.0) {
  auto* t = new TVolGPS(nullptr);
  double tiempo = inicio;
  int paso = 0;
  for (int k = 0; k < n; ++k) {
    // Moving on at the same speed through the pause: nothing of it looks like standing still.
    if (k == tras && tras > 0) {
      tiempo += pausa;
      paso += static_cast<int>(pausa / 10.0);
    }
    TPuntVol& p = t->puntos.New_Item();
    p.posicion.Set_Position_Float(static_cast<float>(1.5 + 0.01 * paso++), 42.5f);
    p.posicion.altitud = 100.0f;
    p.tiempo = tiempo;
    // The receiver opens a segment after a pause.
    if (k == tras && tras > 0) p.flags = static_cast<uint8_t>(p.flags & ~TPuntVol::kUnido);
    tiempo += 10.0;
  }
  t->Recalculate(true);
  return t;
}

// Five minutes standing still at each end of 100 points of movement.
TVolGPS* Recibido_Con_Paradas(double inicio) {
  auto* t = new TVolGPS(nullptr);
  int k = 0;
  auto punto = [&](int paso) {
    TPuntVol& p = t->puntos.New_Item();
    p.posicion.Set_Position_Float(static_cast<float>(1.5 + 0.0001 * paso), 42.5f);
    p.posicion.altitud = 100.0f;
    p.tiempo = inicio + k++;
  };
  for (int s = 0; s < 300; ++s) punto(0);
  for (int s = 1; s <= 100; ++s) punto(s);
  for (int s = 0; s < 300; ++s) punto(100);
  t->Recalculate(true);
  return t;
}

class DescargaTracks : public PeticionesVisor {
 protected:
  // Downloads what `envia` builds; the names of the tracks the collection gained, in order.
  std::vector<std::string> Descarga(std::function<void(TListaVolGPS&)> envia) {
    quorv_test::DialogoHostDoble host;
    quorv_test::ProtocoloDoble& doble = quorv_test::Doble();
    doble.tracks_sent = std::move(envia);
    int32_t const antes = documento_->tracks.Count();
    app_.cajas.clear();
    visor_->Download_GPS_Tracks();
    doble.tracks_sent = nullptr;
    EXPECT_TRUE(visor_->tracks_descargados.Count() == 0);
    std::vector<std::string> nombres;
    for (int32_t i = antes; i < documento_->tracks.Count(); ++i) {
      nombres.push_back(documento_->tracks.Get_Child(i)->nom.c_str());
    }
    return nombres;
  }
  TVolGPS* Track(std::string const& nombre) {
    return static_cast<TVolGPS*>(documento_->tracks.Get_Child(documento_->tracks.Find_By_Name(nombre.c_str())));
  }
  static std::string Caja_Vuelos(int32_t linea, int32_t flags) {
    return std::string(TIdiomaDefGPS::Texto('I', linea).c_str()) + " #" + std::to_string(flags);
  }
  void TearDown() override {
    quorv_test::Doble().operation = quorv_test::Fin::kBien;
    PeticionesVisor::TearDown();
  }
};

TEST_F(DescargaTracks, NamesByDateAndTakenNames) {
  app_.respuesta_caja = 6;
  // The working list runs from the last track to the first: of two tracks of one day the later is 1.
  std::vector<std::string> nombres = Descarga([](TListaVolGPS& l) {
    l.Insert(Recibido(kDia1, 5));
    l.Insert(Recibido(kDia1 + 3 * 3600, 5));
    l.Insert(Recibido(kDia1 + kDia, 5));
  });
  EXPECT_EQ(nombres, (std::vector<std::string>{"2024-05-02-QGP-xYYY-01.TRK", "2024-05-01-QGP-xYYY-01.TRK",
                                               "2024-05-01-QGP-xYYY-02.TRK"}));
  EXPECT_TRUE(app_.cajas.empty());
  // Three of one day never share a name, also with names of the collection in the way.
  nombres = Descarga([](TListaVolGPS& l) {
    for (int i = 0; i < 3; ++i) l.Insert(Recibido(kDia1 + i * 3600, 5));
  });
  EXPECT_EQ(nombres, (std::vector<std::string>{"2024-05-01-QGP-xYYY-03.TRK", "2024-05-01-QGP-xYYY-04.TRK",
                                               "2024-05-01-QGP-xYYY-05.TRK"}));

  // A file of the data folder takes its name; with every number to 98 taken the track keeps 98.
  std::string carpeta = TConfig::Global().Get_Data_Folder().c_str();
  std::replace(carpeta.begin(), carpeta.end(), '\\', '/');
  fs::path const datos(carpeta);
  fs::create_directories(datos);
  ASSERT_TRUE(quorv_test::WriteFileBytes((datos / "2024-05-03-QGP-xYYY-01.TRK").string(), "x"));
  for (int i = 1; i <= 98; ++i) {
    char nombre[64];
    std::snprintf(nombre, sizeof nombre, "2024-05-04-QGP-xYYY-%02d.TRK", i);
    ASSERT_TRUE(quorv_test::WriteFileBytes((datos / nombre).string(), "x"));
  }
  nombres = Descarga([](TListaVolGPS& l) {
    l.Insert(Recibido(kDia1 + 3 * kDia, 5));
    l.Insert(Recibido(kDia1 + 2 * kDia, 5));
  });
  EXPECT_EQ(nombres, (std::vector<std::string>{"2024-05-03-QGP-xYYY-02.TRK", "2024-05-04-QGP-xYYY-98.TRK"}));
  for (auto const& e : fs::directory_iterator(datos)) {
    if (e.path().filename().string().rfind("2024-05-0", 0) == 0) fs::remove(e.path());
  }
}

TEST_F(DescargaTracks, PausesTrimmingAndWhatIsDropped) {
  // A gap between the last two points is no pause: not asked.
  app_.respuesta_caja = 7;
  std::vector<std::string> nombres = Descarga([](TListaVolGPS& l) { l.Insert(Recibido(kDia1 + 10 * kDia, 5, 4, 601.0)); });
  EXPECT_EQ(nombres.size(), 1u);
  EXPECT_EQ(std::count(app_.cajas.begin(), app_.cajas.end(), Caja_Vuelos(53, 4)), 0);
  app_.respuesta_caja = 6;

  // 601 s between the second and the third point: asked; yes splits it in two.
  nombres = Descarga([](TListaVolGPS& l) { l.Insert(Recibido(kDia1 + 11 * kDia, 6, 2, 601.0)); });
  EXPECT_EQ(app_.cajas, std::vector<std::string>{Caja_Vuelos(53, 4)});
  ASSERT_EQ(nombres.size(), 2u);
  EXPECT_EQ(Track(nombres[0])->puntos.Count() + Track(nombres[1])->puntos.Count(), 6);

  // Declined: no split, and the standing ends go without a question; a one-point track is dropped,
  // a cut track is reported, and each track gets the placeholder signature.
  app_.respuesta_caja = 7;
  nombres = Descarga([](TListaVolGPS& l) {
    l.Insert(Recibido(kDia1 + 12 * kDia, 6, 2, 601.0));
    l.Insert(Recibido_Con_Paradas(kDia1 + 13 * kDia));
    l.Insert(Recibido(kDia1 + 14 * kDia, 1));
    TVolGPS* cortado = Recibido(kDia1 + 15 * kDia, 3);
    cortado->truncado = true;
    l.Insert(cortado);
  });
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{Caja_Vuelos(224, 64), Caja_Vuelos(53, 4)}));
  ASSERT_EQ(nombres.size(), 3u);
  TVolGPS* parado = Track(nombres[1]);
  EXPECT_LT(parado->puntos.Count(), 120);
  for (std::string const& n : nombres) {
    TVolGPS* t = Track(n);
    EXPECT_EQ(t->etiqueta_firma, "G___") << n;
    EXPECT_FALSE(t->descargando) << n;
    EXPECT_TRUE(t->zona_propia) << n;
    EXPECT_EQ(t->GetPadre(), &documento_->tracks) << n;
  }

  // With the split accepted the trimming is asked; no keeps the standing ends.
  app_.respuesta_caja = 6;
  int32_t respuestas = 0;
  documento_->Set_MessageBox_Callback(
      [](void* u, char const* texto, char const*, uint32_t flags, int32_t) {
        auto* n = static_cast<int32_t*>(u);
        (void)texto;
        (void)flags;
        return (*n)++ == 0 ? 6 : 7;
      },
      &respuestas);
  nombres = Descarga([](TListaVolGPS& l) {
    l.Insert(Recibido(kDia1 + 16 * kDia, 6, 2, 601.0));
    l.Insert(Recibido_Con_Paradas(kDia1 + 17 * kDia));
  });
  EXPECT_EQ(respuestas, 2);
  ASSERT_EQ(nombres.size(), 3u);
  EXPECT_EQ(Track(nombres[0])->puntos.Count(), 700);
}

TEST_F(DescargaTracks, FailedTransferAddsNothing) {
  quorv_test::Doble().operation = quorv_test::Fin::kErrorPr;
  int32_t const antes = documento_->tracks.Count();
  std::vector<std::string> nombres = Descarga([](TListaVolGPS& l) { l.Insert(Recibido(kDia1, 5)); });
  EXPECT_TRUE(nombres.empty());
  EXPECT_EQ(documento_->tracks.Count(), antes) << "the progress track is gone too";
  EXPECT_TRUE(app_.cajas.empty());
}

}  // namespace
