/*
 * Checks a colour held in 32 bits as 0x00BBGGRR, its text and 16-bit forms, its arithmetic, and a
 * table of named colours with a cycle of default ones. The first cases work on local values and do
 * not depend on each other. The cycle is static state shared by the whole program: a list text
 * fills the entries and their count, and a separate position says which entry the next request
 * hands out. The cycle's case therefore sets that position before it starts, and loads the basic
 * list again when it ends.
 */
#include "engine/base/color_ig.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The cycle test relies on the order and on the count of fourteen: white must stand second,
// between black and blue, for the skipping of white to show.
char const kColoresBasicos[] = "000000,FFFFFF,FF0000,00FF00,0000FF,FFFF00,FF00FF,00FFFF,770000,007700,000077,777700,770077,007777";

void ExpectRgb(TColorIG c, int r, int g, int b) {
  EXPECT_EQ(c.Red(), r);
  EXPECT_EQ(c.Green(), g);
  EXPECT_EQ(c.Blue(), b);
}

TEST(ColorIGTest, DecodeFromStringTable) {
  // Lies outside 0 to 255, so an alpha that was written can't be mistaken for it.
  int const kSentinel = -5;
  // Differs from every colour decoded below, so a refused text that still changed the colour would
  // be noticed.
  uint32_t const kPrevio = 0x00123456;
  // Text has red first while the value has red in the lowest byte: "FF8000" is red FF, green 80,
  // blue 00 and gives 0x000080FF. With exactly eight digits the first pair is the alpha, reported
  // apart and not put in the colour's top byte.
  struct Row {
    char const* text;
    bool ok;
    uint32_t color;  // kPrevio: left unchanged
    int alpha;       // kSentinel: not written
  } const rows[] = {
      {"#FF8000", true, 0x000080FF, kSentinel},
      {"80FF8000", true, 0x000080FF, 0x80},
      {"  #00ff7f  ", true, 0x007FFF00, kSentinel},
      {"#80FF8000", true, 0x000080FF, 0x80},
      {"FF80001234", true, 0x000080FF, kSentinel},  // not eight: the first six
      {"", false, kPrevio, kSentinel},               // a text without digits names no colour
      {"#", false, kPrevio, kSentinel},
      {"  # ", false, kPrevio, kSentinel},
      {"   ", false, kPrevio, kSentinel},
      {"FFF", false, kPrevio, kSentinel},
      {"FF80 0", false, kPrevio, kSentinel},
      {"GG0000", false, kPrevio, kSentinel},
      {"zz00FF00", false, kPrevio, kSentinel},  // a bad alpha refuses the whole text
  };
  for (auto const& row : rows) {
    SCOPED_TRACE(row.text);
    TColorIG c(static_cast<int>(kPrevio));
    int alpha = kSentinel;
    EXPECT_EQ(c.DecodeFromString(row.text, &alpha), row.ok);
    EXPECT_EQ(c.color, row.color);
    EXPECT_EQ(alpha, row.alpha);
    // Without a place for it the alpha is simply not reported.
    TColorIG d(static_cast<int>(kPrevio));
    EXPECT_EQ(d.DecodeFromString(row.text), row.ok);
    EXPECT_EQ(d.color, row.color);
  }
  // A null text is not handled like an empty one: it succeeds and gives the button face colour.
  TColorIG btn;
  EXPECT_TRUE(btn.DecodeFromString(nullptr));
  EXPECT_EQ(btn, TColoresIG::F_clBtnFace());
}

TEST(ColorIGTest, SixteenBitForms) {
  struct Row {
    TColorIG c;
    // Each form keeps the upper bits of a component. For 0x0C, 565 keeps 1, 3 and 1, which is
    // 0x0800 + 0x0060 + 0x0001 = 0x0861; 555 keeps 1, 1 and 1, which is 0x0421.
    uint16_t p565, p555;
  } const rows[] = {
      {TColoresIG::F_White(), 0xFFFF, 0x7FFF}, {TColoresIG::F_LtRed(), 0xF800, 0x7C00},
      {TColoresIG::F_LtGreen(), 0x07E0, 0x03E0}, {TColoresIG::F_LtBlue(), 0x001F, 0x001F},
      {TColoresIG::F_Black(), 0x0000, 0x0000},   {TColorIG(0x0C, 0x0C, 0x0C), 0x0861, 0x0421},
  };
  for (auto const& row : rows) {
    EXPECT_EQ(row.c.Col16bits_565(), row.p565);
    EXPECT_EQ(row.c.Col16bits(), row.p565);
    EXPECT_EQ(row.c.Col16bits(565), row.p565);
    EXPECT_EQ(row.c.Col16bits_555(), row.p555);
    EXPECT_EQ(row.c.Col16bits(555), row.p555);
  }
  // The top byte starts as 0x7F to show that reading a pixel clears it. Full red in five bits is
  // 31, shifted up to 0xF8; the low three bits stay zero and are not filled to reach 0xFF.
  TColorIG c(0x7F000000);
  c.Lee16bits_565(0xF800);
  EXPECT_EQ(c.color, 0x000000F8u);
  c.Lee16bits_555(0x7C00);
  EXPECT_EQ(c.color, 0x000000F8u);
  // Every pixel survives a decode and re-encode.
  for (uint32_t p = 0; p <= 0xFFFF; ++p) {
    TColorIG x;
    x.Lee16bits(static_cast<uint16_t>(p));
    ASSERT_EQ(x.Col16bits_565(), p);
    // The 555 form leaves bit 15 unused, so only values up to 0x7FFF can come back unchanged.
    if (p <= 0x7FFF) {
      x.Lee16bits_555(static_cast<uint16_t>(p));
      ASSERT_EQ(x.Col16bits_555(), p);
    }
  }
}

TEST(ColorIGTest, ComponentArithmetic) {
  // The constructor keeps the low byte of each argument and does not limit it: 261 gives 5, -1 and
  // 511 give 255.
  ExpectRgb(TColorIG(256 + 5, -1, 511), 5, 255, 255);
  EXPECT_EQ(TColorIG().color, 0u);

  // The swap drops the top byte, here 0x80, while the scaling and adding below keep theirs.
  TColorIG swap(static_cast<int>(0x80332211));
  swap.Invierte_Rojo_Azul();
  EXPECT_EQ(swap.color, 0x00112233u);

  // Results are limited to 0 to 255: 200 * 1.5 = 300 becomes 255, and a negative factor gives 0.
  // With 1e30 the product is far beyond an int, and converting such a float is undefined, so the
  // limit has to come before the conversion.
  struct Row {
    float factor;
    int r, g, b;
  } const mult[] = {{1.5f, 150, 255, 75}, {0.5f, 50, 100, 25}, {0.0f, 0, 0, 0}, {-2.0f, 0, 0, 0}, {1e30f, 255, 255, 255}};
  for (auto const& row : mult) {
    TColorIG c(static_cast<int>(0xA0000000u | TColorIG(100, 200, 50).color));
    c.MultiplicaPor(row.factor);
    ExpectRgb(c, row.r, row.g, row.b);
    EXPECT_EQ(c.color >> 24, 0xA0u) << row.factor;
  }
  // The largest int added to 100 would overflow a plain int sum, yet the answer must still be 255.
  struct RowS {
    int amount, r, g, b;
  } const sums[] = {{100, 200, 255, 150}, {-60, 40, 140, 0}, {-300, 0, 0, 0}, {2147483647, 255, 255, 255}};
  for (auto const& row : sums) {
    TColorIG c(static_cast<int>(0x11000000u | TColorIG(100, 200, 50).color));
    c.SumaPor(row.amount);
    ExpectRgb(c, row.r, row.g, row.b);
    EXPECT_EQ(c.color >> 24, 0x11u) << row.amount;
  }

  EXPECT_EQ(TColoresIG::F_Yellow().MediaGris(), 226);  // 76 + 150 + 0, each product truncated
  // Blue adds 28 to the 76 and 150 above; the truncated fractions are why white gives 254 and not
  // 255.
  EXPECT_EQ(TColoresIG::F_White().MediaGris(), 254);
  EXPECT_EQ(TColoresIG::F_Yellow().OppositeBW(), TColoresIG::F_Black());
  EXPECT_EQ(TColoresIG::F_DarkBlue().OppositeBW(), TColoresIG::F_White());

  EXPECT_EQ(TColoresIG::F_Black().Negative(), TColoresIG::F_White());
  // Black and white both turn to grey here, where a plain complement would give the opposite
  // extreme.
  EXPECT_EQ(TColoresIG::F_Black().Negative2(), TColoresIG::F_Gray());
  EXPECT_EQ(TColoresIG::F_White().Negative2(), TColoresIG::F_Gray());
  ExpectRgb(TColoresIG::F_Gray().Negative2(), 136, 136, 136);
  // The top byte takes part in the comparison with white and zero.
  EXPECT_EQ(TColorIG(static_cast<int>(0x80FFFFFFu)).Negative2().color, 0x80000000u);

  // A sample of draws: components stay within 0 to 254, and the top byte is zero.
  for (int i = 0; i < 50; ++i) {
    TColorIG r;
    r.SetRandom();
    EXPECT_LE(r.Red(), 254);
    EXPECT_LE(r.Green(), 254);
    EXPECT_LE(r.Blue(), 254);
    EXPECT_EQ(r.color >> 24, 0u);
  }
}

TEST(ColorIGTest, NamedAndSystemColours) {
  ExpectRgb(TColoresIG::F_Brown(), 128, 64, 0);
  ExpectRgb(TColoresIG::F_LtGray(), 153, 153, 153);
  ExpectRgb(TColoresIG::F_DarkCyan(), 0, 119, 119);
  ExpectRgb(TColoresIG::F_DarkYellow(), 119, 119, 0);
  ExpectRgb(TColoresIG::F_Magenta(), 255, 0, 255);
  ExpectRgb(TColoresIG::F_clBtnFace(), 192, 192, 192);
  ExpectRgb(TColoresIG::F_clHighlight(), 0, 0, 128);
  ExpectRgb(TColoresIG::F_clHighlightText(), 255, 255, 255);
  ExpectRgb(TColoresIG::F_clMenuText(), 0, 0, 0);
}

TEST(ColorIGTest, DefaultColourCycle) {
  // Loading a list keeps a position that still fits, so the start has to be set by hand.
  TColoresIG::num_predeterminado_select = 0;
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados(kColoresBasicos));
  EXPECT_EQ(TColoresIG::num_colores_predeterminados, 14);
  // The words are colour values 0x00BBGGRR: FF0000 is blue and 0000FF red.
  TColorIG const expected[] = {TColoresIG::F_Black(), TColoresIG::F_White(), TColoresIG::F_LtBlue(),
                               TColoresIG::F_LtGreen(), TColoresIG::F_LtRed()};
  for (TColorIG const& e : expected) EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), e);
  // Nine more bring the cycle round to its start.
  for (int i = 0; i < 9; ++i) TColoresIG::Siguiente_Color_Predeterminado();
  EXPECT_EQ(TColoresIG::num_predeterminado_select, 0);

  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado_NoW(), TColoresIG::F_Black());
  // The position was 1, on white; the call passes over it, returns entry 2 and leaves 3.
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado_NoW(), TColoresIG::F_LtBlue());  // white skipped
  EXPECT_EQ(TColoresIG::num_predeterminado_select, 3);

  // Reloading keeps the position while it fits the new count.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados(kColoresBasicos));
  EXPECT_EQ(TColoresIG::num_predeterminado_select, 3);
  // Position 3 does not fit two entries and goes back to 0. The space after the comma does no
  // harm.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("0000FF, 00FF00"));
  EXPECT_EQ(TColoresIG::num_predeterminado_select, 0);
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtRed());
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtGreen());
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtRed());

  // A white-only cycle steps only once more.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("FFFFFF"));
  // Passing over white leads to white again in a list of one, so the search has to end after one
  // extra step or it would never return.
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado_NoW(), TColoresIG::F_White());

  // Twenty words keep the first sixteen.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados("1,2,3,4,5,6,7,8,9,A,B,C,D,E,F,10,11,12,13,14"));
  EXPECT_EQ(TColoresIG::num_colores_predeterminados, 16);
  // Words are hexadecimal and may be short: 1 to F fill entries 0 to 14, and "10" is the
  // sixteenth, 0x10.
  EXPECT_EQ(TColoresIG::predeterminados[15].color, 0x10u);

  // Bad words are skipped and reported; empty ones (a trailing comma) are no error.
  EXPECT_FALSE(TColoresIG::Lee_Predeterminados("0000FF,red,123456789,00FF00,"));
  EXPECT_EQ(TColoresIG::num_colores_predeterminados, 2);
  EXPECT_EQ(TColoresIG::predeterminados[1], TColoresIG::F_LtGreen());
  EXPECT_TRUE(TColoresIG::Lee_Predeterminados("0000FF,,00FF00,"));
  EXPECT_EQ(TColoresIG::num_colores_predeterminados, 2);

  // A position set from outside beyond the count restarts the cycle instead of reading past it.
  TColoresIG::num_predeterminado_select = 40;
  EXPECT_EQ(TColoresIG::Siguiente_Color_Predeterminado(), TColoresIG::F_LtRed());

  // An empty cycle hands out random colours.
  ASSERT_TRUE(TColoresIG::Lee_Predeterminados(""));
  EXPECT_EQ(TColoresIG::num_colores_predeterminados, 0);
  for (int i = 0; i < 20; ++i) {
    TColorIG const r = TColoresIG::Siguiente_Color_Predeterminado();
    EXPECT_LE(r.Red(), 254);
    EXPECT_LE(r.Blue(), 254);
    EXPECT_EQ(r.color >> 24, 0u);
  }
  // Leaves the shared cycle filled and at its start for whatever runs next in the process.
  TColoresIG::Lee_Predeterminados(kColoresBasicos);
  TColoresIG::num_predeterminado_select = 0;
}

}  // namespace
