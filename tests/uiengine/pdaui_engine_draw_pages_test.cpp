// The stacked drawing of the page stack into a 16-bit buffer read back: lower pages darkened once for
// every page drawn above them, pages below the topmost covering page left out, closed pages, popups
// and rebuilds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/lienzo.h"
#include "tests/uiengine/engine_pages.h"

using engine_test::Events;
using engine_test::Marker;
using engine_test::Stack;
using engine_test::XmlPage;

namespace {

using Log = std::vector<std::string>;

uint16_t Rgb565(int r, int g, int b) { return static_cast<uint16_t>((r << 11) | (g << 5) | b); }

// The 5-6-5 value after `times` layers of black at alpha 127 (each keeps 128/255 of a channel).
uint16_t Darkened(uint16_t v, int times) {
  double r = v >> 11, g = (v >> 5) & 63, b = v & 31;
  for (int i = 0; i < times; ++i) {
    r *= 128.0 / 255.0;
    g *= 128.0 / 255.0;
    b *= 128.0 / 255.0;
  }
  return Rgb565(static_cast<int>(r + 0.5), static_cast<int>(g + 0.5), static_cast<int>(b + 0.5));
}

// Channel by channel within one step of the 5-6-5 scale: blending rounds its own way.
::testing::AssertionResult Near(uint16_t got, uint16_t want) {
  int const d[] = {(got >> 11) - (want >> 11), ((got >> 5) & 63) - ((want >> 5) & 63), (got & 31) - (want & 31)};
  for (int x : d) {
    if (std::abs(x) > 1) return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
  }
  return ::testing::AssertionSuccess();
}

// The engine's drawing context on a canvas of the screen's size.
struct Screen {
  explicit Screen(Stack& s) : stack(s), canvas(40, 30) { s.engine.dc.rasterizer = &canvas.r; }
  ~Screen() { stack.engine.dc.rasterizer = nullptr; }
  Stack& stack;
  Lienzo canvas;
};

uint16_t const kRed = Rgb565(31, 0, 0);
uint16_t const kGreen = Rgb565(0, 63, 0);
uint16_t const kBlue = Rgb565(0, 0, 31);

}  // namespace

// A full-screen page under two smaller ones: darkened twice where only it shows, the middle page once,
// the top page not at all.
TEST(DrawPages, EachPageDrawnAboveDarkensThoseBelow) {
  Stack s;
  Screen screen(s);
  s.Push("bottom", "<page background=\"#FF0000\"/>");
  XmlPage* middle = s.Push("middle", "<page maximumWidth=\"20\" maximumHeight=\"10\" background=\"#00FF00\"/>");
  XmlPage* top = s.Push("top", "<page maximumWidth=\"8\" maximumHeight=\"4\" background=\"#0000FF\"/>");
  ASSERT_FALSE(middle->coversScreen);
  ASSERT_EQ((std::vector<int>{middle->left, middle->top, middle->width, middle->height}),
            (std::vector<int>{10, 10, 20, 10}));
  ASSERT_EQ((std::vector<int>{top->left, top->top, top->width, top->height}), (std::vector<int>{16, 13, 8, 4}));
  s.engine.now = 1234;
  Events().clear();
  s.engine.DrawPages();
  EXPECT_EQ(Events(), (Log{"bottom drawn", "middle drawn", "top drawn"}));
  struct Region {
    char const* name;
    int x, y;
    uint16_t want;
  };
  Region const regions[] = {
      {"bottom, top left", 0, 0, Darkened(kRed, 2)},     {"bottom, bottom right", 39, 29, Darkened(kRed, 2)},
      {"bottom beside middle", 9, 15, Darkened(kRed, 2)}, {"middle, corner", 10, 10, Darkened(kGreen, 1)},
      {"middle, far corner", 29, 19, Darkened(kGreen, 1)}, {"middle beside top", 15, 14, Darkened(kGreen, 1)},
      {"top", 16, 13, kBlue},                              {"top, far corner", 23, 16, kBlue},
  };
  for (Region const& r : regions) EXPECT_TRUE(Near(screen.canvas.At(r.x, r.y), r.want)) << r.name;
  EXPECT_NE(Darkened(kRed, 2), Darkened(kRed, 1));
  EXPECT_TRUE(screen.canvas.GuardaIntacta());
  EXPECT_EQ(s.engine.lastDrawTime, 1234u);
  EXPECT_EQ(top->lastDrawTime, 1234u);
  EXPECT_FALSE(s.engine.drawing);
}

TEST(DrawPages, WhichPagesAreDrawn) {
  struct Case {
    char const* name;
    // Pages bottom first: "F" a full-screen page, "s" a small one, "c" a closed small one, "C" a
    // closed full-screen one, "h" a hidden small one.
    std::string pages;
    Log drawn;
  };
  std::vector<Case> const cases = {
      {"below the topmost covering page", "FFs", {"p1 drawn", "p2 drawn"}},
      {"closed top page", "Fsc", {"p0 drawn", "p1 drawn"}},
      {"hidden top page", "Fh", {"p0 drawn"}},
      {"covering page closed above the last", "FC", {}},
      {"only small pages", "ss", {"p0 drawn", "p1 drawn"}},
      {"no page", "", {}},
  };
  for (Case const& c : cases) {
    Stack s;
    Screen screen(s);
    for (size_t i = 0; i < c.pages.size(); ++i) {
      char const k = c.pages[i];
      bool const small = k == 's' || k == 'c' || k == 'h';
      std::string const xml = small ? "<page maximumWidth=\"10\" maximumHeight=\"10\"/>" : "<page/>";
      std::string name = "p";
      name += std::to_string(i);
      XmlPage* p = s.Push(name, xml);
      if (k == 'c' || k == 'C') p->Close(0);
      if (k == 'h') p->visible = false;
    }
    Events().clear();
    s.engine.DrawPages();
    EXPECT_EQ(Events(), c.drawn) << c.name;
  }
}

// A closed top page is not the last page drawn: the page below is, without darkening.
TEST(DrawPages, ClosedTopPageLeavesTheOneBelowUndarkened) {
  Stack s;
  Screen screen(s);
  s.Push("bottom", "<page background=\"#FF0000\"/>");
  s.Push("top", "<page maximumWidth=\"8\" maximumHeight=\"4\" background=\"#0000FF\"/>")->Close(0);
  s.engine.DrawPages();
  EXPECT_EQ(screen.canvas.Cuenta(kRed), 40 * 30);
}

TEST(DrawPages, PopupsAfterTheirPageAndRebuildsBefore) {
  Stack s;
  Screen screen(s);
  XmlPage* below = s.Push("below");
  XmlPage* page = s.Push("page", "<page><box/></page>");
  Marker first("first"), second("second"), other("other of the page below");
  page->popups = {&first, &second};
  below->popups = {&other};
  page->RequestReload();
  EXPECT_TRUE(page->reloadRequested);
  Events().clear();
  s.engine.DrawPages();
  EXPECT_EQ(Events(), (Log{"page load", "page drawn", "first drawn", "second drawn"}));
  EXPECT_EQ(page->builds, 2);
  EXPECT_FALSE(page->reloadRequested);
  EXPECT_EQ(page->children.size(), 1u);
  page->popups.clear();
  below->popups.clear();
}
