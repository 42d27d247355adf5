#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"

class TMonitorProc;
class TTarvikApp;

// The progress of a slow engine process running on the engine's slow-process worker: a title, a fixed
// message, the process's changing text and a bar with its percentage, an animation while it gives no
// percentage, or nothing; cancel asks the process to stop through its monitor. It reads the monitor
// once a second until it is closed.
class TPageLoading : public TPDAUIEngineElementPage {
 public:
  TPageLoading(TTarvikApp* app, bool closeWhenFinished, bool fullScreen);
  ~TPageLoading() override;

  // Built from the skin page "pageLoading" when shown; a node or a compiled stream builds it as any
  // page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // Refreshes from the monitor.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  // "cancel" asks the process to stop; everything else is left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;

  // Shows the monitor's state; closes the page with 1 once the process has finished when it is to
  // close by itself. Nothing once the page is closed.
  void Refresh();

  static constexpr unsigned kRefreshMs = 1000;
  // Steps done of a monitor busy without a count, and of one with nothing to show.
  static constexpr int32_t kBusy = -2;
  static constexpr int32_t kNothing = -1;

  // Not owned.
  TTarvikApp* application;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* lblMessage = nullptr;
  TPDAUIEngineElement* lblMessageVariable = nullptr;
  TPDAUIEngineElement* pgbProgressBar = nullptr;
  TPDAUIEngineElement* imageAnimatedBox = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  // The engine's; none: title and message only, and the page never closes by itself.
  TMonitorProc* monitor = nullptr;
  // The page's own copies: a modeless page outlives its opener's texts.
  DString message;
  DString title;
  bool cancelled = false;
  bool closeWhenFinished;
  bool fullScreen;
};
