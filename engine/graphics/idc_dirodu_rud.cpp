/*
 * Ties a map view to one window: it takes its size from there and sends repaint requests and
 * messages back. SetWindow comes first, since the size query and the messages use view_window.
 * Repaint goes to the callback if one is installed, else to the window.
 */
#include "engine/graphics/idc_dirodu_rud.h"

#include "engine/facade/display_power.h"
#include "platform/window_surface.h"

void IDC_DiroduRUD::SetWindow(HWND ventana, void* propietario) {
  view_window = ventana;
  owner = propietario;
  Set_hDC_WIN(ventana);
  default_mode = kModoArrastre;
}

void IDC_DiroduRUD::UpdateViewSize() {
  // A height above 1 is kept, so later window resizes do not change it here.
  if (view_height > 1.0f) return;
  int ancho = 0, alto = 0;
  if (!plat::GetClientSize(view_window, ancho, alto)) return;
  view_width = static_cast<float>(ancho);
  view_height = static_cast<float>(alto);
}

void IDC_DiroduRUD::Repaint(TRepaintOptions const* opciones) {
  if (opciones != nullptr && opciones->skip != 0) return;
  bool const ahora = opciones != nullptr && opciones->now != 0;
  if (!IsDisplayOn(TDisplayPower::Global(), false)) return;
  if (repaint_callback != nullptr) {
    repaint_callback(repaint_user, ahora);
    if (!ahora) return;
  } else {
    if (view_window == nullptr) return;
    // UpdateWindow paints only an invalid region, so the invalidation has to precede it.
    plat::InvalidateRect(view_window, nullptr, false);
    if (!ahora) return;
    plat::UpdateWindow(view_window);
  }
  last_repaint_tick = Tick_Vista();
}

void IDC_DiroduRUD::PostViewMessage(uint32_t mensaje, uintptr_t w_param) {
  if (view_window == nullptr) return;
  plat::PostMessageW(view_window, mensaje, w_param, 0);
}

// Null options mean neither skip nor now, so the repaint is deferred.
void IDC_DiroduRUD::On_Zoom_Box(TRectIG const&, bool) { Repaint(nullptr); }

void IDC_DiroduRUD::Move_View(vector3D const& d, bool gesture_flag, TRepaintOptions const* opciones) {
  IDC_QuorvGPS::Move_View(d, gesture_flag, opciones);
}
