#include "engine/facade/display_power.h"

// Forced or not, there is no driver to ask beyond the engine's own switching.
bool TDisplayPower::Is_Display_On(bool /*force*/) { return !display_off_.load(); }

TDisplayPower& TDisplayPower::Global() {
  // Never destroyed: the keep-alive may still ask while the program ends.
  static TDisplayPower* registro = new TDisplayPower();
  return *registro;
}

bool IsDisplayOn(TDisplayPower& cache, bool force) { return cache.Is_Display_On(force); }
