#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_font_manager.h"
#include "tests/support/app/windowless_engine.h"

namespace quorv_test {

// The toolkit engine without a window: redraw requests, error boxes and window modes are recorded,
// keys are down as a table says, the clipboard is a text in memory, and time is a manual clock the test
// moves. Its message loop runs the test's scripted steps, one per pass, each pass followed by a 50 ms
// tick, until the stack is back to the loop's depth or the quit flag is set.
class HeadlessEngine : public WindowlessEngine {
 public:
  struct ErrorBox {
    std::string text;
    std::string caption;
  };

  void ShowErrorMessage(char const* text, char const* caption) override;
  void Invalidate(int kind) override { invalidations.push_back(kind); }
  void InvalidateElement(TPDAUIEngineElement* element) override { invalidatedElements.push_back(element); }
  bool IsKeyDown(int key) override;
  uint32_t GetElapsedMs() override { return now; }
  void MessageLoop(size_t depth) override;
  void SetWindowMode(int mode, int unused) override;
  bool UseDragThreshold() override { return dragThreshold; }
  bool HasHardwareKeyboard() override { return hardwareKeyboard; }
  void SetClipboardText(DString const& text) override { clipboard = text.c_str(); }
  DString GetClipboardText() override {
    DString text(clipboard.c_str());
    if (clipboardCodepage >= 0) text.SetCodepage(clipboardCodepage);
    return text;
  }

  // The manual clock, in engine milliseconds.
  uint32_t now = 0;
  std::vector<int> invalidations;
  std::vector<TPDAUIEngineElement*> invalidatedElements;
  std::vector<ErrorBox> errors;
  // Keys not named are up.
  std::map<int, bool> keysDown;
  std::vector<int> windowModes;
  bool dragThreshold = true;
  bool hardwareKeyboard = false;
  std::string clipboard;
  // The code page the clipboard's text is recorded in; the process default when negative.
  int clipboardCodepage = -1;
  // Taken from the front by the innermost running loop; a step may start a loop of its own.
  std::deque<std::function<void()>> script;
  // Passes a loop makes with its script empty before it gives up (and says so in `loopGaveUp`).
  int idlePasses = 200;
  bool loopGaveUp = false;
  // The depth of every loop entered, in order.
  std::vector<size_t> loopDepths;
};

// A font with fixed metrics: each character half the size wide, a line the size high, lines broken at
// spaces within the width. It records what it is asked.
class RecordingFontRenderer : public TPDAUIEngineFontManager::TFontRenderer {
 public:
  struct Drawn {
    std::string text;
    TRectIG rect;
    int flags;
    TColorIG colour;
    int maxLines;
    int fontSize;
  };

  // Appends a renderer of that name to the engine's font manager, which owns it.
  static RecordingFontRenderer* AddTo(TPDAUIEngine& engine, char const* name);

  void AdjustFontSize(TPDAUIEngineFontDesc& desc) override;
  TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags) override;
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags) override;
  void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                DString const& text, TRectIG& rect, int flags, int maxLines) override;
  int GetMemorySize() const override { return 0; }

  // The sizes AdjustFontSize was asked for, in order.
  std::vector<int> adjusted;
  std::vector<Drawn> drawn;
};

}  // namespace quorv_test
