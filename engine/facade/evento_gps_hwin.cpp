#include "engine/facade/evento_gps_hwin.h"

#include "platform/window_surface.h"

void TEventoGPShWin::Post(uint32_t message, WPARAM w_param, LPARAM l_param) {
  plat::PostMessageW(hWnd, message, w_param, l_param);
}

void TEventoGPShWin::Post_Once(uint32_t message, WPARAM w_param, LPARAM l_param) {
  MSG esperando{};
  if (plat::PeekMessageW(&esperando, hWnd, message, message, PM_NOREMOVE)) return;
  plat::PostMessageW(hWnd, message, w_param, l_param);
}
