#include "platform/window_surface.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/key_state.h"
#include "platform/tick_count.h"
#include "platform/window_internal.h"

namespace plat {

namespace {

std::string ErrorSDL(char const* que) { return std::string(que) + ": " + SDL_GetError(); }

// The texture and the pixels of the window's present client size.
bool Rehace(HWND w, int ancho, int alto, std::string& error) {
  if (ancho < 1 || alto < 1) {
    error = "window surface: a size below 1 pixel";
    return false;
  }
  if (w->textura != nullptr) SDL_DestroyTexture(w->textura);
  w->textura = SDL_CreateTexture(w->render, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, ancho, alto);
  if (w->textura == nullptr) {
    error = ErrorSDL("window surface: texture");
    return false;
  }
  // Rows of an even number of pixels, as the rasterizer's stride wants.
  int const stride = ancho + (ancho & 1);
  w->pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(alto), 0);
  w->dc.pixels = w->pixels.data();
  w->dc.width = ancho;
  w->dc.height = alto;
  w->dc.stride = stride * 2;
  w->dc.bpp = 16;
  w->dc.window = w;
  std::lock_guard<std::mutex> l(w->cerrojo);
  w->cliente = RECT{0, 0, ancho, alto};
  return true;
}

}  // namespace

std::vector<HWND>& LiveWindows() {
  static std::vector<HWND> ventanas;
  return ventanas;
}

HWND WindowFromSDL(uint32_t window_id) {
  for (HWND w : LiveWindows()) {
    if (w->ventana != nullptr && SDL_GetWindowID(w->ventana) == window_id) return w;
  }
  return nullptr;
}

namespace {
std::atomic<uint32_t> g_tipo_servicio{0};
}  // namespace

uint32_t ServiceEventType() { return g_tipo_servicio.load(); }

HWND CreateSurfaceWindow(char const* title, int width, int height, std::string& error) {
  // The surface is drawn by the rasterizer and shown by SDL's software renderer; nothing here needs
  // OpenGL, whose libraries the OpenGL driver loads by itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = ErrorSDL("window surface: video");
    return nullptr;
  }
  HWND w = new HWND__();
  w->ventana = SDL_CreateWindow(title != nullptr ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                width, height, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  if (w->ventana != nullptr) {
    // Lets the focused SDL window be answered as its handle.
    SDL_SetWindowData(w->ventana, "quorv_hwnd", w);
    w->render = SDL_CreateRenderer(w->ventana, -1, SDL_RENDERER_SOFTWARE);
  }
  if (w->ventana == nullptr || w->render == nullptr) {
    error = ErrorSDL(w->ventana == nullptr ? "window surface: window" : "window surface: renderer");
    DestroySurfaceWindow(w);
    return nullptr;
  }
  if (!Rehace(w, width, height, error)) {
    DestroySurfaceWindow(w);
    return nullptr;
  }
  if (g_tipo_servicio.load() == 0) {
    uint32_t const tipo = SDL_RegisterEvents(1);
    if (tipo != static_cast<uint32_t>(-1)) g_tipo_servicio.store(tipo);
  }
  LiveWindows().push_back(w);
  // Text input runs for the window's whole life, so that a hardware keyboard types whether or not the
  // input panel is shown.
  if (SDL_IsTextInputActive() == SDL_FALSE) SDL_StartTextInput();
  return w;
}

namespace {

struct TLiberador {
  uint32_t message;
  QueuedMessageRelease release;
};
std::mutex g_cerrojo_liberadores;
std::vector<TLiberador>& Liberadores() {
  static std::vector<TLiberador> lista;
  return lista;
}

}  // namespace

void SetQueuedMessageRelease(uint32_t message, QueuedMessageRelease release) {
  std::lock_guard<std::mutex> l(g_cerrojo_liberadores);
  auto& lista = Liberadores();
  for (TLiberador& e : lista) {
    if (e.message == message) {
      e.release = release;
      return;
    }
  }
  lista.push_back({message, release});
}

void DestroySurfaceWindow(HWND w) {
  if (w == nullptr) return;
  // Messages still waiting lose their window: the records they own are freed here.
  {
    std::deque<MSG> restantes;
    {
      std::lock_guard<std::mutex> l(w->cerrojo);
      restantes.swap(w->cola);
    }
    std::vector<TLiberador> lista;
    {
      std::lock_guard<std::mutex> l(g_cerrojo_liberadores);
      lista = Liberadores();
    }
    for (MSG const& m : restantes) {
      for (TLiberador const& e : lista) {
        if (e.message == m.message && e.release != nullptr) e.release(m.message, m.wParam, m.lParam);
      }
    }
  }
  // The timers go first, so that no tick of theirs is turned into a message for a window that is gone.
  for (auto const& t : w->temporizadores) SDL_RemoveTimer(t.sdl);
  w->temporizadores.clear();
  auto& vivas = LiveWindows();
  vivas.erase(std::remove(vivas.begin(), vivas.end(), w), vivas.end());
  if (w->capturado) ReleaseCapture();
  if (w->textura != nullptr) SDL_DestroyTexture(w->textura);
  if (w->render != nullptr) SDL_DestroyRenderer(w->render);
  if (w->ventana != nullptr) SDL_DestroyWindow(w->ventana);
  delete w;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // With nothing of SDL left in use, its shared state (the desktop bus connection among it) goes too.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

HDC GetDC(HWND w) {
  if (w == nullptr) return nullptr;
  int ancho = 0, alto = 0;
  SDL_GetWindowSize(w->ventana, &ancho, &alto);
  if (ancho != w->dc.width || alto != w->dc.height) {
    std::string error;
    Rehace(w, ancho, alto, error);
  }
  return &w->dc;
}

int ReleaseDC(HWND, HDC) { return 1; }

bool PresentSurface(HWND w, std::string& error) {
  if (w == nullptr || w->textura == nullptr) {
    error = "window surface: no window";
    return false;
  }
  if (SDL_UpdateTexture(w->textura, nullptr, w->pixels.data(), w->dc.stride) != 0 ||
      SDL_RenderCopy(w->render, w->textura, nullptr, nullptr) != 0) {
    error = ErrorSDL("window surface: present");
    return false;
  }
  SDL_RenderPresent(w->render);
  // Lets the window system map and expose the window; the application's own loop reads the events.
  SDL_PumpEvents();
  return true;
}

bool ResizeSurfaceWindow(HWND w, int width, int height, std::string& error) {
  if (w == nullptr) {
    error = "window surface: no window";
    return false;
  }
  SDL_SetWindowSize(w->ventana, width, height);
  return Rehace(w, width, height, error);
}

bool GetClientSize(HWND w, int& width, int& height) {
  if (w == nullptr) return false;
  SDL_GetWindowSize(w->ventana, &width, &height);
  return true;
}

}  // namespace plat

namespace plat {

namespace {

bool Contiene(RECT const& a, RECT const& b) {
  return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
}

}  // namespace

void SetWindowProc(HWND w, WindowProc proc) {
  if (w == nullptr) return;
  std::lock_guard<std::mutex> l(w->cerrojo);
  w->proc = proc;
}

bool InvalidateRect(HWND w, RECT const* rect, bool erase) {
  if (w == nullptr) return false;
  std::lock_guard<std::mutex> l(w->cerrojo);
  RECT const r = rect != nullptr ? *rect : w->cliente;
  if (!w->pendiente) {
    w->zona = r;
  } else {
    w->zona = RECT{std::min(w->zona.left, r.left), std::min(w->zona.top, r.top), std::max(w->zona.right, r.right),
                   std::max(w->zona.bottom, r.bottom)};
  }
  w->pendiente = true;
  w->borrar = w->borrar || erase;
  return true;
}

bool GetUpdateRect(HWND w, RECT* rect, bool) {
  if (w == nullptr) return false;
  std::lock_guard<std::mutex> l(w->cerrojo);
  if (rect != nullptr) *rect = w->pendiente ? w->zona : RECT{0, 0, 0, 0};
  return w->pendiente;
}

bool ValidateRect(HWND w, RECT const* rect) {
  if (w == nullptr) return false;
  std::lock_guard<std::mutex> l(w->cerrojo);
  // Only a rectangle that covers all that waits validates it; a part of it leaves it waiting whole,
  // so that nothing is ever left unpainted.
  if (rect == nullptr || Contiene(*rect, w->zona)) {
    w->pendiente = false;
    w->borrar = false;
  }
  return true;
}

bool UpdateWindow(HWND w) {
  if (w == nullptr) return false;
  WindowProc proc = nullptr;
  {
    std::lock_guard<std::mutex> l(w->cerrojo);
    if (!w->pendiente) return true;
    w->pendiente = false;
    w->borrar = false;
    proc = w->proc;
  }
  if (proc != nullptr) proc(w, WM_PAINT, 0, 0);
  return true;
}

bool PostMessageW(HWND w, uint32_t message, WPARAM w_param, LPARAM l_param) {
  if (w == nullptr) return false;
  MSG m{w, message, w_param, l_param, TickCount(), POINT{0, 0}};
  {
    std::lock_guard<std::mutex> l(w->cerrojo);
    w->cola.push_back(m);
  }
  // Wakes a reader waiting for SDL's events (SDL_PushEvent is safe from any thread).
  uint32_t const tipo = g_tipo_servicio.load();
  if (tipo != 0 && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    SDL_Event e{};
    e.type = tipo;
    e.user.code = kWakeUp;
    SDL_PushEvent(&e);
  }
  return true;
}

HWND GetForegroundWindow() {
  SDL_Window* foco = SDL_GetKeyboardFocus();
  if (foco == nullptr) return nullptr;
  return static_cast<HWND>(SDL_GetWindowData(foco, "quorv_hwnd"));
}

bool PeekMessageW(MSG* msg, HWND w, uint32_t first, uint32_t last, uint32_t remove) {
  if (w == nullptr || msg == nullptr) return false;
  bool const todos = first == 0 && last == 0;
  std::lock_guard<std::mutex> l(w->cerrojo);
  for (auto it = w->cola.begin(); it != w->cola.end(); ++it) {
    if (!todos && (it->message < first || it->message > last)) continue;
    *msg = *it;
    if ((remove & PM_REMOVE) != 0) w->cola.erase(it);
    return true;
  }
  return false;
}

uint32_t GetWindowLongW(HWND w, int index) {
  if (w == nullptr) return 0;
  if (index == GWL_STYLE) return w->estilo;
  if (index == GWL_EXSTYLE) return w->estilo_ext;
  return 0;
}

uint32_t SetWindowLongW(HWND w, int index, uint32_t value) {
  if (w == nullptr) return 0;
  uint32_t anterior = 0;
  if (index == GWL_STYLE) {
    anterior = w->estilo;
    w->estilo = value;
    SDL_SetWindowBordered(w->ventana, (value & WS_POPUP) != 0 ? SDL_FALSE : SDL_TRUE);
    if ((value & WS_VISIBLE) != 0) {
      SDL_ShowWindow(w->ventana);
    } else {
      SDL_HideWindow(w->ventana);
    }
  } else if (index == GWL_EXSTYLE) {
    anterior = w->estilo_ext;
    w->estilo_ext = value;
  }
  return anterior;
}

bool SipShowIM(uint32_t flags) {
  // Where the system has no screen keyboard, text input stays on for the window's whole life, so no
  // typed character is lost while the panel is "hidden".
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasScreenKeyboardSupport()) return true;
  if ((flags & SIPF_ON) != 0) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
  return true;
}

void* NativeWindowHandle(HWND window) {
  if (window == nullptr || window->ventana == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window->ventana, &info)) return nullptr;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) return reinterpret_cast<void*>(static_cast<uintptr_t>(info.info.x11.window));
#endif
  return nullptr;
}

}  // namespace plat
