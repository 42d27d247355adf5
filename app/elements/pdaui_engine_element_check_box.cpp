/*
 * Draws, measures and toggles a box with a label beside it. Create offers the skin's common images
 * as defaults, lets the base read, then reads its own fields and looks up the check and focus
 * pictures. Draw works out boxSize and has Place divide the content between box and text. boxSize
 * is shared state: the preferred size methods set it to the font size, Draw sets it to the size
 * really drawn, and OnMouseUp uses the latest value to find the box under the pointer.
 */
#include "app/elements/pdaui_engine_element_check_box.h"

#include <string>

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

TPDAUIEngineElement* MakeCheckBox() { return new TPDAUIEngineElementCheckBox; }

// The factory's row of check boxes.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("checkbox", &MakeCheckBox);
  return true;
}();

}  // namespace

TPDAUIEngineElementCheckBox::TPDAUIEngineElementCheckBox()
    : checked(false),
      imageFocus(nullptr),
      imageCheck(nullptr),
      wordBreak(true),
      wordEllipsis(false),
      onlyUncheckOnImageClick(false),
      boxSize(32),
      imageScale(0.0f) {
  (void)kRegistered;
  tag = "checkbox";
  pack = kCenter;
  align = kAuto;
  // At scale 1: reading a node scales them with every absent size, and Create scales them otherwise.
  padding.left = padding.right = padding.top = padding.bottom = 2;
  padding.inner = 4;
  isFocusable = true;
}

TPDAUIEngineElementCheckBox::~TPDAUIEngineElementCheckBox() = default;

bool TPDAUIEngineElementCheckBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  TPDAUIEngineSkinSettings const* settings = Settings(e);
  // These are defaults, so they go in before the base reads; afterwards they would overwrite the
  // names and sound given by the node.
  if (settings != nullptr) {
    onCommandSound = settings->soundClick;
    imageName = settings->commonImages[TPDAUIEngineSkinSettings::kCommonCheckBox];
    imageCheckName = settings->commonImages[TPDAUIEngineSkinSettings::kCommonCheck];
  }
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    // The order must match Save field by field. The first read that fails skips the rest and makes
    // Create answer false.
    ok = ok && ReadText(*stream, imageCheckName) && ReadText(*stream, imageFocusName) && ReadBool(*stream, checked) &&
         ReadBool(*stream, wordBreak) && ReadBool(*stream, wordEllipsis) &&
         ReadBool(*stream, onlyUncheckOnImageClick) && ReadFloat(*stream, imageScale);
  } else {
    // Derived after the base has read imageName, so a box with its own image "Tick" looks for
    // "TickFocus" unless the node names another. A stream holds the finished name.
    imageFocusName = (std::string(imageName.c_str()) + "Focus").c_str();
    if (node != nullptr) {
      int const v = ThemeMode(engine);
      checked = node->GetAttributeBool("checked", checked, v);
      Text(*node, "imageFocus", v, imageFocusName);
      Text(*node, "imageCheck", v, imageCheckName);
      wordBreak = node->GetAttributeBool("wordBreak", wordBreak, v);
      wordEllipsis = node->GetAttributeBool("wordEllipsis", wordEllipsis, v);
      onlyUncheckOnImageClick = node->GetAttributeBool("onlyUncheckOnImageClick", onlyUncheckOnImageClick, v);
      imageScale = node->GetAttributeFloat("imageScale", imageScale, v);
    } else {
      padding.left = padding.right = padding.top = padding.bottom = Truncated(2.0f * s);
      padding.inner = Truncated(4.0f * s);
    }
  }
  if (s > 1.9f) imageScale = 0.0f;
  LookUpOwnImages();
  return ok;
}

void TPDAUIEngineElementCheckBox::LookUpOwnImages() {
  if (page == nullptr) return;
  // Above theme mode 1 a picture named "Tick" is first sought as "TickOffRoad", and the plain name
  // is the fallback. An empty name leaves its pointer as it was.
  bool const offRoad = ThemeMode(engine) > 1;
  struct Named {
    DString const* name;
    TDibIG** image;
  };
  for (Named const& n : {Named{&imageCheckName, &imageCheck}, Named{&imageFocusName, &imageFocus}}) {
    if (n.name->IsEmpty()) continue;
    TDibIG* found = nullptr;
    if (offRoad) found = page->resources.GetImage((std::string(n.name->c_str()) + "OffRoad").c_str());
    if (found == nullptr) found = page->resources.GetImage(n.name->c_str());
    *n.image = found;
  }
}

float TPDAUIEngineElementCheckBox::ImageScale() const {
  return imageScale > 0.1f ? imageScale : SkinScale(engine);
}

bool TPDAUIEngineElementCheckBox::BoxAtTheRight() const {
  return align == kEnd || (align == kAuto && RightToLeft(engine));
}

void TPDAUIEngineElementCheckBox::Place(TRectIG const& c, TRectIG& box, TRectIG& text, int& flags) {
  // boxSize must be set before this runs, as Draw does. The box and text are first put at the top
  // of the content, and pack then moves them down.
  float const s = SkinScale(engine);
  bool const right = BoxAtTheRight();
  int64_t const b = boxSize;
  int64_t const inner = padding.inner;
  if (right) {
    // With content from 0 to 200, a box of 32 and an inner padding of 4, the box takes 168 to 200
    // and the text 0 to 164.
    box = TRectIG(Clamp(c.right - b), c.top, c.right, Clamp(c.top + b));
    text = TRectIG(c.left, c.top, Clamp(c.right - b - inner), c.bottom);
  } else {
    // On this side the box is moved in by the skin scale, but the text is not. With content from
    // 0, a box of 32, inner padding 4 and scale 1, the box takes 1 to 33 and the text starts at
    // 36.
    int const l = Truncated(static_cast<float>(c.left) + s);
    int const r = Truncated(static_cast<float>(c.left) + s + static_cast<float>(b));
    box = TRectIG(l, c.top, r, Clamp(c.top + b));
    text = TRectIG(Clamp(c.left + b + inner), c.top, c.right, c.bottom);
  }
  int64_t const h = int64_t{c.bottom} - c.top;
  int64_t down = 0;
  switch (pack) {
    case kStart:
      flags = right ? (wordBreak ? 0x12 : 0x02) : (wordBreak ? 0x10 : 0x20);
      break;
    case kCenter:
      // Content 50 high and a box of 32 give 25 - 16 = 9 down. A box taller than the content gets
      // a negative shift and sticks out above.
      down = h / 2 - b / 2;
      if (right) {
        flags = wordBreak ? 0x16 : 0x06;
      } else if (wordBreak) {
        // Broken text at the right of the box is centred by hand: its height is measured and the
        // whole rectangle moved. Content 50 high and text 31 high give 25 - 16 = 9. Without an
        // engine the height counts as 0.
        int const th = engine != nullptr ? engine->MeasureText(font, label, Clamp(int64_t{text.right} - text.left), 0).cy : 0;
        int64_t const move = h / 2 - (int64_t{th} + 1) / 2;
        text.top = Clamp(text.top + move);
        text.bottom = Clamp(text.bottom + move);
        flags = 0x10;
      } else {
        flags = 0x24;
      }
      break;
    case kEnd:
      down = h - b;
      flags = right ? (wordBreak ? 0x1A : 0x0A) : (wordBreak ? 0x18 : 0x28);
      break;
    default:
      flags = right ? 0x02 : 0;
      break;
  }
  box.top = Clamp(box.top + down);
  box.bottom = Clamp(box.bottom + down);
  if (wordEllipsis) flags |= 0x40000;
}

void TPDAUIEngineElementCheckBox::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG const content = Content(*this, outer);
  // Disabled wins over focus, and focus over hover.
  bool const focused = IsFocused();
  // No pressed look.
  int const state = !enabled ? kDisabled : (focused ? kFocus : (hover ? kHover : kNormal));
  DrawLook(dc, *this, state, outer);

  float const s = SkinScale(engine);
  if (image != nullptr) {
    // Worked out again at each drawing, because measuring leaves the font size in boxSize. An
    // image 24 high at scale 1.5 gives a box of 36. Without an image the larger of font size and
    // minimum height is used.
    boxSize = Truncated(static_cast<float>(image->AHeight()) * ImageScale());
  } else {
    boxSize = font.size < minimumHeight ? minimumHeight : font.size;
  }
  TRectIG box, text;
  int flags = 0;
  Place(content, box, text, flags);

  TColorIG const& colour = foregrounds[state];
  dc.SetPen(colour, Truncated(s), 0);
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  if (image != nullptr) {
    // Hover borrows the focus picture. The picture is stretched to the square box, whose side
    // comes from the normal image's height, so a wide picture is squeezed.
    TDibIG* picture = (focused || hover) && imageFocus != nullptr ? imageFocus : image;
    dc.StretchDIBits_Transparent(box, TRectIG(0, 0, picture->Width(), picture->AHeight()), *picture, transparent);
  } else {
    dc.Rectangle_Arrodonit(box, Truncated(s * 2.0f));
  }
  if (checked) {
    if (imageCheck != nullptr) {
      dc.StretchDIBits_Transparent(box, TRectIG(0, 0, imageCheck->Width(), imageCheck->AHeight()), *imageCheck,
                                   transparent);
    } else {
      dc.Line(box.left, box.top, box.right, box.bottom);
      dc.Line(box.left, box.bottom, box.right, box.top);
    }
  }
  if (!label.IsEmpty() && engine != nullptr) engine->DrawText(dc, font, colour, nullptr, label, text, flags, -1);
}

int TPDAUIEngineElementCheckBox::GetPreferredHeight(int w) {
  boxSize = font.size;
  int th = 0;
  if (engine != nullptr) {
    // An empty label is measured as "a" to get the height of one line. Otherwise the text has the
    // width left by box and inner padding: 200 - 20 - 4 = 176 for a font of 20.
    th = label.IsEmpty() ? engine->MeasureText(font, DString("a"), w, 0).cy
                         : engine->MeasureText(font, label, Clamp(int64_t{w} - boxSize - padding.inner),
                                               wordBreak ? 0x10 : 0)
                               .cy;
  }
  // A text 18 high with font size 20, paddings of 2 and a border of 1 gives 20 + 4 + 2 = 26, then
  // held within the limits.
  int64_t const h = int64_t{padding.top} + padding.bottom + 2 * int64_t{borders[kNormal].width} +
                    (th > font.size ? th : font.size);
  return Clamped(h, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementCheckBox::GetPreferredWidth(int /*height*/) {
  boxSize = font.size;
  int const tw = engine != nullptr ? engine->MeasureText(font, label, -1, 0).cx : 0;
  int64_t const w = int64_t{tw} + boxSize + padding.inner + padding.left + padding.right +
                    2 * int64_t{borders[kNormal].width};
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementCheckBox::OnMouseDown(int /*x*/, int /*y*/, int button, int /*a*/, int /*b*/) {
  if (!enabled || button != 0) return;
  pressed = true;
  Invalidate();
}

void TPDAUIEngineElementCheckBox::OnMouseUp(int x, int y, int button, bool& handled) {
  if (!enabled || button != 0) {
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
    return;
  }
  pressed = false;
  int64_t from = 0, to = width;
  // Checking accepts a release on the whole element, while unchecking can be held to the strip of
  // the box. With a box of 32, inner padding 4 and side padding 2, the strip is 0 to 38 at the
  // left, or 162 to 200 at the right of an element 200 wide.
  if (onlyUncheckOnImageClick && checked) {
    // The box's own strip; Stretch places the box as Start does.
    if (BoxAtTheRight()) {
      from = int64_t{width} - boxSize - padding.inner - padding.right;
    } else {
      to = int64_t{boxSize} + padding.inner + padding.left;
    }
  }
  bool const inside = from <= x && x <= to && 0 <= y && y <= height;
  Invalidate();
  if (!inside) return;
  // Flipped before the command is raised, so whoever takes the command reads the new state.
  checked = !checked;
  RaiseCommand(onCommand.c_str(), 0, 0, true);
}

void TPDAUIEngineElementCheckBox::OnKeyDown(int key, bool& handled) {
  if (enabled && (key == VK_RETURN || key == VK_SPACE)) {
    pressed = true;
    Invalidate();
    handled = true;
    return;
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

void TPDAUIEngineElementCheckBox::OnKeyUp(int key, bool& handled, int a) {
  if (enabled && (key == VK_RETURN || key == VK_SPACE)) {
    // The key toggles at its release and does not look at onlyUncheckOnImageClick, which concerns
    // the pointer.
    checked = !checked;
    pressed = false;
    Invalidate();
    handled = true;
    RaiseCommand(onCommand.c_str(), 0, 0, true);
    return;
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementCheckBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* c = dynamic_cast<TPDAUIEngineElementCheckBox const*>(&from);
  // A source of another class still gives its base part. boxSize is copied below too, so a clone
  // can judge a release before its first drawing.
  if (c == nullptr) return;
  checked = c->checked;
  imageFocusName = c->imageFocusName;
  imageFocus = c->imageFocus;
  imageCheckName = c->imageCheckName;
  imageCheck = c->imageCheck;
  wordBreak = c->wordBreak;
  wordEllipsis = c->wordEllipsis;
  onlyUncheckOnImageClick = c->onlyUncheckOnImageClick;
  boxSize = c->boxSize;
  imageScale = c->imageScale;
  pressed = c->pressed;
}

void TPDAUIEngineElementCheckBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  // Create reads in this same order after the base's record. boxSize and pressed are not written
  // here.
  f << imageCheckName << imageFocusName << checked << wordBreak << wordEllipsis << onlyUncheckOnImageClick
    << imageScale;
}
