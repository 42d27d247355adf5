#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_font_manager.h"

namespace quorv_test {

// The toolkit engine without a window: redraw requests and error boxes are recorded, keys are down as
// a table says, and time is a manual clock the test moves.
class HeadlessEngine : public TPDAUIEngine {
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

  // The manual clock, in engine milliseconds.
  uint32_t now = 0;
  std::vector<int> invalidations;
  std::vector<TPDAUIEngineElement*> invalidatedElements;
  std::vector<ErrorBox> errors;
  // Keys not named are up.
  std::map<int, bool> keysDown;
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
