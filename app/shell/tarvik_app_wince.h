#pragma once

#include <cstdint>

#include "app/shell/tarvik_app.h"

class TPDAUIEngineWinCE;

// The application object of this platform, the only one ever made: it creates the toolkit's window
// binding before the common start.
class TTarvikAppWinCE : public TTarvikApp {
 public:
  TTarvikAppWinCE() = default;
  ~TTarvikAppWinCE() override;

  // False, creating nothing, when a window of the program's class is already published (it is raised);
  // otherwise engine phase 0, the window binding made from the "Windows" settings and the command
  // line's "/compileskins" and "/inchversion", the window handed to the engine, then the common start.
  bool Init() override;
  void OnQuit() override;

  // Where a subclass gives a binding of its own; the arguments are the binding's constructor's.
  virtual TPDAUIEngineWinCE* CreateToolkit(HINSTANCE instance, char const* className, char const* title,
                                           int windowMode, uint8_t flag, double scale, int forcedWidth,
                                           int forcedHeight, int forcedLeft, int forcedTop, int displayKind,
                                           char const* splashPath);
};
