// The common command executor over a started engine with one mobile: the settings its rows flip and
// cycle (read back from "gps.ini" by Python's configparser), the volume and mute, the named-setting
// flip, the routing profile rows, the trip counters, the questions it asks, the home place, marking
// the position, unknown and no-action ids, and the desktop opener's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/open_file_name_quorv.h"
#include "engine/facade/vec_balizas.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/thread_comm.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;

// Fixture for command tests on the engine, viewer, document and mobile that Destinos sets up. It
// adds a shorthand for running a command and a reader that looks a setting up in the file on disk,
// so a test can tell a value held in memory from one really written.
class Ejecutor : public Destinos {
 protected:
  // The parameter comes before the element here, while Execute_Command takes the element first.
  // The hold time is fixed at 0, so tests that need one call Execute_Command themselves.
  bool Ejecuta(int32_t id, char const* parametro = nullptr, TElementoGPS* elemento = nullptr) {
    return visor_->Execute_Command(id, elemento, parametro, 0);
  }
  // The stored text of the key, as Python's configparser reads the settings file.
  static std::string Leido_Por_Python(char const* seccion, char const* clave) {
    TConfig& c = TConfig::Global();
    // The Python process sees nothing but the file, so pending values have to be written out
    // first; without the flush it could read the value from before the command.
    EXPECT_TRUE(c.Flush());
    std::string ini;
    std::vector<plat::DirEntry> entradas;
    // The loop does not stop at the first hit: when both folders hold a gps.ini, the one in the
    // executable's path wins.
    for (std::string const& carpeta : {quorv_test::TempDir(), plat::SystemName(TStringNomFitx::Ret_Path_Exe().c_str())}) {
      if (plat::FileExists((carpeta + "/gps.ini").c_str())) ini = carpeta + "/gps.ini";
    }
    if (ini.empty()) {
      // The ASSERT macros return without a value and so cannot be used in a function that returns
      // a string; the failure is recorded and an empty text returned instead.
      ADD_FAILURE() << "gps.ini not found";
      return "";
    }
    EXPECT_TRUE(quorv_test::HavePeer("python3"));
    std::string const salida = quorv_test::TempDir() + "/ejecutor_valor.txt";
    std::string const orden = std::string("/usr/bin/python3 -c \"import configparser; c = configparser.RawConfigParser(); "
                                          "c.optionxform = str; c.read('") +
                              ini + "', encoding='utf-8-sig'); print(c.get('" + seccion + "', '" + clave + "', fallback='<none>'))\" > '" +
                              salida + "'";
    EXPECT_EQ(quorv_test::RunCommand(orden), 0);
    // Python's print ends the value with a newline; the loop below strips it so that callers can
    // compare with the bare text.
    std::string texto = quorv_test::ReadFileBytes(salida);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    return texto;
  }
};

// One on/off command with the section and key it must flip. With repinta_o_checks true the first
// flip must add exactly one run of the viewer's checks; with false the count is not looked at,
// which does not mean that it stays the same.
struct Conmutador {
  int32_t id;
  char const* seccion;
  char const* clave;
  bool repinta_o_checks;
};

// Each key is first forced to "0", so the first run must leave "1" and the second "0" whatever the
// default is. Both results are compared in memory through GetValorStr and on disk through
// Leido_Por_Python.
TEST_F(Ejecutor, ToggleRowsFlipTheirSettingBothWays) {
  TConfig& c = TConfig::Global();
  for (Conmutador const& k : {Conmutador{107, "Windows", "Ver_Hints_Mapa", true},
                              Conmutador{117, "Mapa", "Pintar_mapas_halftone", true},
                              Conmutador{329, "Mapa", "Pintar_RecuadrosMapas", false},
                              Conmutador{652, "DEM", "Pintar_Grid_Todo__DEM", false},
                              Conmutador{213, "TiempoReal", "Mostrar_Vectores_Vel_Accel", true},
                              Conmutador{226, "TiempoReal", "Elastic_Line", true},
                              Conmutador{2539, "TiempoReal", "Show_TMC_Events", false},
                              Conmutador{308, "Mapa", "DrawMapsShadingRelief", false}}) {
    SCOPED_TRACE(k.clave);
    ASSERT_TRUE(c.SetValorStr(k.seccion, k.clave, "0"));
    int const checks = visor_->checks;
    EXPECT_TRUE(Ejecuta(k.id));
    DString valor;
    ASSERT_TRUE(c.GetValorStr(k.seccion, k.clave, valor));
    EXPECT_STREQ(valor.c_str(), "1");
    EXPECT_EQ(Leido_Por_Python(k.seccion, k.clave), "1");
    if (k.repinta_o_checks) {
      EXPECT_EQ(visor_->checks, checks + 1);
    }
    EXPECT_TRUE(Ejecuta(k.id));
    ASSERT_TRUE(c.GetValorStr(k.seccion, k.clave, valor));
    EXPECT_STREQ(valor.c_str(), "0");
    EXPECT_EQ(Leido_Por_Python(k.seccion, k.clave), "0");
  }
}

TEST_F(Ejecutor, CyclesAndTwoValueSwitches) {
  TConfig& c = TConfig::Global();
  struct Caso {
    int32_t id;
    // A getter and a setter per case let settings held in different members of the configuration
    // share one table and one loop.
    std::function<int32_t()> lee;
    std::function<void(int32_t)> pone;
    int32_t antes;
    int32_t despues;
  };
  auto render = [&] { return static_cast<int32_t>(c.RenderMode_3D); };
  auto pone_render = [&](int32_t v) { c.RenderMode_3D = v; };
  auto centro = [&] { return static_cast<int32_t>(c.CenterMode_MovingMap); };
  auto pone_centro = [&](int32_t v) { c.CenterMode_MovingMap = v; };
  auto mapa = [&] { return static_cast<int32_t>(c.CambioMapa_MovingMap); };
  auto pone_mapa = [&](int32_t v) { c.CambioMapa_MovingMap = v; };
  auto autozoom = [&] { return static_cast<int32_t>(c.Autozoom_MovingMap); };
  auto pone_autozoom = [&](int32_t v) { c.Autozoom_MovingMap = v; };
  auto sombreado = [&] { return static_cast<int32_t>(c.Shading); };
  auto pone_sombreado = [&](int32_t v) { c.Shading = v; };
  auto colorear = [&] { return static_cast<int32_t>(c.Colorear); };
  auto pone_colorear = [&](int32_t v) { c.Colorear = v; };
  // Each row reads: command, field, value before, value after. Command 1310 steps upwards but
  // leaves out 1 (0 to 2, 2 to 3) and wraps from 5 to 0; 206 steps down, 2 to 1 to 0; 1306 turns
  // both 1 and 3 into 0, and 0 into 1; 217 swaps 0 and 2, and 231 takes 2 to 0 and 1 to 2.
  std::vector<Caso> const casos = {
      {270, autozoom, pone_autozoom, 1, 0},   {270, autozoom, pone_autozoom, 0, 1},
      {1306, sombreado, pone_sombreado, 1, 0}, {1306, sombreado, pone_sombreado, 3, 0},
      {1306, sombreado, pone_sombreado, 0, 1},
      {1310, render, pone_render, 0, 2}, {1310, render, pone_render, 1, 2}, {1310, render, pone_render, 2, 3},
      {1310, render, pone_render, 4, 5}, {1310, render, pone_render, 5, 0}, {216, centro, pone_centro, 3, 0},
      {216, centro, pone_centro, 2, 3},  {217, centro, pone_centro, 2, 0},  {217, centro, pone_centro, 0, 2},
      {206, mapa, pone_mapa, 1, 0},      {206, mapa, pone_mapa, 2, 1},      {231, mapa, pone_mapa, 2, 0},
      {231, mapa, pone_mapa, 1, 2},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(std::to_string(k.id) + " from " + std::to_string(k.antes));
    // Setting the start value in each case keeps the rows independent of their order.
    k.pone(k.antes);
    EXPECT_TRUE(Ejecuta(k.id));
    EXPECT_EQ(k.lee(), k.despues);
  }
  // The colouring field: a number sets it, anything else leaves it.
  for (auto const& [parametro, campo] : std::vector<std::pair<char const*, int32_t>>{
           {"7", 7}, {"", 7}, {"x", 7}, {"-1", -1}}) {
    SCOPED_TRACE(parametro);
    // These rows do depend on their order: "7" stores 7, the empty text and "x" must then still
    // find 7, and "-1" shows that a negative number counts as a number.
    EXPECT_TRUE(Ejecuta(711, parametro));
    EXPECT_EQ(colorear(), campo);
  }
  EXPECT_TRUE(Ejecuta(772, nullptr));
  EXPECT_EQ(colorear(), -1);
  // TConfig::Global() outlives the test, so the values left by the last cases would leak into
  // later ones. Fixed values are put back, not the ones found on entry.
  pone_colorear(-1);
  c.CenterMode_MovingMap = 2;
  c.CambioMapa_MovingMap = 1;
  c.RenderMode_3D = 0;
  c.Autozoom_MovingMap = 1;
  c.Shading = 1;
}

// The step is 10 within 0 to 100: 95 would become 105 and is held at 100, 5 would become -5 and is
// held at 0, while 50 becomes 40. A press at the limit changes nothing but must still queue its
// click.
TEST_F(Ejecutor, VolumeStepsAreClampedAndClickAndMuteFlips) {
  TConfig& c = TConfig::Global();
  // The mute state is static and shared by the whole process, so it is kept here and put back at
  // the end.
  bool const muted = TThreadPitidos::Is_Muted();
  TThreadPitidos::Set_Muted(false);
  // The hold stays on while the queue is inspected, so that the click a command has queued is
  // still there to be counted.
  TThreadPitidos::Set_Hold_For_Tests(true);
  struct Caso {
    int32_t id;
    int32_t antes;
    int32_t despues;
  };
  for (Caso const& k : {Caso{2434, 95, 100}, Caso{2434, 100, 100}, Caso{2435, 5, 0}, Caso{2435, 50, 40}}) {
    SCOPED_TRACE(k.id);
    c.Volumen = k.antes;
    // Emptied before each command, so that the count of one below means one click for this press
    // and not a leftover of the case before.
    TThreadPitidos::Global().Clear_Queue();
    EXPECT_TRUE(Ejecuta(k.id));
    EXPECT_EQ(static_cast<int32_t>(c.Volumen), k.despues);
    VectorP<TWavConTipo> cola(0, 4, true);
    TThreadPitidos::Global().Copy_Queue(cola);
    ASSERT_EQ(cola.Count(), 1);
    EXPECT_EQ(cola[0].Kind, kWavClick);
    EXPECT_STREQ(cola[0].File.nom_fitx_ext(), "soundClick.wav");
  }
  TThreadPitidos::Global().Clear_Queue();
  TThreadPitidos::Set_Hold_For_Tests(false);
  EXPECT_TRUE(Ejecuta(2420));
  EXPECT_TRUE(TThreadPitidos::Is_Muted());
  EXPECT_EQ(Leido_Por_Python("Vistas", "Volumen_Mute"), "1");
  EXPECT_TRUE(Ejecuta(2420));
  EXPECT_FALSE(TThreadPitidos::Is_Muted());
  TThreadPitidos::Set_Muted(muted);
  c.Volumen = 70;
}

// The parameter has the form section|key, and the command turns "0" into "1" and back. A text that
// names no existing key still answers true, since the command itself is known, but must change
// nothing.
TEST_F(Ejecutor, NamedSettingFlipsOnlyAnExistingKey) {
  TConfig& c = TConfig::Global();
  ASSERT_TRUE(c.SetValorStr("Windows", "Ver_Hints_Mapa", "0"));
  EXPECT_TRUE(Ejecuta(566, "Windows|Ver_Hints_Mapa"));
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "1");
  EXPECT_TRUE(Ejecuta(566, "Windows|Ver_Hints_Mapa"));
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "0");
  // Taken after the two valid flips; the equality further down then shows that none of the bad
  // parameters got as far as the viewer's checks.
  int const checks = visor_->checks;
  // In order: a key that does not exist, an empty text, no separator, an empty section and an
  // empty key.
  for (char const* malo : {"Windows|No_Such_Key_Here", "", "Windows", "|Ver_Hints_Mapa", "Windows|"}) {
    SCOPED_TRACE(malo);
    EXPECT_TRUE(Ejecuta(566, malo));
  }
  EXPECT_TRUE(Ejecuta(566, nullptr));
  EXPECT_EQ(visor_->checks, checks);
  EXPECT_EQ(Leido_Por_Python("Windows", "No_Such_Key_Here"), "<none>");
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "0");
}

// The answer tells whether the executor knows the id, not whether anything happened: the second
// list answers true although it runs no checks and shows no message.
TEST_F(Ejecutor, UnknownIdsAnswerFalseAndNoActionIdsTrue) {
  for (int32_t id : {0, -1, 99999, 103, 2600}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(Ejecuta(id));
  }
  int const checks = visor_->checks;
  for (int32_t id : {127, 265, 266, 267, 397, 605, 2543, 2544}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(Ejecuta(id));
  }
  EXPECT_EQ(visor_->checks, checks);
  EXPECT_TRUE(app_.cajas.empty());
}

// The steps build on one another, so their order matters: 2506 runs off road with vehicle type 0,
// 2530 moves to on road with type 1, and 2535 finally returns to off road with type 0.
TEST_F(Ejecutor, RoutingProfileRows) {
  TConfig& c = TConfig::Global();
  c.OffRoadOnRoadMode = 0;
  c.Vehicle_Type = 0;
  c.Params_Shortest_Route = 1;
  visor_->recalculo_ruta = false;
  int checks = visor_->checks;
  // Already on vehicle type 0 in the same mode: no profile change, the bits and the mark all the same.
  EXPECT_TRUE(Ejecuta(2506));
  EXPECT_EQ(visor_->checks, checks + 1);
  // Bits 8 and 32 are added to the 1 that was there, giving 41; a plain assignment would lose bit
  // 1.
  EXPECT_EQ(static_cast<int32_t>(c.Params_Shortest_Route), 1 | 8 | 32);
  EXPECT_TRUE(visor_->recalculo_ruta);

  checks = visor_->checks;
  EXPECT_TRUE(Ejecuta(2530));
  EXPECT_EQ(static_cast<int32_t>(c.OffRoadOnRoadMode), 1);
  EXPECT_EQ(static_cast<int32_t>(c.Vehicle_Type), 1);
  // The profile change's own checks come before the row's.
  EXPECT_EQ(visor_->checks, checks + 2);
  // The change to on road with vehicle type 1 has to take back the two bits that 2506 set.
  EXPECT_EQ(static_cast<int32_t>(c.Params_Shortest_Route) & (8 | 32), 0);

  EXPECT_TRUE(Ejecuta(2503));
  // Read after a first run of 2503, so the comparison does not depend on what the profile change
  // left. The XOR then requires that the second run flips bit 1 and no other.
  int32_t const p = c.Params_Shortest_Route;
  EXPECT_TRUE(Ejecuta(2503));
  EXPECT_EQ(static_cast<int32_t>(c.Params_Shortest_Route), p ^ 1);
  EXPECT_TRUE(Ejecuta(2501));
  EXPECT_EQ(static_cast<int32_t>(c.Algorithm_Shortest_Route), 0);
  EXPECT_TRUE(Ejecuta(2536));
  EXPECT_EQ(static_cast<int32_t>(c.Algorithm_Shortest_Route), 1);
  EXPECT_TRUE(Ejecuta(2535));
  EXPECT_EQ(static_cast<int32_t>(c.OffRoadOnRoadMode), 0);
  EXPECT_EQ(static_cast<int32_t>(c.Vehicle_Type), 0);
}

TEST_F(Ejecutor, TripCounterResets) {
  struct Caso {
    int32_t id;
    // Indexes of the counters the command must reset; the rest of the eight must keep their value.
    // For 2466 that means 0, 3, 4, 6 and 7 change, while 1, 2 and 5 stay at 500.
    std::vector<int32_t> puestos_a_cero;
  };
  for (Caso const& k : {Caso{238, {0}}, Caso{239, {1}}, Caso{2515, {2}}, Caso{2545, {3}}, Caso{2456, {4}},
                        Caso{2467, {5}}, Caso{2525, {6}}, Caso{2526, {7}}, Caso{2466, {0, 6, 7, 3, 4}}}) {
    SCOPED_TRACE(k.id);
    for (int32_t i = 0; i < 8; ++i) movil_->Set_Trip_Counter(i, 500.0f, false);
    // The journey counter is reset once a run: each case is a run of its own.
    TTripCounter::Forget_Journey_Reset_For_Tests();
    EXPECT_TRUE(Ejecuta(k.id));
    for (int32_t i = 0; i < 8; ++i) {
      float v = -1.0f;
      bool atras = false;
      movil_->Get_Trip_Counter(i, v, atras);
      bool const cero = std::find(k.puestos_a_cero.begin(), k.puestos_a_cero.end(), i) != k.puestos_a_cero.end();
      // A listed counter must have left 500 and an unlisted one must still hold it. 500 has an
      // exact float value, so comparing with == does not suffer from rounding.
      EXPECT_EQ(v == 500.0f, !cero) << "counter " << i;
    }
  }
}

// Keeps the last question asked and how many there have been, so a test can tell a new question
// from the stale texts of the one before.
struct Pregunta {
  std::string titulo;
  std::string texto;
  std::string defecto;
  int veces = 0;
};

// The viewer hands back the registered user pointer as u, which must be a Pregunta. Null texts are
// stored as empty because a std::string cannot be built from a null pointer. It returns 1 without
// supplying a text, so what the viewer leaves pending stays visible to the test.
int32_t Responde(void* u, char const* titulo, char const* texto, char const* defecto, int32_t) {
  auto* p = static_cast<Pregunta*>(u);
  p->titulo = titulo != nullptr ? titulo : "";
  p->texto = texto != nullptr ? texto : "";
  p->defecto = defecto != nullptr ? defecto : "";
  ++p->veces;
  return 1;
}

TEST_F(Ejecutor, QuestionsLeaveTheirPendingKinds) {
  Pregunta p;
  visor_->callback_input_text = &Responde;
  visor_->callback_input_text_user = &p;
  // The first question offers the current rotation in degrees as its default: 0.5 radians are
  // 28.65 degrees, cut to "28" and not rounded to 29. The pending kind 28 checked beside it is a
  // different number that happens to match.
  visor_->dc->SetRotation(0.5f);
  EXPECT_TRUE(Ejecuta(116));
  EXPECT_EQ(visor_->tipo_pendiente, 28);
  EXPECT_EQ(p.defecto, "28");
  EXPECT_EQ(p.veces, 1);
  EXPECT_TRUE(Ejecuta(2603));
  EXPECT_EQ(visor_->tipo_pendiente, 44);
  EXPECT_EQ(p.defecto, "");
  EXPECT_EQ(p.veces, 2);
  visor_->dc->SetRotation(0.0f);
  // The user pointer leads to a local of this test, so the callback has to be removed before that
  // local goes away.
  visor_->callback_input_text = nullptr;
}

TEST_F(Ejecutor, HomePlace) {
  ASSERT_EQ(doc_->flota.GetHomeGeocode(), nullptr);
  // With no home stored, 271 shows one message and still answers true; the message is what tells
  // this case from a real departure.
  EXPECT_TRUE(Ejecuta(271));
  ASSERT_EQ(app_.cajas.size(), 1u);
  EXPECT_EQ(app_.cajas[0].texto, TIdiomaDefGPS::Texto('R', 120).c_str());
  EXPECT_EQ(app_.cajas[0].flags, 0u);

  app_.cajas.clear();
  EXPECT_TRUE(Ejecuta(263));
  TGeoCode* casa = doc_->flota.GetHomeGeocode();
  ASSERT_NE(casa, nullptr);
  double lon = 0.0;
  double lat = 0.0;
  casa->posicion.Get_Position(lon, lat);
  EXPECT_NEAR(lon, 1.50, 1e-5);
  EXPECT_NEAR(lat, 42.50, 1e-5);
  ASSERT_EQ(app_.cajas.size(), 1u);
  std::string const inicio = std::string(TIdiomaDefGPS::Texto('R', 106).c_str()) + "\r\n";
  // rfind with position 0 can match at the very start and nowhere else, so this is a test for a
  // prefix; what follows the heading is left open.
  EXPECT_EQ(app_.cajas[0].texto.rfind(inicio, 0), 0u) << app_.cajas[0].texto;

  // Without a destination nothing changes.
  app_.cajas.clear();
  EXPECT_TRUE(Ejecuta(277));
  EXPECT_TRUE(app_.cajas.empty());

  // With a home entry, 271 goes there (off road: the mobile heads for it).
  Coloca(geo_test::Punto(1.40, 42.40), 0.0f, 0.0f);
  EXPECT_TRUE(Ejecuta(271));
  EXPECT_TRUE(app_.cajas.empty());
  ASSERT_NE(movil_->objetivo, nullptr);
  // The mobile was moved to 1.40, 42.40 just before, so a target within a metre of 1.50, 42.50
  // must come from the stored home and not from the current position.
  EXPECT_LT(movil_->objetivo->posicion.Distance(geo_test::Punto(1.50, 42.50), 3), 1.0);

  // The destination becomes the home place.
  app_.cajas.clear();
  EXPECT_TRUE(Ejecuta(277));
  ASSERT_EQ(app_.cajas.size(), 1u);
}

// "1" switches recording on and "0" switches it off. Without a parameter, and also with "x" or
// "-1", the result is the opposite of the value before.
TEST_F(Ejecutor, TrackRecordingParameter) {
  TConfig& c = TConfig::Global();
  struct Caso {
    bool antes;
    char const* parametro;
    bool despues;
  };
  for (Caso const& k : {Caso{false, "1", true}, Caso{true, "0", false}, Caso{true, nullptr, false},
                        Caso{false, nullptr, true}, Caso{false, "x", true}, Caso{true, "-1", false}}) {
    SCOPED_TRACE(k.parametro != nullptr ? k.parametro : "(none)");
    c.GravarTrack_MovingMap = k.antes;
    EXPECT_TRUE(Ejecuta(202, k.parametro));
    EXPECT_EQ(static_cast<bool>(c.GravarTrack_MovingMap), k.despues);
    // The mobiles read their own settings object, which must follow the configuration at once;
    // otherwise the two would disagree about recording.
    EXPECT_EQ(TDatosMovilMovingMap::Settings()->GravarTrack_MovingMap, k.despues);
  }
}

// Both marking commands answer true with the fleet closed but must not act, so the document gains
// no waypoint file.
TEST_F(Ejecutor, MarkingThePositionNeedsALiveFleet) {
  doc_->flota.Close(false);
  ASSERT_FALSE(doc_->flota.Is_Active());
  int32_t const antes = doc_->balizas.Count();
  EXPECT_TRUE(Ejecuta(205));
  EXPECT_TRUE(Ejecuta(2523));
  EXPECT_EQ(doc_->balizas.Count(), antes);
}

struct Apertura {
  std::vector<std::string> nombres;
};

// Takes the place of the desktop's opener: it notes the name and reports success, so no program is
// started during the test.
bool Abre(void* u, std::string const& nombre) {
  static_cast<Apertura*>(u)->nombres.push_back(nombre);
  return true;
}

TEST_F(Ejecutor, ShellOpenHandsOverOnlyDocuments) {
  Apertura a;
  plat::Set_Desktop_Opener_Hook(&Abre, &a);
  std::string const dir = quorv_test::NewTempSubdir("shell_open");
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/help.html", "<html></html>"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/run.sh", "echo"));
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/plain", "x"));
  // This file has no extension to be refused for, but carries the execute permission.
  ASSERT_EQ(quorv_test::RunCommand("chmod +x '" + dir + "/plain'"), 0);
  // Shell_Open takes the engine's internal form of a name, so the system path is converted first.
  // An empty argument gives the folder's path with a trailing slash, which is one of the names to
  // be refused.
  auto interno = [&](char const* nombre) { return TStringNomFitx(plat::InternalName((dir + "/" + nombre).c_str()).c_str()); };
  EXPECT_TRUE(visor_->Shell_Open(interno("help.html"), "ignored"));
  ASSERT_EQ(a.nombres.size(), 1u);
  EXPECT_EQ(a.nombres[0], dir + "/help.html");
  for (char const* rechazado : {"missing.html", "run.sh", "plain", ""}) {
    SCOPED_TRACE(rechazado);
    EXPECT_FALSE(visor_->Shell_Open(interno(rechazado), nullptr));
  }
  EXPECT_FALSE(visor_->Shell_Open(TStringNomFitx(plat::InternalName(dir.c_str()).c_str()), nullptr));
  // Still the one call made for help.html: the refusals have to happen before the opener is
  // reached, not by its answer.
  EXPECT_EQ(a.nombres.size(), 1u);
  // The hook holds the address of a local, so it is removed before the test ends.
  plat::Set_Desktop_Opener_Hook(nullptr, nullptr);
}

}  // namespace

namespace {

using destinos_prueba::Muestra;
using destinos_prueba::VisorDestinos;

// A device that records the transfers and fails, or throws, as the test says.
class GPSPrueba : public TCommGPS {
 public:
  // Counts the attempt before it can throw, so a failed transfer is counted too, and samples the
  // fleet's state in the middle of the transfer, when the live link should be down. The thrown
  // value is an int, so a handler for std::exception would not catch it; giving the link back must
  // not rely on one.
  void Upload_Waypoints(TBalizas&, int32_t) override {
    ++envios;
    activo_durante = flota != nullptr && flota->Is_Active();
    if (lanza) throw 7;
  }
  bool Upload_Routes(TBalizasBase&) override {
    ++envios;
    return false;
  }
  // Must be set before a transfer: with a null fleet activo_durante would become false, just as if
  // the link had been stopped.
  TControlFlota* flota = nullptr;
  bool lanza = false;
  int envios = 0;
  // Starts as true so that a check for false cannot pass when no transfer took place.
  bool activo_durante = true;
};

class DocumentoPrueba : public TDatos_QuorvGPS_Pocket {
 public:
  using TDatos_QuorvGPS_Pocket::TDatos_QuorvGPS_Pocket;
  // Replaces the document's device, so transfer commands run their normal path and end in the
  // recorder. The device is a member and lives as long as the document.
  TCommGPS& Comm_GPS() override { return gps; }
  GPSPrueba gps;
};

// A viewer whose saves are recorded; a save may run the mark command again, as a second press
// arriving while the first still runs would.
class VisorGuardados : public VisorDestinos {
 public:
  // Nothing is written; the element and the close flag are stored side by side, so entry n of
  // guardados belongs to entry n of cierres.
  bool Save_Element_Of_Viewer(TElementoGPS* e, bool cerrar) override {
    guardados.push_back(e);
    cierres.push_back(cerrar);
    // This runs inside the mark command that asked for the save, and reentra stays on meanwhile.
    // If the command did not ignore the inner press, each mark would save and each save would mark
    // again without end.
    if (reentra) Execute_Command(205, nullptr, nullptr, 0);
    return true;
  }
  // The request is noted and the element stays loaded, so a test can go on using it after a
  // closing command.
  bool Close_Element(TElementoGPS* e) override {
    cerrados_elementos.push_back(e);
    return true;
  }
  void Close_All_Of_Kind(int32_t tipo) override { tipos_cerrados.push_back(tipo); }
  std::vector<TElementoGPS*> cerrados_elementos;
  std::vector<int32_t> tipos_cerrados;
  std::vector<TElementoGPS*> guardados;
  std::vector<bool> cierres;
  bool reentra = false;
};

// The started engine again, but with a viewer that records saves and closings and a document whose
// device is the recorder above. Both are built here and not taken from Destinos, because their
// types differ.
class EjecutorDispositivo : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    quorv_test::MotorConVentana::SetUp();
    DString error;
    ASSERT_TRUE(quorv_test::Start_Engine(motor_, ventana_, error)) << error.c_str();
    visor_ = std::make_unique<VisorGuardados>();
    // The document is built on the viewer's own element, so the viewer has to exist first. The
    // fixture owns this pointer and deletes it in TearDown.
    doc_ = new DocumentoPrueba(&visor_->elemento);
    doc_->gps.flota = &doc_->flota;
    visor_->Bind_Document(doc_);
    doc_->visor = visor_.get();
    doc_->Set_MessageBox_Callback(&Muestra, &app_);
    visor_->Set_Window(ventana_);
    movil_ = doc_->flota.Get_Current_Mobile();
    ASSERT_NE(movil_, nullptr);
    // The write lock is held until SetUp returns and covers the change to the mobile's history
    // below. The last point of that history is taken as the present position, so at least one
    // point must exist.
    TThreadBlockElem bloqueo(movil_, BlockElem_Escritura);
    movil_->historia->puntos[movil_->historia->puntos.Count() - 1].posicion = geo_test::Punto(1.50, 42.50);
  }
  void TearDown() override {
    // The viewer is shut down while its document still exists, and the document is deleted before
    // the viewer whose element it was built on. The engine that both run over closes after them.
    visor_->Shutdown();
    delete doc_;
    visor_.reset();
    motor_.Close(true);
    quorv_test::MotorConVentana::TearDown();
  }
  // Activates the mobile if needed and can be called again. The tests call it before each live
  // step, because a transfer leaves the mobile inactive.
  void En_Vivo() {
    if (!movil_->Is_Active()) movil_->Activate(0, nullptr);
    ASSERT_TRUE(doc_->flota.Is_Active());
  }

  TQuorvGPSEngineInterface motor_;
  std::unique_ptr<VisorGuardados> visor_;
  DocumentoPrueba* doc_ = nullptr;
  destinos_prueba::Aplicacion app_;
  TDatosMovilMovingMap* movil_ = nullptr;
};

TEST_F(EjecutorDispositivo, TransfersRunWithTheLiveLinkDownAndItComesBack) {
  TBalizas& usuario = doc_->Get_User_Waypoints();
  usuario.New_Waypoint_At(nullptr, geo_test::Punto(1.5, 42.5), nullptr);

  // Not live: nothing is stopped, nothing restarted.
  movil_->Deactivate();
  ASSERT_FALSE(doc_->flota.Is_Active());
  EXPECT_TRUE(visor_->Execute_Command(1005, nullptr, nullptr, 0));
  EXPECT_EQ(doc_->gps.envios, 1);
  EXPECT_TRUE(visor_->moving_map.empty());

  En_Vivo();
  int const checks = visor_->checks;
  EXPECT_TRUE(visor_->Execute_Command(1005, nullptr, nullptr, 0));
  EXPECT_EQ(doc_->gps.envios, 2);
  // Sampled by the device during the upload: the link went down before the transfer began, not
  // merely at some point in the command.
  EXPECT_FALSE(doc_->gps.activo_durante);
  EXPECT_FALSE(movil_->Is_Active());
  EXPECT_GT(visor_->checks, checks);
  // The restart shows as the single -1 recorded in moving_map; the mobile itself is still inactive
  // here, which is why the next step makes it live again.
  EXPECT_EQ(visor_->moving_map, std::vector<int32_t>{-1});

  // A transfer that throws still gives the link back.
  visor_->moving_map.clear();
  En_Vivo();
  doc_->gps.lanza = true;
  // The exception has to reach the caller, and the link must still be given back on the way out,
  // so the restart cannot simply stand after the upload.
  EXPECT_ANY_THROW(visor_->Execute_Command(1005, nullptr, nullptr, 0));
  EXPECT_EQ(visor_->moving_map, std::vector<int32_t>{-1});
}

TEST_F(EjecutorDispositivo, MarkingThePositionAddsAndSavesTheUserWaypoint) {
  En_Vivo();
  TPuntoCoord fix;
  doc_->flota.Get_Current_Fix_Position(fix);
  ASSERT_TRUE(fix.Is_Plausible());
  struct Caso {
    int32_t id;
    // Flag bits the command must clear, and below them the bits it must set. Command 205 clears
    // kFlagVacio and makes the file visible; 2523 takes nothing away, so its kFlagVacio must
    // survive.
    uint32_t quita;
    uint32_t pone;
  };
  for (Caso const& k : {Caso{205, TElementoGPS::kFlagVacio,
                             TElementoGPS::kFlagGuardarSinPreguntar | TElementoGPS::kFlagVisible},
                        Caso{2523, 0, TElementoGPS::kFlagGuardarSinPreguntar}}) {
    SCOPED_TRACE(k.id);
    TBalizas& usuario = doc_->Get_User_Waypoints();
    // Starting with this flag alone means that the bits found afterwards were set by the command
    // and not by the previous case.
    usuario.flags = TElementoGPS::kFlagVacio;
    int32_t const antes = usuario.balizas.Count();
    visor_->guardados.clear();
    visor_->cierres.clear();
    EXPECT_TRUE(visor_->Execute_Command(k.id, nullptr, nullptr, 0));
    ASSERT_EQ(usuario.balizas.Count(), antes + 1);
    // New waypoints go to the end, so the old count is the index of the new one.
    EXPECT_TRUE(usuario.balizas[antes].posicion.Same_Position(fix));
    EXPECT_EQ(usuario.flags & k.quita, 0u);
    EXPECT_EQ(usuario.flags & k.pone, k.pone);
    if (k.quita == 0) {
      EXPECT_NE(usuario.flags & TElementoGPS::kFlagVacio, 0u);
    }
    EXPECT_EQ(visor_->guardados, std::vector<TElementoGPS*>{&usuario});
    EXPECT_EQ(visor_->cierres, std::vector<bool>{false});
  }

  // A press while one runs is ignored, and the next one works again.
  TBalizas& usuario = doc_->Get_User_Waypoints();
  int32_t const antes = usuario.balizas.Count();
  visor_->guardados.clear();
  visor_->reentra = true;
  EXPECT_TRUE(visor_->Execute_Command(205, nullptr, nullptr, 0));
  EXPECT_EQ(usuario.balizas.Count(), antes + 1);
  EXPECT_EQ(visor_->guardados.size(), 1u);
  visor_->reentra = false;
  // The mark that rejects a second press must be released when the first one finishes; otherwise
  // this press would add nothing.
  EXPECT_TRUE(visor_->Execute_Command(205, nullptr, nullptr, 0));
  EXPECT_EQ(usuario.balizas.Count(), antes + 2);
}

TEST_F(EjecutorDispositivo, TheMobilesScreenPointsAnchorTheView) {
  TConfig& c = TConfig::Global();
  IDC_QuorvGPS* dc = visor_->dc;
  ASSERT_NE(dc, nullptr);
  int32_t const centro = c.CenterMode_MovingMap;
  int32_t const arriba = c.TrackUp_MovingMap;
  struct Caso {
    char const* nombre;
    int32_t modo;
    int32_t rumbo_arriba;
    int32_t estado;
    // True when the anchor must take the second point. That takes centre mode 2, heading up and a
    // state other than 23 together; each of the other three cases changes one of these and falls
    // back to the first point.
    bool alterno;
  };
  // With the fleet live and nothing followed the anchor is left alone, as the end of this test
  // checks, so the table runs with the mobile inactive.
  movil_->Deactivate();
  for (Caso const& k : {Caso{"centre mode 2, heading up", 2, 1, 0, true}, Caso{"centre mode 3", 3, 1, 0, false},
                        Caso{"north up", 2, 0, 0, false}, Caso{"while editing", 2, 1, 23, false}}) {
    SCOPED_TRACE(k.nombre);
    c.CenterMode_MovingMap = k.modo;
    c.TrackUp_MovingMap = k.rumbo_arriba;
    visor_->estado = k.estado;
    // Reset to a value that neither point has, so the result cannot be left over from the previous
    // case.
    dc->SetAnchorPoint(TPointIG{0, 0});
    visor_->SetPixelPosMobile(TPointIG{40, 50}, TPointIG{60, 70});
    EXPECT_EQ(visor_->movil_pixel_x, 40);
    EXPECT_EQ(visor_->movil_pixel_y2, 70);
    EXPECT_EQ(dc->anchor.x, k.alterno ? 60 : 40);
    EXPECT_EQ(dc->anchor.y, k.alterno ? 70 : 50);
  }
  visor_->estado = 0;
  // The live fleet with nothing followed: the points are kept, the anchor stays.
  En_Vivo();
  visor_->conductor_vista = nullptr;
  dc->SetAnchorPoint(TPointIG{1, 2});
  visor_->SetPixelPosMobile(TPointIG{40, 50}, TPointIG{60, 70});
  EXPECT_EQ(visor_->movil_pixel_x, 40);
  EXPECT_EQ(dc->anchor.x, 1);
  EXPECT_EQ(dc->anchor.y, 2);
  c.CenterMode_MovingMap = centro;
  c.TrackUp_MovingMap = arriba;
}

TEST_F(EjecutorDispositivo, NewWaypointFileAndClosingRows) {
  int32_t const antes = doc_->balizas.Count();
  EXPECT_TRUE(visor_->Execute_Command(413, nullptr, nullptr, 0));
  ASSERT_EQ(doc_->balizas.Count(), antes + 1);
  // The new file is appended, so its index is the old count; Exists is asked first so that the
  // entry is not used when it is not there.
  TElementoGPS* nuevo = doc_->balizas.hijos.Exists(antes) ? &doc_->balizas.hijos[antes] : nullptr;
  ASSERT_NE(nuevo, nullptr);
  EXPECT_NE(nuevo->flags & TElementoGPS::kFlagModificado, 0u);
  EXPECT_EQ(visor_->refrescos.back(), nuevo);

  TBalizas* con_nombre = visor_->New_Waypoint_File("paseo");
  ASSERT_NE(con_nombre, nullptr);
  // The name was given without an extension; the new file adds .wpt itself.
  EXPECT_STREQ(con_nombre->nom.nom_fitx_ext(), "paseo.wpt");
  EXPECT_EQ(con_nombre->flags & TElementoGPS::kFlagVacio, 0u);
}

}  // namespace

namespace {

// Writes a waypoint file with one waypoint per pair of longitude and latitude, named P0, P1 and so
// on in the order given, so results can be compared by name. A failed ASSERT leaves this helper
// but not the test that called it.
void Fichero_POIs(std::string const& ruta, std::vector<std::pair<double, double>> const& puntos) {
  TBalizas b(nullptr, 0);
  int k = 0;
  for (auto const& [lon, lat] : puntos) {
    auto* w = new TBaliza(&b);
    w->nom.Dsprintf("P%d", k++);
    w->posicion = geo_test::Punto(lon, lat);
    b.Insert_Waypoint(w, -1, false);
  }
  DString error;
  ASSERT_TRUE(b.GravateComo(TStringNomFitx(quorv_test::Nombre(ruta).c_str()), error, nullptr, nullptr)) << error.c_str();
}

// Finds a layer by name, or gives null for a null set or an unknown name. The index runs from
// Base() and not from 0, and Exists skips gaps. The pointer leads into the set, so it is good as
// long as the set keeps that layer.
TCapaPolilineas* Capa_De(TCapasPolilineas* set, char const* nombre) {
  if (set == nullptr) return nullptr;
  for (int32_t i = set->capas.Base(); i < set->capas.Base() + set->capas.Count(); ++i) {
    if (set->capas.Exists(i) && set->capas[i].nom == nombre) return &set->capas[i];
  }
  return nullptr;
}

std::vector<std::string> Nombres_De(VectorP<TGeoCode>& lista) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < lista.Count(); ++i) r.push_back(lista[i].nombre.c_str());
  return r;
}

TEST_F(EjecutorDispositivo, PointsOfInterestNearAPlace) {
  std::string const raiz = quorv_test::NewTempSubdir("ejecutor_pois");
  std::filesystem::create_directories(raiz + "/Food");
  // P0 lies near the mobile (1.50, 42.50), P2 near the geocode's place (1.60, 42.60).
  Fichero_POIs(raiz + "/Shop.wpt", {{1.501, 42.50}, {1.55, 42.55}, {1.599, 42.60}});
  Fichero_POIs(raiz + "/Food/Food.wpt", {{1.52, 42.52}});
  TOpcionesCapasPOI opciones;
  opciones.carpeta_pois = quorv_test::Nombre(raiz);
  doc_->pois.Load_Layers(&opciones);
  TCapaPolilineas* tienda = Capa_De(doc_->pois.capas_personales, "Shop");
  ASSERT_NE(tienda, nullptr);

  struct Caso {
    char const* nombre;
    // The cases show two bits at work: 4 runs the search directly while 0 runs it as a slow
    // process with the same results, and 32 leaves the layers out of the list.
    int32_t flags;
    bool con_capa;
    // Where distances are measured from: 0 is the mobile and 2 the geocode's place, which falls
    // back to the mobile when the geocode has no position.
    int32_t fuente;
    bool geocode_fijado;
    char const* mapa;
    std::vector<std::string> capas;
    std::vector<std::string> lugares;
  };
  // Without a layer the call lists layers; with one it lists that layer's places, nearest first.
  // P1 lies midway between the mobile and the geocode's place, so changing the origin exactly
  // reverses the order of the three.
  std::vector<Caso> const casos = {
      {"the layers", 4, false, 0, false, "", {"Food", "Shop"}, {}},
      {"the layers left out", 4 | 32, false, 0, false, "", {}, {}},
      {"the layers, as a slow process", 0, false, 0, false, "", {"Food", "Shop"}, {}},
      {"near the mobile", 4, true, 0, false, "", {}, {"P0", "P1", "P2"}},
      {"near the geocode", 4, true, 2, true, "", {}, {"P2", "P1", "P0"}},
      {"an unset geocode: near the mobile", 4, true, 2, false, "", {}, {"P0", "P1", "P2"}},
      {"the routing map also searches the layers", 4, true, 0, false, "/routingmap", {}, {"P0", "P1", "P2"}},
      {"a named map only", 4, true, 0, false, "Other.vmap", {}, {}},
      {"as a slow process", 0, true, 2, true, "", {}, {"P2", "P1", "P0"}},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(k.nombre);
    TGeoCode g;
    if (k.geocode_fijado) g.posicion = geo_test::Punto(1.60, 42.60);
    VectorP<TElementoGPS> encontrados(0, 8, false);
    VectorP<TGeoCode> lugares(0, 8, true);
    EXPECT_TRUE(visor_->GetProximityPOIS(k.flags, k.con_capa ? tienda : nullptr, k.fuente, g, k.mapa, encontrados,
                                         lugares));
    std::vector<std::string> capas;
    for (int32_t i = 0; i < encontrados.Count(); ++i) capas.push_back(encontrados[i].nom.c_str());
    EXPECT_EQ(capas, k.capas);
    EXPECT_EQ(Nombres_De(lugares), k.lugares);
    // The names above fix the order for known points; this also checks that the distances stored
    // in the results agree with it.
    for (int32_t i = 1; i < lugares.Count(); ++i) {
      EXPECT_LE(lugares[i - 1].distancia, lugares[i].distancia);
    }
  }
}

}  // namespace

namespace {

TEST_F(Ejecutor, SkippingWaypointsOfTheFollowedRoute) {
  // Nothing followed: nothing to skip, nothing restarted.
  visor_->recalculo_ruta = false;
  // 225 moves on to the next waypoint and 224 goes back to the previous one. With nothing followed
  // both answer true and leave the viewer as it was.
  EXPECT_TRUE(Ejecuta(225));
  EXPECT_TRUE(Ejecuta(224));
  EXPECT_EQ(movil_->ruta, nullptr);
  EXPECT_FALSE(visor_->recalculo_ruta);

  TRuta* ruta = Ruta_Cargada("Loop", 5, false);
  visor_->Follow_Route_From(ruta, 0, false);
  ASSERT_EQ(movil_->ruta, ruta);
  // At the start of the route there is no previous waypoint.
  ASSERT_FALSE(movil_->Can_Go_Back_Waypoint());
  // At the first waypoint going back is a no-op. recalculo_ruta staying false proves that
  // navigation was not restarted, which the route alone would not show.
  EXPECT_TRUE(Ejecuta(224));
  EXPECT_FALSE(visor_->recalculo_ruta);

  ASSERT_TRUE(movil_->Can_Skip_Waypoint());
  EXPECT_TRUE(Ejecuta(225));
  // Navigation starts again on the same route, which stays loaded, with recalculation allowed.
  EXPECT_EQ(movil_->ruta, ruta);
  EXPECT_TRUE(visor_->recalculo_ruta);
  // Starting navigation again involves stopping the current one, which closes computed routes; a
  // route the user loaded must survive that.
  EXPECT_GE(doc_->rutas.hijos.Find(ruta), 0);
}

}  // namespace

namespace {

TEST_F(EjecutorDispositivo, ClosingTheWaypointFileOfAnElement) {
  TConfig& c = TConfig::Global();
  bool const multiples = c.Multiples_WaypointFiles;
  c.Multiples_WaypointFiles = true;
  TBalizas& usuario = doc_->Get_User_Waypoints();
  usuario.New_Waypoint_At(nullptr, geo_test::Punto(1.5, 42.5), nullptr);
  TBalizas* otro = visor_->New_Waypoint_File("otro");
  ASSERT_NE(otro, nullptr);
  TBaliza* punto = otro->New_Waypoint_At(nullptr, geo_test::Punto(1.6, 42.6), nullptr);
  ASSERT_NE(punto, nullptr);
  // The user's own file and the one just made; the command has to choose between them.
  ASSERT_EQ(doc_->balizas.Count(), 2);

  // Several files: the element's own file, else the user file.
  EXPECT_TRUE(visor_->Execute_Command(403, punto, nullptr, 0));
  EXPECT_TRUE(visor_->Execute_Command(403, nullptr, nullptr, 0));
  // The point leads to the file that holds it, and no element leads to the user's file. Both are
  // still loaded afterwards because this viewer merely records the closing.
  EXPECT_EQ(visor_->cerrados_elementos, (std::vector<TElementoGPS*>{otro, &usuario}));
  EXPECT_TRUE(visor_->tipos_cerrados.empty());
  // One file only, or several files not allowed: all of them.
  c.Multiples_WaypointFiles = false;
  // The same element as before, but with several files not allowed it no longer matters which file
  // holds it: the whole kind is closed.
  EXPECT_TRUE(visor_->Execute_Command(403, punto, nullptr, 0));
  EXPECT_EQ(visor_->tipos_cerrados, std::vector<int32_t>{TVisor_QuorvGPS_Comun::kCerrarBalizas});
  c.Multiples_WaypointFiles = multiples;
}

// 406 saves the waypoint file that holds the element; 407 asks the application for a name for it, the
// user waypoint file when the element is in none.
TEST_F(EjecutorDispositivo, SavingTheWaypointFileOfAnElement) {
  TBalizas& usuario = doc_->Get_User_Waypoints();
  usuario.New_Waypoint_At(nullptr, geo_test::Punto(1.5, 42.5), nullptr);
  TBalizas* otro = visor_->New_Waypoint_File("otro");
  ASSERT_NE(otro, nullptr);
  TBaliza* punto = otro->New_Waypoint_At(nullptr, geo_test::Punto(1.6, 42.6), nullptr);
  ASSERT_NE(punto, nullptr);
  visor_->guardados.clear();
  visor_->cierres.clear();
  EXPECT_TRUE(visor_->Execute_Command(406, punto, nullptr, 0));
  EXPECT_EQ(visor_->guardados, std::vector<TElementoGPS*>{otro});
  EXPECT_EQ(visor_->cierres, std::vector<bool>{false});

  // A lambda without captures cannot reach ordinary locals, but it can use a static one. It keeps
  // its contents when the test is run again in the same process, hence the clear that follows.
  static std::vector<std::string> pedidos;
  pedidos.clear();
  visor_->callback_file_open = [](void*, TOpenFileNameQuorv& p) {
    pedidos.push_back(p.nombre.c_str() != nullptr ? p.nombre.c_str() : "");
    return 0;
  };
  EXPECT_TRUE(visor_->Execute_Command(407, punto, nullptr, 0));
  EXPECT_EQ(visor_->tipo_pendiente, TVisor_QuorvGPS_Comun::kPendienteGuardar);
  EXPECT_EQ(visor_->sujeto_pendiente, otro);
  // Nobody answers the pending question here, so it is cleared by hand before the next command
  // leaves its own.
  visor_->tipo_pendiente = 0;
  EXPECT_TRUE(visor_->Execute_Command(407, nullptr, nullptr, 0));
  EXPECT_EQ(visor_->sujeto_pendiente, &usuario);
  EXPECT_EQ(pedidos.size(), 2u);
  visor_->tipo_pendiente = 0;
  visor_->callback_file_open = nullptr;
}

TEST_F(EjecutorDispositivo, StoppingRecordingClosesTheRecordedTrack) {
  TConfig& c = TConfig::Global();
  c.GravarTrack_MovingMap = true;
  auto* track = new TVolGPS(nullptr);
  doc_->tracks.Insert_Child(track, -1);
  ASSERT_TRUE(movil_->Attach_Track(track));
  EXPECT_TRUE(visor_->Execute_Command(2529, nullptr, nullptr, 0));
  EXPECT_FALSE(static_cast<bool>(c.GravarTrack_MovingMap));
  EXPECT_FALSE(TDatosMovilMovingMap::Settings()->GravarTrack_MovingMap);
  EXPECT_EQ(visor_->cerrados_elementos, std::vector<TElementoGPS*>{track});
  // Close_Element does nothing but record in this fixture, so the mobile's track was detached
  // apart from the closing; otherwise the mobile would go on pointing to a closed track.
  EXPECT_EQ(movil_->track, nullptr);
  // Nothing recorded: nothing closed.
  EXPECT_TRUE(visor_->Execute_Command(2529, nullptr, nullptr, 0));
  EXPECT_EQ(visor_->cerrados_elementos.size(), 1u);
  c.GravarTrack_MovingMap = true;
}

TEST_F(EjecutorDispositivo, NewWaypointAtTheShownPositionOnlyWhileLive) {
  TBalizas& usuario = doc_->Get_User_Waypoints();
  movil_->Deactivate();
  // Without a live fleet there is no shown position to use: the command is still answered with
  // true, but the file stays empty.
  EXPECT_TRUE(visor_->Execute_Command(215, nullptr, "flag", 0));
  EXPECT_EQ(usuario.balizas.Count(), 0);
  En_Vivo();
  EXPECT_TRUE(visor_->Execute_Command(215, nullptr, "flag", 0));
  ASSERT_EQ(usuario.balizas.Count(), 1);
  EXPECT_EQ(usuario.balizas[0].simbolo, "flag");
  // Unlike 205, which saves the file at once, 215 leaves the new waypoint unsaved.
  EXPECT_TRUE(visor_->guardados.empty());
}

TEST_F(EjecutorDispositivo, TheOnRoadSwitchChangesTheProfile) {
  TConfig& c = TConfig::Global();
  c.OffRoadOnRoadMode = 0;
  int const checks = visor_->checks;
  EXPECT_TRUE(visor_->Execute_Command(276, nullptr, nullptr, 0));
  EXPECT_EQ(static_cast<int32_t>(c.OffRoadOnRoadMode), 1);
  // The mobiles' settings must change along with the configuration, or navigation would keep to
  // the old mode.
  EXPECT_EQ(TDatosMovilMovingMap::Settings()->OffRoadOnRoadMode, 1);
  // The row's checks and the profile change's.
  EXPECT_EQ(visor_->checks, checks + 2);
  EXPECT_TRUE(visor_->Execute_Command(276, nullptr, nullptr, 0));
  EXPECT_EQ(static_cast<int32_t>(c.OffRoadOnRoadMode), 0);
}

}  // namespace

namespace {

TEST_F(Ejecutor, ZoomStepsScaleWithTheHoldTimeAndKeepTheCursorsPlace) {
  IDC_QuorvGPS* dc = visor_->dc;
  ASSERT_NE(dc, nullptr);
  dc->mode = 0;
  TProyeccion utm;
  utm.Create(0);
  // The zone is packed with the UTM band letter in the high byte and the zone number in the low
  // one. Zone 31 spans 0 to 6 degrees east and band T 40 to 48 degrees north, so 31T contains the
  // test's place at 1.5, 42.5.
  utm.Set_Zone(static_cast<uint16_t>(('T' << 8) | 31));
  dc->SetProjection(utm);
  dc->view_width = 200;
  dc->view_height = 200;
  dc->CenterOn(geo_test::Punto(1.5, 42.5), 0.5f);
  dc->UpdateView();
  float const antes = dc->GetScale();
  ASSERT_GT(antes, 0.0f);
  // The shown distance grows by 1 / (1 - 0.3): the pixels per unit shrink by 1 - 0.3.
  EXPECT_TRUE(visor_->Execute_Command(102, nullptr, nullptr, 300));
  // A hold of 300 counts as 0.3, so the ratio is 1 / 0.7, about 1.43: a scale of 0.5 would become
  // 0.35.
  EXPECT_NEAR(antes / dc->GetScale(), 1.0 / (1.0 - 0.3), 1e-4);
  dc->UpdateView();

  // With the map cursor shown the zoom keeps the place under it.
  TRectIG const r = dc->GetMapRect();
  // A quarter of the way in from the top left corner. It must lie off the centre, because a zoom
  // about the centre would leave the middle pixel's place where it is and the two behaviours could
  // not be told apart.
  TPointIG const pixel{r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 4};
  TPuntoCoord bajo_cursor;
  ASSERT_TRUE(dc->PixelToCoord(pixel, bajo_cursor));
  visor_->cursor_mapa->activo = true;
  visor_->cursor_mapa->pixel_x = pixel.x;
  visor_->cursor_mapa->pixel_y = pixel.y;
  // The reference place is taken once, before the loop, so the second zoom must also undo any
  // drift of the first to stay within the limit.
  for (int32_t id : {101, 102}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(visor_->Execute_Command(id, nullptr, nullptr, 0));
    dc->UpdateView();
    TPuntoCoord despues;
    ASSERT_TRUE(dc->PixelToCoord(pixel, despues));
    // Within two pixels (the scale is in pixels per metre).
    EXPECT_LT(bajo_cursor.Distance(despues, 3), 2.0 / dc->GetScale());
  }
  // Without the cursor the zoom is about the centre: the place under that pixel moves.
  visor_->cursor_mapa->activo = false;
  EXPECT_TRUE(visor_->Execute_Command(101, nullptr, nullptr, 0));
  dc->UpdateView();
  TPuntoCoord movido;
  ASSERT_TRUE(dc->PixelToCoord(pixel, movido));
  // Ten pixels is well above the two allowed with the cursor shown, so rounding cannot be mistaken
  // for the move expected here.
  EXPECT_GT(bajo_cursor.Distance(movido, 3), 10.0 / dc->GetScale());
}

}  // namespace

namespace {

struct PaginaFicheros {
  std::vector<int32_t> tipos;
  std::vector<std::string> titulos;
  // The file the page will answer with; empty stands for a cancelled question.
  std::string elegido;
};

// Plays the application's file page: it notes the kind and title asked for and answers at once
// with the chosen name, or refuses when there is none.
int32_t Pagina(void* u, TOpenFileNameQuorv& peticion) {
  auto* p = static_cast<PaginaFicheros*>(u);
  p->tipos.push_back(peticion.tipo);
  p->titulos.push_back(peticion.titulo.c_str());
  peticion.aceptado = !p->elegido.empty();
  peticion.nombre = p->elegido.c_str();
  return 0;
}

TEST_F(EjecutorDispositivo, FileRowsAskForTheirKindAndOpenTheChosenFile) {
  PaginaFicheros pagina;
  TOpenFileNameQuorv::Set_Callback(&Pagina, &pagina);
  struct Caso {
    int32_t id;
    int32_t tipo;
    // Line in the 'H' group of the language texts that holds the title the page must show.
    int linea;
  };
  for (Caso const& k : {Caso{301, 2, 3}, Caso{701, 0, 6}, Caso{801, 5, 18}}) {
    SCOPED_TRACE(k.id);
    pagina.tipos.clear();
    pagina.titulos.clear();
    EXPECT_TRUE(visor_->Execute_Command(k.id, nullptr, nullptr, 0));
    ASSERT_EQ(pagina.tipos.size(), 1u);
    EXPECT_EQ(pagina.tipos[0], k.tipo);
    EXPECT_EQ(pagina.titulos[0], TIdiomaDefGPS::Texto('H', k.linea).c_str());
  }
  // A chosen route file is opened.
  std::string const dir = quorv_test::NewTempSubdir("ejecutor_abrir");
  {
    TBalizas b(nullptr, 0);
    b.New_Waypoint_At(nullptr, geo_test::Punto(1.5, 42.5), nullptr);
    DString error;
    ASSERT_TRUE(b.GravateComo(TStringNomFitx(quorv_test::Nombre(dir + "/casa.wpt").c_str()), error, nullptr, nullptr))
        << error.c_str();
  }
  pagina.elegido = quorv_test::Nombre(dir + "/casa.wpt").c_str();
  // Checked before opening, so that finding the element afterwards proves the command loaded it.
  ASSERT_EQ(doc_->Find_Element_By_File(pagina.elegido.c_str()), nullptr);
  EXPECT_TRUE(visor_->Execute_Command(701, nullptr, nullptr, 0));
  EXPECT_NE(doc_->Find_Element_By_File(pagina.elegido.c_str()), nullptr);
  // Recent entries beyond the list, and the workspace question cancelled, do nothing.
  pagina.elegido.clear();
  pagina.tipos.clear();
  EXPECT_TRUE(visor_->Execute_Command(519, nullptr, nullptr, 0));
  EXPECT_TRUE(visor_->Execute_Command(901, nullptr, nullptr, 0));
  // One question for two commands: an entry beyond the list of recent files gives up without
  // asking, and the workspace row asks once and accepts the refusal.
  EXPECT_EQ(pagina.tipos.size(), 1u);
  // The callback is static and points to a local of this test, so it is removed before that local
  // goes away.
  TOpenFileNameQuorv::Set_Callback(nullptr, nullptr);
}

}  // namespace
