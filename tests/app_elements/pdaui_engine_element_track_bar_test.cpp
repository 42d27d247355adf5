#include "app/elements/pdaui_engine_element_track_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/widget_scene.h"

using widget_test::WidgetScene;

namespace {

uint16_t const kRed = TColorIG(255, 0, 0).Col16bits_565();

// A bar 120 x 20 with a red thumb 20 x 10: the thumb moves over 100 pixels.
struct Bar {
  Bar() : thumb(widget_test::Solid(20, 10, TColorIG(255, 0, 0))) {
    s.Put(bar);
    bar.font.size = 10;
    bar.image = thumb.get();
    bar.SetBounds(0, 0, 120, 20);
    bar.onCommand = "set";
  }
  // The first column the thumb covers, -1 when not drawn.
  int ThumbLeft() {
    Lienzo l(120, 20);
    widget_test::DrawOn(l, bar);
    return l.Extension(5, kRed).first;
  }
  int Commands() const { return static_cast<int>(s.listener.log.size()); }

  WidgetScene s;
  std::unique_ptr<TDibIG> thumb;
  TPDAUIEngineElementTrackBar bar;
};

}  // namespace

// Where the thumb is drawn for a value, mapped from the minimum; a value outside the range is drawn
// and stored clamped; an empty range puts the thumb at the start.
TEST(TrackBarGeometry, ThumbPlace) {
  struct Case {
    int minimum, maximum, value;
    int thumbLeft, stored;
  };
  std::vector<Case> const cases = {
      {0, 100, 50, 50, 50}, {0, 100, 0, 0, 0},     {0, 100, 100, 100, 100}, {50, 150, 100, 50, 100},
      {50, 150, 150, 100, 150}, {0, 100, 130, 100, 100}, {0, 100, -5, 0, 0}, {40, 40, 40, 0, 40},
  };
  for (Case const& c : cases) {
    Bar b;
    b.bar.minimumValue = c.minimum;
    b.bar.maximumValue = c.maximum;
    b.bar.value = c.value;
    EXPECT_EQ(b.ThumbLeft(), c.thumbLeft) << c.minimum << ".." << c.maximum << " at " << c.value;
    EXPECT_EQ(b.bar.value, c.stored) << c.minimum << ".." << c.maximum << " at " << c.value;
  }
}

// Dragging: the value follows x along the press row; 5 pixels off the row changes nothing and the
// release raises nothing; a disabled bar never acts.
TEST(TrackBarStylus, DragAlongThePressRow) {
  struct Case {
    char const* name;
    int minimum, maximum, border, padding;
    int dragX, dragY;
    int value, commands;
  };
  std::vector<Case> const cases = {
      {"to 75", 0, 100, 0, 0, 75, 12, 75, 2},
      {"to 75 inside a border and padding", 0, 100, 2, 3, 2 + 3 + 75, 10, 75, 2},
      {"4 pixels off the row", 0, 100, 0, 0, 30, 14, 30, 2},
      {"5 pixels off the row", 0, 100, 0, 0, 75, 15, 10, 0},
      {"from a minimum of 50", 50, 150, 0, 0, 25, 10, 75, 2},
      {"beyond the end", 0, 100, 0, 0, 400, 10, 100, 2},
      {"an empty range", 40, 40, 0, 0, 60, 10, 40, 2},
  };
  for (Case const& c : cases) {
    Bar b;
    b.bar.minimumValue = c.minimum;
    b.bar.maximumValue = c.maximum;
    b.bar.value = c.minimum < 10 ? 10 : c.minimum;
    b.bar.borders[TPDAUIEngineElement::kNormal].width = c.border;
    b.bar.padding.left = b.bar.padding.right = c.padding;
    b.bar.SetBounds(0, 0, 120 + 2 * c.border + 2 * c.padding, 20);
    b.bar.OnMouseDown(10, 10, 0, 0, 0);
    b.bar.OnMouseMove(c.dragX, c.dragY, 0, 0, 0, 0);
    bool handled = false;
    b.bar.OnMouseUp(c.dragX, c.dragY, 0, handled);
    EXPECT_TRUE(handled) << c.name;
    EXPECT_EQ(b.bar.value, c.value) << c.name;
    EXPECT_EQ(b.Commands(), c.commands) << c.name;
  }
  Bar d;
  d.bar.enabled = false;
  d.bar.value = 10;
  d.bar.OnMouseDown(10, 10, 0, 0, 0);
  d.bar.OnMouseMove(75, 10, 0, 0, 0, 0);
  bool handled = false;
  d.bar.OnMouseUp(75, 10, 0, handled);
  bool keyHandled = false;
  d.bar.OnKeyDown(39, keyHandled);
  EXPECT_EQ(d.bar.value, 10);
  EXPECT_EQ(d.Commands(), 0);
  EXPECT_FALSE(keyHandled);
}

// Arrow keys step by "smallStep" within the range; other keys are left to the page.
TEST(TrackBarKeys, ArrowsStepWithinTheRange) {
  Bar b;
  b.bar.value = 95;
  bool handled = false;
  b.bar.OnKeyDown(39, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(b.bar.value, 100);
  b.bar.OnKeyDown(37, handled);
  EXPECT_EQ(b.bar.value, 90);
  EXPECT_EQ(b.Commands(), 2);
  handled = false;
  b.bar.OnKeyDown(38, handled);
  EXPECT_FALSE(handled);
}

// The value text: centred over the thumb, kept inside the content at both ends; the track below it.
TEST(TrackBarGeometry, ValueText) {
  struct Case {
    int value;
    char const* text;
    int left, right;
  };
  // The test font is 5 pixels a byte: "0 %" is 15 wide, "50 %" 20, "100 %" 25; a thumb 10 wide moves
  // over 110 pixels.
  std::vector<Case> const cases = {{0, "0 %", 0, 15}, {50, "50 %", 50, 70}, {100, "100 %", 95, 120}};
  for (Case const& c : cases) {
    Bar b;
    std::unique_ptr<TDibIG> narrow = widget_test::Solid(10, 10, TColorIG(255, 0, 0));
    b.bar.image = narrow.get();
    b.bar.showValueAsText = true;
    b.bar.value = c.value;
    b.bar.SetBounds(0, 0, 120, 30);
    IDCdir dc;
    b.bar.Draw(dc, 0, 0);
    ASSERT_EQ(b.s.font->drawn.size(), 1u) << c.value;
    EXPECT_EQ(b.s.font->drawn[0].text, c.text);
    EXPECT_EQ(b.s.font->drawn[0].rect.left, c.left) << c.value;
    EXPECT_EQ(b.s.font->drawn[0].rect.right, c.right) << c.value;
  }
}

// The compiled record reads back what was written; XML values are taken unscaled.
TEST(TrackBarRecord, SaveCreateAndCopy) {
  WidgetScene s(2.0f);
  TPDAUIEngineElementTrackBar a;
  s.FromXml(a, "<trackbar value=\"7\" minimumValue=\"5\" maximumValue=\"9\" smallStep=\"2\" showValueAsText=\"true\" "
               "showBackgroundPressedAsProgress=\"true\"/>");
  EXPECT_EQ(a.value, 7);
  EXPECT_EQ(a.minimumValue, 5);
  EXPECT_EQ(a.maximumValue, 9);
  EXPECT_EQ(a.smallStep, 2);
  EXPECT_TRUE(a.showValueAsText && a.showBackgroundPressedAsProgress);
  TPDAUIEngineElementTrackBar b;
  ASSERT_TRUE(widget_test::ReadBack(s, widget_test::Written(a), b));
  EXPECT_EQ(widget_test::Written(a), widget_test::Written(b));
  EXPECT_EQ(b.maximumValue, 9);
  TPDAUIEngineElementTrackBar c;
  c.CopyFrom(a);
  EXPECT_EQ(c.smallStep, 2);
  EXPECT_TRUE(c.showBackgroundPressedAsProgress);
}

// The factory makes track bars for their skin tag.
TEST(TrackBarRecord, MadeByTheFactory) {
  WidgetScene s;
  std::unique_ptr<TPDAUIEngineElement> e(s.engine.CreateElement("trackbar"));
  ASSERT_NE(e, nullptr);
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementTrackBar*>(e.get()), nullptr);
  EXPECT_EQ(std::string(e->tag.c_str()), "trackbar");
}

// The progress fill: the pressed background's picture up to the thumb's middle, for the same place
// whatever the minimum; without progress mode nothing is filled.
TEST(TrackBarGeometry, ProgressFill) {
  uint16_t const kGreen = TColorIG(0, 255, 0).Col16bits_565();
  struct Case {
    int minimum, maximum, value;
    bool progress;
    int last;
  };
  // Thumb 20 wide over a bar 120 wide: the fill ends at half the thumb past its offset.
  std::vector<Case> const cases = {
      {0, 100, 50, true, 59}, {50, 150, 100, true, 59}, {0, 100, 100, true, 109}, {0, 100, 50, false, -1},
  };
  for (Case const& c : cases) {
    Bar b;
    std::unique_ptr<TDibIG> fill = widget_test::Solid(120, 10, TColorIG(0, 255, 0));
    b.bar.backgrounds[TPDAUIEngineElement::kPressed].image = fill.get();
    b.bar.showBackgroundPressedAsProgress = c.progress;
    b.bar.minimumValue = c.minimum;
    b.bar.maximumValue = c.maximum;
    b.bar.value = c.value;
    Lienzo l(120, 20);
    widget_test::DrawOn(l, b.bar);
    EXPECT_EQ(l.Extension(15, kGreen).second, c.last) << c.minimum << ".." << c.maximum << " at " << c.value;
  }
}
