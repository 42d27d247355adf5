/*
 * Checks how a tab box ties its row of buttons to its pages. Each scene parses a skin text into an
 * element tree, and the selection then comes from the selectedIndex attribute, a press on a button
 * or a SelectTab call. The outcome is read back from the pressed and visible flags of the
 * children, so buttons and pages are compared together. Some trees are also written to a record
 * and read into a fresh element, which must arrive at the same selection.
 */
#include "app/elements/pdaui_engine_element_tab_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_xml.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;

namespace {

// Both arguments are pasted unescaped into a tag, so they must be complete name="value" pairs or
// empty; firstButton reaches button "a" alone.
std::string TabBoxXml(char const* attributes, char const* firstButton = "") {
  return std::string("<tabbox ") + attributes +
         "><tabboxbuttons><tabboxbutton id=\"a\" onCommand=\"tabA\" " + firstButton +
         "/><tabboxbutton id=\"b\"/><tabboxbutton id=\"c\"/></tabboxbuttons>"
         "<tabboxpages><tabboxpage id=\"pa\"/><tabboxpage id=\"pb\"/><tabboxpage id=\"pc\"/></tabboxpages></tabbox>";
}

// Pressed buttons and visible pages as "PRR/HVH" (P pressed, R released; V visible, H hidden).
std::string States(TPDAUIEngineElementTabBox& t) {
  // Dereferences both boxes, so callers assert first that buttons and pages are set.
  std::string s;
  for (TPDAUIEngineElement* b : t.buttons->children) s += b->pressed ? 'P' : 'R';
  s += '/';
  for (TPDAUIEngineElement* p : t.pages->children) s += p->visible ? 'V' : 'H';
  return s;
}

}  // namespace

// Selection by position among the visible buttons, pages matched by their index among all.
TEST(TabBoxSelect, PositionsAndPages) {
  struct Case {
    char const* name;
    char const* attributes;
    char const* firstButton;
    std::string states;
    // Counts visible buttons only, whereas cardIndex below counts all pages, hidden buttons' pages
    // included.
    int selected;
    int cardIndex;
  };
  // With "a" hidden the visible buttons are b and c: position 0 is b, whose index among all is 1,
  // so page pb shows while the selected position stays 0. Position 2 then has no button, and
  // nothing is pressed or shown.
  std::vector<Case> const cases = {
      {"default", "", "", "PRR/VHH", 0, 0},
      {"second", "selectedIndex=\"1\"", "", "RPR/HVH", 1, 1},
      {"first hidden, position 0", "selectedIndex=\"0\"", "visible=\"false\"", "RPR/HVH", 0, 1},
      {"beyond the visible", "selectedIndex=\"3\"", "", "RRR/HHH", -1, -1},
      {"first hidden, beyond", "selectedIndex=\"2\"", "visible=\"false\"", "RRR/HHH", -1, -1},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    TPDAUIEngineElementTabBox tabs;
    s.FromXml(tabs, TabBoxXml(c.attributes, c.firstButton));
    ASSERT_NE(tabs.buttons, nullptr) << c.name;
    ASSERT_NE(tabs.pages, nullptr) << c.name;
    EXPECT_EQ(States(tabs), c.states) << c.name;
    EXPECT_EQ(tabs.GetSelectedIndex(), c.selected) << c.name;
    EXPECT_EQ(tabs.pages->cardIndex, c.cardIndex) << c.name;
    // The shown page is the one laid out.
    tabs.SetBounds(0, 0, 90, 60);
    // With no selection cardIndex is -1, which as a size_t would index far past the children.
    if (c.cardIndex >= 0) {
      EXPECT_GT(tabs.pages->children[static_cast<size_t>(c.cardIndex)]->width, 0) << c.name;
    }
    std::string const bytes = widget_test::Written(tabs);
    // Gets no attributes of its own, so its states can come only from the record.
    TPDAUIEngineElementTabBox back;
    EXPECT_TRUE(widget_test::ReadBack(s, bytes, back)) << c.name;
    ASSERT_NE(back.buttons, nullptr);
    EXPECT_EQ(States(back), c.states) << c.name;
    EXPECT_EQ(back.GetSelectedIndex(), c.selected) << c.name;
  }
}

// Taps: another tab selects it, the selected one stays, a right-button press changes nothing.
TEST(TabBoxSelect, TapsOnTheButtons) {
  WidgetScene s;
  TPDAUIEngineElementTabBox tabs;
  s.FromXml(tabs, TabBoxXml(""));
  tabs.SetBounds(0, 0, 90, 60);
  auto* second = dynamic_cast<TPDAUIEngineElementTabBoxButton*>(tabs.buttons->children[1]);
  auto* first = dynamic_cast<TPDAUIEngineElementTabBoxButton*>(tabs.buttons->children[0]);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->autoPress);
  EXPECT_FALSE(first->isFocusable);
  // The press alone must select; no release is sent.
  second->OnMouseDown(1, 1, 0, 0, 0);
  EXPECT_EQ(States(tabs), "RPR/HVH");
  second->OnMouseDown(1, 1, 0, 0, 0);
  EXPECT_EQ(States(tabs), "RPR/HVH");
  // "a" is unselected at this point, so a press that counted would show as PRR/VHH.
  first->OnMouseDown(1, 1, 1, 0, 0);
  EXPECT_EQ(States(tabs), "RPR/HVH");
  first->OnMouseDown(1, 1, 0, 0, 0);
  EXPECT_EQ(States(tabs), "PRR/VHH");
  EXPECT_GT(tabs.pages->children[0]->width, 0);
}

// Children other than a buttons box followed by a pages box leave the tab box without references: no
// selection, and -1 stored.
TEST(TabBoxSelect, OtherChildrenSelectNothing) {
  std::vector<std::string> const texts = {
      "<tabbox selectedIndex=\"1\"><tabboxpages/><tabboxbuttons/></tabbox>",
      "<tabbox><tabboxbuttons><tabboxbutton/></tabboxbuttons></tabbox>",
      "<tabbox><box><tabboxbutton/></box><tabboxpages><tabboxpage/></tabboxpages></tabbox>",
  };
  for (std::string const& text : texts) {
    WidgetScene s;
    TPDAUIEngineElementTabBox tabs;
    s.FromXml(tabs, text);
    EXPECT_EQ(tabs.buttons, nullptr) << text;
    EXPECT_EQ(tabs.GetSelectedIndex(), -1) << text;
    // Must do nothing without references; it runs before the write so that a stored 0 would be
    // noticed.
    tabs.SelectTab(0);
    std::string const bytes = widget_test::Written(tabs);
    TPDAUIEngineElementTabBox back;
    EXPECT_TRUE(widget_test::ReadBack(s, bytes, back));
    EXPECT_EQ(back.GetSelectedIndex(), -1);
  }
  // A buttons box alone still gets its pressed states.
  WidgetScene s;
  TPDAUIEngineElementTabBox tabs;
  // Here the second child is a plain box, and the buttons reference is set; with no second child
  // at all it stays null.
  s.FromXml(tabs, "<tabbox><tabboxbuttons><tabboxbutton/><tabboxbutton/></tabboxbuttons><box/></tabbox>");
  ASSERT_NE(tabs.buttons, nullptr);
  EXPECT_EQ(tabs.pages, nullptr);
  tabs.SelectTab(1);
  // States can't be used here, since pages is null.
  EXPECT_EQ(tabs.GetSelectedIndex(), 1);
}

// The five tags and their defaults.
TEST(TabBoxSelect, FactoryRowsAndDefaults) {
  WidgetScene s;
  for (char const* tag : {"tabbox", "tabboxbuttons", "tabboxbutton", "tabboxpages", "tabboxpage"}) {
    std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement(tag));
    ASSERT_NE(made, nullptr) << tag;
    EXPECT_STREQ(made->tag.c_str(), tag);
  }
  // These temporaries never see a node, so the values are those of the constructors.
  EXPECT_EQ(TPDAUIEngineElementTabBox().flex, 1);
  EXPECT_EQ(TPDAUIEngineElementTabBoxButtons().layout, TPDAUIEngineElementBox::kHorizontal);
  EXPECT_EQ(TPDAUIEngineElementTabBoxPages().layout, TPDAUIEngineElementBox::kCardHorizontal);
  EXPECT_EQ(TPDAUIEngineElementTabBoxPages().flex, 1);
}
