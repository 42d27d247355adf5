#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"

class TTarvikApp;

// The page shown modally while the engine starts: the program's picture, its version and, during long
// engine work, a status text. Its 100 ms timer drives the start: the first tick starts the engine, the
// second runs the engine's first automatic opening of files and closes the page with 1.
class TPageSplash : public TPDAUIEngineElementPage {
 public:
  // The steps of the start.
  enum State : int32_t {
    kNothingStarted = 0,
    // The engine's start-up runs.
    kEngineStarting = 1,
    // The engine runs; its automatic opening is next.
    kEngineStarted = 2,
    // The automatic opening is done and the page closed with 1.
    kOpened = 3,
    // The start was abandoned and the toolkit told to quit.
    kAbandoned = 33,
  };

  explicit TPageSplash(TTarvikApp* app);
  ~TPageSplash() override;

  // Built by name from the skin when shown, the splash picture in the image box unless the skin gave
  // it a background; a node or a compiled stream builds it as any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // The image box takes the largest size of its picture's shape that fits the page, then the page is
  // laid out.
  void SetBounds(int l, int t, int w, int h) override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  // "load" starts the timer; every other command is left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;

  static constexpr unsigned kTimerMs = 100;

  // Not owned.
  TTarvikApp* app;
  TPDAUIEngineElement* imageBox = nullptr;
  TPDAUIEngineElement* versionLabel = nullptr;
  // Its text is the slow process's while one runs during the start.
  TPDAUIEngineElement* statusLabel = nullptr;
  int32_t state = kNothingStarted;
};
