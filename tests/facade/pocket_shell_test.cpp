#include "engine/facade/pocket_shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/facade/display_power.h"
#include "engine/facade/flash_card.h"
#include "platform/window_surface.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// A text followed by a number.
std::string Con_Numero(char const* texto, long long numero) {
  std::string r(texto);
  r += std::to_string(numero);
  return r;
}

// What the test entry table was asked, and what its entries answer.
struct Llamadas {
  std::vector<std::string> vistas;
  int32_t respuesta = 1;
};
Llamadas g_llamadas;

void Anota(std::string const& que) { g_llamadas.vistas.push_back(que); }

TPocketShellEntries Tabla_Prueba() {
  TPocketShellEntries e;
  e.SHInitDialog = [](SHINITDLGINFO*) -> int32_t { Anota("SHInitDialog"); return g_llamadas.respuesta; };
  e.SHFullScreen = [](HWND, uint32_t) -> int32_t { Anota("SHFullScreen"); return g_llamadas.respuesta; };
  e.SHSipPreference = [](HWND, int32_t s) -> int32_t {
    Anota(Con_Numero("SHSipPreference ", s));
    return g_llamadas.respuesta;
  };
  e.SipGetInfo = [](SIPINFO*) -> int32_t { Anota("SipGetInfo"); return g_llamadas.respuesta; };
  e.SipShowIM = [](uint32_t f) -> int32_t { Anota(Con_Numero("SipShowIM ", f)); return 1; };
  e.SHSetAppKeyWndAssoc = [](uint8_t k, HWND) -> int32_t {
    Anota(Con_Numero("SHSetAppKeyWndAssoc ", k));
    return g_llamadas.respuesta;
  };
  e.SHDoneButton = [](HWND, uint32_t s) -> int32_t {
    Anota(Con_Numero("SHDoneButton ", s));
    return g_llamadas.respuesta;
  };
  return e;
}

class PocketShell : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    w_ = plat::CreateSurfaceWindow("shell", 64, 48, error);
    ASSERT_NE(w_, nullptr) << error;
    g_llamadas = Llamadas();
  }
  void TearDown() override {
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
    plat::DestroySurfaceWindow(w_);
  }
  HWND w_ = nullptr;
};

// Each function without the shell (this platform's binding) and with a shell whose entries answer
// yes, then no: the entry's answer is the function's, and the fallback runs only without the entry.
struct CasoShell {
  char const* nombre;
  bool (*llama)(HWND);
  bool sin_shell;            // the answer on Linux
  char const* entrada;       // what the shell is asked
};

bool Llama_InitDialog(HWND w) {
  SHINITDLGINFO info{0, w, 0};
  return PocketSH_InitDialog(&info);
}
bool Llama_FullScreen(HWND w) { return PocketSH_FullScreen(w, 0); }
bool Llama_SipGetInfo(HWND) {
  SIPINFO info{};
  info.cbSize = sizeof(info);
  return PocketSH_SipGetInfo(&info);
}
bool Llama_SetAppKey(HWND w) { return PocketSH_SetAppKeyWndAssoc(0xC1, w); }
bool Llama_SipUp(HWND w) { return PocketSH_SipPreference(w, SIP_UP); }
bool Llama_SipDown(HWND w) { return PocketSH_SipPreference(w, SIP_DOWN); }
bool Llama_SipOtro(HWND w) { return PocketSH_SipPreference(w, 2); }

TEST_F(PocketShell, EachFunctionAnswersWithAndWithoutTheShell) {
  CasoShell const casos[] = {
      {"InitDialog", &Llama_InitDialog, false, "SHInitDialog"},
      {"FullScreen", &Llama_FullScreen, false, "SHFullScreen"},
      {"SipGetInfo", &Llama_SipGetInfo, false, "SipGetInfo"},
      {"SetAppKeyWndAssoc", &Llama_SetAppKey, false, "SHSetAppKeyWndAssoc 193"},
      // Without the shell the input panel goes through SipShowIM, which the platform has.
      {"SipPreference up", &Llama_SipUp, true, "SHSipPreference 0"},
      {"SipPreference down", &Llama_SipDown, true, "SHSipPreference 1"},
      {"SipPreference other", &Llama_SipOtro, false, "SHSipPreference 2"},
  };
  for (CasoShell const& c : casos) {
    SCOPED_TRACE(c.nombre);
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
    EXPECT_EQ(c.llama(w_), c.sin_shell);
    TPocketShellEntries const tabla = Tabla_Prueba();
    Set_Pocket_Shell_Entries_For_Testing(&tabla);
    for (int32_t respuesta : {1, 0}) {
      g_llamadas = Llamadas();
      g_llamadas.respuesta = respuesta;
      EXPECT_EQ(c.llama(w_), respuesta != 0);
      ASSERT_EQ(g_llamadas.vistas.size(), 1u);
      EXPECT_EQ(g_llamadas.vistas[0], c.entrada);
    }
  }
}

// Without SHSipPreference the panel is shown for "up" and hidden for "down" by SipShowIM; other
// states ask nothing.
TEST_F(PocketShell, InputPanelFallsBackToSipShowIM) {
  TPocketShellEntries tabla = Tabla_Prueba();
  tabla.SHSipPreference = nullptr;
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  EXPECT_TRUE(PocketSH_SipPreference(w_, SIP_UP));
  EXPECT_TRUE(PocketSH_SipPreference(w_, SIP_DOWN));
  EXPECT_FALSE(PocketSH_SipPreference(w_, 7));
  EXPECT_EQ(g_llamadas.vistas, (std::vector<std::string>{"SipShowIM 1", "SipShowIM 0"}));
  // Without either, nothing can show the panel.
  tabla.SipShowIM = nullptr;
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  EXPECT_FALSE(PocketSH_SipPreference(w_, SIP_UP));
}

// Without the shell the window becomes a visible pop-up; with it the style is the shell's business.
TEST_F(PocketShell, FullScreenWithoutTheShellMakesAVisiblePopUp) {
  plat::SetWindowLongW(w_, GWL_STYLE, 0);
  TPocketShellEntries const tabla = Tabla_Prueba();
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  EXPECT_TRUE(PocketSH_FullScreen(w_, 0));
  EXPECT_EQ(plat::GetWindowLongW(w_, GWL_STYLE), 0u);
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  EXPECT_FALSE(PocketSH_FullScreen(w_, 0));
  EXPECT_EQ(plat::GetWindowLongW(w_, GWL_STYLE), WS_POPUP | WS_VISIBLE);
}

// Freeing the shell clears the binding: the next call binds again and no longer finds the installed
// entries.
TEST_F(PocketShell, FreeAygshellMakesTheNextCallBindAgain) {
  TPocketShellEntries const tabla = Tabla_Prueba();
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  EXPECT_TRUE(PocketSH_InitDialog(nullptr));
  PocketSH_FreeAygshell();
  EXPECT_FALSE(PocketSH_InitDialog(nullptr));
  EXPECT_FALSE(PocketSH_FullScreen(w_, 0));
  EXPECT_EQ(g_llamadas.vistas, (std::vector<std::string>{"SHInitDialog"}));
  EXPECT_FALSE(Copy_Dummy_Shell_Library());
}

// The done button: the shell's when it does it; otherwise the caption's OK bit, set by 1 and cleared
// by any other state, the rest of the extended style kept. Always true.
TEST_F(PocketShell, DoneButtonSetsAndClearsTheCaptionBit) {
  struct Caso {
    bool shell;
    int32_t respuesta;
    int32_t estado;
    uint32_t antes;
    uint32_t despues;
  };
  uint32_t const otro = 0x00000100u;
  Caso const casos[] = {
      {false, 0, 1, otro, otro | WS_EX_CAPTIONOKBTN},
      {false, 0, 0, otro | WS_EX_CAPTIONOKBTN, otro},
      {false, 0, 2, WS_EX_CAPTIONOKBTN, 0},
      // The shell did it: the style is left alone.
      {true, 1, 1, otro, otro},
      // The shell failed: the fallback.
      {true, 0, 1, 0, WS_EX_CAPTIONOKBTN},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(testing::Message() << c.shell << " " << c.respuesta << " " << c.estado);
    TPocketShellEntries const tabla = Tabla_Prueba();
    Set_Pocket_Shell_Entries_For_Testing(c.shell ? &tabla : nullptr);
    g_llamadas.respuesta = c.respuesta;
    plat::SetWindowLongW(w_, GWL_EXSTYLE, c.antes);
    EXPECT_TRUE(Set_Done_Button(w_, c.estado));
    EXPECT_EQ(plat::GetWindowLongW(w_, GWL_EXSTYLE), c.despues);
  }
}

// A stand-in file for the shell library in the program folder is never made the shell library.
TEST(PocketShellLibrary, DummyLibraryIsNeverCopied) {
  Set_Pocket_Shell_Entries_For_Testing(nullptr);
  std::string const carpeta = quorv_test::TempDir();
  fs::remove(carpeta + "/aygshell.dll");
  ASSERT_TRUE(quorv_test::WriteFileBytes(carpeta + "/aygshell_dummy.dll", "MZ not a library"));
  EXPECT_FALSE(Copy_Dummy_Shell_Library());
  EXPECT_FALSE(fs::exists(carpeta + "/aygshell.dll"));
  fs::remove(carpeta + "/aygshell_dummy.dll");
}

// ---- The power status over sysfs trees the test lays out.

class PowerStatus : public ::testing::Test {
 protected:
  void SetUp() override {
    raiz_ = quorv_test::NewTempSubdir("power");
    Set_Flash_Card_Sources_For_Testing(nullptr, raiz_.c_str());
    Reloj() = 1000;
    TDisplayPower::Set_Clock_For_Testing([] { return Reloj(); });
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
  }
  void TearDown() override {
    Set_Flash_Card_Sources_For_Testing(nullptr, nullptr);
    TDisplayPower::Set_Clock_For_Testing(nullptr);
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
  }
  static uint32_t& Reloj() {
    static uint32_t t = 0;
    return t;
  }
  void Escribe(std::string const& relativo, std::string const& texto) {
    fs::path p = raiz_ + "/class/power_supply/" + relativo;
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(quorv_test::WriteFileBytes(p.string(), texto));
  }
  // A mains supply and a battery.
  void Portatil(char const* online, char const* capacidad, char const* estado, char const* nivel) {
    Escribe("AC/type", "Mains\n");
    Escribe("AC/online", online);
    Escribe("BAT0/type", "Battery\n");
    Escribe("BAT0/capacity", capacidad);
    Escribe("BAT0/status", estado);
    if (nivel != nullptr) Escribe("BAT0/capacity_level", nivel);
  }
  std::string raiz_;
};

struct CasoBateria {
  char const* nombre;
  char const* online;      // null: no mains supply
  char const* capacidad;   // null: no battery
  char const* estado;
  char const* nivel;       // null: no capacity_level
  bool ok;
  bool ac;
  int32_t porcentaje;
  int32_t carga;
};

TEST_F(PowerStatus, BatteryStatusFromTheTree) {
  CasoBateria const casos[] = {
      {"discharging", "0\n", "87\n", "Discharging\n", "Normal\n", true, false, 87, 0},
      {"full on mains", "1\n", "100\n", "Full\n", "Full\n", true, true, 100, 0},
      {"charging", "1\n", "40\n", "Charging\n", "Normal\n", true, true, 40, 3},
      {"charging and low: charging wins", "1\n", "9\n", "Charging\n", "Low\n", true, true, 9, 3},
      {"low", "0\n", "12\n", "Discharging\n", "Low\n", true, false, 12, 1},
      {"critical", "0\n", "3\n", "Discharging\n", "Critical\n", true, false, 3, 2},
      {"level unknown", "0\n", "50\n", "Discharging\n", "Unknown\n", true, false, 50, 5},
      {"no level file", "0\n", "50\n", "Discharging\n", nullptr, true, false, 50, 5},
      // A desktop: no battery counts as external power.
      {"no battery", "1\n", nullptr, nullptr, nullptr, true, true, 255, 4},
      {"no battery, no mains", nullptr, nullptr, nullptr, nullptr, true, true, 255, 4},
      // What holds no value of the expected form makes the status unknown.
      {"capacity not a number", "0\n", "many\n", "Discharging\n", "Normal\n", false, false, 0, 5},
      {"capacity over 100", "0\n", "187\n", "Discharging\n", "Normal\n", false, false, 0, 5},
      {"level of another form", "0\n", "50\n", "Discharging\n", "Plenty\n", false, false, 0, 5},
      {"online not a number", "yes\n", "50\n", "Discharging\n", "Normal\n", false, false, 0, 5},
  };
  for (CasoBateria const& c : casos) {
    SCOPED_TRACE(c.nombre);
    fs::remove_all(raiz_);
    fs::create_directories(raiz_ + "/class/power_supply");
    if (c.online != nullptr) {
      Escribe("AC/type", "Mains\n");
      Escribe("AC/online", c.online);
    }
    if (c.capacidad != nullptr) {
      Escribe("BAT0/type", "Battery\n");
      Escribe("BAT0/capacity", c.capacidad);
      Escribe("BAT0/status", c.estado);
      if (c.nivel != nullptr) Escribe("BAT0/capacity_level", c.nivel);
    }
    // A fresh cache for every tree.
    Set_Pocket_Shell_Entries_For_Testing(nullptr);
    bool ac = !c.ac;
    int32_t porcentaje = -1, carga = -1;
    EXPECT_EQ(Battery_Status(ac, porcentaje, carga), c.ok);
    EXPECT_EQ(ac, c.ac);
    EXPECT_EQ(porcentaje, c.porcentaje);
    EXPECT_EQ(carga, c.carga);
  }
}

// A peripheral's battery (a mouse's) is not the machine's; an unreadable attribute (a folder in its
// place) makes the status unknown.
TEST_F(PowerStatus, OnlyTheMachinesBatteryCounts) {
  Escribe("hidpp_battery_0/type", "Battery\n");
  Escribe("hidpp_battery_0/scope", "Device\n");
  Escribe("hidpp_battery_0/capacity", "5\n");
  Escribe("hidpp_battery_0/status", "Discharging\n");
  Escribe("hidpp_battery_0/capacity_level", "Critical\n");
  Portatil("0\n", "64\n", "Discharging\n", "Normal\n");
  bool ac = true;
  int32_t porcentaje = 0, carga = 0;
  EXPECT_TRUE(Battery_Status(ac, porcentaje, carga));
  EXPECT_FALSE(ac);
  EXPECT_EQ(porcentaje, 64);
  EXPECT_EQ(carga, 0);

  fs::remove(raiz_ + "/class/power_supply/BAT0/status");
  fs::create_directories(raiz_ + "/class/power_supply/BAT0/status");
  SYSTEM_POWER_STATUS_EX r{};
  EXPECT_FALSE(Get_Power_Status(&r, false));
  SYSTEM_POWER_STATUS_EX2 r2{};
  EXPECT_FALSE(Get_Power_Status2(&r2, sizeof(r2), false));
}

// Within 2000 ms the last answer is repeated with state 5, also across a wrap of the tick; after it
// the system is asked again.
TEST_F(PowerStatus, AnswersAreCachedForTwoSeconds) {
  Portatil("0\n", "87\n", "Discharging\n", "Normal\n");
  Reloj() = 0xFFFFFF00u;
  bool ac = true;
  int32_t porcentaje = 0, carga = 0;
  EXPECT_TRUE(Battery_Status(ac, porcentaje, carga));
  EXPECT_EQ(carga, 0);
  Escribe("AC/online", "1\n");
  Escribe("BAT0/capacity", "88\n");
  Escribe("BAT0/status", "Charging\n");
  Reloj() += 1000;
  EXPECT_TRUE(Battery_Status(ac, porcentaje, carga));
  EXPECT_FALSE(ac);
  EXPECT_EQ(porcentaje, 87);
  EXPECT_EQ(carga, 5);
  Reloj() += 1000;
  EXPECT_TRUE(Battery_Status(ac, porcentaje, carga));
  EXPECT_TRUE(ac);
  EXPECT_EQ(porcentaje, 88);
  EXPECT_EQ(carga, 3);
}

// Without the power-supply folder the status cannot be read: false, AC false and 0, repeated from the
// cache until it runs out.
TEST_F(PowerStatus, NoPowerSupplyFolderFails) {
  fs::remove_all(raiz_ + "/class");
  bool ac = true;
  int32_t porcentaje = 50, carga = 0;
  EXPECT_FALSE(Battery_Status(ac, porcentaje, carga));
  EXPECT_FALSE(ac);
  EXPECT_EQ(porcentaje, 0);
  EXPECT_EQ(carga, 5);
  Reloj() += 500;
  ac = true;
  EXPECT_FALSE(Battery_Status(ac, porcentaje, carga));
  EXPECT_FALSE(ac);
  SYSTEM_POWER_STATUS_EX r{};
  EXPECT_FALSE(Get_Power_Status(&r, false));
}

// The query whose second record fails still answers the first; the shell's entries are used as given.
TEST_F(PowerStatus, SecondQueryFailingStillAnswers) {
  TPocketShellEntries tabla;
  tabla.GetSystemPowerStatusEx = [](SYSTEM_POWER_STATUS_EX* s, int32_t) -> int32_t {
    *s = SYSTEM_POWER_STATUS_EX{};
    s->ACLineStatus = AC_LINE_ONLINE;
    s->BatteryLifePercent = 42;
    return 1;
  };
  tabla.GetSystemPowerStatusEx2 = [](SYSTEM_POWER_STATUS_EX2*, uint32_t, int32_t) -> uint32_t { return 0; };
  Set_Pocket_Shell_Entries_For_Testing(&tabla);
  bool ac = false;
  int32_t porcentaje = 0, carga = 0;
  EXPECT_TRUE(Battery_Status(ac, porcentaje, carga));
  EXPECT_TRUE(ac);
  EXPECT_EQ(porcentaje, 42);
  EXPECT_EQ(carga, 5);
}

}  // namespace
