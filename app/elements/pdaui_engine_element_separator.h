#pragma once

#include "app/elements/pdaui_engine_element.h"

// The double horizontal rule between menu entries and list sections.
class TPDAUIEngineElementSeparator : public TPDAUIEngineElement {
 public:
  // Tag "separator": align Start, pack Center, at least 5 high (times the skin scale when created),
  // light grey.
  TPDAUIEngineElementSeparator();
  ~TPDAUIEngineElementSeparator() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The normal look, then two rules one pixel apart across the padded width.
  void Draw(IDC& dc, int x, int y) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
};
