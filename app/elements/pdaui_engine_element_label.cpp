/*
 * Shows text with an optional icon, and turns a tap or the Return key into a focus change or a
 * command. Create fills the fields from a page stream, from an XML node or, with neither, from the
 * skin scale; Save writes them in the order the stream branch reads. The preferred sizes are
 * measured with the same word-break flag that Draw passes on, so layout and painting agree on
 * wrapping. Static initialisation registers the class under its tag.
 */
#include "app/elements/pdaui_engine_element_label.h"

#include <algorithm>
#include <utility>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeLabel() { return new TPDAUIEngineElementLabel; }

// The factory's row of labels.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("label", &MakeLabel);
  return true;
}();

}  // namespace

TPDAUIEngineElementLabel::TPDAUIEngineElementLabel()
    : wordBreak(false), wordEllipsis(false), wordReverse(false), maxLines(-1) {
  (void)kRegistered;
  tag = "label";
  pack = kCenter;
  align = kAuto;
  // At scale 1: reading a node scales it with every absent size, and Create scales it otherwise.
  padding.inner = 1;
}

TPDAUIEngineElementLabel::~TPDAUIEngineElementLabel() = default;

bool TPDAUIEngineElementLabel::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                      TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    // The reads must keep the order of Save. After the first failure the chain stops, and the
    // remaining fields keep their constructor values.
    ok = ok && ReadBool(*stream, wordBreak) && ReadBool(*stream, wordEllipsis) && ReadBool(*stream, wordReverse) &&
         ReadText(*stream, forId) && ReadInt(*stream, maxLines);
  } else if (node != nullptr) {
    // The current value is passed as the default, so an absent attribute changes nothing.
    wordBreak = node->GetAttributeBool("wordBreak", wordBreak);
    wordEllipsis = node->GetAttributeBool("wordEllipsis", wordEllipsis);
    wordReverse = node->GetAttributeBool("wordReverse", wordReverse);
    Text(*node, "for", -1, forId);
    // The factor 1.0 keeps the skin scale out: this is a number of lines, not a length.
    maxLines = node->GetAttributeInt("maxLines", maxLines, 1.0f, 0);
  } else {
    padding.inner = Truncated(SkinScale(engine));
  }
  // The exchange happens after the reading, so it also applies to a stored page; if a page were
  // stored with its sides exchanged, loading would exchange them back.
  if (RightToLeft(engine) && align == kAuto && !(engine != nullptr && engine->compileSkins)) {
    std::swap(padding.left, padding.right);
  }
  return ok;
}

int TPDAUIEngineElementLabel::GetPreferredHeight(int w) {
  int const flags = wordBreak ? 0x10 : 0;
  // An empty label is measured as "A", so it keeps the height of one line.
  DString const text = label.IsEmpty() ? DString("A") : label;
  int64_t const b = borders[kNormal].width;
  // The width matters only for wrapping: 200 wide with borders of 1 and side paddings of 5 leaves
  // 188 for the text.
  int const measuring = wordBreak ? Clamp(int64_t{w} - 2 * b - padding.left - padding.right) : 1024;
  int64_t h = engine != nullptr ? engine->MeasureText(font, text, measuring, flags).cy : 0;
  // The font size stands for the line height: 2 lines at size 20 cap the text at 40, before
  // paddings and borders are added.
  if (maxLines != -1) h = std::min<int64_t>(h, int64_t{maxLines} * font.size);
  return Clamped(h + padding.top + padding.bottom + 2 * b, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementLabel::GetPreferredWidth(int /*height*/) {
  int const flags = wordBreak ? 0x10 : 0;
  int64_t w = engine != nullptr ? engine->MeasureText(font, label, -1, flags).cx : 0;
  if (image != nullptr) w += int64_t{font.size} + padding.inner;
  w += int64_t{padding.left} + padding.right + 2 * int64_t{borders[kNormal].width};
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementLabel::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG content = Content(*this, outer);
  // Only the focus changes a label's look.
  int const state = IsFocused() ? kFocus : kNormal;
  backgrounds[state].Draw(dc, outer);
  borders[state].Draw(dc, outer);

  int const side = align == kAuto ? (RightToLeft(engine) ? kEnd : kStart) : align;
  if (image != nullptr) {
    // The icon takes a square as high as the content: from left 10, height 30 and inner padding 4
    // it spans 10 to 40 and the text starts at 44. With centre alignment neither branch runs, and
    // the text is drawn over an icon that fills the content.
    int64_t const h = int64_t{content.bottom} - content.top;
    TRectIG icon = content;
    if (side == kStart) {
      icon.right = Clamp(content.left + h);
      content.left = Clamp(content.left + h + padding.inner);
    } else if (side == kEnd) {
      icon.left = Clamp(content.right - h);
      content.right = Clamp(content.right - h - padding.inner);
    }
    icon.Inflate(-1, -1);
    TPDAUIEngineSkinSettings const* settings = Settings(engine);
    dc.StretchDIBits_Transparent(icon, TRectIG(0, 0, image->Width(), image->AHeight()), *image,
                                 settings != nullptr ? &settings->transparentColor : nullptr);
  }

  DString text = label;
  if (font.upperCase) {
    text.A_Mayusculas();
  } else if (font.lowerCase) {
    text.A_Minusculas();
  }
  // Background, border and icon are already drawn, so a label without text still shows as a cell.
  if (text.IsEmpty() || engine == nullptr) return;
  int textAlign = side;
  if (wordReverse) textAlign = side == kStart ? kEnd : (side == kEnd ? kStart : side);
  int flags = 0;
  if (wordBreak) {
    flags = 0x10 | (textAlign == kEnd ? 0x02 : 0);
  } else {
    if (textAlign == kCenter) flags |= 0x01;
    if (textAlign == kEnd) flags |= 0x02;
    // Each pack value carries 0x20, the single-line flag, because DrawText places text vertically
    // only in single-line mode.
    if (pack == kStart) flags |= 0x20;
    if (pack == kCenter) flags |= 0x24;
    if (pack == kEnd) flags |= 0x28;
  }
  if (wordEllipsis) flags |= 0x40000;
  engine->DrawText(dc, font, foregrounds[state], nullptr, text, content, flags, maxLines);
}

void TPDAUIEngineElementLabel::OnMouseDown(int x, int y, int button, int a, int b) {
  TPDAUIEngineElement::OnMouseDown(x, y, button, a, b);
  pressed = true;
}

void TPDAUIEngineElementLabel::OnMouseUp(int x, int y, int button, bool& handled) {
  pressed = false;
  if (enabled && !forId.IsEmpty()) {
    // The "for" element takes precedence; the label's own command is raised only when no such
    // element is found.
    TPDAUIEngineElementPage* p = GetPage();
    TPDAUIEngineElement* target = p != nullptr ? p->FindElement(forId.c_str(), false) : nullptr;
    if (target != nullptr) {
      p->SetFocus(target);
    } else if (!onCommand.IsEmpty()) {
      RaiseCommand(onCommand.c_str(), 0, 0, false);
    }
    return;
  }
  if (enabled && !onCommand.IsEmpty()) {
    // Wherever the release falls.
    RaiseCommand(onCommand.c_str(), 0, 0, false);
    return;
  }
  TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
}

void TPDAUIEngineElementLabel::OnKeyDown(int key, bool& handled) { TPDAUIEngineElement::OnKeyDown(key, handled); }

void TPDAUIEngineElementLabel::OnKeyUp(int key, bool& handled, int a) {
  if (key == VK_RETURN && enabled && !onCommand.IsEmpty()) {
    handled = true;
    RaiseCommand(onCommand.c_str(), 0, 0, false);
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

// The source may be another kind of element; then just the base's part is copied.
void TPDAUIEngineElementLabel::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* l = dynamic_cast<TPDAUIEngineElementLabel const*>(&from);
  if (l == nullptr) return;
  wordBreak = l->wordBreak;
  wordEllipsis = l->wordEllipsis;
  wordReverse = l->wordReverse;
  forId = l->forId;
  maxLines = l->maxLines;
}

void TPDAUIEngineElementLabel::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << wordBreak << wordEllipsis << wordReverse << forId << maxLines;
}
