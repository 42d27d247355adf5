/*
 * Draws a text label whose font size is fitted to its content rectangle and held between a minimum
 * and a maximum. The fit happens while drawing, and the text it was made for is remembered, so
 * later draws reuse the size until the label changes or SetBounds clears that memory. Create and
 * Save carry the two limits in the same order, after the base element's own data.
 */
#include "app/elements/pdaui_engine_element_auto_fit_label.h"

#include <string>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeAutoFitLabel() { return new TPDAUIEngineElementAutoFitLabel; }

// The factory's row of auto-fit labels.
bool const kRegistered = [] {
  // Runs while kRegistered is initialised; the name must equal the tag set in the constructor, by
  // which Clone finds the factory.
  TPDAUIEngine::RegisterElementClass("autofitlabel", &MakeAutoFitLabel);
  return true;
}();

}  // namespace

TPDAUIEngineElementAutoFitLabel::TPDAUIEngineElementAutoFitLabel() : minimumFontSize(12), maximumFontSize(999) {
  (void)kRegistered;
  tag = "autofitlabel";
  align = kCenter;
  pack = kCenter;
}

TPDAUIEngineElementAutoFitLabel::~TPDAUIEngineElementAutoFitLabel() = default;

bool TPDAUIEngineElementAutoFitLabel::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                             TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // Comes first because it attaches the engine that SkinScale needs.
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    // Stored limits are already scaled, so they are not scaled again. A failed read skips those
    // after it.
    ok = ok && ReadInt(*stream, minimumFontSize) && ReadInt(*stream, maximumFontSize);
  } else if (node != nullptr) {
    minimumFontSize = node->GetAttributeInt("minimumFontSize", minimumFontSize, s, 0);
    maximumFontSize = node->GetAttributeInt("maximumFontSize", maximumFontSize, s, 0);
  } else {
    // With no source the defaults are scaled here: at scale 1.5 the minimum of 12 becomes 18.
    minimumFontSize = Truncated(static_cast<float>(minimumFontSize) * s);
    maximumFontSize = Truncated(static_cast<float>(maximumFontSize) * s);
  }
  return ok;
}

void TPDAUIEngineElementAutoFitLabel::SetBounds(int l, int t, int w, int h) {
  TPDAUIEngineElement::SetBounds(l, t, w, h);
  fittedText = "";
}

void TPDAUIEngineElementAutoFitLabel::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  backgrounds[kNormal].Draw(dc, outer);
  borders[kNormal].Draw(dc, outer);
  TRectIG content = Content(*this, outer);
  std::string const text = label.c_str();
  if (text.empty() || text == "--" || engine == nullptr) return;
  int flags = 0;
  // A carriage return in the text overrides align and pack.
  if (text.find('\r') != std::string::npos) {
    flags = 0x11;
  } else {
    if (align == kCenter) flags |= 0x01;
    if (align == kEnd) flags |= 0x02;
    flags |= pack == kCenter ? 0x24 : (pack == kEnd ? 0x28 : 0x20);
  }
  if (std::string(fittedText.c_str()) != text) {
    int size = engine->FitFontSize(font, label, content, flags);
    // The maximum is applied last and wins if the limits cross: a fit of 8 with limits 12 and 10
    // gives 10.
    if (size < minimumFontSize) size = minimumFontSize;
    if (size > maximumFontSize) size = maximumFontSize;
    font.size = size;
    font.CreateStockFont(nullptr);
    fittedText = label;
  }
  engine->AdjustFontSize(font);
  engine->DrawText(dc, font, foregrounds[kNormal], nullptr, label, content, flags, -1);
}

void TPDAUIEngineElementAutoFitLabel::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* a = dynamic_cast<TPDAUIEngineElementAutoFitLabel const*>(&from);
  if (a == nullptr) return;
  minimumFontSize = a->minimumFontSize;
  maximumFontSize = a->maximumFontSize;
}

void TPDAUIEngineElementAutoFitLabel::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << minimumFontSize << maximumFontSize;
}
