/*
 * Checks a background from its skin text to its pixels and its saved record. Parse turns the text
 * into a kind, an image and numbers, and Draw paints them through a drawing context whose
 * rasterizer belongs to a Lienzo canvas. The drawing tests mostly compare that canvas, pixel by
 * pixel, with an Expected canvas built from plain rectangles. Pictures have to be written into the
 * fixture skin before a text naming them is parsed, and the skin's scale is shared by the draws of
 * one test. The other tests cover fitting a rectangle inside a border and the bytes of Write and
 * Read.
 */
#include "app/elements/pdaui_engine_background.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_border.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/lienzo.h"
#include "tests/support/app/element_bytes.h"
#include "tests/support/app/fixture_skin.h"

namespace {

using quorv_test::Block;
using quorv_test::FixtureSkin;

// Makes a std::string, so that EXPECT_EQ compares the characters and prints them on failure.
std::string S(DString const& d) { return d.c_str(); }

// The first character picks the kind, and a plain name is kind 2, or 3 when numbers follow in
// brackets. A wrong count of numbers still sets kind and image but leaves all five numbers alone:
// "pic(0 0 40)" is kind 3 with the 7s kept. Without brackets the numbers come from the image or
// from defaults: "pic" gets 64 x 48, the picture's own size, and "-bar" gets a cap of 16, where
// "-bar(0 0 40 20)" gets 8.
TEST(BackgroundText, ParseTable) {
  FixtureSkin skin("background_parse");
  skin.Image("frame", 24, 24, {});
  skin.Image("bar", 40, 20, {});
  skin.Image("pic", 64, 48, {});
  skin.Image("strip", 48, 16, {});
  // One row of the table. The array n holds rectX, rectY, rectWidth, rectHeight and capSize in
  // that order, and image tells whether the skin has the named picture.
  struct Case {
    char const* text;
    int kind;
    char const* name;
    bool image;
    int n[5];
    int alpha;
  };
  // Each row starts from kind 9, image "old", numbers 7, alpha 200, colour 0x010203.
  std::vector<Case> const cases = {
      {"", 9, "old", false, {7, 7, 7, 7, 7}, 200},
      {"None", 0, "old", false, {7, 7, 7, 7, 7}, 200},
      {"#FF0000", 1, "old", false, {7, 7, 7, 7, 7}, 200},
      {"#80FF0000", 1, "old", false, {7, 7, 7, 7, 7}, 128},
      {"!pic", 6, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"%pic", 7, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"$pic", 8, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"?pic", 9, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"\\pic", 10, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"-bar", 5, "bar", true, {0, 0, 40, 20, 16}, 200},
      {"-bar(0 0 40 20)", 5, "bar", true, {0, 0, 40, 20, 8}, 200},
      {"-bar(0 0 40 20 6)", 5, "bar", true, {0, 0, 40, 20, 6}, 200},
      {"-bar(1 2 3)", 5, "bar", true, {7, 7, 7, 7, 7}, 200},
      {"=frame", 4, "frame", true, {0, 0, 16, 16, 7}, 200},
      {"=frame(1 2 8 9)", 4, "frame", true, {1, 2, 8, 9, 7}, 200},
      {"=frame(1 2 8)", 4, "frame", true, {7, 7, 7, 7, 7}, 200},
      {"=missing", 4, "missing", false, {7, 7, 7, 7, 7}, 200},
      {"pic", 2, "pic", true, {0, 0, 64, 48, 7}, 200},
      {"pic(0 0 40 20)", 3, "pic", true, {0, 0, 40, 20, 7}, 200},
      {"pic(-3 +4 40 20)", 3, "pic", true, {-3, 4, 40, 20, 7}, 200},
      {"pic(0 0 40)", 3, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"pic(0 0 40 20 5)", 3, "pic", true, {7, 7, 7, 7, 7}, 200},
      {"missing", 2, "missing", false, {7, 7, 7, 7, 7}, 200},
      {"strip[1,16,16]", 2, "strip[1,16,16]", true, {0, 0, 16, 16, 7}, 200},
  };
  // Each text is parsed with and without resources. A null resources pointer is allowed: kind,
  // name and alpha come out the same, and only the image stays null.
  for (bool withResources : {true, false}) {
    for (Case const& c : cases) {
      TPDAUIEngineBackground b;
      // Odd starting values show which fields a text leaves alone: "None" sets the kind to 0 but
      // keeps the name "old" and alpha 200.
      b.kind = 9;
      b.imageName = "old";
      b.rectX = b.rectY = b.rectWidth = b.rectHeight = b.capSize = 7;
      b.alpha = 200;
      b.colour = TColorIG(0x010203);
      b.Parse(c.text, withResources ? &skin.Resources() : nullptr);
      EXPECT_EQ(b.kind, c.kind) << c.text;
      EXPECT_EQ(S(b.imageName), c.name) << c.text;
      EXPECT_EQ(b.image != nullptr, withResources && c.image) << c.text;
      EXPECT_EQ(b.alpha, c.alpha) << c.text;
      // Some numbers are taken from the picture's size, so they are compared only when pictures
      // can be found.
      if (!withResources) continue;
      int const got[5] = {b.rectX, b.rectY, b.rectWidth, b.rectHeight, b.capSize};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.n[i]) << c.text << " number " << i;
      // Eight digits carry alpha first: "#80FF0000" gives alpha 0x80 = 128 and the same red as
      // "#FF0000", which leaves alpha at 200.
      if (c.kind == 1) {
        EXPECT_EQ(b.colour.color, TColorIG(255, 0, 0).color) << c.text;
      }
    }
  }
  // A background that was never parsed has the kind that "None" gives, and is white and fully
  // opaque.
  TPDAUIEngineBackground d;
  EXPECT_EQ(d.kind, 0);
  EXPECT_EQ(d.colour.color, TColorIG(255, 255, 255).color);
  EXPECT_EQ(d.image, nullptr);
  EXPECT_EQ(d.alpha, 255);
  EXPECT_EQ(d.rectX + d.rectY + d.rectWidth + d.rectHeight + d.capSize, 0);
}

TEST(BackgroundFit, InsideTheBorder) {
  // Left, top, right, bottom moves of a (10, 10, 50, 50) rectangle for widths 0 to 8.
  int const inset[9] = {0, 1, 1, 2, 2, 3, 4, 0, 0};
  struct Case {
    int style;
    int l, t, r, b;  // which sides move by the inset (T=2: top moves by the whole width)
  };
  // Most styles move all four sides. Styles 7, 8 and 9 move only the left, right and bottom side,
  // 13 moves left and bottom, and 14 moves nothing.
  std::vector<Case> const cases = {
      {0, 1, 1, 1, 1},  {1, 1, 1, 1, 1},  {2, 1, 1, 1, 1},  {3, 1, 1, 1, 1},  {4, 1, 1, 1, 1},
      {5, 1, 1, 1, 1},  {6, 0, 2, 0, 0},  {7, 1, 0, 0, 0},  {8, 0, 0, 1, 0},  {9, 0, 0, 0, 1},
      {10, 1, 1, 1, 1}, {11, 0, 1, 0, 0}, {12, 1, 1, 1, 1}, {13, 1, 0, 0, 1}, {14, 0, 0, 0, 0},
  };
  for (Case const& c : cases) {
    for (int w = 0; w <= 8; ++w) {
      TPDAUIEngineBorder border;
      border.style = c.style;
      border.width = w;
      TRectIG r(10, 10, 50, 50);
      TPDAUIEngineBackground::FitInsideBorder(r, border);
      // Width 5 has inset 3, so style 1 gives (13, 13, 47, 47). Style 6 passes the table by and
      // moves its top by the full width, giving (10, 15, 50, 50). Widths 7 and 8 have inset 0, so
      // there only style 6 still moves a side.
      int const d = inset[w];
      TRectIG const want(10 + c.l * d, 10 + (c.t == 2 ? w : c.t * d), 50 - c.r * d, 50 - c.b * d);
      EXPECT_EQ(r, want) << c.style << " " << w;
    }
  }
  // A rectangle at the ends of the int range stays there instead of wrapping around.
  TPDAUIEngineBorder wide;
  wide.style = 6;
  // The top would become INT_MAX - 1 + INT_MAX, which overflows an int, so it has to stop at
  // INT_MAX. The other three sides do not move in this style.
  wide.width = INT_MAX;
  TRectIG r(INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX);
  TPDAUIEngineBackground::FitInsideBorder(r, wide);
  EXPECT_EQ(r, TRectIG(INT_MIN, INT_MAX, INT_MAX, INT_MAX));
  wide.style = 1;
  // Width 6 has inset 4. Left and top would pass INT_MAX and right and bottom would fall below
  // INT_MIN, so each side has to stay at its limit.
  wide.width = 6;
  r = TRectIG(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
  TPDAUIEngineBackground::FitInsideBorder(r, wide);
  EXPECT_EQ(r, TRectIG(INT_MAX, INT_MAX, INT_MIN, INT_MIN));
}

// The whole canvas as 5-6-5 words.
std::vector<uint16_t> Pixels(Lienzo const& l) {
  // Row by row from the top, so pixel (x, y) is at y * width + x, the same layout as
  // Expected::pixels. The two vectors can therefore be compared directly.
  std::vector<uint16_t> v;
  for (int y = 0; y < l.h(); ++y) {
    for (int x = 0; x < l.w(); ++x) v.push_back(l.At(x, y));
  }
  return v;
}

// The expected canvas: rectangles of colour painted in order over the background.
struct Expected {
  // Lienzo::kFondo is what an untouched canvas holds, so pixels that no block covers are expected
  // to be left undrawn.
  Expected(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Lienzo::kFondo) {}
  void Paint(TRectIG const& r, TColorIG c) {
    // Right and bottom are exclusive. Blocks may reach past the canvas and are cut to it, and an
    // inverted rectangle paints nothing, which the clipped tile blocks rely on.
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) {
        pixels[static_cast<size_t>(y) * width + x] = c.Col16bits_565();
      }
    }
  }
  int width;
  int height;
  std::vector<uint16_t> pixels;
};

// Where two canvases differ first, for the message.
std::string FirstDifference(std::vector<uint16_t> const& got, std::vector<uint16_t> const& want, int width) {
  // Turns the index back into a position: with width 30, index 65 is column 5 of row 2. The vector
  // want needs at least as many pixels as got. An empty result means that no pixel differs.
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i] != want[i]) {
      return "at " + std::to_string(i % width) + "," + std::to_string(i / width) + " got " + std::to_string(got[i]) +
             " want " + std::to_string(want[i]);
    }
  }
  return "";
}

// Colours a 5-6-5 pixel keeps exactly.
TColorIG const kRed(248, 0, 0), kGreen(0, 252, 0), kBlue(0, 0, 248), kYellow(248, 252, 0), kCyan(0, 252, 248),
    kWhite(248, 252, 248), kGrey(128, 128, 128), kOrange(248, 128, 0), kPurple(128, 0, 128), kNavy(0, 0, 128);

class BackgroundDrawing : public ::testing::Test {
 protected:
  // Google Test makes a new fixture for each test, so the static counter gives each one a skin
  // name of its own and pictures of one test do not mix with those of another.
  BackgroundDrawing() : skin_("background_draw" + std::to_string(++counter_)) {}

  // Draws the background text into r on a w x h canvas; the canvas words.
  std::vector<uint16_t> Draw(char const* text, TRectIG const& r, int w = 40, int h = 30) {
    Lienzo l(w, h);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.Parse(text, &skin_.Resources());
    b.Draw(dc, r);
    // The rasterizer is a member of the canvas, so it is taken out of the context before the
    // context is destroyed.
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.GuardaIntacta());
    return Pixels(l);
  }

  static int counter_;
  FixtureSkin skin_;
};
int BackgroundDrawing::counter_ = 0;

TEST_F(BackgroundDrawing, NothingForEmptyRectanglesOrMissingImages) {
  skin_.Image("pic", 8, 8, {{TRectIG(0, 0, 8, 8), kRed}});
  // Has the size of Draw's default canvas, 40 x 30, so the calls below leave out the width and
  // height.
  std::vector<uint16_t> const empty(40 * 30, Lienzo::kFondo);
  for (char const* text : {"#F80000", "pic", "!pic", "=pic", "-pic", "\\pic"}) {
    // The three rectangles have no width, no height and a right side left of the left one. The
    // picture exists, so only the rectangle can be the reason that nothing is drawn.
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 5, 20)), empty) << text;
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 20, 5)), empty) << text;
    EXPECT_EQ(Draw(text, TRectIG(20, 5, 5, 20)), empty) << text;
  }
  // The reverse case: the rectangle is good, but there is no picture or no kind to draw.
  for (char const* text : {"None", "missing", "!missing", "=missing", "-missing", "missing(0 0 4 4)"}) {
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 20, 20)), empty) << text;
  }
}

// One case: the background text, the rectangle, the canvas, and the rectangles of colour that make the
// expected picture, painted in order.
struct DrawCase {
  char const* what;
  char const* text;
  TRectIG r;
  int w, h;
  // Later blocks cover earlier ones, as Paint overwrites.
  std::vector<Block> expected;
  float scale = 1.0f;
  // The default is larger than the canvases used here, so blocks stay as written unless a case
  // sets a clip.
  TRectIG clip = TRectIG(0, 0, 10000, 10000);
};

// The pictures are made of flat colour areas split where a kind should cut its source, so a cut at
// a wrong column or row shows up as a wrong colour.
TEST_F(BackgroundDrawing, EveryKindAsItsRule) {
  // Two halves, red and blue.
  skin_.Image("two", 8, 4, {{TRectIG(0, 0, 4, 4), kRed}, {TRectIG(4, 0, 8, 4), kBlue}});
  // Nine parts split at 10 and 14.
  skin_.Image("frame", 24, 24,
              {{TRectIG(0, 0, 10, 10), kRed}, {TRectIG(10, 0, 14, 10), kGreen}, {TRectIG(14, 0, 24, 10), kBlue},
               {TRectIG(0, 10, 10, 14), kYellow}, {TRectIG(10, 10, 14, 14), kCyan}, {TRectIG(14, 10, 24, 14), kWhite},
               {TRectIG(0, 14, 10, 24), kGrey}, {TRectIG(10, 14, 14, 24), kOrange},
               {TRectIG(14, 14, 24, 24), kPurple}});
  // Nine parts split at columns 8 and 40, rows 6 and 42: given corners 8 x 8 in a rectangle 15 high.
  skin_.Image("big", 48, 48,
              {{TRectIG(0, 0, 8, 6), kRed}, {TRectIG(8, 0, 40, 6), kGreen}, {TRectIG(40, 0, 48, 6), kBlue},
               {TRectIG(0, 6, 8, 42), kYellow}, {TRectIG(8, 6, 40, 42), kCyan}, {TRectIG(40, 6, 48, 42), kWhite},
               {TRectIG(0, 42, 8, 48), kGrey}, {TRectIG(8, 42, 40, 48), kOrange}, {TRectIG(40, 42, 48, 48), kPurple}});
  // A bar: left part red then green (the middle slice), cap blue.
  skin_.Image("bar", 40, 20,
              {{TRectIG(0, 0, 24, 20), kRed}, {TRectIG(24, 0, 32, 20), kGreen}, {TRectIG(32, 0, 40, 20), kBlue}});
  skin_.Image("tile", 6, 4, {{TRectIG(0, 0, 3, 4), kRed}, {TRectIG(3, 0, 6, 4), kBlue}});
  skin_.Image("wide", 30, 4,
              {{TRectIG(0, 0, 10, 4), kRed}, {TRectIG(10, 0, 20, 4), kBlue}, {TRectIG(20, 0, 30, 4), kGreen}});
  skin_.Image("large", 30, 20, {{TRectIG(0, 0, 10, 20), kRed}, {TRectIG(10, 0, 30, 20), kBlue}});
  skin_.Image("pic", 8, 8, {{TRectIG(0, 0, 8, 4), kRed}, {TRectIG(0, 4, 8, 8), kBlue}});
  skin_.Image("tall", 8, 20, {{TRectIG(0, 0, 8, 10), kRed}, {TRectIG(0, 10, 8, 20), kBlue}});
  // The last column and the last row have colours of their own, because this kind draws the
  // picture at its own size and stretches just those edges over the rest of the rectangle.
  skin_.Image("ext", 6, 5,
              {{TRectIG(0, 0, 5, 4), kRed}, {TRectIG(5, 0, 6, 4), kBlue}, {TRectIG(0, 4, 5, 5), kGreen},
               {TRectIG(5, 4, 6, 5), kYellow}});

  // "two(2 0 4 4)" takes two red and two blue columns, each stretched to 4 pixels, so it looks
  // like the whole picture. In both frames the bottom-left corner starts one row above the
  // bottom-right one, at 15 against 16 and at 10 against 11. At scale 2 the bar is 20 * 2 = 40
  // high and its red part 24 * 2 = 48 wide, while the cap stays 8 wide. Centring rounds down: (13
  // - 8) / 2 = 2 puts the top at 4.
  std::vector<DrawCase> cases = {
      {"opaque colour", "#F80000", TRectIG(5, 5, 20, 15), 30, 20, {{TRectIG(5, 5, 20, 15), kRed}}},
      {"stretched", "two", TRectIG(2, 3, 18, 11), 30, 20,
       {{TRectIG(2, 3, 10, 11), kRed}, {TRectIG(10, 3, 18, 11), kBlue}}},
      {"part", "two(2 0 4 4)", TRectIG(2, 3, 18, 11), 30, 20,
       {{TRectIG(2, 3, 10, 11), kRed}, {TRectIG(10, 3, 18, 11), kBlue}}},
      {"frame of a small image", "=frame", TRectIG(2, 2, 32, 26), 40, 30,
       {{TRectIG(12, 2, 22, 12), kGreen}, {TRectIG(12, 16, 22, 26), kOrange}, {TRectIG(2, 12, 12, 15), kYellow},
        {TRectIG(22, 12, 32, 16), kWhite}, {TRectIG(2, 2, 12, 12), kRed}, {TRectIG(22, 2, 32, 12), kBlue},
        {TRectIG(2, 15, 12, 26), kGrey}, {TRectIG(22, 16, 32, 26), kPurple}, {TRectIG(12, 12, 22, 16), kCyan}}},
      {"frame with given corners, low", "=big(0 0 8 8)", TRectIG(2, 2, 32, 17), 40, 30,
       {{TRectIG(10, 2, 24, 8), kGreen}, {TRectIG(10, 11, 24, 17), kOrange}, {TRectIG(2, 8, 10, 10), kYellow},
        {TRectIG(24, 8, 32, 11), kWhite}, {TRectIG(2, 2, 10, 8), kRed}, {TRectIG(24, 2, 32, 8), kBlue},
        {TRectIG(2, 10, 10, 17), kGrey}, {TRectIG(24, 11, 32, 17), kPurple}, {TRectIG(10, 8, 24, 11), kCyan}}},
      {"bar", "-bar(0 0 40 20)", TRectIG(2, 2, 70, 22), 80, 30,
       {{TRectIG(2, 2, 26, 22), kRed}, {TRectIG(26, 2, 62, 22), kGreen}, {TRectIG(62, 2, 70, 22), kBlue}}},
      {"bar at scale 2", "-bar(0 0 40 20)", TRectIG(2, 2, 100, 45), 110, 50,
       {{TRectIG(2, 2, 50, 42), kRed}, {TRectIG(50, 2, 92, 42), kGreen}, {TRectIG(92, 2, 100, 42), kBlue}}, 2.0f},
      {"natural size, not clipped", "%pic", TRectIG(5, 5, 9, 9), 30, 20,
       {{TRectIG(5, 5, 13, 9), kRed}, {TRectIG(5, 9, 13, 13), kBlue}}},
      {"centred", "$pic", TRectIG(2, 2, 22, 15), 30, 20,
       {{TRectIG(8, 4, 16, 8), kRed}, {TRectIG(8, 8, 16, 12), kBlue}}},
      {"last column, row and pixel", "\\ext", TRectIG(2, 2, 20, 15), 30, 20,
       {{TRectIG(2, 2, 7, 6), kRed}, {TRectIG(7, 2, 20, 6), kBlue}, {TRectIG(2, 6, 7, 15), kGreen},
        {TRectIG(7, 6, 20, 15), kYellow}}},
      // right = int(8 * 1.5 + 2) = 14, top = int(22 - 30) = -8, above the rectangle: the source begins at
      // row int(10 / 1.5) = 6, and its 14 rows fill the rectangle's 20.
      {"scaled at the bottom-left corner", "?tall", TRectIG(2, 2, 20, 22), 30, 30,
       {{TRectIG(2, 2, 14, 8), kRed}, {TRectIG(2, 8, 14, 22), kBlue}}, 1.5f},
      // Not cut: int(30 - 20 * 1.5) = 0 lies below the rectangle's top.
      {"scaled, whole", "?tall", TRectIG(2, -5, 20, 30), 30, 30,
       {{TRectIG(2, 0, 14, 15), kRed}, {TRectIG(2, 15, 14, 30), kBlue}}, 1.5f},
      {"cropped tile", "!large", TRectIG(1, 1, 20, 10), 30, 20,
       {{TRectIG(1, 1, 11, 10), kRed}, {TRectIG(11, 1, 20, 10), kBlue}}},
  };
  // Tiled wider than the image: whole tiles from the top-left corner, clipped to the rectangle.
  DrawCase tiled{"tiled", "!tile", TRectIG(1, 1, 20, 10), 30, 20, {}};
  // Tiles start at columns 1, 7, 13, 19 and 25 and rows 1, 5, 9 and 13. The clip cuts the tile at
  // 19 to one column and the one at row 9 to one row, and it removes those at 25 and 13
  // altogether.
  for (int x = 1; x < 26; x += 6) {
    for (int y = 1; y < 14; y += 4) {
      tiled.expected.push_back({TRectIG(x, y, x + 3, y + 4), kRed});
      tiled.expected.push_back({TRectIG(x + 3, y, x + 6, y + 4), kBlue});
    }
  }
  tiled.clip = TRectIG(1, 1, 20, 10);
  cases.push_back(tiled);
  // Narrower than the image: rows of the image's first columns.
  DrawCase rows{"tiled rows", "!wide", TRectIG(1, 1, 20, 10), 30, 20, {}};
  // The rectangle is 19 wide, so each row of tiles shows 10 red and 9 blue columns, and the green
  // part of the picture does not appear.
  for (int y = 1; y < 14; y += 4) {
    rows.expected.push_back({TRectIG(1, y, 11, y + 4), kRed});
    rows.expected.push_back({TRectIG(11, y, 20, y + 4), kBlue});
  }
  rows.clip = TRectIG(1, 1, 20, 10);
  cases.push_back(rows);

  for (DrawCase const& c : cases) {
    // The scale belongs to the skin and outlasts a case, so each case sets its own before it
    // parses and draws.
    skin_.Settings().scale = c.scale;
    Expected want(c.w, c.h);
    for (Block const& b : c.expected) {
      // Clips a copy of the block. A block wholly outside the clip ends up inverted and paints
      // nothing.
      TRectIG r = b.rect;
      r.left = std::max(r.left, c.clip.left);
      r.top = std::max(r.top, c.clip.top);
      r.right = std::min(r.right, c.clip.right);
      r.bottom = std::min(r.bottom, c.clip.bottom);
      want.Paint(r, b.colour);
    }
    std::vector<uint16_t> const got = Draw(c.text, c.r, c.w, c.h);
    // Comparing the message with an empty string makes a failure name the first wrong pixel
    // instead of printing two whole canvases.
    EXPECT_EQ(FirstDifference(got, want.pixels, c.w), "") << c.what;
  }
  skin_.Settings().scale = 1.0f;
}

TEST_F(BackgroundDrawing, TranslucentColourBlendsAsTheContext) {
  Lienzo got(30, 20);
  // Both canvases start from the same word, since a blended result depends on what lies
  // underneath.
  got.Fill(0x1234);
  Lienzo want(30, 20);
  want.Fill(0x1234);
  {
    IDCdir dc;
    dc.rasterizer = &got.r;
    TPDAUIEngineBackground b;
    // A colour text names no picture, so it needs no resources.
    b.Parse("#80F80000", nullptr);
    b.Draw(dc, TRectIG(5, 5, 20, 15));
    // The same context now draws on the second canvas, directly with the brush, the pen and alpha
    // 128, the value of the 0x80 in the text.
    dc.rasterizer = &want.r;
    dc.SetBrush(kRed, 0);
    dc.SetPen(kRed, 1, 0);
    dc.RectangleA(TRectIG(5, 5, 20, 15), 128);
    dc.rasterizer = nullptr;
  }
  EXPECT_EQ(Pixels(got), Pixels(want));
  // Equal canvases could also mean that neither call drew anything. The pixel inside must
  // therefore differ both from the ground and from plain red, and the one outside must be
  // unchanged.
  EXPECT_NE(got.At(10, 10), 0x1234);
  EXPECT_NE(got.At(10, 10), kRed.Col16bits_565());
  EXPECT_EQ(got.At(2, 2), 0x1234);
}

// Skin images are drawn through the rasterizer with the skin's colour key: key pixels leave the
// canvas as it was, whether the image is copied or stretched.
TEST_F(BackgroundDrawing, TheColourKeyLeavesTheCanvas) {
  TColorIG const magenta = TColoresIG::F_Magenta();
  skin_.Image("keyed", 8, 4, {{TRectIG(0, 0, 4, 4), magenta}, {TRectIG(4, 0, 8, 4), kRed}});
  struct Case {
    char const* text;
    TRectIG r;
    TRectIG kept;
    TRectIG red;
  };
  // The first case copies the 8 x 4 picture at its own size, and the second stretches it to 16 x
  // 8, so the key is tested on both ways of drawing.
  for (Case const& c : {Case{"%keyed", TRectIG(2, 2, 20, 20), TRectIG(2, 2, 6, 6), TRectIG(6, 2, 10, 6)},
                        Case{"keyed", TRectIG(2, 2, 18, 10), TRectIG(2, 2, 10, 10), TRectIG(10, 2, 18, 10)}}) {
    Lienzo l(30, 20);
    l.Fill(0x1234);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.Parse(c.text, &skin_.Resources());
    b.Draw(dc, c.r);
    dc.rasterizer = nullptr;
    Expected want(30, 20);
    want.Paint(TRectIG(0, 0, 30, 20), TColorIG(0));
    // Expected starts from kFondo, but this canvas was filled with 0x1234. Only the red half is
    // painted after that, so the magenta half has to show the ground.
    std::fill(want.pixels.begin(), want.pixels.end(), 0x1234);
    want.Paint(c.red, kRed);
    EXPECT_EQ(FirstDifference(Pixels(l), want.pixels, 30), "") << c.text;
  }

  // An alpha plane keeps its meaning beside the key: clear slots leave the canvas, opaque ones copy,
  // and a key pixel is clear whatever its slot says.
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(4, -1, 16));
  ASSERT_TRUE(dib.CreaAlphaBuffer());
  TColorIG const colours[4] = {kRed, kBlue, magenta, kGreen};
  // In this plane 0 means opaque and 255 means clear: red and green are copied, and blue is left
  // out.
  uint8_t const plane[4] = {0, 255, 0, 0};
  for (int x = 0; x < 4; ++x) {
    dib.SetPixel(x, 0, colours[x], -1);
    dib.GetAlphaBits()[x] = plane[x];
  }
  for (bool keyed : {true, false}) {
    Lienzo l(6, 1);
    l.Fill(0x1234);
    IDCdir dc;
    dc.rasterizer = &l.r;
    // A null key turns the colour key off, so the magenta pixel is then copied like the others.
    TColorIG const* key = keyed ? &magenta : nullptr;
    // The four pixels go to columns 1 to 4, so columns 0 and 5 of the canvas have to keep 0x1234.
    ASSERT_TRUE(dc.StretchDIBits_Transparent(TRectIG(1, 0, 5, 1), TRectIG(0, 0, 4, 1), dib, key));
    dc.rasterizer = nullptr;
    std::vector<uint16_t> const want = {0x1234, kRed.Col16bits_565(), 0x1234,
                                        keyed ? uint16_t(0x1234) : magenta.Col16bits_565(), kGreen.Col16bits_565(),
                                        0x1234};
    EXPECT_EQ(Pixels(l), want) << keyed;
  }
}

using quorv_test::Bytes;

TEST(BackgroundStream, RecordBytesWithABorder) {
  TPDAUIEngineSkinSettings settings;
  // A scale other than 1 shows which numbers the record stores unscaled: the border's width 6 is
  // written as 3 and its radius 8 as 4, and both are multiplied back on reading. The background's
  // own numbers are written as they are.
  settings.scale = 2.0f;
  g_PDAUIEngineSkinSettings = &settings;
  TPDAUIEngineBackground b;
  b.kind = TPDAUIEngineBackground::kBar;
  b.colour = TColorIG(0x00332211);
  // The record holds the name with the ending changed, "bar.qbmp", and reading does not change it
  // back.
  b.imageName = "bar.bmp";
  int image = 0;
  // The address of an int stands in as the picture, which works only as long as Write and Read do
  // not look into it.
  b.image = reinterpret_cast<TDibIG*>(&image);
  b.alpha = 0x80;
  b.rectX = 1;
  b.rectY = -2;
  b.rectWidth = 40;
  b.rectHeight = 20;
  b.capSize = 8;
  TPDAUIEngineBorder border;
  border.style = TPDAUIEngineBorder::kGroove;
  border.width = 6;
  border.colour = TColorIG(0x00010203);
  border.colour2 = TColorIG(0x00040506);
  border.alpha = 255;
  border.radius = 8;
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  b.Write(out);
  border.Write(out);
  // kind, colour, "bar.qbmp" (length, characters, zero), alpha, five int32; then the border with its
  // width and radius at scale 1.
  std::string const want(
      "\x05"
      "\x11\x22\x33\x00"
      "\x08\x00"
      "bar.qbmp\x00"
      "\x80"
      "\x01\x00\x00\x00"
      "\xFE\xFF\xFF\xFF"
      "\x28\x00\x00\x00"
      "\x14\x00\x00\x00"
      "\x08\x00\x00\x00"
      "\x03\x05\x03\x02\x01\x00\x06\x05\x04\x00\xFF\x04",
      1 + 4 + 2 + 9 + 1 + 20 + 12);
  // The literal contains zero bytes, so its length is given explicitly: 37 bytes for the
  // background and 12 for the border. Numbers are stored low byte first, so -2 becomes FE FF FF
  // FF.
  EXPECT_EQ(Bytes(out), want);

  // Both reads share one stream: the background has to stop exactly at byte 37, or the border
  // would start from wrong bytes.
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, want.data(), static_cast<int>(want.size()));
  TPDAUIEngineBackground r;
  // Set beforehand to show that Read clears the picture pointer, as the record carries only the
  // name.
  r.image = reinterpret_cast<TDibIG*>(&image);
  ASSERT_TRUE(r.Read(in));
  EXPECT_EQ(r.kind, 5);
  EXPECT_EQ(r.colour.color, 0x332211u);
  EXPECT_EQ(std::string(r.imageName.c_str()), "bar.qbmp");
  EXPECT_EQ(r.image, nullptr);
  EXPECT_EQ(r.alpha, 0x80);
  int const numbers[5] = {r.rectX, r.rectY, r.rectWidth, r.rectHeight, r.capSize};
  int const written[5] = {1, -2, 40, 20, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(numbers[i], written[i]) << i;
  TPDAUIEngineBorder rb;
  ASSERT_TRUE(rb.Read(in));
  EXPECT_EQ(rb.width, 6);
  EXPECT_EQ(rb.radius, 8);
  EXPECT_EQ(rb.style, 5);

  // A record cut anywhere is refused and the record keeps its values.
  size_t const record = want.size() - 12;
  // Tries each length from 0 to 36 bytes, one short of the whole background record.
  for (size_t n = 0; n < record; ++n) {
    TFicheroZKVdatos cut(FZKV_READ | FZKV_BINARY, want.data(), static_cast<int>(n));
    TPDAUIEngineBackground c;
    // Marker values that a refused read must not touch, even when the cut comes after the kind and
    // the name.
    c.kind = 3;
    c.imageName = "kept";
    EXPECT_FALSE(c.Read(cut)) << n;
    EXPECT_EQ(c.kind, 3) << n;
    EXPECT_EQ(std::string(c.imageName.c_str()), "kept") << n;
  }
  // A name longer than what follows it.
  std::string lying = want.substr(0, record);
  // Byte 5, after the kind and four colour bytes, is the low byte of the name's length. It now
  // claims 127 characters where 30 bytes follow.
  lying[5] = '\x7F';
  TFicheroZKVdatos bad(FZKV_READ | FZKV_BINARY, lying.data(), static_cast<int>(lying.size()));
  TPDAUIEngineBackground c;
  EXPECT_FALSE(c.Read(bad));
  // The settings are a local of this test, so the global pointer must not outlive them.
  g_PDAUIEngineSkinSettings = nullptr;
}

// Rectangles too small for a frame's corners, images without pixels and kinds of a newer skin draw
// nothing outside the rectangle, and never loop.
TEST_F(BackgroundDrawing, DegenerateFramesImagesAndKinds) {
  skin_.Image("frame", 24, 24, {{TRectIG(0, 0, 24, 24), kRed}});
  // The sizes are 30 x 1, 1 x 18, 2 x 2 and 1 x 1, so at least one direction has no room for two
  // corners.
  for (TRectIG const& r : {TRectIG(2, 2, 32, 3), TRectIG(2, 2, 3, 20), TRectIG(2, 2, 4, 4), TRectIG(5, 5, 6, 6)}) {
    Lienzo l(40, 30);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.Parse("=frame", &skin_.Resources());
    b.Draw(dc, r);
    dc.rasterizer = nullptr;
    EXPECT_TRUE(l.SoloDentro(r)) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    EXPECT_TRUE(l.GuardaIntacta());
  }
  TDibIG empty;
  for (int kind = 2; kind <= 12; ++kind) {
    Lienzo l(40, 30);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.kind = kind;
    b.image = &empty;
    // The sizes are positive, so it is the picture without pixels that has to stop the drawing and
    // not an empty source part.
    b.rectWidth = b.rectHeight = b.capSize = 4;
    b.Draw(dc, TRectIG(2, 2, 30, 20));
    // Kinds 11 and 12 are drawn again with a real picture, so that the unknown kind alone has to
    // prevent drawing. Parse sets the kind to 2, which is why it is put back afterwards.
    if (kind > 10) {
      b.Parse("frame", &skin_.Resources());
      b.kind = kind;
      b.Draw(dc, TRectIG(2, 2, 30, 20));
    }
    dc.rasterizer = nullptr;
    EXPECT_EQ(l.Cuenta(Lienzo::kFondo), 40 * 30) << kind;
  }
}

// Numbers a skin may get wrong: source parts outside the image, caps wider than the bar, negative
// sizes. Nothing is read outside the image and nothing is drawn outside what the kind allows.
TEST_F(BackgroundDrawing, NumbersOutsideTheImage) {
  skin_.Image("pic", 8, 8, {{TRectIG(0, 0, 8, 8), kRed}});
  // Covers source parts that surround the picture, lie beside it or have negative sizes, a cap of
  // 20 on a bar 8 wide, and a negative cap.
  for (char const* text : {"pic(-10 -10 100 100)", "pic(4 4 -8 -8)", "pic(100 100 4 4)", "-pic(0 0 8 8 20)",
                           "-pic(-5 -5 40 40 3)", "-pic(0 0 -8 8 -3)", "=pic(0 0 -4 -4)", "=pic(0 0 400 400)"}) {
    Lienzo l(40, 30);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.Parse(text, &skin_.Resources());
    b.Draw(dc, TRectIG(2, 2, 30, 20));
    dc.rasterizer = nullptr;
    // What such numbers draw is left open; only the canvas guard is checked.
    EXPECT_TRUE(l.GuardaIntacta()) << text;
  }
}

}  // namespace
