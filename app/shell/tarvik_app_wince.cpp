#include "app/shell/tarvik_app_wince.h"

#include <string>

#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/facade/config.h"
#include "platform/window_class.h"

namespace {

bool Holds(char16_t const* line, std::u16string const& what) {
  return line != nullptr && std::u16string(line).find(what) != std::u16string::npos;
}

}  // namespace

TTarvikAppWinCE::~TTarvikAppWinCE() = default;

bool TTarvikAppWinCE::Init() {
  // A window that came up after the entry's hand-over test: raised, and this start ends.
  if (plat::FindWindowClass(kWindowClass)) {
    plat::RaiseWindowClass(kWindowClass);
    return false;
  }
  engine.Inicializa0();
  TConfig& c = *engine.config;
  int const windowMode = c.WindowsMaximizeMode;
  bool const compileSkins = Holds(commandLine, u"/compileskins");
  bool const inchVersion = Holds(commandLine, u"/inchversion");
  DString splash;
  if (!compileSkins) GetSplashBitmapPath(splash);
  double const scale = compileSkins ? 1.0 : static_cast<double>(static_cast<float>(c.WindowsScale));
  TPDAUIEngineWinCE* binding =
      CreateToolkit(instanceHandle, kWindowClass, "Tarvik", windowMode, 0, scale, c.WindowsForcedWidth,
                    c.WindowsForcedHeight, c.WindowsForcedPosX, c.WindowsForcedPosY,
                    c.WindowsForcedVirtualKeyboard, compileSkins ? "" : splash.c_str());
  toolkit = binding;
  mainWindow = binding->window;
  engine.Inicializa2_hWnd(mainWindow, instanceHandle, mainWindow);
  toolkit->compileSkins = compileSkins;
  toolkit->inchVersion = inchVersion;
  bool const ok = TTarvikApp::Init();
  toolkit->InstallFontCallbacks();
  return ok;
}

void TTarvikAppWinCE::OnQuit() {}

TPDAUIEngineWinCE* TTarvikAppWinCE::CreateToolkit(HINSTANCE instance, char const* className, char const* title,
                                                  int windowMode, uint8_t flag, double scale, int forcedWidth,
                                                  int forcedHeight, int forcedLeft, int forcedTop,
                                                  int displayKind, char const* splashPath) {
  return new TPDAUIEngineWinCE(instance, className, title, windowMode, flag, scale, forcedWidth, forcedHeight,
                               forcedLeft, forcedTop, displayKind, splashPath);
}
