// The common command executor over a started engine with one mobile: the settings its rows flip and
// cycle (read back from "gps.ini" by Python's configparser), the volume and mute, the named-setting
// flip, the routing profile rows, the trip counters, the questions it asks, the home place, marking
// the position, unknown and no-action ids, and the desktop opener's refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/thread_pitidos.h"
#include "platform/desktop_opener.h"
#include "platform/file_system.h"
#include "tests/support/test_env.h"
#include "tests/viewer/destinos_prueba.h"

namespace {

using destinos_prueba::Destinos;

class Ejecutor : public Destinos {
 protected:
  bool Ejecuta(int32_t id, char const* parametro = nullptr, TElementoGPS* elemento = nullptr) {
    return visor_->Execute_Command(id, elemento, parametro, 0);
  }
  // The stored text of the key, as Python's configparser reads the settings file.
  static std::string Leido_Por_Python(char const* seccion, char const* clave) {
    TConfig& c = TConfig::Global();
    EXPECT_TRUE(c.Flush());
    std::string ini;
    std::vector<plat::DirEntry> entradas;
    for (std::string const& carpeta : {quorv_test::TempDir(), plat::SystemName(TStringNomFitx::Ret_Path_Exe().c_str())}) {
      if (plat::FileExists((carpeta + "/gps.ini").c_str())) ini = carpeta + "/gps.ini";
    }
    if (ini.empty()) {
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
    std::string texto = quorv_test::ReadFileBytes(salida);
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == '\r')) texto.pop_back();
    return texto;
  }
};

struct Conmutador {
  int32_t id;
  char const* seccion;
  char const* clave;
  bool repinta_o_checks;
};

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
  std::vector<Caso> const casos = {
      {1310, render, pone_render, 0, 2}, {1310, render, pone_render, 1, 2}, {1310, render, pone_render, 2, 3},
      {1310, render, pone_render, 4, 5}, {1310, render, pone_render, 5, 0}, {216, centro, pone_centro, 3, 0},
      {216, centro, pone_centro, 2, 3},  {217, centro, pone_centro, 2, 0},  {217, centro, pone_centro, 0, 2},
      {206, mapa, pone_mapa, 1, 0},      {206, mapa, pone_mapa, 2, 1},      {231, mapa, pone_mapa, 2, 0},
      {231, mapa, pone_mapa, 1, 2},
  };
  for (Caso const& k : casos) {
    SCOPED_TRACE(std::to_string(k.id) + " from " + std::to_string(k.antes));
    k.pone(k.antes);
    EXPECT_TRUE(Ejecuta(k.id));
    EXPECT_EQ(k.lee(), k.despues);
  }
  c.CenterMode_MovingMap = 2;
  c.CambioMapa_MovingMap = 1;
  c.RenderMode_3D = 0;
}

TEST_F(Ejecutor, VolumeStepsAreClampedAndClickAndMuteFlips) {
  TConfig& c = TConfig::Global();
  bool const muted = TThreadPitidos::Is_Muted();
  TThreadPitidos::Set_Muted(false);
  TThreadPitidos::Set_Hold_For_Tests(true);
  struct Caso {
    int32_t id;
    int32_t antes;
    int32_t despues;
  };
  for (Caso const& k : {Caso{2434, 95, 100}, Caso{2434, 100, 100}, Caso{2435, 5, 0}, Caso{2435, 50, 40}}) {
    SCOPED_TRACE(k.id);
    c.Volumen = k.antes;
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

TEST_F(Ejecutor, NamedSettingFlipsOnlyAnExistingKey) {
  TConfig& c = TConfig::Global();
  ASSERT_TRUE(c.SetValorStr("Windows", "Ver_Hints_Mapa", "0"));
  EXPECT_TRUE(Ejecuta(566, "Windows|Ver_Hints_Mapa"));
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "1");
  EXPECT_TRUE(Ejecuta(566, "Windows|Ver_Hints_Mapa"));
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "0");
  int const checks = visor_->checks;
  for (char const* malo : {"Windows|No_Such_Key_Here", "", "Windows", "|Ver_Hints_Mapa", "Windows|"}) {
    SCOPED_TRACE(malo);
    EXPECT_TRUE(Ejecuta(566, malo));
  }
  EXPECT_TRUE(Ejecuta(566, nullptr));
  EXPECT_EQ(visor_->checks, checks);
  EXPECT_EQ(Leido_Por_Python("Windows", "No_Such_Key_Here"), "<none>");
  EXPECT_EQ(Leido_Por_Python("Windows", "Ver_Hints_Mapa"), "0");
}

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
  EXPECT_EQ(static_cast<int32_t>(c.Params_Shortest_Route), 1 | 8 | 32);
  EXPECT_TRUE(visor_->recalculo_ruta);

  checks = visor_->checks;
  EXPECT_TRUE(Ejecuta(2530));
  EXPECT_EQ(static_cast<int32_t>(c.OffRoadOnRoadMode), 1);
  EXPECT_EQ(static_cast<int32_t>(c.Vehicle_Type), 1);
  // The profile change's own checks come before the row's.
  EXPECT_EQ(visor_->checks, checks + 2);
  EXPECT_EQ(static_cast<int32_t>(c.Params_Shortest_Route) & (8 | 32), 0);

  EXPECT_TRUE(Ejecuta(2503));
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
      EXPECT_EQ(v == 500.0f, !cero) << "counter " << i;
    }
  }
}

struct Pregunta {
  std::string titulo;
  std::string texto;
  std::string defecto;
  int veces = 0;
};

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
  visor_->callback_input_text = nullptr;
}

TEST_F(Ejecutor, HomePlace) {
  ASSERT_EQ(doc_->flota.GetHomeGeocode(), nullptr);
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
  EXPECT_EQ(app_.cajas[0].texto.rfind(inicio, 0), 0u) << app_.cajas[0].texto;

  // Without a destination nothing changes.
  app_.cajas.clear();
  EXPECT_TRUE(Ejecuta(277));
  EXPECT_TRUE(app_.cajas.empty());
}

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
    EXPECT_EQ(TDatosMovilMovingMap::Settings()->GravarTrack_MovingMap, k.despues);
  }
}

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
  ASSERT_EQ(quorv_test::RunCommand("chmod +x '" + dir + "/plain'"), 0);
  auto interno = [&](char const* nombre) { return TStringNomFitx(plat::InternalName((dir + "/" + nombre).c_str()).c_str()); };
  EXPECT_TRUE(visor_->Shell_Open(interno("help.html"), "ignored"));
  ASSERT_EQ(a.nombres.size(), 1u);
  EXPECT_EQ(a.nombres[0], dir + "/help.html");
  for (char const* rechazado : {"missing.html", "run.sh", "plain", ""}) {
    SCOPED_TRACE(rechazado);
    EXPECT_FALSE(visor_->Shell_Open(interno(rechazado), nullptr));
  }
  EXPECT_FALSE(visor_->Shell_Open(TStringNomFitx(plat::InternalName(dir.c_str()).c_str()), nullptr));
  EXPECT_EQ(a.nombres.size(), 1u);
  plat::Set_Desktop_Opener_Hook(nullptr, nullptr);
}

}  // namespace
