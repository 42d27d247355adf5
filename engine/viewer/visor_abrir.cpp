#include "engine/viewer/visor_quorv_gps_comun.h"

bool TVisor_QuorvGPS_Comun::Open_Attachment(TContenedor* /*contenedor*/, int32_t /*seleccion*/, int32_t /*indice*/) {
  return false;
}
