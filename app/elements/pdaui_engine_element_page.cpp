#include "app/elements/pdaui_engine_element_page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"
#include "engine/base/vectores.h"

namespace {

// A page hosted in an element of another page works on the outer page.
TPDAUIEngineElementPage* Outermost(TPDAUIEngineElementPage* p) {
  while (p->parent != nullptr && p->parent->page != nullptr) p = p->parent->page;
  return p;
}

}  // namespace

TPDAUIEngineElementPage::TPDAUIEngineElementPage(TPDAUIEngine* e)
    : builtTheme(0),
      builtLandscape(false),
      builtLanguage(0),
      builtScale(1.0f),
      resources(e),
      pressedElement(nullptr),
      keyDownElement(nullptr),
      focused(nullptr),
      shown(false),
      result(0),
      closed(false),
      reloadRequested(false),
      coversScreen(true),
      modal(false),
      arrowKeysChangeFocus(false),
      inInput(false),
      lastDrawTime(0) {
  tag = "page";
  engine = e;
  page = this;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kColour;
  backgrounds[kNormal].colour = TColoresIG::F_Gray();
}

TPDAUIEngineElementPage::~TPDAUIEngineElementPage() {
  DeleteAllChildren();
  StopTimer();
}

bool TPDAUIEngineElementPage::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* /*p*/, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  result = 0;
  closed = false;
  pressedElement = keyDownElement = focused = nullptr;
  layout = kVertical;
  padding = TPDAUIEnginePadding();
  margin = TPDAUIEngineMargin();
  resources.engine = e;
  if (e != nullptr) {
    builtSkinName = e->skinSettings.skinName;
    builtTheme = e->skinSettings.themeMode;
    builtLandscape = e->skinSettings.landscape;
    builtLanguage = e->skinSettings.language;
    builtScale = e->skinSettings.scale;
  }
  bool ok = true;
  if (stream != nullptr) {
    char marker = 0;
    DString pageTag;
    *stream >> marker >> pageTag;
    ok = TPDAUIEngineElementBox::Create(e, this, up, nullptr, stream);
    char last = 0;
    *stream >> arrowKeysChangeFocus >> last;
    if (last != '_') {
      if (e != nullptr) e->ShowErrorMessage("Error opening page, last byte must be '_'.", "Open page");
      ok = false;
    }
  } else {
    ok = TPDAUIEngineElementBox::Create(e, this, up, node, nullptr);
    if (node != nullptr) arrowKeysChangeFocus = node->GetAttributeBool("arrowKeysChangeFocus", arrowKeysChangeFocus, 0);
  }
  page = this;
  int screenW = 0;
  int screenH = 0;
  if (e != nullptr) {
    screenW = e->skinSettings.screenWidth;
    screenH = e->skinSettings.screenHeight;
  }
  // A page narrower or lower than the screen is centred and no longer covers it; margins inset it.
  int64_t l = 0, t = 0, w = screenW, h = screenH;
  if (maximumWidth < 2048) {
    w = maximumWidth;
    l = screenW / 2 - maximumWidth / 2;
    coversScreen = false;
  }
  if (margin.left != 0) {
    l += margin.left;
    w -= margin.left;
    coversScreen = false;
  }
  if (margin.right != 0) {
    w -= margin.right;
    coversScreen = false;
  }
  if (maximumHeight < 2048) {
    h = maximumHeight;
    t = screenH / 2 - maximumHeight / 2;
    coversScreen = false;
  }
  if (margin.top != 0) {
    t += margin.top;
    h -= margin.top;
    coversScreen = false;
  }
  if (margin.bottom != 0) {
    h -= margin.bottom;
    coversScreen = false;
  }
  auto clamp = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  SetBounds(clamp(l), clamp(t), clamp(w), clamp(h));
  return ok;
}

void TPDAUIEngineElementPage::Draw(IDC& dc, int x, int y) {
  if (visible && !closed) TPDAUIEngineElementBox::Draw(dc, x, y);
}

bool TPDAUIEngineElementPage::NeedsReload() {
  if (closed || engine == nullptr) return false;
  TPDAUIEngineSkinSettings const& s = engine->skinSettings;
  return std::string(s.skinName.c_str()) != builtSkinName.c_str() || s.themeMode != builtTheme ||
         s.landscape != builtLandscape || s.language != builtLanguage ||
         std::fabs(s.scale - builtScale) > 0.5f;
}

void TPDAUIEngineElementPage::Reload() {
  TPDAUIEngine* e = engine != nullptr ? engine : resources.engine;
  int const l = left, t = top, w = width, h = height;
  Detach();
  Create(e, this, parent, nullptr, nullptr);
  TranslateTexts();
  TPDAUIEngineCommand load(nullptr, "load");
  OnCommand(&load);
  SetBounds(l, t, w, h);
  reloadRequested = false;
  Invalidate();
}

void TPDAUIEngineElementPage::RequestReload() {
  reloadRequested = true;
  Invalidate();
}

// Focus lands only on an element of the page's tree at this moment: the element is looked up by its id.
void TPDAUIEngineElementPage::SetFocus(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = Outermost(this);
  if (p->closed) return;
  int const id = element != nullptr ? element->numericId : -1;
  if (p->focused != nullptr) {
    TPDAUIEngineElement* old = p->focused;
    p->focused = nullptr;
    if (old->engine == p->engine) old->OnLostFocus();
    // A handler moved the focus meanwhile.
    if (p->focused != nullptr) return;
  }
  p->focused = p->FindById(id);
  if (p->focused != nullptr) {
    p->focused->OnGotFocus();
    p->focused->ScrollIntoView();
  }
}

void TPDAUIEngineElementPage::ShowPopup(TPDAUIEngineElement* element) {
  if (element == nullptr) return;
  TPDAUIEngineElementPage* p = Outermost(this);
  p->popups.push_back(element);
  element->focusBeforePopup = p->focused != nullptr ? p->focused->numericId : 0;
  if (element->isFocusable) {
    p->SetFocus(element);
  } else {
    VectorP<TPDAUIEngineElement> list(10, 10, false);
    element->CollectElements(list, true);
    for (int i = 0; i < list.Count(); ++i) {
      TPDAUIEngineElement* e = &list[i];
      if (e->isFocusable && e->visible && e->enabled) {
        p->SetFocus(e);
        break;
      }
    }
  }
  if (p->engine != nullptr) p->engine->Invalidate(0);
}

void TPDAUIEngineElementPage::ClosePopup(TPDAUIEngineElement* element) {
  TPDAUIEngineElementPage* p = Outermost(this);
  auto const i = std::find(p->popups.begin(), p->popups.end(), element);
  if (i == p->popups.end()) return;
  p->popups.erase(i);
  bool restored = false;
  if (element->focusBeforePopup != 0) {
    if (TPDAUIEngineElement* before = p->FindById(element->focusBeforePopup); before != nullptr) {
      p->SetFocus(before);
      restored = true;
    }
  }
  if (p->engine != nullptr) p->engine->Invalidate(0);
  if (!restored) p->focused = nullptr;
}

void TPDAUIEngineElementPage::CloseAllPopups() {
  TPDAUIEngineElementPage* p = Outermost(this);
  while (!p->popups.empty()) p->ClosePopup(p->popups.back());
}

void TPDAUIEngineElementPage::Close(uint8_t r) {
  closed = true;
  result = r;
  Invalidate();
}

namespace {

// What focusing the element gives: the element when it can take the focus, the scroll bar of a
// scrolling box whose bar can, else none.
TPDAUIEngineElement* FocusTarget(TPDAUIEngineElement* e, TPDAUIEngineElement const* focused) {
  if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e);
      box != nullptr && box->layout == TPDAUIEngineElementBox::kVerticalScroll && box->scrollBar != nullptr) {
    TPDAUIEngineElement* bar = box->scrollBar;
    if (bar->visible && bar->isFocusable && bar != focused) return bar;
  }
  return e->isFocusable && e->IsShown() ? e : nullptr;
}

bool Takes(TPDAUIEngineElement const* e) { return e != nullptr && e->visible && e->isFocusable && e->enabled; }

// The box with the table layout the element sits in, or none.
TPDAUIEngineElementBox* Table(TPDAUIEngineElement const* e) {
  auto* box = e != nullptr ? dynamic_cast<TPDAUIEngineElementBox*>(e->parent) : nullptr;
  return box != nullptr && box->layout == TPDAUIEngineElementBox::kTable ? box : nullptr;
}

}  // namespace

// The scan starts beside the focused element of the page's element list and goes round it once.
void TPDAUIEngineElementPage::FocusBy(int direction) {
  TPDAUIEngineElementPage* p = Outermost(this);
  VectorP<TPDAUIEngineElement> list(10, 10, false);
  p->CollectElements(list, true);
  int const n = list.Count();
  if (n == 0) return;
  int at = -1;
  for (int i = 0; i < n && p->focused != nullptr; ++i) {
    if (&list[i] == p->focused) at = i;
  }
  int first = direction > 0 ? 0 : n - 1;
  int count = n;
  if (at >= 0) {
    first = (at + direction + n) % n;
    count = n - 1;
  }
  for (int k = 0, i = first; k < count; ++k, i = (i + direction + n) % n) {
    TPDAUIEngineElement* t = FocusTarget(&list[i], p->focused);
    if (t == nullptr) continue;
    p->SetFocus(t);
    return;
  }
}

void TPDAUIEngineElementPage::FocusNext() { FocusBy(1); }

void TPDAUIEngineElementPage::FocusPrevious() {
  TPDAUIEngineElementPage* p = Outermost(this);
  // From the first cell of a table the scan starts before the table.
  if (TPDAUIEngineElementBox* table = Table(p->focused); table != nullptr && table->IndexOfChild(p->focused) == 0)
    p->focused = table;
  FocusBy(-1);
}

void TPDAUIEngineElementPage::FocusUp() {
  TPDAUIEngineElementPage* p = Outermost(this);
  TPDAUIEngineElementBox* table = Table(p->focused);
  if (table == nullptr) {
    FocusPrevious();
    return;
  }
  int const columns = std::max(1, table->columns);
  int const i = table->IndexOfChild(p->focused);
  int const row = i / columns;
  if (row == 0) {
    p->focused = table;
    FocusPrevious();
    return;
  }
  int const above = (row - 1) * columns + i % columns;
  if (Takes(table->children[above])) {
    p->SetFocus(table->children[above]);
  } else {
    FocusPrevious();
  }
}

void TPDAUIEngineElementPage::FocusDown() {
  TPDAUIEngineElementPage* p = Outermost(this);
  TPDAUIEngineElementBox* table = Table(p->focused);
  if (table == nullptr) {
    FocusNext();
    return;
  }
  int const columns = std::max(1, table->columns);
  int const i = table->IndexOfChild(p->focused);
  int const row = i / columns;
  size_t const below = static_cast<size_t>(row + 1) * columns + i % columns;
  if (below < table->children.size() && Takes(table->children[below])) {
    p->SetFocus(table->children[below]);
    return;
  }
  // Out of the table's last row the scan starts after the table's last cell.
  if (row == table->rows - 1 && !table->children.empty()) p->focused = table->children.back();
  FocusNext();
}
