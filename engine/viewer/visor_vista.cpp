// The view after its data changed, and the camera's return to the position after a user move.
#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Refresh_View(bool /*ajustar*/, TElementoGPS* elemento) {
  if (dc != nullptr) {
    dc->changed = 1;
    dc->Repaint(nullptr);
  }
  Notify_Data_Modified(elemento);
}

void TVisor_QuorvGPS_Comun::Reset_Camera_Mode() {
  TConfig& c = TConfig::Global();
  if (c.CenterMode_MovingMap == kCentradoNinguno) {
    c.CenterMode_MovingMap = kCentradoAncla;
    Update_Checks();
  }
  if (dc == nullptr) return;
  dc->pan_running = false;
  dc->change_flags = 0;
  if (c.Smooth_Camera_Pannings) Set_View_Driver(conductor_vista, true, -1);
  dc->Repaint(nullptr);
  Update_Checks();
}
