// The states menus, tool bars and keys read for their commands, and the device viewer's own
// commands and window states, over a started engine with one mobile.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "platform/tick_count.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

// A protocol that offers exactly the capabilities it is given.
class ProtocoloCapaz : public quorv_test::ProtocoloDoble {
 public:
  // Bit mask with one bit for each Can_ answer below; 0 offers nothing. The bit order must match
  // the order of the ids in the capability test, which gives bit i to the i-th id.
  int32_t capacidades = 0;
  bool Can_Download_Tracks() override { return (capacidades & 1) != 0; }
  bool Can_Download_Waypoints() override { return (capacidades & 2) != 0; }
  bool Can_Download_Routes() override { return (capacidades & 4) != 0; }
  bool Can_Upload_Waypoints() override { return (capacidades & 8) != 0; }
  bool Can_Upload_Routes() override { return (capacidades & 16) != 0; }
  bool Can_Identify() override { return (capacidades & 32) != 0; }
  bool Can_Turn_Off() override { return (capacidades & 64) != 0; }
  bool Can_Read_Time() override { return (capacidades & 128) != 0; }
  bool Can_Upload_Tracks() override { return (capacidades & 256) != 0; }
  bool Can_Delete_Tracks() override { return (capacidades & 512) != 0; }
  bool Can_Delete_Waypoints() override { return (capacidades & 1024) != 0; }
  bool Can_Delete_Routes() override { return (capacidades & 2048) != 0; }
  // Fixed at true and outside the mask, so no value of capacidades changes it.
  bool Has_Real_Time() override { return true; }
};

// Viewer whose protocol is set by the test, whose routing map load can be made to throw, and whose
// ownership queries are counted. Calls it does not answer itself go on to VisorDestinos.
class VisorEstados : public destinos_prueba::VisorDestinos {
 public:
  TProtocolo* Default_Protocol() override { return protocolo; }
  TProtocolo* Second_Port_Protocol() override { return nullptr; }
  bool Carga_Mapa_Vectorial_Routing(bool a, bool b, TMonitorProc* m, char const* n) override {
    // Thrown before the base class is reached, so the error comes up through whichever command
    // asked for the map; command 148 is one.
    if (lanza) throw std::runtime_error("routing map");
    return destinos_prueba::VisorDestinos::Carga_Mapa_Vectorial_Routing(a, b, m, n);
  }
  bool Owns_Element(TElementoGPS const* e) override {
    // Counted before delegating, so a test can prove that a state query asked nothing.
    ++preguntas_propiedad;
    return destinos_prueba::VisorDestinos::Owns_Element(e);
  }
  // Borrowed, not owned. A test that points it at a local protocol must set it back to null before
  // that object goes, since TearDown still uses the viewer.
  TProtocolo* protocolo = nullptr;
  bool lanza = false;
  int preguntas_propiedad = 0;
};

// The four outputs of Get_Command_State gathered into one value.
struct Estado {
  int32_t tipo;
  int32_t marcado;
  bool visible;
  bool habilitado;
};

// Record of what the text and geocode callbacks received. They reach it through their user
// pointer, so the test must register &app_ along with each callback.
struct Aplicacion {
  std::vector<std::string> preguntas;
  std::vector<std::string> defectos;
  std::vector<int32_t> geocodes;
  std::vector<std::string> titulos_geocode;
};

// Returns 1 without handing back any text, so a test can look at the kind of question left in
// tipo_pendiente.
int32_t Pide_Texto(void* u, char const* titulo, char const* texto, char const* defecto, int32_t) {
  auto* app = static_cast<Aplicacion*>(u);
  app->preguntas.push_back(std::string(titulo) + "|" + texto);
  // A std::string must not be built from a null pointer, so a missing default is recorded as
  // empty.
  app->defectos.push_back(defecto != nullptr ? defecto : "");
  return 1;
}

int32_t Pide_Geocode(void* u, char const* titulo, int32_t modo, char const*) {
  auto* app = static_cast<Aplicacion*>(u);
  app->geocodes.push_back(modo);
  app->titulos_geocode.push_back(titulo);
  return 1;
}

// Installed so that command 229 adding no waypoint cannot be put down to a missing properties
// callback.
int32_t Propiedades(void*, TElementoGPS*, int32_t) { return 1; }

struct Listas {
  std::vector<TElementoGPS*> mostradas;
  std::vector<int32_t> modos;
};

int32_t Muestra_Lista(void* u, TElementoGPS* e, int32_t modo, TTipoObjetoGPS const*, EFlagsContextMenuElemGPS flags,
                      char const*) {
  auto* l = static_cast<Listas*>(u);
  l->mostradas.push_back(e);
  // Both values folded into one number: mode 131 with flags 16 gives 131016. Two pairs cannot be
  // confused as long as the flags stay from 0 to 999.
  l->modos.push_back(modo * 1000 + flags);
  return 1;
}

// Starts the engine on a window, then builds a viewer and a document tied to each other. Tests
// read commands through Lee and run them through Ejecuta, then look at the viewer, the document or
// the recorders.
class EstadoComandos : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorEstados>();
    doc_ = new TDatos_QuorvGPS_Pocket(&visor_->elemento);
    visor_->Bind_Document(doc_);
    // The link is needed in both directions: Bind_Document gives the viewer its document, and this
    // gives the document its viewer.
    doc_->visor = visor_.get();
    doc_->Set_MessageBox_Callback(&destinos_prueba::Muestra, &cajas_);
    visor_->Set_Window(ventana_);
    visor_->cjto_charts = &mapas_;
    movil_ = doc_->flota.Get_Current_Mobile();
    ASSERT_NE(movil_, nullptr);
  }
  // The order matters. The viewer shuts down while its document still exists, the document goes
  // before the viewer whose elemento it was built on, and the engine closes after both.
  void TearDown() override {
    // The configuration is one global object, so a profile mode left at 1 would carry over into
    // the next test.
    TConfig::Global().OffRoadOnRoadMode = 0;
    visor_->Shutdown();
    delete doc_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  // The parameter matters to some commands: 711 without one tells whether colouring is on, with
  // one whether that colouring is the current one.
  Estado Lee(int32_t id, char const* parametro = nullptr) {
    // Outputs start at values the query must overwrite.
    Estado e{-7, -7, false, false};
    visor_->Get_Command_State(id, e.tipo, e.marcado, e.visible, e.habilitado, parametro);
    return e;
  }
  // An exception from a handler passes through to the caller. Many tests ignore the result and
  // check only the effect.
  bool Ejecuta(int32_t id, char const* parametro = nullptr) {
    return visor_->Execute_Command(id, nullptr, parametro, 0);
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorEstados> visor_;
  // Owned by the fixture and deleted by hand in TearDown, because it has to go before visor_.
  TDatos_QuorvGPS_Pocket* doc_ = nullptr;
  destinos_prueba::MapasPrueba mapas_;
  destinos_prueba::Aplicacion cajas_;
  Aplicacion app_;
  // Obtained from the document's fleet and not deleted here; not to be used once doc_ is gone.
  TDatosMovilMovingMap* movil_ = nullptr;
};

TEST_F(EstadoComandos, UnhandledIdsArePlainAndTheViewGatedOnesWaitForAMapOrALiveSource) {
  Estado const e = Lee(10);
  EXPECT_EQ(e.tipo, 0);
  EXPECT_EQ(e.marcado, 0);
  EXPECT_TRUE(e.visible);
  EXPECT_TRUE(e.habilitado);
  // Preconditions of the loop below: with a map or an active source these commands could rightly
  // be enabled.
  ASSERT_FALSE(doc_->maps.Has_Maps());
  ASSERT_FALSE(doc_->flota.Is_Active());
  for (int32_t id : {101, 102, 104, 105, 106, 108, 109, 111, 116, 119, 120, 121, 122, 124, 130, 140, 142, 192, 323, 327,
                     330, 331, 504, 505, 550, 809, 1904}) {
    Estado const g = Lee(id);
    // Unavailable means greyed, not hidden: the entry keeps its place in the menu.
    EXPECT_FALSE(g.habilitado) << id;
    EXPECT_TRUE(g.visible) << id;
  }
  // Ids that only set their kind.
  EXPECT_EQ(Lee(2357).tipo, 1);
  EXPECT_EQ(Lee(761).tipo, 0);
}

TEST_F(EstadoComandos, SettingsReadAsTheirRowsSay) {
  TConfig& c = TConfig::Global();
  c.Show_All_Maps = false;
  struct Caso {
    std::string parametro;
    int32_t marcado;
  };
  // The parameter has two parts split by a bar. The setting is false here, so even the complete
  // last row reads 0; the same row reads 1 once the setting is true.
  std::vector<Caso> const casos566 = {{"", 0}, {"Mapa", 0}, {"|Show_All_Maps", 0}, {"Mapa|", 0},
                                      {"Mapa|No_Such_Key_Here", 0}, {"Mapa|Show_All_Maps", 0}};
  for (Caso const& k : casos566) {
    EXPECT_EQ(Lee(566, k.parametro.c_str()).marcado, k.marcado) << k.parametro;
  }
  EXPECT_EQ(Lee(566, nullptr).marcado, 0);
  c.Show_All_Maps = true;
  EXPECT_EQ(Lee(566, "Mapa|Show_All_Maps").marcado, 1);
  EXPECT_EQ(Lee(566, "Mapa|Show_All_Maps").tipo, 1);

  // With -1 the command reads unchecked. With 3 it is checked without a parameter and with "3",
  // but not with "4".
  c.Colorear = -1;
  EXPECT_EQ(Lee(711).marcado, 0);
  EXPECT_EQ(Lee(711).tipo, 2);
  c.Colorear = 3;
  EXPECT_NE(Lee(711).marcado, 0);
  EXPECT_NE(Lee(711, "3").marcado, 0);
  EXPECT_EQ(Lee(711, "4").marcado, 0);
  EXPECT_EQ(Lee(711, "4").tipo, 2);
  c.Colorear = -1;

  c.TrackUp_MovingMap = 0;
  // A small rotation counts as none: 0.02 reads as rotated and 0.005 does not, so the limit lies
  // between them. TrackUp_MovingMap stays 0 through both reads, leaving the rotation as the one
  // difference.
  visor_->dc->SetRotation(0.02f);
  EXPECT_NE(Lee(221).marcado, 0);
  visor_->dc->SetRotation(0.005f);
  EXPECT_EQ(Lee(221).marcado, 0);
  visor_->dc->SetRotation(0.0f);

  c.Vision_Nocturna__Auto = 0;
  EXPECT_TRUE(Lee(129).visible);
  // Besides 0, which shows the command, each value tried hides it, the negative one included.
  for (int32_t automatico : {1, 3, -1}) {
    c.Vision_Nocturna__Auto = automatico;
    EXPECT_FALSE(Lee(129).visible) << automatico;
  }
  c.Vision_Nocturna__Auto = 3;
}

TEST_F(EstadoComandos, ThreeDModesShowTheirCommands) {
  IDC_QuorvGPS& dc = *visor_->dc;
  int32_t const antes = dc.mode;
  struct Caso {
    int32_t modo;
    bool visible1315;
  };
  for (Caso const k : {Caso{0, false}, Caso{1, false}, Caso{2, true}}) {
    dc.mode = k.modo;
    EXPECT_EQ(Lee(1315).visible, k.visible1315) << k.modo;
    EXPECT_EQ(Lee(1315).tipo, 2);
    // 112 and 269 give the mode number itself as their check value, not a yes or no: in mode 2
    // both read 2.
    EXPECT_EQ(Lee(112).marcado, k.modo);
    EXPECT_EQ(Lee(269).marcado, k.modo);
    EXPECT_EQ(Lee(190).visible, k.modo != 0);
  }
  // Leaving 3D counts as the plane view already.
  visor_->velocidad_tilt = -0.5f;
  // dc.mode is still 2 from the last pass of the loop, so the 0 comes from the negative tilt speed
  // alone.
  EXPECT_EQ(visor_->Get3DMode(), 0);
  visor_->velocidad_tilt = 0.0f;
  dc.mode = antes;
}

TEST_F(EstadoComandos, TripCountersAndDeviceCapabilities) {
  // Only counter 0 runs, so 2516 is checked and 2517 is not. The distance is 100 in both calls,
  // which shows that the check follows the running flag.
  movil_->Set_Trip_Counter(0, 100.0f, true);
  EXPECT_NE(Lee(2516).marcado, 0);
  EXPECT_EQ(Lee(2517).marcado, 0);
  movil_->Set_Trip_Counter(0, 100.0f, false);
  EXPECT_EQ(Lee(2516).marcado, 0);

  // Without a default protocol every transfer shows, but the second source and the track upload
  // cannot be used.
  for (int32_t id : {1001, 1002, 1003, 1005, 1006, 1010, 1011, 1012, 1014, 1015, 1016, 1017, 1018, 1020}) {
    EXPECT_TRUE(Lee(id).visible) << id;
  }
  EXPECT_FALSE(Lee(242).habilitado);
  EXPECT_FALSE(Lee(756).habilitado);

  ProtocoloCapaz p;
  visor_->protocolo = &p;
  std::vector<int32_t> const ids = {1001, 1002, 1003, 1005, 1006, 1010, 1011, 1012, 1014, 1015, 1016, 1017};
  for (size_t i = 0; i < ids.size(); ++i) {
    // One capability at a time: i = 2 gives mask 4, which is Can_Download_Routes, so 1003 alone of
    // the twelve is visible. Testing each pair also catches a command tied to the wrong
    // capability.
    p.capacidades = 1 << i;
    for (size_t j = 0; j < ids.size(); ++j) {
      EXPECT_EQ(Lee(ids[j]).visible, i == j) << ids[j] << " with capability of " << ids[i];
      EXPECT_EQ(Lee(ids[j]).tipo, 0);
    }
  }
  // Two capabilities no protocol has.
  EXPECT_FALSE(Lee(1018).visible);
  EXPECT_FALSE(Lee(1020).visible);
  // 256 is the bit of Can_Upload_Tracks, which turns on 756, disabled above while there was no
  // protocol.
  p.capacidades = 256;
  EXPECT_TRUE(Lee(756).habilitado);
  // p is a local, and the viewer is still used in TearDown after p has gone.
  visor_->protocolo = nullptr;
}

TEST_F(EstadoComandos, ProfileValuesAreTheCurrentProfiles) {
  TConfig& c = TConfig::Global();
  int32_t const vehiculo = c.Vehicle_Type;
  // The map change follows the on-road mode; the route search's values follow the vehicle too.
  c.OffRoadOnRoadMode = 0;
  // One setting name holds a value for each profile, so these writes do not overwrite each other.
  // In mode 0, vehicle 0 gets algorithm 0 with parameters 16, and vehicle 2 gets algorithm 1 with
  // parameters 3.
  c.Vehicle_Type = 0;
  c.CambioMapa_MovingMap = 2;
  c.Algorithm_Shortest_Route = 0;
  c.Params_Shortest_Route = 16;
  c.Vehicle_Type = 2;
  c.Algorithm_Shortest_Route = 1;
  c.Params_Shortest_Route = 3;
  c.OffRoadOnRoadMode = 1;
  c.CambioMapa_MovingMap = 1;
  // Set again after each mode change, so the vehicle in force is 2 whatever the switch selected.
  c.Vehicle_Type = 2;
  EXPECT_NE(Lee(206).marcado, 0);
  EXPECT_EQ(Lee(231).marcado, 0);
  EXPECT_NE(Lee(2531).marcado, 0);
  EXPECT_EQ(Lee(2534).marcado, 0);
  c.OffRoadOnRoadMode = 0;
  c.Vehicle_Type = 2;
  EXPECT_EQ(Lee(206).marcado, 0);
  EXPECT_NE(Lee(231).marcado, 0);
  EXPECT_NE(Lee(2502).marcado, 0);
  // The check value is the parameter's own bit, not 1. Parameters 3 is 1 + 2, so 2503 reads 1,
  // 2504 reads 2 and 2505 reads 0; with vehicle 0 the parameters are 16, so 2505 reads 16 and 2503
  // reads 0.
  EXPECT_EQ(Lee(2503).marcado, 1);
  EXPECT_EQ(Lee(2504).marcado, 2);
  EXPECT_EQ(Lee(2505).marcado, 0);
  EXPECT_NE(Lee(2511).marcado, 0);
  EXPECT_NE(Lee(2534).marcado, 0);
  c.Vehicle_Type = 0;
  EXPECT_NE(Lee(2501).marcado, 0);
  EXPECT_EQ(Lee(2505).marcado, 16);
  EXPECT_EQ(Lee(2503).marcado, 0);
  EXPECT_NE(Lee(2535).marcado, 0);
  EXPECT_NE(Lee(2506).marcado, 0);
  c.Vehicle_Type = vehiculo;
}

TEST_F(EstadoComandos, AnUnloadedSelectionIsDroppedAtTheNextCheck) {
  // A read-only waypoint the document does not hold.
  TBaliza suelta;
  // The read-only flag is what keeps 658 disabled while this waypoint is selected.
  suelta.flags |= TElementoGPS::kFlagSoloLectura;
  doc_->seleccionado = &suelta;
  // Stamping the present moment makes the selection look freshly checked, so the next query falls
  // within the interval.
  visor_->tick_comprobacion_seleccion = plat::TickCount();
  int const antes = visor_->preguntas_propiedad;
  // Within the interval nothing is asked and the selection still blocks its edits.
  EXPECT_FALSE(Lee(658).habilitado);
  EXPECT_EQ(visor_->preguntas_propiedad, antes);
  visor_->tick_comprobacion_seleccion = plat::TickCount() - 2 * TVisor_QuorvGPS_Comun::kIntervaloSeleccionMs;
  // Reading the state has a side effect here: the check is now due, the document does not hold the
  // waypoint, and the selection is cleared before the answer is given.
  EXPECT_TRUE(Lee(658).habilitado);
  EXPECT_EQ(doc_->seleccionado, nullptr);
  EXPECT_TRUE(Lee(659).habilitado);
  EXPECT_TRUE(Lee(661).habilitado);
}

TEST_F(EstadoComandos, DeviceCommandsChangeStylusStateAndTripCounters) {
  IDC_QuorvGPS& dc = *visor_->dc;
  visor_->Set_Stylus_Mode(2);
  ASSERT_TRUE(Ejecuta(192));
  // Command 192 switches the stylus between modes 2 and 5, so running it twice returns to the
  // start.
  EXPECT_EQ(dc.default_mode, 5);
  ASSERT_TRUE(Ejecuta(192));
  EXPECT_EQ(dc.default_mode, 2);

  visor_->estado = 0;
  Ejecuta(1905);
  EXPECT_EQ(visor_->estado, 22);
  Ejecuta(1905);
  EXPECT_EQ(visor_->estado, 0);
  Ejecuta(1904);
  EXPECT_EQ(visor_->estado, 19);
  // From state 22 the command goes back to 0, but from 19 it moves to 22 instead of switching off.
  Ejecuta(1905);
  EXPECT_EQ(visor_->estado, 22);

  visor_->Set_Stylus_Mode(5);
  dc.SetRotation(1.0f);
  Ejecuta(275);
  // The command replaces both the stylus mode 5 and the rotation 1.0 set just before, and leaves
  // no plausible chosen coordinate, so an earlier choice cannot be taken for a new one.
  EXPECT_EQ(visor_->estado, 20);
  EXPECT_EQ(dc.default_mode, 2);
  EXPECT_NEAR(dc.GetRotation(), 0.01f, 1e-6);
  EXPECT_DOUBLE_EQ(dc.view_factor, 1.0);
  EXPECT_FALSE(visor_->coordenada_elegida.Is_Plausible());
  Ejecuta(1903);
  EXPECT_EQ(visor_->estado, 0);

  visor_->callback_input_text = &Pide_Texto;
  visor_->callback_input_text_user = &app_;
  movil_->Set_Trip_Counter(0, 2500.0f, true);
  // On a running counter the command stops it and asks nothing. Run again on the stopped counter,
  // it asks for a value and offers the current 2500 converted to the user's units.
  ASSERT_TRUE(Ejecuta(2516));
  float valor = 0.0f;
  // Starts as true so that the false expected below must come from the call.
  bool corriendo = true;
  ASSERT_TRUE(movil_->Get_Trip_Counter(0, valor, corriendo));
  EXPECT_FALSE(corriendo);
  EXPECT_TRUE(app_.preguntas.empty());
  ASSERT_TRUE(Ejecuta(2516));
  ASSERT_EQ(app_.preguntas.size(), 1u);
  EXPECT_EQ(visor_->tipo_pendiente, 23);
  double const usuario = Unidades_Engine().Convierte_a_Usuario(2500.0, 1);
  EXPECT_NEAR(std::atof(app_.defectos[0].c_str()), usuario, 0.01) << app_.defectos[0];
  Ejecuta(2518);
  EXPECT_EQ(visor_->tipo_pendiente, 25);
}

TEST_F(EstadoComandos, DeviceCommandsOfWaypointsMapsHomeAndSearches) {
  // No live source: no waypoint.
  visor_->callback_properties = &Propiedades;
  int32_t const balizas = doc_->Get_User_Waypoints().Numero();
  // Cleared first, so a question opened by the command would show.
  visor_->tipo_pendiente = 0;
  Ejecuta(229);
  EXPECT_EQ(doc_->Get_User_Waypoints().Numero(), balizas);
  EXPECT_EQ(visor_->tipo_pendiente, 0);

  TConfig& c = TConfig::Global();
  bool const todos = c.Show_All_Maps;
  Ejecuta(343);
  // 343 toggles the setting, while 344 and 345 force it on and off whatever it was.
  EXPECT_EQ(static_cast<bool>(c.Show_All_Maps), !todos);
  Ejecuta(343);
  EXPECT_EQ(static_cast<bool>(c.Show_All_Maps), todos);
  Ejecuta(344);
  EXPECT_TRUE(static_cast<bool>(c.Show_All_Maps));
  Ejecuta(345);
  EXPECT_FALSE(static_cast<bool>(c.Show_All_Maps));
  c.Show_All_Maps = todos;

  // Without a running reader the moving map starts.
  ASSERT_EQ(doc_->flota.Reader(0), nullptr);
  visor_->moving_map.clear();
  Ejecuta(201);
  EXPECT_EQ(visor_->moving_map, (std::vector<int32_t>{-1}));

  ASSERT_EQ(doc_->flota.GetHomeGeocode(), nullptr);
  cajas_.cajas.clear();
  Ejecuta(185);
  // With no home set, the command ends in a single message box.
  ASSERT_EQ(cajas_.cajas.size(), 1u);
  EXPECT_EQ(cajas_.cajas[0].texto, TIdiomaDefGPS::Texto('R', 120).c_str());

  // The searches ask only once the routing map opened, and only with the callback.
  visor_->routing_carga = false;
  Ejecuta(148);
  Ejecuta(189);
  visor_->routing_carga = true;
  // The map opens now but there is no callback, so nothing may be left pending. The reverse case
  // follows, a callback without a map, and only then both together.
  visor_->tipo_pendiente = 0;
  Ejecuta(148);
  EXPECT_EQ(visor_->tipo_pendiente, 0);
  visor_->callback_ask_geocode = &Pide_Geocode;
  visor_->callback_ask_geocode_user = &app_;
  visor_->routing_carga = false;
  Ejecuta(148);
  EXPECT_TRUE(app_.geocodes.empty());
  visor_->routing_carga = true;
  Ejecuta(148);
  Ejecuta(189);
  // Just the last two runs reached the callback: 148 asked with mode 16 and 189 with mode 24.
  ASSERT_EQ(app_.geocodes, (std::vector<int32_t>{16, 24}));
  EXPECT_EQ(app_.titulos_geocode[1], "Select POI");
  EXPECT_EQ(visor_->tipo_pendiente, 14);
}

TEST_F(EstadoComandos, DeviceCommandsOfListsNewRoutesAndTheSettingsReset) {
  Listas listas;
  visor_->callback_listas = &Muestra_Lista;
  visor_->callback_listas_user = &listas;
  Ejecuta(177);
  Ejecuta(178);
  Ejecuta(179);
  ASSERT_EQ(listas.mostradas.size(), 3u);
  // Addresses are compared, so each list must be shown on the document's own collection, not on a
  // copy.
  EXPECT_EQ(listas.mostradas[0], &doc_->balizas);
  EXPECT_EQ(listas.mostradas[1], &doc_->rutas);
  EXPECT_EQ(listas.mostradas[2], &doc_->tracks);
  EXPECT_EQ(listas.modos[0], 131016);
  EXPECT_EQ(visor_->tipo_pendiente, 37);

  visor_->callback_input_text = &Pide_Texto;
  visor_->callback_input_text_user = &app_;
  Ejecuta(803);
  ASSERT_EQ(app_.preguntas.size(), 1u);
  EXPECT_EQ(visor_->tipo_pendiente, 39);

  int32_t const rutas = doc_->rutas.Count();
  Ejecuta(809);
  EXPECT_EQ(doc_->rutas.Count(), rutas + 1);
  EXPECT_EQ(visor_->estado, TVisor_QuorvGPS_Comun::kEstadoEditando);

  // The reset asks first; no keeps every setting, yes puts them back and says so.
  ASSERT_TRUE(quorv_test::WriteFileBytes(quorv_test::TempDir() + "/options.qxml",
                                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TConfigManager name=\"Root\">"
                                         "<TConfigManager name=\"Receiver\" id=\"GPS\"/></TConfigManager>\n"));
  TConfig& c = TConfig::Global();
  c.Colorear = 5;
  cajas_.cajas.clear();
  // The recorder answers 7 for no and 6 for yes.
  cajas_.respuesta = 7;
  Ejecuta(595);
  ASSERT_EQ(cajas_.cajas.size(), 1u) << "the options tree was not built";
  EXPECT_EQ(cajas_.cajas[0].texto, TIdiomaDefGPS::Texto('E', 243).c_str());
  EXPECT_EQ(static_cast<int32_t>(c.Colorear), 5);
  cajas_.respuesta = 6;
  Ejecuta(595);
  // One box from the refused run plus two from the accepted one, the question and then the notice,
  // which is why the notice is at index 2.
  ASSERT_EQ(cajas_.cajas.size(), 3u);
  EXPECT_EQ(static_cast<int32_t>(c.Colorear), -1);
  EXPECT_EQ(cajas_.cajas[2].texto, TIdiomaDefGPS::Texto('E', 317).c_str());
}

TEST_F(EstadoComandos, HandledAndPassedOnIdsAreLoggedAndAThrowingHandlerIsLoggedAndPassedOn) {
  std::string const fichero = quorv_test::TempDir() + "/quorvgps_log.txt";
  visor_->lanza = true;
  EXPECT_THROW(Ejecuta(148), std::runtime_error);
  // Cleared so that the following commands run without the forced error.
  visor_->lanza = false;
  EXPECT_TRUE(Ejecuta(2425));
  EXPECT_TRUE(Ejecuta(564));
  std::string const texto = quorv_test::ReadFileBytes(fichero);
  size_t const fallo = texto.find("UEx: EC-148");
  EXPECT_NE(fallo, std::string::npos) << texto;
  // The search starts at the failure's entry, so it also proves that logging went on after the
  // exception. If that entry was not found, this search fails as well.
  EXPECT_NE(texto.find("command:2425", fallo), std::string::npos) << texto;
  EXPECT_NE(texto.find("command:564"), std::string::npos) << texto;
}

}  // namespace
