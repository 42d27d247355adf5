/*
 * Makes canvases for the tag "canvas" and paints the look of their current state, leaving sizes,
 * reading and input to the base.
 */
#include "app/elements/pdaui_engine_element_canvas.h"

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"

namespace {

TPDAUIEngineElement* MakeCanvas() { return new TPDAUIEngineElementCanvas; }

// The factory's row of canvases.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("canvas", &MakeCanvas);
  return true;
}();

}  // namespace

TPDAUIEngineElementCanvas::TPDAUIEngineElementCanvas() {
  (void)kRegistered;
  tag = "canvas";
}

TPDAUIEngineElementCanvas::~TPDAUIEngineElementCanvas() = default;

void TPDAUIEngineElementCanvas::Draw(IDC& dc, int x, int y) {
  // No label or image is painted here; derived classes put their own content over this look.
  widget_fields::DrawLook(dc, *this, GetState(), widget_fields::Outer(*this, x, y));
}

void TPDAUIEngineElementCanvas::CopyFrom(TPDAUIEngineElement const& from) { TPDAUIEngineElement::CopyFrom(from); }
