/*
 * Shows a mark with a label and keeps one button chosen among the radio buttons of the same parent
 * box. Create reads the checked state and image scale, then looks up the skin's mark images
 * through the page. Draw uses those images where they were found and circles where they were not.
 * A mouse release and the Enter or Space key both end in Select, which rewrites the checked flag
 * of the whole group, asks for a redraw and then raises the button's command.
 */
#include "app/elements/pdaui_engine_element_radio_button.h"

#include <algorithm>
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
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

TPDAUIEngineElement* MakeRadioButton() { return new TPDAUIEngineElementRadioButton; }

// The factory's row of radio buttons.
bool const kRegistered = [] {
  // Registered during static initialisation, under the same word as the tag set by the
  // constructor.
  TPDAUIEngine::RegisterElementClass("radiobutton", &MakeRadioButton);
  return true;
}();

}  // namespace

TPDAUIEngineElementRadioButton::TPDAUIEngineElementRadioButton()
    : checked(false), uncheckedImage(nullptr), checkedImage(nullptr), focusImage(nullptr), imageScale(0.0f) {
  (void)kRegistered;
  tag = "radiobutton";
  // The side of the mark is left open here, and Draw chooses it from the reading direction of the
  // engine.
  align = kAuto;
  pack = kCenter;
  // At scale 1: reading a node scales it with every absent size, and Create scales it otherwise.
  padding.inner = 4;
  isFocusable = true;
}

TPDAUIEngineElementRadioButton::~TPDAUIEngineElementRadioButton() = default;

bool TPDAUIEngineElementRadioButton::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  TPDAUIEngineSkinSettings const* settings = Settings(e);
  // The skin's click sound is set before the base Create runs, so it is a default and does not
  // overwrite anything set there. The settings are reached through the argument for the same
  // reason.
  if (settings != nullptr) onCommandSound = settings->soundClick;
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    // The base has already consumed its part of the record, so these two reads follow the order in
    // Save.
    ok = ok && ReadBool(*stream, checked) && ReadFloat(*stream, imageScale);
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    checked = node->GetAttributeBool("checked", checked, v);
    imageScale = node->GetAttributeFloat("imageScale", imageScale, v);
  } else {
    // Only a button made without node or record needs this: at a skin scale of 1.5 the gap between
    // mark and label becomes 6.
    padding.inner = Truncated(4.0f * s);
  }
  // On such large skins the mark follows the skin scale, because ImageScale ignores values up to
  // 0.1.
  if (s > 1.9f) imageScale = 0.0f;
  // Comes last because it needs the page and engine of the finished base.
  LookUpOwnImages();
  return ok;
}

// Without a page or settings the pointers stay null and Draw falls back to circles. The images
// come from the page's resources and the button does not delete them.
void TPDAUIEngineElementRadioButton::LookUpOwnImages() {
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  if (page == nullptr || settings == nullptr) return;
  bool const offRoad = ThemeMode(engine) > 1;
  struct Named {
    int which;
    TDibIG** image;
  };
  for (Named const& n : {Named{TPDAUIEngineSkinSettings::kCommonRadioButton, &uncheckedImage},
                         Named{TPDAUIEngineSkinSettings::kCommonRadioButtonChecked, &checkedImage},
                         Named{TPDAUIEngineSkinSettings::kCommonRadioButtonFocus, &focusImage}}) {
    std::string const name = settings->commonImages[n.which].c_str();
    // A skin that names no image for this role leaves the pointer untouched.
    if (name.empty()) continue;
    TDibIG* found = nullptr;
    // In these theme modes the name with the suffix is tried first, and the plain name serves when
    // that finds nothing, so a skin need not supply both.
    if (offRoad) found = page->resources.GetImage((name + "OffRoad").c_str());
    if (found == nullptr) found = page->resources.GetImage(name.c_str());
    *n.image = found;
  }
}

float TPDAUIEngineElementRadioButton::ImageScale() const {
  return imageScale > 0.1f ? imageScale : SkinScale(engine);
}

// The line is at least as high as the font size, even with an empty label. Text 12 high in a font
// of size 14, with paddings of 2 and a border of 1, gives 14 + 4 + 2 = 20.
int TPDAUIEngineElementRadioButton::GetPreferredHeight(int w) {
  int64_t const b = borders[kNormal].width;
  int64_t const text = engine != nullptr ? engine->MeasureText(font, label, w, 0).cy : 0;
  int64_t const h = std::max<int64_t>(text, font.size) + padding.top + padding.bottom + 2 * b;
  return Clamped(h, minimumHeight, maximumHeight);
}

// Adds one font size to the label's width as room for the mark.
int TPDAUIEngineElementRadioButton::GetPreferredWidth(int /*height*/) {
  int64_t const b = borders[kNormal].width;
  int64_t const text = engine != nullptr ? engine->MeasureText(font, label, -1, 0).cx : 0;
  return Clamped(text + font.size + padding.left + padding.right + 2 * b, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementRadioButton::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG const c = Content(*this, outer);
  bool const focused = IsFocused();
  // Disabled wins over focus, and focus over hover, so one state decides both the look and the
  // text colour.
  int const state = !enabled ? kDisabled : (focused ? kFocus : (hover ? kHover : kNormal));
  DrawLook(dc, *this, state, outer);
  TColorIG const colour = foregrounds[state];
  float const s = ImageScale();

  // Stretch has no placement of its own: it is placed as Start.
  int const side = align == kAuto ? (RightToLeft(engine) ? kEnd : kStart) : align;
  // The unchecked image sets the mark's size for both states, so checking the button does not
  // shift the label. Without it the mark is as high as the content.
  int64_t const mark = uncheckedImage != nullptr ? Truncated(static_cast<float>(uncheckedImage->AHeight()) * s)
                                                 : int64_t{c.bottom} - c.top;
  int64_t cx = 0;
  int64_t cy = (int64_t{c.top} + c.bottom) / 2;
  TRectIG text;
  int flags = 0;
  // At the end side the mark touches the outer right edge: with the edge at 200, a mark of 20 and
  // a gap of 4, its centre is 190 and the text stops at 176. At the start side it is counted from
  // the content: from a left edge of 10 the centre is 20 and the text begins at 34.
  if (side == kEnd) {
    cx = int64_t{outer.right} - mark / 2;
    text = outer;
    text.right = Clamp(int64_t{outer.right} - padding.inner - mark);
    flags = pack == kCenter ? 0x26 : 0x02;
  } else {
    cx = int64_t{c.left} + mark / 2;
    text = TRectIG(Clamp(int64_t{c.left} + padding.inner + mark), c.top, c.right, c.bottom);
    flags = pack == kCenter ? 0x24 : 0;
  }
  if (pack == kEnd) {
    flags |= 0x08;
    // Down by the height less the mark, counted from a mark at the top: the mark ends at the bottom
    // edge with the bottom-aligned text. Counted from the middle it would hang out of the button by
    // half that difference whenever the mark is smaller than the button.
    cy = int64_t{outer.bottom} - mark / 2;
  }
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  // Places a scaled picture around the mark's centre. A picture 15 wide at scale 2 becomes 30
  // wide, and around 20 it runs from 5 to 35.
  auto centred = [&](TDibIG& picture) {
    int64_t const w = Truncated(static_cast<float>(picture.Width()) * s);
    int64_t const h = Truncated(static_cast<float>(picture.AHeight()) * s);
    if (w <= 0 || h <= 0) return;
    int64_t const l = cx - w / 2, t = cy - h / 2;
    dc.StretchDIBits_Transparent(TRectIG(Clamp(l), Clamp(t), Clamp(l + w), Clamp(t + h)),
                                 TRectIG(0, 0, picture.Width(), picture.AHeight()), picture, transparent);
  };
  // Drawn before the mark so that the mark lies on top of it.
  if ((focused || hover) && focusImage != nullptr) centred(*focusImage);
  TDibIG* picture = checked ? checkedImage : uncheckedImage;
  if (picture != nullptr) {
    centred(*picture);
  } else {
    TPointIG const centre(Clamp(cx), Clamp(cy));
    // The dot is 3 smaller than the ring: a mark of 20 gives radii 10 and 7. A mark of 6 leaves no
    // room, so a checked button then shows the ring alone.
    float const radius = static_cast<float>(mark / 2);
    dc.SetPen(colour, 1, 0);
    dc.Circle(centre, radius);
    if (checked && radius - 3.0f > 0.0f) {
      dc.SetBrush(colour, 0);
      dc.CircleSolid(centre, radius - 3.0f);
    }
  }
  if (engine != nullptr && !label.IsEmpty()) {
    engine->DrawText(dc, font, colour, nullptr, label, text, flags | 0x40000, -1);
  }
}

void TPDAUIEngineElementRadioButton::OnMouseUp(int x, int y, int button, bool& handled) {
  if (!enabled) {
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
    return;
  }
  // Also reached when the button is already checked, so a second tap raises the command again,
  // unlike a key press.
  Select();
}

void TPDAUIEngineElementRadioButton::OnKeyDown(int key, bool& handled) {
  // On a button that is already checked these keys go to the base instead.
  if (enabled && (key == VK_RETURN || key == VK_SPACE) && !checked) {
    Select();
    handled = true;
    return;
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

// The group is the set of direct children of the parent box, so separate groups need separate
// boxes. One pass sets this button and clears the others: choosing the second of three leaves
// false, true, false.
void TPDAUIEngineElementRadioButton::Select() {
  if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(parent)) {
    for (TPDAUIEngineElement* child : box->children) {
      if (auto* radio = dynamic_cast<TPDAUIEngineElementRadioButton*>(child)) radio->checked = radio == this;
    }
  }
  Invalidate();
  // Raised after the flags are written, so a command handler that reads the group finds the new
  // choice.
  if (!onCommand.IsEmpty()) RaiseCommand(onCommand.c_str(), 0, 0, true);
}

// The image pointers are not copied, since they come from the resources of the source's page.
// Create looks them up for each button.
void TPDAUIEngineElementRadioButton::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* r = dynamic_cast<TPDAUIEngineElementRadioButton const*>(&from);
  if (r == nullptr) return;
  checked = r->checked;
  imageScale = r->imageScale;
}

void TPDAUIEngineElementRadioButton::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  // Create must read these two in the same order.
  f << checked << imageScale;
}
