// The text box's copy and paste through the window binding's clipboard under an X server of its own,
// read and written by xclip.

#include <SDL.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "platform/window_events.h"
#include "tests/support/servidor_x.h"
#include "tests/uiengine/pantalla_x.h"
#include "tests/support/test_env.h"
#include "tests/uiengine/engine_pages.h"

namespace {

class ClipboardEngine : public TPDAUIEngineWinCE {
 public:
  ClipboardEngine() : TPDAUIEngineWinCE(nullptr, nullptr, "textbox", 1, 0, 1.0, 200, 150, 0, 0, 0, "") {}
  // Dispatches until the condition holds or 5 s have passed.
  bool PumpUntil(std::function<bool()> const& done) {
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MSG m;
      while (plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE)) {
        plat::TranslateMessage(&m);
        plat::DispatchMessageW(&m);
      }
      SDL_Delay(5);
    }
    return true;
  }
};

using TextBoxClipboardScreen = quorv_test::PantallaX;

}  // namespace

// Ctrl+C of a selection is what xclip reads; what xclip put there is pasted by Ctrl+V, and a
// numbers-only field keeps only what typing would.
TEST_F(TextBoxClipboardScreen, CopyAndPasteThroughX) {
  ClipboardEngine e;
  ASSERT_NE(e.window, nullptr);
  engine_test::XmlPage page("main");
  TPDAUIEngineElementTextBox box;
  box.Create(&e, &page, &page, nullptr, nullptr);
  box.value = "hello world";
  box.caretPosition = 6;
  box.selectionAnchor = 11;
  e.ctrlHeld = true;
  bool handled = false;
  box.OnKeyDown(67, handled);
  EXPECT_TRUE(handled);
  std::string const dir = quorv_test::NewTempSubdir("textbox-xclip");
  std::string const out = dir + "/out.txt", flag = dir + "/done";
  // xclip asks this process for the selection, which its event reader answers: it runs meanwhile.
  ASSERT_EQ(quorv_test::RunCommand("(" + Tool("xclip -selection clipboard -o") + " > " + out + "; touch " + flag +
                                   ") >/dev/null 2>&1 &"),
            0);
  EXPECT_TRUE(e.PumpUntil([&] { return std::filesystem::exists(flag); }));
  EXPECT_EQ(quorv_test::ReadFileBytes(out), "world");

  ASSERT_EQ(quorv_test::RunCommand("printf 'x-1.5a2' | " + Tool("xclip -selection clipboard -i")), 0);
  // xclip takes the selection from its background child: wait until X says it holds it.
  EXPECT_TRUE(e.PumpUntil([&] { return std::string(e.GetClipboardText().c_str()) == "x-1.5a2"; }));
  box.selectionAnchor = -1;
  box.caretPosition = 0;
  box.OnKeyDown(86, handled);
  EXPECT_EQ(std::string(box.value.c_str()), "x-1.5a2hello world");
  TPDAUIEngineElementTextBox numbers;
  numbers.Create(&e, &page, &page, nullptr, nullptr);
  numbers.onlyAcceptKeyCharNumbers = true;
  numbers.OnKeyDown(86, handled);
  EXPECT_EQ(std::string(numbers.value.c_str()), "-1.52");
  e.ctrlHeld = false;
}
