/*
 * Copies text to and from SDL's clipboard while its video subsystem is up.
 */
#include "platform/clipboard.h"

#include <SDL.h>

namespace plat {

bool SetClipboardTextUTF8(std::string const& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardTextUTF8() {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || !SDL_HasClipboardText()) return std::string();
  char* t = SDL_GetClipboardText();
  std::string r = t != nullptr ? t : "";
  // The string already holds its own copy, so SDL's buffer can go.
  SDL_free(t);
  return r;
}

}  // namespace plat
