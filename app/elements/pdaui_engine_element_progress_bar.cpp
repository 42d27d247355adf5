/*
 * Turns a number into a partly filled bar or into one card picked from an image strip, and
 * registers the element under its tag. Create takes the fields from a saved record or from a node,
 * and Save writes them in the order in which Create reads them back. Draw brings the value into
 * range, works out its share of the content rectangle, and fills that share with the foreground
 * colour or with a piece of the image. OnTimer moves the value and asks for a redraw, so the
 * change shows at the next Draw.
 */
#include "app/elements/pdaui_engine_element_progress_bar.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeProgressBar() { return new TPDAUIEngineElementProgressBar; }

// The factory's row of progress bars.
bool const kRegistered = [] {
  // Runs while the program's static objects are initialised. The word is the same as the tag the
  // constructor sets.
  TPDAUIEngine::RegisterElementClass("progressbar", &MakeProgressBar);
  return true;
}();

// a × b / c toward zero, in 64 bits; c is never 0 here.
int64_t Part(int64_t a, int64_t b, int64_t c) { return a * b / c; }

}  // namespace

// The position of a word is the Direction value it stands for, so this list and the enum must keep
// the same order. The value itself goes into saved records, so reordering would also change what
// existing records mean.
char const* const TPDAUIEngineElementProgressBar::kDirectionWords[kNumDirections] = {
    "LeftToRight", "RightToLeft", "TopToBottom", "BottomToTop", "ImageCards"};

// These values also serve as the defaults in Create, which hands each field's current value to the
// node as the answer for an absent attribute.
TPDAUIEngineElementProgressBar::TPDAUIEngineElementProgressBar()
    : value(0),
      minimumValue(0),
      maximumValue(100),
      direction(kLeftToRight),
      increment(5),
      imageCardsCount(5),
      imageScale(0.0f) {
  (void)kRegistered;
  tag = "progressbar";
  borders[kNormal].width = 0;
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
  foregrounds[kNormal] = TColoresIG::F_LtBlue();
  // At scale 1: reading a node or a record scales them, and Create scales them otherwise.
  minimumHeight = minimumWidth = 16;
  padding.left = padding.top = padding.right = padding.bottom = 0;
}

TPDAUIEngineElementProgressBar::~TPDAUIEngineElementProgressBar() = default;

bool TPDAUIEngineElementProgressBar::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // The base goes first because its part comes before the bar's own fields in the record, as Save
  // writes them.
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    // The chain stops at the first failed read, so the fields after it keep their earlier values
    // and Create answers false.
    ok = ok && ReadInt(*stream, value) && ReadInt(*stream, minimumValue) && ReadInt(*stream, maximumValue) &&
         ReadInt(*stream, direction) && ReadInt(*stream, increment) && ReadInt(*stream, imageCardsCount) &&
         ReadFloat(*stream, imageScale);
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    value = node->GetAttributeInt("value", value, 1.0f, v);
    minimumValue = node->GetAttributeInt("minimumValue", minimumValue, 1.0f, v);
    maximumValue = node->GetAttributeInt("maximumValue", maximumValue, 1.0f, v);
    increment = node->GetAttributeInt("increment", increment, 1.0f, v);
    imageCardsCount = node->GetAttributeInt("imageCardsCount", imageCardsCount, 1.0f, v);
    DString text;
    Text(*node, "direction", v, text);
    // The comparison is exact, including case. An absent or unknown word leaves the direction as
    // it was, left to right for a new bar.
    for (int d = 0; d < kNumDirections; ++d) {
      if (std::string(text.c_str()) == kDirectionWords[d]) direction = d;
    }
    imageScale = node->GetAttributeFloat("imageScale", imageScale, v);
  } else {
    // A bar built in code has no node or record to scale its sizes, so it is done here: at a skin
    // scale of 1.5 both minimums become 24.
    minimumHeight = minimumWidth = Truncated(16.0f * s);
  }
  // Above this skin scale an explicit image scale is dropped, and ImageScale then answers the skin
  // scale. It has to come after the reading, which would otherwise put the value back.
  if (s > 1.9f) imageScale = 0.0f;
  return ok;
}

float TPDAUIEngineElementProgressBar::ImageScale() const { return imageScale > 0.1f ? imageScale : SkinScale(engine); }

// Cards ask for no height of their own, so the height limits decide. An image counts its scaled
// height and both borders but no padding, while a label counts padding as well. With text 12 high,
// paddings of 2 and a border of 1, the sum is 12 + 4 + 2 = 18.
int TPDAUIEngineElementProgressBar::GetPreferredHeight(int w) {
  int64_t const b = borders[kNormal].width;
  int64_t h = 0;
  if (direction == kImageCards) {
    h = 0;
  } else if (image != nullptr) {
    h = Truncated(static_cast<float>(image->AHeight()) * ImageScale() + 2.0f * static_cast<float>(b));
  } else {
    int64_t const text = engine != nullptr ? engine->MeasureText(font, label, w, 0).cy : 0;
    h = text + padding.top + padding.bottom + 2 * b;
  }
  return Clamped(h, minimumHeight, maximumHeight);
}

// Follows the same three cases as GetPreferredHeight, with the label measured at -1 instead of a
// given width.
int TPDAUIEngineElementProgressBar::GetPreferredWidth(int /*height*/) {
  int64_t const b = borders[kNormal].width;
  int64_t w = 0;
  if (direction == kImageCards) {
    w = 0;
  } else if (image != nullptr) {
    w = Truncated(static_cast<float>(image->Width()) * ImageScale() + 2.0f * static_cast<float>(b));
  } else {
    int64_t const text = engine != nullptr ? engine->MeasureText(font, label, -1, 0).cx : 0;
    w = text + padding.left + padding.right + 2 * b;
  }
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementProgressBar::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  int const state = IsFocused() ? kFocus : kNormal;
  DrawLook(dc, *this, state, outer);
  // The maximum is applied first and the minimum last, so the minimum wins if the two are crossed:
  // value 5 with minimum 10 and maximum 3 gives 10.
  value = std::max(std::min(value, maximumValue), minimumValue);
  TRectIG const c = Content(*this, outer);
  int64_t const w = int64_t{c.right} - c.left;
  int64_t const h = int64_t{c.bottom} - c.top;
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  // Pen and brush share one colour, so the outline belongs to the fill. An empty rectangle is
  // skipped, so a value of 0 leaves no line behind.
  auto paint = [&](TRectIG const& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    dc.SetBrush(foregrounds[state], 0);
    dc.SetPen(foregrounds[state], 1, 0);
    dc.Rectangle(r);
  };
  // Dereferences the image without a test, so callers must have checked that there is one.
  auto stretch = [&](TRectIG const& r, TRectIG const& source) {
    if (r.right <= r.left || r.bottom <= r.top || source.right <= source.left || source.bottom <= source.top) return;
    dc.StretchDIBits_Transparent(r, source, *image, transparent);
  };
  if (direction == kImageCards) {
    // Fewer than one card has none to show; more than 100 cards would make each card's share 0.
    if (imageCardsCount < 1) return;
    // Each card covers an equal part of 0..100. With 5 cards a part is 20, so value 45 shows card
    // 2, and value 100 gives 5, which the next line limits to the last card, 4.
    int64_t card = imageCardsCount > 100 ? value : value / (100 / imageCardsCount);
    card = std::max<int64_t>(0, std::min<int64_t>(card, imageCardsCount - 1));
    if (image == nullptr) {
      paint(c);
      return;
    }
    float const s = ImageScale();
    auto t = [](double v) { return Truncated(static_cast<float>(v)); };
    // The source is measured in image pixels, hence the division by the scale. With content 32
    // wide at scale 2 a card is 16 image pixels wide, and card 2 is cut from 32 to 48.
    stretch(c, TRectIG(t(static_cast<double>(card * w) / s), 0, t(static_cast<double>((card + 1) * w) / s),
                       t(static_cast<double>(h) / s)));
    return;
  }
  // A maximum of 0 or less leaves no proportion to fill.
  if (maximumValue <= 0) return;
  int const iw = image != nullptr ? image->Width() : 0;
  int const ih = image != nullptr ? image->AHeight() : 0;
  switch (direction) {
    case kLeftToRight:
    case kRightToLeft: {
      // The share is taken twice, once of the content for the target and once of the image for the
      // source, so the image is revealed rather than squeezed. At 30 of 100, content 200 wide
      // fills 60 pixels from the first 15 columns of an image 50 wide.
      int64_t const f = std::max<int64_t>(0, Part(w, value, maximumValue));
      int64_t const k = std::max<int64_t>(0, Part(iw, value, maximumValue));
      TRectIG const filled = direction == kLeftToRight ? TRectIG(c.left, c.top, Clamp(c.left + f), c.bottom)
                                                       : TRectIG(Clamp(c.right - f), c.top, c.right, c.bottom);
      if (image == nullptr) {
        paint(filled);
      } else if (direction == kLeftToRight) {
        stretch(filled, TRectIG(0, 0, Clamp(k), ih));
      } else {
        // The bar grows from the right edge, so the source is the right end of the image: with 15
        // of 50 columns shown it runs from 35 to 50.
        stretch(filled, TRectIG(Clamp(std::max<int64_t>(0, iw - k)), 0, iw, ih));
      }
      return;
    }
    case kBottomToTop:
    case kTopToBottom: {
      int64_t f = std::max<int64_t>(0, Part(h, value, maximumValue));
      // The filled height moves in steps of increment pixels, rounded down: 37 pixels with an
      // increment of 5 become 35. An increment of 0 skips this, since it would divide by zero.
      if (increment != 0) f = f / increment * increment;
      int64_t const k = std::max<int64_t>(0, Part(ih, value, maximumValue));
      if (direction == kBottomToTop) {
        // One pixel left of the content, as the skins' bar images are drawn for.
        TRectIG const filled(Clamp(int64_t{c.left} - 1), Clamp(c.bottom - f), Clamp(int64_t{c.right} - 1), c.bottom);
        if (image == nullptr) {
          paint(filled);
        } else {
          // Growing upward shows the bottom part of the image, so its lower edge stays at the
          // bottom of the bar.
          stretch(filled, TRectIG(0, Clamp(ih - k), iw, ih));
        }
      } else {
        TRectIG const filled(c.left, c.top, c.right, Clamp(c.top + f));
        if (image == nullptr) {
          paint(filled);
        } else {
          stretch(filled, TRectIG(0, 0, iw, Clamp(k)));
        }
      }
      return;
    }
    default:
      return;
  }
}

void TPDAUIEngineElementProgressBar::OnTimer(uint32_t, uint32_t) {
  // Wrapping at the maximum rather than at a fixed 100 keeps a smaller range cycling.
  int64_t const next = int64_t{value} + increment;
  // The maximum itself is still shown: with 0..100 and an increment of 5, 95 goes to 100 and the
  // tick after that returns to 0. If the minimum is above 0, the next Draw lifts that 0 to it. The
  // sum is made in 64 bits so that it cannot overflow before the comparison.
  value = next > maximumValue ? 0 : Clamp(next);
  Invalidate();
}

void TPDAUIEngineElementProgressBar::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  // A source of another class gives only what the base copies, and the bar's own fields stay as
  // they are.
  auto const* b = dynamic_cast<TPDAUIEngineElementProgressBar const*>(&from);
  if (b == nullptr) return;
  value = b->value;
  minimumValue = b->minimumValue;
  maximumValue = b->maximumValue;
  direction = b->direction;
  increment = b->increment;
  imageCardsCount = b->imageCardsCount;
  imageScale = b->imageScale;
}

void TPDAUIEngineElementProgressBar::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  // The order and types must match the reads in Create, because the record carries no field names
  // here.
  f << value << minimumValue << maximumValue << direction << increment << imageCardsCount << imageScale;
}
