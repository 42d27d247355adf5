/*
 * Checks how TDibIG reads and writes BMP files, once against other programs and once against files
 * built byte by byte. The peer tests write a random PPM picture, let ImageMagick or netpbm turn it
 * into a BMP, read that with TDibIG and compare the pixels with a raw dump made by convert; one
 * test goes the other way and lets ImageMagick read what TDibIG saved. Both sides meet in Crudo,
 * which flattens a bitmap to bytes with the top row first, whatever its order in memory. The
 * remaining tests start from Bmp, whose defaults describe a small valid file, and change a field
 * or two to reach one format case or one refusal.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/base/fichero_zkv.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

// ImageMagick and netpbm by their Debian paths: a program of the same name earlier on PATH is not the
// peer.
constexpr char kConvert[] = "/usr/bin/convert";
constexpr char kIdentify[] = "/usr/bin/identify";
constexpr char kPpmtobmp[] = "/usr/bin/ppmtobmp";

// True when the program exists and this process may execute it. The tests fail, not skip, when it
// is missing, so a machine without the peers cannot pass unnoticed.
bool Hay(char const* programa) { return access(programa, X_OK) == 0; }

// A P6 picture of w x h pixels using `colores` colours (0: any colour), from a fixed seed.
std::string Ppm(int w, int h, int colores, uint32_t semilla) {
  // The C++ standard fixes the sequence of mt19937, and the values are used through a mask or a
  // modulo, not a library distribution, so a seed gives the same picture with any standard
  // library.
  std::mt19937 azar(semilla);
  std::vector<uint32_t> paleta;
  // `colores` is an upper bound: two draws may coincide and some entries may never be picked, so
  // the picture can hold fewer distinct colours, but not more.
  for (int i = 0; i < (colores > 0 ? colores : 0); ++i) paleta.push_back(azar() & 0xFFFFFF);
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  for (int i = 0; i < w * h; ++i) {
    uint32_t c = colores > 0 ? paleta[azar() % paleta.size()] : azar() & 0xFFFFFF;
    // Each cast keeps the low eight bits, so 0x123456 is written as 0x12, 0x34, 0x56.
    s += static_cast<char>(c >> 16);
    s += static_cast<char>(c >> 8);
    s += static_cast<char>(c);
  }
  return s;
}

// The pixels as red, green, blue (and alpha) bytes, rows top first.
std::string Crudo(TDibIG const& dib, bool con_alpha) {
  std::string s;
  int alto = dib.AHeight();
  // For a picture of six rows, Height() of 6 makes the first output row come from y = 5, and -6
  // makes it come from y = 0.
  for (int fila = 0; fila < alto; ++fila) {
    // In memory order; a bottom-up image's last row is the picture's top.
    int y = dib.Height() < 0 ? fila : alto - 1 - fila;
    for (int x = 0; x < dib.Width(); ++x) {
      TColorIG c = dib.GetPixel(x, y);
      s += static_cast<char>(c.Red());
      s += static_cast<char>(c.Green());
      s += static_cast<char>(c.Blue());
      // Alpha is taken straight from the fourth byte of the pixel, so con_alpha needs a 32-bit
      // image. With 24 bits and 29 pixels a row, 4 * 28 + 3 = 115 would already lie beyond the 88
      // bytes of the row.
      if (con_alpha) s += static_cast<char>(dib.GetBits()[y * dib.LineSizeBytes() + 4 * x + 3]);
    }
  }
  return s;
}

// GoogleTest builds a new fixture object for each test, and the static counter outlives them, so
// each test gets a directory of its own and names such as src.ppm can be reused between tests.
class BmpTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("bmp_" + std::to_string(++n_)); }
  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }
  // The form of a path that the TDibIG calls are given; Ruta gives the plain path that the shell
  // commands and the byte helpers use.
  std::string Interno(std::string const& f) const { return Nombre(Ruta(f)).c_str(); }
  std::string dir_;
  static int n_;
};
int BmpTest::n_ = 0;

// What ImageMagick writes reads as ImageMagick reads it.
TEST_F(BmpTest, ImageMagickFilesReadPixelForPixel) {
  if (!Hay(kConvert)) FAIL() << "needs " << kConvert << " (imagemagick)";
  struct Caso {
    char const* nombre;
    int colores;
    char const* opciones;
    int bits;
    bool alpha;
  } casos[] = {
      {"bilevel", 2, "-type bilevel -compress none BMP3:", 1, false},
      {"p16", 16, "-type palette -compress none BMP3:", 4, false},
      {"p200", 200, "-type palette -compress none BMP3:", 8, false},
      {"rgb", 0, "-type truecolor -compress none BMP3:", 24, false},
      {"rgba", 0, "-alpha set -channel A -fx 'i/w' +channel -define bmp3:alpha=true -compress none BMP3:", 32, true},
      {"core", 0, "-type truecolor BMP2:", 24, false},
      {"core8", 100, "-type palette BMP2:", 8, false},
  };
  for (auto const& c : casos) {
    // A width of 29 makes row padding matter: 87 bytes padded to 88 at 24 bits, 29 to 32 at 8
    // bits, 15 to 16 at 4 bits. A height unlike the width would expose swapped axes.
    ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(29, 11, c.colores, 7)));
    std::string bmp = Ruta(std::string(c.nombre) + ".bmp");
    // The options end in the format prefix (BMP3: or BMP2:), so the path must follow with no space
    // between them.
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " " + c.opciones + bmp), 0) << c.nombre;
    // The dump is taken from the BMP and not from the PPM, so the reference is ImageMagick's own
    // reading of the very file under test. The alpha case dumps four bytes a pixel, to match Crudo
    // with con_alpha.
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + bmp + (c.alpha ? " -depth 8 rgba:" : " -depth 8 rgb:") + Ruta("raw")), 0);
    TDibIG dib;
    DString error;
    ASSERT_TRUE(dib.ReadFile_BMP(Nombre(bmp).c_str(), error)) << c.nombre << ": " << error.c_str();
    EXPECT_EQ(dib.Bits_Per_Pixel(), c.bits) << c.nombre;
    EXPECT_EQ(dib.Width(), 29);
    EXPECT_EQ(dib.Height(), -11) << c.nombre;
    // Compared inside EXPECT_TRUE so that a mismatch does not print two long binary strings.
    EXPECT_TRUE(Crudo(dib, c.alpha) == ReadFileBytes(Ruta("raw"))) << c.nombre;
    int w = 0, h = 0, b = 0;
    // The header query needs no bitmap. The sign of its height is left open here; the size alone
    // is checked.
    ASSERT_TRUE(TDibIG::Lee_Cabecera_File_BMP(Nombre(bmp).c_str(), w, h, b));
    EXPECT_EQ(w, 29);
    EXPECT_EQ(h < 0 ? -h : h, 11);
    EXPECT_EQ(b, c.bits);
  }
}

TEST_F(BmpTest, NetpbmFilesReadPixelForPixel) {
  if (!Hay(kPpmtobmp)) FAIL() << "needs " << kPpmtobmp << " (netpbm)";
  if (!Hay(kConvert)) FAIL() << "needs " << kConvert << " (imagemagick)";
  struct Caso {
    int bpp, colores;
    char const* opciones;
  } casos[] = {{1, 2, "-bpp 1"}, {4, 16, "-bpp 4"}, {8, 256, "-bpp 8"}, {24, 0, "-bpp 24"}, {24, 0, "-os2 -bpp 24"},
               {8, 60, "-os2 -bpp 8"}};
  for (auto const& c : casos) {
    // 17 pixels need padding at each depth used: 3 bytes to 4 at 1 bit, 9 to 12 at 4 bits, 17 to
    // 20 at 8 bits and 51 to 52 at 24 bits. With 153 pixels, even the 256-colour case fits an
    // 8-bit palette without loss.
    ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(17, 9, c.colores, 3)));
    std::string bmp = Ruta("netpbm.bmp");
    ASSERT_EQ(RunCommand(std::string(kPpmtobmp) + " " + c.opciones + " " + Ruta("src.ppm") + " > " + bmp + " 2>/dev/null"), 0)
        << c.opciones;
    // Here the reference comes from the source picture, so the check does not depend on how
    // ImageMagick reads BMP files.
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " -depth 8 rgb:" + Ruta("raw")), 0);
    TDibIG dib;
    DString error;
    ASSERT_TRUE(dib.ReadFile_BMP(Nombre(bmp).c_str(), error)) << c.opciones << ": " << error.c_str();
    EXPECT_EQ(dib.Bits_Per_Pixel(), c.bpp) << c.opciones;
    EXPECT_TRUE(Crudo(dib, false) == ReadFileBytes(Ruta("raw"))) << c.opciones;
  }
}

// The same file with a V4 header: the V5 header's last 16 bytes (rendering intent and profile) taken
// out, the offsets moved back by as much. ImageMagick 6 writes no V4 header of its own.
std::string Como_V4(std::string v5) {
  // 14 bytes of file header and 124 of V5 header must be present. Anything else goes back
  // unchanged, and the caller's check of the header size then fails.
  if (v5.size() < 14 + 124 || static_cast<uint8_t>(v5[14]) != 124) return v5;
  // The header size is a little-endian 32-bit number, and both 124 and 108 fit its low byte, so
  // changing that one byte is enough.
  v5[14] = 108;
  v5.erase(14 + 108, 16);
  // Takes 16 from the little-endian 32-bit number at byte `en`, so a pixel offset of 138 becomes
  // 122. The bytes go through uint8_t because a negative char would spread its sign over the upper
  // bits.
  auto resta = [&v5](size_t en) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<uint8_t>(v5[en + k]);
    v -= 16;
    for (int k = 0; k < 4; ++k) v5[en + k] = static_cast<char>(v >> (8 * k));
  };
  // Byte 2 holds the file size and byte 10 the pixel offset; both must shrink by the 16 bytes
  // removed, or the pixels would be looked for too late.
  resta(2);
  resta(10);
  return v5;
}

// What ImageMagick writes by default has a V5 information header (V4 in older programs): the
// first 40 bytes as before, then the masks and the colour-space fields. Read as ImageMagick reads them,
// within a step of the 5 or 6 bits where the file holds 5-6-5 or 5-5-5 words; run-length files and
// masks of other layouts stay refused with their reason.
TEST_F(BmpTest, V4AndV5HeadersReadAsImageMagickReadsThem) {
  if (!Hay(kConvert)) FAIL() << "needs " << kConvert << " (imagemagick)";
  struct Caso {
    char const* nombre;
    int colores;
    char const* opciones;
    int cabecera;
    int bits;
    bool alpha;
    int tolerancia;
  } const casos[] = {
      {"por defecto", 0, "", 124, 24, false, 0},
      {"v4", 0, "", 108, 24, false, 0},
      {"paleta", 200, "-type palette -compress none ", 124, 8, false, 0},
      {"paleta v4", 16, "-type palette -compress none ", 108, 4, false, 0},
      {"alfa", 0, "-alpha set -channel A -fx 'i/w' +channel ", 124, 32, true, 0},
      {"565", 0, "-define bmp:subtype=RGB565 ", 124, 16, false, 8},
      {"565 v4", 0, "-define bmp:subtype=RGB565 ", 108, 16, false, 8},
      {"555", 0, "-define bmp:subtype=RGB555 ", 124, 24, false, 8},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.nombre);
    ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(29, 11, c.colores, 7)));
    std::string const bmp = Ruta("v.bmp");
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " " + c.opciones + "BMP:" + bmp), 0);
    if (c.cabecera == 108) {
      ASSERT_TRUE(WriteFileBytes(bmp, Como_V4(ReadFileBytes(bmp))));
    }
    std::string const bytes = ReadFileBytes(bmp);
    ASSERT_GT(bytes.size(), 18u);
    // Proves that the file really has the header the case is about, since the default header
    // depends on the ImageMagick version installed.
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]), c.cabecera);
    // For the V4 cases this runs after the header was rewritten, so ImageMagick also has to accept
    // the output of Como_V4.
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + bmp + (c.alpha ? " -depth 8 rgba:" : " -depth 8 rgb:") + Ruta("raw")), 0);
    TDibIG dib;
    DString error;
    ASSERT_TRUE(dib.ReadFile_BMP(Nombre(bmp).c_str(), error)) << error.c_str();
    EXPECT_EQ(dib.Width(), 29);
    EXPECT_EQ(dib.AHeight(), 11);
    // A 24 in the table leaves the depth unchecked. The 555 case uses it although it asks
    // ImageMagick for RGB555.
    if (c.bits != 24) {
      EXPECT_EQ(dib.Bits_Per_Pixel(), c.bits);
    }
    std::string const nuestro = Crudo(dib, c.alpha);
    std::string const suyo = ReadFileBytes(Ruta("raw"));
    // Must stop the test on a mismatch, because the loop below indexes both strings by the length
    // of the first: 957 bytes for RGB, 1276 with alpha.
    ASSERT_EQ(nuestro.size(), suyo.size());
    int peor = 0;
    for (size_t i = 0; i < nuestro.size(); ++i)
      peor = std::max(peor, std::abs(static_cast<uint8_t>(nuestro[i]) - static_cast<uint8_t>(suyo[i])));
    // The tolerance of 8 covers two ways to widen five bits: 31 becomes 255 when the high bits are
    // repeated and 248 when it is shifted, 7 apart.
    EXPECT_LE(peor, c.tolerancia);
    int w = 0, h = 0, b = 0;
    ASSERT_TRUE(TDibIG::Lee_Cabecera_File_BMP(Nombre(bmp).c_str(), w, h, b));
    EXPECT_EQ(w, 29);
    EXPECT_EQ(std::abs(h), 11);
  }
  struct Rechazo {
    char const* opciones;
    int colores;
    char const* texto;
  } const rechazos[] = {
      {"-type palette -compress RLE ", 100, "Error reading the BMP file. Unsupported compression"},
      {"-alpha set -define bmp:subtype=ARGB4444 ", 0, "Error reading the BMP file. Unsupported colour masks"},
  };
  for (auto const& r : rechazos) {
    SCOPED_TRACE(r.opciones);
    ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(8, 4, r.colores, 1)));
    std::string const bmp = Ruta("r.bmp");
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " " + r.opciones + "BMP:" + bmp), 0);
    TDibIG dib;
    DString error;
    EXPECT_FALSE(dib.ReadFile_BMP(Nombre(bmp).c_str(), error));
    EXPECT_STREQ(error.c_str(), r.texto);
  }
}

// What we write, identify reads back with our size and depth, and its raw dump is our pixels.
TEST_F(BmpTest, WhatWeWriteImageMagickReads) {
  if (!Hay(kConvert) || !Hay(kIdentify)) FAIL() << "needs " << kConvert << " and " << kIdentify << " (imagemagick)";
  std::mt19937 azar(5);
  struct Caso {
    int bpp;
    // Set for the 16-bit case, because an unforced 16-bit image is saved as a 24-bit file, as a
    // later test shows.
    bool forzar;
    int height;
    // The answer expected for %z, which is a depth per channel and not per pixel: 8 for the 16-,
    // 24- and 32-bit images as well.
    int depth_identify;
  } casos[] = {{1, false, 6, 1}, {4, false, -6, 4}, {8, false, 6, 8}, {24, false, -6, 8}, {32, false, 6, 8},
               {16, true, -6, 8}};
  for (auto const& c : casos) {
    TDibIG dib;
    // A full palette of 2, 16 or 256 entries for depths up to 8, none above. The random indexes
    // below are taken modulo this count, so they stay inside the palette.
    int colores = c.bpp <= 8 ? (1 << c.bpp) : 0;
    std::vector<uint32_t> paleta;
    for (int i = 0; i < colores; ++i) paleta.push_back(azar() & 0xFFFFFF);
    // The heights alternate in sign, so both bottom-up and top-down images are saved.
    ASSERT_TRUE(dib.Crea(21, c.height, c.bpp, colores, colores > 0 ? paleta.data() : nullptr, c.forzar));
    for (int y = 0; y < 6; ++y) {
      for (int x = 0; x < 21; ++x) {
        if (c.bpp <= 8) dib.SetPixel(x, y, static_cast<int>(azar() % colores));
        else dib.SetPixel(x, y, TColorIG(static_cast<int>(azar() & 0xFFFFFF)), -1);
      }
    }
    // Makes each pixel opaque by hand, so that the file holds no partly transparent pixel when
    // convert reads it.
    if (c.bpp == 32) {
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 21; ++x) dib.GetBits()[y * dib.LineSizeBytes() + 4 * x + 3] = 255;
    }
    std::string bmp = Ruta("ours.bmp");
    DString error;
    ASSERT_TRUE(dib.SaveFile_BMP(Nombre(bmp).c_str(), error)) << error.c_str();
    ASSERT_EQ(RunCommand(std::string(kIdentify) + " -format '%w %h %z' " + bmp + " > " + Ruta("id.txt")), 0);
    // The height is 6 for the images created with -6 too: the sign in the file gives the row
    // order, not the size.
    EXPECT_EQ(ReadFileBytes(Ruta("id.txt")), "21 6 " + std::to_string(c.depth_identify)) << c.bpp;
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + bmp + " -depth 8 rgb:" + Ruta("raw")), 0);
    std::string peer = ReadFileBytes(Ruta("raw"));
    std::string nuestro = Crudo(dib, false);
    if (c.bpp == 16) {
      // ImageMagick widens 5 and 6 bits by repeating their high bits; compare at 5-6-5.
      ASSERT_EQ(peer.size(), nuestro.size());
      for (size_t i = 0; i < peer.size(); ++i) {
        // Every third byte starting from the second is green, with six significant bits; red and
        // blue have five. Full red is 255 on one side and 248 on the other, and both give 248
        // under 0xF8.
        int mascara = i % 3 == 1 ? 0xFC : 0xF8;
        EXPECT_EQ(static_cast<uint8_t>(peer[i]) & mascara, static_cast<uint8_t>(nuestro[i]) & mascara) << i;
      }
    } else {
      EXPECT_TRUE(peer == nuestro) << c.bpp;
    }
  }
}

// A BMP file made by hand: file header, information header, masks, palette, a gap, pixel rows.
struct Bmp {
  // The defaults make a valid 3 x 2 file at 24 bits once `pixeles` is filled: each row is 9 bytes
  // padded to 12, so 24 bytes in all. A positive height means that the bottom row comes first.
  int32_t w = 3, h = 2;
  uint16_t bits = 24;
  uint32_t compresion = 0;
  // Written to the header as it stands and not derived from `pixeles`, so files have 0 here unless
  // a test sets it.
  uint32_t tam_imagen = 0;
  uint32_t colores = 0;
  // Number of filler bytes between the palette and the pixels; the computed offset skips them.
  int hueco = 0;
  // A value of 0 or more is written as given, even when it does not match the layout, which is how
  // the tests make wrong offsets.
  int32_t offset = -1;  // computed
  uint16_t planos = 1;
  // Written after the 40-byte header only; a core header ignores them, along with the compression
  // and colour counts.
  std::vector<uint32_t> mascaras;
  std::string paleta;
  std::string pixeles;
  bool core = false;
  std::string tipo = "BM";

  // Builds what follows the file header first, because the offset and the total size depend on its
  // length. With the defaults the pixels start at 14 + 40 = 54 and the file has 78 bytes.
  std::string Bytes() const {
    std::string cab;
    auto p16 = [&cab](uint32_t v) { cab += static_cast<char>(v), cab += static_cast<char>(v >> 8); };
    auto p32 = [&cab](uint32_t v) {
      for (int k = 0; k < 4; ++k) cab += static_cast<char>(v >> (8 * k));
    };
    if (core) {
      // The core header is 12 bytes long: its own size in four, then width, height, planes and
      // depth in two each. The comma operator guarantees that the fields are written from left to
      // right.
      p32(12), p16(static_cast<uint32_t>(w)), p16(static_cast<uint32_t>(h)), p16(planos), p16(bits);
    } else {
      p32(40), p32(static_cast<uint32_t>(w)), p32(static_cast<uint32_t>(h)), p16(planos), p16(bits), p32(compresion),
          p32(tam_imagen), p32(0), p32(0), p32(colores), p32(0);
      for (uint32_t m : mascaras) p32(m);
    }
    cab += paleta;
    std::string fh = tipo;
    uint32_t off = offset >= 0 ? static_cast<uint32_t>(offset) : static_cast<uint32_t>(14 + cab.size() + hueco);
    std::string s;
    s += fh;
    // The real length of the file, even when `offset` was forced to something else.
    uint32_t total = static_cast<uint32_t>(14 + cab.size() + hueco + pixeles.size());
    for (uint32_t v : {total, 0u, off}) {
      for (int k = 0; k < 4; ++k) s += static_cast<char>(v >> (8 * k));
    }
    return s + cab + std::string(static_cast<size_t>(hueco), 'G') + pixeles;
  }
};

// Pixel rows whose colours tell where they came from: blue is x, green is the row's position in
// the file and red is 100 + x. A test can thus recognise a flipped row or swapped channels from
// one pixel.
std::string Filas24(int w, int h) {
  std::string s;
  // Rounds a row up to a multiple of four bytes, as BMP requires: 3 pixels take 9 bytes, and (9 +
  // 3) & ~3 gives 12.
  int fila = (w * 3 + 3) & ~3;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += std::string{static_cast<char>(x), static_cast<char>(y), static_cast<char>(100 + x)};
    s += std::string(static_cast<size_t>(fila - 3 * w), '\0');
  }
  return s;
}

TEST_F(BmpTest, TheFormatsCases) {
  struct Caso {
    char const* que;
    Bmp bmp;
    char const* error;  // null: it reads
  };
  Bmp ba;
  ba.tipo = "BA";
  ba.pixeles = Filas24(3, 2);
  Bmp core8;
  core8.core = true;
  core8.bits = 8;
  // Entry i is blue i, green 255 - i, red 7, in three bytes without the reserved fourth one that
  // the 40-byte header's palettes have.
  for (int i = 0; i < 256; ++i) core8.paleta += std::string{static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(7)};
  // The length is given because the padding zeros would otherwise end the string early. Indexes 5,
  // 6, 7 are the bottom row and 8, 9, 10 the top one.
  core8.pixeles = std::string("\x05\x06\x07\0\x08\x09\x0A\0", 8);
  Bmp cero;
  cero.tam_imagen = 0;
  cero.pixeles = Filas24(3, 2);
  Bmp hueco;
  // Moves the pixels from 54 to 154, so a reader that carried on after the header instead of
  // following the offset would take filler for pixels.
  hueco.hueco = 100;
  hueco.pixeles = Filas24(3, 2);
  Caso casos[] = {{"BA", ba, "Error reading the BMP file. 1"},
                  {"core header, 256 three-byte entries", core8, nullptr},
                  {"image size 0", cero, nullptr},
                  {"100 bytes before the pixels", hueco, nullptr}};
  for (auto& c : casos) {
    ASSERT_TRUE(WriteFileBytes(Ruta("caso.bmp"), c.bmp.Bytes()));
    TDibIG dib;
    DString error;
    bool ok = dib.ReadFile_BMP(Interno("caso.bmp").c_str(), error);
    if (c.error != nullptr) {
      EXPECT_FALSE(ok) << c.que;
      EXPECT_STREQ(error.c_str(), c.error) << c.que;
      continue;
    }
    ASSERT_TRUE(ok) << c.que << ": " << error.c_str();
    EXPECT_EQ(dib.Height(), -2) << c.que;
    if (c.bmp.bits == 8) {
      // A core header has no field for the number of colours, so 256 has to follow from the depth.
      EXPECT_EQ(dib.GetNumColorsPallete(), 256);
      // The last row of the file is the first in memory now.
      EXPECT_EQ(dib.GetPixelIndex(0, 0), 8u);
      // Index 6, in the file's first row, which is now y = 1: red 7, green 249, blue 6.
      EXPECT_EQ(dib.GetPixel(1, 1), TColorIG(7, 255 - 6, 6));
      // The file has no such byte for this palette, so the reader itself must supply the 0.
      EXPECT_EQ(dib.GetPallete()[200].rgbReserved, 0);
    } else {
      // y = 0 is the file's second row, hence green 1; x = 2 gives blue 2 and red 102.
      EXPECT_EQ(dib.GetPixel(2, 0), TColorIG(102, 1, 2)) << c.que;
      EXPECT_EQ(dib.GetPixel(1, 1), TColorIG(101, 0, 1)) << c.que;
    }
  }
}

TEST_F(BmpTest, BottomUpReadsTopDownAndWritesBackTopFirst) {
  Bmp b;
  b.pixeles = Filas24(3, 2);
  ASSERT_TRUE(WriteFileBytes(Ruta("abajo.bmp"), b.Bytes()));
  TDibIG dib;
  DString error;
  ASSERT_TRUE(dib.ReadFile_BMP(Interno("abajo.bmp").c_str(), error));
  ASSERT_TRUE(dib.SaveFile_BMP(Interno("escrito.bmp").c_str(), error));
  std::string escrito = ReadFileBytes(Ruta("escrito.bmp"));
  ASSERT_EQ(escrito.size(), 14u + 40 + 24);
  int32_t alto;
  // The height is at byte 22: 14 of file header, then four of header size and four of width.
  // memcpy reads it whatever its alignment.
  std::memcpy(&alto, escrito.data() + 22, 4);
  EXPECT_EQ(alto, -2);
  // The file's last row (y = 1) comes first.
  EXPECT_EQ(escrito.substr(54, 12), b.pixeles.substr(12, 12));
  EXPECT_EQ(escrito.substr(66, 12), b.pixeles.substr(0, 12));
}

TEST_F(BmpTest, SavingAnEightBitImageAndANativeSixteenBitOne) {
  TDibIG ocho;
  ASSERT_TRUE(ocho.Crea(5, 3, 8));
  DString error;
  ASSERT_TRUE(ocho.SaveFile_BMP(Interno("ocho.bmp").c_str(), error));
  std::string s = ReadFileBytes(Ruta("ocho.bmp"));
  uint32_t off;
  std::memcpy(&off, s.data() + 10, 4);
  // 14 + 40 + 256 * 4: the whole palette is written although Crea was given no colours. Each row
  // of 5 pixels then takes 8 bytes.
  EXPECT_EQ(off, 1078u);
  EXPECT_EQ(s.size(), 1078u + 8 * 3);

  TDibIG d16;
  ASSERT_TRUE(d16.Crea(3, -2, 16));
  ASSERT_TRUE(d16.CreaAlphaBuffer());
  d16.SetPixel(2, 1, TColorIG(255, 0, 0), 9);
  ASSERT_TRUE(d16.SaveFile_BMP(Interno("d16.bmp").c_str(), error));
  // Saving converts to 24 bits for the file alone; the image in memory must keep its depth, its
  // 16-bit pixels and its alpha buffer.
  EXPECT_EQ(d16.Bits_Per_Pixel(), 16);
  EXPECT_NE(d16.GetBitsMem16(), nullptr);
  EXPECT_TRUE(d16.Tiene_AlphaBuffer());
  TDibIG leido;
  ASSERT_TRUE(leido.ReadFile_BMP(Interno("d16.bmp").c_str(), error));
  EXPECT_EQ(leido.Bits_Per_Pixel(), 24);
  // Red 255 was held in five bits as 31, and 31 * 8 = 248.
  EXPECT_EQ(leido.GetPixel(2, 1), TColorIG(248, 0, 0));
  // A forced 16-bit image keeps its masks; a 5-5-5 one (no masks) reads back as 5-5-5.
  TDibIG mascaras;
  ASSERT_TRUE(mascaras.Crea(3, 2, 16, 0, nullptr, true));
  mascaras.SetPixel(0, 0, TColorIG(0, 255, 0), -1);
  ASSERT_TRUE(mascaras.SaveFile_BMP(Interno("m.bmp").c_str(), error));
  ASSERT_TRUE(leido.ReadFile_BMP(Interno("m.bmp").c_str(), error));
  EXPECT_EQ(leido.GetPixelFormat(), 565);
  // The pixel was set at y = 0 of a bottom-up image, which is the bottom row, so it is at y = 1
  // once read top first. Green has six bits here: 63 * 4 = 252.
  EXPECT_EQ(leido.GetPixel(0, 1), TColorIG(0, 252, 0));
  TDibIG copia;
  ASSERT_TRUE(copia.Asigna(leido));
  ASSERT_TRUE(copia.ConvertDIB_Bits(16, 555));
  TDibIG falso;
  EXPECT_FALSE(falso.SaveFile_BMP(Interno("vacio.bmp").c_str(), error));
}

TEST_F(BmpTest, FivefiveFiveMasksAreKeptAsPlainRows) {
  Bmp b;
  b.bits = 16;
  b.compresion = 3;
  b.mascaras = {0x7C00, 0x03E0, 0x001F};
  // Each pixel is a little-endian word, so 0x7C00 is stored as 00 7C. A row is three words plus
  // two bytes of padding, and the two rows are equal, so their order does not affect the checks.
  b.pixeles = std::string("\x00\x7C\xE0\x03\x1F\x00\x00\x00\x00\x7C\xE0\x03\x1F\x00\x00\x00", 16);
  ASSERT_TRUE(WriteFileBytes(Ruta("555.bmp"), b.Bytes()));
  TDibIG dib;
  DString error;
  ASSERT_TRUE(dib.ReadFile_BMP(Interno("555.bmp").c_str(), error)) << error.c_str();
  EXPECT_EQ(dib.GetPixelFormat(), 555);
  // 5-5-5 is the layout that a 16-bit BMP has without masks, so the bitmap in memory no longer
  // needs the compression value 3 that announced them.
  EXPECT_EQ(dib.GetInfo()->biCompression, 0u);
  EXPECT_EQ(dib.GetPixel(0, 0), TColorIG(248, 0, 0));
  EXPECT_EQ(dib.GetPixel(1, 0), TColorIG(0, 248, 0));
  EXPECT_EQ(dib.GetPixel(2, 0), TColorIG(0, 0, 248));
}

TEST_F(BmpTest, RefusedFiles) {
  // Starts from a valid file and applies the change last, so a case can also cut or clear the
  // pixels already put there, and the refusal comes from that change.
  auto con = [](auto cambio) {
    Bmp b;
    b.pixeles = Filas24(3, 2);
    cambio(b);
    return b;
  };
  struct Caso {
    char const* que;
    Bmp bmp;
    char const* error;
  } casos[] = {
      {"RLE", con([](Bmp& b) { b.bits = 8, b.compresion = 1; }), "Error reading the BMP file. Unsupported compression"},
      {"masks at 24 bits", con([](Bmp& b) { b.compresion = 3, b.mascaras = {0xFF0000, 0xFF00, 0xFF}; }),
       "Error reading the BMP file. Unsupported compression"},
      {"4-4-4 masks", con([](Bmp& b) { b.bits = 16, b.compresion = 3, b.mascaras = {0xF00, 0xF0, 0xF}; }),
       "Error reading the BMP file. Unsupported colour masks"},
      {"2 bits", con([](Bmp& b) { b.bits = 2; }), "Error reading the BMP file. Unsupported number of bits per pixel"},
      {"16 bits in a core header", con([](Bmp& b) { b.core = true, b.bits = 16; }),
       "Error reading the BMP file. Unsupported number of bits per pixel"},
      {"two planes", con([](Bmp& b) { b.planos = 2; }), "Error reading the BMP file.Invalid number of planes in DIB"},
      {"offset inside the header", con([](Bmp& b) { b.offset = 30; }),
       "Error reading the BMP file. The pixel offset lies inside the headers"},
      {"offset past the file", con([](Bmp& b) { b.offset = 4000; }),
       "Error reading the BMP file. The pixel offset lies past the file"},
      {"rows missing", con([](Bmp& b) { b.pixeles.resize(20); }), "Error reading the BMP file.Could not read DIB bits"},
      {"a huge image in a small file", con([](Bmp& b) { b.w = 100000, b.h = -100000; }),
       "Error reading the BMP file.Could not read DIB bits"},
      {"palette past the file", con([](Bmp& b) { b.bits = 8, b.colores = 200, b.pixeles.clear(); }),
       "Error reading the BMP file.Could not read DIB color table"},
      {"more colours than the depth", con([](Bmp& b) { b.bits = 4, b.colores = 17; }),
       "Error reading the BMP file.Could not read DIB color table"},
      {"width 0", con([](Bmp& b) { b.w = 0; }), "Error reading the BMP file. Invalid image size"},
  };
  for (auto& c : casos) {
    ASSERT_TRUE(WriteFileBytes(Ruta("malo.bmp"), c.bmp.Bytes()));
    TDibIG dib;
    // The bitmap starts with an image of 1 x 1, so the check below can tell a refused read that
    // left it alone from one that had begun to replace it.
    ASSERT_TRUE(dib.Crea(1, 1, 24));
    DString error;
    EXPECT_FALSE(dib.ReadFile_BMP(Interno("malo.bmp").c_str(), error)) << c.que;
    // The message is compared whole, spacing included, so rewording one in the reader means
    // changing it here too.
    EXPECT_STREQ(error.c_str(), c.error) << c.que;
    // The bitmap keeps what it held.
    EXPECT_EQ(dib.Width(), 1) << c.que;
  }
  // Every cut of a good file is refused, never read past.
  Bmp b;
  // A file of 14 + 40 + 4 * 4 + 8 = 78 bytes. The cuts run from an empty file to 77 bytes, where
  // just the last padding byte is missing, and that one must be refused too.
  b.bits = 8;
  b.colores = 4;
  b.paleta = std::string(16, '\x40');
  b.pixeles = std::string(8, '\x01');
  std::string bueno = b.Bytes();
  for (size_t n = 0; n < bueno.size(); ++n) {
    ASSERT_TRUE(WriteFileBytes(Ruta("corto.bmp"), bueno.substr(0, n)));
    TDibIG dib;
    DString error;
    EXPECT_FALSE(dib.ReadFile_BMP(Interno("corto.bmp").c_str(), error)) << n;
  }
  TDibIG dib;
  DString error;
  EXPECT_FALSE(dib.ReadFile_BMP(Interno("no_existe.bmp").c_str(), error));
  EXPECT_EQ(std::string(error.c_str()), "Error: File not found: " + Interno("no_existe.bmp"));
  // Arbitrary values that must survive both failed queries: the outputs are written only on
  // success.
  int w = 5, h = 6, bits = 7;
  EXPECT_FALSE(TDibIG::Lee_Cabecera_File_BMP(Interno("no_existe.bmp").c_str(), w, h, bits));
  // 20 bytes end in the middle of the width field, which takes bytes 18 to 21.
  ASSERT_TRUE(WriteFileBytes(Ruta("corto.bmp"), bueno.substr(0, 20)));
  EXPECT_FALSE(TDibIG::Lee_Cabecera_File_BMP(Interno("corto.bmp").c_str(), w, h, bits));
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(bits, 7);
}

TEST_F(BmpTest, ReadsFromTheMiddleOfAFile) {
  Bmp b;
  b.pixeles = Filas24(3, 2);
  ASSERT_TRUE(WriteFileBytes(Ruta("dentro.dat"), std::string("prefijo..") + b.Bytes() + "resto"));
  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(Nombre(Ruta("dentro.dat")), FZKV_READ | FZKV_BINARY));
  // Skips the nine bytes of "prefijo..". The offset stored in the BMP counts from its own start,
  // so the pixels are at 9 + 54 = 63 in this file, and the bytes after the image must not disturb
  // the read.
  f.Skip(9);
  TDibIG dib;
  DString error;
  ASSERT_TRUE(dib.Read_BMP_FicheroZKV(f, true, error, nullptr)) << error.c_str();
  EXPECT_EQ(dib.GetPixel(2, 0), TColorIG(102, 1, 2));
}

}  // namespace
