// The view commands on a viewer over a small UTM map: zoom steps by the held time, rotation, tilt
// and camera height steps, the stylus modes, the 3D mode switch, night vision and the interface
// sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "engine/geo/proyeccion.h"
#include "tests/maps/catalogue/catalogo_fixture.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/mapa_fixture.h"
#include "tests/support/test_env.h"

namespace {

using mapa_test::Texto;

constexpr double kPi = 3.14159265358979323846;

uint32_t Gris(int, int) { return 0x808080; }

class VisorPrueba : public TVisor_QuorvGPSPocket {
 public:
  void Update_Checks() override { ++checks; }
  bool Start_CPU100_Mode() override {
    ++rapidas;
    return true;
  }
  void Reserved_40() override { ++avisos_40; }
  int checks = 0;
  int rapidas = 0;
  int avisos_40 = 0;
};

int g_pieles = 0;
void Piel(void*) { ++g_pieles; }

class ComandosVista : public mapa_test::MapaTest {
 protected:
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    TDisplayPower::Global().Display_On();
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    auto* m = new TMapa(&documento->maps);
    ASSERT_TRUE(Lee_Mapa(*m, "vista", 200, 200, 400000.0, 4700000.0, 1.0, Gris));
    DString error;
    bool falta = true;
    ASSERT_TRUE(documento->maps.Add_Map(m, 1, error, &falta, nullptr, nullptr)) << Texto(error);
    visor.idc.SetProjection(m->Projection);
    visor.idc.map_rect_set = true;
    visor.idc.map_rectangle = TRectIG{0, 0, 200, 200};
    visor.idc.view_width = 200;
    visor.idc.view_height = 200;
    visor.idc.UpdateMatrices();
    TPuntoCoord c;
    ASSERT_TRUE(visor.idc.PixelToCoord(TPointIG{100, 100}, c));
    visor.idc.CenterOn(c, 0.0f);
    visor.idc.UpdateMatrices();
  }
  void TearDown() override {
    delete documento;
    mapa_test::MapaTest::TearDown();
  }
  VisorPrueba visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

// Zoom steps: a held key's time sets the factor, at least 0.5; slot 40 first when asked.
TEST_F(ComandosVista, ZoomStepsByHeldTime) {
  struct Caso {
    bool dentro;
    int32_t ms;
    double razon;
  };
  Caso const casos[] = {{true, 200, 1.25}, {true, 700, 2.0}, {true, 0, 1.25}, {false, 200, 0.8}, {false, 0, 0.8}};
  for (Caso const& c : casos) {
    float const antes = visor.idc.zoom_scale;
    if (c.dentro) {
      visor.Zoom_In_Step(nullptr, true, -1.0f, c.ms);
    } else {
      visor.Zoom_Out_Step(nullptr, true, -1.0f, c.ms);
    }
    EXPECT_NEAR(visor.idc.zoom_scale / antes, c.razon, 1e-4) << c.dentro << " " << c.ms;
    EXPECT_NE(visor.idc.change_flags & 2, 0);
  }
  EXPECT_EQ(visor.avisos_40, 5);
}

// The point of a zoom step is kept in 2D only.
TEST_F(ComandosVista, ZoomStepPointOnlyIn2D) {
  TPuntoCoord p;
  ASSERT_TRUE(visor.idc.PixelToCoord(TPointIG{40, 40}, p));
  TPointIG const punto(40, 40);
  visor.Zoom_In_Step(&punto, false, 0.5f, 0);
  visor.idc.UpdateMatrices();
  TPointIG ahora;
  ASSERT_TRUE(visor.idc.CoordToPixel(p, ahora));
  EXPECT_NEAR(ahora.x, 40, 2);
  EXPECT_NEAR(ahora.y, 40, 2);
}

// Rotation 15 degrees (t = 1) or 7.5 (t = 150); tilt kept within 0 .. 1.39; the camera height step.
TEST_F(ComandosVista, RotationTiltAndHeightSteps) {
  struct Caso {
    int32_t id;
    int32_t ms;
    double grados;
  };
  Caso const casos[] = {{145, 1, 15.0}, {145, 150, 7.5}, {146, 1, -15.0}, {1326, 300, 15.0}, {1327, 150, -7.5}};
  for (Caso const& c : casos) {
    float const antes = visor.idc.GetRotation();
    visor.Rotate_Tilt_Step(c.id, c.ms);
    EXPECT_NEAR((visor.idc.GetRotation() - antes) * 180.0 / kPi, c.grados, 1e-3) << c.id << " " << c.ms;
  }
  for (int i = 0; i < 40; ++i) visor.Rotate_Tilt_Step(1337, 1);
  EXPECT_NEAR(visor.idc.GetTilt(), 1.39f, 1e-5f);
  for (int i = 0; i < 40; ++i) visor.Rotate_Tilt_Step(1336, 1);
  EXPECT_EQ(visor.idc.GetTilt(), 0.0f);

  double const z0 = visor.idc.target.z;
  visor.Rotate_Tilt_Step(1357, 0);
  EXPECT_NEAR((z0 - visor.idc.target.z) * visor.idc.zoom_scale, 7.5, 1e-6);
  visor.Rotate_Tilt_Step(1358, 0);
  EXPECT_NEAR(visor.idc.target.z, z0, 1e-9);
}

// A new stylus mode is set with its checks; the current one changes nothing.
TEST_F(ComandosVista, StylusMode) {
  visor.idc.default_mode = 2;
  visor.gesto_pendiente = true;
  visor.Set_Stylus_Mode(2);
  EXPECT_EQ(visor.checks, 0);
  EXPECT_TRUE(visor.gesto_pendiente);
  visor.idc.change_flags = 0;
  visor.Set_Stylus_Mode(1);
  EXPECT_EQ(visor.idc.default_mode, 1);
  EXPECT_FALSE(visor.gesto_pendiente);
  EXPECT_EQ(visor.checks, 1);
  EXPECT_EQ(visor.idc.change_flags & 3, 3);
}

// Without terrain the view over terrain is refused, and from plain 3D the next mode is the plan
// view (the tilt animates down); a numeric parameter wins; a bad one is ignored.
TEST_F(ComandosVista, ThreeDModeWithoutTerrain) {
  TConfig& cfg = TConfig::Global();
  cfg.Mode3Dbutton = 1;
  EXPECT_FALSE(visor.IsReal3DPosible());
  visor.idc.mode = 1;
  visor.idc.tilt = 0.5f;
  visor.Set_3D_Mode(nullptr);
  EXPECT_LT(visor.velocidad_tilt, 0.0f);
  bool repintar = false;
  for (int i = 0; i < 100 && visor.velocidad_tilt != 0.0f; ++i) visor.Animation_Step(100, repintar);
  EXPECT_EQ(visor.idc.mode, 0);

  // "Mode3Dbutton" 3 without terrain acts as 1: from the plan view, plain 3D.
  cfg.Mode3Dbutton = 3;
  visor.velocidad_tilt = 0.0f;
  visor.Set_3D_Mode(nullptr);
  EXPECT_EQ(visor.idc.mode, 1);
  bool sube = visor.velocidad_tilt > 0.0f;
  EXPECT_TRUE(sube);
  visor.idc.mode = 0;
  visor.velocidad_tilt = 0.0f;
  cfg.Mode3Dbutton = 1;
  // Not a number: the computed mode, plain 3D, rising.
  visor.Set_3D_Mode("x1");
  EXPECT_EQ(visor.idc.mode, 1);
  EXPECT_GT(visor.velocidad_tilt, 0.0f);
  // A number wins over the computed mode (2 from 1).
  visor.velocidad_tilt = 0.0f;
  visor.Set_3D_Mode("0");
  EXPECT_LT(visor.velocidad_tilt, 0.0f);
  visor.velocidad_tilt = 0.0f;
  cfg.Mode3Dbutton = 0;
}

// On road, or at a scale below 0.01, the view over terrain is not possible.
TEST_F(ComandosVista, RealThreeDNeedsOffRoadAndAScale) {
  TConfig& cfg = TConfig::Global();
  cfg.OffRoadOnRoadMode = 1;
  EXPECT_FALSE(visor.IsReal3DPosible());
  cfg.OffRoadOnRoadMode = 0;
}

// Night vision toggles, tells the application and sets the brightness.
TEST_F(ComandosVista, NightVision) {
  TConfig& cfg = TConfig::Global();
  cfg.Vision_Nocturna = 0;
  cfg.Brightness = 80;
  visor.callback_skin_changed = &Piel;
  g_pieles = 0;
  visor.Set_Night_Vision("");
  EXPECT_EQ(static_cast<int>(cfg.Vision_Nocturna), 1);
  EXPECT_EQ(g_pieles, 1);
  visor.Set_Night_Vision(nullptr);
  EXPECT_EQ(static_cast<int>(cfg.Vision_Nocturna), 0);
  visor.Set_Night_Vision("3");
  EXPECT_EQ(static_cast<int>(cfg.Vision_Nocturna), 3);
  visor.Apply_Night_Vision();
  EXPECT_EQ(static_cast<int>(cfg.Vision_Nocturna), 1);
  EXPECT_EQ(g_pieles, 4);
  cfg.Vision_Nocturna = 0;
  visor.callback_skin_changed = nullptr;
}

// The scale ratio is 0 on an empty view.
TEST(ComandosVistaVacia, ScaleRatioOfAnEmptyView) {
  VisorPrueba visor;
  EXPECT_EQ(visor.Get_View_Scale(), 0.0);
  visor.Toggle_Map_Cursor();
  EXPECT_FALSE(visor.cursor_mapa->activo);
}

// The interface sounds: file and kind of each command.
TEST(InterfaceSounds, FileAndKindOfEachCommand) {
  TThreadPitidos& s = TThreadPitidos::Global();
  TThreadPitidos::Set_Hold_For_Tests(true);
  TVisor_QuorvGPSPocket visor;
  struct Caso {
    int32_t id;
    char const* final;
    TEnumTipoWav tipo;
  };
  Caso const casos[] = {{2430, "symbols/sounds/soundClick.wav", 0},
                        {2431, "symbols/sounds/current/300.wav", 2},
                        {2432, "symbols/sounds/soundMaxVelocityReached.wav", 3},
                        {2433, "symbols/sounds/soundClick.wav", 1}};
  for (Caso const& c : casos) {
    s.Clear_Queue();
    visor.Play_Interface_Sound(c.id);
    VectorP<TWavConTipo> cola(10, 10, true);
    s.Copy_Queue(cola);
    ASSERT_EQ(cola.Count(), 1) << c.id;
    std::string nombre = cola[0].File.c_str();
    std::replace(nombre.begin(), nombre.end(), '\\', '/');
    std::string const final = c.final;
    ASSERT_GE(nombre.size(), final.size());
    EXPECT_EQ(nombre.substr(nombre.size() - final.size()), final) << c.id;
    EXPECT_EQ(cola[0].Kind, c.tipo) << c.id;
  }
  s.Clear_Queue();
  visor.Play_Interface_Sound(2434);
  VectorP<TWavConTipo> cola(10, 10, true);
  s.Copy_Queue(cola);
  EXPECT_EQ(cola.Count(), 0);
  TThreadPitidos::Set_Hold_For_Tests(false);
}

}  // namespace

namespace {

// Over the Andorra relief of the SRTM fixtures: the view over terrain is possible at the centre, the
// 3D switch reaches it (directly with "Mode3Dbutton" 2) and lifts the camera above the ground.
class ComandosVistaRelieve : public ::testing::Test {
 protected:
  void SetUp() override {
    dem_test::Carga_Catalogos();
    documento_ = new TDatos_QuorvGPS_Pocket(&visor_.elemento);
    visor_.Bind_Document(documento_);
    documento_->visor = &visor_;
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    visor_.idc.SetProjection(utm_);
    visor_.idc.view_width = 320;
    visor_.idc.view_height = 240;
    std::string const qdem = dem_test::Hace_Qdem(dem_test::kVentana, "andorra3d", "--cell 128x128 --encoding 9");
    std::string const nombre = quorv_test::Nombre(qdem).c_str();
    ASSERT_NE(documento_->Load_DEM(nombre.c_str(), 0, false, "/nothread", true), nullptr);
    TPuntoCoord centro;
    centro.Set_Grados(TPuntoGrados(1.55, 42.55, 0.0));
    visor_.idc.CenterOn(centro, 1.0f);
    ASSERT_TRUE(visor_.idc.UpdateView());
  }
  void TearDown() override {
    TConfig::Global().Mode3Dbutton = 0;
    TConfig::Global().OffRoadOnRoadMode = 0;
    visor_.Shutdown();
    delete documento_;
  }
  VisorPrueba visor_;
  TDatos_QuorvGPS_Pocket* documento_ = nullptr;
  TProyeccion utm_;
};

TEST_F(ComandosVistaRelieve, RealThreeDWithAReliefAtTheCentre) {
  EXPECT_TRUE(visor_.IsReal3DPosible());
  TConfig::Global().OffRoadOnRoadMode = 1;
  EXPECT_FALSE(visor_.IsReal3DPosible());
  TConfig::Global().OffRoadOnRoadMode = 0;
  // Too far out.
  visor_.idc.CenterOn(visor_.idc.GetCenterCoord(), 0.005f);
  EXPECT_FALSE(visor_.IsReal3DPosible());
}

TEST_F(ComandosVistaRelieve, SwitchReachesTheViewOverTerrain) {
  struct Caso {
    int32_t boton;
    int32_t desde;
    int32_t llega;
  };
  Caso const casos[] = {{0, 1, 2}, {2, 0, 2}, {3, 0, 2}, {0, 2, 0}};
  for (Caso const& c : casos) {
    TConfig::Global().Mode3Dbutton = c.boton;
    visor_.idc.mode = c.desde;
    visor_.idc.tilt = 0.5f;
    visor_.velocidad_tilt = 0.0f;
    visor_.Set_3D_Mode(nullptr);
    if (c.llega == 2) {
      EXPECT_EQ(visor_.idc.mode, 2) << c.boton << " " << c.desde;
      EXPECT_EQ(static_cast<int>(TConfig::Global().Preferred_3Dmode), 2);
    } else {
      EXPECT_LT(visor_.velocidad_tilt, 0.0f) << c.boton << " " << c.desde;
    }
  }
  visor_.velocidad_tilt = 0.0f;
  visor_.idc.mode = 0;
}

}  // namespace

namespace {

// Entering the view over terrain from the plan view lifts the camera to the ground under it at
// least, and says so in the common log.
TEST_F(ComandosVistaRelieve, EnteringTheViewOverTerrainLiftsTheCameraAndLogs) {
  std::string const carpeta = quorv_test::NewTempSubdir("tres_d_mas");
  std::string const log = carpeta + "/common.log";
  TRegistra registro(log.c_str(), true, true, true, true);
  TRegistra* const anterior = TRegistra::Comun();
  TRegistra::Set_Comun(&registro);
  registro.Start();
  visor_.idc.mode = 0;
  visor_.idc.tilt = 0.0f;
  visor_.idc.UpdateCamera3D();
  TPuntoCoord const bajo = visor_.idc.GetCenterCoord();
  float const suelo = documento_->Get_Altitude(bajo, TPuntoCoord::kSinAltitud);
  ASSERT_GT(suelo, 500.0f);
  ASSERT_LT(visor_.idc.eye.z, suelo);
  visor_.Set_3D_Mode("2");
  EXPECT_EQ(visor_.idc.mode, 2);
  EXPECT_GE(visor_.idc.eye.z, suelo - 1.0);
  TRegistra::Set_Comun(anterior);
  EXPECT_NE(quorv_test::ReadFileBytes(log).find("---> Entramos en modo 3D+"), std::string::npos);
  visor_.velocidad_tilt = 0.0f;
  visor_.idc.mode = 0;
}

}  // namespace

namespace {

// The viewer asked for what the catalogue has at the view: every opening counted by name.
class VisorCatalogo : public TVisor_QuorvGPSPocket {
 public:
  TElementoGPS* Abre_Archivo(DString const& nombre, bool interactivo, TMonitorProc* monitor,
                             char const* opciones) override {
    abiertos.emplace_back(TStringNomFitx(nombre.c_str()).nom_fitx_sinext().c_str());
    return TVisor_QuorvGPSPocket::Abre_Archivo(nombre, interactivo, monitor, opciones);
  }
  std::vector<std::string> abiertos;
};

class ComandosVistaCatalogo : public catalogo_test::Catalogo {
 protected:
  void SetUp() override {
    Catalogo::SetUp();
    dem_test::Carga_Catalogos();
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
  }
  // The catalogue scanned and the view at `este`, `norte` (UTM 31T) at one pixel per metre.
  void Abre(double este, double norte) {
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    documento->indice->Load_Or_Scan(nullptr, true);
    Centra(este, norte);
  }
  void Centra(double este, double norte) {
    visor.idc.SetProjection(utm_);
    visor.idc.view_width = 320;
    visor.idc.view_height = 240;
    TPuntoCoord centro;
    ASSERT_TRUE(utm_.Unproject(vector3D(este, norte, 0.0), centro, -1));
    visor.idc.CenterOn(centro, 1.0f);
    ASSERT_TRUE(visor.idc.UpdateView());
  }
  void TearDown() override {
    if (documento != nullptr) {
      visor.Shutdown();
      delete documento;
    }
    Catalogo::TearDown();
  }
  std::string Reciente() {
    TConfigRecentFiles& r = TConfig::Global().Recent;
    return r.Numero() > 0 ? std::string(r[0].c_str()) : std::string();
  }

  VisorCatalogo visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
  TProyeccion utm_;
};

// A catalogued elevation model under the view's centre is opened for the view with heights and
// goes to the recent files; once loaded it is not opened again.
TEST_F(ComandosVistaCatalogo, AnElevationModelOfTheCatalogueIsOpenedAndRemembered) {
  std::string const qdem = Qdem("relieve", 64, 30.0);
  ASSERT_NO_FATAL_FAILURE(Abre(400960.0, 4599040.0));
  ASSERT_EQ(documento->indice->Dems.Count(), 1);
  ASSERT_EQ(documento->relieves.Count(), 0);
  EXPECT_TRUE(visor.IsReal3DPosible());
  EXPECT_EQ(visor.abiertos, std::vector<std::string>({"relieve"}));
  EXPECT_EQ(documento->relieves.Count(), 1);
  EXPECT_EQ(Reciente(), std::string(N(qdem).c_str()));
  ASSERT_NO_FATAL_FAILURE(Centra(400960.0, 4599040.0));
  EXPECT_TRUE(visor.IsReal3DPosible());
  EXPECT_EQ(visor.abiertos.size(), 1u);
  EXPECT_EQ(documento->relieves.Count(), 1);
}

// A catalogued model that no longer opens is left out: nothing is loaded, and it is not tried again
// at the next question.
TEST_F(ComandosVistaCatalogo, AnElevationModelThatFailsToOpenIsLeftOut) {
  std::string const qdem = Qdem("roto", 64, 30.0);
  ASSERT_NO_FATAL_FAILURE(Abre(400960.0, 4599040.0));
  ASSERT_EQ(documento->indice->Dems.Count(), 1);
  ASSERT_NO_FATAL_FAILURE(Escribe_Bytes(qdem, "not an elevation file"));
  EXPECT_FALSE(visor.IsReal3DPosible());
  EXPECT_EQ(visor.abiertos, std::vector<std::string>({"roto"}));
  EXPECT_EQ(documento->relieves.Count(), 0);
  EXPECT_NE(documento->indice->Dems[0].Auto_Choice_Excluded, 0);
  EXPECT_FALSE(visor.IsReal3DPosible());
  EXPECT_EQ(visor.abiertos.size(), 1u);
}

// 323 opens the best catalogue map for the visible area, and nothing when that map is already the
// first one drawn.
TEST_F(ComandosVistaCatalogo, TheMapForTheVisibleAreaIsNotOpenedTwice) {
  // A map smaller than the view and one that holds all of it.
  Imp_Con_Bmp("fino", 400000, 4600000, 1);
  Imp_Con_Bmp("medio", 399500, 4600500, 10);
  ASSERT_NO_FATAL_FAILURE(Abre(400050.0, 4599950.0));
  ASSERT_EQ(documento->indice->Maps.Count(), 2);
  EXPECT_TRUE(visor.Execute_Command(323, nullptr, nullptr, 0));
  ASSERT_EQ(visor.abiertos, std::vector<std::string>({"medio"}));
  TMapa* primero = documento->maps.Get_First_Drawn_Map();
  ASSERT_NE(primero, nullptr);
  EXPECT_EQ(std::string(primero->nom.nom_fitx_sinext().c_str()), "medio");
  int32_t const mapas = documento->maps.TieneHijos();
  ASSERT_NO_FATAL_FAILURE(Centra(400050.0, 4599950.0));
  EXPECT_TRUE(visor.Execute_Command(323, nullptr, nullptr, 0));
  EXPECT_EQ(visor.abiertos.size(), 1u);
  EXPECT_EQ(documento->maps.TieneHijos(), mapas);
  EXPECT_EQ(documento->maps.Get_First_Drawn_Map(), primero);
}

}  // namespace
