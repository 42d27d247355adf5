/*
 * Runs a panel that shows a sign post, a plain description or a street name, with a line count the
 * user can step through. Draw calls Update at intervals; Update reads the sign field, then the
 * road field, and hands over to one of the Show methods. These set the state, the visible parts
 * and the default, shown and needed line counts, from which Update derives the more and less
 * buttons and whether the parent must lay out again. OnMouseDown changes only the shown count and
 * lets Update apply it.
 */
#include "app/controls/user_control_map_info_next.h"

#include <algorithm>
#include <string>

#include "app/elements/pdaui_engine_element_label.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/graphics/idc.h"

namespace {
constexpr TEnumCampo kFieldRoadAfter = 308;
constexpr TEnumCampo kFieldSignPost = 318;
constexpr int kSingleLine = 0;
constexpr int kWordBreak = 16;
constexpr int kMostSignPostLines = 999;

// A skin that sets no font size still divides by something.
int LineHeight(int fontSize) { return std::max(fontSize, 1); }

// A null element passes through without a message and leaves the refusal to Create; an element of
// another type shows the error and ends the program.
TPDAUIEngineElementLabel* Label(TPDAUIEngineElement* e, char const* id, TPDAUIEngine* engine) {
  auto* label = dynamic_cast<TPDAUIEngineElementLabel*>(e);
  if (e != nullptr && label == nullptr && engine != nullptr) {
    std::string const text = std::string("Element '") + id + "' is not a label.";
    engine->ShowErrorMessage(text.c_str(), "Open userControl");
    engine->Terminate();
  }
  return label;
}
}  // namespace

TUserControlMapInfoNext::TSignPostWrapper::TSignPostWrapper() : lineCount(2) {}

TUserControlMapInfoNext::TSignPostWrapper::~TSignPostWrapper() = default;

// The height follows lineCount and font, both of which ShowSignPost sets, so a change of lines
// reaches the layout only through the Relayout in Update.
int TUserControlMapInfoNext::TSignPostWrapper::GetPreferredHeight(int) { return lineCount * font.size; }

void TUserControlMapInfoNext::TSignPostWrapper::Draw(IDC& dc, int x, int y) {
  if (!visible) return;
  int const px = left + x + borders[kNormal].GetLeftWidth() + padding.left;
  int const py = top + y + borders[kNormal].GetTopWidth() + padding.top;
  // Nothing of a sign longer than the panel's lines lands outside the wrapper.
  TRectIG const clip(left + x, top + y, left + x + width, top + y + height);
  dc.SelectClipRect(clip);
  painter.Pinta(dc, TPointIG(px, py), backgrounds[kNormal].alpha != 0, false, font.size, font.bold ? 1 : 0,
                foregrounds[kNormal], lineCount);
  // As a scrolling box does: the clipping ends with the drawing.
  dc.Fin_SelectClipRgn();
}

TUserControlMapInfoNext::TUserControlMapInfoNext(TTarvikApp* a)
    : TUserControlPattern(a, "usercontrol/usercontrolMapInfoNext") {}

TUserControlMapInfoNext::~TUserControlMapInfoNext() = default;

bool TUserControlMapInfoNext::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (!TUserControlPattern::Create(e, p, up, node, stream)) return false;
  lblTitle = Label(Part("lblTitle"), "lblTitle", e);
  lblDescription = Label(Part("lblDescription"), "lblDescription", e);
  tlbToolBar = Part("tlbToolBar");
  imbMore = Part("imbMore");
  imbLess = Part("imbLess");
  boxMoreLess = Part("boxMoreLess");
  // The other methods use these parts without testing each one, so Create fails unless all six are
  // there.
  if (lblTitle == nullptr || lblDescription == nullptr || tlbToolBar == nullptr || imbMore == nullptr ||
      imbLess == nullptr || boxMoreLess == nullptr)
    return false;
  wrapper = new TSignPostWrapper;
  wrapper->lineCount = 2;
  AddChild(wrapper, nullptr, nullptr);
  // Everything starts hidden; ShowNothing below then brings the title back as an empty line.
  for (TPDAUIEngineElement* c : {static_cast<TPDAUIEngineElement*>(lblTitle),
                                 static_cast<TPDAUIEngineElement*>(lblDescription), tlbToolBar, imbMore, imbLess,
                                 boxMoreLess, static_cast<TPDAUIEngineElement*>(wrapper)})
    c->visible = false;
  boxMoreLess->pack = e != nullptr && e->skinSettings.rightToLeft ? kStart : kEnd;
  // The flag is read here for the background, so it has to be set before Create.
  if (alwaysExpanded) backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
  neededLines = 1;
  ShowNothing();
  return true;
}

void TUserControlMapInfoNext::ShowNothing() {
  state = kNothing;
  lblTitle->visible = true;
  // The description's label is kept, so a sign that returns with the same text finds the painter's
  // layout still valid and is not laid out again.
  lblTitle->label = "";
  lblDescription->visible = false;
  lblDescription->maxLines = -1;
  tlbToolBar->visible = false;
  wrapper->visible = false;
  defaultLines = shownLines = neededLines = 1;
}

void TUserControlMapInfoNext::ShowStreetName(DString const& text) {
  state = kStreetName;
  defaultLines = 1;
  lblTitle->label = text;
  lblDescription->label = text;
  tlbToolBar->visible = false;
  wrapper->visible = false;
  int const room = lblTitle->width - lblTitle->padding.left - lblTitle->padding.right;
  int const measured = engine != nullptr ? engine->MeasureText(lblTitle->font, text, room, kSingleLine).cx : 0;
  // The text must be strictly narrower than the room: in 200 pixels a width of 199 takes one line,
  // 200 needs two. Without an engine the width counts as 0.
  if (measured < room && !alwaysExpanded) {
    lblTitle->visible = true;
    lblDescription->visible = false;
    lblDescription->maxLines = 1;
    shownLines = neededLines = 1;
    return;
  }
  neededLines = 2;
  // shownLines still holds the earlier choice, so a panel that was open stays open for the new
  // name, while a closed one keeps the single-line title and gets the more button from Update.
  if (shownLines > 1 || alwaysExpanded) {
    lblTitle->visible = false;
    lblDescription->visible = true;
    lblDescription->maxLines = 2;
    lblDescription->wordEllipsis = true;
    shownLines = 2;
  } else {
    lblTitle->visible = true;
    lblDescription->visible = false;
    shownLines = 1;
  }
}

void TUserControlMapInfoNext::ShowSignPost(DString const& text, IDC* dc) {
  defaultLines = 2;
  // A leading colon marks a plain description, which goes to the label without the colon; any
  // other text is painted as a sign by the wrapper.
  if (text.c_str()[0] == ':') {
    int const room = lblTitle->width - lblTitle->padding.left - lblTitle->padding.right;
    int const measured = engine != nullptr ? engine->MeasureText(lblTitle->font, text, room, kWordBreak).cy : 0;
    neededLines = measured / LineHeight(font.size);
    // Only on entering the sign post state does the count start at 2. Later refreshes keep what
    // the user chose, cut back if the text needs fewer lines.
    if (state != kSignPost) shownLines = 2;
    if (neededLines < shownLines || alwaysExpanded) shownLines = neededLines;
    lblTitle->visible = false;
    lblDescription->visible = true;
    lblDescription->label = text.c_str() + 1;
    lblDescription->maxLines = shownLines;
    lblDescription->wordEllipsis = true;
    tlbToolBar->visible = false;
    wrapper->visible = false;
  } else {
    int const lineHeight = LineHeight(lblDescription->font.size);
    // Laid out again only for a new text: the sign's picture is the costly part of the panel.
    if (!(text == lblDescription->label) && dc != nullptr) {
      lblDescription->label = text;
      wrapper->painter.NewSignPost(*dc, text.c_str(), nullptr, lblDescription->font.size, lblDescription->font.bold,
                                   lblDescription->foregrounds[kNormal], kMostSignPostLines);
    }
    // Rounded up, so a partly filled line counts: with lines of 16, a sign 33 high gives (33 + 15)
    // / 16 = 3.
    neededLines = (wrapper->painter.Size().cy + lineHeight - 1) / lineHeight;
    if (state != kSignPost) shownLines = 2;
    if (neededLines < 2 || alwaysExpanded) shownLines = neededLines;
    lblTitle->label = lblDescription->label;
    lblTitle->visible = false;
    lblDescription->visible = false;
    tlbToolBar->visible = false;
    wrapper->visible = true;
    wrapper->lineCount = shownLines;
    lblDescription->maxLines = shownLines;
    wrapper->font = lblDescription->font;
    wrapper->foregrounds[kNormal] = lblDescription->foregrounds[kNormal];
  }
  // Set last, because the tests above need the previous state; set earlier, the count would not be
  // put back to 2 for a new sign post.
  state = kSignPost;
}

void TUserControlMapInfoNext::Update(IDC* dc) {
  if (lblTitle == nullptr) return;
  TValCampo sign;
  // Before the route has a next manoeuvre the engine has neither text: the panel is empty, not "--".
  if (ReadField(kFieldSignPost, sign) && EngineHasNone(sign)) sign = TValCampo();
  // The sign post wins: the road name is read only when there is no sign text.
  if (!sign.texto.IsEmpty()) {
    ShowSignPost(sign.texto, dc);
  } else {
    TValCampo road;
    if (ReadField(kFieldRoadAfter, road) && EngineHasNone(road)) road = TValCampo();
    if (!road.texto.IsEmpty()) {
      ShowStreetName(road.texto);
    } else {
      ShowNothing();
    }
  }
  // With 4 lines needed, 2 shown gives the more button and 4 shown the less button. A text that
  // needs one line and shows it gets neither.
  imbMore->visible = shownLines < neededLines && !alwaysExpanded;
  imbLess->visible = shownLines == neededLines && neededLines > 1 && !alwaysExpanded;
  boxMoreLess->visible = imbMore->visible || imbLess->visible;
  // The layout fields remember what the parent was last laid out for; without this test each
  // update would lay it out again.
  if (state == layoutState && shownLines == layoutShownLines && boxMoreLess->visible == layoutMoreLess) return;
  layoutState = state;
  layoutShownLines = shownLines;
  layoutMoreLess = boxMoreLess->visible;
  if (parent != nullptr) parent->Relayout();
}

void TUserControlMapInfoNext::Draw(IDC& dc, int x, int y) {
  if (PanelDue(lastUpdate)) Update(&dc);
  TUserControlPattern::Draw(dc, x, y);
}

void TUserControlMapInfoNext::OnMouseDown(int x, int y, int button, int a, int b) {
  if (button == 0 && enabled && !alwaysExpanded) {
    // With a default of 2 and 4 needed, taps go 2, 4, 1, 2. With a default of 1 and 2 needed they
    // go 1, 2, 1, and a text that fits one line stays at 1.
    if (shownLines == defaultLines) {
      shownLines = neededLines > shownLines ? neededLines : 1;
    } else if (shownLines == neededLines) {
      shownLines = 1;
    } else {
      shownLines = defaultLines;
    }
    Invalidate();
  } else {
    TUserControlPattern::OnMouseDown(x, y, button, a, b);
  }
  // Runs for either branch, so a tap takes effect without waiting for the next periodic update.
  Update(nullptr);
}

int TUserControlMapInfoNext::GetPreferredHeight(int w) { return TUserControlPattern::GetPreferredHeight(w); }
int TUserControlMapInfoNext::GetPreferredWidth(int h) { return TUserControlPattern::GetPreferredWidth(h); }
