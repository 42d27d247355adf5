#pragma once

#include "app/controls/gadget_arrow_goto.h"
#include "app/elements/pdaui_engine_element.h"
#include "engine/elements/campos.h"

class TTarvikApp;

// The picture of the next manoeuvre (or warning) that a field carries; off roads a small picture in the
// corner and the arrow towards the destination over the whole gadget.
class TGadgetNextManuobre : public TPDAUIEngineElement {
 public:
  TGadgetNextManuobre(TTarvikApp* app, TEnumCampo field);
  ~TGadgetNextManuobre() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The arrow takes the same bounds.
  void SetBounds(int l, int t, int w, int h) override;
  void Draw(IDC& dc, int x, int y) override;

  TTarvikApp* app;
  TEnumCampo field;
  TGadgetArrowGoto arrow;
};
