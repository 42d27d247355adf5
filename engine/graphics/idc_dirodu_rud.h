#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "platform/wintypes.h"

// The map view bound to the viewer's window on the device: it takes the window's size as view size,
// asks the window to repaint and posts messages to it. Every repaint that map elements, animations
// and gestures ask for ends here. User-interface thread only; the application's repaint callback
// may hand repaints of other threads on to the window, whose invalidation is thread-safe.
class QUORV_API IDC_DiroduRUD : public IDC_QuorvGPS {
 public:
  // The application's repaint: its user pointer and whether to paint at once.
  using FuncionRepinta = void (*)(void* usuario, bool ahora);

  IDC_DiroduRUD() = default;
  ~IDC_DiroduRUD() override = default;

  // The window's surface becomes this context's own; a pointer-down starts a drag pan by default.
  void SetWindow(HWND ventana, void* propietario);
  // Only while the view has no height (1 or less): the view takes the window's client size.
  void UpdateViewSize() override;
  // Nothing with the skip flag or while the display is off. The callback, when installed, repaints;
  // otherwise the window is invalidated without erasing and, with the now flag, painted at once.
  // An immediate repaint stamps its tick.
  void Repaint(TRepaintOptions const* opciones) override;
  // The second argument is handed on and not read.
  void RepaintView(TRepaintOptions const* opciones, int) override { Repaint(opciones); }
  // Nothing before SetWindow.
  void PostViewMessage(uint32_t mensaje, uintptr_t w_param) override;
  // The view factor stays 1.0: the device view's scale is its zoom scale.
  void SetViewFactor(double) override {}
  float GetScale() override { return zoom_scale; }
  void On_Zoom_Box(TRectIG const& box, bool big) override;
  void Move_View(vector3D const& d, bool gesture_flag, TRepaintOptions const* opciones) override;

  void SetRepaintCallback(FuncionRepinta funcion, void* usuario) {
    repaint_callback = funcion;
    repaint_user = usuario;
  }

  // ---- State, in order ----
  HWND view_window = nullptr;
  // The viewer; not owned.
  void* owner = nullptr;
  FuncionRepinta repaint_callback = nullptr;
  void* repaint_user = nullptr;
  // The tick of the last immediate repaint.
  uint32_t last_repaint_tick = 0;
};
