#include "app/elements/pdaui_engine_element_vscroll_bar.h"

#include <climits>
#include <cstdint>

#include "app/uiengine/pdaui_engine.h"

char const* const TPDAUIEngineElementVScrollBar::kModeWords[kNumModes] = {
    "auto", "default", "simple", "simpleupdown", "iscroll", "images", "defaultSimpleTrackBar"};

TPDAUIEngineElementVScrollBar::TPDAUIEngineElementVScrollBar()
    : scrollingUp(false),
      scrollingDown(false),
      draggingThumb(false),
      contentHeight(150),
      visibleHeight(50),
      scrollPosition(0),
      dragOffset(0),
      pressTime(0),
      step(10),
      scrollTrackVisible(true),
      autoScroll(false),
      smothScroll(true),
      scrollMode(kModeAuto),
      mode(kModeAuto),
      draggingContent(false),
      pressStoppedFling(false),
      draggingThumbIscroll(false) {
  tag = "vscrollbar";
  timerInterval = 25;
  minimumWidth = 16;
  isFocusable = false;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
}

bool TPDAUIEngineElementVScrollBar::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                           TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  // "auto" is the touch-screen mode, as every device this runs on has one.
  mode = scrollMode == kModeAuto ? kModeSimpleUpDown : scrollMode;
  return ok;
}

void TPDAUIEngineElementVScrollBar::Draw(IDC& dc, int x, int y) { DrawFrame(dc, x, y); }

TRectIG TPDAUIEngineElementVScrollBar::GetScreenRect() {
  TRectIG r = TPDAUIEngineElement::GetScreenRect();
  int64_t const top64 = int64_t{r.top} + scrollPosition, bottom64 = int64_t{r.bottom} + scrollPosition;
  r.top = static_cast<int>(top64 < INT_MIN ? INT_MIN : (top64 > INT_MAX ? INT_MAX : top64));
  r.bottom = static_cast<int>(bottom64 < INT_MIN ? INT_MIN : (bottom64 > INT_MAX ? INT_MAX : bottom64));
  return r;
}

void TPDAUIEngineElementVScrollBar::ClampPosition() {
  int64_t const range = int64_t{contentHeight} - visibleHeight;
  if (scrollPosition > range) scrollPosition = static_cast<int>(range < INT_MIN ? INT_MIN : range);
  if (scrollPosition < 0) scrollPosition = 0;
}

void TPDAUIEngineElementVScrollBar::OnMouseWheel(int /*x*/, int /*y*/, int delta) {
  if (mode != kModeDefault && mode != kModeIscroll && mode != kModeDefaultSimpleTrackBar) return;
  if (visibleHeight == 0 || visibleHeight >= contentHeight) return;
  int64_t const by = 2 * int64_t{step};
  int64_t const moved = int64_t{scrollPosition} + (delta < 0 ? -by : by);
  scrollPosition = static_cast<int>(moved < INT_MIN ? INT_MIN : (moved > INT_MAX ? INT_MAX : moved));
  ClampPosition();
  if (parent != nullptr) parent->Invalidate();
}

void TPDAUIEngineElementVScrollBar::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* bar = dynamic_cast<TPDAUIEngineElementVScrollBar const*>(&from);
  if (bar == nullptr) return;
  scrollingUp = bar->scrollingUp;
  scrollingDown = bar->scrollingDown;
  draggingThumb = bar->draggingThumb;
  contentHeight = bar->contentHeight;
  visibleHeight = bar->visibleHeight;
  scrollPosition = bar->scrollPosition;
  step = bar->step;
  scrollTrackVisible = bar->scrollTrackVisible;
  autoScroll = bar->autoScroll;
  smothScroll = bar->smothScroll;
  mode = bar->mode;
}

bool TPDAUIEngineElementVScrollBar::ContainsPoint(int x, int y) const {
  return visible && 0 <= x && x < width && 0 <= y && y < height;
}

void TPDAUIEngineElementVScrollBar::OnMouseDown(int /*x*/, int y, int button, int /*a*/, int /*b*/) {
  if (button != 0 || mode != kModeIscroll) return;
  pressed = true;
  dragOffset = y;
  pressTime = engine != nullptr ? static_cast<int>(engine->GetElapsedMs()) : 0;
  draggingContent = false;
  pressStoppedFling = false;
}

void TPDAUIEngineElementVScrollBar::OnMouseMove(int /*x*/, int /*y*/, int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}

void TPDAUIEngineElementVScrollBar::OnMouseUp(int /*x*/, int /*y*/, int /*button*/, bool& /*handled*/) {
  pressed = false;
  draggingContent = false;
}

void TPDAUIEngineElementVScrollBar::OnLongPress(int /*x*/, int /*y*/, bool& /*handled*/) {}
