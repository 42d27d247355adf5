#pragma once

#include "app/elements/pdaui_engine_element.h"

// An element that paints only its state background and border. Self-painted gadgets (the map view
// among them) derive from it and paint their content after calling its Draw.
class TPDAUIEngineElementCanvas : public TPDAUIEngineElement {
 public:
  // Tag "canvas"; the element base's defaults.
  TPDAUIEngineElementCanvas();
  ~TPDAUIEngineElementCanvas() override;

  // The look of the first of disabled, pressed, focused, hover that holds, else the normal look.
  void Draw(IDC& dc, int x, int y) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
};
