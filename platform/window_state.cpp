/*
 * Passes each request about a window's place and visibility on to SDL, refusing a handle that is
 * null or has no SDL window. Showing and hiding also update the style word that GetWindowLongW
 * reads.
 */
#include "platform/window_state.h"

#include <SDL.h>

#include <string>

#include "platform/window_internal.h"

namespace plat {

bool ShowWindow(HWND w, int command) {
  if (w == nullptr || w->ventana == nullptr) return false;
  // Read before the switch, since the calls below can change this flag.
  bool const antes = (SDL_GetWindowFlags(w->ventana) & SDL_WINDOW_SHOWN) != 0;
  switch (command) {
    case SW_HIDE:
      SDL_HideWindow(w->ventana);
      w->estilo &= ~WS_VISIBLE;
      break;
    case SW_MINIMIZE:
      // Minimising neither sets nor clears WS_VISIBLE in the style word.
      SDL_MinimizeWindow(w->ventana);
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
      SDL_ShowWindow(w->ventana);
      SDL_RestoreWindow(w->ventana);
      w->estilo |= WS_VISIBLE;
      break;
    default:
      SDL_ShowWindow(w->ventana);
      w->estilo |= WS_VISIBLE;
      break;
  }
  return antes;
}

bool SetWindowFullScreen(HWND w, bool on) {
  if (w == nullptr || w->ventana == nullptr) return false;
  // The surface is not remade here; the next GetDC notices a changed size and does it.
  return SDL_SetWindowFullscreen(w->ventana, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

bool SetWindowTopMost(HWND w, bool on) {
  if (w == nullptr || w->ventana == nullptr) return false;
  SDL_SetWindowAlwaysOnTop(w->ventana, on ? SDL_TRUE : SDL_FALSE);
  return true;
}

bool MoveWindow(HWND w, int x, int y, int width, int height) {
  if (w == nullptr || w->ventana == nullptr) return false;
  SDL_SetWindowPosition(w->ventana, x, y);
  std::string error;
  // Rebuilds the pixel buffer, so pixel pointers taken earlier go stale.
  return ResizeSurfaceWindow(w, width, height, error);
}

bool GetWindowRect(HWND w, RECT* r) {
  if (w == nullptr || w->ventana == nullptr || r == nullptr) return false;
  int x = 0, y = 0, ancho = 0, alto = 0;
  SDL_GetWindowPosition(w->ventana, &x, &y);
  // The size excludes the borders: x 100 and width 240 give right 340, one past the last column.
  SDL_GetWindowSize(w->ventana, &ancho, &alto);
  *r = RECT{x, y, x + ancho, y + alto};
  return true;
}

}  // namespace plat
