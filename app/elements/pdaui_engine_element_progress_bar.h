#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element.h"

// A value between a minimum and a maximum shown as a filled part of the bar (a colour or a strip
// image), or as one card of an image strip. With its timer running it is a running indicator.
class TPDAUIEngineElementProgressBar : public TPDAUIEngineElement {
 public:
  enum Direction { kLeftToRight, kRightToLeft, kTopToBottom, kBottomToTop, kImageCards, kNumDirections };
  // The "direction" words, by direction.
  static char const* const kDirectionWords[kNumDirections];

  // Tag "progressbar": 0 of 0..100 left to right, increment 5, 5 cards, light blue, at least 16 × 16
  // (times the skin scale when created), no normal border or background.
  TPDAUIEngineElementProgressBar();
  ~TPDAUIEngineElementProgressBar() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  // Brings the value into range (the field keeps it), then the fill of the direction.
  void Draw(IDC& dc, int x, int y) override;
  // One increment further; past the maximum it starts again at 0.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // imageScale when above 0.1, else the skin scale.
  float ImageScale() const;

  int value;
  int minimumValue;
  int maximumValue;
  int direction;
  int increment;
  int imageCardsCount;
  float imageScale;
};
