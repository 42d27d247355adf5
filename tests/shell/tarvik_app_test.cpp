// The application's start and shutdown through the program entry, headless: the toolkit's window on
// SDL's offscreen driver, the program folder laid in the test's folder, and an application object whose
// pages and binding record their life.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/program_entry.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/monitor_proc.h"
#include "engine/facade/config.h"
#include "engine/facade/display_power.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "platform/instance_lock.h"
#include "platform/window_class.h"
#include "platform/window_surface.h"
#include "tests/facade/arranque_motor.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/app/tarvik_start_fixture.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;
using quorv_test::TestTarvikFactory;

std::string Skins() { return quorv_test::TempDir() + "/symbols/skins"; }

using TarvikStart = quorv_test::TarvikStartFixture;

// One run from start to end: one window of the class titled "Tarvik", the skin loaded, the splash page
// run and gone before the main page shows; the quit ends the main page's loop, the facade closes before
// either page or the toolkit goes, and nothing is left of the application afterwards.
TEST_F(TarvikStart, RunsTheSplashThenTheMainPageAndShutsDownInOrder) {
  EXPECT_EQ(Start(u""), 0);
  ASSERT_EQ(life_.toolkits.size(), 1u);
  EXPECT_EQ(life_.toolkits[0].className, "ZEVEVOZIVUVEROVA");
  EXPECT_EQ(life_.toolkits[0].title, "Tarvik");
  EXPECT_EQ(life_.toolkits[0].windowMode, 2);
  EXPECT_NE(life_.skinName.find("palvetro"), std::string::npos) << life_.skinName;
  EXPECT_TRUE(life_.errorBoxes.empty());
  // The splash's first tick starts the engine, its second opens the files and closes it.
  std::vector<std::string> const expected = {"splash load",   "splash tick", "splash tick", "splash deleted engine",
                                             "main load",     "main deleted closed engine",
                                             "toolkit deleted closed engine"};
  EXPECT_EQ(life_.events, expected);
  EXPECT_EQ(life_.toolkitsAlive, 0);
  EXPECT_EQ(Engine_Interface(), nullptr) << "the facade goes with the application object";
  // Every hook installed with the application as its user data; the sound ones reach the engine.
  EXPECT_EQ(life_.hooks, 17);
  EXPECT_TRUE(life_.userDataIsApp);
  EXPECT_EQ(life_.volume, 37);
  EXPECT_TRUE(life_.muted);
  // No key file in the program folder: no bindings, no error, one line in the engine log.
  EXPECT_NE(quorv_test::Engine_Log_Text().find("no key bindings from"), std::string::npos);
  // A slow process after the end finds no page host left: it runs with the engine waiting by itself,
  // never through the application object that is gone.
  DString error;
  auto proceso = [](void* datos, DString&, TMonitorProc*) {
    *static_cast<bool*>(datos) = true;
    return true;
  };
  bool corrido = false;
  EXPECT_TRUE(Ejecuta_Proceso_Lento(proceso, &corrido, error, "after", "", true, nullptr, false, false, nullptr))
      << error.c_str();
  EXPECT_TRUE(corrido);
}

// The command line's two flags are plain substring tests on the whole line; compile-skins mode builds the
// window at scale 1 without a splash picture, whatever the scale setting says.
TEST_F(TarvikStart, CommandLineFlagsReachTheToolkit) {
  struct Case {
    char16_t const* line;
    bool compile, inch;
    double scale;
  };
  Case const cases[] = {
      {u"", false, false, 0.0},
      {u"\"my map.gpx\" /compileskins", true, false, 1.0},
      {u"/inchversion", false, true, 0.0},
      {u"x/inchversion/compileskins", true, true, 1.0},
      {u"/COMPILESKINS", false, false, 0.0},
  };
  for (Case const& c : cases) {
    life_ = TarvikLife();
    TDisplayPower::Global().Hold_Backlight(true);
    std::u16string const line(c.line);
    SCOPED_TRACE(std::string(line.begin(), line.end()));
    EXPECT_EQ(Start(c.line), 0);
    ASSERT_EQ(life_.toolkits.size(), 1u);
    EXPECT_EQ(life_.compileSkins, c.compile);
    EXPECT_EQ(life_.inchVersion, c.inch);
    EXPECT_DOUBLE_EQ(life_.toolkits[0].scale, c.scale);
    if (c.compile) {
      EXPECT_EQ(life_.toolkits[0].splashPath, "");
    }
    EXPECT_NE(life_.Index("main load"), -1);
  }
}

// The "Windows" settings are the binding's arguments in their order; forced sides give the window's size.
TEST_F(TarvikStart, WindowSettingsGiveTheWindow) {
  TConfig& c = TConfig::Global();
  c.WindowsForcedWidth = 320;
  c.WindowsForcedHeight = 240;
  c.WindowsForcedPosX = 10;
  c.WindowsForcedPosY = 20;
  c.WindowsForcedVirtualKeyboard = 1;
  EXPECT_EQ(Start(u""), 0);
  c.WindowsForcedVirtualKeyboard = 0;
  ASSERT_EQ(life_.toolkits.size(), 1u);
  TarvikLife::ToolkitArgs const& a = life_.toolkits[0];
  EXPECT_EQ(a.forcedWidth, 320);
  EXPECT_EQ(a.forcedHeight, 240);
  EXPECT_EQ(a.forcedLeft, 10);
  EXPECT_EQ(a.forcedTop, 20);
  EXPECT_EQ(a.displayKind, 1);
  EXPECT_EQ(a.flag, 0);
  EXPECT_EQ(life_.windowWidth, 320);
  EXPECT_EQ(life_.windowHeight, 240);
}

// A skin that cannot be opened: the toolkit's text in the engine log and in an error box, no page made,
// the facade closed before the toolkit goes, and a failure status.
TEST_F(TarvikStart, ASkinThatCannotBeLoadedEndsTheStartWithAFailure) {
  fs::remove_all(Skins() + "/palvetro.qskin");
  EXPECT_EQ(Start(u""), 1);
  std::string const text = "Invalid Skin, unable to open '";
  EXPECT_NE(quorv_test::Engine_Log_Text().find(text), std::string::npos);
  ASSERT_EQ(life_.errorBoxes.size(), 1u);
  EXPECT_EQ(life_.errorBoxes[0].text.compare(0, text.size(), text), 0) << life_.errorBoxes[0].text;
  EXPECT_NE(life_.errorBoxes[0].text.find("program will close."), std::string::npos);
  std::vector<std::string> const expected = {"toolkit deleted closed engine"};
  EXPECT_EQ(life_.events, expected);
}

// The stored skin choice is the one loaded; a choice that is missing or fails its check gives way to the
// default skin, and the stored choice stays as it was.
TEST_F(TarvikStart, TheSkinSettingChoosesTheSkin) {
  fs::copy(Skins() + "/palvetro.qskin", Skins() + "/segunda.qskin", fs::copy_options::recursive);
  fs::copy(Skins() + "/palvetro.qskin", Skins() + "/antigua.qskin", fs::copy_options::recursive);
  quorv_test::WriteFileBytes(Skins() + "/antigua.qskin/skin.xml", "<skin version=\"12\"></skin>");
  struct Case {
    char const* setting;
    char const* loaded;
  };
  Case const cases[] = {
      {"segunda.qskin", "segunda"},
      {"missing.qskin", "palvetro"},
      {"antigua.qskin", "palvetro"},
      {"../palvetro.qskin", "palvetro"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.setting);
    life_ = TarvikLife();
    TConfig::Global().UISkin_Name = c.setting;
    EXPECT_EQ(Start(u""), 0);
    EXPECT_EQ(life_.skinName.rfind(c.loaded, 0), 0u) << life_.skinName;
    EXPECT_TRUE(life_.errorBoxes.empty());
    EXPECT_STREQ(TConfig::Global().UISkin_Name.c_str(), c.setting);
  }
}

// The exit status tells a failed start from a completed run or a hand-over.
TEST_F(TarvikStart, ExitStatusTellsFailureFromSuccess) {
  // A completed run.
  EXPECT_EQ(Start(u""), 0);
  EXPECT_NE(life_.Index("main load"), -1);

  // The engine's start-up ended the run: the main page is never shown.
  life_ = TarvikLife();
  TestTarvikFactory::configure = [](TestTarvikApp& a) { a.startupFails = true; };
  EXPECT_EQ(Start(u""), 1);
  EXPECT_NE(life_.Index("splash tick"), -1);
  EXPECT_EQ(life_.Index("main load"), -1);
  EXPECT_NE(life_.Index("main deleted closed"), -1);
  TestTarvikFactory::configure = nullptr;

  // A skin failure.
  life_ = TarvikLife();
  fs::rename(Skins() + "/palvetro.qskin", Skins() + "/apartada");
  EXPECT_EQ(Start(u""), 1);
  fs::rename(Skins() + "/apartada", Skins() + "/palvetro.qskin");

  // A second start while an instance holds the claim and shows its window: handed over, nothing made.
  life_ = TarvikLife();
  plat::InstanceLock held;
  bool busy = false;
  std::string error;
  ASSERT_TRUE(held.TryAcquire(TTarvikApp::kWindowClass, busy, error)) << error;
  HWND window = plat::CreateSurfaceWindow("running", 64, 64, error);
  ASSERT_NE(window, nullptr) << error;
  {
    plat::WindowClass published;
    ASSERT_TRUE(published.Publish(TTarvikApp::kWindowClass, window, error)) << error;
    EXPECT_EQ(Start(u"/reloadmenu"), 0);
  }
  plat::DestroySurfaceWindow(window);
  EXPECT_TRUE(life_.toolkits.empty());
  EXPECT_TRUE(life_.events.empty());
}

// The key file: missing or not a key text, the program starts without bindings and says so in the
// engine log once; a good one is taken without a word.
TEST_F(TarvikStart, KeyFileMissingOrBadIsNoError) {
  std::string const keys = quorv_test::TempDir() + "/ZqKeysPPC2.qxml";
  struct Case {
    char const* text;
    bool logged;
  };
  Case const cases[] = {
      {nullptr, true},
      {"\xff\xfe\x00garbage", true},
      {"<keys><keyDefinition key=\"13\" command=\"QuorvEngCommand:1\"/></keys>", false},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "missing");
    life_ = TarvikLife();
    fs::remove(keys);
    if (c.text != nullptr) quorv_test::WriteFileBytes(keys, c.text);
    std::string const before = quorv_test::Engine_Log_Text();
    EXPECT_EQ(Start(u""), 0);
    std::string const after = quorv_test::Engine_Log_Text();
    std::string const added = after.size() >= before.size() ? after.substr(before.size()) : after;
    EXPECT_EQ(added.find("no key bindings from") != std::string::npos, c.logged);
    EXPECT_TRUE(life_.errorBoxes.empty());
    EXPECT_NE(life_.Index("main load"), -1);
  }
  fs::remove(keys);
}

// The pages read engine fields through the application; a test scripts them from a table.
TEST(TarvikFields, ScriptedFromATable) {
  TarvikLife life;
  TestTarvikApp app(life);
  TValCampo speed;
  speed.SetDouble(12.5);
  TValCampo name;
  name.SetString("Andorra");
  app.ScriptFields({{3, speed}, {40, name}});
  TValCampo v;
  ASSERT_TRUE(app.Retorna_Val_Campo_Global(3, v, false, false));
  EXPECT_DOUBLE_EQ(v.AsDouble(), 12.5);
  ASSERT_TRUE(app.Retorna_Val_Campo_Global(40, v, true, true));
  EXPECT_STREQ(v.texto.c_str(), "Andorra");
  EXPECT_FALSE(app.Retorna_Val_Campo_Global(4, v, false, false));
}

}  // namespace
