#pragma once

#include "app/elements/pdaui_engine_element.h"

// One text drawn at the largest font size that fits the element, between a minimum and a maximum. The
// size is fitted again when the text or the bounds change.
class TPDAUIEngineElementAutoFitLabel : public TPDAUIEngineElement {
 public:
  // Tag "autofitlabel": centred both ways, sizes 12 to 999 (times the skin scale when created).
  TPDAUIEngineElementAutoFitLabel();
  ~TPDAUIEngineElementAutoFitLabel() override;

  // A node's sizes, given or not, are multiplied by the skin scale; a stream's are taken as stored.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The base's, then the size is fitted anew at the next drawing.
  void SetBounds(int l, int t, int w, int h) override;
  // Nothing but the normal background and border for an empty text or "--".
  void Draw(IDC& dc, int x, int y) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  int minimumFontSize;
  int maximumFontSize;
  // The text the current font size was fitted for.
  DString fittedText;
};
