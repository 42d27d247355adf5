/*
 * Checks how TDibIG scales, cuts, halves, pads and flips images. Most sources come from Rampa,
 * whose pixels hold their own coordinates, so a result tells which source pixel it was taken from.
 * Scaling picks the nearest source pixel by truncation, and ReduceHalfSize averages blocks of 2 x
 * 2. The cases cover palettes, alpha planes and both row orders, and the last test has numpy
 * repeat the arithmetic on a random image.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/monitor_proc.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/test_env.h"

namespace {

TColorIG RGB(int r, int g, int b) { return TColorIG(r, g, b); }

// A 24-bit image whose pixel (x, y) is (x, y, 7).
void Rampa(TDibIG& dib, int w, int h, int bpp = 24) {
  ASSERT_TRUE(dib.Crea(w, h, bpp));
  // Coordinates go straight into red and green, so width and height must stay within 256 for the
  // pixels to remain distinct. A negative height only changes the row order, hence the absolute
  // value.
  for (int y = 0; y < (h < 0 ? -h : h); ++y)
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, RGB(x, y, 7), -1);
}

TEST(DibIGResampleTest, StretchRefusesSourceRectanglesOutsideTheSource) {
  TDibIG fuente;
  Rampa(fuente, 4, 4);
  // In order: past the right edge, left of 0, past the bottom, zero width, top below bottom, above
  // 0.
  TRectIG malos[] = {{0, 0, 5, 4}, {-1, 0, 3, 4}, {0, 0, 4, 5}, {2, 0, 2, 4}, {0, 3, 4, 1}, {0, -1, 4, 3}};
  for (auto const& r : malos) {
    TDibIG destino;
    ASSERT_TRUE(destino.Crea(8, 8, 24));
    destino.SetAllPixels(RGB(1, 1, 1));
    EXPECT_FALSE(destino.StretchDIBits(TRectIG(0, 0, 8, 8), r, fuente));
    // A refused call must not have drawn anything; the pixel keeps the colour set before.
    EXPECT_EQ(destino.GetPixel(0, 0), RGB(1, 1, 1));
  }
  TDibIG destino;
  ASSERT_TRUE(destino.Crea(8, 8, 24));
  // An image that was never created is refused as a source. The next two calls have a good source
  // and a bad target: a negative left edge and zero width.
  EXPECT_FALSE(destino.StretchDIBits(TRectIG(0, 0, 8, 8), TRectIG(0, 0, 4, 4), TDibIG()));
  EXPECT_FALSE(destino.StretchDIBits(TRectIG(-1, 0, 8, 8), TRectIG(0, 0, 4, 4), fuente));
  EXPECT_FALSE(destino.StretchDIBits(TRectIG(0, 0, 0, 8), TRectIG(0, 0, 4, 4), fuente));
}

TEST(DibIGResampleTest, StretchRepeatsOrSkipsSourcePixels) {
  TDibIG fuente;
  Rampa(fuente, 4, 4);
  TDibIG grande;
  ASSERT_TRUE(grande.Crea(8, 8, 24));
  ASSERT_TRUE(grande.StretchDIBits(TRectIG(0, 0, 8, 8), TRectIG(0, 0, 4, 4), fuente));
  // Each source pixel fills a 2 x 2 block: target 5 takes source 5 / 2 = 2.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(grande.GetPixel(x, y), RGB(x / 2, y / 2, 7));
  TDibIG chica;
  ASSERT_TRUE(chica.Crea(2, 2, 24));
  ASSERT_TRUE(chica.StretchDIBits(TRectIG(0, 0, 2, 2), TRectIG(0, 0, 4, 4), fuente));
  EXPECT_EQ(chica.GetPixel(0, 0), RGB(0, 0, 7));
  // Shrinking skips pixels and does not average: with a step of 2, target 1 takes source 2.
  EXPECT_EQ(chica.GetPixel(1, 0), RGB(2, 0, 7));
  EXPECT_EQ(chica.GetPixel(0, 1), RGB(0, 2, 7));
  EXPECT_EQ(chica.GetPixel(1, 1), RGB(2, 2, 7));
  // Same size: a plain copy to the given place; the part beyond the destination is clipped away.
  TDibIG copia;
  ASSERT_TRUE(copia.Crea(5, 5, 24));
  ASSERT_TRUE(copia.StretchDIBits(TRectIG(1, 2, 3, 4), TRectIG(2, 1, 4, 3), fuente));
  EXPECT_EQ(copia.GetPixel(1, 2), RGB(2, 1, 7));
  EXPECT_EQ(copia.GetPixel(2, 3), RGB(3, 2, 7));
  EXPECT_EQ(copia.GetPixel(0, 0), RGB(0, 0, 0));
  // The target rectangle is 8 wide, but only columns 3 and 4 exist. The scale comes from the whole
  // rectangle, so column 4 takes source (4 - 3) / 2 = 0. A scale taken from the clipped part would
  // have given source 2.
  ASSERT_TRUE(copia.StretchDIBits(TRectIG(3, 3, 11, 11), TRectIG(0, 0, 4, 4), fuente));
  EXPECT_EQ(copia.GetPixel(4, 4), RGB(0, 0, 7));
}

TEST(DibIGResampleTest, StretchCarriesPalettesAlphaAndOtherDepths) {
  uint32_t colores[2] = {0x000000, 0xFF0000};
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(2, 1, 1, 2, colores));
  pal.SetPixel(1, 0, 1);
  TDibIG pal_destino;
  // Created without colours: the stretch has to bring the palette along, as the red pixel at 3
  // shows.
  ASSERT_TRUE(pal_destino.Crea(4, 1, 1));
  ASSERT_TRUE(pal_destino.StretchDIBits(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 2, 1), pal));
  EXPECT_EQ(pal_destino.GetPixelIndex(2, 0), 1u);
  EXPECT_EQ(pal_destino.GetPixel(3, 0), RGB(255, 0, 0));
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(4, 1, 16));
  ASSERT_TRUE(d16.StretchDIBits(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 2, 1), pal));
  // Five bits of red keep 255 as 31, which reads back as 248.
  EXPECT_EQ(d16.GetPixel(3, 0), RGB(248, 0, 0));

  TDibIG alfa;
  ASSERT_TRUE(alfa.Crea(2, 1, 16));
  ASSERT_TRUE(alfa.CreaAlphaBuffer());
  alfa.SetPixel(1, 0, RGB(0, 0, 100), 90);
  TDibIG alfa_destino;
  // The target has no alpha plane of its own; stretching from a source with alpha must add one.
  // Targets 0 and 1 come from source 0, and 2 and 3 from source 1.
  ASSERT_TRUE(alfa_destino.Crea(4, 1, 16));
  ASSERT_TRUE(alfa_destino.StretchDIBits(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 2, 1), alfa));
  ASSERT_TRUE(alfa_destino.Tiene_AlphaBuffer());
  EXPECT_EQ(alfa_destino.GetAlphaBits()[1], 0);
  EXPECT_EQ(alfa_destino.GetAlphaBits()[2], 90);
  // Blue 100 is 12 in five bits and reads back as 96.
  EXPECT_EQ(alfa_destino.GetPixel(3, 0), RGB(0, 0, 96));
}

TEST(DibIGResampleTest, GeneraSubTdibDirNeverEnlarges) {
  TDibIG fuente;
  Rampa(fuente, 120, -60);
  TDibIG destino;
  // The target asks for 200 x 200, but the source zone is 100 x 50, so the result stops at the
  // zone's size. Its last pixel is 10 + 99 = 109 and 5 + 49 = 54.
  ASSERT_TRUE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 200, 200), TRectIG(10, 5, 110, 55), destino, false, nullptr));
  EXPECT_EQ(destino.Width(), 100);
  EXPECT_EQ(destino.Height(), -50);
  EXPECT_EQ(destino.GetPixel(0, 0), RGB(10, 5, 7));
  EXPECT_EQ(destino.GetPixel(99, 49), RGB(109, 54, 7));
  // Going from 100 x 50 to 25 x 10 gives steps of 4 and 5, so target (3, 2) takes source (12, 10).
  ASSERT_TRUE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 25, 10), TRectIG(0, 0, 100, 50), destino, false, nullptr));
  EXPECT_EQ(destino.Width(), 25);
  EXPECT_EQ(destino.AHeight(), 10);
  EXPECT_EQ(destino.GetPixel(3, 2), RGB(12, 10, 7));
  EXPECT_FALSE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 0, 10), TRectIG(0, 0, 100, 50), destino, false, nullptr));
  // The source is 120 wide, so a right edge of 121 is refused.
  EXPECT_FALSE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 121, 50), destino, false, nullptr));
}

TEST(DibIGResampleTest, GeneraSubTdibDirStopsOnTheMonitorAndLeavesWhite) {
  TDibIG fuente;
  Rampa(fuente, 20, 20);
  TMonitorProc monitor;
  // Set before the call, so the work stops before a row is drawn. The target already has its size
  // and its white fill by then, although the call returns false.
  monitor.stop = 1;
  TDibIG destino;
  EXPECT_FALSE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 20, 20), destino, false, &monitor));
  ASSERT_EQ(destino.Width(), 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(destino.GetPixel(x, y), RGB(255, 255, 255));
  EXPECT_EQ(monitor.GetTotal(), 10);
  TMonitorProc sigue;
  ASSERT_TRUE(fuente.Genera_SubTdib_dir(TRectIG(0, 0, 10, 10), TRectIG(0, 0, 20, 20), destino, false, &sigue));
  // Ten rows are announced as the total and the steps count from 0, so a full run ends at 9.
  EXPECT_EQ(sigue.GetNpasos(), 9);
  // Palette images keep their palette and indices.
  uint32_t colores[2] = {0x000000, 0x00FF00};
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(8, 1, 1, 2, colores));
  pal.SetPixel(6, 0, 1);
  ASSERT_TRUE(pal.Genera_SubTdib_dir(TRectIG(0, 0, 4, 1), TRectIG(0, 0, 8, 1), destino, false, nullptr));
  EXPECT_EQ(destino.Bits_Per_Pixel(), 1);
  // Eight pixels into four: target 3 takes source 6, the marked one, and target 2 takes source 4.
  EXPECT_EQ(destino.GetPixel(3, 0), RGB(0, 255, 0));
  EXPECT_EQ(destino.GetPixelIndex(2, 0), 0u);
}

TEST(DibIGResampleTest, CopiaTrozo) {
  TDibIG fuente;
  ASSERT_TRUE(fuente.Crea(6, -4, 16));
  fuente.SetPixel(3, 2, RGB(255, 0, 0), -1);
  TDibIG trozo;
  // The piece starts at (2, 1), so source pixel (3, 2) lands at (1, 1). A 16-bit source gives a
  // 24-bit piece, while the palette source further down keeps its 4 bits.
  ASSERT_TRUE(fuente.Copia_Trozo(trozo, TRectIG(2, 1, 5, 4)));
  EXPECT_EQ(trozo.Bits_Per_Pixel(), 24);
  EXPECT_EQ(trozo.Width(), 3);
  EXPECT_EQ(trozo.Height(), -3);
  EXPECT_EQ(trozo.GetPixel(1, 1), RGB(248, 0, 0));
  // One column past the width of 6. The piece is refused and not clipped, unlike a stretch target.
  EXPECT_FALSE(fuente.Copia_Trozo(trozo, TRectIG(2, 1, 7, 4)));
  EXPECT_FALSE(TDibIG().Copia_Trozo(trozo, TRectIG(0, 0, 1, 1)));
  uint32_t colores[2] = {0x000000, 0x0000FF};
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(4, 2, 4, 2, colores));
  pal.SetPixel(3, 1, 1);
  ASSERT_TRUE(pal.Copia_Trozo(trozo, TRectIG(2, 0, 4, 2)));
  EXPECT_EQ(trozo.Bits_Per_Pixel(), 4);
  EXPECT_EQ(trozo.GetPixel(1, 1), RGB(0, 0, 255));
}

TEST(DibIGResampleTest, ReduceHalfSizeAveragesTwoByTwo) {
  TDibIG dib;
  Rampa(dib, 5, 5);
  dib.SetPixel(0, 0, RGB(3, 0, 0), -1);
  dib.ReduceHalfSize();
  EXPECT_EQ(dib.Bits_Per_Pixel(), 24);
  // The odd fifth column and row are dropped: 5 / 2 = 2.
  EXPECT_EQ(dib.Width(), 2);
  EXPECT_EQ(dib.Height(), 2);
  // (3 + 1 + 0 + 1) / 4, (0 + 0 + 1 + 1) / 4 and (0 + 7 + 7 + 7) / 4, truncated.
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(1, 0, 5));
  // Averages source columns and rows 2 and 3: (2 + 3 + 2 + 3) / 4 = 2.5, truncated to 2.
  EXPECT_EQ(dib.GetPixel(1, 1), RGB(2, 2, 7));

  TDibIG d32;
  ASSERT_TRUE(d32.Crea(2, -2, 32));
  // Fills the alpha byte as well, so it must come out of the averaging as 200 too.
  d32.SetAllBytes8(200);
  d32.ReduceHalfSize();
  EXPECT_EQ(d32.Height(), -1);
  // An opaque image stays opaque.
  EXPECT_EQ(d32.GetBits()[3], 200);

  TDibIG d16;
  ASSERT_TRUE(d16.Crea(4, 2, 16));
  d16.SetAllPixels(RGB(248, 0, 0));
  d16.ReduceHalfSize();
  EXPECT_EQ(d16.Bits_Per_Pixel(), 16);
  EXPECT_EQ(d16.Width(), 2);
  EXPECT_EQ(d16.GetPixel(1, 0), RGB(248, 0, 0));

  TDibIG pal;
  // Averaging palette indices would give unrelated colours, so the image is left as it is. The
  // same holds for a width of 1, whose half would be 0.
  ASSERT_TRUE(pal.Crea(4, 4, 8));
  pal.ReduceHalfSize();
  EXPECT_EQ(pal.Width(), 4);
  TDibIG fina;
  ASSERT_TRUE(fina.Crea(1, 8, 24));
  fina.ReduceHalfSize();
  EXPECT_EQ(fina.Width(), 1);
  EXPECT_EQ(fina.Height(), 8);
}

TEST(DibIGResampleTest, ConvertToPower2GrowsAndFills) {
  TDibIG dib;
  Rampa(dib, 100, -64);
  ASSERT_TRUE(dib.ConvertToPower2());
  EXPECT_EQ(dib.Width(), 128);
  // 100 grows to 128 and 64 stays, but the height turns positive. Pixel reads keep their
  // coordinates, as (99, 63) shows.
  EXPECT_EQ(dib.Height(), 64);
  EXPECT_EQ(dib.GetPixel(99, 63), RGB(99, 63, 7));
  EXPECT_EQ(dib.GetPixel(100, 0), RGB(0x40, 0x40, 0x40));
  EXPECT_EQ(dib.GetPixel(127, 63), RGB(0x40, 0x40, 0x40));
  EXPECT_TRUE(dib.IsPower2());

  TDibIG uno;
  // A side of 1 is not accepted as it is; it grows to 2.
  ASSERT_TRUE(uno.Crea(1, 1, 16));
  ASSERT_TRUE(uno.CreaAlphaBuffer());
  uno.SetPixel(0, 0, RGB(0, 0, 0), 33);
  ASSERT_TRUE(uno.ConvertToPower2());
  EXPECT_EQ(uno.Width(), 2);
  EXPECT_EQ(uno.Height(), 2);
  // The fill writes the byte 0x40 throughout, which makes 0x4040 in a 16-bit pixel. The added
  // pixels get alpha 0.
  EXPECT_EQ(uno.GetPixelIndex(1, 1), 0x4040u);
  ASSERT_TRUE(uno.Tiene_AlphaBuffer());
  EXPECT_EQ(uno.GetAlphaBits()[0], 33);
  EXPECT_EQ(uno.GetAlphaBits()[1], 0);

  TDibIG ya;
  // Both sides already fit, so the image is not rebuilt and even its negative height stays.
  ASSERT_TRUE(ya.Crea(4, -8, 24));
  ASSERT_TRUE(ya.ConvertToPower2());
  EXPECT_EQ(ya.Height(), -8);
  TDibIG pal;
  ASSERT_TRUE(pal.Crea(3, 3, 8));
  EXPECT_FALSE(pal.ConvertToPower2());
  EXPECT_EQ(pal.Width(), 3);
}

TEST(DibIGResampleTest, SetYDirectionReversesTheRows) {
  TDibIG dib;
  Rampa(dib, 3, -4);
  // false asks for the top row first, which a negative height already means, so no row moves.
  dib.SetYDirection(false, 0);
  EXPECT_EQ(dib.Height(), -4);
  EXPECT_EQ(dib.GetPixel(0, 0), RGB(0, 0, 7));

  TDibIG abajo;
  Rampa(abajo, 3, 4);
  abajo.SetYDirection(false, 0);
  EXPECT_EQ(abajo.Height(), -4);
  // Row 3 has become row 0. The call with true below turns the rows back and restores the positive
  // height.
  EXPECT_EQ(abajo.GetPixel(2, 0), RGB(2, 3, 7));
  EXPECT_EQ(abajo.GetPixel(2, 3), RGB(2, 0, 7));
  abajo.SetYDirection(true, 0);
  EXPECT_EQ(abajo.Height(), 4);
  EXPECT_EQ(abajo.GetPixel(2, 0), RGB(2, 0, 7));

  // The alpha plane and the 5-5-5 format go along.
  TDibIG d16;
  ASSERT_TRUE(d16.Crea(2, 2, 16));
  d16.SetPixel(1, 1, 0xF800);
  ASSERT_TRUE(d16.ConvertDIB_Bits(16, 555));
  ASSERT_TRUE(d16.CreaAlphaBuffer());
  d16.SetPixel(1, 1, RGB(248, 0, 0), 66);
  d16.SetYDirection(false, 0);
  EXPECT_EQ(d16.GetPixelFormat(), 555);
  // The red pixel moves from row 1 to row 0. Full red is 0xF800 in 5-6-5 and 0x7C00 in 5-5-5, so
  // the value also shows that the format was kept.
  EXPECT_EQ(d16.GetPixelIndex(1, 0), 0x7C00u);
  ASSERT_TRUE(d16.Tiene_AlphaBuffer());
  EXPECT_EQ(d16.GetAlphaBits()[1], 66);
}

// numpy computes the same nearest-neighbour sampling and 2 x 2 averaging over a random image.
TEST(DibIGResampleTest, NumpyAgreesOnStretchAndHalving) {
  if (access("/usr/bin/python3", X_OK) != 0) FAIL() << "needs /usr/bin/python3 (python3-numpy)";
  // The script repeats these sizes in its reshape and crop, so they have to change together.
  int const w = 37;
  int const h = 23;
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(w, -h, 24));
  std::string crudo;
  srand(12345);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The bytes are taken from c and not from rand again, so file and image agree in whatever
      // order the compiler evaluates the arguments.
      TColorIG c(rand() % 256, rand() % 256, rand() % 256);
      dib.SetPixel(x, y, c, -1);
      crudo += static_cast<char>(c.Red());
      crudo += static_cast<char>(c.Green());
      crudo += static_cast<char>(c.Blue());
    }
  }
  std::string dir = quorv_test::NewTempSubdir("numpy");
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/in.rgb", crudo));
  // The steps are 27 / 50 and 19 / 13, truncated after adding the origin: column 10 takes 3 + 5.4,
  // so 8. The sums for halving run in 64 bits because four bytes can add up to 1020. The crop to
  // 22 x 36 drops the odd row and column.
  std::string script = R"(
import numpy as np, sys
d = sys.argv[1]
a = np.fromfile(d + '/in.rgb', dtype=np.uint8).reshape(23, 37, 3).astype(np.int64)
# Source (3, 2)-(30, 21) into 50 x 13.
sx = 27 / 50; sy = 19 / 13
ys = (np.arange(13) * sy + 2).astype(np.int64)
xs = (3 + np.arange(50) * sx).astype(np.int64)
a[ys][:, xs].astype(np.uint8).tofile(d + '/stretch.rgb')
b = a[:22, :36]
m = (b[0::2, 0::2] + b[0::2, 1::2] + b[1::2, 0::2] + b[1::2, 1::2]) // 4
m.astype(np.uint8).tofile(d + '/half.rgb')
)";
  ASSERT_TRUE(quorv_test::WriteFileBytes(dir + "/peer.py", script));
  ASSERT_EQ(quorv_test::RunCommand("/usr/bin/python3 " + dir + "/peer.py " + dir), 0)
      << "/usr/bin/python3 with numpy failed";
  // Writes the pixels as in.rgb has them, red, green, blue, row 0 first, so the strings can be
  // compared byte by byte.
  auto crudo_de = [](TDibIG const& img) {
    std::string s;
    for (int y = 0; y < img.AHeight(); ++y) {
      for (int x = 0; x < img.Width(); ++x) {
        TColorIG c = img.GetPixel(x, y);
        s += static_cast<char>(c.Red());
        s += static_cast<char>(c.Green());
        s += static_cast<char>(c.Blue());
      }
    }
    return s;
  };
  TDibIG estirada;
  ASSERT_TRUE(estirada.Crea(50, 13, 24));
  ASSERT_TRUE(estirada.StretchDIBits(TRectIG(0, 0, 50, 13), TRectIG(3, 2, 30, 21), dib));
  EXPECT_TRUE(crudo_de(estirada) == quorv_test::ReadFileBytes(dir + "/stretch.rgb"));
  // Halves dib in place, so it has to come after the stretch, which needs the full image.
  dib.ReduceHalfSize();
  ASSERT_EQ(dib.Width(), 18);
  ASSERT_EQ(dib.AHeight(), 11);
  EXPECT_TRUE(crudo_de(dib) == quorv_test::ReadFileBytes(dir + "/half.rgb"));
}

}  // namespace
