// Opening files and the routing map.

#include "engine/maps/cjto_charts.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

bool TVisor_QuorvGPS_Comun::Carga_Mapa_Vectorial_Routing(bool informa, bool tipo, TMonitorProc* monitor,
                                                        char const* nombre) {
  (void)informa;
  (void)tipo;
  (void)monitor;
  (void)nombre;
  // A drawn vector map already offers the road network.
  return cjto_charts != nullptr && cjto_charts->Has_Vector_Maps();
}

bool TVisor_QuorvGPS_Comun::Open_Attachment(TContenedor* /*contenedor*/, int32_t /*seleccion*/, int32_t /*indice*/) {
  return false;
}
