// The application's periodic duties: automatic day and night colours, the alarms and the battery.

#include <cmath>
#include <string>

#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// The engine's fields: the battery charge in percent (negative on external power) and the day/night
// state of the own position (0 none, 1 day, 2 night, 3 day with night colours wanted).
constexpr TEnumCampo kFieldBattery = 98;
constexpr TEnumCampo kFieldDayNight = 348;
constexpr int kStateDay = 1;
constexpr int kStateNightWanted = 3;

constexpr uint32_t kDayNightMs = 2000;
// While the colours may have to change soon the state is looked at more often.
constexpr uint32_t kDayNightFastMs = 500;
constexpr uint32_t kBatteryMs = 2000;
// The battery page never comes again sooner than this.
constexpr uint32_t kBatteryPageMs = 120000;
constexpr double kBatteryFull = 95;
constexpr double kBatteryLow = 10;

constexpr int kCmdNightVision = 129;
constexpr int kCmdLowBattery = 671;
constexpr int kCmdUnplugged = 672;

}  // namespace

uint32_t TTarvikApp::lastDayNightCheck = 0;
uint32_t TTarvikApp::lastBatteryCheck = 0;

void TTarvikApp::OnApplicationTick() {
  if (engine.visor == nullptr) return;
  engine.Actu_Pantalla();
  CheckDayNight();
  engine.Comprobar_Alarmas();
  WatchBattery();
}

void TTarvikApp::CheckDayNight() {
  TConfig& c = *engine.config;
  if (static_cast<int>(c.Vision_Nocturna__Auto) == 0 || toolkit == nullptr) return;
  uint32_t const now = toolkit->GetElapsedMs();
  uint32_t const period = fastDayNightPolling != 0 ? kDayNightFastMs : kDayNightMs;
  if (now - lastDayNightCheck <= period) return;
  lastDayNightCheck = now;
  TValCampo value;
  if (!Retorna_Val_Campo_Global(kFieldDayNight, value, true, false)) return;
  double const v = value.AsDouble();
  // An unknown state changes nothing.
  if (!(v >= 0) || v > kStateNightWanted + 1) return;
  int const state = static_cast<int>(v + 0.1);
  if (state < kStateDay || state > kStateNightWanted) return;
  fastDayNightPolling = state == kStateNightWanted ? 1 : 0;
  bool const nightWanted = state != kStateDay;
  bool const nightNow = static_cast<int>(c.Vision_Nocturna) != 0;
  if (nightWanted == nightNow) return;
  TVisor_QuorvGPSPocket* v2 = engine.visor;
  if (v2 == nullptr) return;
  std::string const text = std::to_string(state - 1);
  v2->Execute_Command(kCmdNightVision, nullptr, text.c_str(), -1);
  CallbackSkinChanged(this);
}

void TTarvikApp::WatchBattery() {
  if (toolkit == nullptr) return;
  uint32_t const now = toolkit->GetElapsedMs();
  if (now - lastBatteryCheck < kBatteryMs) return;
  lastBatteryCheck = now;
  TConfig& c = *engine.config;
  if (static_cast<int>(c.BatteryType) != 0) return;
  bool const wasOnPower = onExternalPower != 0;
  TValCampo value;
  double const v = Retorna_Val_Campo_Global(kFieldBattery, value, true, false) ? value.AsDouble() : NAN;
  if (v < 0) {
    onExternalPower = 1;
    lowBatteryReported = 0;
  } else if (v >= kBatteryFull || !(v >= 0)) {
    onExternalPower = 0;
    lowBatteryReported = 0;
  } else if (v <= kBatteryLow) {
    bool const before = lowBatteryReported != 0;
    lowBatteryReported = 1;
    onExternalPower = 0;
    // The first page of the run may come at once; the next ones not within two minutes of it.
    bool const due = batteryPageShown == 0 || now - static_cast<uint32_t>(lastBatteryPageTime) > kBatteryPageMs;
    if (!before && due) {
      lastBatteryPageTime = static_cast<int32_t>(now);
      batteryPageShown = 1;
      ExecuteCommand(kCmdLowBattery, nullptr, -1);
    }
  } else {
    onExternalPower = 0;
    lowBatteryReported = 0;
  }
  if (static_cast<bool>(c.BatteryManagementON) && wasOnPower && onExternalPower == 0) {
    ExecuteCommand(kCmdUnplugged, nullptr, -1);
  }
}
