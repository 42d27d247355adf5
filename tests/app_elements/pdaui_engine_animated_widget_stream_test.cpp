/*
 * Builds a page of six widgets from skin XML, saves it as a byte record, reads that record into an
 * empty box and compares the two. FromXml makes the first tree, Written turns a tree into bytes,
 * and ReadBack makes the second tree, whose children are checked in the order of the XML.
 * Shortened copies of the same bytes are read last and have to be refused.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/elements/pdaui_engine_element_slider_box.h"
#include "app/elements/pdaui_engine_element_slider_label.h"
#include "app/elements/pdaui_engine_element_tab_box.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;

namespace {

// One element of each class, the tab box with a selection beyond its buttons.
char const kPage[] =
    "<box layout=\"Vertical\">"
    "<sliderbox sliderKind=\"VerticalInverted\" sliderVelocity=\"320\"><box id=\"v1\"/><box id=\"v2\"/></sliderbox>"
    "<sliderlabel label=\"A long text\" sliderVelocity=\"1500\"/>"
    "<progressbar value=\"40\" maximumValue=\"80\" direction=\"ImageCards\" imageCardsCount=\"4\" imageScale=\"1.5\"/>"
    "<radiobutton label=\"One\" checked=\"true\" imageScale=\"1.25\"/>"
    "<separator paddingLeft=\"3\"/>"
    "<tabbox selectedIndex=\"5\"><tabboxbuttons><tabboxbutton label=\"T\"/></tabboxbuttons>"
    "<tabboxpages><tabboxpage/></tabboxpages></tabbox>"
    "</box>";

}  // namespace

// Saved and read back, the page's record is the one the skin node gave: writing the read-back tree
// again gives the same bytes, and the fields come back.
TEST(AnimatedWidgetRecords, PageFromXmlAndFromItsRecord) {
  WidgetScene s;
  TPDAUIEngineElementBox fromXml;
  s.FromXml(fromXml, kPage);
  ASSERT_EQ(fromXml.children.size(), 6u);
  std::string const bytes = widget_test::Written(fromXml);
  TPDAUIEngineElementBox back;
  ASSERT_TRUE(widget_test::ReadBack(s, bytes, back));
  // Equal bytes alone would not show a field that the record leaves out, so values from kPage are
  // also checked one by one below.
  EXPECT_EQ(widget_test::Written(back), bytes);
  // The checks below index children 0 to 5, so a wrong count has to end the test here.
  ASSERT_EQ(back.children.size(), 6u);
  auto* slider = dynamic_cast<TPDAUIEngineElementSliderBox*>(back.children[0]);
  ASSERT_NE(slider, nullptr);
  EXPECT_EQ(slider->sliderKind, TPDAUIEngineElementSliderBox::kVerticalInverted);
  EXPECT_EQ(slider->sliderVelocity, 320);
  EXPECT_EQ(slider->children.size(), 2u);
  auto* label = dynamic_cast<TPDAUIEngineElementSliderLabel*>(back.children[1]);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->sliderVelocity, 1500);
  auto* bar = dynamic_cast<TPDAUIEngineElementProgressBar*>(back.children[2]);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->direction, TPDAUIEngineElementProgressBar::kImageCards);
  EXPECT_EQ(bar->imageCardsCount, 4);
  auto* radio = dynamic_cast<TPDAUIEngineElementRadioButton*>(back.children[3]);
  ASSERT_NE(radio, nullptr);
  EXPECT_TRUE(radio->checked);
  EXPECT_STREQ(back.children[4]->tag.c_str(), "separator");
  EXPECT_EQ(back.children[4]->padding.left, 3);
  auto* tabs = dynamic_cast<TPDAUIEngineElementTabBox*>(back.children[5]);
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(tabs->buttons, nullptr);
  // Index 5 lies past the single button, so the tree read back has nothing selected and its one
  // page is hidden.
  EXPECT_EQ(tabs->GetSelectedIndex(), -1);
  EXPECT_FALSE(tabs->pages->children[0]->visible);
  // Every record cut short is refused without harm.
  for (size_t n = 0; n + 1 < bytes.size(); n += 7) {
    // Prefixes of 0, 7, 14 and so on bytes are each read into a new box, so nothing left by one
    // refused read can reach the next.
    TPDAUIEngineElementBox cut;
    EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, n), cut)) << n;
  }
}
