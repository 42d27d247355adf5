#pragma once

#include "app/elements/pdaui_engine_element.h"

// The slider: an integer between a minimum and a maximum, set by dragging the thumb (the element's
// image) along the track (its state background) or by the arrow keys. Every change raises the
// element's "onCommand", in which the page reads `value`.
class TPDAUIEngineElementTrackBar : public TPDAUIEngineElement {
 public:
  // Tag "trackbar": no border, no normal background, light blue foreground, no paddings, 16 pixels
  // (times the skin scale) at least each way.
  TPDAUIEngineElementTrackBar();
  ~TPDAUIEngineElementTrackBar() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // The thumb's offset from the content's start for the value of the moment; 0 when the range or the
  // usable length is empty.
  int ThumbOffset(int usable) const;
  // The value a stylus at x (from the element's left edge) sets.
  int ValueAt(int x) const;

  int value;
  int minimumValue;
  int maximumValue;
  int smallStep;
  bool showValueAsText;
  bool showBackgroundPressedAsProgress;
  // The press row; a drag counts only while the finger stays within 4 pixels of it.
  int pressY;

 private:
  float ThumbWidth() const;
  float ThumbHeight() const;
  int Clamped(int64_t v) const;
  bool OnPressRow(int y) const;
};
