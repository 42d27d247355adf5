#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"

class TTarvikApp;

// The splash page shown modally while the engine starts: built from the skin's "pageSplash", it starts
// its 100 ms timer when loaded and closes with 1 on the first tick.
class TPageSplash : public TPDAUIEngineElementPage {
 public:
  explicit TPageSplash(TTarvikApp* app);

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnCommand(TPDAUIEngineCommand* command) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;

  static constexpr unsigned kTimerMs = 100;

  // Not owned.
  TTarvikApp* app;
};
