#pragma once

#include <atomic>

#include "engine/base/export.h"

// Whether the engine has switched the screen off. Linux offers no display power escape and the
// backlight is the platform's no-op, so the record answers from what the engine did itself. Safe
// from any thread: the viewer's keep-alive and the user-interface thread both switch it.
class QUORV_API TDisplayPower {
 public:
  void Display_On() { display_off_.store(false); }
  void Display_Off() { display_off_.store(true); }
  // With `force`, or while the engine has the display off, the display is asked; without a driver
  // to ask, the engine's own state is the answer.
  bool Is_Display_On(bool force);

  // Keeps the backlight on (true) or releases the hold (false). Linux has no backlight requirement to
  // request, so the hold is a flag that the facade's `Close` and the engine's end release.
  void Hold_Backlight(bool hold) { backlight_held_.store(hold); }
  bool Backlight_Held() const { return backlight_held_.load(); }

  // The engine's one record.
  static TDisplayPower& Global();

 private:
  std::atomic<bool> display_off_{false};
  std::atomic<bool> backlight_held_{false};
};

// True while the screen is powered: the cached "on" unless forced or last seen off.
QUORV_API bool IsDisplayOn(TDisplayPower& cache, bool force);
