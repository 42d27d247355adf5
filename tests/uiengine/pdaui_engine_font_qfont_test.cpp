/*
 * Checks the QFONT renderer from file loading through size choice, layout and Arabic shaping down
 * to single pixels. Two kinds of font feed it: one made by the make_qfont tool from DejaVu Sans,
 * for realistic metrics, and small ones assembled byte by byte, whose glyph positions and damage
 * are known exactly. Drawing goes through an IDCdir with a 16-bit rasterizer over a plain vector,
 * which the tests then read back. Some tests point the global skin settings at a local record and
 * must reset it before that local dies. LayoutText edits its text in place, so each layout starts
 * from a fresh string.
 */
#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/wintypes.h"
#include "tests/support/test_env.h"

namespace {

std::string const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// DejaVu Sans at 12, 16 and 20 pixels, regular and bold from 0, Arabic and Presentation Forms-B.
std::string const& DejaVuQfont() {
  // The static initializer runs the tool once per process and later calls reuse the path. A
  // failure of the tool is therefore reported in the first test that asks, while later ones stop
  // at their Loaded check.
  static std::string const ruta = [] {
    std::string r = quorv_test::TempDir() + "/DejaVu.qfont";
    std::string orden = std::string(QUORV_BIN_DIR) + "/make_qfont " + kDejaVu + " " + r +
                        " 12,16,20 0:0,0:1,0x600:0,0xFE00:0,0xFE80:0";
    EXPECT_EQ(std::system(orden.c_str()), 0) << orden;
    return r;
  }();
  return ruta;
}

void Int32(std::string& o, int32_t v) {
  // Writes the low byte first, so 1024 becomes 00 04 00 00. The unsigned cast keeps the sign bit
  // from being smeared by the shift.
  for (int i = 0; i < 4; ++i) o += static_cast<char>(static_cast<uint32_t>(v) >> (8 * i));
}

// A one-height, one-range font written by hand: glyph 'A' is the six atlas bytes of `fila` in row 0,
// glyph 'B' lies partly outside the atlas. `unpacked` is what the header claims.
std::string FuenteManual(std::vector<uint8_t> const& fila, int32_t unpacked, bool cola = true) {
  // Four rows of 256 bytes, 1024 in all, filled with 255, which draws as nothing; lower bytes are
  // darker.
  std::vector<uint8_t> atlas(256 * 4, 255);
  for (size_t i = 0; i < fila.size(); ++i) atlas[i] = fila[i];
  std::string o = "QFONT";
  // With this zero the opening takes six bytes, which puts the height count at offset 6 and the
  // pixel height at offset 10. The damaged-file cases overwrite those offsets directly.
  o += '\0';
  Int32(o, 1);
  Int32(o, 10);
  Int32(o, 1);
  Int32(o, 0);
  o += '\0';
  for (int k = 0; k < 256; ++k) {
    int x = 0, y = 0, w = 0, h = 0, e = 0;
    if (k == 'A') {
      // The width is stored as the last column's offset, one less than the pixel count: six bytes
      // in fila give w = 5. Likewise h = 0 means a single row.
      w = static_cast<int>(fila.size()) - 1;
      e = 1;
    } else if (k == 'B') {
      // Columns 250 to 259 run past the last atlas column, 255.
      x = 250;
      w = 9;
      e = 1;
    }
    o += static_cast<char>(x);
    o += static_cast<char>(x >> 8);
    o += static_cast<char>(y);
    o += static_cast<char>(y >> 8);
    o += static_cast<char>(w);
    o += static_cast<char>(h);
    o += '\0';
    o += static_cast<char>(e);
  }
  uLongf n = compressBound(atlas.size());
  std::vector<uint8_t> z(n);
  // compress replaces the upper bound in n with the real packed length, so the length can be
  // written only after this call.
  compress(z.data(), &n, atlas.data(), atlas.size());
  Int32(o, static_cast<int32_t>(n));
  // Written as the caller claims, not as atlas.size(), so a test can make header and stream
  // disagree.
  Int32(o, unpacked);
  o.append(reinterpret_cast<char const*>(z.data()), n);
  if (cola) o += "QFONTEND";
  return o;
}

std::string Escribe(std::string const& nombre, std::string const& bytes) {
  std::string r = quorv_test::TempDir() + "/" + nombre;
  std::filesystem::create_directories(std::filesystem::path(r).parent_path());
  // The temporary stream is closed at the end of this statement, so the bytes are on disk before
  // the path is returned. An existing file is overwritten.
  std::ofstream(r, std::ios::binary) << bytes;
  return r;
}

TPDAUIEngineFontDesc Desc(int size) {
  TPDAUIEngineFontDesc d;
  d.name = "DejaVu";
  d.size = size;
  return d;
}

TEST(QfontLoading, TheToolsFileLoadsWithItsHeightsAndRanges) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  // The name equals the file name without its extension.
  EXPECT_EQ(std::string(f.name.c_str()), "DejaVu");
  // Fatal, because the lines below index into the list.
  ASSERT_EQ(f.Heights().Count(), 3);
  EXPECT_EQ(f.Heights()[0].pixelHeight, 12);
  EXPECT_EQ(f.Heights()[2].pixelHeight, 20);
  EXPECT_EQ(f.Heights()[1].ranges.Count(), 5);
  EXPECT_EQ(f.Heights()[1].ranges[1].style, 1);
}

TEST(QfontLoading, DamagedFilesLoadFalse) {
  std::string const buena = FuenteManual({0}, 1024);
  struct Caso {
    char const* que;
    std::string bytes;
  };
  std::string cuenta_enorme = buena;
  // Offsets 6 to 9 hold the height count; 01 00 00 00 becomes 7f 00 00 7f, which is over two
  // billion.
  cuenta_enorme[6] = '\x7f';
  cuenta_enorme[9] = '\x7f';
  Caso const casos[] = {
      {"short", buena.substr(0, buena.size() / 2)},
      {"no trailer", FuenteManual({0}, 1024, false)},
      {"wrong trailer", buena.substr(0, buena.size() - 1) + "X"},
      {"height count beyond the file", cuenta_enorme},
      {"unpacked size not rows of 256", FuenteManual({0}, 1000)},
      {"unpacked size above 4096 rows", FuenteManual({0}, 256 * 4097)},
      {"empty", ""},
      {"pixel height above 4096", [&] {
         // Bytes 01 10 at offset 10 read as 0x1001, or 4097, one above the limit.
         std::string b = buena;
         b[10] = '\x01';
         b[11] = '\x10';
         return b;
       }()},
      {"pixel height 0", [&] {
         // The height 10 has its other three bytes at zero already, so clearing this one gives 0.
         std::string b = buena;
         b[10] = '\0';
         return b;
       }()},
  };
  for (Caso const& c : casos) {
    std::string ruta = Escribe("damaged/x.qfont", c.bytes);
    TPDAUIEngineFontRendererQFONT f(ruta.c_str(), "");
    EXPECT_FALSE(f.Loaded()) << c.que;
    // A refused file must leave no partly read heights behind.
    EXPECT_EQ(f.Heights().Count(), 0) << c.que;
  }
  TPDAUIEngineFontRendererQFONT ausente((quorv_test::TempDir() + "/nowhere/x.qfont").c_str(), "");
  EXPECT_FALSE(ausente.Loaded());
}

TEST(QfontLoading, AFileOnlyInTheBaseFolderLoads) {
  // The file is written to the sibling folder "base" while the renderer is asked for the one in
  // "mine", which does not exist. The path field then names the file really loaded.
  Escribe("skins/base/Manual.qfont", FuenteManual({0}, 1024));
  std::string ruta = quorv_test::TempDir() + "/skins/mine/Manual.qfont";
  TPDAUIEngineFontRendererQFONT f(ruta.c_str(), "");
  EXPECT_TRUE(f.Loaded());
  EXPECT_NE(std::string(f.path.c_str()).find("base"), std::string::npos);
}

TEST(QfontSizes, AdjustAndFitAsTables) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  struct Caso {
    int pide, da;
  };
  // A size goes to the nearest height not above it, so 19 gives 16, and one below every height
  // takes the smallest, so 8 gives 12.
  for (Caso c : {Caso{15, 12}, Caso{16, 16}, Caso{25, 20}, Caso{8, 12}, Caso{12, 12}, Caso{19, 16}}) {
    TPDAUIEngineFontDesc d = Desc(c.pide);
    f.AdjustFontSize(d);
    EXPECT_EQ(d.size, c.da) << c.pide;
  }
  // Sizes not above the increments + 2 are not shown.
  TPDAUIEngineSkinSettings s;
  // The limit becomes 10 + 2 = 12, so size 12 is just not shown and measures as nothing.
  s.fontSizeIncrement = 10;
  g_PDAUIEngineSkinSettings = &s;
  TPDAUIEngineFontDesc d = Desc(12);
  f.AdjustFontSize(d);
  EXPECT_EQ(d.size, 12);
  TSizeIG m = f.MeasureText(d, "Hello", 0, 0);
  EXPECT_EQ(m.cx, 0);
  EXPECT_EQ(m.cy, 0);
  // Reset before s goes out of scope. The checks since it was set are non-fatal, so a failure
  // cannot skip this line.
  g_PDAUIEngineSkinSettings = nullptr;

  DString texto("Hello world");
  int w16 = f.MeasureText(Desc(16), texto, 0, 0).cx;
  int w20 = f.MeasureText(Desc(20), texto, 0, 0).cx;
  // Guarantees that a width of w16 + 1 lies strictly between the two heights, which the fitting
  // cases depend on.
  ASSERT_LT(w16 + 2, w20);
  // The search is not bound by the requested 14: it gives the largest height that fits, and the
  // smallest one when even that is too wide. In the last case the width would allow 20, but the
  // rectangle's height of 17 allows only 16.
  EXPECT_EQ(f.FitFontSize(Desc(14), texto, TRectIG(0, 0, w16 + 1, 40), 0), 16);
  EXPECT_EQ(f.FitFontSize(Desc(14), texto, TRectIG(0, 0, w20 + 1, 40), 0), 20);
  EXPECT_EQ(f.FitFontSize(Desc(14), texto, TRectIG(0, 0, 3, 40), 0), 12);
  EXPECT_EQ(f.FitFontSize(Desc(20), texto, TRectIG(0, 0, w20 + 5, 17), 0), 16);
}

std::string Ascii(DUString const& u) {
  std::string s;
  // Keeps the low byte of each unit, so it suits only texts known to be ASCII.
  for (char16_t const* p = u; *p != 0; ++p) s += static_cast<char>(*p);
  return s;
}

TEST(QfontLayout, TextsAsTheyComeOut) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  TPDAUIEngineFontRendererQFONT::Height* h16 = f.FindHeight(16);
  ASSERT_NE(h16, nullptr);
  TPDAUIEngineFontDesc d = Desc(16);
  auto Ancho = [&](char const* t) {
    DUString u(t);
    return f.LayoutText(h16, d, u, 0, 0, nullptr, -1).cx;
  };
  // Includes the trailing space. A limit of wHello + 3 therefore holds the first word and its
  // separator but not the second word.
  int const wHello = Ancho("Hello ");
  int const wWorld = Ancho("world");
  struct Caso {
    char const* texto;
    int W;
    int flags;
    int maxLines;
    char const* sale;
    std::vector<int> lineas;
    int alto;
  };
  // A break overwrites the separator with a newline, so the text keeps its length, yet the line's
  // width still counts the separator. Width 0 means no limit. A trailing newline adds a line of
  // width 0 but no height, a carriage return takes no width, and an empty text still measures one
  // line.
  Caso const casos[] = {
      {"Hello world", wHello + 3, DT_WORDBREAK, -1, "Hello\nworld", {wHello, wWorld}, 32},
      {"Hello-world", wHello + 3, DT_WORDBREAK, -1, "Hello\nworld", {Ancho("Hello-"), wWorld}, 32},
      {"Hello_world", wHello + 3, DT_WORDBREAK, -1, "Hello\nworld", {Ancho("Hello_"), wWorld}, 32},
      {"Hello world", 0, DT_WORDBREAK, -1, "Hello world", {Ancho("Hello world")}, 16},
      {"Hello\n", 0, DT_WORDBREAK, -1, "Hello\n", {Ancho("Hello"), 0}, 16},
      {"He\rllo", 0, 0, -1, "He\rllo", {Ancho("Hello")}, 16},
      {"", 100, DT_WORDBREAK, -1, "", {0}, 16},
  };
  for (Caso const& c : casos) {
    DUString u(c.texto);
    std::vector<int> lineas;
    TSizeIG s = f.LayoutText(h16, d, u, c.flags, c.W, &lineas, c.maxLines);
    EXPECT_EQ(Ascii(u), c.sale) << c.texto;
    EXPECT_EQ(lineas, c.lineas) << c.texto;
    EXPECT_EQ(s.cy, c.alto) << c.texto;
  }
}

TEST(QfontLayout, TheEllipsisStaysInsideTheText) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  TPDAUIEngineFontRendererQFONT::Height* h = f.FindHeight(16);
  TPDAUIEngineFontDesc d = Desc(16);
  // At 8 pixels hardly anything fits, which forces the dots to the edge of the buffer. They
  // replace characters in place, so the length must not change; texts under three characters have
  // no room for them and only the length is checked.
  for (char const* t : {"Wonderful things happen", "WWWWWWWW", "WW", "W"}) {
    DUString u(t);
    int n = u.strlen();
    f.LayoutText(h, d, u, DT_WORD_ELLIPSIS, 8, nullptr, -1);
    std::string s = Ascii(u);
    EXPECT_EQ(static_cast<int>(s.size()), n) << t;
    if (n >= 3) {
      EXPECT_NE(s.find("..."), std::string::npos) << t << " -> " << s;
    }
  }
  DUString u("Wonderful things happen");
  int n = u.strlen();
  TSizeIG s = f.LayoutText(h, d, u, DT_WORD_ELLIPSIS, 60, nullptr, -1);
  std::string r = Ascii(u);
  EXPECT_EQ(static_cast<int>(r.size()), n);
  size_t p = r.find("...");
  ASSERT_NE(p, std::string::npos) << r;
  EXPECT_EQ(r.substr(0, p), std::string("Wonderful things happen").substr(0, p));
  // After the dots only spaces may follow, filling the text up to its old length.
  EXPECT_EQ(r.find_first_not_of(' ', p + 3), std::string::npos) << r;
  EXPECT_LE(s.cx, 60);
}

TEST(QfontShaping, ArabicPresentationForms) {
  struct Caso {
    std::u16string entra, sale;
  };
  Caso const casos[] = {
      // beh alone; beh beh (initial, final); beh beh beh (initial, medial, final).
      {u"\u0628", u"\uFE8F"},
      {u"\u0628\u0628", u"\uFE91\uFE90"},
      {u"\u0628\u0628\u0628", u"\uFE91\uFE92\uFE90"},
      // alef does not join the next letter: beh alef beh.
      {u"\u0628\u0627\u0628", u"\uFE91\uFE8E\uFE8F"},
      // lam alef at the start of a word: the ligature, the rest in order, a space at the end.
      {u"\u0644\u0627\u0628", u"\uFEFB\uFE8F "},
      {u"a \u0644\u0627", u"a \uFEFB "},
  };
  for (Caso const& c : casos) {
    std::u16string t = c.entra;
    // Shaping works in place on a fixed number of characters, which is why a letter lost to a
    // ligature has to be made up with a space.
    TPDAUIEngineFontRendererQFONT::ShapeArabic(t.data(), static_cast<int>(t.size()));
    EXPECT_TRUE(t == c.sale);
  }
}

TEST(QfontDrawing, AtlasBytesGiveTheirIntensity) {
  // An atlas byte b stands for coverage 255 - b. Coverage up to 50 is dropped, below 100 it loses
  // 25, and from 100 it is kept: 205 gives 0, 204 gives 51 - 25 = 26, 180 gives 50 and 155 gives
  // 100.
  std::string ruta = Escribe("manual/Manual.qfont", FuenteManual({255, 205, 204, 180, 155, 0}, 1024));
  TPDAUIEngineFontRendererQFONT f(ruta.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  std::vector<uint16_t> px(40 * 20, 0xFFFF);
  TRasterizerZKV16s raster;
  raster.SetBuffer(40, 20, 565, px.data());
  IDCdir dc;
  dc.rasterizer = &raster;
  TPDAUIEngineFontDesc d;
  d.name = "Manual";
  d.size = 10;
  TRectIG r(0, 0, 40, 20);
  f.DrawText(dc, d, TColorIG(0, 0, 0), nullptr, "A", r, 0, -1);
  // The rasterizer is a local lent to the dc, so it is detached once drawing is done.
  dc.rasterizer = nullptr;
  // Black over white at intensity a leaves 255 - a.
  int const intensidad[6] = {0, 0, 26, 50, 100, 255};
  for (int c = 0; c < 6; ++c) {
    // The pen starts one pixel right of the rectangle, so glyph column c lands at c + 1.
    uint16_t v = px[static_cast<size_t>(c + 1)];
    // Six bits of green step by about 4 on the 0 to 255 scale. A value of 229 is stored as 57 and
    // reads back as 230, hence the tolerance.
    int verde = ((v >> 5) & 63) * 255 / 63;
    EXPECT_NEAR(verde, 255 - intensidad[c], 5) << c;
  }
}

// Where a six-pixel black glyph lands for each placement flag, in a 40 x 20 white buffer.
class QfontPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    ruta_ = Escribe("placement/Manual.qfont", FuenteManual({0, 0, 0, 0, 0, 0}, 1024));
    px_.assign(40 * 20, 0xFFFF);
    // The rasterizer keeps a raw pointer into px_, so tests repaint with std::fill and must not
    // resize the vector.
    raster_.SetBuffer(40, 20, 565, px_.data());
    dc_.rasterizer = &raster_;
    d_.name = "Manual";
    d_.size = 10;
  }
  // GoogleTest runs this even when a fatal check ends the test body early.
  void TearDown() override { dc_.rasterizer = nullptr; }
  // Matches pure black only; a partly covered, grey pixel does not count. Rows are 40 pixels
  // apart.
  bool Oscuro(int x, int y) const { return px_[static_cast<size_t>(y * 40 + x)] == 0; }
  // The first dark pixel in reading order, or (-1, -1).
  std::pair<int, int> Primero() const {
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (Oscuro(x, y)) return {x, y};
    return {-1, -1};
  }

  std::string ruta_;
  std::vector<uint16_t> px_;
  TRasterizerZKV16s raster_;
  IDCdir dc_;
  TPDAUIEngineFontDesc d_;
};

TEST_F(QfontPlacement, FlagsPlaceTheLine) {
  TPDAUIEngineFontRendererQFONT f(ruta_.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  struct Caso {
    int flags;
    int x, y;
  };
  // The line is 6 x 10 in a 30 x 20 rectangle and the pen adds one pixel: right is 30 - 6 + 1 =
  // 25, centre is 24 / 2 + 1 = 13, vertical centre is 10 / 2 = 5 and bottom is 20 - 10 = 10.
  Caso const casos[] = {
      {0, 1, 0},          {DT_RIGHT, 25, 0},     {DT_CENTER, 13, 0},
      {DT_VCENTER, 1, 5}, {DT_BOTTOM, 1, 10},    {DT_VCENTER | DT_WORDBREAK, 1, 5},
  };
  for (Caso const& c : casos) {
    std::fill(px_.begin(), px_.end(), 0xFFFF);
    TRectIG r(0, 0, 30, 20);
    f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A", r, c.flags, -1);
    EXPECT_EQ(Primero(), std::make_pair(c.x, c.y)) << c.flags;
    // Together these two checks fix the drawn width at exactly six pixels.
    EXPECT_TRUE(Oscuro(c.x + 5, c.y)) << c.flags;
    EXPECT_FALSE(Oscuro(c.x + 6, c.y)) << c.flags;
  }
  std::fill(px_.begin(), px_.end(), 0xFFFF);
  TRectIG r(2, 3, 30, 20);
  // DT_CALCRECT draws nothing and shrinks the rectangle to the text, keeping its top left corner:
  // two glyphs of 6 give a width of 12.
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "AA", r, DT_CALCRECT, -1);
  EXPECT_EQ(Primero(), std::make_pair(-1, -1));
  EXPECT_EQ(r, TRectIG(2, 3, 2 + 12, 3 + 10));
}

TEST_F(QfontPlacement, BackgroundMissingGlyphsAndTheBottomLimit) {
  TPDAUIEngineFontRendererQFONT f(ruta_.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  TColorIG fondo(0, 0, 255);
  TRectIG r(0, 0, 30, 20);
  // 'B' lies outside its atlas: a box of size/2 by size with both diagonals.
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), &fondo, "B", r, 0, -1);
  // Column 28 is inside the rectangle and takes the background; column 35 is beyond its right edge
  // and stays white.
  EXPECT_EQ(px_[static_cast<size_t>(15 * 40 + 28)], fondo.Col16bits_565());
  EXPECT_EQ(px_[static_cast<size_t>(15 * 40 + 35)], 0xFFFF);
  // Size 10 gives a box 5 wide and 10 high with both end lines included, so its corners are at
  // columns 1 and 6, rows 0 and 10.
  for (auto [x, y] : {std::pair{1, 0}, std::pair{6, 0}, std::pair{1, 10}, std::pair{6, 10}}) {
    EXPECT_TRUE(Oscuro(x, y)) << x << "," << y;
  }
  bool cruce = false;
  // Looks for a diagonal in the middle row at any inner column, so the exact crossing pixel is
  // left open.
  for (int x = 2; x <= 5; ++x) cruce = cruce || Oscuro(x, 5);
  EXPECT_TRUE(cruce);
  // A line whose top is within 3 pixels of the bottom is not drawn.
  std::fill(px_.begin(), px_.end(), 0xFFFF);
  // The line's top, 0, is already past 2 - 3 = -1.
  TRectIG bajo(0, 0, 30, 2);
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A", bajo, 0, -1);
  EXPECT_EQ(Primero(), std::make_pair(-1, -1));
  // The outline of light text is black, one pixel around the glyph.
  std::fill(px_.begin(), px_.end(), 0x8410);
  d_.bordered = true;
  // Starts at row 5 so that the outline has a row above the glyph. The mid-grey buffer lets both
  // the white glyph and the black outline stand out.
  TRectIG r2(0, 5, 30, 20);
  f.DrawText(dc_, d_, TColorIG(255, 255, 255), nullptr, "A", r2, 0, -1);
  EXPECT_GT(px_[static_cast<size_t>(5 * 40 + 1)], 0xE000);
  EXPECT_EQ(px_[static_cast<size_t>(4 * 40 + 1)], 0x0000);
  EXPECT_EQ(px_[static_cast<size_t>(6 * 40 + 1)], 0x0000);
  EXPECT_EQ(px_[static_cast<size_t>(5 * 40 + 0)], 0x0000);
  EXPECT_EQ(px_[static_cast<size_t>(8 * 40 + 1)], 0x8410);
}

TEST_F(QfontPlacement, AnAtlasOfTheWrongSizeDrawsBoxesMeasuredByTheRecords) {
  // The header claims 8 rows; the stream unpacks to 4.
  std::string ruta = Escribe("wrongsize/Manual.qfont", FuenteManual({0, 0, 0, 0, 0, 0}, 2048));
  TPDAUIEngineFontRendererQFONT f(ruta.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  // Measuring uses the glyph records, 6 pixels for each 'A', and does not need the atlas.
  EXPECT_EQ(f.MeasureText(d_, "AA", 0, 0).cx, 12);
  TRectIG r(0, 0, 30, 20);
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A", r, 0, -1);
  // A box of size/2 x size with its diagonals, not the six-pixel glyph.
  EXPECT_TRUE(Oscuro(1, 10));
  EXPECT_TRUE(Oscuro(6, 10));
  EXPECT_FALSE(Oscuro(3, 0) && Oscuro(7, 0));
}

TEST(QfontRightToLeft, LinesComeOutInReverseOrder) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  TPDAUIEngineSkinSettings s;
  s.rightToLeft = true;
  g_PDAUIEngineSkinSettings = &s;
  TPDAUIEngineFontDesc d = Desc(16);
  DUString u("abc\nxyz");
  std::vector<int> lineas;
  f.LayoutText(f.FindHeight(16), d, u, DT_WORDBREAK, 0, &lineas, -1);
  // Cleared before the fatal checks below, which could return early and leave the global pointing
  // at a dead local.
  g_PDAUIEngineSkinSettings = nullptr;
  std::string t = Ascii(u);
  ASSERT_EQ(t.size(), 7u);
  // The second line comes first; each Latin run keeps its own reading order.
  EXPECT_EQ(t.substr(0, 3), "xyz") << t;
  // The newline stays at index 3 between the swapped lines, so the other line starts at 4.
  EXPECT_EQ(t.substr(4), "abc") << t;
  ASSERT_EQ(lineas.size(), 2u);
}

TEST_F(QfontPlacement, TurnedTextRunsDownFromTheTurnedRectangle) {
  TPDAUIEngineFontRendererQFONT f(ruta_.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  d_.orientation = 90;
  TRectIG r(0, 0, 30, 20);
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A", r, 0, -1);
  // Turned about its centre (15, 10): the six glyph columns become rows 1 ... 6 of column 30.
  for (int y = 1; y <= 6; ++y) EXPECT_TRUE(Oscuro(30, y)) << y;
  EXPECT_FALSE(Oscuro(30, 0));
  EXPECT_FALSE(Oscuro(30, 7));
  // Two glyphs measure 12 x 10 upright; turned by 90, width and height change places.
  EXPECT_EQ(f.MeasureText(d_, "AA", 0, 0).cx, 10);
  EXPECT_EQ(f.MeasureText(d_, "AA", 0, 0).cy, 12);
  d_.orientation = 45;
  std::fill(px_.begin(), px_.end(), 0xFFFF);
  // An orientation of 45 draws nothing at all.
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A", r, 0, -1);
  EXPECT_EQ(Primero(), std::make_pair(-1, -1));
}

TEST_F(QfontPlacement, CharactersWithoutRangeAddHalfTheSizeUpToTheCap) {
  TPDAUIEngineFontRendererQFONT f(ruta_.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  // The font has regular glyphs only.
  d_.bold = true;
  struct Caso {
    int n, W, ancho;
  };
  // Without a bold range each character adds 10 / 2 = 5, so four give 20. A width of 12 caps that
  // at 12, and with no width 300 characters would reach 1500 but stop at 1024.
  for (Caso c : {Caso{4, 0, 20}, Caso{4, 12, 12}, Caso{300, 0, 1024}}) {
    DUString u(std::string(static_cast<size_t>(c.n), 'A').c_str());
    EXPECT_EQ(f.LayoutText(f.FindHeight(10), d_, u, 0, c.W, nullptr, -1).cx, c.ancho) << c.n << " " << c.W;
  }
}

TEST(QfontLayout, PaddingBeforeTheEllipsisCutsEarlier) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  TPDAUIEngineFontDesc d = Desc(16);
  auto Corte = [&](int relleno) {
    // Changes the captured description, so each call sets the padding anew; the returned index
    // tells how many characters survive before the dots.
    d.paddingEllipsis = static_cast<int16_t>(relleno);
    DUString u("Wonderful things happen");
    f.LayoutText(f.FindHeight(16), d, u, DT_WORD_ELLIPSIS, 80, nullptr, -1);
    return Ascii(u).find("...");
  };
  size_t sin = Corte(0);
  size_t con = Corte(20);
  ASSERT_NE(sin, std::string::npos);
  ASSERT_NE(con, std::string::npos);
  EXPECT_LT(con, sin);
}

// The glyph drawn from the tool's atlas is FreeType's own coverage through the intensity rule, at the
// pen position: the first character's cell starts one pixel right of the rectangle's left.
TEST(QfontDrawing, GlyphsAreFreeTypesCoverageAtThePen) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  FT_Library lib = nullptr;
  FT_Face cara = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  ASSERT_EQ(FT_New_Face(lib, kDejaVu.c_str(), 0, &cara), 0);
  FT_Set_Pixel_Sizes(cara, 0, 16);
  // FreeType gives the ascender in 64ths of a pixel; adding 32 before the shift rounds to the
  // nearest pixel, so 928 (14.5) becomes 15.
  int const base = static_cast<int>((cara->size->metrics.ascender + 32) >> 6);
  for (char c : {'H', 'g', 'e'}) {
    std::vector<uint16_t> px(40 * 24, 0xFFFF);
    TRasterizerZKV16s raster;
    raster.SetBuffer(40, 24, 565, px.data());
    IDCdir dc;
    dc.rasterizer = &raster;
    TRectIG r(0, 0, 40, 24);
    char const t[2] = {c, 0};
    f.DrawText(dc, Desc(16), TColorIG(0, 0, 0), nullptr, t, r, 0, -1);
    dc.rasterizer = nullptr;
    ASSERT_EQ(FT_Load_Char(cara, static_cast<FT_ULong>(c), FT_LOAD_DEFAULT), 0);
    ASSERT_EQ(FT_Render_Glyph(cara->glyph, FT_RENDER_MODE_NORMAL), 0);
    // Refers to the face's glyph slot, which the next FT_Load_Char overwrites, so it is used only
    // within this pass.
    FT_Bitmap const& bm = cara->glyph->bitmap;
    std::vector<int> esperado(40 * 24, 255);
    // A negative left bearing counts as 0, so the glyph never starts left of the pen.
    int const x0 = 1 + std::max(0, cara->glyph->bitmap_left);
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        // Rows are stepped by pitch, since FreeType may pad them beyond the width.
        int cob = bm.buffer[static_cast<int>(y) * bm.pitch + static_cast<int>(x)];
        int intensidad = cob <= 50 ? 0 : cob < 100 ? cob - 25 : cob;
        int sy = base - cara->glyph->bitmap_top + static_cast<int>(y);
        // Fatal, because a negative row would index before the start of esperado.
        ASSERT_GE(sy, 0);
        esperado[static_cast<size_t>(sy * 40 + x0 + static_cast<int>(x))] = 255 - intensidad;
      }
    int malos = 0;
    // Stops after five bad pixels, so a shifted glyph does not flood the report.
    for (int i = 0; i < 40 * 24 && malos < 5; ++i) {
      int verde = ((px[static_cast<size_t>(i)] >> 5) & 63) * 255 / 63;
      if (std::abs(verde - esperado[static_cast<size_t>(i)]) > 6) {
        ADD_FAILURE() << c << " at " << i % 40 << "," << i / 40 << ": " << verde << " want "
                      << esperado[static_cast<size_t>(i)];
        ++malos;
      }
    }
  }
  // The face goes first, since FT_Done_FreeType also destroys the faces still open in the library.
  FT_Done_Face(cara);
  FT_Done_FreeType(lib);
}

// A right-to-left skin draws a size at FindHeight(size + "fontSizeIncrementRTL"); measuring and
// fitting take that height too, so a measured or fitted text is not cut when drawn.
TEST(QfontRightToLeft, MeasuringAndFittingUseTheDrawnHeight) {
  TPDAUIEngineFontRendererQFONT f(DejaVuQfont().c_str(), "");
  ASSERT_TRUE(f.Loaded());
  DString texto("Hello world");
  int w16 = f.MeasureText(Desc(16), texto, 0, 0).cx;
  int w20 = f.MeasureText(Desc(20), texto, 0, 0).cx;
  TPDAUIEngineSkinSettings s;
  s.rightToLeft = true;
  s.fontSizeIncrementRightToLeft = 4;
  g_PDAUIEngineSkinSettings = &s;
  EXPECT_EQ(f.MeasureText(Desc(16), texto, 0, 0).cx, w20);
  EXPECT_EQ(f.MeasureText(Desc(16), texto, 0, 0).cy, 20);
  // Size 12 is drawn at 12 + 4 = 16, which fits; size 16 would be drawn at 20 and is too wide.
  // With the wider rectangle even size 20 fits, as its 24 falls back to the largest height, 20.
  EXPECT_EQ(f.FitFontSize(Desc(14), texto, TRectIG(0, 0, w16 + 1, 40), 0), 12);
  EXPECT_EQ(f.FitFontSize(Desc(14), texto, TRectIG(0, 0, w20 + 1, 40), 0), 20);
  g_PDAUIEngineSkinSettings = nullptr;
}

TEST_F(QfontPlacement, LinesAreCentredByTheirCountAndStopPastTheRight) {
  TPDAUIEngineFontRendererQFONT f(ruta_.c_str(), "");
  ASSERT_TRUE(f.Loaded());
  struct Caso {
    int maxLines;
    int primera;  // row of the first line
    bool segunda;
  };
  // With no limit two lines fill the 20 rows and start at 0. A limit of 1 centres a single line at
  // (20 - 10) / 2 = 5 and leaves the second undrawn.
  for (Caso c : {Caso{-1, 0, true}, Caso{1, 5, false}}) {
    std::fill(px_.begin(), px_.end(), 0xFFFF);
    TRectIG r(0, 0, 30, 20);
    f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "A\nA", r, DT_VCENTER | DT_WORDBREAK, c.maxLines);
    EXPECT_EQ(Primero(), std::make_pair(1, c.primera)) << c.maxLines;
    EXPECT_EQ(Oscuro(1, c.primera + 10), c.segunda) << c.maxLines;
  }
  // The pen at x 13 is right of the rectangle's right edge 8: that character is skipped.
  std::fill(px_.begin(), px_.end(), 0xFFFF);
  TRectIG r(0, 0, 8, 20);
  f.DrawText(dc_, d_, TColorIG(0, 0, 0), nullptr, "AAA", r, 0, -1);
  // The second glyph starts at 7, inside the edge, and is drawn whole up to column 12: the right
  // edge stops characters, not pixels.
  EXPECT_TRUE(Oscuro(12, 0));
  EXPECT_FALSE(Oscuro(13, 0));
}

}  // namespace
