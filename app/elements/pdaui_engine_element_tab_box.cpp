/*
 * Builds tab boxes from five registered classes and keeps the pressed button and the shown page in
 * step. A press on a tab button finds the row and then the tab box through the parent links, turns
 * the button into its position among the visible ones and hands that to SelectTab. Create and Save
 * use the same position, so a stored box comes back with the same tab as long as the same buttons
 * are visible.
 */
#include "app/elements/pdaui_engine_element_tab_box.h"

#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"

using namespace widget_fields;

namespace {

// One template gives each class below its own factory function, whose address the registration
// needs.
template <class T>
TPDAUIEngineElement* Make() {
  return new T;
}

// The factory's rows of the five tab box classes.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("tabbox", &Make<TPDAUIEngineElementTabBox>);
  TPDAUIEngine::RegisterElementClass("tabboxbuttons", &Make<TPDAUIEngineElementTabBoxButtons>);
  TPDAUIEngine::RegisterElementClass("tabboxbutton", &Make<TPDAUIEngineElementTabBoxButton>);
  TPDAUIEngine::RegisterElementClass("tabboxpages", &Make<TPDAUIEngineElementTabBoxPages>);
  TPDAUIEngine::RegisterElementClass("tabboxpage", &Make<TPDAUIEngineElementTabBoxPage>);
  return true;
}();

}  // namespace

TPDAUIEngineElementTabBox::TPDAUIEngineElementTabBox() : buttons(nullptr), pages(nullptr) {
  (void)kRegistered;
  tag = "tabbox";
  flex = 1;
}

TPDAUIEngineElementTabBox::~TPDAUIEngineElementTabBox() = default;

bool TPDAUIEngineElementTabBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  buttons = nullptr;
  pages = nullptr;
  // The children exist only once the box has been created. The casts give null for a child of
  // another class or in the other order, and the methods here check for that.
  if (children.size() == 2) {
    buttons = dynamic_cast<TPDAUIEngineElementTabBoxButtons*>(children[0]);
    pages = dynamic_cast<TPDAUIEngineElementTabBoxPages*>(children[1]);
  }
  int selected = 0;
  if (stream != nullptr) {
    ok = ok && ReadInt(*stream, selected);
  } else if (node != nullptr) {
    selected = node->GetAttributeInt("selectedIndex", selected, 1.0f, 0);
  }
  SelectTab(selected);
  return ok;
}

void TPDAUIEngineElementTabBox::SelectTab(int index) {
  if (buttons == nullptr) return;
  int noted = -1;
  int position = 0;
  for (size_t i = 0; i < buttons->children.size(); ++i) {
    TPDAUIEngineElement* b = buttons->children[i];
    // Hidden buttons take no position and keep their pressed state. With the first of three
    // buttons hidden, index 1 presses the third button and notes 2, so the page at index 2 is
    // shown: pages go by the plain index, buttons by the visible position.
    if (!b->visible) continue;
    b->pressed = position == index;
    if (b->pressed) noted = static_cast<int>(i);
    ++position;
  }
  if (pages == nullptr) return;
  for (size_t i = 0; i < pages->children.size(); ++i) pages->children[i]->visible = static_cast<int>(i) == noted;
  // The card layout places only the card index's page: it follows the selection, or no page would
  // get bounds but the first.
  pages->cardIndex = noted;
}

int TPDAUIEngineElementTabBox::GetSelectedIndex() {
  if (buttons == nullptr) return -1;
  int position = 0;
  for (TPDAUIEngineElement* b : buttons->children) {
    if (!b->visible) continue;
    if (b->pressed) return position;
    ++position;
  }
  return -1;
}

void TPDAUIEngineElementTabBox::Save(TFicheroZKV& f) {
  TPDAUIEngineElementBox::Save(f);
  // Written after the box's record because Create reads it after the box and its children; -1 is
  // stored when no visible button is pressed.
  f << GetSelectedIndex();
}

TPDAUIEngineElementTabBoxButtons::TPDAUIEngineElementTabBoxButtons() {
  (void)kRegistered;
  tag = "tabboxbuttons";
  layout = kHorizontal;
}

TPDAUIEngineElementTabBoxButtons::~TPDAUIEngineElementTabBoxButtons() = default;

TPDAUIEngineElementTabBoxButton::TPDAUIEngineElementTabBoxButton() {
  (void)kRegistered;
  tag = "tabboxbutton";
  autoPress = true;
  isFocusable = false;
}

TPDAUIEngineElementTabBoxButton::~TPDAUIEngineElementTabBoxButton() = default;

void TPDAUIEngineElementTabBoxButton::OnMouseDown(int x, int y, int button, int a, int b) {
  TPDAUIEngineElementButton::OnMouseDown(x, y, button, a, b);
  if (!enabled || button != 0) return;
  auto* row = dynamic_cast<TPDAUIEngineElementTabBoxButtons*>(parent);
  if (row == nullptr) return;
  auto* box = dynamic_cast<TPDAUIEngineElementTabBox*>(row->parent);
  if (box == nullptr) return;
  // Runs after the base press, whose toggle may have released the tab that was already selected;
  // SelectTab presses it again.
  box->SelectTab(row->IndexAmongVisible(this));
  // SelectTab just sets states, so the newly shown page needs this layout to get its bounds.
  box->Relayout();
  box->Invalidate();
}

TPDAUIEngineElementTabBoxPages::TPDAUIEngineElementTabBoxPages() {
  (void)kRegistered;
  tag = "tabboxpages";
  layout = kCardHorizontal;
  flex = 1;
}

TPDAUIEngineElementTabBoxPages::~TPDAUIEngineElementTabBoxPages() = default;

TPDAUIEngineElementTabBoxPage::TPDAUIEngineElementTabBoxPage() {
  (void)kRegistered;
  tag = "tabboxpage";
}

TPDAUIEngineElementTabBoxPage::~TPDAUIEngineElementTabBoxPage() = default;
