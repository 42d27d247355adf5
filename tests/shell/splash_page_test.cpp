// The splash page over a fixture skin and fixture pictures in the program folder: which picture a
// screen shape takes, how it is drawn and sized, the version label, and the start's steps driven by
// the page's timer handler.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/page_splash.h"
#include "app/shell/tarvik_app.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;

std::string Pictures() { return quorv_test::TempDir() + "/symbols/internal"; }

void Picture(std::string const& suffix, int width, int height) {
  fs::create_directories(Pictures());
  TDibIGformat p;
  ASSERT_TRUE(p.Crea(width, height, 24));
  DString error;
  std::string const file = Pictures() + "/pageSplashNormal" + suffix + ".qbmp";
  ASSERT_TRUE(p.Guarda_QBMP(quorv_test::Nombre(file).c_str(), error)) << error.c_str();
}

void NoPictures() {
  for (char const* s : {"", "Square", "Landscape"}) fs::remove(Pictures() + "/pageSplashNormal" + s + ".qbmp");
}

// An application over the fixture skin's toolkit, whose start the test scripts.
class SplashApp : public TestTarvikApp {
 public:
  SplashApp(TarvikLife& life, TPDAUIEngine& t) : TestTarvikApp(life) { toolkit = &t; }
  ~SplashApp() override { toolkit = nullptr; }
  int InitEngine() override {
    ++starts;
    if (duringStart) duringStart();
    return startAnswer;
  }
  int starts = 0;
  int startAnswer = 1;
  std::function<void()> duringStart;
};

class SplashPage : public ::testing::Test {
 protected:
  void SetUp() override { NoPictures(); }
  void TearDown() override { NoPictures(); }
  void Screen(int width, int height, float scale = 1.0f) {
    TPDAUIEngineSkinSettings& s = skin_.Settings();
    s.screenWidth = width;
    s.screenHeight = height;
    s.landscape = width > height;
    s.scale = scale;
  }
  void Page(char const* imageAttributes) {
    skin_.File("pageSplash.xml", std::string("<page id=\"pageSplash\"><imagebox id=\"boxImage\" ") + imageAttributes +
                                     "/><label id=\"lblVersion\"/><label id=\"lblStatus\"/></page>");
  }

  quorv_test::FixtureSkin skin_{"splash_skin"};
  TarvikLife life_;
};

// The picture by screen shape, without fallback; how it is drawn; a skin background wins.
TEST_F(SplashPage, TheScreenShapeChoosesThePictureAndItsDrawing) {
  struct Case {
    char const* name;
    int screenWidth, screenHeight;
    float scale;
    std::vector<std::string> files;  // suffixes laid
    int pictureWidth, pictureHeight;
    char const* imageAttributes;
    char const* chosen;  // suffix of the path, nullptr for none
    int kind;
  };
  Case const cases[] = {
      {"square", 240, 240, 1.0f, {"Square", ""}, 100, 80, "", "Square", TPDAUIEngineBackground::kCentred},
      {"square without its picture", 240, 240, 1.0f, {""}, 100, 80, "", nullptr, TPDAUIEngineBackground::kNone},
      {"landscape", 320, 240, 1.0f, {"Landscape", ""}, 100, 80, "", "Landscape", TPDAUIEngineBackground::kCentred},
      {"portrait", 240, 320, 1.0f, {"", "Landscape"}, 100, 80, "", "", TPDAUIEngineBackground::kCentred},
      {"as wide as the screen", 240, 320, 1.0f, {""}, 240, 80, "", "", TPDAUIEngineBackground::kImage},
      {"as high as the screen", 240, 320, 1.0f, {""}, 100, 320, "", "", TPDAUIEngineBackground::kImage},
      {"scale above 1.9", 240, 320, 2.0f, {""}, 100, 80, "", "", TPDAUIEngineBackground::kImage},
      {"scale 1.9", 240, 320, 1.9f, {""}, 100, 80, "", "", TPDAUIEngineBackground::kCentred},
      {"skin background", 240, 320, 1.0f, {""}, 100, 80, "background=\"#FF0000\"", "",
       TPDAUIEngineBackground::kColour},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    NoPictures();
    for (std::string const& f : k.files) Picture(f, k.pictureWidth, k.pictureHeight);
    Page(k.imageAttributes);
    Screen(k.screenWidth, k.screenHeight, k.scale);
    SplashApp app(life_, skin_.Engine());
    DString path;
    app.GetSplashBitmapPath(path);
    if (k.chosen == nullptr) {
      EXPECT_TRUE(path.IsEmpty()) << path.c_str();
    } else {
      std::string const expected =
          quorv_test::Nombre(Pictures() + "/pageSplashNormal" + k.chosen + ".qbmp").c_str();
      EXPECT_EQ(plat::SystemNameRaw(path.c_str()), plat::SystemNameRaw(expected.c_str()));
    }
    TPageSplash page(&app);
    ASSERT_TRUE(page.Create(&skin_.Engine(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(page.imageBox, nullptr);
    ASSERT_NE(page.versionLabel, nullptr);
    ASSERT_NE(page.statusLabel, nullptr);
    EXPECT_STREQ(page.versionLabel->label.c_str(), "v. 2.1.6");
    TPDAUIEngineBackground const& b = page.imageBox->backgrounds[0];
    EXPECT_EQ(b.kind, k.kind);
    if (k.kind == TPDAUIEngineBackground::kColour) {
      EXPECT_EQ(b.image, nullptr) << "the picture is not loaded";
    } else if (k.kind != TPDAUIEngineBackground::kNone) {
      ASSERT_NE(b.image, nullptr);
      EXPECT_EQ(b.image->Width(), k.pictureWidth);
    }
    EXPECT_EQ(page.timerInterval, TPageSplash::kTimerMs);
  }
}

// The image box takes the largest size of the picture's shape that fits the page.
TEST_F(SplashPage, ThePictureKeepsItsShapeInsideThePage) {
  struct Case {
    int pictureWidth, pictureHeight, pageWidth, pageHeight, width, height;
  };
  Case const cases[] = {
      {320, 240, 240, 320, 240, 180},  // portrait page: full width
      {320, 240, 400, 240, 320, 240},  // landscape page: full height
      {320, 100, 400, 240, 400, 125},  // landscape page, too wide at full height
      {100, 320, 240, 320, 100, 320},  // portrait page, too high at full width
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(std::to_string(k.pictureWidth) + "x" + std::to_string(k.pictureHeight) + " on " +
                 std::to_string(k.pageWidth) + "x" + std::to_string(k.pageHeight));
    NoPictures();
    for (char const* suffix : {"", "Landscape"}) Picture(suffix, k.pictureWidth, k.pictureHeight);
    Page("");
    Screen(k.pageWidth, k.pageHeight + 1);
    SplashApp app(life_, skin_.Engine());
    TPageSplash page(&app);
    ASSERT_TRUE(page.Create(&skin_.Engine(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_NE(page.imageBox->backgrounds[0].image, nullptr);
    page.SetBounds(0, 0, k.pageWidth, k.pageHeight);
    EXPECT_EQ(page.imageBox->minimumWidth, k.width);
    EXPECT_EQ(page.imageBox->maximumWidth, k.width);
    EXPECT_EQ(page.imageBox->minimumHeight, k.height);
    EXPECT_EQ(page.imageBox->maximumHeight, k.height);
  }
  // Without a picture nothing is fixed.
  NoPictures();
  Page("");
  SplashApp app(life_, skin_.Engine());
  TPageSplash page(&app);
  ASSERT_TRUE(page.Create(&skin_.Engine(), nullptr, nullptr, nullptr, nullptr));
  int const before = page.imageBox->maximumWidth;
  page.SetBounds(0, 0, 240, 320);
  EXPECT_EQ(page.imageBox->maximumWidth, before);
}

// The start's steps as the timer's handler drives them: "load" starts the timer, the first tick the
// engine, the second the opening; a tick during the engine's start is not taken as a failure; a
// failed start quits, closes with 0 and makes the run fail. Other commands are left unhandled.
TEST_F(SplashPage, TheTimerDrivesTheStart) {
  Page("");
  Screen(240, 320);
  struct Case {
    char const* name;
    int answer;
    int state, starts;
    bool closed, quit;
    int result;
    uint8_t failed;
  };
  Case const cases[] = {
      {"started", 1, TPageSplash::kOpened, 1, true, false, 1, 0},
      {"refused", 0, TPageSplash::kAbandoned, 1, true, true, 0, 1},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    skin_.Engine().quit = false;
    SplashApp app(life_, skin_.Engine());
    app.startAnswer = k.answer;
    TPageSplash page(&app);
    ASSERT_TRUE(page.Create(&skin_.Engine(), nullptr, nullptr, nullptr, nullptr));
    TPDAUIEngineCommand other(nullptr, "show");
    page.OnCommand(&other);
    EXPECT_EQ(other.handled, 0);
    EXPECT_FALSE(page.timerRunning);
    TPDAUIEngineCommand load(nullptr, "load");
    page.OnCommand(&load);
    EXPECT_TRUE(page.timerRunning);
    // A tick arriving inside the start (a box's own loop) finds the timer stopped and does nothing.
    bool runningInside = true;
    int stateInside = -1;
    app.duringStart = [&] {
      // A rebuild inside the start sends "load" again.
      TPDAUIEngineCommand again(nullptr, "load");
      page.OnCommand(&again);
      runningInside = page.timerRunning;
      stateInside = page.state;
      page.OnTimer(0, 100);
    };
    page.OnTimer(0, 100);
    EXPECT_FALSE(runningInside);
    EXPECT_EQ(stateInside, TPageSplash::kEngineStarting);
    EXPECT_FALSE(skin_.Engine().quit && k.answer != 0) << "the inner tick quit a start that succeeds";
    if (k.answer != 0) {
      EXPECT_EQ(page.state, TPageSplash::kEngineStarted);
      EXPECT_TRUE(page.timerRunning);
      EXPECT_FALSE(page.closed);
      page.OnTimer(100, 200);
    }
    EXPECT_EQ(page.state, k.state);
    EXPECT_EQ(app.starts, k.starts);
    EXPECT_EQ(page.closed, k.closed);
    EXPECT_EQ(page.result, k.result);
    EXPECT_EQ(skin_.Engine().quit, k.quit);
    EXPECT_EQ(app.startupFailed, k.failed);
    EXPECT_FALSE(page.timerRunning);
    // Later ticks change nothing.
    page.OnTimer(200, 300);
    EXPECT_EQ(page.state, k.state);
    EXPECT_EQ(app.starts, k.starts);
  }
  skin_.Engine().quit = false;
}


// The shipped pictures: one per screen shape, the skin's page ground at the corners and light letters
// in the middle band.
TEST(ShippedSplash, EveryShapeHasItsPicture) {
  struct Case {
    char const* suffix;
    int width, height;
  };
  Case const cases[] = {{"", 240, 320}, {"Square", 240, 240}, {"Landscape", 320, 240}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.suffix);
    std::string const file =
        std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/internal/pageSplashNormal" + k.suffix + ".qbmp";
    TDibIGformat p;
    DString error;
    ASSERT_TRUE(p.Lee_QBMP(quorv_test::Nombre(file).c_str(), error)) << error.c_str();
    EXPECT_EQ(p.Width(), k.width);
    EXPECT_EQ(p.AHeight(), k.height);
    TColorIG const corner = p.GetPixel(0, 0);
    int light = 0;
    for (int y = 0; y < p.AHeight(); ++y) {
      for (int x = 0; x < p.Width(); ++x) light += p.GetPixel(x, y).color != corner.color ? 1 : 0;
    }
    EXPECT_GT(light, 200) << "the name and version are drawn";
    // The name (white) stands above the version (blue): the first drawn row from the top is white.
    uint32_t first = corner.color;
    for (int y = 0; y < p.AHeight() && first == corner.color; ++y) {
      for (int x = 0; x < p.Width(); ++x) {
        if (p.GetPixel(x, y).color != corner.color) {
          first = p.GetPixel(x, y).color;
          break;
        }
      }
    }
    // (Stored as 5-6-5 pixels: compared by channel, white has no channel below 200.)
    EXPECT_GT(first & 0xFFu, 200u);
    EXPECT_GT((first >> 8) & 0xFFu, 200u);
    EXPECT_GT((first >> 16) & 0xFFu, 200u);
    EXPECT_LT(light, k.width * k.height / 4) << "on a plain ground";
  }
}

}  // namespace
