/*
 * Drives the toolkit engine from a script and a manual clock, and supplies a font whose metrics
 * are plain arithmetic. A pass of MessageLoop runs one scripted step, which may open or close
 * pages or quit, then moves the clock and ticks the timers. Nested loops draw on the same script.
 * In the font, FitFontSize rests on MeasureText, while DrawText only records.
 */
#include "tests/support/app/headless_engine.h"

#include <algorithm>

#include "app/uiengine/pdaui_engine_font_desc.h"

namespace quorv_test {

void HeadlessEngine::ShowErrorMessage(char const* text, char const* caption) {
  errors.push_back({text != nullptr ? text : "", caption != nullptr ? caption : ""});
}

void HeadlessEngine::MessageLoop(size_t depth) {
  loopDepths.push_back(depth);
  int idle = 0;
  while (pages.size() > depth && !quit) {
    if (!script.empty()) {
      // Taken off the queue before it runs, because a step may start a loop that reads the same
      // queue.
      std::function<void()> step = std::move(script.front());
      script.pop_front();
      step();
    } else if (++idle > idlePasses) {
      loopGaveUp = true;
      return;
    }
    // A step that quits gets no further tick.
    if (quit) return;
    now += 50;
    OnTimerTick();
  }
}

void HeadlessEngine::SetWindowMode(int mode, int unused) {
  windowModes.push_back(mode);
  WindowlessEngine::SetWindowMode(mode, unused);
}

bool HeadlessEngine::IsKeyDown(int key) {
  auto const i = keysDown.find(key);
  return i != keysDown.end() && i->second;
}

RecordingFontRenderer* RecordingFontRenderer::AddTo(TPDAUIEngine& engine, char const* name) {
  auto* r = new RecordingFontRenderer;
  r->name = name;
  engine.fontManager.AddRenderer(r);
  return r;
}

void RecordingFontRenderer::AdjustFontSize(TPDAUIEngineFontDesc& desc) { adjusted.push_back(desc.size); }

TSizeIG RecordingFontRenderer::MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth,
                                           int /*flags*/) {
  int const advance = desc.size / 2;
  std::string const s = text.c_str();
  int lines = s.empty() ? 0 : 1;
  int line = 0;
  int widest = 0;
  size_t i = 0;
  // At size 10 a character is 5 wide, so "ab cd" needs 25. Within 20 it breaks into two lines and
  // measures 10 by 20. A word wider than the limit stays whole, and a limit of 0 or less never
  // breaks.
  while (i < s.size()) {
    size_t const space = s.find(' ', i);
    size_t const end = space == std::string::npos ? s.size() : space;
    int const word = static_cast<int>(end - i) * advance;
    int const joined = line == 0 ? word : line + advance + word;
    if (line != 0 && maxWidth > 0 && joined > maxWidth) {
      ++lines;
      line = word;
    } else {
      line = joined;
    }
    widest = std::max(widest, line);
    i = end + 1;
  }
  return TSizeIG(widest, lines * desc.size);
}

int RecordingFontRenderer::FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect,
                                       int flags) {
  TPDAUIEngineFontDesc d = desc;
  // Steps down until the text fits. Size 1 is returned even if it does not.
  for (; d.size > 1; --d.size) {
    TSizeIG const s = MeasureText(d, text, rect.right - rect.left, flags);
    if (s.cx <= rect.right - rect.left && s.cy <= rect.bottom - rect.top) break;
  }
  return d.size;
}

void RecordingFontRenderer::DrawText(IDC& /*dc*/, TPDAUIEngineFontDesc const& desc, TColorIG const& colour,
                                     TColorIG const* /*background*/, DString const& text, TRectIG& rect, int flags,
                                     int maxLines) {
  drawn.push_back({text.c_str(), rect, flags, colour, maxLines, desc.size});
}

}  // namespace quorv_test
