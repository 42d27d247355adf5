#include "app/elements/pdaui_engine_element_tool_bar.h"

#include <cstdint>
#include <string>

#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_widget_fields.h"
#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_resources.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv.h"

using namespace widget_fields;

namespace {

TPDAUIEngineElement* MakeToolBar() { return new TPDAUIEngineElementToolBar; }

// The factory's row of tool bars.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("toolbar", &MakeToolBar);
  return true;
}();

char const kMoreImage[] = "commonToolBarButtonMore";

// The overflow button's label and command.
char const kMoreText[] = "AAA";

}  // namespace

TPDAUIEngineElementToolBar::TPDAUIEngineElementToolBar()
    : paddingSubMenu(0), marginTopSubMenu(0), marginBottomSubMenu(0), marginLeftSubMenu(0), moreItem(nullptr) {
  (void)kRegistered;
  tag = "toolbar";
  layout = kHorizontal;
  borders[kNormal].width = 0;
  borders[kNormal].style = TPDAUIEngineBorder::kNone;
}

TPDAUIEngineElementToolBar::~TPDAUIEngineElementToolBar() = default;

bool TPDAUIEngineElementToolBar::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                        TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool ok = TPDAUIEngineElementMenu::Create(e, p, up, node, stream);
  if (stream != nullptr) {
    ok = ok && backgroundSubMenu.Read(*stream) && ReadInt(*stream, paddingSubMenu) &&
         ReadInt(*stream, marginTopSubMenu) && ReadInt(*stream, marginBottomSubMenu) &&
         ReadInt(*stream, marginLeftSubMenu);
    if (ok && page != nullptr && !backgroundSubMenu.imageName.IsEmpty())
      backgroundSubMenu.image = page->resources.GetImage(backgroundSubMenu.imageName.c_str());
  } else if (node != nullptr) {
    int const v = ThemeMode(engine);
    float const s = SkinScale(engine);
    DString text;
    static char const kAbsent[] = "\x7F\x01";
    node->GetAttribute(text, "backgroundSubMenu", kAbsent, v);
    if (std::string(text.c_str()) != kAbsent)
      backgroundSubMenu.Parse(text.c_str(), page != nullptr ? &page->resources : nullptr);
    paddingSubMenu = node->GetAttributeInt("paddingSubMenu", paddingSubMenu, s, v);
    marginTopSubMenu = node->GetAttributeInt("marginTopSubMenu", marginTopSubMenu, s, v);
    marginBottomSubMenu = node->GetAttributeInt("marginBottomSubMenu", marginBottomSubMenu, s, v);
    marginLeftSubMenu = node->GetAttributeInt("marginLeftSubMenu", marginLeftSubMenu, s, v);
  }
  return ok;
}

void TPDAUIEngineElementToolBar::ClearItems() {
  DeleteAllChildren();
  moreItem = nullptr;
}

void TPDAUIEngineElementToolBar::MakeMoreItem() {
  TPDAUIEngineElement const& first = *children.front();
  auto* more = new TPDAUIEngineElementMenuItem;
  more->imageName = kMoreImage;
  InsertChild(more, 0, nullptr, nullptr);
  more->label = kMoreText;
  more->onCommand = kMoreText;
  more->overflowItem = true;
  more->checked = 0;
  more->showcheck = false;
  more->imageScale = 1.0f;
  more->minimumWidth = more->maximumWidth = maximumHeight;
  more->image = page != nullptr ? page->resources.GetImage(kMoreImage) : nullptr;
  for (int state : {kNormal, kPressed}) {
    more->backgrounds[state] = first.backgrounds[state];
    more->borders[state] = first.borders[state];
  }

  auto* sub = new TPDAUIEngineElementMenu;
  more->AddChild(sub, nullptr, nullptr);
  sub->visible = false;
  for (int state = 0; state < kNumStates; ++state) sub->foregrounds[state] = foregrounds[state];
  sub->borders[kNormal] = borders[kNormal];
  sub->borders[kNormal].style = TPDAUIEngineBorder::kSolid;
  for (int state : {kPressed, kFocus, kHover}) sub->borders[state] = borders[state];
  sub->backgrounds[kNormal] = backgroundSubMenu;
  for (int state : {kPressed, kDisabled, kFocus, kHover}) sub->backgrounds[state] = backgrounds[state];
  sub->padding.Add(paddingSubMenu);
  sub->padding.inner = 0;
  sub->margin.top = marginTopSubMenu;
  sub->margin.bottom = marginBottomSubMenu;
  sub->margin.left = marginLeftSubMenu;
  moreItem = more;
}

void TPDAUIEngineElementToolBar::SetBounds(int l, int t, int w, int h) {
  if (engine != nullptr && engine->compileSkins) return;
  // An open overflow menu must not outlive the new split; its close command belongs to no one now.
  for (TPDAUIEngineElementPage* p = page; p != nullptr;) {
    p->popups.clear();
    if (p->parent == nullptr || p->parent->page == nullptr || p->parent->page == p) break;
    p = p->parent->page;
  }
  // A bar the application has not filled yet has nothing to copy the button's look from: the button
  // waits for the first layout that finds an item.
  if (moreItem == nullptr && !children.empty()) MakeMoreItem();
  if (moreItem != nullptr) {
    TPDAUIEngineElementMenu* sub = moreItem->SubMenu();
    moreItem->visible = false;
    while (sub != nullptr && !sub->children.empty()) {
      TPDAUIEngineElement* back = sub->children.front();
      sub->children.erase(sub->children.begin());
      back->parent = this;
      children.insert(children.begin() + 1, back);
      if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(back); item != nullptr) item->showLabel = false;
    }
    int shown = 0;
    for (TPDAUIEngineElement const* c : children) shown += c->visible ? 1 : 0;
    size_t n = 0;
    int counted = 0;
    for (size_t i = children.size(); i-- > 0;) {
      if (!children[i]->visible) continue;
      if (++counted == maxChildElements) {
        n = i;
        break;
      }
    }
    if (maxChildElements >= 0 && maxChildElements < shown && sub != nullptr) {
      float const s = SkinScale(engine);
      for (size_t k = 0; k < n && children.size() > 1; ++k) {
        TPDAUIEngineElement* moved = children[1];
        children.erase(children.begin() + 1);
        moved->parent = sub;
        sub->children.insert(sub->children.begin(), moved);
        moved->align = kAuto;
        moved->padding.right = Truncated(10.0f * s);
        moved->maximumWidth = 9999;
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(moved); item != nullptr) item->showLabel = true;
      }
      moreItem->visible = true;
    }
    if (sub != nullptr) {
      for (TPDAUIEngineElement* c : sub->children) {
        if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(c); item != nullptr) item->showLabel = true;
      }
    }
  }
  for (TPDAUIEngineElement* c : children) {
    if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(c); item != nullptr) item->showLabel = false;
  }
  TPDAUIEngineElementBox::SetBounds(l, t, w, h);
}

void TPDAUIEngineElementToolBar::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementMenu::CopyFrom(from);
  auto const* bar = dynamic_cast<TPDAUIEngineElementToolBar const*>(&from);
  if (bar == nullptr) return;
  backgroundSubMenu = bar->backgroundSubMenu;
  paddingSubMenu = bar->paddingSubMenu;
  marginTopSubMenu = bar->marginTopSubMenu;
  marginBottomSubMenu = bar->marginBottomSubMenu;
  marginLeftSubMenu = bar->marginLeftSubMenu;
}

void TPDAUIEngineElementToolBar::Save(TFicheroZKV& f) {
  TPDAUIEngineElementMenu::Save(f);
  backgroundSubMenu.Write(f);
  f << paddingSubMenu << marginTopSubMenu << marginBottomSubMenu << marginLeftSubMenu;
}
