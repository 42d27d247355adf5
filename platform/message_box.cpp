/*
 * Shows a modal SDL message box whose buttons and icon come from the style bits, or hands the call
 * to a hook when one is set. The hook and its user pointer change together under one mutex, which
 * MessageBoxW takes to read them.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

std::mutex& Seccion() {
  static std::mutex m;
  return m;
}

MessageBoxHook g_hook = nullptr;
void* g_user = nullptr;

}  // namespace

int MessageBoxW(char const* text, char const* caption, uint32_t style) {
  std::string texto = text != nullptr ? text : "";
  std::string titulo = caption != nullptr ? caption : "";
  {
    std::lock_guard<std::mutex> lock(Seccion());
    // The hook runs with the lock held, so it must not call MessageBoxW or Set_Message_Box_Hook:
    // std::mutex is not recursive.
    if (g_hook != nullptr) return g_hook(g_user, texto, titulo, style);
  }
  SDL_MessageBoxButtonData botones[3];
  int n = 0;
  auto boton = [&](int id, char const* rotulo, uint32_t banderas) {
    botones[n++] = SDL_MessageBoxButtonData{banderas, id, rotulo};
  };
  constexpr uint32_t kEnter = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
  constexpr uint32_t kEscape = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
  // The low four bits choose the buttons and the next four the icon: style 52 gives 4, Yes and No,
  // and 48, a warning.
  switch (style & 0x0F) {
    case kMB_OKCANCEL:
      boton(kIDOK, "OK", kEnter);
      boton(kIDCANCEL, "Cancel", kEscape);
      break;
    case kMB_YESNOCANCEL:
      boton(kIDYES, "Yes", kEnter);
      boton(kIDNO, "No", 0);
      boton(kIDCANCEL, "Cancel", kEscape);
      break;
    case kMB_YESNO:
      boton(kIDYES, "Yes", kEnter);
      boton(kIDNO, "No", kEscape);
      break;
    default:
      // kMB_OK and unlisted button styles get one button that answers both Enter and Escape.
      boton(kIDOK, "OK", kEnter | kEscape);
      break;
  }
  uint32_t icono = SDL_MESSAGEBOX_INFORMATION;
  switch (style & 0xF0) {
    case kMB_ICONHAND:
      icono = SDL_MESSAGEBOX_ERROR;
      break;
    case kMB_ICONEXCLAMATION:
      icono = SDL_MESSAGEBOX_WARNING;
      break;
    default:
      break;
  }
  SDL_MessageBoxData datos{};
  datos.flags = icono;
  datos.window = nullptr;
  datos.title = titulo.c_str();
  datos.message = texto.c_str();
  datos.numbuttons = n;
  datos.buttons = botones;
  int pulsado = -1;
  if (SDL_ShowMessageBox(&datos, &pulsado) != 0 || pulsado < 0) {
    std::fprintf(stderr, "%s: %s\n", titulo.c_str(), texto.c_str());
    return kIDOK;
  }
  return pulsado;
}

void Set_Message_Box_Hook(MessageBoxHook hook, void* user) {
  std::lock_guard<std::mutex> lock(Seccion());
  g_hook = hook;
  g_user = user;
}

}  // namespace plat
