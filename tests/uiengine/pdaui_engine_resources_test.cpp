/*
 * Checks how skin text files, compiled pages and images are found, cut, cached and mirrored, and
 * how margin and padding records are stored. Nearly all the tests share a fixture that makes a
 * fresh skin folder and points a headless engine at it; a test writes files there, sets the
 * engine's skin settings and asks a TPDAUIEngineResources built on that engine. Which file was
 * chosen is read from its content: text files hold their own name, images have a telling colour.
 * Pixel work is compared with what ImageMagick makes of the same picture. The last test needs no
 * skin files and takes records through a file at several skin scales.
 */
#include "app/uiengine/pdaui_engine_resources.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "engine/base/archivo_multiple.h"
#include "engine/base/fichero_zkv.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "platform/file_system.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/image_peers.h"
#include "tests/support/image_plugins.h"
#include "tests/support/skin_folder.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HavePeer;
using quorv_test::RunCommand;
using quorv_test::SkinFolder;

// Gives a standard string, so that EXPECT_EQ compares and prints the characters.
std::string S(DString const& d) { return d.c_str(); }

// The colour of a pixel counted from the top row.
TColorIG Pixel(TDibIG const& dib, int x, int y) {
  // A positive height means that rows are stored bottom-up. With height 16, row 0 from the top is
  // stored row 15; with height -16 it is stored row 0.
  return dib.GetPixel(x, dib.Height() > 0 ? dib.AHeight() - 1 - y : y);
}

// 0xRRGGBB.
uint32_t Rgb(TColorIG c) { return static_cast<uint32_t>(c.Red() << 16 | c.Green() << 8 | c.Blue()); }

// Skins of "city" (folder), its default skin "default" and the base skin, images made by ImageMagick.
class SkinResources : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }

  // If the first check fails, gtest skips the test body but still runs TearDown, with skins_ still
  // null.
  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
    skins_ = std::make_unique<SkinFolder>("resources" + std::to_string(++counter_));
    engine_.skinsFolder = skins_->Internal().c_str();
    engine_.skinSettings.skinName = "city";
    engine_.skinSettings.defaultSkinName = "default";
    // FramesCutFromStrips expects this pure green in the columns of a frame that lie beyond its
    // strip.
    engine_.skinSettings.transparentColor = TColorIG(0, 255, 0);
  }

  // Undoes the process-wide state of SetUp in reverse order, so that it does not carry over to the
  // next test.
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }

  // An image file written by ImageMagick from its options.
  void Convert(std::string const& options, std::string const& relative) {
    // A failed ASSERT returns from this helper only. The calling test goes on without the file and
    // fails again at its own checks.
    ASSERT_TRUE(HavePeer("convert"));
    // ImageMagick does not create missing folders for its output.
    std::filesystem::create_directories(std::filesystem::path(skins_->Path(relative)).parent_path());
    // The options go into the command line as they are, so a caller must quote what a shell would
    // interpret, such as the parentheses of rand().
    ASSERT_EQ(RunCommand("convert " + options + " '" + skins_->Path(relative) + "'"), 0) << options;
  }
  void Colour(char const* colour, std::string const& relative) {
    // Colour type 2 forces plain RGB; left to itself, ImageMagick may store a one-colour picture
    // with a palette or as grey.
    Convert(std::string("-size 4x4 xc:'") + colour + "' -define png:color-type=2", relative);
  }

  // Static because gtest builds a new fixture object for each test: a plain member would restart
  // at 0 and give every test the same folder name.
  static int counter_;
  quorv_test::HeadlessEngine engine_;
  std::unique_ptr<SkinFolder> skins_;
  DString error_;
};
int SkinResources::counter_ = 0;

// The skin is searched before the default skin and that before the base skin, and within each the
// landscape file comes before the plain one. When the skin is the default skin itself, its two
// candidates are tried once, leaving four.
TEST_F(SkinResources, TextFilesThroughTheSixCandidates) {
  std::vector<std::string> const landscape = {"city/pageLandscape.xml",    "city/page.xml",
                                              "default/pageLandscape.xml", "default/page.xml",
                                              "base/pageLandscape.xml",    "base/page.xml"};
  struct Case {
    char const* what;
    char const* skin;
    bool landscape;
    std::vector<std::string> order;
  };
  std::vector<Case> const cases = {
      {"landscape", "city", true, landscape},
      {"portrait", "city", false, {"city/page.xml", "default/page.xml", "base/page.xml"}},
      {"the default skin itself", "default", true,
       {"default/pageLandscape.xml", "default/page.xml", "base/pageLandscape.xml", "base/page.xml"}},
  };
  for (Case const& c : cases) {
    // All six files are written in every case, so those missing from the expected order lie there
    // as decoys. In portrait the landscape files are present throughout and must not be read.
    for (std::string const& f : landscape) skins_->File(f, "<" + f + "/>");
    engine_.skinSettings.skinName = c.skin;
    engine_.skinSettings.landscape = c.landscape;
    TPDAUIEngineResources r(&engine_);
    // Each file removed shows the next one.
    for (std::string const& f : c.order) {
      DString error;
      EXPECT_EQ(S(r.ReadSkinTextFile("page.xml", error)), "<" + f + "/>") << c.what;
      EXPECT_TRUE(error.IsEmpty()) << c.what;
      skins_->Remove(f);
    }
    // With the expected files used up, the answer is an empty text and an error message, even
    // though the decoys are still on disk.
    DString error;
    EXPECT_EQ(S(r.ReadSkinTextFile("page.xml", error)), "") << c.what;
    EXPECT_FALSE(error.IsEmpty()) << c.what;
    for (std::string const& f : landscape) skins_->Remove(f);
  }
}

TEST_F(SkinResources, TextFilesByAbsoluteNameAndFromArchives) {
  TPDAUIEngineResources r(&engine_);
  skins_->File("elsewhere/template.xml", "<absolute/>");
  DString error;
  EXPECT_EQ(S(r.ReadSkinTextFile(skins_->InternalPath("elsewhere/template.xml").c_str(), error)), "<absolute/>");
  // An absolute name is no name inside a skin: nothing else is tried.
  skins_->File("city/" + skins_->InternalPath("x.xml"), "<inside/>");
  EXPECT_EQ(S(r.ReadSkinTextFile(skins_->InternalPath("x.xml").c_str(), error)), "");

  // The archive is made as "packed" but named "packed.qskin" in the settings. Its members then
  // stand in for the files of a skin folder, with the same preference for landscape.
  skins_->Archive("packed", {{"page.xml", "<member/>"}, {"pageLandscape.xml", "<memberLandscape/>"}});
  skins_->File("base/other.xml", "<base/>");
  engine_.skinSettings.skinName = "packed.qskin";
  EXPECT_EQ(S(r.ReadSkinTextFile("page.xml", error)), "<member/>");
  engine_.skinSettings.landscape = true;
  EXPECT_EQ(S(r.ReadSkinTextFile("page.xml", error)), "<memberLandscape/>");
  // Neither the archive nor the default skin has this file, so the search leaves the archive and
  // goes on to the base skin's folder.
  EXPECT_EQ(S(r.ReadSkinTextFile("other.xml", error)), "<base/>");
}

// The theme's suffix comes before the orientation's, as in mainNightLandscape. Unlike text files,
// compiled pages are not taken from the base skin, and a missing theme variant is not replaced by
// the day page. The skin's plain page is preferred to the default skin's landscape one.
TEST_F(SkinResources, CompiledPagesByThemeAndOrientation) {
  struct Case {
    char const* what;
    int mode;
    bool landscape;
    std::vector<std::string> files;
    char const* opened;  // empty: none
  };
  std::vector<Case> const cases = {
      {"day", 0, false, {"city/main.qpage", "default/main.qpage"}, "city/main.qpage"},
      {"day from the default skin", 0, false, {"default/main.qpage", "base/main.qpage"}, "default/main.qpage"},
      {"never the base skin", 0, false, {"base/main.qpage"}, ""},
      {"night", 1, false, {"city/main.qpage", "city/mainNight.qpage"}, "city/mainNight.qpage"},
      {"night never falls back to day", 1, false, {"city/main.qpage", "default/main.qpage"}, ""},
      {"night from the default skin", 1, false, {"city/main.qpage", "default/mainNight.qpage"},
       "default/mainNight.qpage"},
      {"off road", 2, false, {"city/mainNight.qpage", "city/mainOffRoad.qpage"}, "city/mainOffRoad.qpage"},
      {"off road night", 3, false, {"city/mainOffRoad.qpage", "city/mainOffRoadNight.qpage"},
       "city/mainOffRoadNight.qpage"},
      {"landscape first", 0, true, {"city/main.qpage", "city/mainLandscape.qpage"}, "city/mainLandscape.qpage"},
      {"landscape then plain", 0, true, {"city/main.qpage", "default/mainLandscape.qpage"}, "city/main.qpage"},
      {"landscape of the default skin", 0, true, {"default/main.qpage", "default/mainLandscape.qpage"},
       "default/mainLandscape.qpage"},
      {"night landscape", 1, true, {"city/mainNight.qpage", "city/mainNightLandscape.qpage"},
       "city/mainNightLandscape.qpage"},
  };
  for (Case const& c : cases) {
    // A folder of its own for each case, since a file left from an earlier case could satisfy a
    // later search.
    SkinFolder folder("pages" + std::to_string(++counter_));
    for (std::string const& f : c.files) folder.File(f, f);
    engine_.skinsFolder = folder.Internal().c_str();
    engine_.skinSettings.themeMode = c.mode;
    engine_.skinSettings.landscape = c.landscape;
    TPDAUIEngineResources r(&engine_);
    DString error;
    // The caller owns the opened file; the unique_ptr closes that duty on every way out of the
    // iteration.
    std::unique_ptr<TFicheroZKV> f(r.OpenCompiledPage("main", error));
    if (std::string(c.opened).empty()) {
      EXPECT_EQ(f, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(f, nullptr) << c.what;
    // Both bits must be set; other mode bits are ignored.
    EXPECT_EQ(f->GetModo() & (FZKV_READ | FZKV_BINARY), FZKV_READ | FZKV_BINARY) << c.what;
    std::string bytes(static_cast<size_t>(f->FileSize64()), '\0');
    ASSERT_TRUE(f->LeeBytes(&bytes[0], static_cast<int>(bytes.size())));
    // Each file holds its own relative name, so this shows which one was opened and also that
    // reading starts at its first byte.
    EXPECT_EQ(bytes, c.opened) << c.what;
  }
}

// The order differs from that of compiled pages: in landscape, the default skin's landscape image
// is preferred to the skin's own plain one, as "mark" shows with 0xFF00FF rather than 0xFFFF00.
TEST_F(SkinResources, ImagesWithTheirNightLandscapeAndDefaultFallbacks) {
  Colour("#ff0000", "city/icon.png");
  Colour("#0000ff", "city/litNight.png");
  Colour("#ff0000", "city/lit.png");
  Colour("#ffff00", "city/logo.png");
  Colour("#00ffff", "city/logoLandscape.png");
  Colour("#ffff00", "city/mark.png");
  Colour("#ff00ff", "default/markLandscape.png");
  Colour("#808080", "default/only.png");
  Colour("#ffffff", "elsewhere/absolute.png");
  struct Case {
    char const* what;
    char const* name;
    bool avoidNight;
    bool landscape;
    uint32_t colour;  // 0xRRGGBB, or 1 for no image
  };
  std::vector<Case> const cases = {
      {"plain", "icon", false, false, 0xFF0000},
      {"with its extension", "icon.png", false, false, 0xFF0000},
      {"night file missing", "iconNight", false, false, 0xFF0000},
      {"night file avoided", "litNight", true, false, 0xFF0000},
      {"night file", "litNight", false, false, 0x0000FF},
      {"landscape in the skin", "logo", false, true, 0x00FFFF},
      {"landscape in the default skin", "mark", false, true, 0xFF00FF},
      {"portrait", "mark", false, false, 0xFFFF00},
      {"the default skin's image", "only", false, false, 0x808080},
      {"missing", "none", false, false, 1},
      {"empty name", "", false, false, 1},
  };
  for (Case const& c : cases) {
    engine_.skinSettings.avoidNightColors = c.avoidNight;
    engine_.skinSettings.landscape = c.landscape;
    // A new object for each case starts with an empty cache. Entries go by the name asked for,
    // without the orientation, so with a shared object the landscape "mark" could answer the
    // portrait case.
    TPDAUIEngineResources r(&engine_);
    TDibIG* image = r.GetImage(c.name);
    if (c.colour == 1) {
      EXPECT_EQ(image, nullptr) << c.what;
      // A failed search leaves no entry behind.
      EXPECT_EQ(r.cache.Count(), 0) << c.what;
      continue;
    }
    ASSERT_NE(image, nullptr) << c.what;
    EXPECT_EQ(Rgb(Pixel(*image, 1, 1)), c.colour) << c.what;
    // Asked again, the same image under the name asked for.
    EXPECT_EQ(r.GetImage(c.name), image) << c.what;
    ASSERT_EQ(r.cache.Count(), 1) << c.what;
    // The key is the requested name, not the file's: "iconNight" is cached as such although its
    // pixels come from icon.png.
    EXPECT_EQ(S(r.cache[0].name), c.name) << c.what;
  }
  TPDAUIEngineResources r(&engine_);
  TDibIG* absolute = r.GetImage(skins_->InternalPath("elsewhere/absolute.png").c_str());
  ASSERT_NE(absolute, nullptr);
  EXPECT_EQ(Rgb(Pixel(*absolute, 0, 0)), 0xFFFFFFu);
  // The default skin's image from its archive.
  Colour("#102030", "packed/inner.png");
  // The packed folder only supplies the bytes here; it is neither the skin nor the default skin,
  // so the image can be found through the archive alone.
  skins_->Archive("default", {{"inner.png", quorv_test::ReadFileBytes(skins_->Path("packed/inner.png"))}});
  // Changed after r was built: the next search reads the engine's current settings.
  engine_.skinSettings.defaultSkinName = "default.qskin";
  TDibIG* inner = r.GetImage("inner");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(Rgb(Pixel(*inner, 0, 0)), 0x102030u);
}

// A frame against ImageMagick's crop of the strip, at the strip's own depth.
void SameAsCrop(TDibIG const& frame, quorv_test::Imagen const& crop, int columns, std::string const& what) {
  ASSERT_EQ(crop.alto, frame.AHeight()) << what;
  // Only the given columns are compared, as a frame may be wider than the crop. The crop's rows
  // run from the top and its bytes are in blue, green, red order, hence p[2] as red.
  for (int y = 0; y < crop.alto; ++y) {
    for (int x = 0; x < columns; ++x) {
      uint8_t const* p = &crop.pixeles[(static_cast<size_t>(y) * crop.ancho + x) * crop.bytes];
      TColorIG const c = Pixel(frame, x, y);
      ASSERT_EQ(Rgb(c), static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0]))
          << what << " " << x << "," << y;
    }
  }
}

TEST_F(SkinResources, FramesCutFromStrips) {
  // Random noise makes the four 16-pixel frames differ, so a cut at a wrong offset shows up.
  Convert("-size 64x16 xc:gray +noise Random -define png:color-type=2", "city/arrows.png");
  TPDAUIEngineResources r(&engine_);
  // The brackets hold index, width and height. The cut starts at index times width, here 2 * 16 =
  // 32, which is the +32 of the crop below.
  TDibIG* frame = r.GetImage("arrows[2,16,16]");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Width(), 16);
  EXPECT_EQ(frame->AHeight(), 16);
  TDibIG* strip = r.GetImage("arrows");
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(frame->Bits_Per_Pixel(), strip->Bits_Per_Pixel());
  // The frame keeps the strip's row order.
  EXPECT_EQ(frame->Height() < 0, strip->Height() < 0);
  // Asking for the frame had already loaded and cached the strip, ahead of the frame, so the
  // request for "arrows" added nothing.
  ASSERT_EQ(r.cache.Count(), 2);
  EXPECT_EQ(S(r.cache[0].name), "arrows");
  EXPECT_EQ(S(r.cache[1].name), "arrows_2");
  EXPECT_EQ(r.GetImage("arrows[2,16,16]"), frame);
  EXPECT_EQ(r.GetImageFrame("arrows", 2, 16, 16), frame);

  std::string const crop = skins_->Path("crop.png");
  ASSERT_EQ(RunCommand("convert '" + skins_->Path("city/arrows.png") + "' -crop 16x16+32+0 +repage '" + crop + "'"), 0);
  SameAsCrop(*frame, quorv_test::Png_Peer(crop), 16, "frame 2");

  // A frame passing the strip's right edge: the part inside, the skin's transparent colour beyond.
  TDibIG* partial = r.GetImage("arrows[1,40,8]");
  ASSERT_NE(partial, nullptr);
  // Frame 1 of width 40 starts at column 40 of 64, so 24 columns come from the strip and columns
  // 24 to 39 are filled.
  ASSERT_EQ(RunCommand("convert '" + skins_->Path("city/arrows.png") + "' -crop 24x8+40+0 +repage '" + crop + "'"), 0);
  SameAsCrop(*partial, quorv_test::Png_Peer(crop), 24, "partial");
  for (int y = 0; y < 8; ++y) {
    for (int x = 24; x < 40; ++x) EXPECT_EQ(Rgb(Pixel(*partial, x, y)), 0x00FF00u) << x << "," << y;
  }

  // Both row orders, with a frame lower than the strip (frames are cached by strip and index only, so
  // another index): the frame holds the strip's top rows. The packed bitmap keeps the bottom-up order
  // it is saved with (and its 5-6-5 pixels).
  TDibIGformat bottomUp;
  ASSERT_TRUE(bottomUp.Asigna(*strip));
  // Works on a copy, so the cached strip keeps its own row order.
  bottomUp.SetYDirection(true, 0);
  ASSERT_GT(bottomUp.Height(), 0);
  ASSERT_TRUE(bottomUp.Guarda_QBMP(skins_->InternalPath("city/upward.qbmp").c_str(), error_));
  // Frame 3 starts at 3 * 16 = 48. In a bottom-up strip of 16 rows the top 8 are stored rows 8 to
  // 15, so a cut from stored row 0 would give the lower half.
  ASSERT_EQ(RunCommand("convert '" + skins_->Path("city/arrows.png") + "' -crop 16x8+48+0 +repage '" + crop + "'"), 0);
  quorv_test::Imagen const low = quorv_test::Png_Peer(crop);
  for (char const* name : {"arrows[3,16,8]", "upward.qbmp[3,16,8]"}) {
    TDibIG* f = r.GetImage(name);
    ASSERT_NE(f, nullptr) << name;
    TDibIG* source = r.GetImage(std::string(name).substr(0, std::string(name).find('[')).c_str());
    ASSERT_NE(source, nullptr) << name;
    EXPECT_EQ(f->Height() < 0, source->Height() < 0) << name;
    EXPECT_EQ(f->AHeight(), 8) << name;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 16; ++x) {
        uint8_t const* p = &low.pixeles[(static_cast<size_t>(y) * low.ancho + x) * low.bytes];
        // Compared at 5-6-5 because the packed bitmap no longer has the low colour bits; the other
        // frame is held to the same precision so that one loop serves both.
        ASSERT_EQ(Pixel(*f, x, y).Col16bits_565(), TColorIG(p[2], p[1], p[0]).Col16bits_565())
            << name << " " << x << "," << y;
      }
    }
  }
  // The loop only compares the signs of two heights; this makes sure that a bottom-up strip was
  // really among them.
  EXPECT_GT(r.GetImage("upward.qbmp")->Height(), 0);

  int const before = r.cache.Count();
  // Index 4 starts at 4 * 16 = 64, with no column inside the strip. Width 65 and height 17 each
  // exceed the strip by one. Index 200000000 would start at 3200000000, beyond a 32-bit int, where
  // a wrapped product could pass a careless range check.
  for (char const* none : {"arrows[-1,16,16]", "arrows[4,16,16]", "arrows[9,16,16]", "arrows[0,0,16]",
                           "arrows[0,16,0]", "arrows[0,65,16]", "arrows[0,16,17]", "arrows[0,-16,16]",
                           "arrows[200000000,16,16]", "missing[0,16,16]",
                           // Malformed references.
                           "arrows[1,16]", "arrows[1,16,16", "arrows[1,16,16,4]", "arrows[a,16,16]",
                           "arrows[]", "[1,16,16]", "arrows[1, 16,16]", "arrows[1,,16]", "arrows[1,16,16]x"}) {
    EXPECT_EQ(r.GetImage(none), nullptr) << none;
  }
  EXPECT_EQ(r.cache.Count(), before);
}

// Pixel words and alpha bytes of a 16-bit image, top row first.
struct Words {
  std::vector<uint16_t> pixels;
  // Stays empty for an image without an alpha buffer.
  std::vector<uint8_t> alpha;
};
// The image must already have 16 bits per pixel, since its rows are read as 16-bit words.
Words Read16(TDibIG const& dib) {
  Words w;
  for (int y = 0; y < dib.AHeight(); ++y) {
    int const row = dib.Height() > 0 ? dib.AHeight() - 1 - y : y;
    // Rows are stepped by their stored size, which can exceed the pixels' own: 7 pixels take 14
    // bytes, but a row padded to a multiple of four takes 16. The alpha rows have a step of their
    // own.
    auto const* p = reinterpret_cast<uint16_t const*>(dib.GetBits() + static_cast<int64_t>(row) * dib.LineSizeBytes());
    w.pixels.insert(w.pixels.end(), p, p + dib.Width());
    if (dib.Tiene_AlphaBuffer()) {
      uint8_t const* a = dib.GetAlphaBits() + static_cast<int64_t>(row) * dib.AlphaLineSize();
      w.alpha.insert(w.alpha.end(), a, a + dib.Width());
    }
  }
  return w;
}

TEST_F(SkinResources, MirrorAsImageMagicksFlop) {
  struct Case {
    char const* what;
    int width;
    bool alpha;
    bool sixteenFirst;  // made 16-bit before the filter (else the filter converts)
  };
  // Odd widths have a middle pixel that stays in place, even ones do not; width 2 is a single swap
  // and width 1 must come out unchanged.
  for (Case const& c : {Case{"24 bits", 7, false, false}, Case{"32 bits", 7, true, false},
                        Case{"16 bits", 7, false, true}, Case{"16 bits with alpha", 9, true, true},
                        Case{"even", 8, true, true}, Case{"two", 2, false, true}, Case{"one", 1, true, true}}) {
    std::string const name = "flip" + std::to_string(++counter_);
    std::string options = "-size " + std::to_string(c.width) + "x5 xc:gray +noise Random ";
    options += c.alpha ? "-alpha set -channel A -fx 'rand()' +channel -define png:color-type=6"
                       : "-define png:color-type=2";
    Convert(options, name + ".png");
    std::string const flop =
        "convert '" + skins_->Path(name + ".png") + "' -flop '" + skins_->Path(name + "f.png") + "'";
    ASSERT_EQ(RunCommand(flop), 0);
    TDibIGformat image;
    TDibIGformat flopped;
    DString error;
    ASSERT_TRUE(image.Lee(skins_->InternalPath(name + ".png").c_str(), error)) << error.c_str();
    ASSERT_TRUE(flopped.Lee(skins_->InternalPath(name + "f.png").c_str(), error)) << error.c_str();
    // Makes sure the file was read at the depth the case is about, before the filter gets it.
    ASSERT_EQ(image.Bits_Per_Pixel(), c.alpha ? 32 : 24) << c.what;
    if (c.sixteenFirst) image.ConvertDIB_16xAlpha();
    TPDAUIEngineImageFilterFlipH().Apply(image);
    // The expected picture is flopped first and converted afterwards, by the same conversion as
    // the filtered one, so the words can be compared exactly.
    flopped.ConvertDIB_16xAlpha();
    ASSERT_EQ(image.Bits_Per_Pixel(), 16) << c.what;
    EXPECT_EQ(image.Tiene_AlphaBuffer(), c.alpha) << c.what;
    Words const got = Read16(image);
    Words const want = Read16(flopped);
    EXPECT_EQ(got.pixels, want.pixels) << c.what;
    EXPECT_EQ(got.alpha, want.alpha) << c.what;
  }
  // An image without pixels stays as it is.
  TDibIG empty;
  TPDAUIEngineImageFilterFlipH().Apply(empty);
  EXPECT_EQ(empty.GetBits(), nullptr);
}

TEST_F(SkinResources, ClearAndMemorySize) {
  Colour("#ff0000", "city/a.png");
  Convert("-size 64x16 xc:gray +noise Random -define png:color-type=2", "city/strip.png");
  TPDAUIEngineResources r(&engine_);
  EXPECT_EQ(r.cache.Capacity(), 20);
  EXPECT_EQ(r.cache.Step(), 20);
  EXPECT_EQ(r.GetMemorySize(), 0);
  ASSERT_NE(r.GetImage("a"), nullptr);
  ASSERT_NE(r.GetImage("strip[1,16,16]"), nullptr);
  // The plain image, the strip, and the frame cut from it.
  ASSERT_EQ(r.cache.Count(), 3);
  int64_t want = 0;
  for (int i = 0; i < r.cache.Count(); ++i) want += r.cache[i].name.memsize() + r.cache[i].image->MemoriaUsada();
  EXPECT_EQ(r.GetMemorySize(), want);
  // A lower bound: the strip alone has 64 * 16 pixels of 3 bytes, or 3072.
  EXPECT_GT(want, 64 * 16 * 3);
  r.Clear();
  EXPECT_EQ(r.cache.Count(), 0);
  EXPECT_EQ(r.GetMemorySize(), 0);
  // Loaded again after clearing: the cache is usable.
  EXPECT_NE(r.GetImage("a"), nullptr);
}

// Bytes written by Save and the values Load reads back, at a skin scale.
TEST(SkinLayoutRecords, MarginsAndPaddingsScaleWithTheSkin) {
  // Save and Load are not handed an engine, yet their values follow this one's scale, so it has to
  // exist while records are written and read.
  quorv_test::HeadlessEngine engine;
  std::string const path = quorv_test::TempDir() + "/margins.bin";
  TStringNomFitx const file(plat::InternalName(path.c_str()).c_str());
  struct Case {
    float scale;
    int value;
    int written;
    int read;
  };
  // Saving divides by the scale, drops the fraction and limits the result to a signed byte;
  // loading multiplies and drops the fraction again. At 1.5, 5 gives 3.33, stored as 3, and reads
  // back as 4.5, so 4. Negative values are cut towards zero too, -5 giving -3 and then -4. At 1.0,
  // 200 is stored as 127.
  for (Case const& c : {Case{1.5f, 5, 3, 4}, Case{1.5f, -5, -3, -4}, Case{1.0f, 7, 7, 7}, Case{2.0f, 9, 4, 8},
                        Case{0.5f, 3, 6, 3}, Case{1.0f, 200, 127, 127}, Case{1.0f, -300, -128, -128}}) {
    engine.skinSettings.scale = c.scale;
    TPDAUIEngineMargin m;
    m.left = c.value;
    m.top = 1;
    m.right = c.value;
    m.bottom = 0;
    TPDAUIEnginePadding p;
    p.left = 0;
    p.top = c.value;
    p.right = 0;
    p.bottom = 0;
    p.inner = c.value;
    {
      TFicheroZKV f;
      ASSERT_TRUE(f.Abre(file, FZKV_WRITE | FZKV_BINARY));
      m.Save(f);
      p.Save(f);
      // The file must be closed before its bytes are read back by path below.
      ASSERT_TRUE(f.Cierra());
    }
    std::string const bytes = quorv_test::ReadFileBytes(path);
    // Four margin values and five padding values, one byte each, with nothing before or between
    // them.
    ASSERT_EQ(bytes.size(), 9u);
    // The margin's top is 1, which is stored as 0 at scales 1.5 and 2, as 1 at scale 1 and as 2 at
    // scale 0.5.
    int const one = static_cast<int>(1 / c.scale);
    std::vector<int> const want = {c.written, one, c.written, 0, 0, c.written, 0, 0, c.written};
    for (size_t i = 0; i < want.size(); ++i) {
      // The cast makes the byte 0x80 read as -128 also where plain char is unsigned.
      EXPECT_EQ(static_cast<signed char>(bytes[i]), want[i]) << c.value << " " << i;
    }
    TPDAUIEngineMargin m2;
    TPDAUIEnginePadding p2;
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(file, FZKV_READ | FZKV_BINARY));
    m2.Load(f);
    p2.Load(f);
    EXPECT_EQ(m2.left, c.read);
    EXPECT_EQ(m2.right, c.read);
    EXPECT_EQ(m2.bottom, 0);
    EXPECT_EQ(p2.top, c.read);
    EXPECT_EQ(p2.inner, c.read);
  }
  // Read at a skin scale that takes a stored byte beyond an int: the nearest int, not an overflow.
  {
    // The product -128 * 1e30 is finite as a float but far outside int, and converting such a
    // value to int is undefined in C++, so it has to be limited first. The zero of the bottom
    // margin stays 0.
    engine.skinSettings.scale = 1e30f;
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(file, FZKV_READ | FZKV_BINARY));
    TPDAUIEngineMargin m2;
    m2.Load(f);
    // The last record written holds -128 there.
    EXPECT_EQ(m2.left, INT_MIN);
    EXPECT_EQ(m2.bottom, 0);
    engine.skinSettings.scale = 1.0f;
  }
  TPDAUIEnginePadding p;
  EXPECT_EQ(p.left + p.top + p.right + p.bottom + p.inner, 0);
  p.top = 4;
  // Add changes all five values, the inner one included: 3 and then -1 take the zeros to 2 and the
  // top from 4 to 6.
  p.Add(3);
  p.Add(-1);
  EXPECT_EQ(p.left, 2);
  EXPECT_EQ(p.top, 6);
  EXPECT_EQ(p.right, 2);
  EXPECT_EQ(p.bottom, 2);
  EXPECT_EQ(p.inner, 2);
  TPDAUIEngineMargin m;
  EXPECT_EQ(m.left + m.top + m.right + m.bottom, 0);
}

}  // namespace
