/*
 * Builds, measures, paints and drives one entry of a menu or tool bar, registered with the engine
 * as "menuitem". Create settles what measuring and drawing later read: the parent-dependent
 * inToolBar flag, the padding and the borrowed pictures. A press sets the pressed state or starts
 * the repeat timer; the release, from the mouse or from Return and Space, runs through OnMouseUp,
 * which opens the sub-menu or closes the popups and raises the command. Opening a sub-menu empties
 * the page's popup list and refills it, outermost menu first. Save and the stream branch of Create
 * must keep the same field order.
 */
#include "app/elements/pdaui_engine_element_menu_item.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

// DT_SINGLELINE | DT_WORD_ELLIPSIS.
constexpr int kOneEllipsisedLine = 0x20 | 0x40000;

TPDAUIEngineElement* MakeMenuItem() { return new TPDAUIEngineElementMenuItem; }

// The factory's row of menu items.
bool const kRegistered = [] {
  // Runs while the namespace-scope constant is initialised, so the class is known to the factory
  // without an explicit set-up call.
  TPDAUIEngine::RegisterElementClass("menuitem", &MakeMenuItem);
  return true;
}();

// A null element gives false, because dynamic_cast of a null pointer is null; Create relies on
// this for an item without a parent.
bool IsToolBar(TPDAUIEngineElement const* e) { return dynamic_cast<TPDAUIEngineElementToolBar const*>(e) != nullptr; }

// Goes by the tag, not the C++ type, and needs a non-null element.
bool IsSeparator(TPDAUIEngineElement const* e) { return std::strcmp(e->tag.c_str(), "separator") == 0; }

// A filled triangle in the colour; the pen and brush are the context's own afterwards.
void Triangle(IDC& dc, TColorIG const& colour, TPointIG const& a, TPointIG const& b, TPointIG const& c) {
  TPointIG const pts[3] = {a, b, c};
  dc.SetPen(colour, 1, 0);
  dc.SetBrush(colour, 0);
  dc.Polygon(pts, 3, false);
  dc.RestoreBrush();
  dc.RestorePen();
}

// Maps the whole picture onto the target rectangle, so the caller sets the scale through the size
// of that rectangle. A null transparent colour is passed on when there are no skin settings.
void DrawStretched(IDC& dc, TDibIG& image, TRectIG const& to, TColorIG const* transparent) {
  dc.StretchDIBits_Transparent(to, TRectIG(0, 0, image.Width(), image.AHeight()), image, transparent);
}

}  // namespace

TPDAUIEngineElementMenuItem::TPDAUIEngineElementMenuItem()
    : inToolBar(false),
      checked(1),
      showcheck(true),
      showImage(true),
      showLabel(true),
      imagePressed(nullptr),
      imageDisabled(nullptr),
      raiseMultipleCommandsWhenPressed(false),
      repeating(false),
      imageScale(0.0f),
      overflowItem(false),
      greySource_(nullptr) {
  (void)kRegistered;
  tag = "menuitem";
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_White();
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
  borders[kPressed].style = TPDAUIEngineBorder::kNone;
  pack = kCenter;
  align = kAuto;
  // At scale 1: reading a node scales them as absent sizes, and Create scales them otherwise.
  padding.left = padding.top = padding.right = padding.bottom = 1;
  // The period between repeated commands while an item with raiseMultipleCommandsWhenPressed is
  // held; other items never start the timer here.
  timerInterval = 50;
  isFocusable = true;
  foregrounds[kDisabled] = TColoresIG::F_LtGray();
}

TPDAUIEngineElementMenuItem::~TPDAUIEngineElementMenuItem() = default;

bool TPDAUIEngineElementMenuItem::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  TPDAUIEngineSkinSettings const* settings = Settings(e);
  // Put in before the box's Create runs, so that it cannot overwrite a sound which that call may
  // set.
  if (settings != nullptr) onCommandSound = settings->soundClick;
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    int check = checked;
    // Reads in the order Save writes. The chain stops at the first failure, so the fields after it
    // keep the values they had, and the method goes on to set up pictures and padding but returns
    // false.
    ok = ok && ReadBool(*stream, inToolBar) && ReadInt(*stream, check) && ReadBool(*stream, showcheck) &&
         ReadBool(*stream, showImage) && ReadBool(*stream, showLabel) && ReadText(*stream, imagePressedName) &&
         ReadText(*stream, imageDisabledName) && ReadBool(*stream, raiseMultipleCommandsWhenPressed) &&
         ReadFloat(*stream, imageScale);
    checked = check;
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    checked = node->GetAttributeInt("checked", checked, 1.0f, v);
    showcheck = node->GetAttributeBool("showcheck", showcheck, v);
    showImage = node->GetAttributeBool("showImage", showImage, v);
    showLabel = node->GetAttributeBool("showLabel", showLabel, v);
    Text(*node, "imagePressed", v, imagePressedName);
    Text(*node, "imageDisabled", v, imageDisabledName);
    raiseMultipleCommandsWhenPressed =
        node->GetAttributeBool("raiseMultipleCommandsWhenPressed", raiseMultipleCommandsWhenPressed, v);
    imageScale = node->GetAttributeFloat("imageScale", imageScale, v);
  } else {
    // Built from neither a stream nor a node, the item has had no scaling of its padding yet. The
    // result is cut to a whole number: scale 1.5 still gives 1, scale 2 gives 2.
    int const one = Truncated(s);
    padding.left = padding.top = padding.right = padding.bottom = one;
  }
  if (page != nullptr) {
    imagePressed = imagePressedName.IsEmpty() ? nullptr : page->resources.GetImage(imagePressedName.c_str());
    imageDisabled = imageDisabledName.IsEmpty() ? nullptr : page->resources.GetImage(imageDisabledName.c_str());
  }
  // Zero makes ImageScale fall back to the skin scale. An item asking for 1.0 under a skin scale
  // of 2 would otherwise keep pictures at half the size of everything around them.
  if (s > 1.9f) imageScale = 0.0f;
  // Replaces the value read from the stream, and has to come before the padding below, which
  // depends on it.
  inToolBar = IsToolBar(parent);
  // Menu entries with pictures get a fixed gutter in place of whatever padding was read. At scale
  // 1.5 that is 33 left and 12 right, or 3 left and 45 right when the text runs right to left.
  if (!inToolBar && showImage) {
    bool const rtl = RightToLeft(engine);
    padding.left = Truncated((rtl ? 2.0f : 22.0f) * s);
    padding.right = Truncated((rtl ? 30.0f : 8.0f) * s);
  }
  return ok;
}

// Used by both measuring and drawing, so that the room reserved for a picture matches the size it
// is painted at.
float TPDAUIEngineElementMenuItem::ImageScale() const { return imageScale > 0.1f ? imageScale : SkinScale(engine); }

// Looks at the first child alone; a menu further back in the list is not found, and a first child
// of another type counts as no sub-menu.
TPDAUIEngineElementMenu* TPDAUIEngineElementMenuItem::SubMenu() const {
  return children.empty() ? nullptr : dynamic_cast<TPDAUIEngineElementMenu*>(children.front());
}

bool TPDAUIEngineElementMenuItem::SubMenuOpen() const {
  TPDAUIEngineElementMenu* sub = SubMenu();
  return sub != nullptr && sub->IsPopup();
}

int TPDAUIEngineElementMenuItem::EffectiveAlign() const {
  if (align != kAuto) return align;
  return RightToLeft(engine) ? kEnd : kStart;
}

// Converts the picture on first use and keeps the result until image points elsewhere. A failed
// conversion returns null and is not remembered, so the next call tries again; Draw then paints no
// picture.
TDibIG* TPDAUIEngineElementMenuItem::GreyImage() {
  if (image == nullptr) return nullptr;
  if (grey_ == nullptr || greySource_ != image) {
    auto grey = std::make_unique<TDibIG>();
    if (!image->ConvertDIB_Grises(*grey)) return nullptr;
    grey_ = std::move(grey);
    greySource_ = image;
  }
  return grey_.get();
}

// Takes the taller of label and scaled picture, then adds the vertical padding and both borders.
// The showLabel and showImage flags play no part, so hiding either leaves the height alone. Text
// 14 high, a picture of 16 at scale 1.5 (24), padding 1 and 1 and no border give 26.
int TPDAUIEngineElementMenuItem::GetPreferredHeight(int /*width*/) {
  int64_t h = engine != nullptr ? engine->MeasureText(font, label, 10000, 0).cy : 0;
  if (image != nullptr) {
    int64_t const ih = Truncated(static_cast<float>(std::abs(image->AHeight())) * ImageScale());
    h = std::max(h, ih);
  }
  h += int64_t{padding.top} + padding.bottom + 2 * int64_t{borders[kNormal].width};
  return Clamped(h, minimumHeight, maximumHeight);
}

// Sums the parts in 64 bits and limits the total to the minimum and maximum width. At scale 1, a
// menu entry with a 60 wide label, a 16 wide picture, inner padding 4, a sub-menu and side padding
// 22 and 8 needs 60 + 20 + 8 + 30 + 8 = 126.
int TPDAUIEngineElementMenuItem::GetPreferredWidth(int /*height*/) {
  float const s = SkinScale(engine);
  int64_t const frame = int64_t{padding.left} + padding.right + 2 * int64_t{borders[kNormal].width};
  int64_t w = 0;
  if (!label.IsEmpty() && showLabel) {
    // The overflow button is sized for one letter, so a long label cannot widen it.
    if (overflowItem) {
      int64_t const a = engine != nullptr ? engine->MeasureText(font, DString("A"), 10000, 0).cx : 0;
      w = a + frame + Truncated(4.0f * s);
    } else {
      w = engine != nullptr ? engine->MeasureText(font, label, 10000, 0).cx : 0;
      if (showImage && image != nullptr)
        w += Truncated(static_cast<float>(image->Width()) * ImageScale() + static_cast<float>(padding.inner));
      // Room for the sub-menu arrow. It is added for tool-bar items too, although Draw paints the
      // arrow in menus alone.
      if (SubMenu() != nullptr) w += Truncated(8.0f * s);
      w += frame;
      if (!inToolBar) w += 8;
    }
  } else {
    w = (image != nullptr ? Truncated(static_cast<float>(image->Width()) * ImageScale()) : 0) + frame;
  }
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementMenuItem::Draw(IDC& dc, int x, int y) {
  float const s = SkinScale(engine);
  float const is = ImageScale();
  TRectIG const outer = Outer(*this, x, y);
  TRectIG const content = Content(*this, outer);
  int const effective = EffectiveAlign();
  bool const subOpen = SubMenuOpen();

  // The look: which background, which border (none for -1) and which text colour.
  int look = kNormal, border = -1, ink = kNormal;
  // The first matching state wins. In a tool bar an open sub-menu comes before pressed, then
  // checked, then hover; in a menu pressed or open comes before focus, then hover. A plain press
  // in a tool bar keeps the normal text colour, and a disabled item gets no border.
  if (!enabled) {
    look = ink = kDisabled;
  } else if (inToolBar) {
    if (subOpen) {
      look = border = ink = kPressed;
    } else if (pressed) {
      look = border = kPressed;
    } else if (checked != 0) {
      look = border = ink = kPressed;
    } else if (hover) {
      look = border = ink = kHover;
    }
  } else if (pressed || subOpen) {
    look = border = ink = kPressed;
  } else if (IsFocused()) {
    look = border = ink = kFocus;
  } else if (hover) {
    look = border = ink = kHover;
  }
  TColorIG const colour = foregrounds[ink];
  backgrounds[look].Draw(dc, outer);
  if (border >= 0) borders[border].Draw(dc, outer);

  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  // The picture's scaled width plus the inner gap, taken off the label's rectangle at the side
  // where the picture stands. A centred label gives up nothing.
  int const imageSpan =
      image != nullptr ? Truncated(static_cast<float>(image->Width()) * is + static_cast<float>(padding.inner)) : 0;
  int64_t const contentWidth = int64_t{content.right} - content.left;

  if (!overflowItem && showLabel && engine != nullptr) {
    // The horizontal and vertical bits are independent and add up: centred both ways yields the
    // base flags plus 0x05.
    int flags = kOneEllipsisedLine;
    if (effective == kCenter) flags |= 0x01;
    if (effective == kEnd) flags |= 0x02;
    if (pack == kCenter) flags |= 0x04;
    if (pack == kEnd) flags |= 0x08;
    TRectIG r = content;
    if (showImage && image != nullptr) {
      if (effective == kStart) r.left = Clamp(int64_t{r.left} + imageSpan);
      if (effective == kEnd) r.right = Clamp(int64_t{r.right} - imageSpan);
    }
    engine->DrawText(dc, font, colour, nullptr, label, r, flags, -1);
  }

  if (overflowItem && image == nullptr) {
    int64_t const l = int64_t{content.left} + Truncated(s);
    int64_t const t = int64_t{content.top} + Truncated(2.0f * s);
    int64_t const w = Truncated(8.0f * s), h = Truncated(4.0f * s);
    auto P = [](int64_t px, int64_t py) { return TPointIG(Clamp(px), Clamp(py)); };
    // The arrow's direction follows from where the button is painted, with x tested first: at x
    // 300 it points left whatever y is, at x 100 and y 60 it points up, at x 100 and y 10 down.
    if (x >= 201) {
      Triangle(dc, colour, P(l + w, t), P(l + w, t + h), P(l, t + h / 2));
    } else if (y > 49) {
      Triangle(dc, colour, P(l, t + h), P(l + w, t + h), P(l + w / 2, t));
    } else {
      Triangle(dc, colour, P(l, t), P(l + w, t), P(l + w / 2, t + h));
    }
  }

  // The arrow starts eight scaled units inside the right edge, is four wide, and is centred
  // vertically in the content. It points right for both text directions.
  if (!inToolBar && SubMenu() != nullptr) {
    int64_t const w = Truncated(4.0f * s), h = Truncated(8.0f * s);
    int64_t const l = int64_t{outer.right} - Truncated(8.0f * s);
    int64_t const t = int64_t{content.top} + (int64_t{content.bottom} - content.top - h) / 2;
    Triangle(dc, colour, TPointIG(Clamp(l), Clamp(t)), TPointIG(Clamp(l), Clamp(t + h)),
             TPointIG(Clamp(l + w), Clamp(t + h / 2)));
  }

  bool const labelShown = showLabel && !label.IsEmpty();
  // The mark stands in for a picture: when a picture is shown, the checked state appears through
  // imagePressed instead.
  if (showcheck && checked != 0 && !(showImage && image != nullptr) && page != nullptr && settings != nullptr) {
    TDibIG* check = page->resources.GetImage(settings->commonImages[TPDAUIEngineSkinSettings::kCommonCheck].c_str());
    if (check != nullptr) {
      // Without a picture column the mark keeps its own size at the right end of the content. With
      // one, it fills a square as high as the item, in the place the picture would take.
      if (!showImage) {
        int64_t const w = check->Width(), h = std::abs(check->AHeight());
        int64_t const t = int64_t{content.top} + (int64_t{content.bottom} - content.top - h) / 2;
        DrawStretched(dc, *check, TRectIG(Clamp(content.right - w), Clamp(t), content.right, Clamp(t + h)),
                      transparent);
      } else {
        int64_t l = outer.left;
        if (effective == kEnd && !label.IsEmpty()) l += contentWidth + Truncated(4.0f * s);
        DrawStretched(dc, *check, TRectIG(Clamp(l), outer.top, Clamp(l + height), Clamp(int64_t{outer.top} + height)),
                      transparent);
      }
    }
  }

  if (showImage && image != nullptr) {
    TDibIG* picture = image;
    if (!enabled) {
      picture = imageDisabled != nullptr ? imageDisabled : GreyImage();
    } else if (imagePressed != nullptr && ((inToolBar && subOpen) || checked != 0 || pressed)) {
      picture = imagePressed;
    }
    if (picture != nullptr) {
      int64_t const b = borders[kNormal].width;
      // Measured from the picture actually chosen, since the pressed or disabled one may differ in
      // size from the normal one.
      int64_t const w = Truncated(static_cast<float>(picture->Width()) * is);
      int64_t const h = Truncated(static_cast<float>(std::abs(picture->AHeight())) * is);
      int64_t l = outer.left + b, t = outer.top + b;
      // With the label hidden the picture is centred in the whole item: 16 by 16 in an item of 30
      // by 24 lands 7 from the left and 4 from the top.
      if (!showLabel) {
        l = outer.left + (int64_t{width} - w) / 2;
        t = outer.top + (int64_t{height} - h) / 2;
      } else if (effective == kEnd && labelShown) {
        l += contentWidth + Truncated(4.0f * is);
      }
      DrawStretched(dc, *picture, TRectIG(Clamp(l), Clamp(t), Clamp(l + w), Clamp(t + h)), transparent);
    }
  }
}

// Named with the element class to go past the box's handling, which could otherwise answer with a
// child such as the sub-menu.
TPDAUIEngineElement* TPDAUIEngineElementMenuItem::HitTest(int x, int y) { return TPDAUIEngineElement::HitTest(x, y); }

// The focus follows the mouse, so hovering and the arrow keys move one and the same highlight.
void TPDAUIEngineElementMenuItem::OnMouseEnter(int /*x*/, int /*y*/, int /*buttons*/) {
  if (enabled && page != nullptr) page->SetFocus(this);
}

void TPDAUIEngineElementMenuItem::OnMouseLeave(int /*x*/, int /*y*/, int /*buttons*/) {
  if (page != nullptr) page->SetFocus(nullptr);
}

// A repeating item raises nothing here: its first command comes from the timer or, after a short
// press, from the release. If the timer already runs, a second press does not start it again.
// Other items sound at once, and their command waits for the release.
void TPDAUIEngineElementMenuItem::OnMouseDown(int /*x*/, int /*y*/, int /*button*/, int /*a*/, int /*b*/) {
  if (!enabled) return;
  if (raiseMultipleCommandsWhenPressed) {
    repeating = false;
    if (!timerRunning) {
      pressed = true;
      StartTimer();
    }
  } else {
    pressed = true;
    if (engine != nullptr) engine->PlaySound(onCommandSound.c_str(), 0, 0);
  }
  Invalidate();
}

// Left empty on purpose of the override: moves over the item do not reach the box's own handling.
void TPDAUIEngineElementMenuItem::OnMouseMove(int, int, int, int, int, int) {}

void TPDAUIEngineElementMenuItem::OnTimer(uint32_t /*lastTick*/, uint32_t /*now*/) {
  if (!enabled || !raiseMultipleCommandsWhenPressed) return;
  // Set before the command goes out, so that OnMouseUp knows this press has already produced one.
  repeating = true;
  RaiseCommand(onCommand.c_str(), 0, 0, false);
}

void TPDAUIEngineElementMenuItem::OnMouseUp(int /*x*/, int y, int /*button*/, bool& /*handled*/) {
  if (!enabled) return;
  // Copied: a page taking the command may change or rebuild the item.
  DString const command = onCommand;
  if (raiseMultipleCommandsWhenPressed) {
    pressed = false;
    StopTimer();
    bool const fired = repeating;
    // A press released before the first tick raises one command, with the sound flag set. A press
    // that lasted three ticks has raised three, and the release adds none.
    repeating = false;
    Invalidate();
    if (!fired) RaiseCommand(command.c_str(), 0, 0, true);
    return;
  }
  pressed = false;
  Invalidate();
  // With popupsJustClosed set, a tool-bar item does not open its sub-menu, so a click can put the
  // menu away without bringing it straight back. The release then goes on to the command below.
  // Items inside menus ignore the flag.
  bool const justClosed = engine != nullptr && engine->popupsJustClosed;
  if (SubMenu() != nullptr && !(inToolBar && justClosed)) {
    OpenSubMenu(y);
    return;
  }
  // The popups go first, so that a popup opened by the command's handler is not closed again here.
  // Nothing of the item is touched after the command.
  if (page != nullptr) page->CloseAllPopups();
  RaiseCommand(command.c_str(), 0, 0, false);
}

// Works out a rectangle for the sub-menu, fits it to the page, then shows the chain of open menus
// again with this one last. Without a sub-menu or a page it does nothing.
void TPDAUIEngineElementMenuItem::OpenSubMenu(int releaseY) {
  TPDAUIEngineElementMenu* sub = SubMenu();
  if (sub == nullptr || page == nullptr) return;
  TRectIG const item = GetScreenRect();
  int64_t const h = sub->GetPreferredHeight(1024);
  int64_t left = int64_t{item.left} - 2;
  int64_t top = int64_t{item.top} + sub->margin.top + 2;
  int64_t bottom = int64_t{item.top} + h + 2;
  int64_t right = left + sub->GetPreferredWidth(Clamp(bottom - top));
  if (inToolBar) {
    // Below the item, or above it when releaseY is 50 or more. For an item at top 0 and 30 high, a
    // menu of 100 without margin moves from 2..102 to 29..129. Opening upward from top 500 puts
    // the bottom at 501.
    if (releaseY < 50) {
      int64_t const down = int64_t{height} - 3;
      top += down;
      bottom += down;
      left += 2;
      right += 2;
    } else {
      int64_t const up = bottom - (int64_t{item.top} + 1);
      top -= up;
      bottom -= up;
    }
  } else {
    // Inside a menu the sub-menu opens to the right, overlapping the item by two units.
    int64_t const w = right - left;
    left = int64_t{item.right} - 2;
    right = left + w - 2;
  }
  TPDAUIEngineElementPage* outermost = page;
  int64_t const pw = outermost->width, ph = outermost->height;
  // Moves the rectangle without resizing it: on a page 600 high, a bottom of 650 goes back by 51
  // to 599.
  if (bottom > ph) {
    int64_t const back = bottom - (ph - 1);
    top -= back;
    bottom -= back;
  }
  if (right > pw) {
    int64_t const back = right - (pw - 1);
    left -= back;
    right -= back;
  }
  if (left < 0) left = 0;
  // Keeps the height by pushing the bottom down as well: -20..80 becomes 0..100. The caps below
  // then cut whatever exceeds the page.
  if (top < 0) {
    bottom -= top;
    top = 0;
  }
  right = std::min(right, pw);
  bottom = std::min(bottom, ph);
  // Once pushed above the item's top, the menu is moved wholly above the item so that it does not
  // cover it: height 100 over an item at 500 ends up at 400..500, less the bottom margin.
  if (top < item.top) {
    int64_t const height = bottom - top;
    top = int64_t{item.top} - height;
    bottom = int64_t{item.top} - sub->margin.bottom;
  }
  // A chain deeper than the page holds would start above it: it stays on the page.
  if (top < 0) top = 0;
  // A bottom margin larger than the space above the item would otherwise give a negative height.
  if (bottom < top) bottom = top;
  sub->SetBounds(Clamp(left), Clamp(top), Clamp(right - left), Clamp(bottom - top));

  // The menus that stay open: the sub-menu and the open menus it hangs from, out to a tool bar's item.
  std::vector<TPDAUIEngineElementMenu*> kept{sub};
  // Collected before CloseAllPopups empties the list, while IsPopup can still tell which ancestors
  // are open.
  if (!inToolBar) {
    for (TPDAUIEngineElement* e = parent; e != nullptr && e != page; e = e->parent) {
      if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e); item != nullptr && item->inToolBar) break;
      if (auto* menu = dynamic_cast<TPDAUIEngineElementMenu*>(e); menu != nullptr && menu->IsPopup()) kept.push_back(menu);
    }
  }
  // With nothing but disabled entries and separators, or no entries at all, no child could take
  // the focus. The menu then takes it itself, so that Escape still reaches it.
  bool onlyDisabled = children.size() == 1;
  if (onlyDisabled) {
    for (TPDAUIEngineElement const* c : sub->children) {
      if (c->enabled && !IsSeparator(c)) onlyDisabled = false;
    }
  }
  sub->isFocusable = onlyDisabled;
  // ShowPopup appends without looking for the element in the list, so the list is emptied first.
  // Going through kept backwards puts the outermost menu lowest and leaves the focus in the new
  // sub-menu.
  page->CloseAllPopups();
  for (auto i = kept.rbegin(); i != kept.rend(); ++i) page->ShowPopup(*i);
  Invalidate();
}

void TPDAUIEngineElementMenuItem::OnKeyDown(int key, bool& handled) {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_TAB) {
    handled = true;
    return;
  }
  if (key == VK_UP || key == VK_DOWN) {
    handled = true;
    auto* box = dynamic_cast<TPDAUIEngineElementBox*>(parent);
    if (box == nullptr || page == nullptr) return;
    auto const& siblings = box->children;
    auto const at = std::find(siblings.begin(), siblings.end(), this);
    if (at == siblings.end()) return;
    // Separators and disabled or hidden entries are stepped over. The search stops at either end
    // without wrapping, and the key counts as handled even when the focus stays.
    auto const takes = [](TPDAUIEngineElement const* e) { return e->isFocusable && e->visible && e->enabled; };
    if (key == VK_UP) {
      for (auto i = at; i != siblings.begin();) {
        --i;
        if (takes(*i)) {
          page->SetFocus(*i);
          return;
        }
      }
    } else {
      for (auto i = at + 1; i != siblings.end(); ++i) {
        if (takes(*i)) {
          page->SetFocus(*i);
          return;
        }
      }
    }
    return;
  }
  if (key == VK_RETURN || key == VK_SPACE) {
    handled = true;
    bool released = false;
    // The keys act on the press by way of the mouse release. The y of 0 makes a tool bar's
    // sub-menu open below the item.
    OnMouseUp(0, 0, 0, released);
    return;
  }
  // Claimed here but acted on in OnKeyUp. If the popup closed on the press, the release would go
  // to whatever has the focus next, and a page takes that as "cancel".
  if (key == VK_ESCAPE && parent != nullptr && parent->IsPopup()) {
    handled = true;
    return;
  }
  TPDAUIEngineElementBox::OnKeyDown(key, handled);
}

void TPDAUIEngineElementMenuItem::OnKeyUp(int key, bool& handled, int a) {
  if (key == VK_RETURN || key == VK_SPACE) {
    handled = true;
    return;
  }
  if (key == VK_ESCAPE && parent != nullptr && parent->IsPopup()) {
    handled = true;
    // Closes this one level; the page gives the focus back to the element that had it when the
    // popup was shown.
    if (page != nullptr) page->ClosePopup(parent);
    return;
  }
  TPDAUIEngineElementBox::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementMenuItem::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementBox::CopyFrom(from);
  auto const* m = dynamic_cast<TPDAUIEngineElementMenuItem const*>(&from);
  // From an element of another type, the box's part alone is taken over.
  if (m == nullptr) return;
  inToolBar = m->inToolBar;
  pressed = m->pressed;
  checked = m->checked;
  showcheck = m->showcheck;
  showImage = m->showImage;
  imagePressedName = m->imagePressedName;
  imagePressed = m->imagePressed;
  raiseMultipleCommandsWhenPressed = m->raiseMultipleCommandsWhenPressed;
  imageScale = m->imageScale;
}

void TPDAUIEngineElementMenuItem::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  // Create reads these back in this order, so a field added here needs its place there too. The
  // inToolBar value is written although Create works it out again, and its slot must stay.
  f << inToolBar << checked << showcheck << showImage << showLabel << imagePressedName << imageDisabledName
    << raiseMultipleCommandsWhenPressed << imageScale;
}
