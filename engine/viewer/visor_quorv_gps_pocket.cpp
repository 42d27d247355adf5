#include "engine/viewer/visor_quorv_gps_pocket.h"

#include <cstdlib>

#include "engine/base/string_nom_fitx.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/display_power.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/gps/error_pr.h"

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

void TVisor_QuorvGPSPocket::Request_Repaint(TRepaintOptions const* opciones) { idc.Repaint(opciones); }

void TVisor_QuorvGPSPocket::Set_Window(HWND ventana) {
  hWnd = ventana;
  idc.SetWindow(ventana, this);
}

void TVisor_QuorvGPSPocket::Shutdown() {}

namespace {

constexpr int32_t kComandoApagaPantalla = 141;

}  // namespace

bool TVisor_QuorvGPSPocket::Execute_Command(int32_t id, TElementoGPS* elemento, char const* parametro,
                                            int32_t milisegundos) {
  DString linea("command:");
  linea.strcatnum(id);
  Registro_GPS().Log(linea.c_str(), true);
  actividad_usuario = true;
  ultimo_comando.Set_Ahora();
  try {
    switch (id) {
      case kComandoApagaPantalla:
        TDisplayPower::Global().Display_Off();
        return true;
      default:
        return TVisor_QuorvGPS_Comun::Execute_Command(id, elemento, parametro, milisegundos);
    }
  } catch (...) {
    DString fallo("UEx: EC-");
    fallo.strcatnum(id);
    fallo << "\n";
    Registro_GPS().Log(fallo.c_str(), false);
    throw;
  }
}

void TVisor_QuorvGPSPocket::Carga_AutoOpen2() {
  // Read as the typed settings read a flag: a stored number other than 0.
  DString texto;
  bool const preguntar = !TConfig::Global().GetPrivateProfileString2(texto, "Windows", "Preguntar_Idiomas_Inicio") ||
                         std::strtoll(texto.c_str(), nullptr, 10) != 0;
  if (preguntar) return;
  Update_Current_Sound();
}

void TVisor_QuorvGPSPocket::PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind) {
  TThreadPitidos::Global().Play_Wav(file.c_str(), false, kind);
}

void TVisor_QuorvGPSPocket::PlayVarioStart(double rate, int32_t value1, int32_t value2) {
  TThreadPitidos::Global().Vario_Start(rate, value1, value2);
}

void TVisor_QuorvGPSPocket::PlayVarioStop() { TThreadPitidos::Global().Vario_Stop(); }
