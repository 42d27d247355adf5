#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element.h"

// The vertical scroll model of the toolkit: content height, visible height and scroll position. A
// VerticalScroll box owns one outside its children and sets the model at every layout; list boxes
// hold one the same way.
//
// What is here is what the boxes read and write of the bar, its point test and its wheel; the skin
// images, the stylus, keys, timer repeat and flings of the modes, and the mirroring of a list box
// by "forId" belong to the bar's own drawing and input.
class TPDAUIEngineElementVScrollBar : public TPDAUIEngineElement {
 public:
  enum Mode { kModeAuto, kModeDefault, kModeSimple, kModeSimpleUpDown, kModeIscroll, kModeImages,
              kModeDefaultSimpleTrackBar, kNumModes };
  // The "scrollmode" words of skins, by mode.
  static char const* const kModeWords[kNumModes];

  // Tag "vscrollbar", timer interval 25 ms, minimum width 16, not focusable.
  TPDAUIEngineElementVScrollBar();

  // The element's Create; a bar its owner made (neither node nor stream) keeps the settings the owner
  // gave it. Then the effective mode is resolved.
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  // The bar's frame.
  void Draw(IDC& dc, int x, int y) override;
  // Moved down by the position: the owner reports its rectangle moved up by it, and the bar stays.
  TRectIG GetScreenRect() override;
  // The pointer stays with the bar and never goes back to its owner, which forwards it here. In
  // "iscroll" mode a press records its y (in `dragOffset`) and engine time, which the owner's tap test
  // reads; a release ends the press and the content drag.
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  // Does nothing and leaves the press unhandled.
  void OnLongPress(int x, int y, bool& handled) override;
  // In the modes with a thumb, two steps up (delta below 0) or down; the other modes take the wheel
  // and do nothing with it.
  void OnMouseWheel(int x, int y, int delta) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;

  // Relative to the bar; false while it is hidden.
  bool ContainsPoint(int x, int y) const;
  bool IsOnBar(int x, int y) const { return ContainsPoint(x, y); }
  // Keeps the position within 0 and contentHeight - visibleHeight.
  void ClampPosition();

  bool scrollingUp;
  bool scrollingDown;
  bool draggingThumb;
  int contentHeight;
  int visibleHeight;
  int scrollPosition;
  int dragOffset;
  int pressTime;
  int step;
  bool scrollTrackVisible;
  bool autoScroll;
  bool smothScroll;
  // Declared in the skin or stream; `mode` is the one in effect after "auto" is resolved.
  int scrollMode;
  int mode;
  bool draggingContent;
  bool pressStoppedFling;
  bool draggingThumbIscroll;
};
