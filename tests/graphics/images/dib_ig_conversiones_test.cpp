/*
 * Checks the depth and format conversions of TDibIG on small bitmaps whose results can be worked
 * out by hand. Pixels go in through SetPixel or as raw 32-bit bytes, a conversion changes the
 * image in place or fills a destination, and the result is read back as colour, raw index or
 * alpha. Two opposite scales are in play: the fourth byte of a 32-bit pixel is opacity, while the
 * separate plane of a 16-bit image holds transparency over premultiplied colours.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/thread.h"

namespace {

TColorIG RGB(int r, int g, int b) { return TColorIG(r, g, b); }

// Stores blue, green, red, alpha in that memory order, with no premultiplying and no bounds check,
// so dib must already have 32 bits. Row y counts from the start of the buffer, not from the top of
// the picture.
void Pon32(TDibIG& dib, int x, int y, int r, int g, int b, int a) {
  uint8_t* p = dib.GetBits() + y * dib.LineSizeBytes() + 4 * x;
  p[0] = static_cast<uint8_t>(b);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(r);
  p[3] = static_cast<uint8_t>(a);
}

uint8_t Alpha32(TDibIG const& dib, int x, int y) { return dib.GetBits()[y * dib.LineSizeBytes() + 4 * x + 3]; }

// The plane runs the other way from Alpha32: 0 is opaque and 255 fully transparent. It has its own
// line size and needs Tiene_AlphaBuffer() to hold.
uint8_t Transparencia(TDibIG const& dib, int x, int y) { return dib.GetAlphaBits()[y * dib.AlphaLineSize() + x]; }

TEST(DibIGConversionesTest, FiveSixFiveWhiteRoundTripsThrough24Bits) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, -2, 16));
  dib.SetAllIndexs(0xFFFF);
  dib.SetPixel(1, 1, 0x07E0);
  ASSERT_TRUE(dib.ConvertDIB_Bits(24, 565));
  EXPECT_EQ(dib.Height(), -2);
  // Widening leaves the low bits at zero: 31 << 3 = 248 and 63 << 2 = 252, not 255.
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(248, 252, 248));
  EXPECT_EQ(dib.GetPixel(1, 1), RGB(0, 252, 0));
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, -1));
  EXPECT_EQ(dib.GetPixelIndex(2, 1), 0xFFFFu);
  EXPECT_EQ(dib.GetPixelIndex(1, 1), 0x07E0u);
  EXPECT_EQ(dib.GetPixelFormat(), 565);
}

TEST(DibIGConversionesTest, FiveSixFiveTo555InPlaceAndBack) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 1, 16));
  dib.SetPixel(0, 0, 0xFFFF);
  dib.SetPixel(1, 0, 0x07E0);
  ASSERT_TRUE(dib.CreaAlphaBuffer());
  // A mark in the plane: changing between the 16-bit formats rewrites the pixels and has to leave
  // this alone.
  dib.GetAlphaBits()[1] = 9;
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, 555));
  EXPECT_EQ(dib.GetPixelFormat(), 555);
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0x7FFFu);
  EXPECT_EQ(dib.GetPixelIndex(1, 0), 0x03E0u);
  // Read as 5-5-5 they are the same colours, the lowest green bit dropped.
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(248, 248, 248));
  ASSERT_TRUE(dib.Tiene_AlphaBuffer());
  EXPECT_EQ(dib.GetAlphaBits()[1], 9);
  // Asked again, nothing changes.
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, 555));
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0x7FFFu);
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, 565));
  // The dropped green bit comes back as zero: 31 becomes 62, so white ends as 0xF800 | 62 << 5 |
  // 31 = 0xFFDF.
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0xFFDFu);
  EXPECT_EQ(dib.GetPixelIndex(1, 0), 0x07C0u);
}

TEST(DibIGConversionesTest, A555ImageIsReadAs555WhenConverted) {
  // A 16-bit header whose biCompression stays zero (BI_RGB) describes 5-5-5 pixels, unlike the
  // 5-6-5 that Crea gives.
  BITMAPINFOHEADER cab{};
  cab.biSize = 40;
  cab.biWidth = 2;
  cab.biHeight = 1;
  cab.biPlanes = 1;
  cab.biBitCount = 16;
  for (int destino : {24, 32}) {
    TDibIG dib;
    ASSERT_TRUE(dib.InfoFromHeader(&cab));
    dib.SetPixel(0, 0, 0x7C00);
    dib.SetPixel(1, 0, 0x03E0);
    ASSERT_TRUE(dib.ConvertDIB_Bits(destino, 565));
    // The 565 argument must not change how the source is read: taken as 5-6-5, 0x7C00 would be red
    // 15 and green 32, or (120, 128, 0).
    EXPECT_EQ(dib.GetPixel(0, 0), RGB(248, 0, 0)) << destino;
    EXPECT_EQ(dib.GetPixel(1, 0), RGB(0, 248, 0)) << destino;
  }
  TDibIG dib;
  ASSERT_TRUE(dib.InfoFromHeader(&cab));
  dib.SetPixel(0, 0, 0x7C00);
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, 565));
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0xF800u);
  EXPECT_EQ(dib.GetPixelFormat(), 565);
  EXPECT_NE(dib.GetBitsMem16(), nullptr);
}

TEST(DibIGConversionesTest, TwentyFourTo16In555AndBack) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(1, 1, 24));
  dib.SetPixel(0, 0, RGB(255, 255, 255), -1);
  dib.ConvertDIB_24_16(555);
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0x7FFFu);
  EXPECT_EQ(dib.GetPixelFormat(), 555);
  // The image is 5-5-5 by now and its own format decides: read as 5-6-5, 0x7FFF would give (120,
  // 252, 248).
  dib.ConvertDIB_16_24(565);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(248, 248, 248));
}

TEST(DibIGConversionesTest, TwentyFourTo32IsOpaqueAndBlendsOverABackground) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 1, 24));
  dib.SetPixel(0, 0, RGB(10, 20, 30), -1);
  ASSERT_TRUE(dib.ConvertDIB_Bits(32, 565));
  EXPECT_EQ(Alpha32(dib, 0, 0), 255);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(10, 20, 30));
  Pon32(dib, 0, 0, 10, 20, 30, 128);
  Pon32(dib, 1, 0, 200, 100, 50, 0);
  TColorIG negro(0, 0, 0);
  TColorIG blanco(255, 255, 255);
  TDibIG copia;
  ASSERT_TRUE(copia.Asigna(dib));
  dib.ConvertDIB_32_24(&negro);
  EXPECT_EQ(dib.Bits_Per_Pixel(), 24);
  // Over black, 10 * 128 / 255 = 5, and likewise 10 and 15. At alpha 0 only the background is
  // left.
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(5, 10, 15));
  EXPECT_EQ(dib.GetPixel(1, 0), RGB(0, 0, 0));
  copia.ConvertDIB_32_24(&blanco);
  EXPECT_EQ(copia.GetPixel(1, 0), RGB(255, 255, 255));
  // Without a background the alpha is dropped.
  TDibIG sin_fondo;
  ASSERT_TRUE(sin_fondo.Crea(1, 1, 32));
  Pon32(sin_fondo, 0, 0, 10, 20, 30, 0);
  ASSERT_TRUE(sin_fondo.ConvertDIB_Bits(24, 565));
  EXPECT_EQ(sin_fondo.GetPixel(0, 0), RGB(10, 20, 30));
  // The explicit 24-to-32 conversion writes the alpha it is given.
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(1, 1, 24));
  d24.ConvertDIB_24_32(0);
  EXPECT_EQ(Alpha32(d24, 0, 0), 0);
}

TEST(DibIGConversionesTest, ThirtyTwoTo16DropsTheAlpha) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(1, 1, 32));
  Pon32(dib, 0, 0, 255, 0, 255, 3);
  ASSERT_TRUE(dib.ConvertDIB_Bits(16, 565));
  // Red and blue stay at 31: an alpha of 3 neither darkens the colour nor creates a plane, unlike
  // in ConvertDIB_16xAlpha.
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0xF81Fu);
  EXPECT_FALSE(dib.Tiene_AlphaBuffer());
}

TEST(DibIGConversionesTest, SixteenPlusAlphaTo32UndoesThePremultiplication) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, 1, 16));
  ASSERT_TRUE(dib.CreaAlphaBuffer());
  dib.SetPixel(0, 0, RGB(255, 255, 255), 0);
  // Half-transparent white, premultiplied: 124 of 255 left.
  dib.SetPixel(1, 0, RGB(124, 124, 124), 128);
  dib.SetPixel(2, 0, RGB(0, 0, 0), 255);
  ASSERT_TRUE(dib.ConvertDIB_Bits(32, 565));
  EXPECT_FALSE(dib.Tiene_AlphaBuffer());
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(248, 252, 248));
  EXPECT_EQ(Alpha32(dib, 0, 0), 255);
  // 124 was stored as red 15 (120) and green 31 (124). Opacity is 255 - 128 = 127, so 120 * 255 /
  // 127 rounds to 241 and 124 * 255 / 127 to 249.
  EXPECT_EQ(dib.GetPixel(1, 0), RGB(241, 249, 241));
  EXPECT_EQ(Alpha32(dib, 1, 0), 127);
  EXPECT_EQ(Alpha32(dib, 2, 0), 0);
  // A colour at full strength for its opacity stays at full strength.
  TDibIG lleno;
  ASSERT_TRUE(lleno.Crea(1, 1, 16));
  ASSERT_TRUE(lleno.CreaAlphaBuffer());
  lleno.SetPixel(0, 0, RGB(248, 252, 248), 7);
  lleno.ConvertDIB_16_32(0);
  // Opacity is 255 - 7 = 248. Red returns to 248 * 255 / 248 = 255, but green would reach 259 and
  // has to be capped instead of wrapping round in its byte.
  EXPECT_EQ(lleno.GetPixel(0, 0), RGB(255, 255, 255));
  // The copying form leaves the source alone and writes alpha 0.
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(2, -1, 16));
  d16.SetPixel(1, 0, 0xF800);
  TDibIG d32;
  ASSERT_TRUE(d16.ConvertDIB_16_32b(d32, 565));
  EXPECT_EQ(d32.Height(), -1);
  EXPECT_EQ(d32.GetPixelIndex(1, 0), 0x00F80000u);
  EXPECT_EQ(d16.Bits_Per_Pixel(), 16);
}

TEST(DibIGConversionesTest, PaletteImagesBecome16Or24Bits) {
  uint32_t colores[2] = {0x0000FF, 0xFFFFFF};
  for (int bits : {16, 24}) {
    TDibIG dib;
    // Nine one-bit pixels spill into a second byte per row, so pixel 8 checks the step between
    // bytes. Palette entries read 0xRRGGBB.
    ASSERT_TRUE(dib.Crea(9, -2, 1, 2, colores));
    dib.SetPixel(8, 1, 1);
    ASSERT_TRUE(dib.ConvertDIB_Bits(bits, 565));
    EXPECT_EQ(dib.Bits_Per_Pixel(), bits);
    EXPECT_EQ(dib.Height(), -2);
    EXPECT_EQ(dib.GetPixel(0, 0), RGB(0, 0, bits == 16 ? 248 : 255));
    EXPECT_EQ(dib.GetPixelIndex(8, 1), bits == 16 ? 0xFFFFu : 0xFFFFFFu);
  }
  // Not to 32 bits: the image stays as it is.
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 2, 8));
  EXPECT_FALSE(dib.ConvertDIB_Bits(32, 565));
  EXPECT_EQ(dib.Bits_Per_Pixel(), 8);
  TDibIG destino;
  ASSERT_TRUE(dib.ConvertDIB_Bits(24, destino));
  EXPECT_EQ(destino.Bits_Per_Pixel(), 24);
  EXPECT_EQ(dib.Bits_Per_Pixel(), 8);
}

TEST(DibIGConversionesTest, ConvertIntoADestinationLeavesTheSourceAlone) {
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(2, 2, 24));
  d24.SetPixel(1, 1, RGB(255, 0, 0), -1);
  TDibIG destino;
  ASSERT_TRUE(d24.ConvertDIB_Bits(16, destino));
  EXPECT_EQ(destino.GetPixelIndex(1, 1), 0xF800u);
  EXPECT_EQ(d24.Bits_Per_Pixel(), 24);
  ASSERT_TRUE(d24.ConvertDIB_Bits(24, destino));
  EXPECT_EQ(destino.GetPixel(1, 1), RGB(255, 0, 0));
}

TEST(DibIGConversionesTest, InvierteRojoAzul) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(1, 1, 32));
  Pon32(dib, 0, 0, 1, 2, 3, 4);
  dib.Invierte_Rojo_Azul();
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(3, 2, 1));
  EXPECT_EQ(Alpha32(dib, 0, 0), 4);
}

TEST(DibIGConversionesTest, GreyImages) {
  TDibIG d32;
  ASSERT_TRUE(d32.Crea(1, 1, 32));
  Pon32(d32, 0, 0, 100, 200, 50, 77);
  d32.ConvertDIB_Grises();
  // The first byte is read as red: 0.3 x 50 + 0.59 x 200 + 0.11 x 100.
  EXPECT_EQ(d32.GetPixel(0, 0), RGB(144, 144, 144));
  EXPECT_EQ(Alpha32(d32, 0, 0), 77);

  TDibIG d16;
  ASSERT_TRUE(d16.Crea(2, 1, 16));
  ASSERT_TRUE(d16.CreaAlphaBuffer());
  d16.SetPixel(1, 0, RGB(248, 0, 0), 40);
  d16.ConvertDIB_Grises();
  EXPECT_EQ(d16.Bits_Per_Pixel(), 16);
  // 0.3 x 248 = 74, which 5-6-5 stores as 72 in all three channels.
  EXPECT_EQ(d16.GetPixel(1, 0), RGB(72, 72, 72));
  EXPECT_EQ(d16.GetAlphaBits()[1], 40);

  TDibIG d24;
  ASSERT_TRUE(d24.Crea(2, -1, 24));
  d24.SetPixel(0, 0, RGB(0, 0, 255), -1);
  TDibIG gris;
  // The form with a destination gives an 8-bit grey palette image, where the in-place form above
  // keeps the depth. Blue alone weighs 0.11 x 255 = 28, which is also the index.
  ASSERT_TRUE(d24.ConvertDIB_Grises(gris));
  EXPECT_EQ(gris.Bits_Per_Pixel(), 8);
  EXPECT_EQ(gris.Height(), -1);
  EXPECT_EQ(gris.GetPixelIndex(0, 0), 28u);
  EXPECT_TRUE(gris.EsSoloGrises());
}

TEST(DibIGConversionesTest, ConvertDIB_16xAlphaMakesTheAlphaPlane) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(3, -2, 32));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) Pon32(dib, x, y, 200, 100, 50, 255);
  Pon32(dib, 1, 0, 200, 100, 50, 0);
  Pon32(dib, 2, 1, 200, 100, 52, 128);
  dib.ConvertDIB_16xAlpha();
  ASSERT_EQ(dib.Bits_Per_Pixel(), 16);
  EXPECT_EQ(dib.Height(), -2);
  ASSERT_TRUE(dib.Tiene_AlphaBuffer());
  EXPECT_EQ(Transparencia(dib, 0, 0), 0);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(200, 100, 48));
  EXPECT_EQ(Transparencia(dib, 1, 0), 255);
  EXPECT_EQ(dib.GetPixelIndex(1, 0), 0u);
  // Transparency is 255 - 128 = 127. Colours are premultiplied first and cut to 5-6-5 afterwards:
  // 200 * 128 / 255 = 100 is stored as 96, 50 as 48 and 26 as 24.
  EXPECT_EQ(Transparencia(dib, 2, 1), 127);
  EXPECT_EQ(dib.GetPixel(2, 1), RGB(96, 48, 24));
  // Other depths only become 5-6-5.
  TDibIG d24;
  ASSERT_TRUE(d24.Crea(2, 2, 24));
  d24.ConvertDIB_16xAlpha();
  EXPECT_EQ(d24.Bits_Per_Pixel(), 16);
  EXPECT_FALSE(d24.Tiene_AlphaBuffer());
}

TEST(DibIGConversionesTest, KeyColourBecomesTransparent) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(2, 1, 24));
  dib.SetPixel(0, 0, RGB(255, 0, 255), -1);
  dib.SetPixel(1, 0, RGB(10, 20, 30), -1);
  EXPECT_TRUE(dib.ConvertDIB_16xAlpha_conColTransp(RGB(255, 0, 255), 255));
  ASSERT_EQ(dib.Bits_Per_Pixel(), 16);
  EXPECT_EQ(Transparencia(dib, 0, 0), 255);
  EXPECT_EQ(dib.GetPixelIndex(0, 0), 0u);
  EXPECT_EQ(Transparencia(dib, 1, 0), 0);
  EXPECT_EQ(dib.GetPixel(1, 0), RGB(8, 20, 24));
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(2, 1, 16));
  EXPECT_FALSE(d16.ConvertDIB_16xAlpha_conColTransp(RGB(0, 0, 0), 255));
}

TEST(DibIGConversionesTest, CreaAlphaCanalRojo) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(5, 1, 16));
  dib.SetPixel(0, 0, RGB(0, 0, 255), -1);
  dib.SetPixel(1, 0, RGB(128, 128, 128), -1);
  dib.SetPixel(2, 0, RGB(255, 0, 0), -1);
  dib.SetPixel(3, 0, RGB(128, 0, 0), -1);
  dib.SetPixel(4, 0, RGB(128, 252, 0), -1);
  // Red stands for transparency here: full red vanishes and 128 of red gives 128. Blue without red
  // stays opaque, and so does an even grey.
  dib.CreaAlphaCanalRojo(0);
  EXPECT_EQ(Transparencia(dib, 0, 0), 0);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(0, 0, 248));
  EXPECT_EQ(Transparencia(dib, 1, 0), 0);
  EXPECT_EQ(Transparencia(dib, 2, 0), 255);
  EXPECT_EQ(dib.GetPixelIndex(2, 0), 0u);
  EXPECT_EQ(Transparencia(dib, 3, 0), 128);
  // The red is scaled by the opacity left, 128 * 127 / 255 = 63, and stored as 56.
  EXPECT_EQ(dib.GetPixel(3, 0), RGB(56, 0, 0));
  EXPECT_EQ(Transparencia(dib, 4, 0), 128);
  TDibIG offset;
  ASSERT_TRUE(offset.Crea(2, 1, 16));
  offset.SetPixel(0, 0, RGB(128, 0, 0), -1);
  offset.CreaAlphaCanalRojo(200);
  // The argument is added to the red and the sum capped: 128 + 200 ends at 255. The untouched
  // black pixel gets the 200 alone.
  EXPECT_EQ(Transparencia(offset, 0, 0), 255);
  EXPECT_EQ(Transparencia(offset, 1, 0), 200);
}

TEST(DibIGConversionesTest, CreaAlphasRightBottomKeysOnTheBottomRightPixel) {
  // Bottom-up: the last row of the picture is the first in memory.
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(4, 3, 24));
  dib.SetAllPixels(RGB(10, 200, 10));
  // SetPixel counts rows as they lie in memory, so (3, 0) is the picture's bottom-right pixel and
  // sets the key colour. (0, 0) shares that colour and must turn transparent too.
  dib.SetPixel(3, 0, RGB(255, 0, 255), -1);
  dib.SetPixel(0, 0, RGB(255, 0, 255), -1);
  dib.SetPixel(3, 2, RGB(0, 0, 255), -1);
  EXPECT_TRUE(dib.Crea_Alphas_RightBottom());
  ASSERT_EQ(dib.Bits_Per_Pixel(), 16);
  EXPECT_EQ(dib.Height(), -3);
  // Memory row 2 is now the bottom row.
  EXPECT_EQ(Transparencia(dib, 3, 2), 255);
  EXPECT_EQ(Transparencia(dib, 0, 2), 255);
  EXPECT_EQ(Transparencia(dib, 3, 0), 0);
  EXPECT_EQ(Transparencia(dib, 1, 1), 0);
  // The blue pixel went from memory row 2 to row 0, so the rows themselves were turned over, not
  // just the height's sign.
  EXPECT_EQ(dib.GetPixel(3, 0), RGB(0, 0, 248));

  TDibIG ancha;
  ASSERT_TRUE(ancha.Crea(65, 2, 24));
  // A refused image keeps its depth and row order, so the refusal has to come before any
  // conversion.
  EXPECT_FALSE(ancha.Crea_Alphas_RightBottom());
  EXPECT_EQ(ancha.Bits_Per_Pixel(), 24);
  EXPECT_EQ(ancha.Height(), 2);
  TDibIG d32;
  ASSERT_TRUE(d32.Crea(2, 2, 32));
  EXPECT_FALSE(d32.Crea_Alphas_RightBottom());
  EXPECT_EQ(d32.Bits_Per_Pixel(), 32);
}

TEST(DibIGConversionesTest, EmptyBitmapsConvertToNothing) {
  TDibIG vacio;
  EXPECT_FALSE(vacio.ConvertDIB_Bits(16, 565));
  vacio.ConvertDIB_16xAlpha();
  vacio.ConvertDIB_Grises();
  vacio.CreaAlphaCanalRojo(0);
  EXPECT_FALSE(vacio.Crea_Alphas_RightBottom());
  EXPECT_TRUE(vacio.Es_Vacio(15));
}

// Two threads convert their own bitmaps at once; ConvertDIB_16xAlpha enters the global lock a second
// time through ConvertDIB_Bits.
TEST(DibIGConversionesThreads, TwoThreadsConvertAtOnce) {
  std::atomic<int> errores{0};
  auto trabajo = [&errores](int semilla) {
    for (int vuelta = 0; vuelta < 40; ++vuelta) {
      TDibIG dib;
      if (!dib.Crea(17, -9, 24)) {
        ++errores;
        continue;
      }
      dib.SetAllPixels(TColorIG(semilla, vuelta, 7));
      // Half of the rounds through an opaque 32-bit image.
      if (vuelta % 2 == 0 && !dib.ConvertDIB_Bits(32, 565)) ++errores;
      dib.ConvertDIB_16xAlpha();
      if (dib.Bits_Per_Pixel() != 16) ++errores;
      dib.MemoriaUsada();
      // (16, 8) is the last pixel of the image. The low bits are gone, so blue 7 becomes 0 and a
      // green of 39 becomes 36; both seeds are multiples of 8 and survive.
      if (!dib.ConvertDIB_Bits(24, 565) || dib.GetPixel(16, 8) != TColorIG(semilla & 0xF8, vuelta & 0xFC, 0)) {
        ++errores;
      }
    }
  };
  plat::Thread a;
  plat::Thread b;
  // Create takes a plain function and a void pointer, so each closure is passed by address and has
  // to stay alive until its thread has been waited for.
  auto ta = [&trabajo]() { trabajo(64); };
  auto tb = [&trabajo]() { trabajo(128); };
  ASSERT_TRUE(a.Create([](void* p) -> uint32_t { (*static_cast<decltype(ta)*>(p))(); return 0; }, &ta));
  ASSERT_TRUE(b.Create([](void* p) -> uint32_t { (*static_cast<decltype(tb)*>(p))(); return 0; }, &tb));
  EXPECT_EQ(a.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(b.Wait(INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(errores.load(), 0);
}

}  // namespace
