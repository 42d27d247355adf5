#include "platform/window_events.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/window_internal.h"

struct HDROP__ {
  std::vector<std::string> files;
  POINT point;
};

namespace plat {

namespace {

// UI thread only, as the quit message of the system's thread queue.
bool g_salir = false;
int g_codigo_salida = 0;

LPARAM Punto(int x, int y) {
  return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                             static_cast<uint16_t>(x));
}

WPARAM Botones(uint32_t estado) {
  WPARAM b = 0;
  if ((estado & SDL_BUTTON_LMASK) != 0) b |= MK_LBUTTON;
  if ((estado & SDL_BUTTON_RMASK) != 0) b |= MK_RBUTTON;
  if ((estado & SDL_BUTTON_MMASK) != 0) b |= MK_MBUTTON;
  SDL_Keymod const mod = SDL_GetModState();
  if ((mod & KMOD_SHIFT) != 0) b |= MK_SHIFT;
  if ((mod & KMOD_CTRL) != 0) b |= MK_CONTROL;
  return b;
}

// A timer's tick for the window while that timer still exists; one waits at most per id, as the
// system merges ticks that the window has not read yet.
void Tick(int32_t serie) {
  for (HWND w : LiveWindows()) {
    for (auto const& t : w->temporizadores) {
      if (t.serie != serie) continue;
      {
        std::lock_guard<std::mutex> l(w->cerrojo);
        for (MSG const& m : w->cola) {
          if (m.message == WM_TIMER && m.wParam == t.id) return;
        }
      }
      PostMessageW(w, WM_TIMER, t.id, 0);
      return;
    }
  }
}

// UTF-8 text as UTF-16 units, one WM_CHAR each.
void Texto(HWND w, char const* s) {
  auto const* p = reinterpret_cast<unsigned char const*>(s);
  while (*p != 0) {
    uint32_t c = *p;
    int resto = 0;
    if (c >= 0xF0) {
      c &= 0x07;
      resto = 3;
    } else if (c >= 0xE0) {
      c &= 0x0F;
      resto = 2;
    } else if (c >= 0xC0) {
      c &= 0x1F;
      resto = 1;
    } else if (c >= 0x80) {
      ++p;  // a stray continuation byte
      continue;
    }
    ++p;
    for (; resto > 0 && (*p & 0xC0) == 0x80; --resto, ++p) c = (c << 6) | (*p & 0x3F);
    if (resto > 0) continue;  // cut sequence
    if (c >= 0x10000) {
      c -= 0x10000;
      PostMessageW(w, WM_CHAR, 0xD800 + (c >> 10), 1);
      PostMessageW(w, WM_CHAR, 0xDC00 + (c & 0x3FF), 1);
    } else {
      PostMessageW(w, WM_CHAR, c, 1);
    }
  }
}

// The window the event belongs to; SDL_QUIT and the service's events have none of their own and go to
// the first window.
HWND Destino(uint32_t window_id) {
  HWND w = WindowFromSDL(window_id);
  if (w == nullptr && !LiveWindows().empty()) w = LiveWindows().front();
  return w;
}

void LiberaSoltados(uint32_t, WPARAM w_param, LPARAM) { delete reinterpret_cast<HDROP>(w_param); }

// Where the files were let go, in client coordinates. SDL 2 gives a drop no point: the pointer's own,
// from the window's pointer state while it has the pointer, else from the desktop's (a drag from
// another program holds the pointer meanwhile). A drop lands inside the window, so a desktop point
// outside it means the desktop could not tell: the last point the window saw stands in.
POINT PuntoSoltado(HWND w) {
  int x = 0, y = 0;
  if (w->ventana == nullptr) return POINT{0, 0};
  if (SDL_GetMouseFocus() != w->ventana) {
    SDL_GetGlobalMouseState(&x, &y);
    POINT p{x, y};
    ScreenToClient(w, &p);
    int ancho = 0, alto = 0;
    SDL_GetWindowSize(w->ventana, &ancho, &alto);
    if (p.x >= 0 && p.y >= 0 && p.x < ancho && p.y < alto) return p;
  }
  SDL_GetMouseState(&x, &y);
  return POINT{x, y};
}

// The drop's files go to the window as one message once the last has come; a drop of no file (text
// only, or files SDL could not name) posts nothing.
void Soltar(SDL_DropEvent const& d) {
  HWND w = Destino(d.windowID);
  if (d.type == SDL_DROPTEXT) {
    SDL_free(d.file);
    return;
  }
  if (w == nullptr) {
    SDL_free(d.file);
    return;
  }
  if (d.type == SDL_DROPBEGIN) {
    w->soltando = true;
    w->soltados.clear();
    return;
  }
  if (d.type == SDL_DROPFILE) {
    if (d.file != nullptr && *d.file != '\0') w->soltados.push_back(InternalName(d.file));
    SDL_free(d.file);
    // A file that comes without the drop's beginning is a drop of its own that the end will close.
    w->soltando = true;
    return;
  }
  // SDL_DROPCOMPLETE
  bool const habia = w->soltando;
  w->soltando = false;
  if (!habia || w->soltados.empty()) {
    w->soltados.clear();
    return;
  }
  static bool const registrado = [] {
    SetQueuedMessageRelease(WM_DROPFILES, &LiberaSoltados);
    return true;
  }();
  (void)registrado;
  auto* h = new HDROP__{std::move(w->soltados), PuntoSoltado(w)};
  w->soltados.clear();
  if (!PostMessageW(w, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0)) delete h;
}

void Traduce(SDL_Event const& e) {
  uint32_t const servicio = ServiceEventType();
  if (servicio != 0 && e.type == servicio) {
    if (e.user.code == kRaiseCode) {
      // The window may have gone since the request was queued.
      for (HWND w : LiveWindows()) {
        if (w == e.user.data1 && w->ventana != nullptr) SDL_RaiseWindow(w->ventana);
      }
    } else if (e.user.code != kWakeUp) {
      Tick(e.user.code);
    }
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      if (HWND w = Destino(0)) PostMessageW(w, WM_DESTROY, 0, 0);
      break;
    case SDL_WINDOWEVENT: {
      HWND w = WindowFromSDL(e.window.windowID);
      if (w == nullptr) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          PostMessageW(w, WM_SIZE, 0, Punto(e.window.data1, e.window.data2));
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          PostMessageW(w, WM_ACTIVATE, WA_ACTIVE, 0);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          PostMessageW(w, WM_ACTIVATE, WA_INACTIVE, 0);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          InvalidateRect(w, nullptr, false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          // A request, not yet the end: the window's owner answers it (its default is to go).
          PostMessageW(w, WM_CLOSE, 0, 0);
          break;
        default:
          break;
      }
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      HWND w = Destino(e.key.windowID);
      int const vk = VirtualKeyFromSDL(e.key.keysym.sym);
      if (w == nullptr || vk == 0) break;
      bool const alt = (e.key.keysym.mod & KMOD_ALT) != 0 && vk != VK_MENU;
      bool const baja = e.type == SDL_KEYDOWN;
      uint32_t const msg = baja ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
      // The repeat count 1; bit 30 the key was down before (auto-repeat or release), bit 31 a release.
      uint32_t l = 1;
      if (e.key.repeat != 0 || !baja) l |= 1u << 30;
      if (!baja) l |= 1u << 31;
      if (alt) l |= 1u << 29;
      PostMessageW(w, msg, static_cast<WPARAM>(vk), static_cast<LPARAM>(static_cast<int32_t>(l)));
      break;
    }
    case SDL_TEXTINPUT:
      if (HWND w = Destino(e.text.windowID)) Texto(w, e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (HWND w = Destino(e.motion.windowID))
        PostMessageW(w, WM_MOUSEMOVE, Botones(e.motion.state), Punto(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      HWND w = Destino(e.button.windowID);
      if (w == nullptr) break;
      bool const baja = e.type == SDL_MOUSEBUTTONDOWN;
      uint32_t msg = 0;
      if (e.button.button == SDL_BUTTON_LEFT) {
        // The second press of a double click is the double click, as for a window that takes them.
        msg = baja ? (e.button.clicks == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
      } else if (e.button.button == SDL_BUTTON_RIGHT) {
        msg = baja ? WM_RBUTTONDOWN : WM_RBUTTONUP;
      } else if (e.button.button == SDL_BUTTON_MIDDLE) {
        msg = baja ? WM_MBUTTONDOWN : WM_MBUTTONUP;
      }
      if (msg != 0) PostMessageW(w, msg, Botones(SDL_GetMouseState(nullptr, nullptr)), Punto(e.button.x, e.button.y));
      break;
    }
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
      Soltar(e.drop);
      break;
    case SDL_MOUSEWHEEL: {
      HWND w = Destino(e.wheel.windowID);
      if (w == nullptr || e.wheel.y == 0) break;
      int y = e.wheel.y;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      int x = 0, yy = 0;
      SDL_GetMouseState(&x, &yy);
      POINT p{x, yy};
      ClientToScreen(w, &p);
      int const delta = std::clamp(y * WHEEL_DELTA, -32768, 32767);
      WPARAM const wp = (static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16) | Botones(SDL_GetMouseState(nullptr, nullptr));
      PostMessageW(w, WM_MOUSEWHEEL, wp, Punto(p.x, p.y));
      break;
    }
    default:
      break;
  }
}

void Bombea() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Traduce(e);
}

bool Cola(MSG* msg, HWND w, uint32_t first, uint32_t last, uint32_t remove) {
  if (w != nullptr) return PeekMessageW(msg, w, first, last, remove);
  for (HWND v : LiveWindows()) {
    if (PeekMessageW(msg, v, first, last, remove)) return true;
  }
  return false;
}

// A window with a part waiting to be painted gets WM_PAINT when nothing else waits; the part is
// validated as it is handed out.
bool Pintura(MSG* msg, HWND w, uint32_t first, uint32_t last) {
  bool const todos = first == 0 && last == 0;
  if (!todos && (WM_PAINT < first || WM_PAINT > last)) return false;
  for (HWND v : LiveWindows()) {
    if (w != nullptr && v != w) continue;
    if (!GetUpdateRect(v, nullptr, false)) continue;
    ValidateRect(v, nullptr);
    *msg = MSG{v, WM_PAINT, 0, 0, 0, POINT{0, 0}};
    return true;
  }
  return false;
}

}  // namespace

bool GetMessageW(MSG* msg, HWND w, uint32_t first, uint32_t last) {
  if (msg == nullptr) return false;
  for (;;) {
    if (g_salir) {
      g_salir = false;
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_codigo_salida), 0, 0, POINT{0, 0}};
      return false;
    }
    Bombea();
    if (Cola(msg, w, first, last, PM_REMOVE)) return true;
    if (Pintura(msg, w, first, last)) return true;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    // Posts from other threads wake the wait through a service event; the bound only guards a wake-up
    // that SDL's queue could not hold.
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 250) != 0) Traduce(e);
  }
}

bool PeekMessageEventsW(MSG* msg, HWND w, uint32_t first, uint32_t last, uint32_t remove) {
  if (msg == nullptr) return false;
  Bombea();
  if (Cola(msg, w, first, last, remove)) return true;
  return (remove & PM_REMOVE) != 0 && Pintura(msg, w, first, last);
}

bool TranslateMessage(MSG const* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return false;
  int const vk = static_cast<int>(msg->wParam);
  if (vk != VK_RETURN && vk != VK_BACK && vk != VK_TAB && vk != VK_ESCAPE) return false;
  return PostMessageW(msg->hwnd, WM_CHAR, static_cast<WPARAM>(vk), 1);
}

LRESULT DispatchMessageW(MSG const* msg) {
  if (msg == nullptr || msg->hwnd == nullptr) return 0;
  WindowProc proc = nullptr;
  {
    std::lock_guard<std::mutex> l(msg->hwnd->cerrojo);
    proc = msg->hwnd->proc;
  }
  return proc != nullptr ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

void PostQuitMessage(int code) {
  g_salir = true;
  g_codigo_salida = code;
}

int VirtualKeyFromSDL(int32_t k) {
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
  if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
  switch (k) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_PLUS:
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
  }
}

uint32_t DragQueryFileCount(HDROP drop) { return drop != nullptr ? static_cast<uint32_t>(drop->files.size()) : 0; }

std::string DragQueryFileName(HDROP drop, uint32_t index) {
  if (drop == nullptr || index >= drop->files.size()) return std::string();
  return drop->files[index];
}

bool DragQueryPoint(HDROP drop, POINT* point) {
  if (drop == nullptr || point == nullptr) return false;
  *point = drop->point;
  return true;
}

void DragFinish(HDROP drop) { delete drop; }

bool ClientToScreen(HWND w, POINT* p) {
  if (w == nullptr || p == nullptr || w->ventana == nullptr) return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->ventana, &x, &y);
  p->x += x;
  p->y += y;
  return true;
}

bool ScreenToClient(HWND w, POINT* p) {
  if (w == nullptr || p == nullptr || w->ventana == nullptr) return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(w->ventana, &x, &y);
  p->x -= x;
  p->y -= y;
  return true;
}

}  // namespace plat
