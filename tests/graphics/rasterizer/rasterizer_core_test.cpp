/*
 * Exercises the 16-bit rasterizer from its state upward: binding, pixel access, alpha and blend
 * formulas, then spans, pens, hatches and rectangle fills. State checks use a bare rasterizer,
 * while drawing checks go through a Lienzo, whose `r` draws and whose At, Fila, Cuenta and
 * GuardaIntacta read the outcome. Spans take two steps: a Select call leaves colour and style
 * state in the rasterizer and returns a routine, which must then be called with that same
 * rasterizer. Expected colours are literal 5-6-5 words, so a change of rounding shows up here.
 */
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kRojo = 0xF800;
constexpr uint16_t kAzul = 0x001F;

TEST(RasterizerCoreTest, InitialStateAndBinding) {
  TRasterizerZKV16s r;
  EXPECT_FALSE(r.Bound());
  EXPECT_EQ(r.pen_value, 0);
  EXPECT_EQ(r.fill_value, 0xFFFF);
  EXPECT_EQ(r.fill_word, 0x00FFFFFFu);
  EXPECT_EQ(r.pattern_index, 1);
  EXPECT_EQ(r.cap_kind, 2);
  EXPECT_EQ(r.bk_color, 0xFFFF);
  EXPECT_EQ(r.pen_width, 1);
  EXPECT_EQ(r.upper_half, 0);
  EXPECT_EQ(r.border_width, 0);
  EXPECT_EQ(r.dash_bits, 0xFF);
  EXPECT_EQ(r.dash_shift, 2);
  EXPECT_EQ(r.active_clip, &r.clip);

  // A width of 5 gives a stride of 6, so three rows take 18 words; the nineteenth shows whether a
  // clear runs past the end. Clear and ClearValue also fill the padding pixel of each row.
  std::vector<uint16_t> px(6 * 3 + 1, 0);
  EXPECT_TRUE(r.SetBuffer(5, 3, 565, px.data()));
  EXPECT_EQ(r.stride, 6);
  EXPECT_EQ(r.clip, TRectIG(0, 0, 5, 3));
  r.Clear(TColorIG(255, 0, 0));
  for (int i = 0; i < 18; ++i) EXPECT_EQ(px[i], kRojo) << i;
  EXPECT_EQ(px[18], 0);
  // Equal bytes take the block fill; the result is the same.
  EXPECT_EQ(Color565(TColorIG(0x08, 0x20, 0x40)), 0x0908);
  r.ClearValue(0x4242);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(px[i], 0x4242);

  // A depth of 24 is refused and the earlier binding stays, whereas after the zero-width SetBuffer
  // below the rasterizer is unbound.
  EXPECT_FALSE(r.BindBitmap(5, 3, 565, px.data(), 24));
  EXPECT_TRUE(r.Bound());
  // Buffers without pixels or area are refused, and nothing is drawn afterwards.
  EXPECT_FALSE(r.SetBuffer(0, 3, 565, px.data()));
  EXPECT_FALSE(r.Bound());
  EXPECT_FALSE(r.SetBuffer(4, 4, 565, nullptr));
  r.ClearValue(1);
  r.SetPixel(TPointIG(0, 0), 1);
  r.FillRect(TRectIG(0, 0, 5, 3));
  EXPECT_EQ(r.GetPixel(TPointIG(0, 0)).color, 0u);
  EXPECT_EQ(px[0], 0x4242);
}

TEST(RasterizerCoreTest, PixelsReadBackWithoutLowBits) {
  Lienzo l(4, 4);
  l.r.SetPixel(TPointIG(1, 2), 0xFFFF);
  TColorIG c = l.r.GetPixel(TPointIG(1, 2));
  // Full fields read back as 31 << 3 = 248 and 63 << 2 = 252: the top bits are not repeated into
  // the low ones.
  EXPECT_EQ(c.Red(), 248);
  EXPECT_EQ(c.Green(), 252);
  EXPECT_EQ(c.Blue(), 248);
  // Column 4 is one past the last: writes outside are dropped and reads there give 0, so the count
  // stays at 1.
  l.r.SetPixel(TPointIG(4, 0), 0xFFFF);
  l.r.SetPixel(TPointIG(-1, 0), 0xFFFF);
  EXPECT_EQ(l.r.GetPixel(TPointIG(4, 0)).color, 0u);
  EXPECT_EQ(l.Cuenta(0xFFFF), 1);
  EXPECT_TRUE(l.GuardaIntacta());
  // Blends: 128 averages with the destination.
  l.Ref(0, 0) = 0xFFFF;
  l.r.SetPixelAlpha(TPointIG(0, 0), 0x0000, 128);
  EXPECT_EQ(l.At(0, 0), 0x7BEF);
}

TEST(RasterizerCoreTest, EffectiveAlphaSnapsAndFollowsTheGlobalAlpha) {
  TRasterizerZKV16s r;
  struct Caso {
    int byte;
    int efectivo;
  };
  // The colour's high byte is its alpha. Both 0 and 255 come out as 0, values within 2 of 128 snap
  // to it, and others such as 131 and 60 pass unchanged.
  Caso const casos[] = {{0, 0}, {255, 0}, {127, 128}, {129, 128}, {126, 128}, {130, 128}, {131, 131}, {60, 60}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.byte);
    // The shift is done unsigned because 255 << 24 does not fit in an int.
    r.SetPen(TColorIG(static_cast<int>(0x000000FFu | (static_cast<uint32_t>(c.byte) << 24))));
    EXPECT_EQ(r.pen_alpha, c.efectivo);
  }
  r.SetPen(TColorIG(static_cast<int>(0x3C0000FFu)));  // alpha byte 60
  r.SetBrush(TColorIG(static_cast<int>(0x000000FFu)));
  // A global alpha replaces both effective alphas, and 0 withdraws it. The pen then returns to its
  // own 60, so the colour's alpha has to survive the override.
  r.SetAlpha(100);
  EXPECT_EQ(r.pen_alpha, 100);
  EXPECT_EQ(r.fill_alpha, 100);
  r.SetAlpha(0);
  EXPECT_EQ(r.pen_alpha, 60);
  EXPECT_EQ(r.fill_alpha, 0);
  EXPECT_EQ(r.pen_value, kRojo);
}

TEST(RasterizerCoreTest, BlendFormulas) {
  TBlend565 b;
  b.Set(0xFFFF, 128);
  EXPECT_EQ(b.half, 1);
  EXPECT_EQ(b.Apply(0x0000), 0x7BEF);
  b.Set(kRojo, 64);
  EXPECT_EQ(b.half, 0);
  // The weights add up to 255, not 256: 255 - 64 = 191.
  EXPECT_EQ(b.inverse, 191);
  // Red field 0xF800 * 64 + 1 >> 8 = 0x3E00, masked 0x3800.
  EXPECT_EQ(b.Apply(0x0000), 0x3800);
  // In both blend functions alpha weighs the first argument: 255 returns it exactly and 0 returns
  // the second.
  EXPECT_EQ(Blend565(kRojo, kAzul, 255), kRojo);
  EXPECT_EQ(Blend565(kRojo, kAzul, 0), kAzul);
  EXPECT_EQ(Blend565(0xFFFF, 0x0000, 128), 0x7800 | 0x03E0 | 0x000F);
  EXPECT_EQ(Blend565Premul(kAzul, kRojo, 255), kAzul);
  EXPECT_EQ(Blend565Premul(kAzul, kRojo, 0), kRojo);
  EXPECT_EQ(Blend565Premul(0xFFFF, 0x0000, 128), 0x7BEF);
  EXPECT_EQ(Modulate565(0xFFFF, 0xFFFF), 0xFFFF);
  EXPECT_EQ(Modulate565(0xFFFF, 0x0000), 0x0000);
  // White must be neutral. A plain 31 * 16 >> 5 would give 15, but the field of 16 has to come
  // back whole.
  EXPECT_EQ(Modulate565(0xFFFF, 0x8410), (16u << 11) | (32u << 5) | 16u);
}

TEST(RasterizerCoreTest, SpansExcludeTheEndNamedSecond) {
  Lienzo l(16, 2);
  auto span = l.r.SelectSpan(true, kRojo, 0, nullptr, false, 0);
  // Lights columns 6 to 10, while the reversed call lights 5 to 9. As the start is drawn and the
  // end is not, spans chained end to start light each joint once.
  span(&l.r, 10, 5, 0);
  span(&l.r, 5, 10, 1);
  EXPECT_EQ(l.Fila(0, kRojo), "......#####.....");
  EXPECT_EQ(l.Fila(1, kRojo), ".....#####......");
  // Clipped at both sides and beyond the 32-bit ends without wrapping.
  Lienzo m(8, 3);
  auto s2 = m.r.SelectSpan(true, kRojo, 0, nullptr, false, 0);
  s2(&m.r, INT32_MIN, INT32_MAX, 1);
  s2(&m.r, 0, 8, 3);
  EXPECT_EQ(m.Fila(1, kRojo), "########");
  EXPECT_EQ(m.Cuenta(kRojo), 8);
  auto v = m.r.SelectSpan(false, kAzul, 0, nullptr, false, 0);
  // A vertical routine takes its fixed column first and then the two row ends; a horizontal one
  // takes the column ends first and the row last.
  v(&m.r, 2, -10, 10);
  EXPECT_EQ(m.At(2, 0), kAzul);
  EXPECT_EQ(m.At(2, 2), kAzul);
  EXPECT_TRUE(m.GuardaIntacta());
}

TEST(RasterizerCoreTest, SpanRoutineChoice) {
  TRasterizerZKV16s r;
  // Style 5 selects the routine that draws nothing. With the fifth argument true the brush pattern
  // decides instead, and pattern 0 draws nothing either.
  EXPECT_EQ(r.SelectSpan(true, 1, 0, nullptr, false, 5), &TRasterizerZKV16::NullSpan);
  r.pattern_index = 0;
  EXPECT_EQ(r.SelectSpan(true, 1, 0, nullptr, true, 0), &TRasterizerZKV16::NullSpan);
  r.pattern_index = 9;
  EXPECT_EQ(r.SelectSpan(true, 1, 0, nullptr, true, 0), &TRasterizerZKV16::FillSpanH);
  EXPECT_EQ(r.span_solid, 1);
  EXPECT_EQ(r.SelectSpan(false, 1, 0, nullptr, false, 2), &TRasterizerZKV16::FillSpanV);
  EXPECT_EQ(r.span_solid, 0);
  // The alpha is passed by reference and the snapped value is written back, so the caller sees
  // 128. With 255 the plain fill is chosen instead of a blend.
  int alpha = 127;
  EXPECT_EQ(r.SelectSpanAlpha(true, 1, alpha, false, 0), &TRasterizerZKV16::BlendSpanH);
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(r.span_blend.half, 1);
  alpha = 255;
  EXPECT_EQ(r.SelectSpanAlpha(false, 1, alpha, false, 0), &TRasterizerZKV16::FillSpanV);
  // The pen style held in the rasterizer now outranks the style argument of 0.
  r.SetPenStyle(1240);
  EXPECT_EQ(r.SelectSpan(true, 1, 0, nullptr, false, 0), &TRasterizerZKV16::ProfileSpanH);
  EXPECT_EQ(r.SelectSpan(false, 1, 0, nullptr, false, 0), &TRasterizerZKV16::ProfileSpanV);
}

TEST(RasterizerCoreTest, DashStyleOneAtWidthOne) {
  Lienzo l(32, 1);
  l.r.SetPen(TColorIG(255, 0, 0));
  l.r.SetPenStyle(1);
  EXPECT_EQ(l.r.dash_shift, 2);
  auto span = l.r.SelectSpan(true, kRojo, 0, nullptr, false, 1);
  span(&l.r, 0, 32, 0);
  // With a dash_shift of 2 each step of the dash lasts 1 << 2 = 4 pixels: one step off and three
  // on, repeating every 16.
  EXPECT_EQ(l.Fila(0, kRojo), "....############....############");
  // The counter runs on; the same style keeps it, another style resets it.
  EXPECT_EQ(l.r.dash_counter, 32);
  l.r.SetPenStyle(1);
  EXPECT_EQ(l.r.dash_counter, 32);
  l.r.SetPenStyle(2);
  EXPECT_EQ(l.r.dash_counter, 0);
  l.r.SetPenWidth(8);
  l.r.SetPenStyle(2);
  EXPECT_EQ(l.r.dash_shift, 5);
  EXPECT_EQ(l.r.upper_half, 4);
  EXPECT_EQ(l.r.lower_half, 3);
}

TEST(RasterizerCoreTest, PenStylesOfDoubleBandsAndSoftLines) {
  TRasterizerZKV16s r;
  r.SetPenWidth(14);
  r.SetPenStyle(1237);
  EXPECT_EQ(r.border_width, 6);  // 3 * 14 / 7
  // The half width of 7 less the border of 6 leaves 1 on each side of the axis. Style 1236 has a
  // border of 1 and leaves 6, while 1235 at width 32 keeps the whole half of 16.
  EXPECT_EQ(r.upper_half, 1);
  EXPECT_EQ(r.lower_half, 1);
  EXPECT_EQ(r.outer_half, 7);
  r.SetPenStyle(1236);
  EXPECT_EQ(r.border_width, 1);
  EXPECT_EQ(r.upper_half, 6);
  r.SetPenWidth(32);
  r.SetPenStyle(1235);
  EXPECT_EQ(r.border_width, 4);
  EXPECT_EQ(r.upper_half, 16);
  EXPECT_EQ(r.lower_half, 16);
  EXPECT_EQ(TRasterizerZKV16::PenBorderWidth(2, 1238), 1);
  EXPECT_EQ(TRasterizerZKV16::PenBorderWidth(15, 0), 1);

  r.SetPen(TColorIG(255, 255, 255));
  r.SetPenStyle(1240);
  ASSERT_NE(r.profile, nullptr);
  ASSERT_EQ(r.profile->count, 32);
  // Alphas climb in steps of 15 up to 225, then the sixteenth jumps to 255 so that the middle is
  // opaque. The second half mirrors the first.
  int const esperado[] = {15, 30, 45, 60, 75, 90, 105, 120, 135, 150, 165, 180, 195, 210, 225, 255};
  for (int k = 0; k < 16; ++k) {
    EXPECT_EQ(r.profile->blend[k].alpha, esperado[k]) << k;
    EXPECT_EQ(r.profile->blend[31 - k].alpha, esperado[k]) << k;
  }
}

TEST(RasterizerCoreTest, ProfileSpanShadesFromTheEdgesToTheMiddle) {
  Lienzo l(32, 1);
  l.r.SetPen(TColorIG(255, 255, 255));
  l.r.SetPenStyle(1240);
  auto span = l.r.SelectSpan(true, 0xFFFF, 0, nullptr, false, 0);
  span(&l.r, 0, 32, 0);
  // One blend per pixel over a span as long as the profile: symmetric, weakest at the ends.
  EXPECT_LT(l.At(0, 0), l.At(8, 0));
  EXPECT_EQ(l.At(0, 0), l.At(31, 0));
  for (int x = 0; x < 15; ++x) EXPECT_LE(l.At(x, 0) >> 11, l.At(x + 1, 0) >> 11) << x;
  EXPECT_GT(l.At(15, 0) >> 11, 28);
  Lienzo m(5, 1);
  m.r.SetPen(TColorIG(255, 255, 255));
  m.r.SetPenStyle(1240);
  auto s = m.r.SelectSpan(true, 0xFFFF, 0, nullptr, false, 0);
  s(&m.r, 0, 5, 0);  // squeezed: still within the buffer, still drawn
  EXPECT_NE(m.At(2, 0), 0);
  EXPECT_TRUE(m.GuardaIntacta());
}

TEST(RasterizerCoreTest, HatchesAreMirroredAboutTheBrushOrigin) {
  Lienzo l(8, 16);
  l.r.SetBrush(TColorIG(255, 0, 0));
  l.r.pattern_index = 2;
  l.r.SetBrushOrg(TPointIG(0, 8));
  l.r.FillRect(TRectIG(0, 0, 8, 16));
  // The distance from the origin row counts without its sign, so the diagonal folds there: rows 7
  // and 9 both light pixel 7. One running straight through would light pixel 1 on row 7.
  for (int d = 1; d < 8; ++d) EXPECT_EQ(l.Fila(8 - d, kRojo), l.Fila(8 + d, kRojo)) << d;
  // Diagonal row byte 0x7F at distance 1: only the pixel at distance 7 from the origin column.
  EXPECT_EQ(l.Fila(9, kRojo), ".......#");
  EXPECT_EQ(l.Fila(8, kRojo), "#.......");
  // Horizontal lines: the origin row and every eighth.
  Lienzo h(4, 10);
  h.r.SetBrush(TColorIG(255, 0, 0));
  h.r.pattern_index = 5;
  h.r.FillRect(TRectIG(0, 0, 4, 10));
  EXPECT_EQ(h.Fila(0, kRojo), "####");
  EXPECT_EQ(h.Fila(1, kRojo), "....");
  EXPECT_EQ(h.Fila(8, kRojo), "####");
}

TEST(RasterizerCoreTest, RectanglesAreClipped) {
  Lienzo l(10, 6);
  l.r.SelectClipRect(TRectIG(-5, 1, 6, 20));
  // The requested clip is cut to the buffer. Right and bottom are exclusive, so the fill of (4, 2,
  // 9, 4) keeps columns 4 and 5 of rows 2 and 3, which is 4 pixels.
  EXPECT_EQ(l.r.clip, TRectIG(0, 1, 6, 6));
  l.r.SetBrush(TColorIG(255, 0, 0));
  l.r.FillRect(TRectIG(20, 0, 30, 5));
  EXPECT_EQ(l.Cuenta(kRojo), 0);
  l.r.FillRect(TRectIG(4, 2, 9, 4));
  EXPECT_EQ(l.Fila(2, kRojo), "....##....");
  EXPECT_EQ(l.Fila(3, kRojo), "....##....");
  EXPECT_EQ(l.Cuenta(kRojo), 4);
  // An inverted clip draws nothing.
  l.r.SelectClipRect(TRectIG(5, 5, 2, 2));
  l.r.FillRect(TRectIG(0, 0, 10, 6));
  EXPECT_EQ(l.Cuenta(kRojo), 4);
  // The inverted clip has to be lifted, or the fills below would draw nothing.
  l.r.Fin_SelectClipRgn();
  // The fill's own alpha does not reach FillRect; RectangleA blends.
  l.Fill(0xFFFF);
  l.r.SetBrush(TColorIG(static_cast<int>(0x80000000u)));
  l.r.FillRect(TRectIG(0, 0, 1, 1));
  EXPECT_EQ(l.At(0, 0), 0x0000);
  // 127 snaps to 128, so black over white gives 0x7BEF. Column 3 is the exclusive right edge and
  // stays white.
  l.r.RectangleA(TRectIG(1, 0, 3, 1), 127);
  EXPECT_EQ(l.At(1, 0), 0x7BEF);
  EXPECT_EQ(l.At(3, 0), 0xFFFF);
}

TEST(RasterizerCoreTest, GradientRunsFromTheFirstVisibleRow) {
  Lienzo l(2, 4);
  l.r.RectangleGradient(TRectIG(0, -4, 2, 4), 0, TColorIG(0, 0, 0), TColorIG(248, 0, 0));
  // Eight rows of which four are visible: the steps are over the visible rows only.
  EXPECT_EQ(l.At(0, 0), 0x0000);
  // Each of the four visible rows adds 248 / 4 = 62, so the last one has 3 * 62 = 186 and the end
  // colour itself is not reached.
  EXPECT_EQ(l.At(0, 1), Color565(TColorIG(62, 0, 0)));
  EXPECT_EQ(l.At(1, 3), Color565(TColorIG(186, 0, 0)));
}

TEST(RasterizerCoreTest, EdgeBufferGrowsOnlyWhenNeeded) {
  TRasterizerZKV16s r;
  int64_t* a = r.GetEdgeBuffer(10);
  ASSERT_NE(a, nullptr);
  // Growing reserves 10 entries beyond the request: 10 gives 20, and 21 gives 31. A request for 20
  // still fits and returns the same pointer.
  EXPECT_EQ(r.edge_capacity, 20);
  EXPECT_EQ(r.GetEdgeBuffer(20), a);
  EXPECT_NE(r.GetEdgeBuffer(21), nullptr);
  EXPECT_EQ(r.edge_capacity, 31);
  EXPECT_EQ(r.GetEdgeBuffer(-1), nullptr);
}

}  // namespace
