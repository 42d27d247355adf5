// The moving map: positions coming in, the per-fix work for the current moving object.

#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Moving_Map_Step(TDatosMovilMovingMap* /*movil*/) {}
