// Going to destinations: waypoints, routes and the stretches of a route followed one after the other.
#include "engine/viewer/visor_quorv_gps_comun.h"

bool TVisor_QuorvGPS_Comun::Advance_Reached_Target(TDatosMovilMovingMap* /*movil*/) { return false; }

void TVisor_QuorvGPS_Comun::Restart_Route_Simulation(TRuta* /*ruta*/) {}
