#pragma once

#include <cstdint>
#include <string>

#include "platform/export.h"
#include "platform/wintypes.h"

// A drawing surface: what a device context is here. Rows are top-down, `stride` bytes apart; 16 bits
// per pixel are 5-6-5, 24 and 32 are blue, green, red (and a spare byte). A window's surface is
// presented in its window; a memory surface belongs to whoever made it (a memory image).
struct HDC__ {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bpp = 0;
  // The window the surface is shown in; null for a memory surface.
  HWND window = nullptr;
};

namespace plat {

// A window with a 16-bit 5-6-5 surface of its client size, shown through a streaming texture
// (SDL2). Headless runs use SDL's offscreen driver. Null, with the reason in `error`, when the video
// system or the window cannot be made. Used from the UI thread only.
PLATFORM_API HWND CreateSurfaceWindow(char const* title, int width, int height, std::string& error);
PLATFORM_API void DestroySurfaceWindow(HWND window);
// The window's surface; after the window was resized the surface is made again at the new size
// (cleared), so the pointer stays but the pixels move.
PLATFORM_API HDC GetDC(HWND window);
// Nothing to release: the surface lives as long as its window. Returns 1 as the system does.
PLATFORM_API int ReleaseDC(HWND window, HDC dc);
// Shows the surface's pixels in the window. False, with the reason, when the video system fails.
PLATFORM_API bool PresentSurface(HWND window, std::string& error);
PLATFORM_API bool ResizeSurfaceWindow(HWND window, int width, int height, std::string& error);
PLATFORM_API bool GetClientSize(HWND window, int& width, int& height);
// The window system's own handle of the window (the X11 window id under X11), for a drawing API that
// presents into the window itself; null where the video driver has none (offscreen, dummy).
PLATFORM_API void* NativeWindowHandle(HWND window);

// ---- Style words ----
// GWL_STYLE and GWL_EXSTYLE; 0 for any other index or without a window. Setting GWL_STYLE applies
// it: WS_POPUP makes the window borderless (otherwise it has its border), WS_VISIBLE shows it
// (otherwise it is hidden). The extended style is only kept (WS_EX_CAPTIONOKBTN, which the toolkit
// reads). Each answers the word as it was. User-interface thread only.
PLATFORM_API uint32_t GetWindowLongW(HWND window, int index);
PLATFORM_API uint32_t SetWindowLongW(HWND window, int index, uint32_t value);

// ---- Input panel ----
// Shows (SIPF_ON) or hides (SIPF_OFF) the system's screen keyboard where the system has one; on a
// desktop, where text input stays on for the window's whole life, nothing changes. True.
PLATFORM_API bool SipShowIM(uint32_t flags);

// ---- Painting and messages ----
// What the window does with a message sent to it; the window service validates the window before a
// WM_PAINT reaches it.
using WindowProc = LRESULT (*)(HWND window, uint32_t message, WPARAM w_param, LPARAM l_param);
PLATFORM_API void SetWindowProc(HWND window, WindowProc proc);
// Adds the rectangle (null: the whole client area) to the part that waits to be painted. Safe from
// any thread: loader threads ask for repaints through it.
PLATFORM_API bool InvalidateRect(HWND window, RECT const* rect, bool erase);
// The waiting part's bounding rectangle (empty when nothing waits); true when something waits.
PLATFORM_API bool GetUpdateRect(HWND window, RECT* rect, bool erase);
PLATFORM_API bool ValidateRect(HWND window, RECT const* rect);
// Paints at once when something waits: WM_PAINT goes straight to the window procedure. User-interface
// thread only.
PLATFORM_API bool UpdateWindow(HWND window);
// Appends a message to the window's queue; safe from any thread. False without a window.
PLATFORM_API bool PostMessageW(HWND window, uint32_t message, WPARAM w_param, LPARAM l_param);
// What frees the record that a message of that number owns when its window goes while the message
// still waits in the queue (null: nothing to free). Set once per message number, before the first post.
using QueuedMessageRelease = void (*)(uint32_t message, WPARAM w_param, LPARAM l_param);
PLATFORM_API void SetQueuedMessageRelease(uint32_t message, QueuedMessageRelease release);
// The window that has the input focus (the one in front); null when none of ours has it.
PLATFORM_API HWND GetForegroundWindow();
// The oldest queued message of the window within [first, last] (both 0: any), taken out with
// PM_REMOVE; false when none waits.
PLATFORM_API bool PeekMessageW(MSG* msg, HWND window, uint32_t first, uint32_t last, uint32_t remove);

}  // namespace plat
