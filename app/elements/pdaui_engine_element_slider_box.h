#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_box.h"

// A box that shows one child at a time (its card index) and slides the outgoing child out and the
// incoming one in when the shown child changes. The slide's position comes from the drawing pass's
// time and the timer's start, so a slow frame rate shortens no slide and lengthens none.
class TPDAUIEngineElementSliderBox : public TPDAUIEngineElementBox {
 public:
  enum Kind { kNone, kHorizontal, kHorizontalInverted, kVertical, kVerticalInverted, kFade, kNumKinds };
  // The "sliderKind" words, by kind.
  static char const* const kKindWords[kNumKinds];

  // Tag "sliderbox", 50 ms timer, horizontal slides at 500 pixels per second.
  TPDAUIEngineElementSliderBox();
  ~TPDAUIEngineElementSliderBox() override;

  // The box, then "sliderKind" and "sliderVelocity" (times the skin scale, the default too) or the
  // stored pair; the layout becomes the card layout of the kind's axis.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void SetBounds(int l, int t, int w, int h) override;
  // The state's look, then the shown child, or both children of a pending change at their places.
  void Draw(IDC& dc, int x, int y) override;
  // Only the shown child (or an element inside it); never the slider box itself.
  TPDAUIEngineElement* HitTest(int x, int y) override;
  // A hidden box ends its slide; every tick asks for a redraw.
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  // The box's record, then the kind and the velocity.
  void Save(TFicheroZKV& stream) override;
  virtual void StartAnimation();
  // Stops the timer; no change is pending afterwards.
  virtual void StopAnimation();

  void SetCurrentIndex(int index);
  // The next (previous) child in cyclic order that is visible and has content; none found changes
  // nothing.
  void ShowNext();
  void ShowPrevious();

  // The child shown before the pending change; -1 when none is pending.
  int previousIndex;
  int sliderVelocity;
  int sliderKind;
  bool backwards;

 private:
  void Show(int found);
  void UseKindLayout();
};
