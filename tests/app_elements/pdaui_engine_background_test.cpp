#include "app/elements/pdaui_engine_background.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_border.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/graphics/rasterizer/lienzo.h"
#include "tests/support/app/fixture_skin.h"

namespace {

using quorv_test::Block;
using quorv_test::FixtureSkin;

std::string S(DString const& d) { return d.c_str(); }

TEST(BackgroundText, ParseTable) {
  FixtureSkin skin("background_parse");
  skin.Image("frame", 24, 24, {});
  skin.Image("bar", 40, 20, {});
  skin.Image("pic", 64, 48, {});
  skin.Image("strip", 48, 16, {});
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
  for (bool withResources : {true, false}) {
    for (Case const& c : cases) {
      TPDAUIEngineBackground b;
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
      if (!withResources) continue;
      int const got[5] = {b.rectX, b.rectY, b.rectWidth, b.rectHeight, b.capSize};
      for (int i = 0; i < 5; ++i) EXPECT_EQ(got[i], c.n[i]) << c.text << " number " << i;
      if (c.kind == 1) {
        EXPECT_EQ(b.colour.color, TColorIG(255, 0, 0).color) << c.text;
      }
    }
  }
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
      int const d = inset[w];
      TRectIG const want(10 + c.l * d, 10 + (c.t == 2 ? w : c.t * d), 50 - c.r * d, 50 - c.b * d);
      EXPECT_EQ(r, want) << c.style << " " << w;
    }
  }
}

// The whole canvas as 5-6-5 words.
std::vector<uint16_t> Pixels(Lienzo const& l) {
  std::vector<uint16_t> v;
  for (int y = 0; y < l.h(); ++y) {
    for (int x = 0; x < l.w(); ++x) v.push_back(l.At(x, y));
  }
  return v;
}

// The expected canvas: rectangles of colour painted in order over the background.
struct Expected {
  Expected(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, Lienzo::kFondo) {}
  void Paint(TRectIG const& r, TColorIG c) {
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, height); ++y) {
      for (int x = std::max(r.left, 0); x < std::min(r.right, width); ++x) pixels[static_cast<size_t>(y) * width + x] = c.Col16bits_565();
    }
  }
  int width;
  int height;
  std::vector<uint16_t> pixels;
};

// Where two canvases differ first, for the message.
std::string FirstDifference(std::vector<uint16_t> const& got, std::vector<uint16_t> const& want, int width) {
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
  BackgroundDrawing() : skin_("background_draw" + std::to_string(++counter_)) {}

  // Draws the background text into r on a w x h canvas; the canvas words.
  std::vector<uint16_t> Draw(char const* text, TRectIG const& r, int w = 40, int h = 30) {
    Lienzo l(w, h);
    IDCdir dc;
    dc.rasterizer = &l.r;
    TPDAUIEngineBackground b;
    b.Parse(text, &skin_.Resources());
    b.Draw(dc, r);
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
  std::vector<uint16_t> const empty(40 * 30, Lienzo::kFondo);
  for (char const* text : {"#F80000", "pic", "!pic", "=pic", "-pic", "\\pic"}) {
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 5, 20)), empty) << text;
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 20, 5)), empty) << text;
    EXPECT_EQ(Draw(text, TRectIG(20, 5, 5, 20)), empty) << text;
  }
  for (char const* text : {"None", "missing", "!missing", "=missing", "-missing", "missing(0 0 4 4)"}) {
    EXPECT_EQ(Draw(text, TRectIG(5, 5, 20, 20)), empty) << text;
  }
}

}  // namespace
