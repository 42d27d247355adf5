#pragma once

#include <atomic>
#include <cstdint>

#include "engine/base/export.h"

// The display's power: switching the screen off after a time without use, waking it on a tap, keeping
// the backlight on. The screen is switched by the display driver's power escape (platform/
// display_power.h), after the hardware library's backlight entry. A driver without the escape is
// found out once and then never asked again; switching then does nothing.
//
// Threads: the user-interface thread (taps, commands) and the viewer's keep-alive both switch the
// display. `Wake_Up`, `Auto_Off` and the switches hold the engine-global display lock, a leaf under
// which only the hardware table's lock, the shell binding's lock and the log's are taken. The "off"
// flag is atomic, so the repaint's `IsDisplayOn` takes no lock.
class QUORV_API TDisplayPower {
 public:
  // The last activity is the moment the record is made, so the power policy's first look counts from
  // the start of the program, not from the machine's.
  TDisplayPower();

  // Backlight 1 and power state on; the display counts as on.
  void Display_On();
  // Backlight 0 and power state off; the display counts as off.
  void Display_Off();
  // Without `force` and while the engine has not switched the display off: true at once. Otherwise
  // the driver is asked; a driver that cannot answer leaves the engine's own state as the answer.
  bool Is_Display_On(bool force);

  // Keeps the backlight on (true) or releases the hold (false). Linux has no backlight requirement to
  // request, so the hold is a flag that the facade's `Close` and the engine's end release.
  void Hold_Backlight(bool hold);
  bool Backlight_Held() const { return backlight_held_.load(); }

  // A user's activity: counts as the last activity, and switches the display on when the engine had
  // it off and the driver does not say it is on. True only when it switched the display on.
  bool Wake_Up();
  // The keep-alive's look, `seconds` (1 or more) after the last activity: with `only_on_battery` and
  // the machine on external power, without a battery, or with its power status unknown, a wake-up
  // instead; otherwise the display is switched off and that counts as the last activity.
  void Auto_Off(int32_t seconds, bool only_on_battery);

  bool Unsupported() const { return unsupported_.load(); }

  // The engine's one record.
  static TDisplayPower& Global();
  // Frees it (the library's unload).
  static void Release_Global();

  // The 32-bit tick the power services measure with (the display's last activity, the battery cache).
  static uint32_t Now();
  // Tests only: the clock Now() reads (null: the platform's tick).
  static void Set_Clock_For_Testing(uint32_t (*clock)());
  // Tests only: called with every change of the backlight hold (null: none).
  static void Set_Backlight_Hook_For_Testing(void (*hook)(bool held));

 private:
  // The support test: until the driver has been found without the escape, asks it again.
  bool Supported();
  void Switch(bool on);

  std::atomic<bool> unsupported_{false};
  // Under the display lock.
  uint32_t last_activity_ = 0;
  std::atomic<bool> display_off_{false};
  std::atomic<bool> backlight_held_{false};
};

// True while the screen is powered: the cached "on" unless forced or last seen off.
QUORV_API bool IsDisplayOn(TDisplayPower& cache, bool force);
