// Radio buttons and the separator as they look, drawn by the engine's 16-bit rasterizer with the
// fixture skin's bitmap font and compared with golden images; pixel probes on the same drawings say
// where the marks, the texts and the rules are.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/elements/pdaui_engine_element_separator.h"
#include "tests/app_elements/golden_scene.h"

using golden_test::C;
using golden_test::DrawOn;
using golden_test::GoldenScene;

namespace {

TColorIG const kMagenta(255, 0, 255), kRing(200, 205, 211), kDot(70, 112, 156), kHalo(250, 160, 40);

// The skin's three radio pictures, 16 x 16 on the transparency colour: a square ring, the same with
// a dot, and a wider halo ring for the focus, 20 x 20.
void RadioPictures(GoldenScene& s) {
  s.skin.Image("commonRadioButton", 16, 16,
               {{TRectIG(0, 0, 16, 16), kRing}, {TRectIG(2, 2, 14, 14), kMagenta}});
  s.skin.Image("commonRadioButtonChecked", 16, 16,
               {{TRectIG(0, 0, 16, 16), kRing}, {TRectIG(2, 2, 14, 14), kMagenta}, {TRectIG(5, 5, 11, 11), kDot}});
  s.skin.Image("commonRadioButtonFocus", 20, 20, {{TRectIG(0, 0, 20, 20), kHalo}, {TRectIG(2, 2, 18, 18), kMagenta}});
}

char const kLooks[] = R"( background="#20262E" foreground="#F2F2F2" fontSize="16")";

}  // namespace

// Rows 160 wide: Start (mark at the left, text after it), End (mark at the right, text right-aligned
// before it), each with pack End in a taller row (mark and text at the bottom), the focused one with
// its halo; then two buttons of a skin without radio pictures, drawn as circles.
TEST(RadioButtonGolden, MarkAndTextPlacement) {
  GoldenScene s("radio_golden");
  RadioPictures(s);
  std::string const looks = kLooks;
  struct Row {
    char const* xml;
    int height;
    bool focused, pictures;
  };
  Row const rows[] = {
      {"align=\"Start\" checked=\"true\" label=\"Start\"", 24, false, true},
      {"align=\"End\" label=\"End\"", 24, false, true},
      {"align=\"Start\" pack=\"End\" label=\"Low start\"", 32, false, true},
      {"align=\"End\" pack=\"End\" checked=\"true\" label=\"Low end\"", 32, true, true},
      {"align=\"Start\" label=\"Circle\"", 24, false, false},
      {"align=\"End\" checked=\"true\" label=\"Solid\"", 24, false, false},
  };
  Lienzo l(160, 160);
  int y = 0;
  std::vector<int> tops;
  for (Row const& r : rows) {
    TPDAUIEngineElementRadioButton b;
    s.FromXml(b, std::string("<radiobutton ") + r.xml + looks + "/>");
    if (!r.pictures) b.uncheckedImage = b.checkedImage = b.focusImage = nullptr;
    ASSERT_EQ(b.uncheckedImage != nullptr, r.pictures) << r.xml;
    if (r.focused) s.page.focused = &b;
    b.SetBounds(0, 0, 160, r.height);
    DrawOn(l, b, 0, y);
    s.page.focused = nullptr;
    s.page.tree.clear();
    tops.push_back(y);
    y += r.height;
  }
  EXPECT_TRUE(l.GuardaIntacta());
  EXPECT_EQ(quorv_test::AgainstGolden(l, "radio_buttons.png"), 0);

  uint16_t const ring = kRing.Col16bits_565(), dot = kDot.Col16bits_565(), halo = kHalo.Col16bits_565();
  uint16_t const ground = C(0x20, 0x26, 0x2E), text = C(0xF2, 0xF2, 0xF2);
  // The first and last columns of row y, within [from, to), that the text inked.
  auto inked = [&](int y, int from, int to) {
    std::pair<int, int> span{-1, -1};
    for (int x = from; x < to; ++x) {
      if (l.At(x, y) == ground) continue;
      if (span.first < 0) span.first = x;
      span.second = x;
    }
    return span;
  };
  // Start: the 16-pixel mark from the content's left edge, centred on the row; the text after it and
  // the inner padding, centred too (nothing of it on the row's top and bottom lines).
  EXPECT_EQ(l.Extension(tops[0] + 4, ring), std::make_pair(0, 15));
  EXPECT_EQ(l.At(8, tops[0] + 12), dot);
  EXPECT_GE(inked(tops[0] + 12, 16, 160).first, 16 + 4);
  EXPECT_EQ(inked(tops[0], 16, 160).first, -1);
  EXPECT_EQ(inked(tops[0] + 23, 16, 160).first, -1);
  // End: the mark against the right edge, the text right-aligned before it.
  EXPECT_EQ(l.Extension(tops[1] + 4, ring), std::make_pair(144, 159));
  EXPECT_EQ(inked(tops[1] + 12, 0, 144).second, 144 - 4 - 1);
  // pack End: mark and text at the bottom of the 32-pixel row, nothing in its top third.
  EXPECT_EQ(l.Extension(tops[2] + 31, ring), std::make_pair(0, 15));
  EXPECT_EQ(l.Extension(tops[2] + 15, ring).first, -1);
  EXPECT_EQ(inked(tops[2] + 8, 0, 160).first, -1);
  EXPECT_NE(inked(tops[2] + 24, 16, 160).first, -1);
  // The focused button's halo, 20 wide, centred on its mark at the bottom right.
  EXPECT_EQ(l.Extension(tops[3] + 32 - 8, halo).first, 160 - 8 - 10);
  EXPECT_EQ(l.At(160 - 8, tops[3] + 32 - 8), dot);
  // Without pictures: a ring in the text colour around an empty middle, and for the checked one a
  // solid disc.
  EXPECT_EQ(l.At(0, tops[4] + 12), text);
  EXPECT_EQ(l.At(12, tops[4] + 12), ground);
  EXPECT_EQ(l.At(160 - 12, tops[5] + 12), text);
}

// The double rule between menu entries: two rows of the foreground across the padded width, the first
// at top padding + (height - bottom padding) / 2, the second just below it.
TEST(SeparatorGolden, TheTwoRules) {
  GoldenScene s("separator_golden");
  TPDAUIEngineElementSeparator sep;
  s.FromXml(sep, R"(<separator foreground="#C1C1C1" background="#2A3038" paddingLeft="6" paddingRight="4" )"
                 R"(paddingTop="2" paddingBottom="3"/>)");
  sep.SetBounds(0, 0, 60, 13);
  Lienzo l(60, 13);
  DrawOn(l, sep);
  EXPECT_TRUE(l.GuardaIntacta());
  EXPECT_EQ(quorv_test::AgainstGolden(l, "separator.png"), 0);
  uint16_t const rule = C(0xC1, 0xC1, 0xC1);
  int const first = 2 + (13 - 3) / 2;
  for (int y = 0; y < 13; ++y) {
    bool const ruled = y == first || y == first + 1;
    EXPECT_EQ(l.Extension(y, rule), ruled ? std::make_pair(6, 60 - 4 - 1) : std::make_pair(-1, -1)) << y;
  }
}
