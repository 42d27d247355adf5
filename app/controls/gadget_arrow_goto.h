#pragma once

#include "app/elements/pdaui_engine_element.h"

class TTarvikApp;

// The arrow towards the destination, turned by the direction the engine gives relative to the heading:
// the skin's picture when it has one, else a drawn arrow.
class TGadgetArrowGoto : public TPDAUIEngineElement {
 public:
  explicit TGadgetArrowGoto(TTarvikApp* app);

  // The element, then the skin's picture of the arrow (its night form in a night mode).
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void Draw(IDC& dc, int x, int y) override;

  TTarvikApp* app;
};
