#pragma once

// The window record the window service's files share; nothing outside platform/ reads it (tests may,
// to look at the SDL window behind a handle).

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_surface.h"
#include "platform/wintypes.h"

struct HWND__ {
  SDL_Window* ventana = nullptr;
  SDL_Renderer* render = nullptr;
  SDL_Texture* textura = nullptr;
  std::vector<uint16_t> pixels;
  HDC__ dc;
  // What waits to be painted and the posted messages: reached from any thread.
  std::mutex cerrojo;
  bool pendiente = false;
  bool borrar = false;
  RECT zona{0, 0, 0, 0};
  // The client area a whole-window invalidation covers.
  RECT cliente{0, 0, 0, 0};
  std::deque<MSG> cola;
  plat::WindowProc proc = nullptr;
  // The style words; the window is made shown, with its border.
  uint32_t estilo = WS_VISIBLE;
  uint32_t estilo_ext = 0;
  // The window's timers (UI thread only): the caller's id, the serial number its SDL callback
  // carries, and SDL's timer.
  struct Temporizador {
    uintptr_t id;
    int32_t serie;
    SDL_TimerID sdl;
  };
  std::vector<Temporizador> temporizadores;
  // The mouse is captured for the window (a press that may be dragged outside it).
  bool capturado = false;
  // The files of a drop still arriving (UI thread only): SDL gives one event a file, the drop's end
  // after the last.
  bool soltando = false;
  std::vector<std::string> soltados;
};

namespace plat {

// The windows that exist, for the event reader to find the window of an SDL event (UI thread only).
std::vector<HWND>& LiveWindows();
// The window SDL numbers so, or null.
HWND WindowFromSDL(uint32_t window_id);
// SDL's event type the window service's own events use (timer ticks, wake-ups of the reader); 0 until
// registered, which the first window does.
uint32_t ServiceEventType();
// The `code` of a service event that only wakes the reader (a message was posted from a thread).
constexpr int32_t kWakeUp = 0;
// The `code` of a service event that raises the window in `data1` (a second start asked for it).
constexpr int32_t kRaiseCode = -1;

}  // namespace plat
