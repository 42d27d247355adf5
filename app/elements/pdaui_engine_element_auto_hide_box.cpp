/*
 * Registers the "autohidebox" tag with the element factory and builds a box that starts hidden;
 * its first timer tick stops the timer before hiding and redrawing, so one showing ends after one
 * interval.
 */
#include "app/elements/pdaui_engine_element_auto_hide_box.h"

#include "app/uiengine/pdaui_engine.h"

namespace {

TPDAUIEngineElement* MakeAutoHideBox() { return new TPDAUIEngineElementAutoHideBox; }

// The factory's row of auto-hide boxes.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("autohidebox", &MakeAutoHideBox);
  return true;
}();

}  // namespace

TPDAUIEngineElementAutoHideBox::TPDAUIEngineElementAutoHideBox() {
  (void)kRegistered;
  tag = "autohidebox";
  visible = false;
  timerInterval = 1000;
}

void TPDAUIEngineElementAutoHideBox::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  StopTimer();
  visible = false;
  Invalidate();
}
