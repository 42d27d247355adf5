#pragma once

// The map viewer. For now only its sound operations, which hand everything to the engine's sound
// thread.

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/thread_pitidos.h"

class QUORV_API TVisor_QuorvGPSPocket {
 public:
  // Queues the file with its kind on the sound thread, without repeat.
  void PlaySoundW(TStringNomFitx const& file, TEnumTipoWav kind);
  // The variometer's rate and values, passed on unchanged.
  void PlayVarioStart(double rate, int32_t value1, int32_t value2);
  void PlayVarioStop();
};
