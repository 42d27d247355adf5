/*
 * Answers the display's density and size through SDL, with a process-wide override that replaces
 * the density while it is above zero.
 */
#include "platform/screen.h"

#include <SDL.h>

#include <atomic>
#include <cmath>

namespace plat {

namespace {
std::atomic<int> g_ppi{0};
}  // namespace

int ScreenPixelsPerInch() {
  if (int const p = g_ppi.load(); p > 0) return p;
  float h = 0;
  // Written as a negation so that a NaN density falls back too.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayDPI(0, nullptr, &h, nullptr) != 0 || !(h >= 1.0f))
    return 96;
  return static_cast<int>(std::lround(h));
}

bool ScreenSize(int& width, int& height) {
  SDL_DisplayMode m;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  width = m.w;
  height = m.h;
  return true;
}

void Set_Screen_Pixels_Per_Inch(int ppi) { g_ppi.store(ppi); }

}  // namespace plat
