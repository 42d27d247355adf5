#include "app/elements/pdaui_engine_element_slider_label.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/graphics/idc_dir.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/lienzo.h"

using widget_test::WidgetScene;

namespace {

// One drawing pass at that engine time into a small canvas.
void Pass(WidgetScene& s, TPDAUIEngineElementSliderLabel& label, uint32_t time) {
  s.engine.lastDrawTime = time;
  s.engine.now = time;
  Lienzo l(80, 20);
  IDCdir dc;
  dc.rasterizer = &l.r;
  label.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
}

}  // namespace

// A text 60 pixels wider than the label (20 characters of 6 in 60): rests 1 s, scrolls 2 s, rests 1 s,
// scrolls back 2 s; each phase ends at the first pass past its length. Passes every 50 ms.
TEST(SliderLabelScroll, PhasesOverTime) {
  struct Probe {
    uint32_t time;
    int shift;
    int phase;
  };
  using L = TPDAUIEngineElementSliderLabel;
  Probe const probes[] = {
      {1000, 0, L::kHoldAtStart},  {2000, 0, L::kHoldAtStart}, {2050, 0, L::kScrollToEnd},
      {3050, 30, L::kScrollToEnd}, {4050, 60, L::kScrollToEnd}, {4100, 60, L::kHoldAtEnd},
      {5150, 60, L::kScrollBack},  {6150, 30, L::kScrollBack},  {7150, 0, L::kScrollBack},
      {7200, 0, L::kHoldAtStart},  {8250, 0, L::kScrollToEnd},  {9250, 30, L::kScrollToEnd},
  };
  WidgetScene s;
  TPDAUIEngineElementSliderLabel label;
  s.Put(label);
  label.font.size = 12;
  label.label = "abcdefghijklmnopqrst";
  label.SetBounds(0, 0, 60, 12);
  size_t next = 0;
  for (uint32_t t = 1000; t <= 9250 && next < std::size(probes); t += 50) {
    Pass(s, label, t);
    if (t != probes[next].time) continue;
    EXPECT_EQ(label.Shift(), probes[next].shift) << t;
    EXPECT_EQ(label.phase, probes[next].phase) << t;
    ASSERT_FALSE(s.font->drawn.empty());
    EXPECT_EQ(s.font->drawn.back().rect.left, -probes[next].shift) << t;
    EXPECT_EQ(s.font->drawn.back().flags, 0x24) << t;
    ++next;
  }
  EXPECT_EQ(next, std::size(probes));
  EXPECT_TRUE(label.timerRunning);
  // A text that fits: the timer stops at the next pass and the phase stays.
  label.label = "abc";
  Pass(s, label, 9300);
  EXPECT_FALSE(label.timerRunning);
  EXPECT_EQ(label.phase, L::kScrollToEnd);
  EXPECT_EQ(label.Shift(), 0);
  // Hidden, the label stops at its tick.
  label.label = "abcdefghijklmnopqrst";
  Pass(s, label, 9350);
  ASSERT_TRUE(label.timerRunning);
  label.visible = false;
  label.OnTimer(0, 9400);
  EXPECT_FALSE(label.timerRunning);
}

// The icon square and the ellipsis flag; a duration below 1 never scrolls.
TEST(SliderLabelScroll, IconEllipsisAndNoDuration) {
  auto icon = widget_test::Solid(2, 2, TColorIG(1, 1, 1));
  WidgetScene s;
  TPDAUIEngineElementSliderLabel label;
  s.Put(label);
  label.font.size = 12;
  label.label = "abcdefghijklmnopqrst";
  label.image = icon.get();
  label.padding.inner = 2;
  label.wordEllipsis = true;
  label.SetBounds(0, 0, 74, 12);
  Pass(s, label, 1000);
  ASSERT_FALSE(s.font->drawn.empty());
  EXPECT_EQ(s.font->drawn.back().rect.left, 14);
  EXPECT_EQ(s.font->drawn.back().flags, 0x24 | 0x40000);
  EXPECT_TRUE(label.timerRunning);
  label.sliderVelocity = 0;
  Pass(s, label, 5000);
  EXPECT_EQ(label.Shift(), 0);
  EXPECT_FALSE(label.timerRunning);
}

// The velocity from a node at scale 1.5 (the default too), kept through the record.
TEST(SliderLabelRecord, NodeAndStream) {
  struct Case {
    char const* attributes;
    int velocity;
  };
  Case const cases[] = {{"", 3000}, {"sliderVelocity=\"1000\"", 1500}, {"sliderVelocity=\"slow\"", 3000}};
  for (Case const& c : cases) {
    WidgetScene s(1.5f);
    TPDAUIEngineElementSliderLabel label;
    s.FromXml(label, std::string("<sliderlabel ") + c.attributes + " label=\"x\"/>");
    EXPECT_EQ(label.sliderVelocity, c.velocity) << c.attributes;
    EXPECT_EQ(label.timerInterval, 50u);
    std::string const bytes = widget_test::Written(label);
    TPDAUIEngineElementSliderLabel back;
    EXPECT_TRUE(widget_test::ReadBack(s, bytes, back));
    EXPECT_EQ(back.sliderVelocity, c.velocity);
    EXPECT_STREQ(back.label.c_str(), "x");
    TPDAUIEngineElementSliderLabel cut;
    EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, bytes.size() - 1), cut));
  }
  WidgetScene s;
  std::unique_ptr<TPDAUIEngineElement> made(s.engine.CreateElement("sliderlabel"));
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementSliderLabel*>(made.get()), nullptr);
}
