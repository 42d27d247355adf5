#include "engine/facade/display_power.h"

#include "engine/base/registra.h"
#include "engine/base/thread_zkv.h"
#include "engine/facade/hal_binding.h"
#include "engine/facade/pocket_shell.h"
#include "platform/display_power.h"
#include "platform/tick_count.h"
#include "platform/wintypes.h"

namespace {

std::atomic<uint32_t (*)()> g_reloj{nullptr};

// Engine-global: every record (the engine's one and the tests' own) switches the one display.
TCriticalSection& Seccion() {
  static TCriticalSection* seccion = new TCriticalSection();
  return *seccion;
}

}  // namespace

uint32_t TDisplayPower::Now() {
  uint32_t (*reloj)() = g_reloj.load();
  return reloj != nullptr ? reloj() : plat::TickCount();
}

void TDisplayPower::Set_Clock_For_Testing(uint32_t (*clock)()) { g_reloj.store(clock); }

TDisplayPower::TDisplayPower() : last_activity_(Now()) {}

bool TDisplayPower::Supported() {
  if (unsupported_.load()) return false;
  int32_t escape = SETPOWERMANAGEMENT;
  if (plat::ExtEscape(nullptr, QUERYESCSUPPORT, sizeof(escape), &escape, 0, nullptr) == 0) {
    unsupported_.store(true);
    RegistraComun("ExtEscape error in Init. (QUERYESCSUPPORT) ", true);
    return false;
  }
  return true;
}

void TDisplayPower::Switch(bool on) {
  TCriticalSectionLock lock(&Seccion(), true);
  if (!Supported()) return;
  QuorvHAL_SetBacklight(on ? 1 : 0);
  VIDEO_POWER_MANAGEMENT registro{sizeof(VIDEO_POWER_MANAGEMENT), 1, on ? VideoPowerOn : VideoPowerOff};
  plat::ExtEscape(nullptr, SETPOWERMANAGEMENT, sizeof(registro), &registro, 0, nullptr);
  display_off_.store(!on);
}

void TDisplayPower::Display_On() { Switch(true); }

void TDisplayPower::Display_Off() { Switch(false); }

bool TDisplayPower::Is_Display_On(bool force) {
  if (!force && !display_off_.load()) return true;
  VIDEO_POWER_MANAGEMENT pedido{sizeof(VIDEO_POWER_MANAGEMENT), 1, 0};
  VIDEO_POWER_MANAGEMENT respuesta = pedido;
  // A driver without the escape, or one that fails it, has said nothing: taking its empty record as
  // "off" would mark a lit screen dark and stop its painting.
  if (plat::ExtEscape(nullptr, GETPOWERMANAGEMENT, sizeof(pedido), &pedido, sizeof(respuesta), &respuesta) <= 0)
    return !display_off_.load();
  bool const on = respuesta.PowerState == VideoPowerOn;
  display_off_.store(!on);
  return on;
}

bool TDisplayPower::Wake_Up() {
  TCriticalSectionLock lock(&Seccion(), true);
  last_activity_ = Now();
  if (!display_off_.load() || Is_Display_On(true)) return false;
  Display_On();
  return true;
}

void TDisplayPower::Auto_Off(int32_t seconds, bool only_on_battery) {
  if (seconds < 1) return;
  TCriticalSectionLock lock(&Seccion(), true);
  uint32_t const ahora = Now();
  // Measured on the wrapping tick, so the policy keeps working after 49.7 days of uptime.
  if (plat::TickElapsed(last_activity_, ahora) < static_cast<uint64_t>(seconds) * 1000u) return;
  if (only_on_battery) {
    SYSTEM_POWER_STATUS_EX estado{};
    // A machine without a battery runs on external power whatever its line status says.
    if (!Get_Power_Status(&estado, false) || estado.ACLineStatus == AC_LINE_ONLINE ||
        estado.BatteryFlag >= BATTERY_FLAG_NO_BATTERY) {
      Wake_Up();
      return;
    }
  }
  Display_Off();
  last_activity_ = ahora;
}

namespace {

// Lives until the library is unloaded: the keep-alive may still ask while the program ends.
TDisplayPower*& Registro_Energia() {
  static TDisplayPower* registro = new TDisplayPower();
  return registro;
}

}  // namespace

TDisplayPower& TDisplayPower::Global() { return *Registro_Energia(); }

namespace {

std::atomic<void (*)(bool)> g_gancho_luz{nullptr};

}  // namespace

void TDisplayPower::Hold_Backlight(bool hold) {
  if (backlight_held_.exchange(hold) == hold) return;
  if (auto* gancho = g_gancho_luz.load()) gancho(hold);
}

void TDisplayPower::Set_Backlight_Hook_For_Testing(void (*hook)(bool held)) { g_gancho_luz.store(hook); }

void TDisplayPower::Release_Global() {
  delete Registro_Energia();
  Registro_Energia() = nullptr;
}

bool IsDisplayOn(TDisplayPower& cache, bool force) { return cache.Is_Display_On(force); }
