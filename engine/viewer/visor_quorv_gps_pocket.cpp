#include "engine/viewer/visor_quorv_gps_pocket.h"

void TVisor_QuorvGPSPocket::PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind) {
  TThreadPitidos::Global().Play_Wav(file.c_str(), false, kind);
}

void TVisor_QuorvGPSPocket::PlayVarioStart(double rate, int32_t value1, int32_t value2) {
  TThreadPitidos::Global().Vario_Start(rate, value1, value2);
}

void TVisor_QuorvGPSPocket::PlayVarioStop() { TThreadPitidos::Global().Vario_Stop(); }
