#pragma once

// The keyboard's state and the mouse capture. User-interface thread only.

#include <cstdint>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// The system's key state word of a virtual key: the high bit (0x8000) while the key is down, the low
// bit (1) while a lock key (Caps Lock, Num Lock, Scroll Lock) is on. 0 without a video system.
PLATFORM_API int16_t GetKeyState(int virtual_key);
// The window keeps the pointer's moves and releases while a button is held outside it. Answer the
// window that had the capture (null when none).
PLATFORM_API HWND SetCapture(HWND window);
PLATFORM_API bool ReleaseCapture();

}  // namespace plat
