#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_box.h"

// A box for transient content: it starts hidden, and once shown with its timer started it hides itself
// at the first timer tick.
class TPDAUIEngineElementAutoHideBox : public TPDAUIEngineElementBox {
 public:
  // Tag "autohidebox", hidden, 1000 ms.
  TPDAUIEngineElementAutoHideBox();

  // Stops the timer, hides the box and redraws it.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
};
