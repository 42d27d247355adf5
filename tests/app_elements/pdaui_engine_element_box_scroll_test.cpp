/*
 * Exercises a box with the VerticalScroll layout together with the scroll bar it creates. Boxes
 * are built from XML text, filled with children of known height and laid out by SetBounds, which
 * decides whether the bar shows and sets its range. The tests then move the bar's scrollPosition
 * and check that drawing, hit tests, screen rectangles, the wheel and ScrollIntoView all agree
 * with it. Layout puts the position back to 0, so a test that wants another one sets it after
 * SetBounds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/lienzo.h"

using element_test::Scene;

namespace {

// The minimum height is what the layout stacks. The width of 10 is only a lower bound, since
// children are stretched to the width of the box.
TPDAUIEngineElement* Sized(char const* id, int h) {
  auto* e = new TPDAUIEngineElement;
  e->id = id;
  e->minimumWidth = 10;
  e->minimumHeight = h;
  return e;
}

// Takes the text by value because Parse gets a pointer into a writable buffer. A failed
// ASSERT_TRUE leaves only this helper, and the calling test goes on, so callers check the scroll
// bar before using it.
void FromXml(Scene& s, TPDAUIEngineElementBox& box, std::string text, TPDAUIEngineElement* parent = nullptr) {
  TPDAUIEngineXml node;
  ASSERT_TRUE(node.Parse(&text[0])) << text;
  EXPECT_TRUE(box.Create(&s.engine, &s.page, parent != nullptr ? parent : &s.page, &node, nullptr));
}

// A box that counts how often it is drawn.
class Counted : public TPDAUIEngineElementBox {
 public:
  // Counts first and then draws as a normal box, so the pixels stay the same as without the
  // counter.
  void Draw(IDC& dc, int x, int y) override {
    ++draws;
    TPDAUIEngineElementBox::Draw(dc, x, y);
  }
  int draws = 0;
};

}  // namespace

TEST(BoxScroll, TheBarShowsOnlyForContentTallerThanTheBox) {
  struct Case {
    char const* name;
    int children;
    char const* mode;
    bool floating;
    bool rtl;
    bool shown;
    // Holds edges, not sizes, so the checks below add the bar's width and height to its position.
    TRectIG bar;  // left, top, right, bottom
    // The inner width is 100 - 2 = 98. A fixed bar takes 16 of it and leaves 82, and the
    // right-to-left bar takes 17 and leaves 81. A floating bar lies over the children and leaves
    // all 98.
    int childWidth;
    // A single child 100 high ends at 1 + 2 + 104 = 107, and taking off 4 and 2 in the same way
    // gives 101.
    int content;
    int view;
    bool focusable;
  };
  // Box 100 x 50, border 1, paddings top 2 bottom 2 inner 4; children 20 high.
  // Three children end at y = 1 + 2 + 3 * 24 = 75: content 75 - 4 - 2, view 50 - 2 - 2 - 2.
  std::vector<Case> const cases = {
      {"fits", 1, "simple", false, false, false, TRectIG(0, 0, 0, 0), 98, 0, 0, false},
      {"taller", 3, "simple", false, false, true, TRectIG(83, 3, 99, 47), 82, 69, 44, false},
      {"floating", 3, "default", true, false, true, TRectIG(83, 3, 99, 47), 98, 69, 44, false},
      {"right to left", 3, "simple", false, true, true, TRectIG(1, 3, 18, 47), 81, 69, 44, false},
      {"one child in simple mode", 1, "simple", false, false, true, TRectIG(83, 3, 99, 47), 82, 101, 44, true},
      {"one child in another mode", 1, "iscroll", false, false, true, TRectIG(83, 3, 99, 47), 82, 101, 44, false},
  };
  for (Case const& c : cases) {
    Scene s;
    s.engine.skinSettings.rightToLeft = c.rtl;
    TPDAUIEngineElementBox box;
    FromXml(s, box,
            std::string(R"(<box layout="VerticalScroll" border="Solid 1 #000000" paddingTop="2" paddingBottom="2")") +
                R"( paddingInner="4" scrollmode=")" + c.mode + "\" showVerticalScrollBarFloating=\"" +
                (c.floating ? "true" : "false") + "\"/>");
    ASSERT_NE(box.scrollBar, nullptr);
    TPDAUIEngineElementVScrollBar& bar = *box.scrollBar;
    // The child's height depends on the words in the case name: a name with "one child" gets one
    // 100 high, the others get 20. Renaming a case can change its layout.
    bool const tall = std::string(c.name).find("one child") != std::string::npos;
    for (int i = 0; i < c.children; ++i) box.AddChild(Sized("c", tall ? 100 : 20), nullptr, nullptr);
    // Stale values, set so that the checks after the layout prove it resets the position to 0 and
    // the step to 10.
    bar.scrollPosition = 7;
    bar.step = 3;
    box.SetBounds(0, 0, 100, 50);
    EXPECT_EQ(bar.visible, c.shown) << c.name;
    EXPECT_EQ(bar.scrollPosition, 0) << c.name;
    EXPECT_EQ(box.children[0]->width, c.childWidth) << c.name;
    EXPECT_EQ(box.children[0]->left, 1) << c.name;
    EXPECT_EQ(box.children[0]->top, 3) << c.name;
    // The bar's place and range are checked only where it shows; a hidden bar has nothing to
    // scroll.
    if (!c.shown) continue;
    EXPECT_EQ(bar.left, c.bar.left) << c.name;
    EXPECT_EQ(bar.top, c.bar.top) << c.name;
    EXPECT_EQ(bar.left + bar.width, c.bar.right) << c.name;
    EXPECT_EQ(bar.top + bar.height, c.bar.bottom) << c.name;
    EXPECT_EQ(bar.contentHeight, c.content) << c.name;
    EXPECT_EQ(bar.visibleHeight, c.view) << c.name;
    EXPECT_EQ(bar.step, 10) << c.name;
    EXPECT_EQ(bar.isFocusable, c.focusable) << c.name;
  }
}

TEST(BoxScroll, NodeSettingsGoToTheBar) {
  Scene s;
  TPDAUIEngineElementBox box;
  FromXml(s, box,
          R"(<box layout="VerticalScroll" scrollTrackVisible="false" scrollTimeout="300" smothScroll="false")"
          R"( scrollmode="iscroll"/>)");
  ASSERT_NE(box.scrollBar, nullptr);
  EXPECT_FALSE(box.scrollBar->scrollTrackVisible);
  // scrollTimeout of the box becomes the timer interval of the bar, in place of the 25 that a box
  // without the attribute gets below.
  EXPECT_EQ(box.scrollBar->timerInterval, 300u);
  EXPECT_TRUE(box.scrollBar->autoScroll);
  EXPECT_FALSE(box.scrollBar->smothScroll);
  EXPECT_EQ(box.scrollBar->scrollMode, TPDAUIEngineElementVScrollBar::kModeIscroll);
  EXPECT_EQ(box.scrollBar->mode, TPDAUIEngineElementVScrollBar::kModeIscroll);
  EXPECT_EQ(box.scrollBar->parent, &box);
  // A box with no scroll attributes shows the defaults: visible track, interval 25, automatic mode
  // and a minimum width of 16.
  TPDAUIEngineElementBox plain;
  FromXml(s, plain, R"(<box layout="VerticalScroll"/>)");
  EXPECT_TRUE(plain.scrollBar->scrollTrackVisible);
  EXPECT_EQ(plain.scrollBar->timerInterval, 25u);
  EXPECT_EQ(plain.scrollBar->scrollMode, TPDAUIEngineElementVScrollBar::kModeAuto);
  EXPECT_STREQ(plain.scrollBar->tag.c_str(), "vscrollbar");
  EXPECT_EQ(plain.scrollBar->minimumWidth, 16);
  TPDAUIEngineElementBox vertical;
  FromXml(s, vertical, R"(<box layout="Vertical" scrollmode="iscroll"/>)");
  // Only the layout decides whether a bar exists. Code that reaches for scrollBar must expect null
  // for other layouts, even when the node has a scrollmode.
  EXPECT_EQ(vertical.scrollBar, nullptr);
}

namespace {

// A scrolling box 20 x 20 at (0, 0) with children 10 high of the given colours, scrolled to 5.
struct ScrolledBox {
  explicit ScrolledBox(Scene& s, std::vector<char const*> const& colours, char const* mode = "default") {
    FromXml(s, box, std::string(R"(<box layout="VerticalScroll" scrollmode=")") + mode + "\"/>");
    for (char const* colour : colours) {
      auto* child = new Counted;
      // The colour doubles as the id, so a hit test can name the child it found.
      child->id = colour;
      child->minimumHeight = 10;
      child->backgrounds[TPDAUIEngineElement::kNormal].Parse(colour, nullptr);
      box.AddChild(child, nullptr, nullptr);
    }
    box.SetBounds(0, 0, 20, 20);
    // Must come after SetBounds, because the layout would put the position back to 0.
    box.scrollBar->scrollPosition = 5;
  }
  TPDAUIEngineElementBox box;
};

}  // namespace

// Drawing is clipped to the content, moved up by the position, and passes over children out of view.
TEST(BoxScroll, DrawingClippedScrolledAndFiltered) {
  Scene s;
  ScrolledBox sb(s, {"#FF0000", "#00FF00", "#0000FF", "#FFFFFF"});
  ASSERT_TRUE(sb.box.scrollBar->visible);
  // The box is 20 wide and the bar takes 16, so 4 columns are left to the children.
  EXPECT_EQ(sb.box.children[0]->width, 4);
  // Larger than the box in both directions, so that drawing outside the box would leave marks.
  Lienzo l(24, 40);
  IDCdir dc;
  dc.rasterizer = &l.r;
  sb.box.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  uint16_t const red = TColorIG(255, 0, 0).Col16bits_565(), green = TColorIG(0, 255, 0).Col16bits_565(),
                 blue = TColorIG(0, 0, 255).Col16bits_565();
  std::vector<uint16_t> column;
  std::vector<uint16_t> expected;
  for (int y = 0; y < 24; ++y) {
    column.push_back(l.At(1, y));
    // At position 5 the first child covers rows -5 to 4, the second 5 to 14, and the third 15 to
    // 24 but cut off at 20. Rows from 20 on must still hold the untouched canvas.
    expected.push_back(y < 5 ? red : (y < 15 ? green : (y < 20 ? blue : 0)));
  }
  EXPECT_EQ(column, expected);
  EXPECT_TRUE(l.GuardaIntacta());
  std::vector<int> draws;
  // The cast holds because ScrolledBox adds nothing but Counted children.
  for (TPDAUIEngineElement* c : sb.box.children) draws.push_back(static_cast<Counted*>(c)->draws);
  // The fourth child starts at 30, below 5 + view 20.
  EXPECT_EQ(draws, (std::vector<int>{1, 1, 1, 0}));
}

TEST(BoxScroll, HitsTheBarFirstThenChildrenAtThePosition) {
  struct Case {
    int x;
    int y;
    char const* hit;
  };
  // A point on a child is looked up at y + 5: 4 becomes 9 and is in the first child, 5 becomes 10
  // and is in the second, and 15 becomes 20 and is in the third. From x 4 on the bar answers.
  std::vector<Case> const cases = {
      {1, 0, "#FF0000"}, {1, 4, "#FF0000"}, {1, 5, "#00FF00"}, {1, 15, "#0000FF"}, {5, 3, "bar"}, {19, 19, "bar"},
  };
  Scene s;
  ScrolledBox sb(s, {"#FF0000", "#00FF00", "#0000FF"});
  sb.box.scrollBar->id = "bar";
  for (Case const& c : cases) {
    TPDAUIEngineElement* hit = sb.box.HitTest(c.x, c.y);
    ASSERT_NE(hit, nullptr) << c.x << "," << c.y;
    EXPECT_STREQ(hit->id.c_str(), c.hit) << c.x << "," << c.y;
  }
  // A hidden bar is passed over: its place belongs to the box.
  sb.box.scrollBar->visible = false;
  EXPECT_EQ(sb.box.HitTest(19, 19), &sb.box);
}

TEST(BoxScroll, SearchesRectanglesAndTheWheel) {
  Scene s;
  ScrolledBox sb(s, {"#FF0000", "#00FF00", "#0000FF"});
  TPDAUIEngineElementVScrollBar& bar = *sb.box.scrollBar;
  EXPECT_EQ(sb.box.FindById(bar.numericId), &bar);
  EXPECT_EQ(sb.box.FindById(sb.box.children[2]->numericId), sb.box.children[2]);
  // The content moves up by the position; the bar stays where it is drawn.
  EXPECT_EQ(sb.box.GetScreenRect().top, -5);
  // The unscrolled bottom is 20, and 20 - 5 = 15.
  EXPECT_EQ(sb.box.GetContentScreenRect().bottom, 15);
  EXPECT_EQ(sb.box.children[1]->GetScreenRect().top, 5);
  EXPECT_EQ(bar.GetScreenRect().top, 0);
  EXPECT_EQ(bar.GetScreenRect().left, 4);
  // Two steps a notch, kept within the content; down first.
  std::vector<int> positions;
  // A notch is 120 and moves two steps of 10. From 5 the first notch would reach 25 but stops at
  // 30 - 20 = 10, content less view; going back, 10 - 20 stops at 0.
  for (int delta : {120, 120, -120, -120, -120}) {
    sb.box.OnMouseWheel(3, 3, delta);
    positions.push_back(bar.scrollPosition);
  }
  EXPECT_EQ(positions, (std::vector<int>{10, 10, 0, 0, 0}));
  EXPECT_FALSE(s.engine.invalidatedElements.empty());
  // The simple mode takes the wheel and does nothing with it.
  ScrolledBox simple(s, {"#FF0000", "#00FF00", "#0000FF"}, "simple");
  // The position set by ScrolledBox must still be 5 afterwards.
  simple.box.OnMouseWheel(3, 3, 120);
  EXPECT_EQ(simple.box.scrollBar->scrollPosition, 5);
}

TEST(BoxScroll, ScrollIntoViewMovesThePositionAndWalksUp) {
  // Box 100 x 50, paddingTop 3, ten children 20 high: content 200, view 47.
  auto make = [](Scene& s, TPDAUIEngineElementBox& box, TPDAUIEngineElement* parent) {
    // Child i starts at 3 + 20 * i, and the view is 50 - 3 = 47, which is what the sums below rely
    // on.
    FromXml(s, box, R"(<box layout="VerticalScroll" paddingTop="3"/>)", parent);
    for (int i = 0; i < 10; ++i) box.AddChild(Sized(std::to_string(i).c_str(), 20), nullptr, nullptr);
    box.SetBounds(0, 0, 100, 50);
  };
  Scene s;
  TPDAUIEngineElementBox box;
  make(s, box, nullptr);
  ASSERT_EQ(box.scrollBar->visibleHeight, 47);
  TPDAUIEngineElement* sixth = box.children[5];  // top 103
  sixth->ScrollIntoView();
  // The child ends below the view, so the position moves just far enough for its lower edge to
  // meet the bottom of the view: 73.
  EXPECT_EQ(box.scrollBar->scrollPosition, 103 + 20 - 47 - 3);
  EXPECT_EQ(s.engine.invalidatedElements.back(), &box);
  box.children[1]->ScrollIntoView();  // top 23, above the view
  // For a child above the view its top is lined up instead, less the padding: 23 - 3 = 20.
  EXPECT_EQ(box.scrollBar->scrollPosition, 20);
  box.children[1]->ScrollIntoView();  // in view now: nothing moves
  EXPECT_EQ(box.scrollBar->scrollPosition, 20);
  // The bar itself is never brought into view.
  box.scrollBar->ScrollIntoView();
  EXPECT_EQ(box.scrollBar->scrollPosition, 20);

  // Above the view of an inner box, the walk goes on: the inner box is below the outer view.
  TPDAUIEngineElementBox outer;
  make(s, outer, nullptr);
  TPDAUIEngineElementBox innerBox;
  make(s, innerBox, &outer);
  // The inner box is never added to the outer one's children, only given it as parent, so no
  // layout places it and its top is set by hand.
  innerBox.top = 150;
  innerBox.scrollBar->scrollPosition = 100;
  innerBox.children[2]->ScrollIntoView();  // top 43 < 100
  EXPECT_EQ(innerBox.scrollBar->scrollPosition, 40);
  // The outer box brings the whole inner box into view, not the child: 150 + 50 - 47 - 3 = 150.
  EXPECT_EQ(outer.scrollBar->scrollPosition, 150 + 50 - 47 - 3);
  // A hidden bar goes back to the top.
  innerBox.scrollBar->visible = false;
  innerBox.children[9]->ScrollIntoView();
  EXPECT_EQ(innerBox.scrollBar->scrollPosition, 0);
}

// A shared bar would tie both boxes to one position, so the copy needs a bar of its own, with
// itself as parent and the settings carried over.
TEST(BoxScroll, ACopyScrollsOnABarOfItsOwn) {
  Scene s;
  TPDAUIEngineElementBox box;
  FromXml(s, box, R"(<box layout="VerticalScroll" scrollTimeout="90" scrollmode="default" smothScroll="false"/>)");
  for (int i = 0; i < 3; ++i) {
    auto* child = new TPDAUIEngineElementBox;
    child->minimumHeight = 20;
    box.AddChild(child, nullptr, nullptr);
  }
  std::unique_ptr<TPDAUIEngineElement> clone(box.Clone());
  // Clone returns the base type; the cast also proves that the copy is a real box.
  auto* copy = dynamic_cast<TPDAUIEngineElementBox*>(clone.get());
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->scrollBar, nullptr);
  EXPECT_NE(copy->scrollBar, box.scrollBar);
  EXPECT_EQ(copy->scrollBar->parent, copy);
  EXPECT_EQ(copy->scrollBar->timerInterval, 90u);
  EXPECT_EQ(copy->scrollBar->mode, TPDAUIEngineElementVScrollBar::kModeDefault);
  EXPECT_FALSE(copy->scrollBar->smothScroll);
  ASSERT_EQ(copy->children.size(), 3u);
  // The original was never laid out, so the copy's bar shows through its own layout: three
  // children of 20 make 60, more than the height of 30.
  copy->SetBounds(0, 0, 50, 30);
  EXPECT_TRUE(copy->scrollBar->visible);
  // The width of 50 less the bar's 16.
  EXPECT_EQ(copy->children[0]->width, 34);
}
