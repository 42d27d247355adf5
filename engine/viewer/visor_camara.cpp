// The camera that follows the moving object: placing the view on the current mobile before a frame
// and recentring the following camera.

#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Place_View_On_Mobile() {}

bool TVisor_QuorvGPS_Comun::Recenter_CamaraExaclava() { return false; }
