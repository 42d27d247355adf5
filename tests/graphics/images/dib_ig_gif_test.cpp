/*
 * Compares the GIF reader of TDibIGformat with giflib on files that ImageMagick and gifbuild
 * write. Most of the checking goes through Compara, which decodes one file both ways and matches
 * size, depth, palette and every index. Ppm and Gifbuild make the input from a fixed seed, so each
 * run sees the same pictures. The last two tests call Lee_GIF directly, for the row order of
 * interlaced images and for damaged or cut files.
 */
#include <gtest/gtest.h>

#include <gif_lib.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/images/dib_ig_format.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::Nombre;
using quorv_test::ReadFileBytes;
using quorv_test::RunCommand;
using quorv_test::WriteFileBytes;

// The tests probe these paths with access first and fail, rather than skip, when a tool is
// missing.
constexpr char kConvert[] = "/usr/bin/convert";
constexpr char kGifbuild[] = "/usr/bin/gifbuild";

// The first image of a GIF as giflib decodes it (DGifSlurp, rows de-interlaced), with the colour
// table in force.
struct GifPeer {
  // Stays false unless giflib read the file to its end and found at least one image.
  bool ok = false;
  int w = 0, h = 0;
  std::vector<uint8_t> indices;
  std::vector<uint32_t> tabla;  // 0x00RRGGBB
  // -1 means that no index is transparent.
  int transparente = -1;
};

// Everything is copied into the result before the file is closed, because DGifCloseFile frees the
// images and colour tables that giflib holds.
GifPeer Decodifica_Giflib(std::string const& ruta) {
  GifPeer p;
  int error = 0;
  GifFileType* g = DGifOpenFileName(ruta.c_str(), &error);
  if (g == nullptr) return p;
  if (DGifSlurp(g) == GIF_OK && g->ImageCount > 0) {
    SavedImage const& im = g->SavedImages[0];
    p.w = im.ImageDesc.Width;
    p.h = im.ImageDesc.Height;
    // giflib keeps one byte per pixel whatever the colour count, so the size is width times
    // height. The cast makes the product a size_t.
    p.indices.assign(im.RasterBits, im.RasterBits + static_cast<size_t>(p.w) * p.h);
    // The image's own table wins over the global one. If there is neither, m is null and the loop
    // leaves tabla empty.
    ColorMapObject const* m = im.ImageDesc.ColorMap != nullptr ? im.ImageDesc.ColorMap : g->SColorMap;
    for (int i = 0; m != nullptr && i < m->ColorCount; ++i) {
      p.tabla.push_back(static_cast<uint32_t>(m->Colors[i].Red) << 16 | m->Colors[i].Green << 8 | m->Colors[i].Blue);
    }
    GraphicsControlBlock gcb;
    // Reads the control block that belongs to image 0. Without one the call fails and transparente
    // keeps its -1.
    if (DGifSavedExtensionToGCB(g, 0, &gcb) == GIF_OK) p.transparente = gcb.TransparentColor;
    p.ok = true;
  }
  DGifCloseFile(g, &error);
  return p;
}

// n_ outlives the fixture objects, so each test in a run gets a folder name of its own.
class GifTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = quorv_test::NewTempSubdir("gif_" + std::to_string(++n_)); }
  std::string Ruta(std::string const& f) const { return dir_ + "/" + f; }
  // The engine gets its paths in this form, and its error messages are matched against it; giflib
  // and the shell commands take Ruta.
  std::string Interno(std::string const& f) const { return Nombre(Ruta(f)).c_str(); }

  // Ours against giflib's: every index, the depth by the table's size, the palette rule.
  void Compara(std::string const& f, std::string const& que) {
    GifPeer p = Decodifica_Giflib(Ruta(f));
    ASSERT_TRUE(p.ok) << que << ": giflib does not read it";
    TDibIGformat img;
    DString error;
    ASSERT_TRUE(img.Lee(Interno(f).c_str(), error)) << que << ": " << error.c_str();
    ASSERT_EQ(img.Width(), p.w) << que;
    // A negative height means the top row comes first, so y counts the same way here and in
    // giflib's rows.
    ASSERT_EQ(img.Height(), -p.h) << que;
    int n = static_cast<int>(p.tabla.size());
    // A transparent index forces a full palette of 256: a 16-colour GIF is expected at 4 bits, but
    // at 8 bits with 256 entries once one of its colours is transparent.
    int colores = p.transparente >= 0 ? 256 : n;
    EXPECT_EQ(img.Bits_Per_Pixel(), colores <= 2 ? 1 : (colores <= 16 ? 4 : 8)) << que;
    ASSERT_EQ(img.GetNumColorsPallete(), colores) << que;
    // Whether the table already holds pure white; this decides what is expected of entry 255
    // below.
    bool blanco = false;
    for (uint32_t c : p.tabla) blanco = blanco || c == 0xFFFFFF;
    for (int i = 0; i < colores; ++i) {
      RGBQUAD e = img.GetPallete()[i];
      // Entries beyond the file's own table are expected to be white.
      uint32_t esperado = i < n ? p.tabla[static_cast<size_t>(i)] : 0xFFFFFF;
      // A full table leaves no spare entry for white. With transparency and no white among the
      // 256, the last entry must have become white.
      if (i == 255 && n == 256 && p.transparente >= 0 && !blanco) esperado = 0xFFFFFF;
      EXPECT_EQ(static_cast<uint32_t>(e.rgbRed) << 16 | e.rgbGreen << 8 | e.rgbBlue, esperado) << que << " entry " << i;
    }
    // The differences are summed first, so a wrong image gives one failure and not one per pixel.
    int diferentes = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) diferentes += img.GetPixelIndex(x, y) != p.indices[static_cast<size_t>(y) * p.w + x];
    EXPECT_EQ(diferentes, 0) << que;
  }

  std::string dir_;
  static int n_;
};
int GifTest::n_ = 0;

// A P6 picture with `colores` colours.
std::string Ppm(int w, int h, int colores, uint32_t semilla) {
  std::mt19937 azar(semilla);
  std::vector<uint32_t> paleta;
  for (int i = 0; i < colores; ++i) paleta.push_back(azar() & 0xFFFFFF);
  std::string s = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  // Pixel i takes colour i / 5 modulo the palette, so with 16 colours pixels 10 to 14 use entry 2.
  // About one pixel in four is shifted by a random amount, which breaks up the runs.
  for (int i = 0; i < w * h; ++i) {
    // Runs of one colour, as drawings have, so the codes grow long.
    uint32_t c = paleta[(i / 5 + (azar() % 4 == 0 ? azar() : 0)) % paleta.size()];
    s += static_cast<char>(c >> 16), s += static_cast<char>(c >> 8), s += static_cast<char>(c);
  }
  return s;
}

TEST_F(GifTest, ImageMagickGifsDecodeAsGiflibDecodesThem) {
  if (access(kConvert, X_OK) != 0) FAIL() << "needs " << kConvert << " (imagemagick)";
  // opciones ends in a format prefix such as GIF87:, which is joined directly to the output path.
  // Any other option must therefore stand before it.
  struct Caso {
    char const* que;
    int colores;
    char const* opciones;
  } casos[] = {
      {"2 colours, GIF87", 2, "GIF87:"},         {"16 colours", 16, "GIF:"},
      {"64 colours", 64, "GIF:"},                {"256 colours", 256, "GIF:"},
      {"interlaced", 16, "-interlace GIF GIF:"}, {"interlaced 87a", 64, "-interlace GIF GIF87:"},
  };
  for (auto const& c : casos) {
    // 37 rows are not a multiple of 8, so the interlace passes end unevenly: 5, 5, 9 and 18 rows.
    ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(61, 37, c.colores, 11)));
    ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " -colors " + std::to_string(c.colores) + " " +
                         c.opciones + Ruta("im.gif")),
              0);
    Compara("im.gif", c.que);
  }
  // A transparent colour, and several frames of which only the first counts.
  ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(40, 30, 16, 5)));
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " -colors 16 -transparent '#000000' -fill black " +
                       "-draw 'point 3,3' " + Ruta("t.gif")),
            0);
  Compara("t.gif", "transparent");
  ASSERT_TRUE(WriteFileBytes(Ruta("b.ppm"), Ppm(40, 30, 8, 6)));
  // Three frames go into the file. Decodifica_Giflib keeps SavedImages[0], so a reader that
  // returned a later frame would be compared with the wrong pixels and fail.
  ASSERT_EQ(RunCommand(std::string(kConvert) + " -delay 10 " + Ruta("src.ppm") + " " + Ruta("b.ppm") + " " +
                       Ruta("src.ppm") + " -colors 32 " + Ruta("anim.gif")),
            0);
  Compara("anim.gif", "animated");
}

// gifbuild's text: a global table of 2 entries, then the image with its own table and options.
std::string Gifbuild(int w, int h, int entradas, bool entrelazada, int transparente, bool local, uint32_t semilla) {
  std::mt19937 azar(semilla);
  // The generator is captured by reference: two tables in one file, and the pixels after them,
  // continue a single random sequence and so differ.
  auto tabla = [&azar](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      char linea[40];
      std::snprintf(linea, sizeof(linea), "\trgb %03u %03u %03u\n", static_cast<unsigned>(azar() % 256),
                    static_cast<unsigned>(azar() % 256), static_cast<unsigned>(azar() % 256));
      s += linea;
    }
    return s + "end\n";
  };
  // With a local table the global one gets 2 random entries of its own. A reader that took the
  // global table by mistake would show wrong colours, and mostly a wrong count.
  std::string s = "screen width " + std::to_string(w) + "\nscreen height " + std::to_string(h) +
                  "\nscreen colors 256\nscreen background 0\npixel aspect byte 0\n\nscreen map\n" +
                  tabla(local ? 2 : entradas) + "\n";
  // The control block has to come before the image, since it applies to the image that follows it.
  if (transparente >= 0) {
    s += "graphics control\n\tdisposal mode 0\n\tuser input flag off\n\tdelay 0\n\ttransparent index " +
         std::to_string(transparente) + "\nend\n\n";
  }
  s += "image # 1\nimage left 0\nimage top 0\n";
  if (entrelazada) s += "image interlaced\n";
  if (local) s += "image map\n" + tabla(entradas);
  s += "image bits " + std::to_string(w) + " by " + std::to_string(h) + " hex\n";
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      char par[12];
      // The modulo keeps each index inside the table. With 4 entries and no random shift, x = 7
      // and y = 2 give (2 + 2) % 4 = 0. Two hex digits are enough up to index 255.
      unsigned v = static_cast<unsigned>((x / 3 + y + (azar() % 5 == 0 ? azar() : 0)) % static_cast<unsigned>(entradas));
      std::snprintf(par, sizeof(par), "%02x", v & 0xFFu);
      s += par;
    }
    s += "\n";
  }
  return s;
}

// Eight table sizes, from 2 to 256 entries, times three variants make 24 files, each read by both
// decoders.
TEST_F(GifTest, GifbuildFilesOfEveryCodeSize) {
  if (access(kGifbuild, X_OK) != 0) FAIL() << "needs " << kGifbuild << " (giflib-tools)";
  for (int bits = 1; bits <= 8; ++bits) {
    int entradas = 1 << bits;
    // Variant 0 has a local table, 1 adds interlacing, and 2 uses the global table with a
    // transparent index.
    for (int variante = 0; variante < 3; ++variante) {
      bool entrelazada = variante == 1;
      bool local = variante != 2;
      // The last index is the transparent one. At 8 bits that is 255 in a full table, the case for
      // which Compara has its rule about entry 255.
      int transparente = variante == 2 ? entradas - 1 : -1;
      std::string que = std::to_string(entradas) + " entries, variant " + std::to_string(variante);
      ASSERT_TRUE(WriteFileBytes(Ruta("g.txt"), Gifbuild(45, 19, entradas, entrelazada, transparente, local, bits * 7 + variante)));
      ASSERT_EQ(RunCommand(std::string(kGifbuild) + " " + Ruta("g.txt") + " > " + Ruta("g.gif")), 0) << que;
      Compara("g.gif", que);
    }
  }
}

TEST_F(GifTest, AnInterlacedImageFillsItsRowsInPassOrder) {
  if (access(kGifbuild, X_OK) != 0) FAIL() << "needs " << kGifbuild << " (giflib-tools)";
  // Row y holds index y: after decoding, every row is in its place.
  std::string s = "screen width 3\nscreen height 10\nscreen colors 16\nscreen background 0\npixel aspect byte 0\n\n"
                  "screen map\n";
  // The colours repeat after ten entries, which does no harm: this test compares indices and not
  // colours.
  for (int i = 0; i < 16; ++i) s += "\trgb 00" + std::to_string(i % 10) + " 000 000\n";
  s += "end\n\nimage # 1\nimage left 0\nimage top 0\nimage interlaced\nimage bits 3 by 10 hex\n";
  // The text gives rows from top to bottom, while the GIF stores them as 0, 8, 4, 2, 6, 1, 3, 5,
  // 7, 9. A reader that kept the stored order would have index 8 in row 1.
  for (int y = 0; y < 10; ++y) {
    char f[16];
    std::snprintf(f, sizeof(f), "%02x%02x%02x\n", y, y, y);
    s += f;
  }
  ASSERT_TRUE(WriteFileBytes(Ruta("i.txt"), s));
  ASSERT_EQ(RunCommand(std::string(kGifbuild) + " " + Ruta("i.txt") + " > " + Ruta("i.gif")), 0);
  TDibIGformat img;
  DString error;
  ASSERT_TRUE(img.Lee_GIF(Interno("i.gif").c_str(), error)) << error.c_str();
  for (int y = 0; y < 10; ++y) EXPECT_EQ(img.GetPixelIndex(1, y), static_cast<unsigned>(y)) << y;
}

TEST_F(GifTest, FilesThatAreNotWholeGifs) {
  if (access(kConvert, X_OK) != 0) FAIL() << "needs " << kConvert << " (imagemagick)";
  ASSERT_TRUE(WriteFileBytes(Ruta("src.ppm"), Ppm(30, 20, 16, 2)));
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " " + Ruta("p.png")), 0);
  ASSERT_EQ(RunCommand(std::string(kConvert) + " " + Ruta("src.ppm") + " -colors 16 " + Ruta("bueno.gif")), 0);
  TDibIGformat img;
  DString error;
  EXPECT_FALSE(img.Lee_GIF(Interno("p.png").c_str(), error));
  // A file that opens but is no GIF has another message than a file that is not there, so callers
  // can tell the two apart.
  EXPECT_EQ(std::string(error.c_str()), "Error 2 opening gif " + Interno("p.png"));
  DString falta;
  EXPECT_FALSE(img.Lee_GIF(Interno("falta.gif").c_str(), falta));
  EXPECT_EQ(std::string(falta.c_str()), "Error opening gif:" + Interno("falta.gif"));
  std::string bueno = ReadFileBytes(Ruta("bueno.gif"));
  // Every cut that loses pixels is refused; the trailer and the terminator may go.
  size_t datos_fin = bueno.size() - 2;
  // Starts at 0, the empty file, and goes on in steps of 7. The last two bytes are the terminator
  // of the data blocks and the trailer, so any shorter cut reaches into what the pixels need.
  for (size_t n = 0; n < datos_fin; n += 7) {
    ASSERT_TRUE(WriteFileBytes(Ruta("corto.gif"), bueno.substr(0, n)));
    DString e;
    EXPECT_FALSE(img.Lee_GIF(Interno("corto.gif").c_str(), e)) << n;
  }
  ASSERT_TRUE(WriteFileBytes(Ruta("sin_fin.gif"), bueno.substr(0, bueno.size() - 1)));
  DString e;
  EXPECT_TRUE(img.Lee_GIF(Interno("sin_fin.gif").c_str(), e)) << e.c_str();
  // A minimum code size of 10 and an image of width 0.
  auto u8 = [&bueno](size_t i) { return static_cast<uint8_t>(bueno[i]); };
  // Header and screen descriptor take 13 bytes. Bit 7 of byte 10 announces a global table and its
  // low three bits give the size: 3 means 2 << 3 = 16 entries, 48 bytes, so the next block starts
  // at 61.
  size_t desc = 13 + ((u8(10) & 0x80) ? 3 * (2u << (u8(10) & 7)) : 0);
  // Steps over extensions: two bytes for introducer and label, then blocks led by their length
  // until a zero length. A graphics control block takes 2 + 5 + 1 = 8 bytes.
  while (u8(desc) == 0x21) {
    desc += 2;
    while (u8(desc) != 0) desc += 1 + u8(desc);
    ++desc;
  }
  ASSERT_EQ(u8(desc), 0x2C);
  // Without a local table, the byte after the 10-byte image descriptor is the minimum code size,
  // which is the one changed below.
  ASSERT_EQ(u8(desc + 9) & 0x80, 0);
  std::string c10 = bueno;
  c10[desc + 10] = 10;
  ASSERT_TRUE(WriteFileBytes(Ruta("c10.gif"), c10));
  EXPECT_FALSE(img.Lee_GIF(Interno("c10.gif").c_str(), e));
  std::string w0 = bueno;
  // Bytes 5 and 6 of the descriptor are the width and 7 and 8 the height, low byte first.
  w0[desc + 5] = 0;
  w0[desc + 6] = 0;
  ASSERT_TRUE(WriteFileBytes(Ruta("w0.gif"), w0));
  EXPECT_FALSE(img.Lee_GIF(Interno("w0.gif").c_str(), e));
  // A huge image in a small file is refused before anything is allocated.
  std::string enorme = bueno;
  // 65535 x 65535 is 4294836225 pixels, more than a signed 32-bit count can hold.
  enorme[desc + 5] = static_cast<char>(0xFF), enorme[desc + 6] = static_cast<char>(0xFF);
  enorme[desc + 7] = static_cast<char>(0xFF), enorme[desc + 8] = static_cast<char>(0xFF);
  ASSERT_TRUE(WriteFileBytes(Ruta("enorme.gif"), enorme));
  EXPECT_FALSE(img.Lee_GIF(Interno("enorme.gif").c_str(), e));
}

}  // namespace
