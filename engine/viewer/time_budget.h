#pragma once

#include <cstdint>

#include "engine/base/export.h"

// The per-frame budget of costly drawing steps: once more than 100 ms went to such steps in one frame,
// later steps wait for the next frame. Every device paint resets it.
class QUORV_API TTimeBudget {
 public:
  static constexpr uint32_t kMilisegundosPorMarco = 100;

  void Reset();
  // False, and the spent flag set, when the frame's budget is used up; otherwise the step's start.
  bool Start();
  // Adds the time since the step's start and counts the step.
  void Stop();

  uint32_t inicio = 0;
  uint32_t usados = 0;
  int32_t pasos = 0;
  bool agotado = false;
};
