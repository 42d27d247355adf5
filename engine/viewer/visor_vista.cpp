// The view after data changed.

#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Refresh_View(bool ajusta, TElementoGPS* elemento) {
  (void)ajusta;
  (void)elemento;
}
