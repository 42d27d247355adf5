#pragma once

// Window timers: WM_TIMER with the timer's id for the window every period. User-interface thread
// only.

#include <cstdint>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// Starts (or, for an id the window already has, restarts) a timer of `period_ms` (at least 1). SDL's
// timer thread only pushes an SDL event with the timer's serial number; the window's event reader
// turns it into WM_TIMER while the window and that timer still exist, with at most one waiting per
// id. Answers the id, 0 without a window or when SDL cannot start a timer.
PLATFORM_API uintptr_t SetTimer(HWND window, uintptr_t id, uint32_t period_ms);
// Stops the timer: no tick of it reaches the window afterwards, a late one included. False when the
// window has no such timer.
PLATFORM_API bool KillTimer(HWND window, uintptr_t id);

}  // namespace plat
