/*
 * Draws a double horizontal rule and registers its class under the word "separator", so the engine
 * can make one by name. Creation and copying lean on the base element; what is added here is the
 * scaled default height and the drawing of the two lines.
 */
#include "app/elements/pdaui_engine_element_separator.h"

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/graphics/idc.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeSeparator() { return new TPDAUIEngineElementSeparator; }

// The factory's row of separators.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("separator", &MakeSeparator);
  return true;
}();

}  // namespace

TPDAUIEngineElementSeparator::TPDAUIEngineElementSeparator() {
  (void)kRegistered;
  tag = "separator";
  align = kStart;
  pack = kCenter;
  // At scale 1: reading a node or a record scales it, and Create scales it otherwise.
  minimumHeight = 5;
  foregrounds[kNormal] = TColorIG(0xC1, 0xC1, 0xC1);
}

TPDAUIEngineElementSeparator::~TPDAUIEngineElementSeparator() = default;

bool TPDAUIEngineElementSeparator::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                          TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  // Without a node or a record nothing else scales the height: 5 becomes 10 at a skin scale of 2.
  if (node == nullptr && stream == nullptr) minimumHeight = Truncated(5.0f * SkinScale(engine));
  return ok;
}

void TPDAUIEngineElementSeparator::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  DrawLook(dc, *this, kNormal, outer);
  int64_t const x0 = int64_t{x} + left + padding.left;
  int64_t const x1 = int64_t{x} + left + width - padding.right;
  // Sums run in 64 bits and are clamped when drawn. With height 5 and no padding the rules lie 2
  // and 3 pixels below the top.
  int64_t const row = int64_t{y} + top + padding.top + (int64_t{height} - padding.bottom) / 2;
  dc.SetPen(foregrounds[kNormal], 1, 0);
  dc.Line(Clamp(x0), Clamp(row), Clamp(x1), Clamp(row));
  dc.Line(Clamp(x0), Clamp(row + 1), Clamp(x1), Clamp(row + 1));
}

void TPDAUIEngineElementSeparator::CopyFrom(TPDAUIEngineElement const& from) { TPDAUIEngineElement::CopyFrom(from); }
