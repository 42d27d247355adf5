#include "app/elements/pdaui_engine_element_tool_bar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_menu_item.h"
#include "tests/app_elements/menu_scene.h"

using menu_test::MenuScene;
using menu_test::Written;
using Item = TPDAUIEngineElementMenuItem;

namespace {

// Five items i1 .. i5 with their labels; the ones named in `hidden` are not shown.
std::string FiveItems(int maxChildElements, std::string const& hidden = "") {
  std::string xml = "<toolbar maxChildElements=\"" + std::to_string(maxChildElements) + "\" maximumHeight=\"30\">";
  for (int i = 1; i <= 5; ++i) {
    // Built in pieces: GCC 12 warns falsely about a literal joined to a number.
    std::string id = "i";
    id += std::to_string(i);
    xml += "<menuitem id=\"";
    xml += id;
    xml += "\" label=\"L";
    xml += std::to_string(i);
    xml += "\" onCommand=\"c";
    xml += std::to_string(i);
    xml += "\"";
    if (hidden.find(id) != std::string::npos) xml += " visible=\"false\"";
    xml += "/>";
  }
  return xml + "</toolbar>";
}

// The bar and the sub-menu as text: "more" when the button is shown, ids with "-" for hidden ones and
// "*" for a shown label.
std::string Split(TPDAUIEngineElementToolBar const& bar) {
  auto describe = [](TPDAUIEngineElement const* e) {
    auto const* item = dynamic_cast<Item const*>(e);
    std::string s = e->id.c_str();
    if (!e->visible) s += "-";
    if (item != nullptr && item->showLabel) s += "*";
    return s;
  };
  std::ostringstream o;
  for (TPDAUIEngineElement const* c : bar.children) {
    if (c == bar.moreItem) {
      o << (c->visible ? "more " : "");
    } else {
      o << describe(c) << " ";
    }
  }
  o << "|";
  if (bar.moreItem != nullptr && bar.moreItem->SubMenu() != nullptr) {
    for (TPDAUIEngineElement const* c : bar.moreItem->SubMenu()->children) o << " " << describe(c);
  }
  return o.str();
}

}  // namespace

// Which items stay in the bar and which the "more" button lists, over five items.
TEST(ToolBarLayout, SplitOverFiveItems) {
  struct Case {
    int max;
    std::string hidden;
    std::string want;
  };
  std::vector<Case> const cases = {
      {3, "", "more i4 i5 | i3* i2* i1*"},
      {-1, "", "i1 i2 i3 i4 i5 |"},
      {-7, "", "i1 i2 i3 i4 i5 |"},
      {5, "", "i1 i2 i3 i4 i5 |"},
      {9, "", "i1 i2 i3 i4 i5 |"},
      {0, "", "more i1 i2 i3 i4 i5 |"},
      {3, "i2", "more i4 i5 | i3* i2-* i1*"},
      {4, "i3", "i1 i2 i3- i4 i5 |"},
      {1, "", "more | i5* i4* i3* i2* i1*"},
  };
  for (Case const& c : cases) {
    MenuScene s;
    TPDAUIEngineElementToolBar bar;
    s.FromXml(bar, FiveItems(c.max, c.hidden));
    bar.SetBounds(0, 290, 240, 30);
    std::string const once = Split(bar);
    EXPECT_EQ(once, c.want) << c.max << " " << c.hidden;
    bar.SetBounds(0, 290, 240, 30);
    EXPECT_EQ(Split(bar), once) << "twice " << c.max;
    ASSERT_NE(bar.moreItem, nullptr);
    EXPECT_EQ(bar.children.front(), bar.moreItem);
  }
}

// The "more" button: the overflow mark, the bar's height as its width, the first item's look, a
// hidden sub-menu styled from the bar; made again after ClearItems; none while the bar is empty.
TEST(ToolBarLayout, TheMoreButton) {
  MenuScene s;
  TPDAUIEngineElementToolBar bar;
  s.FromXml(bar, R"(<toolbar maxChildElements="1" maximumHeight="30" paddingSubMenu="3" marginTopSubMenu="4" )"
                 R"(marginBottomSubMenu="5" marginLeftSubMenu="6" backgroundSubMenu="#FF0000"/>)");
  bar.SetBounds(0, 290, 240, 30);
  EXPECT_EQ(bar.moreItem, nullptr);
  EXPECT_TRUE(bar.children.empty());

  auto* first = new Item;
  bar.AddChild(first, nullptr, nullptr);
  first->backgrounds[TPDAUIEngineElement::kPressed].kind = TPDAUIEngineBackground::kColour;
  first->backgrounds[TPDAUIEngineElement::kPressed].colour = TColorIG(1, 2, 3);
  bar.AddChild(new Item, nullptr, nullptr);
  bar.SetBounds(0, 290, 240, 30);
  Item* more = bar.moreItem;
  ASSERT_NE(more, nullptr);
  EXPECT_TRUE(more->overflowItem);
  EXPECT_EQ(more->label, DString("AAA"));
  EXPECT_EQ(more->onCommand, DString("AAA"));
  EXPECT_EQ(more->checked, 0);
  EXPECT_FALSE(more->showcheck);
  EXPECT_EQ(more->minimumWidth, 30);
  EXPECT_EQ(more->maximumWidth, 30);
  EXPECT_TRUE(more->inToolBar);
  EXPECT_EQ(more->backgrounds[TPDAUIEngineElement::kPressed].colour, TColorIG(1, 2, 3));
  TPDAUIEngineElementMenu* sub = more->SubMenu();
  ASSERT_NE(sub, nullptr);
  EXPECT_FALSE(sub->visible);
  EXPECT_EQ(sub->backgrounds[TPDAUIEngineElement::kNormal].colour, TColorIG(255, 0, 0));
  EXPECT_EQ(sub->borders[TPDAUIEngineElement::kNormal].style, TPDAUIEngineBorder::kSolid);
  EXPECT_EQ(sub->padding.left, 3);
  EXPECT_EQ(sub->padding.inner, 0);
  EXPECT_EQ(sub->margin.top, 4);
  EXPECT_EQ(sub->margin.bottom, 5);
  EXPECT_EQ(sub->margin.left, 6);
  // A limit of one leaves the button alone in the bar.
  EXPECT_EQ(sub->children.size(), 2u);

  bar.ClearItems();
  EXPECT_EQ(bar.moreItem, nullptr);
  EXPECT_TRUE(bar.children.empty());
  bar.AddChild(new Item, nullptr, nullptr);
  bar.SetBounds(0, 290, 240, 30);
  EXPECT_NE(bar.moreItem, nullptr);
  EXPECT_EQ(bar.children.size(), 2u);

  // An open overflow menu does not outlive a new layout.
  s.page.popups.push_back(bar.moreItem->SubMenu());
  bar.SetBounds(0, 290, 240, 30);
  EXPECT_TRUE(s.page.popups.empty());
}

// While skins are compiled the bar is neither split nor laid out.
TEST(ToolBarLayout, NothingWhileCompilingSkins) {
  MenuScene s;
  s.engine.compileSkins = true;
  TPDAUIEngineElementToolBar bar;
  s.FromXml(bar, FiveItems(3));
  bar.SetBounds(0, 290, 240, 30);
  EXPECT_EQ(bar.moreItem, nullptr);
  EXPECT_EQ(bar.children.size(), 5u);
  EXPECT_EQ(bar.width, 0);
}

// A page of a menu, items (checked, in and out of a bar) and a bar, written and built again from the
// stream, is the same tree; the bar's own section is stored as the skin scale left it.
TEST(ToolBarRecords, ReadBackAsWritten) {
  MenuScene s(2.0f);
  TPDAUIEngineElementMenu root;
  s.FromXml(root, R"(<menu id="root"><menuitem id="a" label="A" checked="1"/>)"
                  R"(<toolbar id="bar" paddingSubMenu="3" marginTopSubMenu="4" marginBottomSubMenu="5" )"
                  R"(marginLeftSubMenu="6" backgroundSubMenu="#00FF00"><menuitem id="b" label="B" checked="0"/>)"
                  R"(</toolbar></menu>)");
  auto* bar = dynamic_cast<TPDAUIEngineElementToolBar*>(root.children.at(1));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->paddingSubMenu, 6);
  EXPECT_EQ(bar->marginLeftSubMenu, 12);
  std::string const bytes = Written(root);
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  in >> marker >> tag;
  TPDAUIEngineElementMenu back;
  ASSERT_TRUE(back.Create(&s.engine, &s.page, &s.page, nullptr, &in));
  EXPECT_TRUE(Written(back) == bytes);
  auto* backBar = dynamic_cast<TPDAUIEngineElementToolBar*>(back.children.at(1));
  ASSERT_NE(backBar, nullptr);
  EXPECT_EQ(backBar->paddingSubMenu, 6);
  EXPECT_EQ(backBar->marginTopSubMenu, 8);
  EXPECT_EQ(backBar->marginBottomSubMenu, 10);
  EXPECT_EQ(backBar->marginLeftSubMenu, 12);
  EXPECT_EQ(backBar->backgroundSubMenu.colour, TColorIG(0, 255, 0));
  auto* a = dynamic_cast<Item*>(back.children.at(0));
  auto* b = dynamic_cast<Item*>(backBar->children.at(0));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(a->inToolBar);
  EXPECT_TRUE(b->inToolBar);
  EXPECT_EQ(a->checked, 1);
  EXPECT_EQ(b->checked, 0);

  // The copy carries the sub-menu's look.
  TPDAUIEngineElementToolBar copy;
  copy.CopyFrom(*backBar);
  EXPECT_EQ(copy.marginTopSubMenu, 8);
  EXPECT_EQ(copy.backgroundSubMenu.colour, TColorIG(0, 255, 0));
}
