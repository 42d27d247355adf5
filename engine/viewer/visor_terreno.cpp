// Services the 3D scene and the moving map ask of the viewer about the ground and what lies near.
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Check_Near_Alarm(TPuntoCoord const& /*posicion*/, TDatosMovilMovingMap* /*movil*/) {}
