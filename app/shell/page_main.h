#pragma once

#include "app/elements/pdaui_engine_element_page.h"

class TTarvikApp;

// The main map page: built from the skin's "pageMain" and run modally for the rest of the program's
// run; its modal loop ends when the toolkit quits.
class TPageMain : public TPDAUIEngineElementPage {
 public:
  explicit TPageMain(TTarvikApp* app);

  // Built by name from the skin when shown; a node or a compiled stream builds it as any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;

  // Not owned.
  TTarvikApp* app;
};
