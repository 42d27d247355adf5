// The device's own commands on the camera and the hardware: the whole camera turn stepped by the
// animation, and the settings handed to the hardware-abstraction library (nothing without its entry).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/hal_binding.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"
#include "platform/library.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class VisorGiro : public TVisor_QuorvGPSPocket {
 public:
  bool Start_CPU100_Mode() override {
    ++continuos;
    return true;
  }
  int continuos = 0;
};

class ComandosDispositivoFilas : public ::testing::Test {
 protected:
  void SetUp() override {
    documento = new TDatos_QuorvGPS_Pocket(&visor.elemento);
    visor.Bind_Document(documento);
    documento->visor = &visor;
    ASSERT_NE(visor.dc, nullptr);
  }
  void TearDown() override {
    delete documento;
    documento = nullptr;
  }
  // Animation steps of 100 ms until the turn ends (at most `limite`); how many ran, and the angle
  // turned in all.
  std::pair<int, float> Gira(int limite) {
    int pasos = 0;
    float girado = 0.0f;
    while (std::fabs(visor.velocidad_rotacion) > 0.0f && pasos < limite) {
      float const antes = visor.dc->GetRotation();
      bool repintar = false;
      visor.Animation_Step(100, repintar);
      girado += std::fabs(Angle_Difference(visor.dc->GetRotation(), antes));
      ++pasos;
    }
    return {pasos, girado};
  }
  VisorGiro visor;
  TDatos_QuorvGPS_Pocket* documento = nullptr;
};

// 190 and 191 turn the camera once all round at 0.05 rad a step and end where they began; a turn to
// the short way would have ended at once.
TEST_F(ComandosDispositivoFilas, AWholeTurnGoesAllRoundAndEndsWhereItBegan) {
  for (int32_t id : {190, 191}) {
    SCOPED_TRACE(id);
    visor.dc->SetRotation(0.3f);
    int const continuos = visor.continuos;
    EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(id, nullptr, nullptr, 0));
    EXPECT_TRUE(visor.girando);
    EXPECT_GT(visor.continuos, continuos);
    auto const [pasos, girado] = Gira(1000);
    EXPECT_EQ(pasos, static_cast<int>(std::ceil(2.0f * kPi / 0.05f)));
    EXPECT_NEAR(girado, 2.0f * kPi, 0.06f);
    EXPECT_NEAR(Angle_Difference(visor.dc->GetRotation(), 0.3f), 0.0f, 1e-4f);
    EXPECT_EQ(visor.vuelta_restante, 0.0f);
  }
  // Choosing a position stops what is left of the turn: the view stays nearly unrotated.
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(190, nullptr, nullptr, 0));
  Gira(10);
  visor.SetEstado(TVisor_QuorvGPS_Comun::kEstadoEligePosicion);
  EXPECT_EQ(visor.vuelta_restante, 0.0f);
  EXPECT_FALSE(visor.girando);
  bool repintar = false;
  visor.Animation_Step(100, repintar);
  EXPECT_NEAR(visor.dc->GetRotation(), 0.01f, 1e-5f);
}

std::vector<std::pair<std::string, int>>* g_ajustes = nullptr;
void Ajuste(char const* entrada, int valor) {
  if (g_ajustes != nullptr) g_ajustes->emplace_back(entrada, valor);
}

std::string Variante(char const* nombre) {
  return plat::InternalName((std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvHAL_Test_" + nombre + ".so").c_str());
}

// 167 and 168 hand the battery pack's kind and the backlight's time-out to the library; a library
// without the entry is not called, and the command is handled all the same.
TEST_F(ComandosDispositivoFilas, TheBatteryPackAndBacklightTimeOutGoToTheLibraryWhenItHasTheEntry) {
  std::vector<std::pair<std::string, int>> vistos;
  g_ajustes = &vistos;
  TConfig& c = TConfig::Global();
  int32_t const pack = c.BatteryPackType;
  int32_t const espera = c.BacklightSaveBatsTimer;
  c.BatteryPackType = 3;
  c.BacklightSaveBatsTimer = 45;
  DString error;
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante("record").c_str(), error)) << error.c_str();
  auto observa = reinterpret_cast<void (*)(void (*)(char const*, int))>(
      plat::GetProcAddress(QuorvHAL_Global().hModule, "QuorvHAL_Set_Setting_Observer"));
  ASSERT_NE(observa, nullptr);
  observa(&Ajuste);
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(168, nullptr, nullptr, 0));
  observa(nullptr);
  EXPECT_EQ(vistos, (std::vector<std::pair<std::string, int>>{{"HAL_SetBatteryPack", 3},
                                                              {"HAL_SetBacklightTimeout", 45}}));
  Unload_Hardware_Library(QuorvHAL_Global());

  // The half library lacks the battery-pack entry; no library at all lacks both.
  ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante("palvetro").c_str(), error)) << error.c_str();
  EXPECT_EQ(QuorvHAL_Global().entries[kHAL_SetBatteryPack], nullptr);
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  Unload_Hardware_Library(QuorvHAL_Global());
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(167, nullptr, nullptr, 0));
  EXPECT_TRUE(visor.TVisor_QuorvGPSPocket::Execute_Command(168, nullptr, nullptr, 0));
  c.BatteryPackType = pack;
  c.BacklightSaveBatsTimer = espera;
  g_ajustes = nullptr;
}

}  // namespace
