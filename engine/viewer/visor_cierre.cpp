// Closing loaded data.
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Close_All_Of_Kind(int32_t /*tipo*/) {}
