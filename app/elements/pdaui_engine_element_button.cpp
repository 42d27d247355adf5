/*
 * Draws, measures and drives a push button with three ways of pressing: plain, toggling and
 * repeating. Create lets the base read first, then takes the button's own fields from a stream or
 * a node, and last turns image names into pictures. The pointer handlers keep the pressed state
 * that Draw shows, and OnTimer raises the command while a repeating button is held. OnMouseDown,
 * OnTimer and OnMouseUp share repeatRaised, which tells the release whether the command has
 * already gone out.
 */
#include "app/elements/pdaui_engine_element_button.h"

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

TPDAUIEngineElement* MakeButton() { return new TPDAUIEngineElementButton; }

// The factory's row of buttons.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("button", &MakeButton);
  return true;
}();

// The image's size times s, centred in the rectangle, drawn whole with the skin's transparent colour.
void DrawCentred(IDC& dc, TDibIG& image, float s, TRectIG const& r, TColorIG const* transparent) {
  // The sums are 64-bit and clamped at the end, so far-off rectangles do not overflow. A 40 pixel
  // wide image at scale 1.5 is 60 wide and lands at 20 to 80 in a rectangle from 0 to 100; a wider
  // one overhangs both sides equally.
  int const w = Truncated(static_cast<float>(image.Width()) * s);
  int const h = Truncated(static_cast<float>(image.AHeight()) * s);
  int64_t const l = r.left + (int64_t{r.right} - r.left - w) / 2;
  int64_t const t = r.top + (int64_t{r.bottom} - r.top - h) / 2;
  dc.StretchDIBits_Transparent(TRectIG(Clamp(l), Clamp(t), Clamp(l + w), Clamp(t + h)),
                               TRectIG(0, 0, image.Width(), image.AHeight()), image, transparent);
}

}  // namespace

TPDAUIEngineElementButton::TPDAUIEngineElementButton()
    : imagePressed(nullptr),
      imageFocus(nullptr),
      imageDisabled(nullptr),
      autoPress(false),
      raiseMultipleCommandsWhenPressed(false),
      repeatRaised(false),
      imageScale(0.0f),
      greySource_(nullptr) {
  (void)kRegistered;
  tag = "button";
  isFocusable = true;
  font.bold = true;
  pack = kCenter;
  align = kCenter;
  timerInterval = 50;
  // At scale 1: reading a node scales them with every absent size, and Create scales them otherwise.
  padding.top = padding.bottom = 4;
  padding.left = padding.right = 2;
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
}

TPDAUIEngineElementButton::~TPDAUIEngineElementButton() = default;

bool TPDAUIEngineElementButton::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // Set before the base reads, because setting it afterwards would overwrite a sound named by the
  // node.
  TPDAUIEngineSkinSettings const* settings = Settings(e);
  if (settings != nullptr) onCommandSound = settings->soundButton;
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    // The order must match Save field by field. The first read that fails skips the rest and makes
    // Create answer false.
    ok = ok && ReadText(*stream, imagePressedName) && ReadText(*stream, imageFocusName) &&
         ReadText(*stream, imageDisabledName) && ReadBool(*stream, autoPress) &&
         ReadBool(*stream, raiseMultipleCommandsWhenPressed) && ReadText(*stream, onMultipleCommandEnd) &&
         ReadFloat(*stream, imageScale);
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    Text(*node, "imagePressed", v, imagePressedName);
    Text(*node, "imageFocus", v, imageFocusName);
    Text(*node, "imageDisabled", v, imageDisabledName);
    Text(*node, "onMultipleCommandEnd", v, onMultipleCommandEnd);
    autoPress = node->GetAttributeBool("autoPress", autoPress, v);
    raiseMultipleCommandsWhenPressed =
        node->GetAttributeBool("raiseMultipleCommandsWhenPressed", raiseMultipleCommandsWhenPressed, v);
    imageScale = node->GetAttributeFloat("imageScale", imageScale, v);
  } else {
    // Neither source was given, so the paddings are scaled here: at skin scale 1.5 they become 6
    // and 3. Values set before Create are replaced.
    padding.top = padding.bottom = Truncated(4.0f * s);
    padding.left = padding.right = Truncated(2.0f * s);
  }
  if (s > 1.9f) imageScale = 0.0f;
  LookUpOwnImages();
  return ok;
}

void TPDAUIEngineElementButton::LookUpOwnImages() {
  if (page == nullptr) return;
  struct Named {
    DString const* name;
    TDibIG** image;
  };
  for (Named const& n : {Named{&imagePressedName, &imagePressed}, Named{&imageFocusName, &imageFocus},
                         Named{&imageDisabledName, &imageDisabled}}) {
    if (!n.name->IsEmpty()) *n.image = page->resources.GetImage(n.name->c_str());
  }
}

float TPDAUIEngineElementButton::ImageScale() const {
  return imageScale > 0.1f ? imageScale : SkinScale(engine);
}

TDibIG* TPDAUIEngineElementButton::GreyImage() {
  if (image == nullptr) return nullptr;
  // The copy is remade when image points elsewhere. It is converted into a local first, so a
  // failed conversion leaves the cache as it was and the next call tries again.
  if (grey_ == nullptr || greySource_ != image) {
    auto grey = std::make_unique<TDibIG>();
    if (!image->ConvertDIB_Grises(*grey)) return nullptr;
    grey_ = std::move(grey);
    greySource_ = image;
  }
  return grey_.get();
}

int TPDAUIEngineElementButton::GetPreferredHeight(int w) {
  int64_t h = 0;
  TPDAUIEngineBackground const& b = backgrounds[kNormal];
  // The first source present decides alone: background image, image, then text. With a picture the
  // label, border and paddings add no height. A text 20 high with a border of 1 and paddings of 4
  // gives 30, then held within the limits.
  if (b.kind == TPDAUIEngineBackground::kImage && b.image != nullptr) {
    h = Truncated(static_cast<float>(b.image->AHeight()) * SkinScale(engine));
  } else if (image != nullptr) {
    h = Truncated(static_cast<float>(image->AHeight()) * ImageScale());
  } else {
    int const text = engine != nullptr ? engine->MeasureText(font, label, w, 0).cy : 0;
    h = int64_t{text} + 2 * int64_t{borders[kNormal].width} + padding.top + padding.bottom;
  }
  return Clamped(h, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementButton::GetPreferredWidth(int /*height*/) {
  int64_t w = 0;
  TPDAUIEngineBackground const& b = backgrounds[kNormal];
  if (b.kind == TPDAUIEngineBackground::kImage && b.image != nullptr) {
    w = Truncated(static_cast<float>(b.image->Width()) * SkinScale(engine));
  } else if (image != nullptr) {
    w = Truncated(static_cast<float>(image->Width()) * ImageScale());
  }
  // Unlike the height, the width takes the larger of picture and text. An image 48 wide and a text
  // of 60 with border 1 and paddings 2 give 66.
  int const text = engine != nullptr ? engine->MeasureText(font, label, -1, 0).cx : 0;
  int64_t const textWidth = int64_t{text} + 2 * int64_t{borders[kNormal].width} + padding.left + padding.right;
  if (w < textWidth) w = textWidth;
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementButton::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  int const state = GetState();
  // A pressed button that has the focus shows the focus look beneath the pressed one.
  if (state == kPressed && IsFocused()) backgrounds[kFocus].Draw(dc, outer);
  DrawLook(dc, *this, state, outer);

  TDibIG* picture = image;
  if (state == kDisabled) {
    // The disabled image comes first, then the pressed image if the button is still pressed, else
    // the grey copy. GreyImage may answer null, and then no picture is drawn.
    picture = imageDisabled != nullptr ? imageDisabled
                                       : (pressed && imagePressed != nullptr ? imagePressed : GreyImage());
  } else if (state == kPressed) {
    if (imagePressed != nullptr) picture = imagePressed;
  } else if (state == kFocus) {
    if (imageFocus != nullptr) picture = imageFocus;
  }
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  if (picture != nullptr) DrawCentred(dc, *picture, ImageScale(), outer, transparent);

  // A font size of 2 or less hides the text, though GetPreferredWidth still measures it.
  if (label.IsEmpty() || font.size <= 2 || engine == nullptr) return;
  // A copy, so that the case change does not reach the label. Upper case wins when both are set.
  DString text = label;
  if (font.upperCase) {
    text.A_Mayusculas();
  } else if (font.lowerCase) {
    text.A_Minusculas();
  }
  int flags = 0;
  // Align chooses the horizontal bits and pack the vertical ones; values not named here add none.
  // Auto acts as End when the engine reads right to left.
  if (align == kCenter) {
    flags |= 0x01;
  } else if (align == kEnd || (align == kAuto && RightToLeft(engine))) {
    flags |= 0x02;
  }
  if (pack == kCenter) {
    flags |= 0x24;
  } else if (pack == kEnd) {
    flags |= 0x28;
  }
  TRectIG r = Content(*this, outer);
  engine->DrawText(dc, font, foregrounds[state], nullptr, text, r, flags, -1);
}

void TPDAUIEngineElementButton::OnMouseDown(int /*x*/, int /*y*/, int button, int /*a*/, int /*b*/) {
  if (!enabled || button != 0) return;
  if (autoPress) {
    pressed = !pressed;
    Invalidate();
  } else if (raiseMultipleCommandsWhenPressed) {
    // Cleared before the timer check, so a new press starts with no command counted. A timer
    // already running is not started again.
    repeatRaised = false;
    if (timerRunning) return;
    pressed = true;
    StartTimer();
    Invalidate();
  } else {
    pressed = true;
    Invalidate();
  }
}

void TPDAUIEngineElementButton::OnMouseMove(int, int, int, int, int, int) {}

void TPDAUIEngineElementButton::OnMouseUp(int x, int y, int button, bool& /*handled*/) {
  if (button != 0) return;
  // Disabled while held: the press is dropped whatever the mode, and neither the command nor the
  // end command goes out.
  if (!enabled) {
    pressed = false;
    StopTimer();
    Invalidate();
    return;
  }
  if (autoPress) {
    // A toggle raises its command wherever the pointer is let go, since the inside test comes
    // further down.
    RaiseCommand(onCommand.c_str(), 0, 0, true);
    return;
  }
  if (raiseMultipleCommandsWhenPressed) {
    // The state is settled before any command runs. With the timer at 50 ms, a tap of 30 ms ends
    // before a firing, so the command is raised here once; after a longer hold only the end
    // command follows.
    pressed = false;
    StopTimer();
    bool const raised = repeatRaised;
    repeatRaised = false;
    // The texts are copied: a page taking the command may change the button.
    DString const command = onCommand;
    DString const end = onMultipleCommandEnd;
    Invalidate();
    if (!raised) RaiseCommand(command.c_str(), 0, 0, true);
    if (!end.IsEmpty()) RaiseCommand(end.c_str(), 0, 0, false);
    return;
  }
  pressed = false;
  Invalidate();
  // The column at x = width and the row at y = height still count as inside.
  if (0 <= x && x <= width && 0 <= y && y <= height) RaiseCommand(onCommand.c_str(), 0, 0, true);
}

void TPDAUIEngineElementButton::OnLongPress(int, int, bool&) {}

void TPDAUIEngineElementButton::OnKeyDown(int key, bool& handled) {
  if (key == VK_RETURN || key == VK_SPACE) {
    pressed = true;
    Invalidate();
    handled = true;
    return;
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

void TPDAUIEngineElementButton::OnChar(int character, bool& handled, int a, int b) {
  // The same stroke also arrives as a character; it is taken here so that the base does not handle
  // it a second time.
  if (character == VK_RETURN || character == VK_SPACE) {
    handled = true;
    return;
  }
  TPDAUIEngineElement::OnChar(character, handled, a, b);
}

void TPDAUIEngineElementButton::OnKeyUp(int key, bool& handled, int a) {
  if (key == VK_RETURN || key == VK_SPACE) {
    pressed = false;
    Invalidate();
    handled = true;
    RaiseCommand(onCommand.c_str(), 0, 0, true);
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementButton::PerformClick() { OnMouseDown(0, 0, 0, 0, 0); }

void TPDAUIEngineElementButton::ReleasePress() {
  bool handled = false;
  OnMouseUp(0, 0, 0, handled);
}

void TPDAUIEngineElementButton::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  if (!raiseMultipleCommandsWhenPressed || autoPress) return;
  // The button may be disabled while held; the timer then stops here without waiting for the
  // release.
  if (!enabled) {
    pressed = false;
    StopTimer();
    Invalidate();
    return;
  }
  // Set before raising, so a release handled during the command already finds it.
  repeatRaised = true;
  RaiseCommand(onCommand.c_str(), 0, 0, false);
}

void TPDAUIEngineElementButton::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* b = dynamic_cast<TPDAUIEngineElementButton const*>(&from);
  // A source of another class still gives its base part. The pictures are borrowed pointers and
  // can be shared; the grey copy is left out because GreyImage makes one when needed.
  if (b == nullptr) return;
  imagePressedName = b->imagePressedName;
  imagePressed = b->imagePressed;
  imageFocusName = b->imageFocusName;
  imageFocus = b->imageFocus;
  imageDisabledName = b->imageDisabledName;
  imageDisabled = b->imageDisabled;
  onMultipleCommandEnd = b->onMultipleCommandEnd;
  autoPress = b->autoPress;
  raiseMultipleCommandsWhenPressed = b->raiseMultipleCommandsWhenPressed;
  repeatRaised = b->repeatRaised;
  imageScale = b->imageScale;
  pressed = b->pressed;
}

void TPDAUIEngineElementButton::Save(TFicheroZKV& f) {
  // Create reads in this same order, the base's record first. The button does not add its pressed
  // state.
  TPDAUIEngineElement::Save(f);
  f << imagePressedName << imageFocusName << imageDisabledName << autoPress << raiseMultipleCommandsWhenPressed
    << onMultipleCommandEnd << imageScale;
}
