#include "app/elements/pdaui_engine_element_track_bar.h"

#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/color_ig.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

// A drag counts while the finger stays this close to the press row.
constexpr int kRowTolerance = 5;

TPDAUIEngineElement* MakeTrackBar() { return new TPDAUIEngineElementTrackBar; }

// The factory's row of track bars.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("trackbar", &MakeTrackBar);
  return true;
}();

}  // namespace

TPDAUIEngineElementTrackBar::TPDAUIEngineElementTrackBar()
    : value(0),
      minimumValue(0),
      maximumValue(100),
      smallStep(10),
      showValueAsText(false),
      showBackgroundPressedAsProgress(false),
      pressY(0) {
  (void)kRegistered;
  tag = "trackbar";
  borders[kNormal].width = 0;
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
  foregrounds[kNormal] = TColoresIG::F_LtBlue();
  // At scale 1: Create sets them from the skin's scale.
  minimumHeight = minimumWidth = 16;
  padding.left = padding.top = padding.right = padding.bottom = 0;
}

TPDAUIEngineElementTrackBar::~TPDAUIEngineElementTrackBar() = default;

bool TPDAUIEngineElementTrackBar::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  minimumHeight = minimumWidth = Truncated(16.0f * SkinScale(e));
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && ReadInt(*stream, value) && ReadInt(*stream, minimumValue) && ReadInt(*stream, maximumValue) &&
         ReadInt(*stream, smallStep) && ReadBool(*stream, showValueAsText) &&
         ReadBool(*stream, showBackgroundPressedAsProgress);
  } else if (node != nullptr) {
    value = node->GetAttributeInt("value", value, 1.0f, 0);
    minimumValue = node->GetAttributeInt("minimumValue", minimumValue, 1.0f, 0);
    maximumValue = node->GetAttributeInt("maximumValue", maximumValue, 1.0f, 0);
    smallStep = node->GetAttributeInt("smallStep", smallStep, 1.0f, 0);
    showValueAsText = node->GetAttributeBool("showValueAsText", showValueAsText, 0);
    showBackgroundPressedAsProgress =
        node->GetAttributeBool("showBackgroundPressedAsProgress", showBackgroundPressedAsProgress, 0);
  }
  return ok;
}

void TPDAUIEngineElementTrackBar::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << value << minimumValue << maximumValue << smallStep << showValueAsText << showBackgroundPressedAsProgress;
}

void TPDAUIEngineElementTrackBar::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* t = dynamic_cast<TPDAUIEngineElementTrackBar const*>(&from);
  if (t == nullptr) return;
  value = t->value;
  minimumValue = t->minimumValue;
  maximumValue = t->maximumValue;
  smallStep = t->smallStep;
  showValueAsText = t->showValueAsText;
  showBackgroundPressedAsProgress = t->showBackgroundPressedAsProgress;
}

float TPDAUIEngineElementTrackBar::ThumbWidth() const {
  return image != nullptr ? static_cast<float>(image->Width()) * SkinScale(engine) : 0.0f;
}

float TPDAUIEngineElementTrackBar::ThumbHeight() const {
  return image != nullptr ? static_cast<float>(std::abs(image->AHeight())) * SkinScale(engine) : 0.0f;
}

int TPDAUIEngineElementTrackBar::Clamped(int64_t v) const {
  if (v > maximumValue) v = maximumValue;
  if (v < minimumValue) v = minimumValue;
  return static_cast<int>(v);
}

int TPDAUIEngineElementTrackBar::ThumbOffset(int usable) const {
  int64_t const range = int64_t{maximumValue} - minimumValue;
  if (range <= 0 || usable <= 0) return 0;
  return Clamp((int64_t{Clamped(value)} - minimumValue) * usable / range);
}

int TPDAUIEngineElementTrackBar::ValueAt(int x) const {
  int64_t const range = int64_t{maximumValue} - minimumValue;
  int64_t const content = int64_t{width} - 2 * int64_t{borders[kNormal].width} - padding.left - padding.right;
  int64_t const usable = static_cast<int64_t>(static_cast<float>(content) - ThumbWidth());
  if (range <= 0 || usable <= 0) return minimumValue;
  int64_t const along = int64_t{x} - borders[kNormal].width - padding.left;
  return Clamped(minimumValue + along * range / usable);
}

bool TPDAUIEngineElementTrackBar::OnPressRow(int y) const {
  return std::abs(int64_t{pressY} - y) < kRowTolerance;
}

int TPDAUIEngineElementTrackBar::GetPreferredHeight(int w) {
  TDibIG const* back = backgrounds[kNormal].image;
  float const s = SkinScale(engine);
  int64_t h;
  if (back != nullptr) {
    h = Truncated(static_cast<float>(std::abs(back->AHeight())) * s + 2.0f * static_cast<float>(borders[kNormal].width));
    if (h < minimumHeight) h = minimumHeight;
  } else {
    int const tw = engine != nullptr && !label.IsEmpty() ? engine->MeasureText(font, label, w, 0).cx : 0;
    h = int64_t{padding.top} + 2 * int64_t{borders[kNormal].width} + padding.bottom + tw;
    if (h < minimumHeight) h = minimumHeight;
  }
  if (showValueAsText) h += int64_t{font.size} + padding.inner;
  int const r = Clamp(h);
  return r > maximumHeight ? maximumHeight : r;
}

int TPDAUIEngineElementTrackBar::GetPreferredWidth(int /*height*/) {
  TDibIG const* back = backgrounds[kNormal].image;
  float const s = SkinScale(engine);
  int64_t w;
  if (back != nullptr) {
    w = Truncated(static_cast<float>(back->Width()) * s + 2.0f * static_cast<float>(borders[kNormal].width));
  } else {
    int const tw = engine != nullptr && !label.IsEmpty() ? engine->MeasureText(font, label, -1, 0).cx : 0;
    w = int64_t{padding.left} + 2 * int64_t{borders[kNormal].width} + padding.right + tw;
  }
  if (w < minimumWidth) w = minimumWidth;
  int const r = Clamp(w);
  return r > maximumWidth ? maximumWidth : r;
}

void TPDAUIEngineElementTrackBar::Draw(IDC& dc, int x, int y) {
  value = Clamped(value);
  TRectIG outer = Outer(*this, x, y);
  TRectIG content = Content(*this, outer);
  bool const focused = IsFocused();
  bool const horizontal = width > height;
  float const tw = ThumbWidth(), th = ThumbHeight();
  int const usableH = Truncated(static_cast<float>(content.right - content.left) - tw);
  int const usableV = Truncated(static_cast<float>(content.bottom - content.top) - th);
  int const pos = ThumbOffset(horizontal ? usableH : usableV);
  TColorIG const& textColour = focused && enabled ? foregrounds[kFocus] : foregrounds[kNormal];

  if (showValueAsText && image != nullptr && horizontal && engine != nullptr) {
    DString text((std::to_string(value) + " %").c_str());
    int const w = engine->MeasureText(font, text, 100, 0).cx;
    int64_t l = int64_t{content.left} + Truncated(static_cast<float>(pos) - static_cast<float>(w) / 2.0f + tw * 0.5f);
    if (l + w > content.right) l = int64_t{content.right} - w;
    if (l < content.left) l = content.left;
    TRectIG r(Clamp(l), content.top, Clamp(l + w), content.bottom);
    engine->DrawText(dc, font, textColour, nullptr, text, r, 0, -1);
    int64_t const down = int64_t{font.size} + padding.inner;
    content.top = Clamp(content.top + down);
    outer.top = Clamp(outer.top + down);
  }

  int state;
  if (!enabled) {
    state = kDisabled;
  } else if (!pressed || showBackgroundPressedAsProgress) {
    state = focused ? kFocus : (hover ? kHover : kNormal);
  } else {
    state = kPressed;
  }
  DrawLook(dc, *this, state, outer);

  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  TDibIG* fill = backgrounds[kPressed].image;
  int64_t const range = int64_t{maximumValue} - minimumValue;
  if (showBackgroundPressedAsProgress && fill != nullptr && horizontal && range > 0) {
    int64_t const along = int64_t{value} - minimumValue;
    int64_t const p = along * Truncated(static_cast<float>(outer.right - outer.left) - tw) / range;
    int64_t sw = int64_t{fill->Width()} * along / range;
    if (value < 51) sw += Truncated(tw * 0.5f);
    if (sw > fill->Width()) sw = fill->Width();
    if (sw > 0) {
      TRectIG dst(content.left, content.top, Clamp(Truncated(tw * 0.5f + static_cast<float>(p) + static_cast<float>(content.left))),
                  content.bottom);
      dc.StretchDIBits_Transparent(dst, TRectIG(0, 0, Clamp(sw), std::abs(fill->AHeight())), *fill, transparent);
    }
  }

  if (image != nullptr) {
    int const iw = Truncated(tw), ih = Truncated(th);
    TRectIG thumb;
    if (horizontal) {
      int64_t top = content.top;
      int64_t const tall = int64_t{outer.bottom} - outer.top;
      if (tall < ih) top -= (ih - tall) / 2;
      thumb = TRectIG(Clamp(int64_t{content.left} + pos), Clamp(top), Clamp(int64_t{content.left} + pos + iw), Clamp(top + ih));
    } else {
      thumb = TRectIG(content.left, Clamp(int64_t{content.top} + pos), Clamp(int64_t{content.left} + iw),
                      Clamp(int64_t{content.top} + pos + ih));
    }
    dc.StretchDIBits_Transparent(thumb, TRectIG(0, 0, image->Width(), std::abs(image->AHeight())), *image, transparent);
  }
}

void TPDAUIEngineElementTrackBar::OnMouseDown(int x, int y, int button, int a, int b) {
  if (!enabled || button != 0) {
    TPDAUIEngineElement::OnMouseDown(Clamp(int64_t{x} + left), Clamp(int64_t{y} + top), button, a, b);
    return;
  }
  pressed = true;
  pressY = y;
  Invalidate();
}

void TPDAUIEngineElementTrackBar::OnMouseMove(int x, int y, int a, int b, int c, int d) {
  if (!pressed) {
    TPDAUIEngineElement::OnMouseMove(x, y, a, b, c, d);
    return;
  }
  if (OnPressRow(y)) {
    value = ValueAt(x);
    RaiseCommand(onCommand.c_str(), 0, 0, true);
  }
  Invalidate();
}

void TPDAUIEngineElementTrackBar::OnMouseUp(int x, int y, int button, bool& handled) {
  if (pressed && enabled && button == 0) {
    handled = true;
    pressed = false;
    if (OnPressRow(y)) RaiseCommand(onCommand.c_str(), 0, 0, true);
    Invalidate();
    return;
  }
  pressed = false;
  // A disabled bar does not act.
  if (enabled) RaiseCommand(onCommand.c_str(), 0, 0, true);
  (void)x;
}

void TPDAUIEngineElementTrackBar::OnKeyDown(int key, bool& handled) {
  if (!enabled || (key != VK_LEFT && key != VK_RIGHT)) return;
  int64_t const v = int64_t{Clamped(value)} + (key == VK_LEFT ? -int64_t{smallStep} : int64_t{smallStep});
  value = Clamped(v);
  RaiseCommand(onCommand.c_str(), 0, 0, true);
  Invalidate();
  handled = true;
}
