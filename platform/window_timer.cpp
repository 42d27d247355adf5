#include "platform/window_timer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "platform/window_internal.h"

namespace plat {

namespace {

std::atomic<int32_t> g_serie{0};

// On SDL's timer thread: touches nothing of the window, only SDL's thread-safe queue.
uint32_t Llamada(uint32_t intervalo, void* param) {
  uint32_t const tipo = ServiceEventType();
  if (tipo != 0) {
    SDL_Event e{};
    e.type = tipo;
    e.user.code = static_cast<int32_t>(reinterpret_cast<intptr_t>(param));
    SDL_PushEvent(&e);
  }
  return intervalo;
}

}  // namespace

uintptr_t SetTimer(HWND w, uintptr_t id, uint32_t period_ms) {
  if (w == nullptr || ServiceEventType() == 0) return 0;
  if (SDL_WasInit(SDL_INIT_TIMER) == 0 && SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return 0;
  KillTimer(w, id);
  // Serial numbers stay positive and never 0 (the reader's wake-up).
  int32_t serie = g_serie.fetch_add(1) + 1;
  if (serie <= 0) {
    g_serie.store(1);
    serie = 1;
  }
  SDL_TimerID const t = SDL_AddTimer(std::max<uint32_t>(period_ms, 1), Llamada,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(serie)));
  if (t == 0) return 0;
  w->temporizadores.push_back(HWND__::Temporizador{id, serie, t});
  return id;
}

bool KillTimer(HWND w, uintptr_t id) {
  if (w == nullptr) return false;
  auto& ts = w->temporizadores;
  auto it = std::find_if(ts.begin(), ts.end(), [id](HWND__::Temporizador const& t) { return t.id == id; });
  if (it == ts.end()) return false;
  // Retiring the serial number first means a tick already pushed finds no timer and is dropped.
  SDL_RemoveTimer(it->sdl);
  ts.erase(it);
  // A tick already queued as a message goes too.
  std::lock_guard<std::mutex> l(w->cerrojo);
  w->cola.erase(std::remove_if(w->cola.begin(), w->cola.end(),
                               [id](MSG const& m) { return m.message == WM_TIMER && m.wParam == id; }),
                w->cola.end());
  return true;
}

}  // namespace plat
