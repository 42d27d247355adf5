#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TintConfig;

// The memory limit that map loading consults: the setting "Maximum_MegaRAM_for_Maps" (section "Mapa",
// megabytes) when it is above 0, else the built-in limit; a limit of 0 allows everything. Sizes are
// 64-bit throughout.
class QUORV_API TMemoryLimit {
 public:
  using TFuncUso = int64_t (*)(void* contexto);

  // Whether a file of this size may be loaded.
  bool Allows(int64_t tam) const;
  // The same, with the current usage (none without a usage function) added.
  bool Allows_With_Usage(int64_t tam) const;
  int64_t Limite() const;

  static TMemoryLimit& Global();
  // Binds the engine's setting; null goes back to the engine's own (0).
  static void Bind_Setting(TintConfig* megas);

  TFuncUso funcion_uso = nullptr;
  void* contexto_uso = nullptr;
  int64_t limite_interno = 0;
};
