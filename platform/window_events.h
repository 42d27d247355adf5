#pragma once

// The window's events: SDL's events turned into the window's messages, read and handed to its window
// procedure the way the system's message loop does. User-interface thread only.

#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// The next message for the window (null: any window), waiting for one: the posted queue first, then
// SDL's events turned into messages, then a paint when part of the window waits for one (the part is
// then validated). False for WM_QUIT (after PostQuitMessage), true otherwise.
PLATFORM_API bool GetMessageW(MSG* msg, HWND window, uint32_t first, uint32_t last);
// The same without waiting: SDL's pending events are turned into messages, then the oldest message
// within [first, last] is taken (PM_REMOVE) or looked at. False when none waits.
PLATFORM_API bool PeekMessageEventsW(MSG* msg, HWND window, uint32_t first, uint32_t last, uint32_t remove);
// Posts the characters a key down makes where SDL's text input gives none: Return, Back, Tab and
// Escape as their control characters. True when it posted one.
PLATFORM_API bool TranslateMessage(MSG const* msg);
// Sends the message to its window's procedure and answers what it answers (0 without one).
PLATFORM_API LRESULT DispatchMessageW(MSG const* msg);
// The next GetMessageW answers WM_QUIT (false) with the code in its first parameter.
PLATFORM_API void PostQuitMessage(int code);

// Windows' virtual key of an SDL key (0 for a key that has none): letters, digits, F1-F12, arrows,
// Home, End, Prior, Next, Return, Escape, Tab, Back, Space, Shift, Control, Menu and the numeric keypad.
PLATFORM_API int VirtualKeyFromSDL(int32_t sdl_keycode);

// A drop of files (WM_DROPFILES): how many, the internal name (plat::InternalName) of one of them
// (empty past the last), and the client point of the drop. DragFinish releases the drop; null is
// ignored by all four.
PLATFORM_API uint32_t DragQueryFileCount(HDROP drop);
PLATFORM_API std::string DragQueryFileName(HDROP drop, uint32_t index);
PLATFORM_API bool DragQueryPoint(HDROP drop, POINT* point);
PLATFORM_API void DragFinish(HDROP drop);

// The screen point of a client point of the window, and back.
PLATFORM_API bool ClientToScreen(HWND window, POINT* point);
PLATFORM_API bool ScreenToClient(HWND window, POINT* point);

}  // namespace plat
