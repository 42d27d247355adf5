// The text box and the track bar as they look, drawn by the engine's 16-bit rasterizer with the
// fixture skin's bitmap font and compared with golden images; pixel probes on the same drawings say
// where the selection, the carets, the value texts and the fills are.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/elements/pdaui_engine_element_track_bar.h"
#include "tests/app_elements/golden_scene.h"

using golden_test::C;
using golden_test::DrawOn;
using golden_test::GoldenScene;

namespace {

uint16_t const kPage = C(0x20, 0x26, 0x2E);

// The looks of the program's skin.
char const kFieldLooks[] =
    R"( background="#FFFFFF" foreground="#101418" foregroundFocus="#000000" border="Round 1 #646464" )"
    R"(borderFocus="Round 2 #46709C" fontSize="16" padding="4")";

}  // namespace

// Focused fields 160 x 28 of "Quorv maps", one a row: the bytes 2 to 7 selected (a box in the normal
// text colour, its text on the paper colour) with the insert caret after them; the overwrite caret as a
// box over the character at 3; the same as a bar under it; the insert caret at the end.
TEST(TextBoxGolden, SelectionAndCarets) {
  GoldenScene s("text_box_golden");
  std::string const looks = kFieldLooks;
  struct Row {
    bool overwrite, simple;
    int caret, anchor;
  };
  Row const rows[] = {{false, false, 7, 2}, {true, false, 3, -1}, {true, true, 3, -1}, {false, false, 10, -1}};
  Lienzo l(160, 4 * 28);
  l.Fill(kPage);
  int y = 0;
  for (Row const& r : rows) {
    TPDAUIEngineElementTextBox box;
    s.FromXml(box, "<textbox" + looks + "/>");
    box.value = "Quorv maps";
    box.overwrite = r.overwrite;
    box.overwriteSimple = r.simple;
    box.maxLength = r.overwrite ? 12 : 0;
    box.caretPosition = r.caret;
    box.selectionAnchor = r.anchor;
    box.caretShown = true;
    box.SetBounds(0, 0, 160, 28);
    s.page.focused = &box;
    DrawOn(l, box, 0, y);
    s.page.focused = nullptr;
    s.page.tree.clear();
    y += 28;
  }
  EXPECT_TRUE(l.GuardaIntacta());
  EXPECT_EQ(quorv_test::AgainstGolden(l, "text_boxes.png"), 0);

  uint16_t const ink = C(0x10, 0x14, 0x18), paper = C(255, 255, 255);
  // The text starts at the normal border 1 + padding 4; the selection box, in the normal text colour,
  // covers "orv m" on the box's middle row and spans the text rectangle's rows, 5 to 22.
  std::pair<int, int> const selected = l.Extension(14, ink);
  EXPECT_GT(selected.first, 5 + 10);
  EXPECT_GT(selected.second - selected.first, 30);
  EXPECT_EQ(l.At(selected.first, 4), paper);
  EXPECT_EQ(l.At(selected.first, 5), ink);
  EXPECT_EQ(l.At(selected.first, 22), ink);
  EXPECT_EQ(l.At(selected.first, 23), paper);
  // The overwrite box: a narrower block of the text colour over one character, from the top of the
  // text rectangle down; the bar form only at the bottom, below the characters.
  std::pair<int, int> const box = l.Extension(28 + 7, ink);
  EXPECT_GT(box.second - box.first, 3);
  EXPECT_LT(box.second - box.first, 16);
  std::pair<int, int> const bar = l.Extension(56 + 28 - 6 - 4, ink);
  EXPECT_EQ(bar.first, box.first + 1);
  EXPECT_EQ(bar.second, box.second);
  EXPECT_EQ(l.Extension(56 + 7, ink).first, -1);
  // The insert caret after the text, two pixels wide.
  int const endCaret = l.Extension(84 + 8, ink).second;
  EXPECT_GT(endCaret, 60);
  EXPECT_EQ(l.At(endCaret - 1, 84 + 8), ink);
  EXPECT_EQ(l.At(endCaret + 1, 84 + 8), paper);
}

// Bars 160 wide with the value written over the thumb and the track filled up to it: 0 (the text at
// the left edge), 40 (centred over the thumb) and 100 (ending at the right edge).
TEST(TrackBarGolden, ValueTextAndProgressFill) {
  GoldenScene s("track_bar_golden");
  TColorIG const magenta(255, 0, 255), white(242, 242, 242), accent(70, 112, 156), fill(127, 178, 229);
  s.skin.Image("thumb", 12, 16,
               {{TRectIG(0, 0, 12, 16), magenta}, {TRectIG(1, 0, 11, 16), accent}, {TRectIG(3, 2, 9, 14), white}});
  s.skin.Image("trackFill", 160, 8, {{TRectIG(0, 0, 160, 8), fill}});
  std::string const looks =
      R"( image="thumb" background="#3A4452" backgroundPressed="trackFill" foreground="#F2F2F2" fontSize="16" )"
      R"(showValueAsText="true" showBackgroundPressedAsProgress="true" paddingInner="2")";
  int const values[] = {0, 40, 100};
  Lienzo l(160, 3 * 40);
  l.Fill(kPage);
  for (int i = 0; i < 3; ++i) {
    TPDAUIEngineElementTrackBar bar;
    s.FromXml(bar, "<trackbar value=\"" + std::to_string(values[i]) + "\"" + looks + "/>");
    ASSERT_NE(bar.image, nullptr);
    ASSERT_NE(bar.backgrounds[TPDAUIEngineElement::kPressed].image, nullptr);
    bar.SetBounds(0, 0, 160, 36);
    DrawOn(l, bar, 0, 40 * i);
    s.page.tree.clear();
  }
  EXPECT_TRUE(l.GuardaIntacta());
  EXPECT_EQ(quorv_test::AgainstGolden(l, "track_bars.png"), 0);

  uint16_t const filled = fill.Col16bits_565(), thumb = accent.Col16bits_565();
  uint16_t const track = C(0x3A, 0x44, 0x52);
  // The first text rows, the track 16 + 2 below the bar's top.
  auto inked = [&](int top) {
    std::pair<int, int> span{-1, -1};
    for (int y = top; y < top + 16; ++y) {
      for (int x = 0; x < 160; ++x) {
        if (l.At(x, y) == kPage) continue;
        if (span.first < 0 || x < span.first) span.first = x;
        if (x > span.second) span.second = x;
      }
    }
    return span;
  };
  // "0 %" at the left edge, "100 %" ending at the right, "40 %" centred over the thumb at 40 x 148 /
  // 100 = 59 (its middle at 65).
  EXPECT_LE(inked(0).first, 2);
  EXPECT_LT(inked(0).second, 40);
  EXPECT_GE(inked(80).second, 160 - 3);
  EXPECT_GT(inked(80).first, 100);
  std::pair<int, int> const forty = inked(40);
  EXPECT_NEAR((forty.first + forty.second) / 2, 65, 3);
  // The track: at 0 only the thumb at the left (and the fill under half of it), at 40 filled to the
  // thumb's middle and the track beyond it, at 100 filled up to the thumb at the right end.
  int const row = 18 + 10;
  EXPECT_EQ(l.At(2, row), thumb);
  EXPECT_EQ(l.At(40, row), track);
  EXPECT_EQ(l.At(30, 40 + row), filled);
  EXPECT_EQ(l.At(59 + 1, 40 + row), thumb);
  EXPECT_EQ(l.At(100, 40 + row), track);
  EXPECT_EQ(l.At(140, 80 + row), filled);
  EXPECT_EQ(l.At(160 - 12 + 1, 80 + row), thumb);
}
