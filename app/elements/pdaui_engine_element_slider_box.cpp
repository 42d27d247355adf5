/*
 * Shows one child at a time and slides from the old child to the new one. ShowNext, ShowPrevious
 * and SetCurrentIndex note the old child in previousIndex, put the new one in cardIndex and start
 * the timer. Each tick asks for a redraw, and Draw works out both positions from the time elapsed
 * since the timer's start. When the way left reaches 0, Draw ends the slide itself through
 * StopAnimation, which sets previousIndex to -1, and from then on the card child is drawn alone.
 */
#include "app/elements/pdaui_engine_element_slider_box.h"

#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"

namespace {

TPDAUIEngineElement* MakeSliderBox() { return new TPDAUIEngineElementSliderBox; }

// The factory's row of slider boxes.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("sliderbox", &MakeSliderBox);
  return true;
}();

// A whole decimal integer (sign allowed), nothing else.
bool WholeNumber(char const* text, int& value) {
  // On failure the value is left alone, so a caller puts its default there first. "250" passes,
  // while "250px" and an empty text are refused.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  long const v = std::strtol(text, &end, 10);
  if (*end != '\0' || v > INT_MAX || v < INT_MIN) return false;
  value = static_cast<int>(v);
  return true;
}

int Add(int a, int64_t b) { return widget_fields::Clamp(int64_t{a} + b); }

}  // namespace

char const* const TPDAUIEngineElementSliderBox::kKindWords[kNumKinds] = {
    "None", "Horizontal", "HorizontalInverted", "Vertical", "VerticalInverted", "Fade"};

TPDAUIEngineElementSliderBox::TPDAUIEngineElementSliderBox()
    : previousIndex(0), sliderVelocity(500), sliderKind(kHorizontal), backwards(false) {
  (void)kRegistered;
  tag = "sliderbox";
  timerInterval = 50;
}

TPDAUIEngineElementSliderBox::~TPDAUIEngineElementSliderBox() = default;

bool TPDAUIEngineElementSliderBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                          TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    // The order is the one Save writes, kind before velocity, and a failed read skips those after
    // it.
    ok = ok && widget_fields::ReadInt(*stream, sliderKind) && widget_fields::ReadInt(*stream, sliderVelocity);
  } else if (node != nullptr) {
    DString text;
    widget_fields::Text(*node, "sliderKind", -1, text);
    // The match is exact, case included. A word that fits none leaves the kind as it was,
    // horizontal for a new box.
    for (int k = 0; k < kNumKinds; ++k) {
      if (std::string(text.c_str()) == kKindWords[k]) sliderKind = k;
    }
    DString velocity;
    widget_fields::Text(*node, "sliderVelocity", -1, velocity);
    int v = sliderVelocity;
    // A missing or malformed number keeps the default in v, which is then scaled like a given one:
    // 500 becomes 1000 at scale 2.
    WholeNumber(velocity.c_str(), v);
    sliderVelocity = widget_fields::Truncated(static_cast<float>(v) * widget_fields::SkinScale(engine));
  }
  // Runs after the box's own Create and after the kind is known, so the kind decides the layout
  // whatever the box had read.
  UseKindLayout();
  return ok;
}

void TPDAUIEngineElementSliderBox::UseKindLayout() {
  layout = sliderKind == kHorizontal || sliderKind == kHorizontalInverted ? kCardHorizontal : kCardVertical;
}

void TPDAUIEngineElementSliderBox::SetBounds(int l, int t, int w, int h) { TPDAUIEngineElementBox::SetBounds(l, t, w, h); }

void TPDAUIEngineElementSliderBox::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = widget_fields::Outer(*this, x, y);
  widget_fields::DrawLook(dc, *this, GetState(), outer);
  int const n = static_cast<int>(children.size());
  if (n == 0) {
    if (timerRunning || previousIndex != -1) StopAnimation();
    return;
  }
  int const cx = Add(x, left), cy = Add(y, top);
  // No change is pending: the card child is drawn at its place, and an index outside the children
  // shows nothing.
  if (previousIndex == -1) {
    if (cardIndex >= 0 && cardIndex < n) {
      if (children[static_cast<size_t>(cardIndex)]->visible) children[static_cast<size_t>(cardIndex)]->Draw(dc, cx, cy);
    } else if (timerRunning) {
      StopAnimation();
    }
    return;
  }
  // A negative velocity would widen the gap for ever: it shows the change at once, as 0 does.
  if (sliderVelocity <= 0) {
    if (cardIndex == -1) cardIndex = n - 1;
    if (cardIndex >= 0 && cardIndex < n && children[static_cast<size_t>(cardIndex)]->visible)
      children[static_cast<size_t>(cardIndex)]->Draw(dc, cx, cy);
    StopAnimation();
    return;
  }
  // Kind None, or a stored number outside the list, has no slide. The pending change is dropped
  // and no child is drawn in this pass; the redraw asked for shows the new child by the branch
  // above.
  if (sliderKind < kHorizontal || sliderKind > kFade) {
    StopAnimation();
    Invalidate();
    return;
  }
  uint32_t const now = engine != nullptr ? engine->lastDrawTime : 0;
  // The unsigned difference stays right when the tick counter wraps past zero. A start of 0 counts
  // as no time elapsed.
  int64_t const elapsed = timerStart == 0 ? 0 : static_cast<int64_t>(static_cast<uint32_t>(now - timerStart));
  if (cardIndex < 0 || cardIndex >= n || previousIndex < 0 || previousIndex >= n) {
    StopAnimation();
    return;
  }
  TRectIG const content = widget_fields::Content(*this, outer);
  int64_t const e = int64_t{content.right} - content.left;
  int64_t const d = int64_t{content.bottom} - content.top;
  bool const across = sliderKind == kHorizontal || sliderKind == kHorizontalInverted;
  // Velocity is in pixels per second and elapsed in milliseconds, hence the 1000. In a content 300
  // wide, at velocity 500 after 200 ms, 300 - 100 = 200 pixels remain.
  int64_t remaining = (across ? e : d) - int64_t{sliderVelocity} * elapsed / 1000;
  if (remaining < 0) remaining = 0;
  // Whether the incoming child enters from the far side (right or below).
  bool const fromFar = (sliderKind == kHorizontal || sliderKind == kVertical) ? !backwards : backwards;
  int64_t const extent = across ? e : d;
  // The two shifts differ by exactly the extent, so the children stay edge to edge. With 200 of
  // 300 remaining and the entry from the far side, the old child stands at -100 and the new one at
  // 200; from the near side they stand at 100 and -200.
  int64_t const pShift = fromFar ? remaining - extent : extent - remaining;
  int64_t const cShift = fromFar ? remaining : -remaining;
  // Both children reach past the box during a slide, so the clip keeps them from painting over its
  // neighbours. It has to be ended before Draw returns from this branch.
  dc.SelectClipRect(outer);
  TPDAUIEngineElement* p = children[static_cast<size_t>(previousIndex)];
  TPDAUIEngineElement* c = children[static_cast<size_t>(cardIndex)];
  if (across) {
    p->Draw(dc, Add(cx, pShift), cy);
    c->Draw(dc, Add(cx, cShift), cy);
  } else {
    p->Draw(dc, cx, Add(cy, pShift));
    c->Draw(dc, cx, Add(cy, cShift));
  }
  dc.Fin_SelectClipRgn();
  // The last frame is drawn with the new child at shift 0 before the slide ends; the further
  // redraw then goes through the branch without a pending change.
  if (remaining == 0) {
    StopAnimation();
    Invalidate();
  }
}

TPDAUIEngineElement* TPDAUIEngineElementSliderBox::HitTest(int x, int y) {
  if (!RectContains(TRectIG(left, top, Add(left, width), Add(top, height)), x, y)) return nullptr;
  if (cardIndex < 0 || cardIndex >= static_cast<int>(children.size())) return nullptr;
  TPDAUIEngineElement* c = children[static_cast<size_t>(cardIndex)];
  if (!c->visible) return nullptr;
  // The child is asked in coordinates relative to this box: with left 10, a point at x 25 is
  // passed on as 15.
  return c->HitTest(Add(x, -int64_t{left}), Add(y, -int64_t{top}));
}

void TPDAUIEngineElementSliderBox::OnTimer(uint32_t, uint32_t) {
  if (!visible) StopAnimation();
  Invalidate();
}

void TPDAUIEngineElementSliderBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementBox::CopyFrom(from);
  auto const* s = dynamic_cast<TPDAUIEngineElementSliderBox const*>(&from);
  if (s == nullptr) return;
  sliderKind = s->sliderKind;
  sliderVelocity = s->sliderVelocity;
}

void TPDAUIEngineElementSliderBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  f << sliderKind << sliderVelocity;
}

void TPDAUIEngineElementSliderBox::StartAnimation() { StartTimer(); }

void TPDAUIEngineElementSliderBox::StopAnimation() {
  StopTimer();
  previousIndex = -1;
}

void TPDAUIEngineElementSliderBox::SetCurrentIndex(int index) {
  int const old = cardIndex;
  previousIndex = old;
  cardIndex = index;
  if (index == old) return;
  backwards = false;
  Relayout();
  Invalidate();
  if (sliderKind != kNone && !timerRunning && sliderVelocity >= 1) StartAnimation();
}

void TPDAUIEngineElementSliderBox::ShowNext() {
  int const n = static_cast<int>(children.size());
  if (n == 0) return;
  // An index outside the children becomes -1, and one more step is allowed so that all n children
  // are tried from the first. From a valid index n - 1 steps try the others and never the current
  // child: with three children and index 2, the order is 0, then 1.
  int const from = cardIndex >= 0 && cardIndex < n ? cardIndex : -1;
  for (int step = 1; step < n + (from < 0 ? 1 : 0); ++step) {
    int const i = ((from + step) % n + n) % n;
    TPDAUIEngineElement* c = children[static_cast<size_t>(i)];
    if (!c->visible || !c->HasContent()) continue;
    // With just two visible children, going from the second to the first slides back the way it
    // came, rather than on in the same direction.
    backwards = i == 0 && CountVisibleChildren() == 2;
    Show(i);
    return;
  }
}

void TPDAUIEngineElementSliderBox::ShowPrevious() {
  int const n = static_cast<int>(children.size());
  if (n == 0) return;
  // An index outside the children becomes n, so the search starts at the last child and can reach
  // the first. From index 0 of three the order is 2, then 1.
  int const from = cardIndex >= 0 && cardIndex < n ? cardIndex : n;
  for (int step = 1; step < n + (from >= n ? 1 : 0); ++step) {
    int const i = ((from - step) % n + n) % n;
    TPDAUIEngineElement* c = children[static_cast<size_t>(i)];
    if (!c->visible || !c->HasContent()) continue;
    backwards = true;
    Show(i);
    return;
  }
}

void TPDAUIEngineElementSliderBox::Show(int found) {
  // The old index must be saved before it is overwritten, and the layout must follow the new
  // index, since a card layout places the card index's child.
  previousIndex = cardIndex;
  cardIndex = found;
  Relayout();
  Invalidate();
  // Without a timer, for kind None or a velocity below 1, the next Draw drops the pending change
  // itself.
  if (sliderKind != kNone && !timerRunning && sliderVelocity >= 1) StartAnimation();
}
