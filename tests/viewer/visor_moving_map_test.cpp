// The viewer's moving map: the position message of the readers, the camera that follows the vehicle
// and its automatic zoom, and the zoom to the primary map's scale.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/elements/thread_block_elem.h"
#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/gps/error_pr.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/maps/mapa.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/navigation/datos_movil_play_track.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/message_beep.h"
#include "platform/tick_count.h"
#include "platform/window_surface.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

uint32_t Gris(int, int) { return 0x808080; }

int g_pitidos = 0;
void Cuenta_Pitido(uint32_t) { ++g_pitidos; }

// A viewer that records what the moving map asks of the application and of later parts of itself.
class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  void Update_Checks() override {
    ++checks;
    if (reentra_en_checks) {
      reentra_en_checks = false;
      MsgTiempoReal(0, 0);
    }
  }
  bool Is_Active_Window() override {
    if (lanza_en_ventana) {
      lanza_en_ventana = false;
      throw 1;
    }
    return ventana_activa;
  }
  void Check_Near_Alarm(TPuntoCoord const&, TDatosMovilMovingMap*) override { ++alarmas; }

  int checks = 0;
  int alarmas = 0;
  bool ventana_activa = true;
  bool lanza_en_ventana = false;
  bool reentra_en_checks = false;
};

// An element that drives the camera from a position the test sets.
class Conductor : public TElementoGPS {
 public:
  Conductor() : TElementoGPS(TTipoObjetoGPS(0), nullptr) {}
  bool GetCoordsView(int32_t, TPuntoCoord& p, float& r, bool& gira, float& v, int32_t&, int32_t, float&) override {
    if (lanza) throw 2;
    p = posicion;
    r = rumbo;
    gira = rota;
    v = velocidad;
    return true;
  }
  void SetViewedPos(TPuntoCoord const&) override { ++vistas; }
  TPuntoCoord posicion;
  float rumbo = -10.0f;
  bool rota = false;
  float velocidad = -1.0f;
  bool lanza = false;
  int vistas = 0;
};

struct Cuenta {
  int asincronas = 0;
  int inmediatas = 0;
};
void Repinta(void* u, bool ahora) {
  auto* c = static_cast<Cuenta*>(u);
  if (ahora) {
    ++c->inmediatas;
  } else {
    ++c->asincronas;
  }
}

struct Caja {
  std::vector<std::string> textos;
  std::vector<uint32_t> estilos;
};
int32_t Apunta_Caja(void* u, char const* texto, char const*, uint32_t flags, int32_t) {
  auto* c = static_cast<Caja*>(u);
  c->textos.emplace_back(texto);
  c->estilos.push_back(flags);
  return 1;
}

class MovingMap : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    TDisplayPower::Global().Display_On();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->Set_MessageBox_Callback(&Apunta_Caja, &caja);
    visor.idc.SetRepaintCallback(&Repinta, &cuenta);
    plat::Set_Beep_Handler(&Cuenta_Pitido);
    g_pitidos = 0;
    // The GPS error sounds wait on the queue: the sound thread would otherwise log to a test's own
    // log after the test has ended.
    TThreadPitidos::Set_Hold_For_Tests(true);
    TThreadPitidos::Global().Clear_Queue();
    log = quorv_test::TempDir() + "/quorvgps_log.txt";
    std::remove(log.c_str());
  }
  void TearDown() override {
    TThreadPitidos::Global().Clear_Queue();
    TThreadPitidos::Set_Hold_For_Tests(false);
    Set_Reloj_Vista(nullptr);
    plat::Set_Beep_Handler(nullptr);
    visor.conductor_vista = nullptr;
    delete documento;
    TConfig::Global().CenterMode_MovingMap = 2;
    TConfig::Global().OffRoadOnRoadMode = 0;
    // The fixes wrote the last position, from which the engine's start sets the night colours.
    TConfig::Global().WritePrivateProfileString2("TiempoReal", "LastGPSPosition", "");
    mapa_test::MapaTest::TearDown();
  }
  // A loaded UTM map of 200 x 200 pixels of `paso` metres; the view takes its projection, a map
  // rectangle of 200 x 200 pixels and its centre at 1 pixel per metre.
  TMapa* Carga_Mapa(double paso) {
    auto* m = new TMapa(&documento->maps);
    if (!Lee_Mapa(*m, "vista", 200, 200, 400000.0, 4700000.0, paso, Gris)) {
      delete m;
      return nullptr;
    }
    DString error;
    bool falta = true;
    if (!documento->maps.Add_Map(m, 1, error, &falta, nullptr, nullptr)) {
      ADD_FAILURE() << Texto(error);
      delete m;
      return nullptr;
    }
    visor.idc.SetProjection(m->Projection);
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 200, 200};
    return m;
  }
  // The view as the next paint sees it.
  void Centra() {
    visor.idc.UpdateMatrices();
    visor.idc.CenterOn(En_Pixel(100, 100), 0.0f);
    visor.idc.UpdateMatrices();
  }
  TPuntoCoord En_Pixel(int x, int y) {
    TPuntoCoord p;
    EXPECT_TRUE(visor.idc.PixelToCoord(TPointIG{x, y}, p));
    return p;
  }
  std::string Registro() {
    return quorv_test::ReadFileBytes(log);
  }

  VisorPrueba visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  Caja caja;
  Cuenta cuenta;
  std::string log;
};

// The error record of a failed source: the box text by source number, the record freed on every
// path (ASan sees a leak otherwise), the checks brought up to date and the view repainted.
TEST_F(MovingMap, SourceErrorsAreToldByTheirSourceNumber) {
  struct Caso {
    int32_t fuente;
    char const* texto;
    char const* caja;
  };
  Caso const casos[] = {
      {0, "Port closed", "Port closed"},
      {2, "Port closed", "GPS #3 Port closed"},
      {9, "Timeout", "GPS #10 Timeout"},
      {12, "Port closed", "GPS #13 "},
      {0, "", nullptr},
      {-1, "all", "GPS #0 "},
  };
  for (Caso const& c : casos) {
    caja.textos.clear();
    int const checks = visor.checks;
    int const asincronas = cuenta.asincronas;
    auto* r = new TErrorTiempoReal;
    r->Entry_Index = c.fuente;
    r->Message = c.texto;
    EXPECT_EQ(visor.MsgTiempoReal(kTiempoRealError, reinterpret_cast<LPARAM>(r)), 0);
    EXPECT_EQ(visor.checks, checks + 1) << c.fuente;
    EXPECT_EQ(cuenta.asincronas, asincronas + 1) << c.fuente;
    if (c.caja == nullptr) {
      EXPECT_TRUE(caja.textos.empty()) << c.fuente;
    } else {
      ASSERT_EQ(caja.textos.size(), 1u) << c.fuente;
      EXPECT_EQ(caja.textos[0], c.caja);
      EXPECT_EQ(caja.estilos[0], 16u);
    }
  }
  // A record that never came is logged and nothing else happens.
  {
    TRegistraGPS registro;
    int const checks = visor.checks;
    visor.MsgTiempoReal(kTiempoRealError, 0);
    EXPECT_EQ(visor.checks, checks);
  }
  EXPECT_NE(Registro().find("without its record"), std::string::npos);
}

// The primary receiver's mobiles stop with its error, and only those.
TEST_F(MovingMap, ASourceErrorStopsTheMobilesOfThatSource) {
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  propio->activo = true;
  auto* r = new TErrorTiempoReal;
  r->Entry_Index = 1;
  visor.MsgTiempoReal(kTiempoRealError, reinterpret_cast<LPARAM>(r));
  EXPECT_TRUE(propio->Is_Active());
  // Source 0 with an empty text: no box, but the mobiles stop and the error sound is queued.
  std::string const sonidos = quorv_test::TempDir() + "/symbols/sounds";
  std::filesystem::create_directories(sonidos);
  ASSERT_TRUE(quorv_test::WriteFileBytes(sonidos + "/errorgps_en.wav", "RIFF"));
  TConfig::Global().Set_Link_Settings(TConfigComm());
  TThreadPitidos::Set_Hold_For_Tests(true);
  TThreadPitidos::Global().Clear_Queue();
  caja.textos.clear();
  r = new TErrorTiempoReal;
  r->Entry_Index = 0;
  visor.MsgTiempoReal(kTiempoRealError, reinterpret_cast<LPARAM>(r));
  EXPECT_FALSE(propio->Is_Active());
  EXPECT_TRUE(caja.textos.empty());
  VectorP<TWavConTipo> cola(10, 10, true);
  TThreadPitidos::Global().Copy_Queue(cola);
  ASSERT_EQ(cola.Count(), 1);
  EXPECT_STREQ(cola[0].File.nom_fitx_ext(), "errorgps_en.wav");
  TThreadPitidos::Global().Clear_Queue();
  TThreadPitidos::Set_Hold_For_Tests(false);
}

// A new fix asks for an immediate repaint only with the window active and more than one and a half
// paint durations after the last paint ended, on the view's tick that the paint stamps, also across
// the tick's wrap; a paint that ended after the tick counts as none.
uint32_t g_tick_vista = 0;
uint32_t Tick_Prueba() { return g_tick_vista; }

TEST_F(MovingMap, ANewFixRepaintsAtOnceOnlyAfterOneAndAHalfPaints) {
  Set_Reloj_Vista(&Tick_Prueba);
  visor.duracion_ultimo_pintado = 1200;
  struct Caso {
    uint32_t fin_pintado;
    int32_t hace;
    bool activa;
    bool repinta;
  };
  uint32_t const antes_de_dar_la_vuelta = 0xFFFFFF00u;
  Caso const casos[] = {
      {50000, 1800, true, false},
      {50000, 1801, true, true},
      {50000, 5000, false, false},
      {50000, -50, true, false},
      {antes_de_dar_la_vuelta, 1800, true, false},
      {antes_de_dar_la_vuelta, 1801, true, true},
  };
  for (Caso const& c : casos) {
    visor.ventana_activa = c.activa;
    visor.fin_ultimo_pintado = c.fin_pintado;
    g_tick_vista = c.fin_pintado + static_cast<uint32_t>(c.hace);
    int const antes = cuenta.inmediatas;
    visor.MsgTiempoReal(kTiempoRealDatos, 0);
    EXPECT_EQ(cuenta.inmediatas, antes + (c.repinta ? 1 : 0)) << c.fin_pintado << " " << c.hace << " " << c.activa;
  }
  // Another wParam does neither the step nor the repaint.
  visor.ventana_activa = true;
  visor.fin_ultimo_pintado = 50000;
  g_tick_vista = 150000;
  int const antes = cuenta.inmediatas;
  visor.MsgTiempoReal(7, 0);
  EXPECT_EQ(cuenta.inmediatas, antes);
}

// Re-entry is logged and handled; an exception logs the stage and beeps, and the next message is
// handled as usual.
TEST_F(MovingMap, ReentryIsLoggedAndAnExceptionLeavesTheNextMessageAlone) {
  {
    TRegistraGPS registro;
    visor.reentra_en_checks = true;
    auto* r = new TErrorTiempoReal;
    r->Entry_Index = 0;
    visor.MsgTiempoReal(kTiempoRealError, reinterpret_cast<LPARAM>(r));
    visor.lanza_en_ventana = true;
    visor.MsgTiempoReal(kTiempoRealDatos, 0);
    EXPECT_EQ(g_pitidos, 1);
    visor.MsgTiempoReal(kTiempoRealDatos, 0);
    EXPECT_EQ(g_pitidos, 1);
  }
  std::string const texto = Registro();
  size_t const reentra = texto.find("Reentra en TVisor_QuorvGPS_Comun::MsgTiempoReal");
  EXPECT_NE(reentra, std::string::npos) << texto;
  EXPECT_EQ(texto.find("Reentra", reentra + 1), std::string::npos) << texto;
  EXPECT_NE(texto.find("catch(...) en  TVisor_QuorvGPSPocket::MsgTiempoReal 4 0 4"), std::string::npos) << texto;
}

// Two messages for one fix run the per-fix work once; the next fix runs it again.
TEST_F(MovingMap, TwoMessagesForOneFixRunTheStepOnce) {
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  propio->activo = true;
  documento->flota.Select_Mobile(propio);
  ASSERT_EQ(documento->flota.Get_Current_Mobile(), propio);
  propio->mostrado.store(false);
  visor.MsgTiempoReal(kTiempoRealDatos, 0);
  visor.MsgTiempoReal(kTiempoRealDatos, 0);
  EXPECT_EQ(visor.alarmas, 1);
  propio->mostrado.store(false);
  visor.MsgTiempoReal(kTiempoRealDatos, 0);
  EXPECT_EQ(visor.alarmas, 2);
  // A mobile that is not the current one is not stepped.
  TDatosMovilMovingMap otro;
  otro.mostrado.store(false);
  visor.Moving_Map_Step(&otro);
  EXPECT_EQ(visor.alarmas, 2);
}

// A null mobile only stamps the time of the last position.
TEST_F(MovingMap, ANullMobileOnlyStampsTheTime) {
  TDatosGPSActual fix;
  TTempsUTC const antes = documento->flota.Last_Data_Time();
  EXPECT_FALSE(visor.Nuevo_Punto_Moving_Map(nullptr, true, fix, true));
  EXPECT_TRUE(antes < documento->flota.Last_Data_Time() || antes.Is_Null());
  EXPECT_FALSE(documento->flota.Last_Data_Time().Is_Null());
}

// A replayed track's object takes its fix without the moving-map step; without the step flag the
// answer is false even for a fix that was taken.
TEST_F(MovingMap, AReplayedTrackGetsItsFixButNoStep) {
  auto* replay = new TDatosMovilMovingMapPlayTrack(documento, nullptr, 1.0f);
  documento->flota.Anyade_Movil(replay);
  documento->flota.Select_Mobile(replay);
  replay->activo = true;
  TDatosGPSActual fix;
  fix.Position.Set_Grados(TPuntoGrados(1.52, 42.50, 1000.0f));
  fix.Position_Valid = true;
  fix.Status = 1;
  fix.Time.Set_Ahora();
  visor.Nuevo_Punto_Moving_Map(replay, true, fix, true);
  EXPECT_EQ(visor.alarmas, 0);
  {
    TThreadBlockElem lectura(replay, BlockElem_Lectura);
    EXPECT_TRUE(replay->ultimo_fix.Position_Valid);
  }
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  fix.Time += 1.0;
  EXPECT_FALSE(visor.Nuevo_Punto_Moving_Map(propio, true, fix, false));
  replay->Deactivate();
}

// A go-to waypoint that neither the mobile nor the document holds is dropped and logged; the mobile's
// own next-waypoint copy stays.
TEST_F(MovingMap, AGoToWaypointNobodyHoldsIsDropped) {
  TDatosMovilMovingMap* propio = documento->flota.Ensure_Own_Mobile();
  ASSERT_NE(propio, nullptr);
  TBaliza suelta(nullptr);
  propio->objetivo = &suelta;
  {
    TRegistraGPS registro;
    visor.Check_Goto_Waypoint();
  }
  EXPECT_EQ(propio->objetivo, nullptr);
  EXPECT_NE(Registro().find("movil->BalizaGoto = WRONG!"), std::string::npos);
  propio->copia_siguiente = std::make_unique<TBaliza>(nullptr);
  propio->objetivo = propio->copia_siguiente.get();
  visor.Check_Goto_Waypoint();
  EXPECT_EQ(propio->objetivo, propio->copia_siguiente.get());
}

// The automatic zoom of on-road mode: 1/a standing, 1/b at 100 km/h, fallbacks below 0.001.
TEST_F(MovingMap, AutomaticZoomFromTheSpeed) {
  TConfig& c = TConfig::Global();
  c.OffRoadOnRoadMode = 1;
  struct Caso {
    float a;
    float b;
    float velocidad;
    int modo;
    float esperado;
  };
  Caso const casos[] = {
      {1.0f, 2.777777f, 0.0f, 0, 1.0f},
      {1.0f, 2.777777f, 100.0f / 3.6f, 0, 1.0f / 2.777777f},
      {0.0005f, 2.777777f, 0.0f, 0, 1.0f},
      {1.0f, 0.0001f, 100.0f / 3.6f, 0, 1.0f / 2.77777f},
      {1.0f, 2.777777f, -1.0f, 0, -1.0f},
  };
  for (Caso const& k : casos) {
    c.Autozoom_Scale_0Kmh_2D = k.a;
    c.Autozoom_Scale_100Kmh_2D = k.b;
    visor.idc.mode = k.modo;
    EXPECT_NEAR(visor.Auto_Zoom_Factor(k.velocidad, visor.idc), k.esperado, 1e-4f) << k.a << " " << k.velocidad;
  }
  // The 3D pair.
  visor.idc.mode = 1;
  EXPECT_NEAR(visor.Auto_Zoom_Factor(0.0f, visor.idc), 1.0f / 0.5f, 1e-4f);
  EXPECT_NEAR(visor.Auto_Zoom_Factor(100.0f / 3.6f, visor.idc), 1.0f, 1e-4f);
  visor.idc.mode = 0;
  c.Autozoom_Scale_0Kmh_2D = 1.0f;
  c.Autozoom_Scale_100Kmh_2D = 2.777777f;
  // Off-road mode has no automatic zoom.
  c.OffRoadOnRoadMode = 0;
  EXPECT_EQ(visor.Auto_Zoom_Factor(10.0f, visor.idc), -1.0f);
}

// The primary map shown at a multiple of its own scale; without a map nothing changes.
TEST_F(MovingMap, ZoomToTheMapScale) {
  visor.idc.zoom_scale = 0.7f;
  visor.Zoom_To_Map_Scale(2.0);
  EXPECT_EQ(visor.idc.zoom_scale, 0.7f);
  ASSERT_NE(Carga_Mapa(2.0), nullptr);
  double const mapa = documento->maps.Primary_Map_Scale();
  for (double factor : {2.0, 1.0, 0.5, 0.25, 0.75}) {
    visor.Zoom_To_Map_Scale(factor);
    EXPECT_NEAR(visor.idc.GetScale(), mapa * factor, mapa * factor * 0.005) << factor;
  }
}

// The camera by centre mode in the plan view: mode 1 moves only when the vehicle leaves the central
// area, mode 3 always, mode 0 never; the position lands on the anchor.
TEST_F(MovingMap, CameraFollowsByCentreMode) {
  ASSERT_NE(Carga_Mapa(1.0), nullptr);
  Conductor conductor;
  visor.conductor_vista = &conductor;
  TConfig::Global().OffRoadOnRoadMode = 0;
  struct Caso {
    int32_t modo;
    int x;
    bool mueve;
  };
  Caso const casos[] = {
      {1, 40, false}, {1, 20, true}, {3, 110, true}, {0, 20, false}, {2, 150, true},
  };
  for (Caso const& c : casos) {
    TConfig::Global().CenterMode_MovingMap = c.modo;
    Centra();
    visor.idc.change_flags = 0;
    conductor.posicion = En_Pixel(c.x, 100);
    EXPECT_EQ(visor.Recenter_CamaraExaclava(), c.mueve) << c.modo << " " << c.x;
    visor.idc.UpdateMatrices();
    TPointIG pixel;
    ASSERT_TRUE(visor.idc.CoordToPixel(conductor.posicion, pixel));
    if (c.mueve) {
      EXPECT_NEAR(pixel.x, 100, 1) << c.modo << " " << c.x;
      EXPECT_NEAR(pixel.y, 100, 1) << c.modo << " " << c.x;
    } else {
      EXPECT_NEAR(pixel.x, c.x, 1) << c.modo << " " << c.x;
    }
  }
  // Paused centring, or no driver: nothing.
  TConfig::Global().CenterMode_MovingMap = 3;
  visor.centrado_pausado = true;
  EXPECT_FALSE(visor.Recenter_CamaraExaclava());
  visor.centrado_pausado = false;
  visor.conductor_vista = nullptr;
  EXPECT_FALSE(visor.Recenter_CamaraExaclava());
}

// The anchor the application stores is where the vehicle goes (at once without smooth pannings).
TEST_F(MovingMap, CameraPlacesTheVehicleAtTheStoredAnchor) {
  ASSERT_NE(Carga_Mapa(1.0), nullptr);
  Smooth_Camera_Pannings_Setting() = false;
  Conductor conductor;
  visor.conductor_vista = &conductor;
  TConfig::Global().CenterMode_MovingMap = 2;
  visor.movil_pixel_x = 100;
  visor.movil_pixel_y = 160;
  Centra();
  conductor.posicion = En_Pixel(30, 30);
  EXPECT_TRUE(visor.Recenter_CamaraExaclava());
  visor.idc.UpdateMatrices();
  TPointIG pixel;
  ASSERT_TRUE(visor.idc.CoordToPixel(conductor.posicion, pixel));
  EXPECT_NEAR(pixel.x, 100, 1);
  EXPECT_NEAR(pixel.y, 160, 1);
  EXPECT_EQ(conductor.vistas, 1);
  Smooth_Camera_Pannings_Setting() = true;
}

// After a user move the camera stays put until the recentre time, then recentres.
TEST_F(MovingMap, AUserMoveSuspendsFollowingUntilTheRecentreTime) {
  ASSERT_NE(Carga_Mapa(1.0), nullptr);
  Conductor conductor;
  visor.conductor_vista = &conductor;
  TConfig::Global().CenterMode_MovingMap = 3;
  Centra();
  conductor.posicion = En_Pixel(20, 100);
  visor.idc.MarkChanged(1);
  EXPECT_FALSE(visor.Recenter_CamaraExaclava());
  // The recentre time has passed.
  visor.idc.recenter_time.Set_Ahora();
  visor.idc.recenter_time -= 1.0;
  EXPECT_TRUE(visor.Recenter_CamaraExaclava());
  EXPECT_EQ(visor.idc.change_flags, 0);
}

// Heading-up turns the map at "MapRotatingSpeed", not at once; with "ModeBearing" 1 only while the
// element's rotate flag is clear.
TEST_F(MovingMap, HeadingUpTurnsAtTheRotatingSpeed) {
  ASSERT_NE(Carga_Mapa(1.0), nullptr);
  Set_Reloj_Vista(&Tick_Prueba);
  Conductor conductor;
  visor.conductor_vista = &conductor;
  TConfig& c = TConfig::Global();
  c.CenterMode_MovingMap = 2;
  c.TrackUp_MovingMap = 1;
  c.MapRotatingSpeed = 0.5f;
  c.ModeBearing = 0;
  Centra();
  conductor.posicion = En_Pixel(100, 100);
  conductor.rumbo = 0.0f;
  g_tick_vista = 10000;
  visor.Recenter_CamaraExaclava();
  EXPECT_NEAR(visor.idc.rotation, 0.0f, 1e-6f);
  // A quarter turn, 200 ms later: 0.1 rad, and the camera still turning.
  conductor.rumbo = 1.5707963f;
  g_tick_vista += 200;
  visor.Recenter_CamaraExaclava();
  EXPECT_NEAR(visor.idc.rotation, -0.1f, 1e-5f);
  EXPECT_TRUE(visor.girando);
  // With "ModeBearing" 1 the element's own rotation request holds the map.
  c.ModeBearing = 1;
  conductor.rota = true;
  g_tick_vista += 200;
  visor.Recenter_CamaraExaclava();
  EXPECT_NEAR(visor.idc.rotation, -0.1f, 1e-5f);
  c.ModeBearing = 0;
  // A running rotation animation turns the map itself: the camera neither turns nor starts its
  // automatic zoom; once it stops both go on. (On-road, "ModeBearing" reads 1: the element's rotate
  // flag is cleared.)
  c.OffRoadOnRoadMode = 1;
  conductor.rota = false;
  conductor.velocidad = 100.0f / 3.6f;
  visor.velocidad_rotacion = 0.05f;
  g_tick_vista += 200;
  visor.Recenter_CamaraExaclava();
  EXPECT_NEAR(visor.idc.rotation, -0.1f, 1e-5f);
  EXPECT_EQ(visor.idc.zoom_direction, 0);
  visor.velocidad_rotacion = 0.0f;
  g_tick_vista += 200;
  visor.Recenter_CamaraExaclava();
  EXPECT_NEAR(visor.idc.rotation, -0.2f, 1e-5f);
  EXPECT_EQ(visor.idc.zoom_direction, -1) << "zooming out towards the scale of 100 km/h";
  c.TrackUp_MovingMap = 1;
}

// An exception of the driving element is logged and beeped; the frame goes on.
TEST_F(MovingMap, AnExceptionOfTheDriverIsLoggedAndBeeped) {
  ASSERT_NE(Carga_Mapa(1.0), nullptr);
  Conductor conductor;
  conductor.lanza = true;
  visor.conductor_vista = &conductor;
  {
    TRegistraGPS registro;
    EXPECT_FALSE(visor.Recenter_CamaraExaclava());
  }
  EXPECT_EQ(g_pitidos, 1);
  EXPECT_NE(Registro().find("catch(...) en TVisor_QuorvGPS_Comun::Recenter_CamaraExaclava 0"), std::string::npos);
}

// A reader's error record still queued when the window goes is freed with the queue (LeakSanitizer
// sees it otherwise); one taken from the queue is the viewer's and freed by it.
TEST_F(MovingMap, ErrorRecordsStillQueuedAreFreedWhenTheWindowGoes) {
  std::string error;
  HWND w = plat::CreateSurfaceWindow("visor", 64, 48, error);
  ASSERT_NE(w, nullptr) << error;
  visor.Set_Window(w);
  auto* tomado = new TErrorTiempoReal();
  tomado->Entry_Index = 0;
  ASSERT_TRUE(plat::PostMessageW(w, kMensajeTiempoReal, kTiempoRealError, reinterpret_cast<LPARAM>(tomado)));
  ASSERT_TRUE(plat::PostMessageW(w, kMensajeTiempoReal, kTiempoRealError,
                                 reinterpret_cast<LPARAM>(new TErrorTiempoReal())));
  ASSERT_TRUE(plat::PostMessageW(w, kMensajeTiempoReal, kTiempoRealDatos, 0));
  MSG m{};
  ASSERT_TRUE(plat::PeekMessageW(&m, w, kMensajeTiempoReal, kMensajeTiempoReal, PM_REMOVE));
  visor.MsgTiempoReal(m.wParam, m.lParam);
  visor.Set_Window(nullptr);
  plat::DestroySurfaceWindow(w);
}

}  // namespace
