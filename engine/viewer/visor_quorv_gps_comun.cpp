#include "engine/viewer/visor_quorv_gps_comun.h"

#include "engine/base/registra.h"
#include "engine/navigation/route_request.h"

bool TVisor_QuorvGPS_Comun::Render_Terrain_Image(TDibIG& /*rejilla*/, TMatriz4 const& /*modelo*/, int32_t /*ancho*/,
                                                 int32_t /*alto*/, int32_t /*nivel*/, uint32_t& refresco,
                                                 float& /*sombreado*/) {
  refresco = 0;
  return false;
}

bool TVisor_QuorvGPS_Comun::Fill_Terrain_Block(int32_t /*n*/, uint8_t const* /*puntos*/, int16_t* /*alturas*/,
                                               TMatriz4 const& /*transformacion*/, uint32_t& reintento) {
  reintento = 0;
  return false;
}

int32_t TVisor_QuorvGPS_Comun::Get_Altitude(TPuntoCoord const& /*punto*/, int32_t& altitud) {
  altitud = -9999;
  return 0;
}

bool TVisor_QuorvGPS_Comun::Get_Altitude_At_Pixel(vector3D* /*puntos*/, int32_t /*n*/) { return false; }

bool TVisor_QuorvGPS_Comun::Screen_To_Ground(TPointIG const& /*pixel*/, TPuntoCoord& /*posicion*/) { return false; }

void TVisor_QuorvGPS_Comun::Log_Recalculation_Failure(TRouteRequest const& peticion) {
  DString linea = "Error Routing: ";
  linea += peticion.Error.c_str();
  RegistraComun(linea.c_str(), false);
}
