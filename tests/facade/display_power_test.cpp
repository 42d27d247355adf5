#include "engine/facade/display_power.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/registra.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/pocket_shell.h"
#include "platform/display_power.h"
#include "platform/file_system.h"
#include "platform/library.h"
#include "tests/support/test_env.h"

namespace {

// A text followed by a number.
std::string Con_Numero(char const* texto, long long numero) {
  std::string r(texto);
  r += std::to_string(numero);
  return r;
}

// What the display saw, in order: the backlight's calls and the escapes with their records.
std::vector<std::string> g_visto;
bool g_con_escape = true;
// What the double's driver keeps as the display's power state; whether it fails the read.
uint32_t g_estado = VideoPowerOn;
bool g_lectura_falla = false;
uint32_t g_reloj = 0;
bool g_en_red = false;
bool g_estado_legible = true;
bool g_con_bateria = true;

std::string Registro(void const* datos) {
  VIDEO_POWER_MANAGEMENT r;
  std::memcpy(&r, datos, sizeof(r));
  std::string texto("{");
  texto += std::to_string(r.Length);
  texto += ", ";
  texto += std::to_string(r.DPMSVersion);
  texto += ", ";
  texto += std::to_string(r.PowerState);
  texto += "}";
  return texto;
}

int Driver(int escape, int input_size, void const* input, int output_size, void* output) {
  if (escape == QUERYESCSUPPORT) {
    int32_t pedido = 0;
    std::memcpy(&pedido, input, sizeof(pedido));
    g_visto.push_back(Con_Numero("query ", pedido));
    return g_con_escape ? 1 : 0;
  }
  if (!g_con_escape) {
    g_visto.push_back(Con_Numero("escape ", escape).append(" without support"));
    return 0;
  }
  if (escape == SETPOWERMANAGEMENT && input_size == 12) {
    g_visto.push_back("6147 " + Registro(input));
    VIDEO_POWER_MANAGEMENT r;
    std::memcpy(&r, input, sizeof(r));
    g_estado = r.PowerState;
    return 1;
  }
  if (escape == GETPOWERMANAGEMENT && input_size == 12 && output_size == 12) {
    g_visto.push_back("6148 " + Registro(input));
    if (g_lectura_falla) return 0;
    VIDEO_POWER_MANAGEMENT r{12, 1, g_estado};
    std::memcpy(output, &r, sizeof(r));
    return 1;
  }
  return -1;
}

void Luz(int on) { g_visto.push_back(Con_Numero("HAL_SetBacklight ", on)); }

int32_t Estado(SYSTEM_POWER_STATUS_EX* s, int32_t) {
  if (!g_estado_legible) return 0;
  *s = SYSTEM_POWER_STATUS_EX{};
  s->ACLineStatus = g_en_red ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  s->BatteryFlag = g_con_bateria ? BATTERY_FLAG_HIGH : BATTERY_FLAG_NO_BATTERY;
  s->BatteryLifePercent = 80;
  return 1;
}

class DisplayPowerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_visto.clear();
    g_con_escape = true;
    g_estado = VideoPowerOn;
    g_lectura_falla = false;
    g_reloj = 5000;
    g_en_red = false;
    g_estado_legible = true;
    g_con_bateria = true;
    plat::SetDisplayEscapeDriverForTesting(&Driver);
    TDisplayPower::Set_Clock_For_Testing([] { return g_reloj; });
    // The hardware library's variant whose backlight entry reports each call.
    DString error;
    ASSERT_TRUE(Bind_Hardware_Library_At(QuorvHAL_Global(), Variante_Registro().c_str(), error)) << error.c_str();
    auto observa = reinterpret_cast<void (*)(void (*)(int))>(
        plat::GetProcAddress(QuorvHAL_Global().hModule, "QuorvHAL_Set_Backlight_Observer"));
    ASSERT_NE(observa, nullptr);
    observa(&Luz);
    TPocketShellEntries tabla;
    tabla.GetSystemPowerStatusEx = &Estado;
    Set_Pocket_Shell_Entries_For_Testing(&tabla);
  }
  void TearDown() override {
    plat::SetDisplayEscapeDriverForTesting(nullptr);
    TDisplayPower::Set_Clock_For_Testing(nullptr);
    Unload_Hardware_Library(QuorvHAL_Global());
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
  }
  static std::string Variante_Registro() {
    return plat::InternalName((std::string(QUORV_TEST_PLUGINS_DIR) + "/QuorvHAL_Test_record.so").c_str());
  }
  // The switches the double saw, without the support tests.
  static std::vector<std::string> Switches() {
    std::vector<std::string> r;
    for (std::string const& v : g_visto)
      if (v.rfind("query", 0) != 0) r.push_back(v);
    return r;
  }
};

TEST_F(DisplayPowerTest, SwitchingSendsTheBacklightThenThePowerRecord) {
  TDisplayPower pantalla;
  pantalla.Display_Off();
  EXPECT_EQ(g_estado, VideoPowerOff);
  pantalla.Display_On();
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_EQ(g_visto, (std::vector<std::string>{"query 6147", "HAL_SetBacklight 0", "6147 {12, 1, 4}", "query 6147",
                                               "HAL_SetBacklight 1", "6147 {12, 1, 1}"}));
  // Without the hardware library only the escape is sent.
  Unload_Hardware_Library(QuorvHAL_Global());
  g_visto.clear();
  pantalla.Display_Off();
  EXPECT_EQ(Switches(), (std::vector<std::string>{"6147 {12, 1, 4}"}));
}

// A driver without the escape: nothing is switched however often it is asked, and the failed test is
// logged once.
TEST_F(DisplayPowerTest, DriverWithoutTheEscapeIsFoundOutOnce) {
  std::string const ruta = quorv_test::TempDir() + "/pantalla.log";
  std::remove(ruta.c_str());
  g_con_escape = false;
  {
    TRegistra registro(plat::InternalName(ruta.c_str()).c_str(), true, true, true, true);
    TRegistra* const anterior = TRegistra::Comun();
    TRegistra::Set_Comun(&registro);
    TDisplayPower pantalla;
    for (int i = 0; i < 3; ++i) {
      pantalla.Display_Off();
      pantalla.Display_On();
      g_reloj += 120000;
      pantalla.Auto_Off(60, false);
      EXPECT_FALSE(pantalla.Wake_Up());
      EXPECT_TRUE(pantalla.Is_Display_On(false));
    }
    EXPECT_TRUE(pantalla.Unsupported());
    TRegistra::Set_Comun(anterior);
  }
  EXPECT_EQ(g_visto, (std::vector<std::string>{"query 6147"}));
  std::string const texto = quorv_test::ReadFileBytes(ruta);
  std::string const linea = "ExtEscape error in Init. (QUERYESCSUPPORT) ";
  size_t const primera = texto.find(linea);
  ASSERT_NE(primera, std::string::npos) << texto;
  EXPECT_EQ(texto.find(linea, primera + 1), std::string::npos) << texto;
}

// Unforced and on: answered at once. Forced, or while the engine has the display off: the driver is
// asked, and its answer becomes the engine's; a driver that fails the read leaves the engine's state.
TEST_F(DisplayPowerTest, IsDisplayOnAsksTheDriverWhenForcedOrOff) {
  TDisplayPower pantalla;
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_TRUE(g_visto.empty());
  g_estado = VideoPowerOff;
  EXPECT_FALSE(IsDisplayOn(pantalla, true));
  EXPECT_EQ(g_visto, (std::vector<std::string>{"6148 {12, 1, 0}"}));
  // Now known off: every look asks, and sees the display come back.
  g_estado = VideoPowerOn;
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_EQ(g_visto.size(), 2u);

  pantalla.Display_Off();
  g_lectura_falla = true;
  EXPECT_FALSE(pantalla.Is_Display_On(true));
  pantalla.Display_On();
  EXPECT_TRUE(pantalla.Is_Display_On(true));
}

// A wake-up switches on only a display the engine had off and the driver does not report on.
TEST_F(DisplayPowerTest, WakeUpAnswersWhetherItSwitchedTheDisplayOn) {
  TDisplayPower pantalla;
  EXPECT_FALSE(pantalla.Wake_Up());
  EXPECT_TRUE(Switches().empty());
  pantalla.Display_Off();
  g_visto.clear();
  EXPECT_TRUE(pantalla.Wake_Up());
  EXPECT_EQ(Switches(), (std::vector<std::string>{"6148 {12, 1, 0}", "HAL_SetBacklight 1", "6147 {12, 1, 1}"}));
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  EXPECT_FALSE(pantalla.Wake_Up());
  // Switched on by someone else meanwhile: nothing to do, and the display counts on again.
  pantalla.Display_Off();
  g_estado = VideoPowerOn;
  g_visto.clear();
  EXPECT_FALSE(pantalla.Wake_Up());
  EXPECT_EQ(Switches(), (std::vector<std::string>{"6148 {12, 1, 0}"}));
  EXPECT_TRUE(pantalla.Is_Display_On(false));
}

// The keep-alive's timeout over a clock the test sets, also with the activity just before a wrap of
// the 32-bit tick and the look just after it.
TEST_F(DisplayPowerTest, AutoOffAfterTheTimeoutOnlyOnBattery) {
  struct Caso {
    char const* nombre;
    uint32_t inicio;
    bool en_red;
    bool legible;
    bool bateria;
    bool solo_bateria;
    bool apaga;
  };
  Caso const casos[] = {
      {"on battery", 100000, false, true, true, true, true},
      {"on battery across the wrap", 0xFFFFFFFFu - 20000u, false, true, true, true, true},
      {"on external power", 100000, true, true, true, true, false},
      {"on external power, not only on battery", 100000, true, true, true, false, true},
      {"status unknown", 100000, false, false, true, true, false},
      {"no battery", 100000, false, true, false, true, false},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.nombre);
    g_en_red = c.en_red;
    g_estado_legible = c.legible;
    g_con_bateria = c.bateria;
    g_estado = VideoPowerOn;
    g_reloj = c.inicio;
    TDisplayPower pantalla;
    EXPECT_FALSE(pantalla.Wake_Up());
    g_reloj += 59999;
    pantalla.Auto_Off(60, c.solo_bateria);
    EXPECT_TRUE(pantalla.Is_Display_On(false));
    g_reloj += 1;
    pantalla.Auto_Off(60, c.solo_bateria);
    EXPECT_EQ(pantalla.Is_Display_On(false), !c.apaga);
    EXPECT_EQ(g_estado, c.apaga ? VideoPowerOff : VideoPowerOn);
    // Ten minutes on: still off on battery (switching off counts as activity), still on otherwise.
    for (int i = 0; i < 10; ++i) {
      g_reloj += 60000;
      pantalla.Auto_Off(60, c.solo_bateria);
    }
    EXPECT_EQ(pantalla.Is_Display_On(false), !c.apaga);
    // A tap wakes it.
    EXPECT_EQ(pantalla.Wake_Up(), c.apaga);
    EXPECT_TRUE(pantalla.Is_Display_On(false));
  }
}

// A tap just before the look keeps the display on: the timeout counts from the last activity.
TEST_F(DisplayPowerTest, ActivityPostponesTheSwitchOff) {
  TDisplayPower pantalla;
  g_reloj += 50000;
  pantalla.Wake_Up();
  g_reloj += 50000;
  pantalla.Auto_Off(60, true);
  EXPECT_TRUE(pantalla.Is_Display_On(false));
  g_reloj += 10000;
  pantalla.Auto_Off(60, true);
  EXPECT_FALSE(pantalla.Is_Display_On(false));
}

TEST_F(DisplayPowerTest, BacklightHoldIsHeldUntilReleased) {
  TDisplayPower pantalla;
  EXPECT_FALSE(pantalla.Backlight_Held());
  pantalla.Hold_Backlight(true);
  pantalla.Hold_Backlight(true);
  EXPECT_TRUE(pantalla.Backlight_Held());
  // The hold is independent of the display's own state.
  pantalla.Display_Off();
  EXPECT_TRUE(pantalla.Backlight_Held());
  pantalla.Hold_Backlight(false);
  EXPECT_FALSE(pantalla.Backlight_Held());
  EXPECT_EQ(&TDisplayPower::Global(), &TDisplayPower::Global());
}

}  // namespace
