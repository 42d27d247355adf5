#pragma once

#include <cstdint>
#include <memory>

#include "app/uiengine/pdaui_engine.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "platform/wintypes.h"

namespace plat {
class WindowClass;
}

// The toolkit's binding to the window system: the program's one window, its window procedure and
// message loop, the page stack painted through the engine's double buffer, the 50 ms element timer,
// window modes, screen rotation, the scale from the screen's density, the clipboard, screenshots,
// hardware-key claims and the window messages that become commands. On Linux the window, its events,
// the timer and the clipboard are SDL's (platform/). One instance per program, UI thread only.
class TPDAUIEngineWinCE : public TPDAUIEngine {
 public:
  // A window message that becomes a command for an element.
  struct NativeMessageCommand {
    int message;
    DString command;
    // Not owned.
    TPDAUIEngineElement* target;
  };

  // The window is published under `className` (a second instance finds it there); `title` is its
  // caption. `windowMode` 0 or 4 opens as 2. `flag` and `text` are the application's (not read here).
  // `scale` 0: from the screen's density. Without a video system, or when the window cannot be made,
  // the object exists without a window and without a timer.
  TPDAUIEngineWinCE(HINSTANCE instance, char const* className, char const* title, int windowMode, uint8_t flag,
                    double scale, int forcedWidth, int forcedHeight, int forcedLeft, int forcedTop, int displayKind,
                    char const* text);
  // Stops the timer and destroys the window before the engine goes.
  ~TPDAUIEngineWinCE() override;

  // Applies the mode again (forced) when one page is open, then runs while the stack is deeper than
  // `depth` and no quit was asked. A closed window (WM_QUIT) sets the quit flag, which ends every loop.
  void MessageLoop(size_t depth) override;
  void ShowErrorMessage(char const* text, char const* caption) override;
  // Ends the process at once with exit status -1; never returns.
  [[noreturn]] void Terminate() override;
  // The whole window waits to be painted; kinds 1 and 2 paint at once.
  void Invalidate(int kind) override;
  // Only for an element of the top page; a posted paint when that page is closing.
  void InvalidateElement(TPDAUIEngineElement* element) override;
  int SetContinuousRedraw(bool on, int unused = 0) override;
  void AddNativeMessageCommand(int message, char const* command, TPDAUIEngineElement* target) override;
  void RemoveNativeMessageCommand(int message, TPDAUIEngineElement* target) override;
  // Down or toggled.
  bool IsKeyDown(int key) override;
  bool HasHardwareKeyboard() override;
  bool IsTouchScreen() override { return true; }
  bool UseDragThreshold() override { return true; }
  // Every key joins the application keys; the hardware buttons 0xC1-0xC6 have no claim to make here.
  void RegisterAppKey(int key, char const* text) override;
  // No touch calibration on this system: false.
  int CalibrateTouch() override;
  // Codes 0 (0 degrees) and 1 (90); -1 the next one. The window's sides swap; the code set (or, on
  // failure, the current one) is written back.
  void SetScreenRotation(int& rotation) override;
  // Paints at once and writes the double buffer as a BMP file.
  bool SaveScreenshot(char const* file) override;
  void SetWindowMode(int mode, int force) override;
  // 2 doubles a window at scale 1; anything else means 1 and halves a window at 2; 0 from the screen.
  void SetScale(int scale) override;
  // In the code page's 8-bit text; the clipboard holds UTF-8.
  void SetClipboardText(DString const& text) override;
  DString GetClipboardText() override;

  // The window's messages: what the system's window procedure of the class does.
  LRESULT WindowProcedure(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

  // The instance the window procedure serves; none while no binding exists.
  static TPDAUIEngineWinCE* instance;

  HINSTANCE instanceHandle = nullptr;
  HWND window = nullptr;
  int previousWindowMode = 0;
  VectorP<NativeMessageCommand> nativeMessageCommands{5, 5, true};
  // The constructor's scale as a whole number; 0 = from the screen's density.
  int configuredScale = 0;
  // The wake-up hook took a stylus press: its moves and release are swallowed.
  bool swallowPointer = false;
  bool continuousRedraw = false;

  // The element timer's id and period.
  static constexpr uintptr_t kTimerId = 6;
  static constexpr uint32_t kTimerPeriodMs = 50;

 private:
  // The scale from the screen's density: pixels per inch / 96, at least 1.
  static float ScreenScale();
  // The screen's size with its sides as the rotation has them.
  void ScreenDims(int& width, int& height) const;
  void Paint();
  bool NativeCommand(uint32_t message, WPARAM wParam, LPARAM lParam);
  // The window's characters are UTF-16 units; the toolkit reads the program's code page. -1 while a
  // pair waits for its second half.
  int CharInCodePage(char16_t unit);

  std::unique_ptr<plat::WindowClass> published_;
  // The stand-in display turned by 90 degrees.
  bool rotated_ = false;
  char16_t highSurrogate_ = 0;
};
