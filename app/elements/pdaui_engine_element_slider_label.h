#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_label.h"

// A one-line label whose text, when wider than the label, scrolls to its end and back, resting at
// each end. The scroll's position comes from the drawing pass's time.
class TPDAUIEngineElementSliderLabel : public TPDAUIEngineElementLabel {
 public:
  enum Phase { kHoldAtStart, kScrollToEnd, kHoldAtEnd, kScrollBack };

  // Tag "sliderlabel", 50 ms timer, a scroll of 2000 ms, no word break or ellipsis.
  TPDAUIEngineElementSliderLabel();
  ~TPDAUIEngineElementSliderLabel() override;

  // The label, then "sliderVelocity" (times the skin scale, the default too) or the stored value.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void Draw(IDC& dc, int x, int y) override;
  // A redraw while visible; a hidden label stops its timer.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  // The label's record, then the velocity.
  void Save(TFicheroZKV& stream) override;

  // The shift of the text the last drawing pass used, in pixels.
  int Shift() const { return shift_; }

  // Milliseconds of one scroll from the text's start to its end; each rest lasts half of it.
  int sliderVelocity;
  int phase;
  // The drawing-pass time at which the phase began; 0 until the first scroll.
  uint32_t phaseStart;

 private:
  int shift_ = 0;
};
