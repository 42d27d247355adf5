#include "app/elements/pdaui_engine_element_progress_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/lienzo.h"

using widget_test::WidgetScene;
using P = TPDAUIEngineElementProgressBar;

namespace {

uint16_t const kBlue = TColorIG(0, 0, 255).Col16bits_565();
uint16_t const kRed = TColorIG(255, 0, 0).Col16bits_565();
uint16_t const kGreen = TColorIG(0, 255, 0).Col16bits_565();

// Pixels of `v` in row y (or column x when `column`).
int Count(Lienzo const& l, int w, int h, uint16_t v, bool column, int at) {
  int n = 0;
  for (int i = 0; i < (column ? h : w); ++i) n += (column ? l.At(at, i) : l.At(i, at)) == v ? 1 : 0;
  return n;
}

std::unique_ptr<Lienzo> Drawn(P& bar, int w, int h) {
  auto l = std::make_unique<Lienzo>(w, h);
  IDCdir dc;
  dc.rasterizer = &l->r;
  bar.Draw(dc, 0, 0);
  dc.rasterizer = nullptr;
  return l;
}

// A strip whose first half (columns, or rows when `rows`) is red and the rest green.
std::unique_ptr<TDibIG> Halves(int w, int h, bool rows) {
  auto d = std::make_unique<TDibIG>();
  d->Crea(w, -h, 16);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool const first = rows ? y < h / 2 : x < w / 2;
      d->SetPixel(x, y, first ? TColorIG(255, 0, 0) : TColorIG(0, 255, 0), 255);
    }
  }
  return d;
}

}  // namespace

// Colour fills: the pixels filled along the bar's axis and the value kept after the drawing.
TEST(ProgressBarFill, ColourFills) {
  struct Case {
    char const* name;
    int direction;
    int w, h;
    int minimum, maximum, value, increment;
    int filled;
    int kept;
  };
  std::vector<Case> const cases = {
      {"left to right", P::kLeftToRight, 200, 4, 0, 100, 30, 5, 60, 30},
      {"minimum bounds only the value", P::kLeftToRight, 200, 4, 20, 100, 30, 5, 60, 30},
      {"below the minimum", P::kLeftToRight, 200, 4, 20, 100, 5, 5, 40, 20},
      {"above the maximum", P::kLeftToRight, 200, 4, 0, 100, 150, 5, 200, 100},
      {"right to left", P::kRightToLeft, 200, 4, 0, 100, 30, 5, 60, 30},
      {"bottom to top rounded", P::kBottomToTop, 4, 100, 0, 100, 33, 5, 30, 33},
      {"bottom to top unrounded", P::kBottomToTop, 4, 100, 0, 100, 33, 0, 33, 33},
      {"top to bottom rounded", P::kTopToBottom, 4, 100, 0, 100, 33, 5, 30, 33},
      {"maximum 0 fills nothing", P::kLeftToRight, 200, 4, 0, 0, 30, 5, 0, 0},
      {"maximum below 0 fills nothing", P::kBottomToTop, 4, 100, -10, -5, 30, 5, 0, -5},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    P bar;
    s.Put(bar);
    bar.direction = c.direction;
    bar.minimumValue = c.minimum;
    bar.maximumValue = c.maximum;
    bar.value = c.value;
    bar.increment = c.increment;
    bar.SetBounds(0, 0, c.w, c.h);
    auto l = Drawn(bar, c.w, c.h);
    bool const vertical = c.direction == P::kBottomToTop || c.direction == P::kTopToBottom;
    EXPECT_EQ(Count(*l, c.w, c.h, kBlue, vertical, vertical ? 2 : 2), c.filled) << c.name;
    EXPECT_EQ(bar.value, c.kept) << c.name;
    EXPECT_TRUE(l->GuardaIntacta()) << c.name;
    if (c.filled == 0 || c.filled == (vertical ? c.h : c.w)) continue;
    // The filled end.
    if (c.direction == P::kLeftToRight) {
      EXPECT_EQ(l->At(0, 2), kBlue) << c.name;
    }
    if (c.direction == P::kRightToLeft) {
      EXPECT_EQ(l->At(c.w - 1, 2), kBlue) << c.name;
    }
    if (c.direction == P::kBottomToTop) {
      EXPECT_EQ(l->At(2, c.h - 1), kBlue) << c.name;
      // One pixel left of the content: the content's last column stays empty.
      EXPECT_EQ(l->At(c.w - 1, c.h - 1), 0) << c.name;
    }
    if (c.direction == P::kTopToBottom) {
      EXPECT_EQ(l->At(2, 0), kBlue) << c.name;
    }
  }
}

// Image fills take the image's leading part: left for LeftToRight, right for RightToLeft, bottom for
// BottomToTop (from an image whose first half is red and second green).
TEST(ProgressBarFill, ImageSourceRectangles) {
  struct Case {
    char const* name;
    int direction;
    int value;
    // Red and green pixels along the axis.
    int red, green;
  };
  std::vector<Case> const cases = {
      // 30 of a 100-wide image: 30 red columns over 60 pixels.
      {"left to right", P::kLeftToRight, 30, 60, 0},
      // The right 70 columns: 20 red, 50 green, over 140 pixels.
      {"right to left", P::kRightToLeft, 70, 40, 100},
      // The bottom 70 rows (red on top): 20 red, 50 green over 140.
      {"bottom to top", P::kBottomToTop, 70, 40, 100},
  };
  for (Case const& c : cases) {
    WidgetScene s;
    bool const vertical = c.direction == P::kBottomToTop;
    auto strip = vertical ? Halves(1, 100, true) : Halves(100, 1, false);
    P bar;
    s.Put(bar);
    bar.image = strip.get();
    bar.direction = c.direction;
    bar.value = c.value;
    bar.increment = 0;
    int const w = vertical ? 4 : 200, h = vertical ? 200 : 4;
    bar.SetBounds(0, 0, w, h);
    auto l = Drawn(bar, w, h);
    EXPECT_EQ(Count(*l, w, h, kRed, vertical, 1), c.red) << c.name;
    EXPECT_EQ(Count(*l, w, h, kGreen, vertical, 1), c.green) << c.name;
  }
}

// Image cards: the card of each value from a strip of five 10-pixel cards; a count below 1 draws none
// and one above 100 picks by the value.
TEST(ProgressBarFill, ImageCards) {
  struct Case {
    int count;
    int value;
    // The card drawn; -1 none.
    int card;
  };
  std::vector<Case> const cases = {{5, 0, 0},  {5, 19, 0}, {5, 20, 1},  {5, 39, 1},  {5, 80, 4},
                                   {5, 100, 4}, {0, 50, -1}, {-3, 50, -1}, {150, 3, 3}, {150, 100, 100}};
  for (Case const& c : cases) {
    WidgetScene s;
    int const cards = c.count > 0 ? c.count : 5;
    // Card i is the grey (i + 1) * 8.
    auto strip = std::make_unique<TDibIG>();
    strip->Crea(10 * cards, -10, 16);
    for (int x = 0; x < 10 * cards; ++x) {
      int const g = (x / 10 + 1) % 31 * 8;
      for (int y = 0; y < 10; ++y) strip->SetPixel(x, y, TColorIG(g, g, g), 255);
    }
    P bar;
    s.Put(bar);
    bar.image = strip.get();
    bar.direction = P::kImageCards;
    bar.imageCardsCount = c.count;
    bar.value = c.value;
    bar.SetBounds(0, 0, 10, 10);
    auto l = Drawn(bar, 10, 10);
    int const g = (c.card + 1) % 31 * 8;
    uint16_t const expected = c.card < 0 ? 0 : TColorIG(g, g, g).Col16bits_565();
    EXPECT_EQ(l->At(5, 5), expected) << c.count << " " << c.value;
  }
}

// The running indicator: one increment a tick, past the maximum back to 0.
TEST(ProgressBarFill, RunningIndicator) {
  struct Case {
    int maximum, start;
    std::vector<int> ticks;
  };
  std::vector<Case> const cases = {{100, 90, {95, 100, 0, 5}}, {20, 10, {15, 20, 0}}};
  for (Case const& c : cases) {
    WidgetScene s;
    P bar;
    s.Put(bar);
    bar.maximumValue = c.maximum;
    bar.value = c.start;
    std::vector<int> seen;
    for (size_t i = 0; i < c.ticks.size(); ++i) {
      bar.OnTimer(0, 0);
      seen.push_back(bar.value);
    }
    EXPECT_EQ(seen, c.ticks);
  }
}

// Defaults, node reading at scale 1.5, preferred sizes, copies and the record.
TEST(ProgressBarRecord, NodeCopyAndStream) {
  WidgetScene s(1.5f);
  P plain;
  s.Put(plain);
  EXPECT_EQ(plain.minimumHeight, 24);
  EXPECT_EQ(plain.foregrounds[0].Col16bits_565(), kBlue);
  P bar;
  s.FromXml(bar, R"(<progressbar value="7" minimumValue="2" maximumValue="50" increment="3" imageCardsCount="4"
                   direction="BottomToTop" imageScale="2.5"/>)");
  EXPECT_EQ(bar.value, 7);
  EXPECT_EQ(bar.minimumValue, 2);
  EXPECT_EQ(bar.maximumValue, 50);
  EXPECT_EQ(bar.increment, 3);
  EXPECT_EQ(bar.imageCardsCount, 4);
  EXPECT_EQ(bar.direction, P::kBottomToTop);
  EXPECT_FLOAT_EQ(bar.imageScale, 2.5f);
  EXPECT_EQ(bar.minimumHeight, 24);
  P unknown;
  s.FromXml(unknown, R"(<progressbar direction="Sideways"/>)");
  EXPECT_EQ(unknown.direction, P::kLeftToRight);
  std::unique_ptr<TPDAUIEngineElement> copy(bar.Clone());
  auto* c = dynamic_cast<P*>(copy.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->maximumValue, 50);
  EXPECT_EQ(c->direction, P::kBottomToTop);
  std::string const bytes = widget_test::Written(bar);
  P back;
  EXPECT_TRUE(widget_test::ReadBack(s, bytes, back));
  EXPECT_EQ(back.value, 7);
  EXPECT_EQ(back.imageCardsCount, 4);
  EXPECT_FLOAT_EQ(back.imageScale, 2.5f);
  P cut;
  EXPECT_FALSE(widget_test::ReadBack(s, bytes.substr(0, bytes.size() - 2), cut));
  // Preferred sizes: an image times imageScale, image cards 0 raised to the minimum.
  auto strip = widget_test::Solid(10, 4, TColorIG(1, 1, 1));
  bar.image = strip.get();
  EXPECT_EQ(bar.GetPreferredHeight(100), 24);
  EXPECT_EQ(bar.GetPreferredWidth(0), 25);
  bar.direction = P::kImageCards;
  EXPECT_EQ(bar.GetPreferredWidth(0), 24);
  WidgetScene big(2.0f);
  P scaled;
  big.FromXml(scaled, R"(<progressbar imageScale="2.5"/>)");
  EXPECT_FLOAT_EQ(scaled.imageScale, 0.0f);
}
