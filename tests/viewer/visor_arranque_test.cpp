// The device viewer over a started engine: its slots, its element part, the application callbacks
// and the two start steps.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/facade/vector_comandas.h"
#include "engine/tracks/ruta.h"
#include "engine/viewer/thread_start.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/window_surface.h"
#include "tests/facade/arranque_motor.h"

namespace {

namespace fs = std::filesystem;

// The Linux path of an internal name.
std::string Linux(TStringNomFitx const& nombre) {
  std::string ruta = nombre.Nombre_Sistema().c_str();
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  return ruta;
}

// The engine's internal form of a Linux path.
std::string Interno(std::string ruta) {
  std::replace(ruta.begin(), ruta.end(), '/', '\\');
  return ruta;
}

// A viewer whose file opening, job loading, moving map, commands and download are recorded.
class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Abre_Archivo(DString const& nombre, bool /*interactivo*/, TMonitorProc* /*monitor*/,
                             char const* /*opciones*/) override {
    abiertos.push_back(nombre.c_str());
    return nullptr;
  }
  bool Load_Job(TStringNomFitx const& fichero, bool /*informar*/, TMonitorProc* /*monitor*/,
                bool /*preguntar_cerrar*/) override {
    trabajos.push_back(fichero.nom_fitx_ext());
    return false;
  }
  void Set_MovingMap(int32_t modo) override { moving_map.push_back(modo); }
  bool Execute_Command(int32_t id, TElementoGPS* e, char const* p, int32_t ms) override {
    comandos.push_back(id);
    return TVisor_QuorvGPSPocket::Execute_Command(id, e, p, ms);
  }
  bool Download_Demo_Data() override {
    ++descargas;
    return descarga_ok;
  }
  DString Storage_Card_Folder() override {
    ++sondeos;
    return sondeos >= tarjeta_tras ? DString(tarjeta.c_str()) : DString();
  }

  std::vector<std::string> abiertos;
  std::vector<std::string> trabajos;
  std::vector<int32_t> moving_map;
  std::vector<int32_t> comandos;
  int descargas = 0;
  bool descarga_ok = false;
  int sondeos = 0;
  int tarjeta_tras = 1 << 30;
  std::string tarjeta;
};

// What the recording application saw.
struct Aplicacion {
  std::vector<std::string> cajas;
  int32_t respuesta = 7;
  // Called while a box is up (a second error arriving meanwhile).
  std::function<void()> durante_caja;
  std::vector<std::string> llamadas;
  void* usuario_visto = nullptr;
};

int32_t Caja(void* u, char const* texto, char const* /*titulo*/, uint32_t /*flags*/, int32_t /*extra*/) {
  auto* app = static_cast<Aplicacion*>(u);
  app->cajas.push_back(texto);
  if (app->durante_caja) {
    auto f = app->durante_caja;
    app->durante_caja = nullptr;
    f();
  }
  return app->respuesta;
}

class VisorArranque : public quorv_test::MotorConVentana {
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
  }
  void TearDown() override {
    // The facade's order: the start thread, the document, the viewer.
    visor_->Shutdown();
    delete documento_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }

  // Every posted 6102 taken from the window's queue.
  int Mensajes_Checks() {
    int n = 0;
    MSG m;
    while (plat::PeekMessageW(&m, ventana_, TVisor_QuorvGPSPocket::kMensajeChecks,
                              TVisor_QuorvGPSPocket::kMensajeChecks, PM_REMOVE)) {
      EXPECT_EQ(m.wParam, 0u);
      EXPECT_EQ(m.lParam, 0);
      ++n;
    }
    return n;
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorPrueba> visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  Aplicacion app_;
};

// An element that answers its info field.
class ElementoInfo : public TElementoGPS {
 public:
  ElementoInfo() : TElementoGPS(TipoObj_Generico, nullptr) {}
  bool Retorna_Val_Campo_Global(TEnumCampo campo, TValCampo& valor, bool, bool) override {
    valor.SetString(campo == 319 ? "info" : "otro");
    return true;
  }
};

TEST_F(VisorArranque, SlotsAnswerAsTheTableSays) {
  VisorPrueba& v = *visor_;
  TVisor_QuorvGPS_Comun& c = v;
  // Construction: ready, recalculation allowed, mobiles not placed, the stack 10/10, a cursor.
  EXPECT_TRUE(c.listo.load());
  EXPECT_TRUE(c.recalculo_ruta);
  EXPECT_EQ(c.movil_pixel_x, -1000);
  EXPECT_EQ(c.movil_pixel_y2, -1000);
  EXPECT_EQ(c.pila_dialogos.Capacity(), 10);
  EXPECT_EQ(c.pila_dialogos.Step(), 10);
  ASSERT_NE(c.cursor_mapa, nullptr);
  EXPECT_FALSE(c.cursor_mapa->activo);
  EXPECT_TRUE(v.gracia_arranque);
  EXPECT_EQ(v.estado_anterior, -1);
  EXPECT_STREQ(v.fichero_trabajo.nom_fitx_ext(), "default.qjt");
  v.Reserved_7();
  EXPECT_FALSE(c.Reserved_13());
  bool salida = true;
  EXPECT_FALSE(c.Query_22(salida));
  EXPECT_FALSE(salida);
  EXPECT_FALSE(c.Reserved_24());
  EXPECT_FALSE(c.Reserved_27());
  EXPECT_TRUE(c.Reserved_32());
  EXPECT_FALSE(c.Slot_57());
  EXPECT_TRUE(c.Reserved_58());
  struct Caso {
    int32_t estado;
    bool editando;
    bool con_estado;
  };
  for (Caso const& k : {Caso{0, false, false}, Caso{23, true, true}, Caso{13, false, true}}) {
    v.estado = k.estado;
    EXPECT_EQ(c.Query_37(), k.editando) << k.estado;
    EXPECT_EQ(c.Has_State(), k.con_estado) << k.estado;
  }
  v.estado = 0;
  // Its own element part and the transitioner are its own; a loaded route is the document's.
  EXPECT_TRUE(c.Owns_Element(&v.elemento));
  EXPECT_TRUE(c.Owns_Element(&v.transicionador));
  auto* ruta = new TRuta(&documento_->rutas);
  ASSERT_TRUE(documento_->Add_Element(ruta));
  EXPECT_TRUE(c.Owns_Element(ruta));
  TRuta suelta(nullptr);
  EXPECT_FALSE(c.Owns_Element(&suelta));
  v.redibujo_continuo = true;
  EXPECT_TRUE(c.Is_CPU100_Mode());
  EXPECT_EQ(c.Get_Parent_Window(), ventana_);
  // The offscreen driver gives no window the input focus.
  EXPECT_EQ(plat::GetForegroundWindow(), nullptr);
  EXPECT_FALSE(c.Is_Active_Window());

  // The element part.
  VectorP<TElementoGPS> hijos(0, 10, false);
  v.elemento.ObtenHijos(hijos);
  ASSERT_EQ(hijos.Count(), 5);
  EXPECT_EQ(&hijos[0], &documento_->maps);
  EXPECT_EQ(&hijos[1], &documento_->tracks);
  EXPECT_EQ(&hijos[2], &documento_->balizas);
  EXPECT_EQ(&hijos[3], &documento_->pois);
  EXPECT_EQ(&hijos[4], &documento_->rutas);
  EXPECT_TRUE(v.elemento.TieneHijos());
  int32_t indice = 7;
  TStringNomFitx icono("x.bmp");
  EXPECT_EQ(v.elemento.GetIcon(indice, icono), nullptr);
  EXPECT_EQ(indice, 0);
  EXPECT_STREQ(icono.c_str(), "");
  TCampos campos;
  v.elemento.Obten_Campos_Props(campos);
  std::vector<TEnumCampo> orden;
  for (int32_t i = 0; i < campos.Count(); ++i) orden.push_back(campos[i].campo);
  EXPECT_EQ(orden, (std::vector<TEnumCampo>{2207, 80, 831, 2209, 824, 838}));
  // Not owned: true, and the element stays.
  EXPECT_TRUE(v.elemento.DeleteElement(&suelta, 0));
  EXPECT_EQ(suelta.Tipo_Obj(), TipoObj_Ruta);
  TVectorComandas menu;
  EXPECT_TRUE(v.elemento.SetMenuPopup(menu, static_cast<EFlagsContextMenuElemGPS>(0), -1));
  ASSERT_EQ(menu.Count(), 1);
  EXPECT_EQ(menu[0].comanda, 151);
  EXPECT_STREQ(v.elemento.nom.c_str(), "QuorvGPS Tarvik");

  // The engine's fields.
  TValCampo valor;
  v.estado = 23;
  documento_->seleccionado = ruta;
  ASSERT_TRUE(v.elemento.Retorna_Val_Campo_Global(2205, valor, true, true));
  EXPECT_EQ(valor.AsInteger(), 279);
  documento_->seleccionado = nullptr;
  ASSERT_TRUE(v.elemento.Retorna_Val_Campo_Global(2205, valor, true, true));
  EXPECT_EQ(valor.AsInteger(), 23);
  ASSERT_TRUE(v.elemento.Retorna_Val_Campo_Global(2706, valor, true, true));
  std::string const memoria = valor.texto.c_str();
  ASSERT_GE(memoria.size(), 3u);
  EXPECT_EQ(memoria.substr(memoria.size() - 3), " kB");
  EXPECT_FALSE(v.elemento.Retorna_Val_Campo_Global(29, valor, true, true));
  ElementoInfo info;
  v.elemento_info = &info;
  ASSERT_TRUE(v.elemento.Retorna_Val_Campo_Global(319, valor, true, true));
  EXPECT_STREQ(valor.texto.c_str(), "info");
  v.elemento_info = nullptr;
  EXPECT_FALSE(v.elemento.Retorna_Val_Campo_Global(319, valor, true, true));
  // Deleting the document's selection through the viewer forgets it first.
  documento_->seleccionado = ruta;
  v.seleccionado = ruta;
  c.Delete_Element(ruta);
  EXPECT_EQ(documento_->seleccionado, nullptr);
  EXPECT_EQ(v.seleccionado, nullptr);
  EXPECT_EQ(v.estado, 0);
}

// Each registered callback is called with its user pointer; an absent one is never called and the
// operation goes on as refused.
TEST_F(VisorArranque, CallbacksAreCalledOnlyWhenRegistered) {
  VisorPrueba& v = *visor_;
  std::string const foto = quorv_test::TempDir() + "/foto.jpg";
  ASSERT_TRUE(quorv_test::WriteFileBytes(foto, "x"));
  TStringNomFitx fichero(Interno(foto).c_str());
  DString error;
  for (bool registrados : {false, true}) {
    SCOPED_TRACE(registrados);
    app_.llamadas.clear();
    Aplicacion* u = registrados ? &app_ : nullptr;
    v.callback_foto_views = registrados ? +[](void* u, TStringNomFitx& f, char const*, int32_t modo) {
      static_cast<Aplicacion*>(u)->llamadas.push_back(std::string("foto ") + f.nom_fitx_ext() + " " +
                                                      std::to_string(modo));
      return true;
    }
                                        : nullptr;
    v.callback_foto_views_user = u;
    v.callback_properties = registrados ? +[](void* u, TElementoGPS*, int32_t pagina) {
      static_cast<Aplicacion*>(u)->llamadas.push_back(std::string("props ") + std::to_string(pagina));
      return 1;
    }
                                        : nullptr;
    v.callback_properties_user = u;
    v.callback_listas = registrados ? +[](void* u, TElementoGPS*, int32_t modo, TTipoObjetoGPS const*,
                                          EFlagsContextMenuElemGPS, char const*) {
      static_cast<Aplicacion*>(u)->llamadas.push_back(std::string("lista ") + std::to_string(modo));
      return 1;
    }
                                    : nullptr;
    v.callback_listas_user = u;
    v.callback_datos_modif = registrados ? +[](void* u, TElementoGPS*) {
      static_cast<Aplicacion*>(u)->llamadas.push_back("modif");
    }
                                         : nullptr;
    v.callback_datos_modif_user = u;
    v.callback_actu_checks = registrados ? +[](void* u) { static_cast<Aplicacion*>(u)->llamadas.push_back("checks"); }
                                         : nullptr;
    v.callback_actu_checks_user = u;

    EXPECT_EQ(v.Show_Photo(fichero, error), registrados);
    v.Close_Photo();
    v.tipo_pendiente = 9;
    EXPECT_EQ(v.Show_Properties(nullptr, 3), registrados);
    EXPECT_EQ(v.tipo_pendiente, 0);
    v.tipo_pendiente = 0;
    v.Show_Waypoint_List();
    EXPECT_EQ(v.tipo_pendiente, registrados ? 1 : 0);
    v.Show_Route_List();
    v.Show_Track_List();
    EXPECT_EQ(v.tipo_pendiente, registrados ? 5 : 0);
    v.Notify_Data_Modified(nullptr);
    v.Update_Checks();
    // The window hears of the checks whether or not the application registered its callback.
    EXPECT_EQ(Mensajes_Checks(), 1);
    std::vector<std::string> const esperadas =
        registrados ? std::vector<std::string>{"foto foto.jpg 1", "foto  0", "props 3", "lista 131", "lista 131",
                                               "lista 131", "modif", "checks"}
                    : std::vector<std::string>{};
    EXPECT_EQ(app_.llamadas, esperadas);
  }
  // A missing photo names the file.
  TStringNomFitx falta(Interno(quorv_test::TempDir() + "/no.png").c_str());
  EXPECT_FALSE(v.Show_Photo(falta, error));
  EXPECT_STREQ(error.c_str(), "Cannot open file no.png");
}

TEST_F(VisorArranque, QuestionsMenuRefreshAndMovingMapCancel) {
  VisorPrueba& v = *visor_;
  // Without the input-text callback nothing is asked and the pending request stays.
  v.tipo_pendiente = 3;
  EXPECT_FALSE(v.Ask_Input_Text("Name?", "Title", DString("def"), 27, 0));
  EXPECT_EQ(v.tipo_pendiente, 3);
  struct Visto {
    std::string titulo, texto, defecto;
    int32_t pendiente = -1;
    VisorPrueba* visor = nullptr;
  } visto;
  visto.visor = &v;
  v.callback_input_text = [](void* u, char const* titulo, char const* texto, char const* defecto, int32_t) {
    auto* w = static_cast<Visto*>(u);
    w->titulo = titulo;
    w->texto = texto;
    w->defecto = defecto;
    w->pendiente = w->visor->tipo_pendiente;
    return 1;
  };
  v.callback_input_text_user = &visto;
  EXPECT_TRUE(v.Ask_Input_Text("Name?", "Title", DString("def"), 27, 0));
  EXPECT_EQ(visto.titulo, "Title");
  EXPECT_EQ(visto.texto, "Name?");
  EXPECT_EQ(visto.defecto, "def");
  EXPECT_EQ(visto.pendiente, 27);

  EXPECT_FALSE(v.RefreshMenu());
  v.refrescar_menu = true;
  EXPECT_TRUE(v.RefreshMenu());
  EXPECT_FALSE(v.RefreshMenu());

  // The moving map stops and the view is asked to repaint.
  plat::ValidateRect(ventana_, nullptr);
  v.CancelMovingMap();
  RECT zona;
  EXPECT_TRUE(plat::GetUpdateRect(ventana_, &zona, false));

  // The cursor's coordinate while it is active, else the selected position.
  TGeoCode geocode;
  EXPECT_FALSE(v.GetSelectedPos(geocode));
  v.cursor_mapa->activo = true;
  v.cursor_mapa->coordenada.Set_Raw(1000, 2000);
  ASSERT_TRUE(v.GetSelectedPos(geocode));
  EXPECT_EQ(geocode.posicion.lat, 2000);
}

// Errors arriving while their box is up show no second box; a yes to the disconnection restarts the
// moving map.
TEST_F(VisorArranque, GpsErrorAndDisconnectionShowOneBoxAtATime) {
  VisorPrueba& v = *visor_;
  app_.durante_caja = [&v] { v.On_GPS_Error("second"); };
  v.On_GPS_Error("first");
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"first"}));
  EXPECT_TRUE(v.error_gps_mostrado);
  app_.cajas.clear();
  app_.respuesta = 6;
  TThreadPitidos& sonidos = TThreadPitidos::Global();
  TThreadPitidos::Set_Hold_For_Tests(true);
  sonidos.Clear_Queue();
  app_.durante_caja = [&v] { v.On_GPS_Disconnected(); };
  v.On_GPS_Disconnected();
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"The GPS is disconnected. Connect it again?"}));
  VectorP<TWavConTipo> cola(10, 10, true);
  sonidos.Copy_Queue(cola);
  ASSERT_EQ(cola.Count(), 1);
  std::string const sonido = cola[0].File.c_str();
  EXPECT_NE(sonido.find("\\symbols\\sounds\\current\\GpsDsc.wav"), std::string::npos) << sonido;
  sonidos.Clear_Queue();
  EXPECT_EQ(v.moving_map, (std::vector<int32_t>{-1}));
  app_.respuesta = 7;
  v.On_GPS_Disconnected();
  EXPECT_EQ(v.moving_map, (std::vector<int32_t>{-1}));
  sonidos.Clear_Queue();
  TThreadPitidos::Set_Hold_For_Tests(false);
}

// The first start step over a temporary application-data folder.
TEST_F(VisorArranque, FirstStartStepOpensTheCommandLineOrRestoresTheLastFiles) {
  TStringNomFitx trabajo("default.qjt");
  trabajo.Set_Path_AppData();
  TStringNomFitx inicio("start.qjt");
  inicio.Set_Path_AppData();
  std::string const defecto = Linux(trabajo);
  std::string const arranque = Linux(inicio);
  std::string const viejo = fs::path(defecto).replace_extension(".qjtold").string();
  TConfig& config = TConfig::Global();
  struct Caso {
    char16_t const* linea;
    bool hay_inicio;
    bool cargar_ultimos;
    std::vector<std::string> abiertos;
    std::vector<std::string> trabajos;
    bool queda_defecto;
  };
  std::vector<Caso> const casos = {
      {u"/x", false, true, {}, {"default.qjt"}, false},
      {u"ruta.gpx", false, true, {"ruta.gpx"}, {}, true},
      // An unpaired surrogate is opened as typed, with the replacement character.
      {u"a\xD800" u"b.gpx", false, true, {"a\xEF\xBF\xBD" "b.gpx"}, {}, true},
      {nullptr, true, true, {}, {"start.qjt"}, true},
      {nullptr, false, true, {}, {"default.qjt"}, false},
      {nullptr, false, false, {}, {}, true},
  };
  for (size_t i = 0; i < casos.size(); ++i) {
    Caso const& k = casos[i];
    SCOPED_TRACE(i);
    VisorPrueba& v = *visor_;
    v.abiertos.clear();
    v.trabajos.clear();
    Mensajes_Checks();
    ASSERT_TRUE(quorv_test::WriteFileBytes(defecto, "list"));
    ASSERT_TRUE(quorv_test::WriteFileBytes(viejo, "old"));
    fs::remove(arranque);
    if (k.hay_inicio) {
      ASSERT_TRUE(quorv_test::WriteFileBytes(arranque, "start"));
    }
    config.Cargar_Ultimos_Objetos = k.cargar_ultimos;
    v.Carga_AutoOpen1(k.linea, 300, 200);
    EXPECT_EQ(v.idc.view_width, 300.0f);
    EXPECT_EQ(v.idc.view_height, 200.0f);
    EXPECT_EQ(v.abiertos, k.abiertos);
    EXPECT_EQ(v.trabajos, k.trabajos);
    EXPECT_EQ(fs::exists(defecto), k.queda_defecto);
    // The consumed list replaces its old twin.
    EXPECT_EQ(quorv_test::ReadFileBytes(viejo), k.queda_defecto ? "old" : "list");
    // The checks are refreshed after an opening or a restore.
    EXPECT_EQ(Mensajes_Checks(), static_cast<int>(k.abiertos.size() + (k.cargar_ultimos && k.abiertos.empty())));
  }
  config.Cargar_Ultimos_Objetos = true;
  fs::remove(arranque);
}

// On-road mode without a road network in any map, even after the index is built, goes off-road and
// tells the application to change its skin, once.
TEST_F(VisorArranque, OnRoadModeWithoutRoadNetworkSwitchesOffRoad) {
  int cambios = 0;
  visor_->callback_skin_changed = [](void* u) { ++*static_cast<int*>(u); };
  visor_->callback_skin_changed_user = &cambios;
  TConfig::Global().Cargar_Ultimos_Objetos = false;
  TConfig::Global().OffRoadOnRoadMode = 1;
  visor_->Carga_AutoOpen1(nullptr, 100, 100);
  EXPECT_EQ(static_cast<int>(TConfig::Global().OffRoadOnRoadMode), 0);
  EXPECT_EQ(cambios, 1);
  EXPECT_TRUE(visor_->indice_mapas_cargado);
  visor_->Carga_AutoOpen1(nullptr, 100, 100);
  EXPECT_EQ(cambios, 1);
  TConfig::Global().Cargar_Ultimos_Objetos = true;
}

TEST_F(VisorArranque, SecondStartStepAsksInOrderAndStartsTheStartThread) {
  VisorPrueba& v = *visor_;
  TConfig& config = TConfig::Global();
  // The language question stops the step with its pending request.
  config.ActivateMovingMap_at_Start = true;
  config.Preguntar_Idiomas_Inicio = true;
  int paginas = 0;
  v.callback_properties = [](void* u, TElementoGPS*, int32_t modo) {
    EXPECT_EQ(modo, 2);
    ++*static_cast<int*>(u);
    return 1;
  };
  v.callback_properties_user = &paginas;
  v.Carga_AutoOpen2();
  EXPECT_EQ(v.moving_map, (std::vector<int32_t>{1}));
  EXPECT_EQ(v.tipo_pendiente, 36);
  EXPECT_EQ(paginas, 1);
  EXPECT_EQ(v.thread_start.load(), nullptr);

  // Answered: the download is asked, fails and stays asked; command 5 runs; the thread starts.
  config.ActivateMovingMap_at_Start = false;
  config.Preguntar_Idiomas_Inicio = false;
  config.HasToDownloadDemoData = true;
  config.ExecCommand_at_Start = 5;
  app_.respuesta = 6;
  v.listo.store(false);
  v.Carga_AutoOpen2();
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"Download the demonstration data now?"}));
  EXPECT_EQ(v.descargas, 1);
  EXPECT_TRUE(static_cast<bool>(config.HasToDownloadDemoData));
  EXPECT_EQ(v.comandos, (std::vector<int32_t>{5}));
  TThreadStart* hilo = v.thread_start.load();
  ASSERT_NE(hilo, nullptr);
  auto const limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!v.listo.load() && std::chrono::steady_clock::now() < limite) std::this_thread::yield();
  EXPECT_TRUE(v.listo.load());

  // A later download that succeeds clears the setting; command 0 runs nothing.
  v.descarga_ok = true;
  config.ExecCommand_at_Start = 0;
  v.Carga_AutoOpen2();
  EXPECT_FALSE(static_cast<bool>(config.HasToDownloadDemoData));
  EXPECT_EQ(v.comandos, (std::vector<int32_t>{5}));
  config.ExecCommand_at_Start = -1;
  config.Preguntar_Idiomas_Inicio = true;
}

TEST_F(VisorArranque, DataFoldersAreOfferedAndCreated) {
  std::string const raiz = quorv_test::NewTempSubdir("carpetas");
  TConfig& config = TConfig::Global();
  std::string const faltante = raiz + "/pois/sub";
  fs::create_directories(raiz + "/data");
  fs::create_directories(raiz + "/maps");
  fs::create_directories(raiz + "/radar");
  config.Data = Interno(raiz + "/data").c_str();
  config.Maps2 = Interno(raiz + "/maps").c_str();
  config.SpeedCams = Interno(raiz + "/radar").c_str();
  config.POIs = Interno(raiz + "/data").c_str();
  visor_->Check_Data_Folders();
  EXPECT_TRUE(app_.cajas.empty());
  config.POIs = Interno(faltante).c_str();
  app_.respuesta = 7;
  visor_->Check_Data_Folders();
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"Some data folders are missing. Create them?",
                                                  "The data folders have not been created."}));
  EXPECT_FALSE(fs::exists(faltante));
  app_.cajas.clear();
  app_.respuesta = 6;
  visor_->Check_Data_Folders();
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"Some data folders are missing. Create them?",
                                                  "The data folders have been created."}));
  EXPECT_TRUE(fs::is_directory(faltante));
}

TEST_F(VisorArranque, StorageCardIsWaitedForAfterAnInsertion) {
  std::string const tarjeta = quorv_test::NewTempSubdir("tarjeta");
  visor_->tarjeta = Interno(tarjeta);
  visor_->espera_tarjeta_ms = 200;
  visor_->sondeo_tarjeta_ms = 1;
  visor_->tarjeta_tras = 3;
  visor_->SD_Changed(false);
  EXPECT_TRUE(app_.cajas.empty());
  EXPECT_EQ(visor_->sondeos, 3);
  visor_->tarjeta_tras = 1 << 30;
  visor_->SD_Changed(false);
  EXPECT_EQ(app_.cajas, (std::vector<std::string>{"No storage card found."}));
}

// The resume question names the newest history entry and leaves its pending request; a no stops
// the remembered routing. An entry without a position asks nothing.
TEST_F(VisorArranque, ResumeQuestionNamesTheNewestHistoryEntry) {
  VisorPrueba& v = *visor_;
  TConfig& config = TConfig::Global();
  config.Preguntar_Idiomas_Inicio = false;
  config.AskReRoutingAtStart = true;
  config.OffRoadOnRoadMode = 1;
  config.IsRoutingNow = true;
  TGeoCode destino;
  destino.nombre_lugar = "Plaza Mayor";
  destino.posicion.Set_Raw(100000, 200000);
  documento_->flota.Add_To_History(destino);
  TGeoCode* ultimo = documento_->flota.Peek_Last_Historic();
  ASSERT_NE(ultimo, nullptr);
  DString corto;
  ultimo->A_StrCurt(corto);
  app_.respuesta = 7;
  v.Carga_AutoOpen2();
  ASSERT_EQ(app_.cajas.size(), 1u);
  EXPECT_EQ(app_.cajas[0], std::string("Continue the navigation to ") + corto.c_str() + "?");
  EXPECT_EQ(v.tipo_pendiente, 45);
  EXPECT_FALSE(static_cast<bool>(config.IsRoutingNow));
  config.AskReRoutingAtStart = false;
  config.OffRoadOnRoadMode = 0;
  config.Preguntar_Idiomas_Inicio = true;
}

// The catalogue index is built once unless forced: with a monitor on the caller's thread, without
// one as a slow process titled "Scanning maps".
TEST_F(VisorArranque, MapIndexIsBuiltOnceUnlessForced) {
  // The slow process shows the program's title over the scan's text, as the viewer's other slow
  // processes do.
  struct Lentos {
    std::vector<std::string> titulos;
    std::vector<std::string> textos;
  } lentos;
  SetCallbackProcesosLentos(
      [](void* u, TMonitorProc&, char const* titulo, char const* texto, bool&, EModoProcesosLentos, bool) {
        static_cast<Lentos*>(u)->titulos.push_back(titulo != nullptr ? titulo : "");
        static_cast<Lentos*>(u)->textos.push_back(texto != nullptr ? texto : "");
        return false;
      },
      &lentos);
  VisorPrueba& v = *visor_;
  TMonitorProc monitor;
  v.Load_Map_Index(&monitor, false);
  EXPECT_TRUE(v.indice_mapas_cargado);
  EXPECT_TRUE(lentos.titulos.empty());
  EXPECT_EQ(std::string(monitor.Texto_Proceso(false).c_str()).rfind("Scanning maps", 0), 0u);
  v.Load_Map_Index(nullptr, false);
  EXPECT_TRUE(lentos.titulos.empty());
  v.Load_Map_Index(nullptr, true);
  ASSERT_EQ(lentos.titulos.size(), 1u);
  EXPECT_EQ(lentos.titulos[0], std::string(TIdiomaDefGPS::Texto('E', 1).c_str()));
  EXPECT_EQ(lentos.textos[0].rfind("Scanning maps", 0), 0u);
  SetCallbackProcesosLentos(nullptr, nullptr);
}

// The facade's own viewer through both start steps and the facade's teardown, the start thread
// still running or not.
TEST_F(VisorArranque, FacadeViewerRunsBothStartStepsAndCloses) {
  TVisor_QuorvGPSPocket* visor = motor_.visor;
  ASSERT_NE(visor, nullptr);
  visor->Carga_AutoOpen1(u"/x", 320, 240);
  EXPECT_EQ(visor->idc.view_width, 320.0f);
  TConfig::Global().Preguntar_Idiomas_Inicio = false;
  visor->Carga_AutoOpen2();
  EXPECT_NE(visor->thread_start.load(), nullptr);
  TConfig::Global().Preguntar_Idiomas_Inicio = true;
}

}  // namespace
