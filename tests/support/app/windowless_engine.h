#pragma once

#include <cstddef>

#include "app/uiengine/pdaui_engine.h"

namespace quorv_test {

// The toolkit engine without a window or a device: every platform operation does nothing and answers
// no. Header-only, for the fuzz targets and benchmarks that link no test support.
class WindowlessEngine : public TPDAUIEngine {
 public:
  void MessageLoop(size_t /*depth*/) override {}
  void ShowErrorMessage(char const* /*text*/, char const* /*caption*/) override {}
  void Invalidate(int /*kind*/) override {}
  void InvalidateElement(TPDAUIEngineElement* /*element*/) override {}
  void AddNativeMessageCommand(int /*message*/, char const* /*command*/, TPDAUIEngineElement* /*target*/) override {}
  void RemoveNativeMessageCommand(int /*message*/, TPDAUIEngineElement* /*target*/) override {}
  bool IsKeyDown(int /*key*/) override { return false; }
  bool HasHardwareKeyboard() override { return false; }
  bool IsTouchScreen() override { return true; }
  bool UseDragThreshold() override { return true; }
  void RegisterAppKey(int /*key*/, char const* /*text*/) override {}
  int CalibrateTouch() override { return 0; }
  void SetScreenRotation(int& /*rotation*/) override {}
  bool SaveScreenshot(char const* /*file*/) override { return false; }
  void SetWindowMode(int mode, int /*unused*/) override { windowMode = mode; }
  void SetScale(int /*scale*/) override {}
  void SetClipboardText(DString const& /*text*/) override {}
  DString GetClipboardText() override { return DString(); }
};

}  // namespace quorv_test
