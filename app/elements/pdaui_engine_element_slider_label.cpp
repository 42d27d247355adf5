/*
 * Draws a label on one line and, when its text is wider than the room, scrolls it to the end and
 * back. Draw does the work: it measures the text, starts or stops the timer, and steps through
 * four phases by the time elapsed since phaseStart. The timer just asks for redraws, so the phase
 * advances when a drawing pass runs, and the position depends on the time and not on the number of
 * ticks.
 */
#include "app/elements/pdaui_engine_element_slider_label.h"

#include <cstdlib>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeSliderLabel() { return new TPDAUIEngineElementSliderLabel; }

// The factory's row of slider labels.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("sliderlabel", &MakeSliderLabel);
  return true;
}();

}  // namespace

TPDAUIEngineElementSliderLabel::TPDAUIEngineElementSliderLabel()
    : sliderVelocity(2000), phase(kHoldAtStart), phaseStart(0) {
  (void)kRegistered;
  tag = "sliderlabel";
  timerInterval = 50;
  wordBreak = false;
  wordEllipsis = false;
}

TPDAUIEngineElementSliderLabel::~TPDAUIEngineElementSliderLabel() = default;

bool TPDAUIEngineElementSliderLabel::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementLabel::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadInt(*stream, sliderVelocity);
  } else if (node != nullptr) {
    DString text;
    Text(*node, "sliderVelocity", -1, text);
    int v = sliderVelocity;
    char* end = nullptr;
    long const read = std::strtol(text.c_str(), &end, 10);
    // An empty text also ends at the terminator, so it needs its own check, or it would be read as
    // 0 and replace the default.
    if (!text.IsEmpty() && *end == '\0' && read <= INT_MAX && read >= INT_MIN) v = static_cast<int>(read);
    sliderVelocity = Truncated(static_cast<float>(v) * SkinScale(engine));
  }
  return ok;
}

void TPDAUIEngineElementSliderLabel::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG area = Content(*this, outer);
  int const state = IsFocused() ? kFocus : kNormal;
  DrawLook(dc, *this, state, outer);
  if (image != nullptr) {
    // The image gets a square as high as the content, less one pixel on each side. The text's area
    // then begins after the square and the inner padding.
    int64_t const side = int64_t{area.bottom} - area.top;
    TRectIG icon(area.left, area.top, Clamp(area.left + side), area.bottom);
    icon.Inflate(-1, -1);
    TPDAUIEngineSkinSettings const* settings = Settings(engine);
    dc.StretchDIBits_Transparent(icon, TRectIG(0, 0, image->Width(), image->AHeight()), *image,
                                 settings != nullptr ? &settings->transparentColor : nullptr);
    area.left = Clamp(int64_t{area.left} + side + padding.inner);
  }
  int64_t const textWidth = engine != nullptr ? engine->MeasureText(font, label, 1024, 0).cx : 0;
  // Within an int, so that the scroll's products stay inside 64 bits.
  int64_t const overflow = Clamp(textWidth - (int64_t{area.right} - area.left));
  int64_t shift = 0;
  // A duration below 1 would divide by nothing: such a label rests at its start.
  if (overflow <= 0 || sliderVelocity < 1) {
    if (timerRunning) StopTimer();
  } else {
    // The timer is started here because the overflow is known only after measuring; a text or
    // width that changes later is picked up by the next drawing pass.
    if (timerInterval != 0 && !timerRunning) StartTimer();
    // The first scroll counts from the timer's start; later phases count from the drawing pass
    // that began them.
    if (phaseStart == 0) phaseStart = timerStart;
    uint32_t const now = engine != nullptr ? engine->lastDrawTime : 0;
    // Unsigned subtraction keeps the elapsed time right when the tick counter wraps.
    int64_t const elapsed = static_cast<uint32_t>(now - phaseStart);
    int64_t const duration = sliderVelocity;
    switch (phase) {
      case kScrollToEnd:
        if (elapsed > duration) {
          phase = kHoldAtEnd;
          phaseStart = now;
          shift = overflow;
        } else {
          // For a text of 300 in a room of 200 the overflow is 100. With a duration of 2000, 500
          // ms into the phase give a shift of 25.
          shift = elapsed * overflow / duration;
        }
        break;
      case kHoldAtEnd:
        shift = overflow;
        // Each rest lasts half a scroll: at 2000 the label rests 1000 ms, scrolls 2000, rests 1000
        // and scrolls back 2000.
        if (elapsed > duration / 2) {
          phase = kScrollBack;
          phaseStart = now;
        }
        break;
      case kScrollBack:
        if (elapsed > duration) {
          phase = kHoldAtStart;
          phaseStart = now;
          shift = 0;
        } else {
          // The mirror of the scroll out: with an overflow of 100, 500 of 2000 ms leave a shift of
          // 75.
          shift = overflow - elapsed * overflow / duration;
        }
        break;
      default:
        shift = 0;
        if (elapsed > duration / 2) {
          phase = kScrollToEnd;
          phaseStart = now;
        }
        break;
    }
  }
  shift_ = Clamp(shift);
  if (label.IsEmpty() || engine == nullptr) return;
  dc.SelectClipRect(area);
  TRectIG moved = area;
  // Only the left edge moves, so the rectangle grows by the shift while the clip stays on the
  // unmoved area. An area starting at 10 with a shift of 25 draws its text from -15, and the first
  // 25 pixels are cut off.
  moved.left = Clamp(int64_t{area.left} - shift);
  int const flags = 0x24 | (wordEllipsis ? 0x40000 : 0);
  engine->DrawText(dc, font, foregrounds[state], nullptr, label, moved, flags, -1);
  dc.Fin_SelectClipRgn();
}

void TPDAUIEngineElementSliderLabel::OnTimer(uint32_t, uint32_t) {
  if (visible) {
    Invalidate();
  } else {
    // The next Draw of the label starts the timer again if the text still overflows.
    StopTimer();
  }
}

void TPDAUIEngineElementSliderLabel::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementLabel::CopyFrom(from);
  auto const* l = dynamic_cast<TPDAUIEngineElementSliderLabel const*>(&from);
  if (l != nullptr) sliderVelocity = l->sliderVelocity;
}

void TPDAUIEngineElementSliderLabel::Save(TFicheroZKV& f) {
  TPDAUIEngineElementLabel::Save(f);
  f << sliderVelocity;
}
