/*
 * Builds a menu on top of the box element: a vertical stack of children that can be laid out in a
 * page or shown at a point. A menu gets its settings from a stream record, from a node or, with
 * neither, from the constructor's defaults. ShowPopup then either hands the menu to the engine or
 * fits it to the screen and gives it to the page, and an Escape key-up asks the page to close it.
 * Save and the stream branch of Create share one field order and must change together.
 */
#include "app/elements/pdaui_engine_element_menu.h"

#include <cstdint>
#include <cstring>

#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/idc.h"
#include "platform/wintypes.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeMenu() { return new TPDAUIEngineElementMenu; }

// The factory's row of menus.
bool const kRegistered = [] {
  // Runs during static initialisation; the bool exists so that the lambda has something to
  // initialise.
  TPDAUIEngine::RegisterElementClass("menu", &MakeMenu);
  return true;
}();

}  // namespace

TPDAUIEngineElementMenu::TPDAUIEngineElementMenu() : showImages(true), mode(kModeDefault), maxChildElements(-1) {
  tag = "menu";
  layout = kVertical;
  padding.left = padding.top = padding.right = padding.inner = 0;
  // At scale 1: reading a node scales it as an absent size, and Create scales it otherwise.
  padding.bottom = 2;
  margin.left = margin.top = margin.right = margin.bottom = 0;
  borders[kNormal].style = TPDAUIEngineBorder::kSolid;
  borders[kNormal].width = 0;
  borders[kPressed].style = TPDAUIEngineBorder::kNone;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_White();
}

TPDAUIEngineElementMenu::~TPDAUIEngineElementMenu() = default;

bool TPDAUIEngineElementMenu::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    // The box's record comes first. The first failed read stops the chain, so later fields keep
    // their constructor values and Create returns false.
    ok = ok && ReadText(*stream, onHideCommand) && ReadBool(*stream, showImages) &&
         ReadInt(*stream, maxChildElements) && ReadInt(*stream, mode);
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    Text(*node, "onHideCommand", v, onHideCommand);
    showImages = node->GetAttributeBool("showImages", showImages, v);
    maxChildElements = node->GetAttributeInt("maxChildElements", maxChildElements, 1.0f, v);
    DString text;
    node->GetAttribute(text, "mode", "", v);
    // Any text other than these two leaves the mode as it was.
    if (std::strcmp(text.c_str(), "Default") == 0) {
      mode = kModeDefault;
    } else if (std::strcmp(text.c_str(), "Window") == 0) {
      mode = kModeWindow;
    }
  } else {
    // Nothing was read here, so the scale is applied by hand: at 1.5 the bottom padding becomes 3.
    padding.bottom = Truncated(2.0f * SkinScale(engine));
  }
  return ok;
}

void TPDAUIEngineElementMenu::SetBounds(int l, int t, int w, int h) { TPDAUIEngineElementBox::SetBounds(l, t, w, h); }

bool TPDAUIEngineElementMenu::IsToolBarSubMenu() const {
  // With no parent the cast gives null, so a menu without one is never a tool bar's sub-menu.
  auto const* item = dynamic_cast<TPDAUIEngineElementMenuItem const*>(parent);
  return item != nullptr && item->inToolBar;
}

void TPDAUIEngineElementMenu::Draw(IDC& dc, int ox, int oy) {
  ScaleInPlace scale(*this);
  int const state = GetState();
  TRectIG const r = Outer(*this, ox, oy);
  DrawLook(dc, *this, state, r);
  // A tool bar's sub-menu draws its items' separating lines in its own colour.
  if (IsToolBarSubMenu()) dc.SetPen(backgrounds[kNormal].colour, 1, 0);
  int const cx = Clamp(int64_t{ox} + left);
  int const cy = Clamp(int64_t{oy} + top);
  for (TPDAUIEngineElement* c : children) {
    if (c->visible) c->Draw(dc, cx, cy);
  }
  dc.RestorePen();
}

void TPDAUIEngineElementMenu::OnKeyDown(int key, bool& handled) {
  // Swallowed here, so the box's own key handling never sees these keys.
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_TAB || key == VK_UP || key == VK_DOWN) {
    handled = true;
    return;
  }
  TPDAUIEngineElementBox::OnKeyDown(key, handled);
}

void TPDAUIEngineElementMenu::OnKeyUp(int key, bool& handled, int a) {
  if (key == VK_RETURN || key == VK_SPACE) {
    handled = true;
    return;
  }
  if (key == VK_ESCAPE) {
    // Escape counts as handled even when there is no popup to close.
    if (IsPopup() && page != nullptr) page->ClosePopup(this);
    handled = true;
    return;
  }
  TPDAUIEngineElementBox::OnKeyUp(key, handled, a);
}

void TPDAUIEngineElementMenu::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementBox::CopyFrom(from);
  // A source that isn't a menu supplies just the box's part. The images flag, child limit and mode
  // stay this menu's own.
  if (auto const* menu = dynamic_cast<TPDAUIEngineElementMenu const*>(&from); menu != nullptr) {
    onHideCommand = menu->onHideCommand;
  }
}

void TPDAUIEngineElementMenu::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  f << onHideCommand << showImages << maxChildElements << mode;
}

void TPDAUIEngineElementMenu::ShowPopup(int x, int y, char const* closeCommand) {
  if (mode == kModeWindow) {
    // Each showing replaces the command, in both modes, so one read from a skin lasts until the
    // first ShowPopup; null clears it.
    onHideCommand = closeCommand != nullptr ? closeCommand : "";
    if (engine != nullptr) engine->ShowContextMenu(this, x, y);
    return;
  }
  if (mode != kModeDefault) return;
  // The sums are 64-bit so that a large x plus the width can't overflow.
  int64_t w = GetPreferredWidth(-1);
  int64_t h = GetPreferredHeight(Clamp(w));
  TPDAUIEngineSkinSettings const* settings = Settings(engine);
  int64_t const screenW = settings != nullptr ? settings->screenWidth : 0;
  int64_t const screenH = settings != nullptr ? settings->screenHeight : 0;
  int64_t px = x, py = y;
  // With x 700, width 200 and a screen of 800, the menu moves left to 600. The zero checks come
  // last, so a menu larger than the screen starts at its left or top edge.
  if (px + w > screenW) px = screenW - w;
  if (py + h > screenH) py = screenH - h;
  if (px < 0) px = 0;
  if (py < 0) py = 0;
  if (page != nullptr) {
    // Cut after placing: the position was worked out from the full preferred size.
    if (w > page->width) w = page->width;
    if (h > page->height) h = page->height;
  }
  SetBounds(Clamp(px), Clamp(py), Clamp(w), Clamp(h));
  if (page != nullptr) page->ShowPopup(this);
  onHideCommand = closeCommand != nullptr ? closeCommand : "";
  Invalidate();
}
