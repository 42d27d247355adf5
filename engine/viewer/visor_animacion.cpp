// The camera's movement over time (rotation and tilt, zoom animations, 3D flights), the 3D view's
// height range and the warnings ahead along the followed route.

#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Adjust_3D_Height_Range() {}

void TVisor_QuorvGPS_Comun::Update_Route_Points_Ahead() {}

bool TVisor_QuorvGPS_Comun::Animation_Step(uint32_t /*milisegundos*/, bool& repintar_ya) {
  repintar_ya = false;
  return false;
}
