#pragma once

#include <cstdint>

#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

class TMonitorProc;
class TRoutingParams;

namespace hilos_visor {

// The detailing of the viewer's route threads without a road network: a straight leg for each next
// stretch up to `ultimo`.
inline void Detalle_Recto(TRoutingParams&, TRuta& ruta, int32_t& ultimo, TMonitorProc*) {
  TRutaOnRoad* datos = ruta.On_Road();
  for (int32_t k = datos->Detailed_Up_To; k < ultimo && k + 1 < ruta.Numero(); ++k) {
    auto* tramo = new TPolilineaCoords(&ruta);
    tramo->puntos.New_Item() = ruta.Waypoint(k).posicion;
    tramo->puntos.New_Item() = ruta.Waypoint(k + 1).posicion;
    ruta.Set_Segment(tramo, k, false);
    datos->Detailed_Up_To = k + 1;
  }
}

// The device viewer without its proximity alarm, which would sound for the fixes the tests feed.
class VisorHilos : public TVisor_QuorvGPSPocket {
 public:
  void Check_Near_Alarm(TPuntoCoord const&, TDatosMovilMovingMap*) override {}
};

}  // namespace hilos_visor
