#include "engine/viewer/visor_quorv_gps_pocket.h"

#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/datos_quorv_gps.h"

TVisor_QuorvGPSPocket::TVisor_QuorvGPSPocket()
    : TVisor_QuorvGPS_Comun(nullptr), elemento(TipoObj_Visor, nullptr) {
  // The common part paints through the embedded context, which lives as long as the viewer.
  dc = &idc;
}

TVisor_QuorvGPSPocket::~TVisor_QuorvGPSPocket() = default;

void TVisor_QuorvGPSPocket::Bind_Document(TDatos_QuorvGPS* documento) {
  datos = documento;
  datos_pocket = documento;
}

void TVisor_QuorvGPSPocket::Set_Window(HWND ventana) {
  hWnd = ventana;
  idc.SetWindow(ventana, this);
}

void TVisor_QuorvGPSPocket::Shutdown() {}
