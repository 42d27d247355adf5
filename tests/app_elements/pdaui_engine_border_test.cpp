/*
 * Checks a border record along its whole path, from skin text or stored bytes to fields, side
 * widths and drawn pixels, and then the constructors of a command record. Parsing, reading and
 * writing take their scale from the global skin settings, so those tests run on a fixture that
 * installs a settings object and must set its scale before the call. The drawing tests paint
 * through a drawing context onto a small 16-bit canvas and compare it with character pictures.
 * Text and stored sizes are unscaled, while the fields in memory are already scaled, which is why
 * writing divides and drawing uses the fields as they are.
 */
#include "app/elements/pdaui_engine_border.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/lienzo.h"

namespace {

// The skin settings the records read their scale from, for one test.
class WithSkin : public ::testing::Test {
 protected:
  // The global points at a member of the fixture, so it is valid only while the test object lives.
  // GoogleTest builds a new fixture for each test, so a scale set in one test does not carry over
  // to the next.
  void SetUp() override { g_PDAUIEngineSkinSettings = &settings_; }
  // Clears the pointer before settings_ is destroyed; otherwise the global would dangle into the
  // next test.
  void TearDown() override { g_PDAUIEngineSkinSettings = nullptr; }
  TPDAUIEngineSkinSettings settings_;
};

using BorderText = WithSkin;

TEST_F(BorderText, ParseTable) {
  struct Case {
    // Words are split at single spaces: style, width, colour and an optional fourth. With two
    // words, as in "Solid 2", nothing is changed, not even the style.
    char const* text;
    float scale;
    // "None" is enough on its own and changes only the style. An unknown word such as "Foo" ends
    // up as 1, the same as "Solid".
    int style;
    // The number is multiplied by the scale and truncated: 3 at 1.5 is 4.5, stored as 4. Trailing
    // letters are ignored, so "7px" gives 7.
    int width;
    // Red sits in the low byte, the reverse of the text order: "#0000FF" becomes 0xFF0000. A word
    // that is no colour leaves the old value, which is why "bad" keeps 0x111111.
    uint32_t colour;
    // Without a fourth word this is the inverse of the first colour as it stands after parsing:
    // "bad" keeps 0x111111, so the result is 0xFFFFFF - 0x111111 = 0xEEEEEE. With the doubled
    // space, "3" lands in the colour's place and "#000000" becomes the fourth word, hence 0x000000
    // here.
    uint32_t colour2;
    // Eight digits carry alpha in the first two, and the later colour wins: "#80FF0000 #40000000"
    // ends at 0x40. Six digits leave the previous alpha, 7.
    int alpha;
    // Only for Round is the fourth word a radius, scaled like the width: 6 at scale 2 is 12, and
    // the second colour then stays 0x222222. When the word is absent the old 9 is kept and not
    // scaled again.
    int radius;
  };
  // From a record of style Top, width 5, colours 0x111111 and 0x222222, alpha 7, radius 9.
  std::vector<Case> const cases = {
      {"", 1, 6, 5, 0x111111, 0x222222, 7, 9},
      {"Solid 2", 1, 6, 5, 0x111111, 0x222222, 7, 9},
      {"None", 1, 0, 5, 0x111111, 0x222222, 7, 9},
      {"Foo 2 #000000", 1, 1, 2, 0x000000, 0xFFFFFF, 7, 9},
      {"Solid 3 #0000FF", 1, 1, 3, 0xFF0000, 0x00FFFF, 7, 9},
      {"Round 2 #000000 6", 2, 2, 4, 0x000000, 0x222222, 7, 12},
      {"Round 2 #000000", 2, 2, 4, 0x000000, 0xFFFFFF, 7, 9},
      {"Outset 3 #FF0000 #00FF00", 1.5f, 3, 4, 0x0000FF, 0x00FF00, 7, 9},
      {"Groove 1 #80FF0000 #40000000", 1, 5, 1, 0x0000FF, 0x000000, 0x40, 9},
      {"Groove 1 #80FF0000", 1, 5, 1, 0x0000FF, 0xFFFF00, 0x80, 9},
      {"LeftTop 7px #00FF00", 1, 14, 7, 0x00FF00, 0xFF00FF, 7, 9},
      // Single spaces: a double one makes an empty width word.
      {"Solid  3 #000000", 1, 1, 0, 0x111111, 0x000000, 7, 9},
      {"Bottom 3 bad", 1, 9, 3, 0x111111, 0xEEEEEE, 7, 9},
  };
  for (Case const& c : cases) {
    settings_.scale = c.scale;
    // A new record for each case, filled with values that differ from the defaults, so a field
    // that Parse should leave alone can be told from one it resets.
    TPDAUIEngineBorder b;
    b.style = 6;
    b.width = 5;
    b.colour = TColorIG(0x111111);
    b.colour2 = TColorIG(0x222222);
    b.alpha = 7;
    b.radius = 9;
    b.Parse(c.text);
    EXPECT_EQ(b.style, c.style) << c.text;
    EXPECT_EQ(b.width, c.width) << c.text;
    EXPECT_EQ(b.colour.color, c.colour) << c.text;
    EXPECT_EQ(b.colour2.color, c.colour2) << c.text;
    EXPECT_EQ(b.alpha, c.alpha) << c.text;
    EXPECT_EQ(b.radius, c.radius) << c.text;
  }
  // The defaults matter to other tests too: the drawing table never sets a radius, so its Round
  // pictures depend on the 4 checked here.
  TPDAUIEngineBorder d;
  EXPECT_EQ(d.width, 0);
  EXPECT_EQ(d.style, 0);
  EXPECT_EQ(d.colour.color, 0u);
  EXPECT_EQ(d.colour2.color, 0u);
  EXPECT_EQ(d.alpha, 255);
  EXPECT_EQ(d.radius, 4);
}

TEST(BorderSides, WidthsByStyle) {
  // Top, bottom, left, right drawn by each style.
  char const* const sides[TPDAUIEngineBorder::kNumStyles] = {
      "....", "TBLR", "TBLR", "TBLR", "TBLR", "TBLR", "T...", "..L.",
      "...R", ".B..", ".BLR", "T.LR", ".B.R", ".BL.", "T.L."};
  for (int s = 0; s < TPDAUIEngineBorder::kNumStyles; ++s) {
    TPDAUIEngineBorder b;
    b.style = s;
    b.width = 3;
    // Builds one letter per side in the order of the table. A '?' marks a side that reports
    // neither the full width nor zero, so a partial width cannot pass as either.
    std::string got;
    got += b.GetTopWidth() == 3 ? 'T' : (b.GetTopWidth() == 0 ? '.' : '?');
    got += b.GetBottomWidth() == 3 ? 'B' : (b.GetBottomWidth() == 0 ? '.' : '?');
    got += b.GetLeftWidth() == 3 ? 'L' : (b.GetLeftWidth() == 0 ? '.' : '?');
    got += b.GetRightWidth() == 3 ? 'R' : (b.GetRightWidth() == 0 ? '.' : '?');
    EXPECT_EQ(got, sides[s]) << TPDAUIEngineBorder::kStyleWords[s];
  }
}

// '#' the colour white, 'r' red, '.' the background, '?' anything else.
std::vector<std::string> Picture(Lienzo const& l) {
  std::vector<std::string> rows;
  for (int y = 0; y < l.h(); ++y) {
    std::string row;
    for (int x = 0; x < l.w(); ++x) {
      // Pixels are 5-6-5: 0xFFFF has all bits set, and 0xF800 has just the five red bits.
      uint16_t const p = l.At(x, y);
      row += p == 0xFFFF ? '#' : (p == 0xF800 ? 'r' : (p == Lienzo::kFondo ? '.' : '?'));
    }
    rows.push_back(row);
  }
  return rows;
}

using BorderStream = WithSkin;
using BorderDrawingScaled = WithSkin;

using quorv_test::Bytes;

TEST_F(BorderStream, RecordBytesAndScale) {
  settings_.scale = 2.0f;
  TPDAUIEngineBorder b;
  b.width = 6;
  b.style = TPDAUIEngineBorder::kRound;
  b.colour = TColorIG(0x00332211);
  b.colour2 = TColorIG(0x00665544);
  b.alpha = 0x80;
  b.radius = 13;
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  b.Write(out);
  std::string const bytes = Bytes(out);
  // One byte each for width and style, two colours of four bytes with the low byte first, then
  // alpha and radius. At scale 2 the width 6 is stored as 3, and the radius 13 as 6, since 6.5 is
  // truncated. The length 12 is given because the bytes contain zeros, at which a plain C string
  // would end.
  std::string const want("\x03\x02\x11\x22\x33\x00\x44\x55\x66\x00\x80\x06", 12);
  EXPECT_EQ(bytes, want);

  // Read at scale 2 a width 3 becomes 6 and is written back 3; at 1.5 it becomes 4 (float product
  // truncated).
  for (float scale : {2.0f, 1.5f}) {
    settings_.scale = scale;
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, want.data(), static_cast<int>(want.size()));
    TPDAUIEngineBorder r;
    ASSERT_TRUE(r.Read(in));
    EXPECT_EQ(r.width, static_cast<int>(3 * scale));
    EXPECT_EQ(r.radius, static_cast<int>(6 * scale));
    EXPECT_EQ(r.style, 2);
    EXPECT_EQ(r.colour.color, 0x332211u);
    EXPECT_EQ(r.colour2.color, 0x665544u);
    EXPECT_EQ(r.alpha, 0x80);
    TFicheroZKVdatos again(FZKV_WRITE | FZKV_BINARY, 100);
    r.Write(again);
    // At 1.5 the width read as 4 goes back as 4 / 1.5 truncated: 2; the radius 9 as 6.
    std::string back = want;
    if (scale == 1.5f) back[0] = '\x02';
    EXPECT_EQ(Bytes(again), back) << scale;
  }

  // A skin scale that takes a stored size beyond an int: the nearest int, not an overflow.
  settings_.scale = 1e30f;
  {
    // 3 times 1e30 is far outside an int, and converting such a float directly is undefined in
    // C++, so the read has to clamp before it converts.
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, want.data(), static_cast<int>(want.size()));
    TPDAUIEngineBorder r;
    ASSERT_TRUE(r.Read(in));
    EXPECT_EQ(r.width, INT_MAX);
    EXPECT_EQ(r.radius, INT_MAX);
  }
  settings_.scale = 2.0f;

  // Cut short: refused, the record as it was.
  for (size_t n = 0; n < want.size(); ++n) {
    // Tries every length from 0 to 11. From one byte on, the width is already available, yet it
    // must stay 9: the record may be changed only once all twelve bytes have been read.
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, want.data(), static_cast<int>(n));
    TPDAUIEngineBorder r;
    r.width = 9;
    EXPECT_FALSE(r.Read(in)) << n;
    EXPECT_EQ(r.width, 9);
    EXPECT_EQ(r.style, 0);
  }
}

// Each style at widths 1 and 3 on a 12 x 10 canvas, the rectangle (1, 1, 10, 8): '#' the colour, 'r' the
// second colour. The rasterizer's lines leave out their second end; bottom sides begin on row 8, the
// row of the rectangle's bottom.
TEST(BorderDrawing, EveryStyleAtWidthsOneAndThree) {
  struct Case {
    // Styles 1 to 3 and 5 close their bottom on row 7, while 9, 10, 12 and 13 have it on row 8.
    // Style 4 alone reaches column 10 and row 8.
    int style;
    // Thickness grows inwards from the rectangle, except in style 4, whose two pictures are the
    // same. Style 5 at width 1 is a single ring in the second colour; at 3 it is one ring of the
    // first around two of the second.
    int width;
    std::vector<std::string> rows;
  };
  // Where two sides meet, the open corner can miss a pixel. In style 12 at width 3 the right side
  // fills columns 7 to 9 down to row 7 and the bottom fills rows 6 to 8 up to column 8, so only
  // column 9 of row 8 stays empty.
  std::vector<Case> const cases = {
      {1, 1,
       {"............",
        ".#########..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#########..",
        "............",
        "............"}},
      {1, 3,
       {"............",
        ".#########..",
        ".#########..",
        ".#########..",
        ".###...###..",
        ".#########..",
        ".#########..",
        ".#########..",
        "............",
        "............"}},
      {2, 1,
       {"............",
        "..#######...",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        "..#######...",
        "............",
        "............"}},
      {2, 3,
       {"............",
        "..#######...",
        ".#.#####.#..",
        ".##.###.##..",
        ".###...###..",
        ".##.###.##..",
        ".#.#####.#..",
        "..#######...",
        "............",
        "............"}},
      {3, 1,
       {"............",
        ".########r..",
        ".#.......r..",
        ".#.......r..",
        ".#.......r..",
        ".#.......r..",
        ".#.......r..",
        ".rrrrrrrrr..",
        "............",
        "............"}},
      {3, 3,
       {"............",
        ".########r..",
        ".#######rr..",
        ".######rrr..",
        ".###...rrr..",
        ".##rrrrrrr..",
        ".#rrrrrrrr..",
        ".rrrrrrrrr..",
        "............",
        "............"}},
      {4, 1,
       {"............",
        ".##########.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".##########.",
        "............"}},
      {4, 3,
       {"............",
        ".##########.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".#........#.",
        ".##########.",
        "............"}},
      {5, 1,
       {"............",
        ".rrrrrrrrr..",
        ".r.......r..",
        ".r.......r..",
        ".r.......r..",
        ".r.......r..",
        ".r.......r..",
        ".rrrrrrrrr..",
        "............",
        "............"}},
      {5, 3,
       {"............",
        ".#########..",
        ".#rrrrrrr#..",
        ".#rrrrrrr#..",
        ".#rr...rr#..",
        ".#rrrrrrr#..",
        ".#rrrrrrr#..",
        ".#########..",
        "............",
        "............"}},
      {6, 1,
       {"............",
        ".#########..",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............"}},
      {6, 3,
       {"............",
        ".#########..",
        ".#########..",
        ".#########..",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............"}},
      {7, 1,
       {"............",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        "............",
        "............"}},
      {7, 3,
       {"............",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        "............",
        "............"}},
      {8, 1,
       {"............",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        "............",
        "............"}},
      {8, 3,
       {"............",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        "............",
        "............"}},
      {9, 1,
       {"............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        ".#########..",
        "............"}},
      {9, 3,
       {"............",
        "............",
        "............",
        "............",
        "............",
        "............",
        ".#########..",
        ".#########..",
        ".#########..",
        "............"}},
      {10, 1,
       {"............",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#########..",
        "............"}},
      {10, 3,
       {"............",
        ".###...###..",
        ".###...###..",
        ".###...###..",
        ".###...###..",
        ".###...###..",
        ".#########..",
        ".#########..",
        ".#########..",
        "............"}},
      {11, 1,
       {"............",
        ".#########..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        ".#.......#..",
        "............",
        "............"}},
      {11, 3,
       {"............",
        ".#########..",
        ".#########..",
        ".#########..",
        ".###...###..",
        ".###...###..",
        ".###...###..",
        ".###...###..",
        "............",
        "............"}},
      {12, 1,
       {"............",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".........#..",
        ".########...",
        "............"}},
      {12, 3,
       {"............",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        ".......###..",
        ".#########..",
        ".#########..",
        ".########...",
        "............"}},
      {13, 1,
       {"............",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".########...",
        "............"}},
      {13, 3,
       {"............",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        ".########...",
        ".########...",
        ".########...",
        "............"}},
      {14, 1,
       {"............",
        ".########...",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        ".#..........",
        "............",
        "............"}},
      {14, 3,
       {"............",
        ".########...",
        ".########...",
        ".########...",
        ".###........",
        ".###........",
        ".###........",
        ".###........",
        "............",
        "............"}},
  };
  for (Case const& c : cases) {
    Lienzo l(12, 10);
    IDCdir dc;
    // The rasterizer is a member of the canvas and is only lent to the context. It is taken back
    // before the context, declared later and so destroyed first, goes out of scope.
    dc.rasterizer = &l.r;
    TPDAUIEngineBorder b;
    b.style = c.style;
    b.width = c.width;
    b.colour = TColorIG(255, 255, 255);
    b.colour2 = TColorIG(255, 0, 0);
    b.Draw(dc, TRectIG(1, 1, 10, 8));
    dc.rasterizer = nullptr;
    EXPECT_EQ(Picture(l), c.rows) << TPDAUIEngineBorder::kStyleWords[c.style] << " " << c.width;
    // The picture covers only pixels inside the canvas, so this is checked separately from it.
    EXPECT_TRUE(l.GuardaIntacta());
  }
  // Nothing for None, for no width, and for a style this system does not know.
  for (int style : {0, 1, 15, 200}) {
    for (int width : {0, -1, 2}) {
      // Solid with a positive width does draw; it is in the list to show that 0 and -1 suppress a
      // known style as well.
      if (style == 1 && width == 2) continue;
      Lienzo l(12, 10);
      IDCdir dc;
      dc.rasterizer = &l.r;
      TPDAUIEngineBorder b;
      b.style = style;
      b.width = width;
      b.colour = TColorIG(255, 255, 255);
      b.Draw(dc, TRectIG(1, 1, 10, 8));
      dc.rasterizer = nullptr;
      // The canvas has 12 x 10 = 120 pixels, so a single white one would lower the count.
      EXPECT_EQ(l.Cuenta(Lienzo::kFondo), 120) << style << " " << width;
    }
  }
}

// Round as a skin writes it, at scale 2: the text's width 1 and radius 3 become 2 and 6, two passes of
// the drawing context's rounded outline with radii 6 and 5.
TEST_F(BorderDrawingScaled, RoundAtTheSkinScale) {
  settings_.scale = 2.0f;
  TPDAUIEngineBorder b;
  // The last word is the radius, so no second colour is given, and the picture shows white alone.
  b.Parse("Round 1 #FFFFFF 3");
  EXPECT_EQ(b.width, 2);
  EXPECT_EQ(b.radius, 6);
  Lienzo l(20, 16);
  IDCdir dc;
  dc.rasterizer = &l.r;
  b.Draw(dc, TRectIG(1, 1, 19, 15));
  dc.rasterizer = nullptr;
  // The right and bottom edges, 19 and 15, are excluded: the outline covers columns 1 to 18 and
  // rows 1 to 14. The second pass lies one pixel further in, with its radius one smaller so that
  // the curves stay together.
  std::vector<std::string> const want = {
      "....................",
      "...##############...",
      "..################..",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      ".##..............##.",
      "..################..",
      "...##############...",
      "...................."};
  EXPECT_EQ(Picture(l), want);
}

TEST(Commands, Constructors) {
  int payload = 0;
  // Only an address to compare; it points at an int and must never be dereferenced as an element.
  auto* sender = reinterpret_cast<TPDAUIEngineElement*>(&payload);
  struct Case {
    TPDAUIEngineCommand c;
    TPDAUIEngineElement* sender;
    char const* text;
    void* data;
    int lParam;
    int wParam;
  };
  Case const cases[] = {
      {TPDAUIEngineCommand(), nullptr, "", nullptr, 0, 0},
      {TPDAUIEngineCommand(sender, "ok"), sender, "ok", nullptr, 0, 0},
      {TPDAUIEngineCommand(sender, "reply", &payload), sender, "reply", &payload, 0, 0},
      {TPDAUIEngineCommand(sender, "click", 12, 34), sender, "click", nullptr, 12, 34},
  };
  for (Case const& k : cases) {
    TPDAUIEngineCommand const copy = k.c;
    // Runs the same checks on the original and on a copy, so a field lost in copying fails as
    // well.
    for (TPDAUIEngineCommand const* c : {&k.c, &copy}) {
      EXPECT_EQ(c->sender, k.sender) << k.text;
      // Compares the characters, not the pointers. For the default command the text must be an
      // empty string, since std::string cannot be built from a null pointer.
      EXPECT_EQ(std::string(c->command.c_str()), k.text);
      EXPECT_EQ(c->data, k.data) << k.text;
      EXPECT_EQ(c->lParam, k.lParam) << k.text;
      EXPECT_EQ(c->wParam, k.wParam) << k.text;
      // These last three do not depend on the constructor used: a new command starts with handled
      // at 1, not 0.
      EXPECT_EQ(c->result, 0) << k.text;
      EXPECT_EQ(c->handled, 1) << k.text;
      EXPECT_EQ(c->elapsedMs, 0) << k.text;
    }
  }
}

}  // namespace
