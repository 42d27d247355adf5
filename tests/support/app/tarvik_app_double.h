#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/shell/page_main.h"
#include "app/shell/page_splash.h"
#include "app/shell/tarvik_app_wince.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/elements/campos.h"

namespace quorv_test {

// What a start of the application did, kept by the test beyond the application object's life: the
// life of its pages and toolkit in order, the toolkit's construction, the error boxes asked for, the
// native commands the main page received and the answers of the operations a test scripted.
struct TarvikLife {
  // The binding's twelve arguments.
  struct ToolkitArgs {
    std::string className, title, splashPath;
    int windowMode = 0, flag = 0, forcedWidth = 0, forcedHeight = 0, forcedLeft = 0, forcedTop = 0,
        displayKind = 0;
    double scale = -1;
  };
  // Events in order: "splash load", "splash tick", "splash deleted", "main load", "main command X",
  // "main deleted", "toolkit deleted"; a deletion is followed by what it found, " closed" when the facade
  // had been closed by then (its backlight hold released) and " engine" while the facade still existed.
  std::vector<std::string> events;
  std::vector<ToolkitArgs> toolkits;
  struct ErrorBox {
    std::string text, caption;
  };
  std::vector<ErrorBox> errorBoxes;
  // The keys claimed for the application key hook, with their parameter texts, in order.
  std::vector<std::pair<int, std::string>> appKeys;
  // Called inside every error box, as a box the user reads while the toolkit's clock runs.
  std::function<void()> whileErrorBox;
  // What the window's binding held when the splash page was shown: the size of the window's client,
  // the toolkit's flags and skin.
  int windowWidth = 0, windowHeight = 0;
  bool compileSkins = false, inchVersion = false;
  std::string skinName;
  int toolkitsAlive = 0;
  // When the main page was loaded: how many of the toolkit's 17 hooks were installed, whether their user
  // data was the application object, and the toolkit's sound volume and mute as its hooks answered.
  int hooks = 0;
  bool userDataIsApp = false;
  int volume = -1;
  bool muted = false;

  // Whether an event is there, and the index of the first that begins with the text (-1 when none).
  int Index(std::string const& prefix) const;
};

// The application object of the tests: the platform's own class with a binding that records instead
// of showing error boxes, and pages that record their life. The main page quits the toolkit when it is
// loaded (`quitOnMainLoad`) or when a native command reaches it (`quitOnCommand`); the splash page can
// report an engine start-up that ended the run (`startupFails`).
class TestTarvikApp : public TTarvikAppWinCE {
 public:
  explicit TestTarvikApp(TarvikLife& life) : life_(life) {}

  TPDAUIEngineWinCE* CreateToolkit(HINSTANCE instance, char const* className, char const* title, int windowMode,
                                   uint8_t flag, double scale, int forcedWidth, int forcedHeight, int forcedLeft,
                                   int forcedTop, int displayKind, char const* splashPath) override;
  TPageMain* CreateMainPage() override;
  TPageSplash* CreateSplashPage() override;
  int ShowMessageBox(char const* text, char const* title, uint32_t flags, int timeout) override;

  // Engine field values the pages read through the application, as a table.
  void ScriptFields(std::map<TEnumCampo, TValCampo> values);

  bool quitOnMainLoad = true;
  bool quitOnCommand = true;
  bool startupFails = false;
  // Called when the main page has been loaded (shown), after its event is recorded.
  std::function<void()> onMainLoad;
  // Answers of the message box, by call; 0 after the table.
  std::vector<int> messageBoxAnswers;
  std::vector<std::string> messageBoxes;

  TarvikLife& life_;

 private:
  std::map<TEnumCampo, TValCampo> fields_;
};

// A test application over a toolkit the test owns, and over a viewer of the test's when one is
// given: it deletes neither, nor a main page the test set.
class HeadlessTarvikApp : public TestTarvikApp {
 public:
  HeadlessTarvikApp(TarvikLife& life, TPDAUIEngine& t) : TestTarvikApp(life) { toolkit = &t; }
  HeadlessTarvikApp(TarvikLife& life, TPDAUIEngine& t, TVisor_QuorvGPSPocket& v)
      : HeadlessTarvikApp(life, t) {
    engine.visor = &v;
    borrowedViewer_ = true;
  }
  ~HeadlessTarvikApp() override {
    if (borrowedViewer_) engine.visor = nullptr;
    toolkit = nullptr;
    mainPage = nullptr;
  }

 private:
  bool borrowedViewer_ = false;
};

// Makes the application object of a test through the entry; the life and options are set before.
struct TestTarvikFactory {
  static TarvikLife* life;
  static std::function<void(TestTarvikApp&)> configure;
  static TTarvikApp* Make();
};

}  // namespace quorv_test
