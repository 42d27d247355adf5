/*
 * Checks the drawing primitives of IDC on three targets: a rasterizer over a 16-bit buffer, a
 * driver that records its calls as text, and a bare surface with neither. Tests on the fixture
 * start on the rasterizer, and some switch to the recording driver part-way, after which the
 * expectations move from pixels to the log. Pixel checks sample points chosen to fall inside one
 * feature and outside its neighbours, or count a colour exactly. Log checks compare call order as
 * well as coordinates, so the log is cleared between steps. The last test covers the slope and
 * intercept helpers, which need no context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/linea_ig.h"
#include "platform/window_surface.h"
#include "tests/support/lienzo.h"
#include "tests/graphics/recording_driver.h"

namespace {

constexpr uint16_t kRojo = 0xF800;
constexpr uint16_t kAzul = 0x001F;
// TColorIG keeps red in the low byte, the reverse of the 565 pixels: rojo appears in the driver's
// log as 255 and azul as 16711680, while the buffer holds 0xF800 and 0x001F.
TColorIG const rojo(255, 0, 0);
TColorIG const azul(0, 0, 255);

// A context with a rasterizer on a 200 x 200 black buffer.
class IDCPrimitivasTest : public ::testing::Test {
 protected:
  IDCPrimitivasTest() : lienzo_(200, 200) { dc_.rasterizer = &lienzo_.r; }
  // The driver writes to log_, and members die in reverse order, so log_ goes before dc_. Deleting
  // the driver in the body, while both still exist, and clearing the pointer keeps dc_ from being
  // destroyed with a stale one. Tests that stay on the rasterizer delete a null pointer, which
  // does nothing.
  ~IDCPrimitivasTest() override {
    delete dc_.driver;
    dc_.driver = nullptr;
  }
  // Switches to the recording OpenGL driver.
  void ConOpenGL() {
    // Overwrites the driver pointer without deleting an earlier one, so call it once per test. The
    // rasterizer stays attached, which lets a test prove that drawing no longer reaches it.
    dc_.driver = new RecordingDriver(&log_);
    dc_.opengl_active = true;
  }

  // Declared before dc_ so that it outlives the context, which holds a plain pointer to its
  // rasterizer.
  Lienzo lienzo_;
  IDC dc_;
  std::vector<std::string> log_;
};

// A 16-bit surface with no rasterizer attached: what the system's drawing layer would draw on.
class Superficie {
 public:
  // The surface borrows the vector's storage, so anything that reallocates or swaps px must set
  // s.pixels again. The stride is in bytes, two per pixel.
  Superficie(int w, int h) : px(static_cast<size_t>(w) * h, 0) {
    s.pixels = px.data();
    s.width = w;
    s.height = h;
    s.stride = w * 2;
    s.bpp = 16;
  }
  uint16_t At(int x, int y) const { return px[static_cast<size_t>(y) * s.width + x]; }
  int Cuenta(uint16_t v) const {
    int n = 0;
    for (uint16_t p : px) n += p == v;
    return n;
  }
  std::vector<uint16_t> px;
  HDC__ s;
};

// A pen far wider than the buffer through the context (plain and anti-aliased, round joins and caps)
// covers the whole buffer, at the cost of the buffer's rows.
TEST_F(IDCPrimitivasTest, APenWiderThanTheBufferCoversIt) {
  // All three points lie far apart and two are millions of pixels outside the buffer, so the
  // stroke has to be clipped before any work proportional to its length or width.
  TPointIG const p[] = {TPointIG(-3000000, 50), TPointIG(100, 120), TPointIG(4000000, -2000000)};
  for (bool aa : {false, true}) {
    SCOPED_TRACE(aa);
    lienzo_.Fill(0);
    dc_.SetPen(TColorIG(255, 255, 255), 10000000, 0);
    dc_.Polyline(p, 3, nullptr, 10000000, aa);
    EXPECT_EQ(lienzo_.Cuenta(0xFFFF), 200 * 200);
    EXPECT_TRUE(lienzo_.GuardaIntacta());
  }
}

TEST_F(IDCPrimitivasTest, PolylinesOfFewerThanTwoPointsDrawNothing) {
  dc_.SetPen(rojo, 4, 8);
  TPointIG const uno[1] = {TPointIG(10, 10)};
  dc_.Polyline(uno, 1, nullptr, 4, false);
  // The count claims three points, so the null array has to be caught by itself and not through
  // the count.
  dc_.Polyline(nullptr, 3, nullptr, 4, false);
  dc_.Polyline16(uno, 0);
  EXPECT_EQ(lienzo_.Cuenta(Lienzo::kFondo), 200 * 200);
}

TEST_F(IDCPrimitivasTest, AThinPenDrawsCompositeStylesPlainly) {
  TPointIG const p[3] = {TPointIG(10, 10), TPointIG(150, 40), TPointIG(60, 180)};
  Lienzo plano(200, 200);
  IDC otro;
  otro.rasterizer = &plano.r;
  otro.SetPen(rojo, 2, 0);
  // The blue brush is there to expose a mistake: a core drawn in it would leave gaps in the red
  // rows compared below.
  otro.SetBrush(azul, 0);
  otro.Polyline(p, 3, nullptr, 2, false);
  for (int estilo : {6, 7, 8, 10, 12, 999}) {
    SCOPED_TRACE(estilo);
    lienzo_.Fill(Lienzo::kFondo);
    dc_.SetBrush(azul, 0);
    dc_.SetPen(rojo, estilo >= 12 ? 2 : 2, estilo);
    dc_.Polyline(p, 3, nullptr, 2, false);
    for (int y = 0; y < 200; ++y) ASSERT_EQ(lienzo_.Fila(y, kRojo), plano.Fila(y, kRojo));
  }
}

// A horizontal line from (20, 100) to (120, 100).
TEST_F(IDCPrimitivasTest, CompositeStylesDrawCasingCoreAndMarks) {
  TPointIG const p[2] = {TPointIG(20, 100), TPointIG(120, 100)};
  dc_.SetBrush(azul, 0);
  dc_.SetPen(rojo, 12, 9);
  dc_.Polyline(p, 2, nullptr, 12, false);
  // Code 9: a 4-pixel line and ticks of width 3 reaching 12 pixels to each side every 20 pixels.
  EXPECT_EQ(lienzo_.At(50, 100), kRojo);
  // Five pixels above the axis is inside a plain 12-pixel pen but outside the 4-pixel line, and x
  // = 50 lies midway between the ticks at 40 and 60.
  EXPECT_EQ(lienzo_.At(50, 95), Lienzo::kFondo);
  // The 100-pixel line takes ticks at 20 + 20k for k = 0 to 4. Rows 89 and 110 are within their
  // 12-pixel reach, and row 86, 14 pixels away, is past it.
  for (int x : {20, 40, 60, 80, 100}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(lienzo_.At(x, 89), kRojo);
    EXPECT_EQ(lienzo_.At(x, 110), kRojo);
    EXPECT_EQ(lienzo_.At(x, 86), Lienzo::kFondo);
  }
  EXPECT_EQ(lienzo_.At(30, 89), Lienzo::kFondo);
  EXPECT_EQ(lienzo_.At(120, 89), Lienzo::kFondo);  // 5 ticks, none at the end point
  // The painter's pen is back, with its composite style.
  EXPECT_EQ(dc_.pen_color, static_cast<int32_t>(rojo.color));
  EXPECT_EQ(dc_.pen_width, 12);
  EXPECT_EQ(dc_.composite_style, 9);

  // A segment shorter than the step in both axes gets no marks.
  lienzo_.Fill(Lienzo::kFondo);
  // At 20 pixels this segment equals the tick spacing, so it pins the boundary: there is no tick
  // even at the start point, where the long line had one. It is drawn without a new SetPen, so it
  // also relies on style 9 having been restored.
  TPointIG const corto[2] = {TPointIG(20, 100), TPointIG(40, 100)};
  dc_.Polyline(corto, 2, nullptr, 12, false);
  EXPECT_EQ(lienzo_.At(20, 89), Lienzo::kFondo);
  EXPECT_EQ(lienzo_.At(30, 100), kRojo);

  // Code 11: ticks on one side only, from the line to c - (dy, -dx): below a line drawn rightwards.
  lienzo_.Fill(Lienzo::kFondo);
  dc_.SetPen(rojo, 12, 11);
  dc_.Polyline(p, 2, nullptr, 12, false);
  // Here (dx, dy) = (100, 0), so c - (dy, -dx) moves towards larger y. That is downwards on the
  // screen: row 110 is marked and row 89 is not.
  EXPECT_EQ(lienzo_.At(40, 89), Lienzo::kFondo);
  EXPECT_EQ(lienzo_.At(40, 110), kRojo);

  // Code 6: the casing in the pen, the core max(w / 2, w - 3) in the brush.
  lienzo_.Fill(Lienzo::kFondo);
  // With w = 12 the core is max(6, 9) = 9 pixels, leaving about 1.5 pixels of casing on each side.
  dc_.SetPen(rojo, 12, 6);
  dc_.Polyline(p, 2, nullptr, 12, false);
  // Counts brush pixels down one column. The window of 20 rows either side of the axis holds the
  // whole pen, and x must avoid a tick.
  auto const nucleo = [&](int x) {
    int n = 0;
    for (int y = 80; y < 120; ++y) n += lienzo_.At(x, y) == kAzul;
    return n;
  };
  auto const total = [&](int x) {
    int n = 0;
    for (int y = 80; y < 120; ++y) n += lienzo_.At(x, y) != Lienzo::kFondo;
    return n;
  };
  // Widths within a pixel: the rasterizer decides where a wide line's odd pixel goes.
  EXPECT_NEAR(nucleo(60), 9, 1);
  EXPECT_NEAR(total(60), 12, 1);
  dc_.SetPen(rojo, 12, 7);
  lienzo_.Fill(Lienzo::kFondo);
  dc_.Polyline(p, 2, nullptr, 12, false);
  EXPECT_NEAR(nucleo(60), 3, 1);
  // Code 10 has both a core and ticks, so the core is measured at x = 50, between ticks, and not
  // at 60 as for codes 6 and 7.
  dc_.SetPen(rojo, 12, 10);
  lienzo_.Fill(Lienzo::kFondo);
  dc_.Polyline(p, 2, nullptr, 12, false);
  EXPECT_NEAR(nucleo(50), 6, 1);
  EXPECT_EQ(lienzo_.At(40, 89), kRojo);
}

TEST(IDCPrimitivasLargoTest, MarksArePerSegmentCappedAt100) {
  // The buffer is wider than the line's end at x = 5010, so marks beyond the hundredth would land
  // in it and be counted. At a spacing of 20 pixels, 5000 pixels would otherwise hold 250.
  Lienzo lienzo(5100, 40);
  IDC dc;
  dc.rasterizer = &lienzo.r;
  dc.SetBrush(azul, 0);
  dc.SetPen(rojo, 10, 10);
  TPointIG const p[2] = {TPointIG(10, 20), TPointIG(5010, 20)};
  dc.Polyline(p, 2, nullptr, 10, false);
  // Count the ticks where they pass beyond the casing.
  std::string const fila = lienzo.Fila(11, kRojo);
  int marcas = 0;
  // Counts the starts of runs, so a tick several pixels wide counts once. Row 11 is 9 pixels above
  // the axis, clear of the 10-pixel pen, which reaches about 5.
  for (size_t i = 0; i < fila.size(); ++i) marcas += fila[i] == '#' && (i == 0 || fila[i - 1] != '#');
  EXPECT_EQ(marcas, 100);
}

TEST_F(IDCPrimitivasTest, CirclesUseSegmentsByRadius) {
  struct Caso {
    int r;
    // One more than the number of segments, because the first point is repeated to close the ring:
    // 16 + 1 up to radius 15, 32 + 1 up to 300, 128 + 1 up to 600, then 256 + 1.
    int puntos;
  } const casos[] = {{1, 17}, {15, 17}, {16, 33}, {300, 33}, {301, 129}, {600, 129}, {601, 257}};
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(dc_.SetBufferPointsCircle(TPointIG(5, 5), c.r), c.puntos);
    // Reads back the points that the call above left in the context's shared buffer, so nothing
    // else may fill that buffer in between.
    TPointIG const* p = dc_.SetBufferPoints(0);
    EXPECT_EQ(p[0], TPointIG(5 + c.r, 5));
    EXPECT_EQ(p[c.puntos - 1], p[0]);
  }
  ConOpenGL();
  // The radius is truncated, not rounded: 15.9 becomes 15, which gives x = 65 and 17 points. Each
  // point in the log follows one space, so counting spaces counts points.
  dc_.Circle(TPointIG(50, 50), 15.9f);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(std::count(log_[0].begin(), log_[0].end(), ' '), 17);
  EXPECT_EQ(log_[0].rfind("Strip 65,50 ", 0), 0u);
  log_.clear();
  dc_.CircleSolid(TPointIG(50, 50), 1.0f);
  EXPECT_TRUE(log_.empty());
  dc_.CircleSolid(TPointIG(50, 50), 16.0f);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_EQ(log_[0].rfind("Polygon 66,50 ", 0), 0u);
}

TEST_F(IDCPrimitivasTest, HugeCirclesAreSkippedOrFillTheClip) {
  dc_.SetPen(rojo, 1, 0);
  dc_.SetBrush(azul, 0);
  dc_.CircleSolid(TPointIG(100, 100), 1.0f);
  EXPECT_EQ(lienzo_.Cuenta(Lienzo::kFondo), 200 * 200);
  dc_.Circle(TPointIG(100, 100), 1e9f);
  dc_.Circle(TPointIG(100, 100), 5000.0f);  // around the whole buffer: no outline shows
  EXPECT_EQ(lienzo_.Cuenta(Lienzo::kFondo), 200 * 200);
  // Clip rectangles exclude their right and bottom edges, so this one spans 50 by 50 pixels.
  dc_.SelectClipRect(TRectIG(10, 20, 60, 70));
  // 3e9 does not fit in a 32-bit int, so the covering case must be decided before the radius is
  // converted.
  dc_.CircleSolid(TPointIG(100, 100), 3e9f);
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 50 * 50);
  dc_.Fin_SelectClipRgn();
  dc_.CircleSolid(TPointIG(-5000000, 0), 1e9f);  // far away, yet covering
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 200 * 200);
  dc_.CircleSolid(TPointIG(100, 100), NAN);
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 200 * 200);
}

TEST_F(IDCPrimitivasTest, ArrowGeometry) {
  ConOpenGL();
  dc_.Flecha(TPointIG(0, 0), TPointIG(100, 0), 10, 0, false, 0, -1, 0.25f);
  // The head's sides are 10 long at 0.25 radians from the shaft: 10 cos 0.25 = 9.69 back and 10
  // sin 0.25 = 2.47 aside. 100 - 9.69 = 90.31 truncates to 90, and the offsets to -2 and 2.
  std::vector<std::string> const esperado = {"Strip 0,0 100,0", "Line 100,0 90,-2", "Line 100,0 90,2"};
  EXPECT_EQ(log_, esperado);
  log_.clear();
  // Mode 1: the tip halfway less half the size back; a filled head is a triangle.
  dc_.Flecha(TPointIG(0, 0), TPointIG(0, 100), 10, 0, true, 1, 0, 0.25f);
  // The tip is at 50 + 5 = 55 and the base at 55 - 9.69 = 45.31, cut to 45. No shaft is logged in
  // this mode.
  std::vector<std::string> const medio = {"Polygon 0,55 2,45 -2,45"};
  EXPECT_EQ(log_, medio);
  log_.clear();
  // The driver's pixel scale grows the head.
  static_cast<RecordingDriver*>(dc_.driver)->pixel_scale = 2.0;
  dc_.DobleFlecha(TPointIG(0, 0), TPointIG(100, 0), 10, 0, false);
  // A scale of 2 makes the sides 20 long: 19.38 back and 4.95 aside. Truncation makes the two
  // heads differ by a pixel, since 100 - 19.38 gives 80 while 0 + 19.38 gives 19.
  std::vector<std::string> const doble = {"Strip 0,0 100,0", "Line 100,0 80,-4",  "Line 100,0 80,4",
                                          "Strip 100,0 0,0", "Line 0,0 19,4", "Line 0,0 19,-4"};
  EXPECT_EQ(log_, doble);
  log_.clear();
  // With both ends equal there is no direction to turn a head by, so the shaft's strip is logged
  // alone, even for a filled head.
  dc_.Flecha(TPointIG(5, 5), TPointIG(5, 5), 10, 0, true, 0, -1, 0.25f);
  std::vector<std::string> const punto = {"Strip 5,5 5,5"};
  EXPECT_EQ(log_, punto);
}

TEST_F(IDCPrimitivasTest, AZeroLengthArrowIsItsShaftsPoint) {
  dc_.SetPen(rojo, 1, 0);
  dc_.Flecha(TPointIG(40, 40), TPointIG(40, 40), 10, 0, true, 0, -1, 0.25f);
  // Allows zero or one pixel, leaving open whether a line without length lights its point.
  EXPECT_LE(lienzo_.Cuenta(kRojo), 1);
  EXPECT_TRUE(lienzo_.SoloDentro(TRectIG(40, 40, 41, 41)));
  EXPECT_EQ(dc_.pen_pos_x, 40);
}

TEST_F(IDCPrimitivasTest, LinearDimension) {
  ConOpenGL();
  dc_.CotaLineal(TPointIG(0, 0), TPointIG(100, 0), 6, 0, false, "10 m", 20, true);
  // The normal (dy, -dx) scaled to 20: the dimension line runs 20 pixels above.
  ASSERT_GE(log_.size(), 10u);
  EXPECT_EQ(log_[0], "Strip 0,-20 100,-20");
  // Entries 0 to 5 are the double arrow, two shafts and four head sides. The extension lines from
  // the measured points follow, then the text at the middle of the dimension line.
  EXPECT_EQ(log_[6], "Strip 0,0 0,-20");
  EXPECT_EQ(log_[7], "Strip 100,0 100,-20");
  EXPECT_EQ(log_[8], "SetTextFlags 14");
  EXPECT_EQ(log_[9], "Text 50,-20 10 m");
  log_.clear();
  // Coincident points have no normal to offset along, so not even the text is drawn.
  dc_.CotaLineal(TPointIG(0, 0), TPointIG(0, 0), 6, 0, false, "x", 20, true);
  EXPECT_TRUE(log_.empty());
}

TEST_F(IDCPrimitivasTest, PixelsLinesAndPenPositions) {
  dc_.SetPixel(3, 4, rojo);
  EXPECT_EQ(lienzo_.At(3, 4), 0xF800);
  // Five bits of red keep 255 as 31, and reading back shifts it to 31 * 8 = 248 without filling
  // the low bits.
  EXPECT_EQ(dc_.GetPixel(TPointIG(3, 4)).color, TColorIG(248, 0, 0).color);
  dc_.SetPixel(5, 5, TColorIG(255, 255, 255), 128);
  EXPECT_EQ(lienzo_.At(5, 5), Blend565(0xFFFF, 0, 128));
  dc_.SetPen(azul, 1, 0);
  dc_.MoveTo(10, 10);
  dc_.LineTo(30, 10);
  EXPECT_EQ(dc_.pen_pos_x, 30);
  EXPECT_EQ(lienzo_.At(20, 10), kAzul);
  dc_.Line(TPointIG(10, 20), TPointIG(30, 20), 0);
  EXPECT_EQ(dc_.pen_pos_y, 20);
  dc_.MoveTo16(vector2D(10.7, 30.2));
  dc_.LineTo16(vector2D(30.9, 30.9));
  // Both ends truncate to row 30, although 30.9 would round to 31. The pen position keeps the
  // fraction, as the next check shows.
  EXPECT_EQ(lienzo_.At(20, 30), kAzul);
  EXPECT_EQ(dc_.pen_x16, 30.9);
  dc_.Cruz(TPointIG(100, 100), 5);
  EXPECT_EQ(lienzo_.At(96, 100), kAzul);
  EXPECT_EQ(lienzo_.At(100, 96), kAzul);

  ConOpenGL();
  dc_.MoveTo(1, 2);
  dc_.LineTo(vector2D(3.9, 4.9));
  dc_.Line(TPointIG(7, 8), TPointIG(9, 9), 1);  // no rasterizer path: the pen position stays
  dc_.SetPixel(TPointIG(6, 6), rojo);
  dc_.SetPixel(6, 7, rojo, 10);
  dc_.LineAlpha(0, 0, 5, 0, 100);  // nothing on OpenGL
  std::vector<std::string> const esperado = {"Line 1,2 3,4", "Strip 7,8 9,9", "Point 6,6 255", "PointAlpha 6,7 255 10"};
  EXPECT_EQ(log_, esperado);
  // Still the 3 that LineTo truncated from 3.9. The later Line to 9,9 did not move it.
  EXPECT_EQ(dc_.pen_pos_x, 3);
}

TEST_F(IDCPrimitivasTest, RectanglesOnEachBackEnd) {
  dc_.SetBrush(azul, 0);
  // The corners come in reverse order and are sorted first. The fill covers x 10 to 29 and y 20 to
  // 39, which makes 400 pixels.
  dc_.Rectangle(TPointIG(30, 40), TPointIG(10, 20));
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 20 * 20);
  dc_.SetPen(rojo, 1, 0);
  dc_.Rectangle_Vacio(TRectIG(50, 50, 60, 60));
  // Unlike a fill, the outline does draw on the right coordinate, x = 60.
  EXPECT_EQ(lienzo_.At(60, 55), kRojo);
  dc_.Clear(rojo);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 200 * 200);
  // Within a clip only the clip is cleared (a map drawn inside part of a page leaves the page).
  dc_.SelectClipRect(TRectIG(10, 20, 30, 60));
  dc_.Clear(azul);
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 20 * 40);
  EXPECT_EQ(lienzo_.At(9, 20), kRojo);
  EXPECT_EQ(lienzo_.At(10, 20), kAzul);
  EXPECT_EQ(lienzo_.At(29, 59), kAzul);
  EXPECT_EQ(lienzo_.At(30, 59), kRojo);
  dc_.SelectClipRect(TRectIG(0, 0, 200, 200));
  dc_.Clear(rojo);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 200 * 200);

  ConOpenGL();
  dc_.SetBrush(TColorIG(1, 2, 3), 0);
  // Cleared after SetBrush, so that whatever setting the brush logs stays out of the comparison.
  log_.clear();
  dc_.Rectangle(TRectIG(1, 2, 3, 4));
  dc_.RectangleA(TRectIG(1, 2, 3, 4), 0x80);
  TColorIG c1(255, 0, 0), c2(0, 0, 255);
  dc_.RectangleGradient(TRectIG(0, 0, 5, 5), true, c1, c2);
  dc_.Rectangle_Arrodonit_Vacio(TRectIG(0, 0, 5, 5), 2);
  dc_.PolyPolygon(nullptr, nullptr, 0);
  dc_.AlphaBlend_Polygon_i(nullptr, 0, 10);
  dc_.Clear(rojo);
  // The translucent rectangle turns blending on, sets the colour with alpha 0x80 in the top byte,
  // draws, and turns blending off again. The gradient gives its top corners c1 and its bottom ones
  // c2, the rounded outline comes out as four straight lines, and the two empty polygon calls
  // leave no entry.
  std::vector<std::string> const esperado = {
      "ShortArray 6 1,2 3,2 3,4 1,4",
      "SetBlend 1",
      "SetColor " + std::to_string(0x80030201u),
      "ShortArray 6 1,2 3,2 3,4 1,4",
      "SetBlend 0",
      "ShortArray 6 0,0#255 5,0#255 5,5#16711680 0,5#16711680",
      "Line 0,0 5,0",
      "Line 5,0 5,5",
      "Line 5,5 0,5",
      "Line 0,5 0,0",
      "Clear 255"};
  EXPECT_EQ(log_, esperado);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 200 * 200);  // nothing reached the rasterizer
}

TEST_F(IDCPrimitivasTest, ClippingOnTheRasterizerAndTheDriver) {
  dc_.SetBrush(azul, 0);
  dc_.SelectClipRect(TRectIG(10, 10, 20, 30));
  dc_.Rectangle(TRectIG(0, 0, 200, 200));
  EXPECT_EQ(lienzo_.Cuenta(kAzul), 10 * 20);
  dc_.Fin_SelectClipRgn();
  TRegionIG region;
  ASSERT_TRUE(region.Crea(TRectIG(100, 100, 105, 102)));
  dc_.SetBrush(rojo, 0);
  dc_.Pinta_Region(region);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 5 * 2);
  // Painting a region must leave the clip at the full buffer, or later drawing would be cut to the
  // region.
  EXPECT_EQ(lienzo_.r.clip, TRectIG(0, 0, 200, 200));
  ConOpenGL();
  dc_.SelectClipRect(TRectIG(1, 2, 3, 4));
  dc_.Fin_SelectClipRgn();
  std::vector<std::string> const esperado = {"SetClipRect 1,2,3,4", "DisableClipPlanes"};
  EXPECT_EQ(log_, esperado);
}

TEST_F(IDCPrimitivasTest, PolygonsWithHolesAndAlpha) {
  dc_.SetBrush(azul, 0);
  // Both rings run in the same direction, so the hole comes from counting crossings and not from
  // opposite winding: (15, 15) is inside one ring and (30, 30) inside two.
  TPointIG const anillos[8] = {TPointIG(10, 10), TPointIG(50, 10), TPointIG(50, 50), TPointIG(10, 50),
                               TPointIG(20, 20), TPointIG(40, 20), TPointIG(40, 40), TPointIG(20, 40)};
  int const cuentas[2] = {4, 4};
  dc_.PolyPolygon(anillos, cuentas, 2);
  EXPECT_EQ(lienzo_.At(15, 15), kAzul);
  EXPECT_EQ(lienzo_.At(30, 30), Lienzo::kFondo);
  lienzo_.Fill(Lienzo::kFondo);
  dc_.SetBrush(TColorIG(255, 255, 255), 0);
  dc_.AlphaBlend_Polygon_i(anillos, 4, 135);  // 128 after rounding down to a multiple of 8
  // Four points take in the outer ring alone, so the place that was a hole above is now covered.
  EXPECT_EQ(lienzo_.At(30, 30), Blend565(0xFFFF, 0, 128));
  EXPECT_EQ(dc_.Polygon(anillos, 4, false), 1);
}

// No rasterizer attached: the surface is drawn on as the system would, filled shapes outlined.
TEST(IDCPrimitivasGDITest, TheSurfaceIsDrawnWithOutlines) {
  Superficie sup(64, 48);
  IDC dc;
  dc.Set_hDC(&sup.s);
  dc.view_width = 64;
  dc.view_height = 48;
  dc.SetPen(rojo, 1, 0);
  dc.SetBrush(azul, 0);
  dc.Rectangle(TRectIG(10, 10, 20, 20));
  EXPECT_EQ(sup.At(10, 10), kRojo);
  EXPECT_EQ(sup.At(19, 19), kRojo);
  EXPECT_EQ(sup.At(15, 15), kAzul);
  EXPECT_EQ(sup.At(20, 20), 0);
  // The outline lies within the rectangle: a 10 by 10 square has 4 * 10 - 4 = 36 border pixels,
  // around an 8 by 8 fill.
  EXPECT_EQ(sup.Cuenta(kRojo), 36);
  TPointIG const tri[3] = {TPointIG(30, 5), TPointIG(60, 5), TPointIG(45, 40)};
  EXPECT_EQ(dc.Polygon(tri, 3, false), 1);
  EXPECT_EQ(sup.At(45, 5), kRojo);
  EXPECT_EQ(sup.At(45, 15), kAzul);
  dc.SetPixel(1, 1, rojo);
  EXPECT_EQ(dc.GetPixel(TPointIG(1, 1)).color, TColorIG(248, 0, 0).color);
  // Rings: the holes stay holes and the brush stays.
  std::vector<uint16_t>(sup.px.size(), 0).swap(sup.px);
  // The swap gave px new storage, so the surface must be pointed at it before the next draw. The
  // context holds the address of sup.s and sees the change.
  sup.s.pixels = sup.px.data();
  TPointIG const anillos[8] = {TPointIG(2, 2), TPointIG(40, 2), TPointIG(40, 40), TPointIG(2, 40),
                               TPointIG(10, 10), TPointIG(30, 10), TPointIG(30, 30), TPointIG(10, 30)};
  int const cuentas[2] = {4, 4};
  dc.PolyPolygon(anillos, cuentas, 2);
  EXPECT_EQ(sup.At(5, 20), kAzul);
  EXPECT_EQ(sup.At(20, 20), 0);
  EXPECT_EQ(dc.brush_color, static_cast<int32_t>(azul.color));
  // The surface's clip holds.
  dc.SelectClipRect(TRectIG(0, 0, 4, 4));
  dc.Clear(TColorIG(0, 255, 0));
  EXPECT_EQ(sup.Cuenta(0x07E0), 16);
  dc.Fin_SelectClipRgn();
  // Surfaces of other depths are left alone.
  sup.s.bpp = 24;
  // The clip has ended by now, so a clear that did write would reach far beyond the 16 pixels
  // already green and change the count.
  int const verdes = sup.Cuenta(0x07E0);
  dc.Clear(TColorIG(0, 255, 0));
  EXPECT_EQ(sup.Cuenta(0x07E0), verdes);
}

TEST_F(IDCPrimitivasTest, TheOverlayInvertsAndBalancesTheSurfaceStack) {
  lienzo_.Fill(0x1234);
  int const pila = dc_.dc_stack.Count();
  dc_.Init_Over1();
  EXPECT_NE(dc_.overlay, nullptr);
  EXPECT_EQ(dc_.dc_stack.Count(), pila + 1);
  dc_.SetPen(TColorIG(0, 0, 0), 3, 0);
  dc_.Line(10, 10, 100, 60);
  dc_.Rectangle_Vacio(TRectIG(20, 20, 80, 80));
  // The pen is black, yet the pixel is inverted, so the overlay ignores its colour. (20, 50) is on
  // the rectangle's left edge and away from the slanted line, since a pixel crossed by both would
  // be inverted twice and look untouched.
  EXPECT_EQ(lienzo_.At(20, 50), static_cast<uint16_t>(~0x1234));
  // The same drawing again puts every pixel back.
  dc_.Line(10, 10, 100, 60);
  dc_.Rectangle_Vacio(TRectIG(20, 20, 80, 80));
  EXPECT_EQ(lienzo_.Cuenta(0x1234), 200 * 200);
  dc_.Fin_Over1();
  EXPECT_EQ(dc_.dc_stack.Count(), pila);
  EXPECT_EQ(lienzo_.r.raster_op, TRasterizerZKV16::kRopCopia);
  dc_.Init_Over1();  // the old record goes
  dc_.Fin_Over1();
  dc_.Deletea_Over1();
  EXPECT_EQ(dc_.overlay, nullptr);
}

TEST(LineSlopeInterceptTest, DoublesAndFixedPoint) {
  struct Caso {
    int x1, x2, y1, y2;
    double m, b;
    // The fixed-point slope has 20 fraction bits, so 0.5 is 524288, while the intercept is a whole
    // number. For {1, 3, 1, 2} it is 1 - (524288 >> 20) = 1, where the double version gives 0.5.
    // Horizontal lines return 0 for both values, so the intercept does not give their y.
    int64_t mf, bf;
  } const casos[] = {
      {0, 10, 0, 5, 0.5, 0.0, 524288, 0},
      {2, 4, 10, 4, -3.0, 16.0, -3 << 20, 16},
      {-3, 1, 5, 6, 0.25, 5.75, 262144, 6},  // b = 5 - ((-3 m) >> 20): the shift rounds down
      {7, 7, 0, 9, 0.0, 0.0, 0, 0},          // vertical
      {0, 9, 4, 4, 0.0, 0.0, 0, 0},          // horizontal
      {1, 3, 1, 2, 0.5, 0.5, 524288, 1},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.x1);
    vector2D out;
    LineSlopeIntercept(out, c.x1, c.x2, c.y1, c.y2);
    EXPECT_DOUBLE_EQ(out.x, c.m);
    EXPECT_DOUBLE_EQ(out.y, c.b);
    TLineaFija f;
    LineSlopeInterceptFixed(f, c.x1, c.x2, c.y1, c.y2);
    EXPECT_EQ(f.m, c.mf);
    EXPECT_EQ(f.b, c.bf);
    EXPECT_EQ(f.bits, 20);
  }
  // Steep lines far from the origin stay defined.
  TLineaFija f;
  // The y difference is -4294967295, which needs 64 bits. Divided by a dx of -1 and scaled by
  // 2^20, the slope is about 4.5e15 and fits in int64_t.
  LineSlopeInterceptFixed(f, INT32_MAX, INT32_MAX - 1, INT32_MAX, INT32_MIN);
  EXPECT_GT(f.m, 0);
  vector2D out;
  // A dx of 1e-3 already counts as vertical, so the slope is 0 although the points lie on a 45
  // degree line.
  LineSlopeIntercept(out, 0.0, 1e-3, 0.0, 1e-3);
  EXPECT_EQ(out.x, 0.0);
}

}  // namespace
