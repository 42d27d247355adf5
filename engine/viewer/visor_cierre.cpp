// Closing loaded data.
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Close_All_Of_Kind(int32_t /*tipo*/) {}

bool TVisor_QuorvGPS_Comun::Close_Element(TElementoGPS* elemento) { return elemento != nullptr && Delete_Element(elemento); }

bool TVisor_QuorvGPS_Comun::Save_Element_Of_Viewer(TElementoGPS* /*elemento*/, bool /*cerrar*/) { return false; }
