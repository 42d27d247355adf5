#include "app/elements/pdaui_engine_element_combo_box.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

// The text flags of the shown value: word ellipsis, single line, vertical centre; centre and right.
constexpr int kTextFlags = 0x40024;
constexpr int kDtCentre = 0x01;
constexpr int kDtRight = 0x02;

// The list's choice, the only command the combo box passes on.
char const kChoice[] = "selectedIndexChanged";

TPDAUIEngineElement* MakeComboBox() { return new TPDAUIEngineElementComboBox; }

bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("combobox", &MakeComboBox);
  return true;
}();

void DrawImage(IDC& dc, TDibIG& image, TRectIG const& dst, TPDAUIEngine const* engine) {
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  TColorIG const* transparent = settings != nullptr ? &settings->transparentColor : nullptr;
  dc.StretchDIBits_Transparent(dst, TRectIG(0, 0, image.Width(), image.AHeight()), image, transparent);
}

}  // namespace

TPDAUIEngineElementComboBox::TPDAUIEngineElementComboBox()
    : mode(kModeDefault),
      list(new TPDAUIEngineElementListBox),
      arrowImage(nullptr),
      arrowImagePressed(nullptr),
      hideImageInSelectedItem(true) {
  (void)kRegistered;
  tag = "combobox";
  pack = kCenter;
  align = kAuto;
  isFocusable = true;
  borders[kNormal].style = TPDAUIEngineBorder::kSolid;
  borders[kNormal].width = 1;
  borders[kNormal].colour = TColorIG(255, 0, 0);
  // At scale 1: reading a node scales them with every absent size, and Create scales them otherwise.
  padding.top = padding.bottom = padding.left = padding.right = 2;
  padding.inner = 0;
  list->backgrounds[kFocus] = list->backgrounds[kNormal];
  list->borders[kFocus] = list->borders[kNormal];
  list->onCommand = kChoice;
}

TPDAUIEngineElementComboBox::~TPDAUIEngineElementComboBox() { delete list; }

bool TPDAUIEngineElementComboBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                         TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElement::Create(e, p, up, node, stream);
  list->Create(engine, page, this, nullptr, nullptr);
  list->onCommand = kChoice;
  float const s = SkinScale(engine);
  if (stream != nullptr) {
    int fontSize = 0;
    ok = ok && ReadText(*stream, value) && ReadInt(*stream, list->selectedIndex) &&
         ReadBool(*stream, list->showImage) && ReadText(*stream, beforeShowListCommand) &&
         ReadInt(*stream, fontSize) && ReadInt(*stream, mode) && ReadBool(*stream, hideImageInSelectedItem);
    list->font = font;
    if (ok) list->font.size = fontSize;
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    Text(*node, "value", v, value);
    DString text;
    node->GetAttribute(text, "mode", "", v);
    if (std::string(text.c_str()) == "Default") {
      mode = kModeDefault;
    } else if (std::string(text.c_str()) == "Window") {
      mode = kModeWindow;
    }
    Text(*node, "beforeShowListCommand", v, beforeShowListCommand);
    hideImageInSelectedItem = node->GetAttributeBool("hideImageInSelectedItem", hideImageInSelectedItem);
    list->selectedIndex = node->GetAttributeInt("selectedindex", -1, 1.0f, 0);
    list->showImage = node->GetAttributeBool("showImage", true);
    list->font = font;
    list->font.size = node->GetAttributeInt("fontListBoxSize", font.size, s, 0);
  } else {
    padding.top = padding.bottom = padding.left = padding.right = Truncated(2.0f * s);
    list->font = font;
  }
  list->font.CreateStockFont(nullptr);
  list->id = (std::string(id.c_str()) + "__listbox").c_str();
  TakeLookToList();
  LookUpArrowImages();
  return ok;
}

void TPDAUIEngineElementComboBox::TakeLookToList() {
  TPDAUIEngineElementListBox& l = *list;
  l.borders[kNormal] = borders[kNormal];
  l.borders[kFocus] = borders[kFocus];
  l.backgrounds[kNormal] = backgrounds[kNormal];
  l.backgrounds[kFocus] = backgrounds[kNormal];
  l.itemBackgrounds[TPDAUIEngineElementListBox::kItem] = backgrounds[kNormal];
  l.itemBackgrounds[TPDAUIEngineElementListBox::kItemFocus] = backgrounds[kFocus];
  l.itemBackgrounds[TPDAUIEngineElementListBox::kItemPressed] = backgrounds[kPressed];
  l.itemForegrounds[TPDAUIEngineElementListBox::kItem] = foregrounds[kNormal];
  l.itemForegrounds[TPDAUIEngineElementListBox::kItemFocus] = foregrounds[kFocus];
  l.itemForegrounds[TPDAUIEngineElementListBox::kItemHover] = foregrounds[kHover];
}

void TPDAUIEngineElementComboBox::LookUpArrowImages() {
  if (page == nullptr) return;
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  if (settings == nullptr) return;
  // The skin keeps one arrow for every theme: no night form is asked for.
  arrowImage =
      page->resources.GetImage(settings->commonImages[TPDAUIEngineSkinSettings::kCommonComboDropDown].c_str());
  arrowImagePressed = page->resources.GetImage(
      settings->commonImages[TPDAUIEngineSkinSettings::kCommonComboDropDownPressed].c_str());
}

int TPDAUIEngineElementComboBox::GetPreferredHeight(int /*width*/) {
  int const text = engine != nullptr ? engine->MeasureText(font, DString("A"), 1024, 0).cy : 0;
  int64_t const h = int64_t{text} + padding.top + padding.bottom + 2 * int64_t{borders[kNormal].width};
  return Clamped(h, minimumHeight, maximumHeight);
}

int TPDAUIEngineElementComboBox::GetPreferredWidth(int /*height*/) {
  int const text = engine != nullptr ? engine->MeasureText(font, value, -1, 0).cx : 0;
  int64_t const w = int64_t{text} + padding.left + padding.right + 2 * int64_t{borders[kNormal].width};
  return Clamped(w, minimumWidth, maximumWidth);
}

void TPDAUIEngineElementComboBox::SetBounds(int l, int t, int w, int h) {
  list->padding = padding;
  list->borders[kNormal] = borders[kNormal];
  TPDAUIEngineElement::SetBounds(l, t, w, h);
}

int TPDAUIEngineElementComboBox::GetSelectedIndex() const { return list->selectedIndex; }

void TPDAUIEngineElementComboBox::SetSelectedIndex(int index) {
  if (index >= list->items.Count()) return;
  list->selectedIndex = index;
  value = index >= 0 ? list->items[index].text : DString();
  Invalidate();
}

bool TPDAUIEngineElementComboBox::ListOpen() { return list->IsPopup(); }

bool TPDAUIEngineElementComboBox::MayShow() {
  if (beforeShowListCommand.IsEmpty()) return true;
  if (ListOpen()) return false;
  // A copy: the receiver may change the combo box.
  DString const command = beforeShowListCommand;
  return RaiseCommand(command.c_str(), 0, 0, false) != 0;
}

void TPDAUIEngineElementComboBox::ShowList() {
  if (mode == kModeWindow) {
    if (!MayShow()) return;
    if (engine != nullptr) engine->ShowComboChoice(this, 0);
    return;
  }
  if (mode != kModeDefault || !MayShow()) return;
  TRectIG const r = GetContentScreenRect();
  int const w = Clamp(int64_t{r.right} - r.left);
  int const below = Clamp(int64_t{r.bottom} + 1);
  list->SetBounds(r.left, below, w, 100);
  int64_t h = list->GetPreferredHeight(w);
  list->SetBounds(r.left, below, w, Clamp(h));
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  int64_t const screen = settings != nullptr ? settings->screenHeight : 0;
  int64_t const bottom = r.bottom;
  if (bottom + h > screen) {
    int64_t const pitch = int64_t{list->itemHeight} + list->padding.inner;
    if (pitch <= 0) {
      // Reducing by nothing would never fit.
      h = screen - bottom;
    } else {
      while (bottom + h > screen) h -= pitch;
    }
    int64_t top = below;
    int64_t const minimum = std::min<int64_t>(list->items.Count(), 4) * pitch;
    if (h < minimum) {
      TPDAUIEngineBorder const& b = list->borders[kNormal];
      h = minimum + 2 * int64_t{b.width} + list->padding.top + list->padding.bottom;
      // Its last pixel row on the screen's last one.
      top = screen - h;
    }
    list->SetBounds(r.left, Clamp(top), w, Clamp(h));
  }
  list->EnsureItemVisible(list->selectedIndex);
  if (page == nullptr) return;
  page->ShowPopup(list);
  page->SetFocus(list);
}

void TPDAUIEngineElementComboBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr || command->sender != list || std::string(command->command.c_str()) != kChoice) return;
  if (page != nullptr) {
    page->SetFocus(this);
    page->CloseAllPopups();
  }
  DString const text = onCommand;
  RaiseCommand(text.c_str(), 0, 0, false);
}

void TPDAUIEngineElementComboBox::OnMouseDown(int /*x*/, int /*y*/, int button, int /*a*/, int /*b*/) {
  if (!enabled || button != 0) return;
  pressed = true;
  if (page != nullptr) page->SetFocus(this);
  Invalidate();
  if (mode == kModeDefault) ShowList();
}

void TPDAUIEngineElementComboBox::OnMouseUp(int x, int y, int button, bool& /*handled*/) {
  if (!enabled || button != 0) return;
  pressed = false;
  Invalidate();
  if (0 <= x && x <= width && 0 <= y && y <= height && mode == kModeWindow) ShowList();
}

void TPDAUIEngineElementComboBox::OnMouseWheel(int x, int y, int delta) {
  TPDAUIEngineElementPage* p = GetPage();
  if (mode == kModeDefault && p != nullptr && !p->popups.empty()) {
    list->OnMouseWheel(x, y, delta);
    return;
  }
  TPDAUIEngineElement::OnMouseWheel(x, y, delta);
}

void TPDAUIEngineElementComboBox::OnKeyDown(int key, bool& handled) {
  if (enabled) {
    if (key == VK_RETURN || key == VK_SPACE || (key == VK_ESCAPE && ListOpen())) {
      pressed = true;
      Invalidate();
      handled = true;
      return;
    }
    if (key == VK_END) {
      SetSelectedIndex(list->items.Count() - 1);
      handled = true;
      return;
    }
    if (key == VK_HOME) {
      if (list->items.Count() > 0) SetSelectedIndex(0);
      handled = true;
      return;
    }
  }
  TPDAUIEngineElement::OnKeyDown(key, handled);
}

void TPDAUIEngineElementComboBox::OnKeyUp(int key, bool& handled, int a) {
  if (enabled) {
    if (key == VK_RETURN || key == VK_SPACE) {
      pressed = false;
      Invalidate();
      handled = true;
      ShowList();
      return;
    }
    if (key == VK_ESCAPE && ListOpen()) {
      pressed = false;
      Invalidate();
      handled = true;
      if (mode == kModeDefault && page != nullptr) {
        page->CloseAllPopups();
        page->SetFocus(this);
      }
      return;
    }
  }
  TPDAUIEngineElement::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementComboBox::Draw(IDC& dc, int x, int y) {
  TRectIG const outer = Outer(*this, x, y);
  TRectIG text = Content(*this, outer);
  bool const open = ListOpen();
  int state = kNormal;
  if (!enabled) {
    state = kDisabled;
  } else if (pressed || open) {
    state = kPressed;
  } else if (IsFocused()) {
    state = kFocus;
  } else if (hover) {
    state = kHover;
  }
  TRectIG inner = outer;
  TPDAUIEngineBackground::FitInsideBorder(inner, borders[state == kPressed ? kPressed : kFocus]);
  backgrounds[state].Draw(dc, inner);
  borders[state].Draw(dc, outer);

  int a = align;
  if ((a == kAuto && RightToLeft(engine)) || a == kEnd) {
    int64_t const shift = int64_t{padding.right} - padding.left;
    text.left = Clamp(text.left + shift);
    text.right = Clamp(text.right + shift);
    a = kEnd;
  } else if (a == kAuto) {
    a = kStart;
  }

  float const s = SkinScale(engine);
  int const index = list->selectedIndex;
  if (list->showImage && !hideImageInSelectedItem && index >= 0 && index < list->items.Count() &&
      list->items[index].image != nullptr) {
    TDibIG& picture = *list->items[index].image;
    int const w = Truncated(static_cast<float>(picture.Width()) * s);
    int const h = Truncated(static_cast<float>(picture.AHeight()) * s);
    int const d = Truncated(static_cast<float>(int64_t{text.bottom} - text.top - h) * 0.5f);
    int64_t const top = int64_t{text.top} + d;
    if (a == kStart) {
      int64_t const l = int64_t{text.left} + d;
      DrawImage(dc, picture, TRectIG(Clamp(l), Clamp(top), Clamp(l + w), Clamp(top + h)), engine);
      text.left = Clamp(l + w + padding.inner);
    } else {
      int64_t const r = int64_t{text.right} - d;
      DrawImage(dc, picture, TRectIG(Clamp(r - w), Clamp(top), Clamp(r), Clamp(top + h)), engine);
      text.right = Clamp(r - w - padding.inner);
    }
  }

  int const arrowWidth = arrowImage != nullptr ? arrowImage->Width() : 0;
  int const reserved = Truncated(static_cast<float>(arrowWidth) * s);
  if (a == kStart) {
    text.right = Clamp(int64_t{text.right} - reserved - padding.right);
  } else if (a == kEnd) {
    text.left = Clamp(int64_t{text.left} + reserved + padding.left);
  }

  if (engine != nullptr) {
    int flags = kTextFlags;
    if (a == kCenter) {
      flags |= kDtCentre;
    } else if (a == kEnd) {
      flags |= kDtRight;
    }
    engine->DrawText(dc, font, foregrounds[state], nullptr, value, text, flags, -1);
  }

  if (!enabled) return;
  TDibIG* arrow = open ? arrowImagePressed : arrowImage;
  if (arrow == nullptr) return;
  int const w = arrow->Width();
  int const h = arrow->AHeight();
  int64_t const top = int64_t{outer.top} + (int64_t{outer.bottom} - outer.top - h) / 2;
  int64_t const l = (a == kCenter || a == kEnd || a == kStretch)
                        ? int64_t{outer.left}
                        : int64_t{outer.right} - w - Truncated(s * 4.0f);
  DrawImage(dc, *arrow, TRectIG(Clamp(l), Clamp(top), Clamp(l + w), Clamp(top + h)), engine);
}

void TPDAUIEngineElementComboBox::DrawItem(IDC& /*dc*/, int /*left*/, int /*top*/, int /*right*/, int /*bottom*/,
                                           int /*index*/, bool /*selected*/) {}

void TPDAUIEngineElementComboBox::DrawItemOfCombo(void* comboBox, IDC& dc, int left, int top, int right, int bottom,
                                                  int index, bool selected) {
  if (comboBox == nullptr) return;
  static_cast<TPDAUIEngineElementComboBox*>(comboBox)->DrawItem(dc, left, top, right, bottom, index, selected);
}

TPDAUIEngineElement* TPDAUIEngineElementComboBox::FindById(int n) {
  if (n == numericId) return this;
  return list->FindById(n);
}

void TPDAUIEngineElementComboBox::Detach() {
  list->Detach();
  TPDAUIEngineElement::Detach();
}

void TPDAUIEngineElementComboBox::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElement::CopyFrom(from);
  auto const* c = dynamic_cast<TPDAUIEngineElementComboBox const*>(&from);
  if (c == nullptr) return;
  list->font.size = c->list->font.size;
  list->showImage = c->list->showImage;
  hideImageInSelectedItem = c->hideImageInSelectedItem;
  mode = c->mode;
}

void TPDAUIEngineElementComboBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElement::Save(f);
  f << value << list->selectedIndex << list->showImage << beforeShowListCommand << list->font.size << mode
    << hideImageInSelectedItem;
}
