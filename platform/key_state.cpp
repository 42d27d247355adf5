/*
 * Answers keyboard queries and mouse capture requests made in virtual-key and window-handle terms
 * through SDL. GetKeyState maps the virtual key to one or two scan codes, looks them up in SDL's
 * keyboard array and adds the toggle bit from SDL's modifier state. SetCapture and ReleaseCapture
 * share one remembered window, and also mark the capture in that window's own record.
 */
#include "platform/key_state.h"

#include <SDL.h>

#include "platform/window_internal.h"

namespace plat {

namespace {

// The window that holds the capture, null when none. It may outlive the window, so it is compared
// with the live windows before its record is touched.
HWND g_captura = nullptr;

// The virtual key's scan codes (both sides for the modifiers); none for keys SDL does not have.
int Escaneos(int vk, SDL_Scancode out[2]) {
  auto uno = [&](SDL_Scancode s) {
    out[0] = s;
    return 1;
  };
  auto dos = [&](SDL_Scancode a, SDL_Scancode b) {
    out[0] = a;
    out[1] = b;
    return 2;
  };
  // Letters run in order in both numberings, so an offset is enough: 'C' gives SDL_SCANCODE_A + 2.
  if (vk >= 'A' && vk <= 'Z') return uno(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 'A')));
  if (vk >= '1' && vk <= '9') return uno(static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - '1')));
  // SDL places 0 after 9, on the main row and on the keypad, so zero cannot share the offset of
  // the other digits.
  if (vk == '0') return uno(SDL_SCANCODE_0);
  if (vk >= VK_F1 && vk <= VK_F12) return uno(static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - VK_F1)));
  if (vk >= VK_NUMPAD0 + 1 && vk <= VK_NUMPAD0 + 9)
    return uno(static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1)));
  switch (vk) {
    case VK_NUMPAD0: return uno(SDL_SCANCODE_KP_0);
    case VK_SHIFT: return dos(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    case VK_CONTROL: return dos(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    case VK_MENU: return dos(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    case VK_RETURN: return dos(SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER);
    case VK_ESCAPE: return uno(SDL_SCANCODE_ESCAPE);
    case VK_TAB: return uno(SDL_SCANCODE_TAB);
    case VK_BACK: return uno(SDL_SCANCODE_BACKSPACE);
    case VK_SPACE: return uno(SDL_SCANCODE_SPACE);
    case VK_LEFT: return uno(SDL_SCANCODE_LEFT);
    case VK_UP: return uno(SDL_SCANCODE_UP);
    case VK_RIGHT: return uno(SDL_SCANCODE_RIGHT);
    case VK_DOWN: return uno(SDL_SCANCODE_DOWN);
    case VK_HOME: return uno(SDL_SCANCODE_HOME);
    case VK_END: return uno(SDL_SCANCODE_END);
    case VK_PRIOR: return uno(SDL_SCANCODE_PAGEUP);
    case VK_NEXT: return uno(SDL_SCANCODE_PAGEDOWN);
    case VK_CAPITAL: return uno(SDL_SCANCODE_CAPSLOCK);
    case VK_NUMLOCK: return uno(SDL_SCANCODE_NUMLOCKCLEAR);
    case VK_SCROLL: return uno(SDL_SCANCODE_SCROLLLOCK);
    case VK_MULTIPLY: return uno(SDL_SCANCODE_KP_MULTIPLY);
    case VK_ADD: return uno(SDL_SCANCODE_KP_PLUS);
    case VK_SUBTRACT: return uno(SDL_SCANCODE_KP_MINUS);
    case VK_DECIMAL: return uno(SDL_SCANCODE_KP_PERIOD);
    case VK_DIVIDE: return uno(SDL_SCANCODE_KP_DIVIDE);
    default: return 0;
  }
}

}  // namespace

int16_t GetKeyState(int vk) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return 0;
  int n = 0;
  Uint8 const* teclas = SDL_GetKeyboardState(&n);
  SDL_Scancode s[2] = {SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_UNKNOWN};
  int const k = Escaneos(vk, s);
  uint16_t r = 0;
  for (int i = 0; i < k; ++i) {
    // A key with two scan codes counts as down when either side is. The index is checked against
    // the array length SDL reported.
    if (s[i] < n && teclas[s[i]] != 0) r |= 0x8000;
  }
  SDL_Keymod const mod = SDL_GetModState();
  if ((vk == VK_CAPITAL && (mod & KMOD_CAPS) != 0) || (vk == VK_NUMLOCK && (mod & KMOD_NUM) != 0)
#if SDL_VERSION_ATLEAST(2, 0, 18)
      || (vk == VK_SCROLL && (mod & KMOD_SCROLL) != 0)
#endif
  )
    r |= 1;
  // With 0x8000 set the signed result is negative, so a caller may test for a held key with < 0;
  // Caps Lock held and on gives 0x8001.
  return static_cast<int16_t>(r);
}

HWND SetCapture(HWND w) {
  HWND const antes = g_captura;
  // A null window leaves the present capture alone; ReleaseCapture is what ends it.
  if (w == nullptr) return antes;
  // Under a video driver without a mouse of its own (offscreen) SDL cannot capture; the window still
  // gets its own moves and releases, which is all the toolkit asks for.
  SDL_CaptureMouse(SDL_TRUE);
  w->capturado = true;
  g_captura = w;
  return antes;
}

bool ReleaseCapture() {
  if (g_captura == nullptr) return true;
  SDL_CaptureMouse(SDL_FALSE);
  // The window may have gone meanwhile; its record is only read while it lives.
  for (HWND v : LiveWindows()) {
    if (v == g_captura) v->capturado = false;
  }
  g_captura = nullptr;
  return true;
}

}  // namespace plat
