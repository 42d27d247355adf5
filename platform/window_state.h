#pragma once

// How the window stands on the desktop: shown, minimised, full screen, kept on top, where and how big.
// User-interface thread only.

#include "platform/export.h"
#include "platform/wintypes.h"

namespace plat {

// SW_HIDE hides the window, SW_MINIMIZE minimises it, SW_SHOW shows it, SW_SHOWNORMAL and SW_RESTORE
// show it restored from minimised or maximised. Answers whether it was visible before.
PLATFORM_API bool ShowWindow(HWND window, int command);
// Full screen on the desktop's display mode (SDL's desktop full screen), or back to a window.
PLATFORM_API bool SetWindowFullScreen(HWND window, bool on);
// Kept above the other windows, or not.
PLATFORM_API bool SetWindowTopMost(HWND window, bool on);
// The window's place on the screen and its client size (the surface follows the size).
PLATFORM_API bool MoveWindow(HWND window, int x, int y, int width, int height);
// The window's rectangle on the screen: its position and its client size.
PLATFORM_API bool GetWindowRect(HWND window, RECT* rect);

}  // namespace plat
