#pragma once

#include "app/elements/pdaui_engine_element_page.h"

class TGadgetVisor2D;
class TTarvikApp;

// The main map page: built from the skin's "pageMain" and run modally for the rest of the program's
// run; its modal loop ends when the toolkit quits.
class TPageMain : public TPDAUIEngineElementPage {
 public:
  explicit TPageMain(TTarvikApp* app);

  // Built by name from the skin when shown; a node or a compiled stream builds it as any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;

  // The engine's full-CPU switch: continuous redraw when the toolkit grants it; otherwise the global
  // flag follows and the page's timer runs every 10 ms while on, every 2000 ms while off.
  void SetCPU100Mode(bool on, int second);
  static bool fullCpuMode;
  static constexpr unsigned kFullCpuTimerMs = 10;
  static constexpr unsigned kIdleTimerMs = 2000;

  // Not owned.
  TTarvikApp* app;

  // ---- The map (gadget_visor_2d.cpp) ----
  // The map gadget in "boxGadgetVisor2D", which takes over the box's margins; none when the skin's page
  // has no such box. A child of the box.
  TGadgetVisor2D* mapGadget = nullptr;
};
