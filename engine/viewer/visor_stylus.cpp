// The stylus, the keys and editing on the map.

#include "engine/base/string_nom_fitx.h"
#include "engine/facade/thread_pitidos.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Play_Interface_Sound(int32_t id) {
  struct TSonido {
    int32_t id;
    char const* base;
    bool actual;
    TEnumTipoWav tipo;
  };
  static constexpr TSonido kSonidos[] = {{2430, "soundClick.", false, kWavGeneral},
                                         {2431, "300.", true, kWavVoz},
                                         {2432, "soundMaxVelocityReached.", false, kWavAlarma},
                                         {2433, "soundClick.", false, kWavClick}};
  for (TSonido const& s : kSonidos) {
    if (s.id != id) continue;
    DString nombre = TStringNomFitx::Ret_Path_Exe();
    nombre << "\\symbols\\sounds\\" << (s.actual ? "current\\" : "") << s.base << "wav";
    TThreadPitidos::Global().Play_Wav(nombre.c_str(), false, s.tipo);
    return;
  }
}
