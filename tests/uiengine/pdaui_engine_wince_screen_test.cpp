// The toolkit's window binding under an X server of its own: real X input from xdotool reaches the
// engine, xclip reads and writes the clipboard the binding uses, and the modes set the window's flags.

#include <SDL.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/window_events.h"
#include "platform/window_internal.h"
#include "platform/window_surface.h"
#include "tests/support/servidor_x.h"
#include "tests/uiengine/pantalla_x.h"
#include "tests/support/test_env.h"
#include "tests/uiengine/engine_pages.h"

namespace {

using engine_test::XmlPage;

// Writes each key press and pointer operation to the log before passing it on to the base class,
// so a test can wait for an entry while the engine still reacts as usual. Key releases and
// characters are not recorded here.
class Grabadora : public TPDAUIEngineWinCE {
 public:
  Grabadora() : TPDAUIEngineWinCE(nullptr, nullptr, "screen", 1, 0, 1.0, 200, 150, 0, 0, 0, "") {}
  bool OnKeyDown(int key) override {
    log.push_back("down " + std::to_string(key));
    return TPDAUIEngineWinCE::OnKeyDown(key);
  }
  void OnMouseDown(int x, int y, int b, int p, int q) override {
    log.push_back("press " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseDown(x, y, b, p, q);
  }
  void OnMouseMove(int x, int y, int b, int p, int q) override {
    log.push_back("move " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseMove(x, y, b, p, q);
  }
  void OnMouseUp(int x, int y, int b) override {
    log.push_back("release " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseUp(x, y, b);
  }
  // Empties the queue without waiting: PM_REMOVE takes every message out, and the loop ends once
  // nothing is pending. Input that xdotool delivers afterwards needs another call.
  void Pump() {
    MSG m;
    while (plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE)) {
      plat::TranslateMessage(&m);
      plat::DispatchMessageW(&m);
    }
  }
  // Dispatches until the condition holds or 5 s have passed.
  bool PumpUntil(std::function<bool()> const& hecho) {
    auto const fin = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the clock, so one that already holds returns true without
    // dispatching, and one met by the last pass still counts even if the limit has just gone by.
    while (!hecho()) {
      if (std::chrono::steady_clock::now() > fin) return false;
      Pump();
      // The short pause keeps the wait from using a whole core and leaves time for the X server
      // and the other processes to send their events.
      SDL_Delay(5);
    }
    return true;
  }
  // Compares whole entries, so "down 6" does not match "down 65". It says nothing about the order
  // or the number of occurrences.
  bool Has(std::string const& s) const { return std::find(log.begin(), log.end(), s) != log.end(); }
  std::vector<std::string> log;
};

// The X server and the tools; a missing tool fails the test naming it.
class WindowBindingScreen : public quorv_test::PantallaX {
 protected:
  // The tool is added in the constructor because googletest builds the fixture before it calls
  // SetUp.
  WindowBindingScreen() { herramientas_.push_back("xdotool"); }
};


TEST_F(WindowBindingScreen, TypingAndClickingReachTheEngine) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main");
  e.ShowPage(&page, nullptr);
  void* nativa = plat::NativeWindowHandle(e.window);
  ASSERT_NE(nativa, nullptr);
  // xdotool takes the X window id as a decimal number, so the native handle is converted to an
  // integer first.
  std::string const id = std::to_string(reinterpret_cast<uintptr_t>(nativa));
  e.Pump();
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool windowfocus --sync " + id)), 0);
  e.Pump();
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool type a")), 0);
  // Both keys are awaited as virtual key codes: a typed lower-case "a" is 65, the code of the
  // letter's key, and Return is 13.
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool key Return")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return e.Has("down 65") && e.Has("down 13"); }));
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool key F11")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return e.Has("down 122") && e.windowMode == 3; }));
  // The first F11 left "down 122" in the log. Without clearing it, the next wait could take that
  // old entry for the second press.
  e.log.clear();
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool key F11")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return e.Has("down 122") && e.windowMode == 1; }));
  // The window may have moved on leaving full screen: the pointer goes to its own pixels.
  e.log.clear();
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool mousemove --sync --window " + id + " 20 30 mousedown 1")), 0);
  // Button 1 is still held during this second move, which is why the move is expected with button
  // 0 and not -1. The release is sent last, so once it is logged the press and the move must be
  // there too.
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool mousemove --sync --window " + id + " 60 70 mouseup 1")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return e.Has("release 60 70 0"); }));
  EXPECT_TRUE(e.Has("press 20 30 0"));
  EXPECT_TRUE(e.Has("move 60 70 0"));
  // The page is declared after the engine and so destroyed before it; closing it first keeps the
  // engine from holding a page that is gone.
  e.ClosePage(&page, false);
}

// IsKeyDown answers two different questions: for Shift whether the key is held now, for Caps Lock
// whether it is switched on.
TEST_F(WindowBindingScreen, KeyStateIsTheKeyboardsDownAndToggledBits) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  std::string const id = std::to_string(reinterpret_cast<uintptr_t>(plat::NativeWindowHandle(e.window)));
  e.Pump();
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool windowfocus --sync " + id)), 0);
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool keydown shift")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return e.IsKeyDown(VK_SHIFT); }));
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool keyup shift")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return !e.IsKeyDown(VK_SHIFT); }));
  // Caps Lock pressed and released stays toggled until pressed again.
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool key Caps_Lock")), 0);
  // "xdotool key" sends both the press and the release, so the key is physically up when this wait
  // ends and only the toggled state can make it true.
  EXPECT_TRUE(e.PumpUntil([&] { return e.IsKeyDown(VK_CAPITAL); }));
  ASSERT_EQ(quorv_test::RunCommand(Tool("xdotool key Caps_Lock")), 0);
  EXPECT_TRUE(e.PumpUntil([&] { return !e.IsKeyDown(VK_CAPITAL); }));
}

TEST_F(WindowBindingScreen, XclipReadsAndWritesTheClipboard) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  e.Pump();
  e.SetClipboardText(DString("from the toolkit"));
  std::string const dir = quorv_test::NewTempSubdir("xclip");
  std::string const out = dir + "/out.txt", flag = dir + "/done";
  // xclip asks this process for the selection, which its event reader answers: it runs meanwhile.
  ASSERT_EQ(quorv_test::RunCommand("(" + Tool("xclip -selection clipboard -o") + " > " + out + "; touch " + flag +
                                   ") >/dev/null 2>&1 &"),
            0);
  // The shell touches the flag only after xclip has ended, so once the file exists the output is
  // complete and can be read.
  EXPECT_TRUE(e.PumpUntil([&] { return std::filesystem::exists(flag); }));
  EXPECT_EQ(quorv_test::ReadFileBytes(out), "from the toolkit");
  ASSERT_EQ(quorv_test::RunCommand("printf 'from xclip' | " + Tool("xclip -selection clipboard -i")), 0);
  // xclip's command returns once its background copy holds the text, which takes the selection on its
  // own time: until then the toolkit may still read its own text.
  EXPECT_TRUE(e.PumpUntil([&] { return std::string(e.GetClipboardText().c_str()) == "from xclip"; }));
  // Reads the text once more so that a timeout above also reports what the clipboard really held.
  EXPECT_STREQ(e.GetClipboardText().c_str(), "from xclip");
}

// Saves the same picture by two routes, the screenshot and the paint buffer itself, and lets
// ImageMagick count the pixels that differ.
TEST_F(WindowBindingScreen, AScreenshotIsTheDoubleBuffer) {
  ASSERT_TRUE(quorv_test::HavePeer("compare"));
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main", "<page background=\"#3366CC\"/>");
  e.ShowPage(&page, nullptr);
  e.Pump();
  std::string const dir = quorv_test::NewTempSubdir("screen_shot");
  std::string const a = dir + "/shot.bmp", b = dir + "/buffer.bmp", out = dir + "/ae.txt";
  ASSERT_TRUE(e.SaveScreenshot(a.c_str()));
  TDibIG dib;
  ASSERT_TRUE(e.dc.SavePaintDBuffer(dib, true));
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP(b.c_str(), error)) << error.c_str();
  // 200 is the forced width given to the constructor at scale 1.
  EXPECT_EQ(dib.Width(), 200);
  // compare prints its metric on the error stream, hence the redirection of 2. The AE metric is
  // the count of differing pixels, so "0" means identical images. The exit status is not used.
  quorv_test::RunCommand("compare -metric AE " + a + " " + b + " null: 2> " + out);
  EXPECT_EQ(quorv_test::ReadFileBytes(out), "0");
  e.ClosePage(&page, false);
}

// One window goes through the modes in sequence, so each case also shows that the flags of the one
// before were taken back: mode 5 after mode 3 must have neither full screen nor the missing
// border.
TEST_F(WindowBindingScreen, TheWindowFlagsOfEachMode) {
  struct Caso {
    int modo;
    bool completa;
    bool sin_borde;
    bool encima;
  };
  std::vector<Caso> const casos = {
      {1, false, false, false}, {3, true, true, false}, {5, false, false, true}, {2, false, false, false}};
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  // Replaces the constructor's 200x150 at 0 0, so that the modes are applied without a forced
  // rectangle.
  e.forcedWidth = e.forcedHeight = 0;
  e.forcedLeft = e.forcedTop = -1;
  for (Caso const& c : casos) {
    e.SetWindowMode(c.modo, 0);
    e.Pump();
    uint32_t const f = SDL_GetWindowFlags(e.window->ventana);
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of two bits, one of them shared with
    // SDL_WINDOW_FULLSCREEN. Comparing with the whole mask requires both, while the other flags
    // are single bits and a test against zero is enough.
    EXPECT_EQ((f & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP, c.completa) << c.modo;
    EXPECT_EQ((f & SDL_WINDOW_BORDERLESS) != 0, c.sin_borde) << c.modo;
    EXPECT_EQ((f & SDL_WINDOW_ALWAYS_ON_TOP) != 0, c.encima) << c.modo;
  }
}

}  // namespace
