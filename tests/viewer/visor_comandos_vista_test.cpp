// The view commands on a viewer over a small UTM map: zoom steps by the held time, rotation, tilt
// and camera height steps, the stylus modes, the 3D mode switch, night vision and the interface
// sounds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/maps/mapa_fixture.h"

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
