/*
 * Stands in for the application, its window binding and its two pages in tests, writing what
 * happens to them into one TarvikLife that the test owns. The application's Create methods hand
 * out recording subclasses, and each of these holds a reference to that same record. Most
 * overrides note the event first and then call the base class, so the ordinary behaviour still
 * runs. Destructors write to the record as well, so it has to outlive the application, the pages
 * and the toolkit.
 */
#include "tests/support/app/tarvik_app_double.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "engine/facade/display_power.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "platform/window_surface.h"

namespace quorv_test {

namespace {

// Each part begins with a space so that it can be appended to an event name: with the hold
// released and no engine interface, the toolkit's event reads "toolkit deleted closed". The fixed
// name stays in front, so TarvikLife::Index finds the event whatever follows it.
std::string Found() {
  std::string s;
  if (!TDisplayPower::Global().Backlight_Held()) s += " closed";
  if (Engine_Interface() != nullptr) s += " engine";
  return s;
}

class RecordingBinding : public TPDAUIEngineWinCE {
 public:
  RecordingBinding(TarvikLife& life, HINSTANCE instance, char const* className, char const* title, int windowMode,
                   uint8_t flag, double scale, int forcedWidth, int forcedHeight, int forcedLeft, int forcedTop,
                   int displayKind, char const* splashPath)
      : TPDAUIEngineWinCE(instance, className, title, windowMode, flag, scale, forcedWidth, forcedHeight, forcedLeft,
                          forcedTop, displayKind, splashPath),
        life_(life) {
    // Counted once the base constructor has finished, and taken off in the destructor body before
    // the base destructor runs.
    ++life_.toolkitsAlive;
  }
  ~RecordingBinding() override {
    life_.events.push_back("toolkit deleted" + Found());
    --life_.toolkitsAlive;
  }
  void ShowErrorMessage(char const* text, char const* caption) override {
    // A std::string cannot be built from a null pointer, so null is stored as an empty text. The
    // box is stored before the callback runs, which lets the callback find it in errorBoxes.
    life_.errorBoxes.push_back({text != nullptr ? text : "", caption != nullptr ? caption : ""});
    if (life_.whileErrorBox) life_.whileErrorBox();
  }
  void RegisterAppKey(int key, char const* text) override {
    life_.appKeys.emplace_back(key, text != nullptr ? text : "");
    TPDAUIEngineWinCE::RegisterAppKey(key, text);
  }

 private:
  TarvikLife& life_;
};

class RecordingMainPage : public TPageMain {
 public:
  RecordingMainPage(TestTarvikApp* a) : TPageMain(a), test_(a), life_(a->life_) {}
  ~RecordingMainPage() override { life_.events.push_back("main deleted" + Found()); }
  void OnCommand(TPDAUIEngineCommand* c) override {
    std::string const text = c->command.c_str();
    if (text == "load") {
      life_.events.push_back("main load");
      TPDAUIEngine& t = *engine;
      // The hooks have different function types, so they are cast to one pointer type and counted
      // in a single loop; 17 means all are installed, 16 that one is null.
      void const* const hooks[] = {
          reinterpret_cast<void const*>(t.TranslateTextHook), reinterpret_cast<void const*>(t.PlaySoundHook),
          reinterpret_cast<void const*>(t.SetSoundVolumeHook), reinterpret_cast<void const*>(t.GetSoundVolumeHook),
          reinterpret_cast<void const*>(t.GetSoundMuteHook), reinterpret_cast<void const*>(t.SetSoundMuteHook),
          reinterpret_cast<void const*>(t.SkinChangedHook), reinterpret_cast<void const*>(t.WakeUpHook),
          reinterpret_cast<void const*>(t.QuitHook), reinterpret_cast<void const*>(t.TextInputHook),
          reinterpret_cast<void const*>(t.ComboChoiceHook), reinterpret_cast<void const*>(t.ContextMenuHook),
          reinterpret_cast<void const*>(t.AppKeyHook), reinterpret_cast<void const*>(t.SetBrightnessHook),
          reinterpret_cast<void const*>(t.GetBrightnessHook), reinterpret_cast<void const*>(t.CreateUserControlHook),
          reinterpret_cast<void const*>(t.TextCommandHook)};
      life_.hooks = 0;
      for (void const* h : hooks) life_.hooks += h != nullptr ? 1 : 0;
      // Compared as a TTarvikApp pointer because a base subobject may have another address than
      // the whole object.
      life_.userDataIsApp = t.userData == static_cast<TTarvikApp*>(test_);
      // Each value is set and read back through the toolkit, so a working volume hook pair leaves
      // 37 in the record. Mute is switched off again afterwards; the volume is not put back.
      t.SetSoundVolume(37, 0);
      life_.volume = t.GetSoundVolume(0, 0);
      t.SetSoundMute(1, 0);
      life_.muted = t.GetSoundMute(0, 0);
      t.SetSoundMute(0, 0);
      // Released again by the facade's Close: a deletion that still finds it held came before it.
      TDisplayPower::Global().Hold_Backlight(true);
      // The callback runs before the quit and before the base page has handled "load".
      if (test_->onMainLoad) test_->onMainLoad();
      if (test_->quitOnMainLoad) engine->Quit();
    } else if (c->sender == nullptr) {
      // A native message's command; the page's own commands to itself are its building.
      life_.events.push_back("main command " + text);
      if (test_->quitOnCommand) engine->Quit();
    }
    // Reached even after Quit was called, so the base page still handles the command.
    TPageMain::OnCommand(c);
  }

 private:
  TestTarvikApp* test_;
  TarvikLife& life_;
};

class RecordingSplashPage : public TPageSplash {
 public:
  RecordingSplashPage(TestTarvikApp* a) : TPageSplash(a), test_(a), life_(a->life_) {}
  ~RecordingSplashPage() override { life_.events.push_back("splash deleted" + Found()); }
  void OnCommand(TPDAUIEngineCommand* c) override {
    if (c->command == "load") {
      life_.events.push_back("splash load");
      // The unchecked cast relies on the engine being a window binding, as the one from
      // CreateToolkit is.
      auto* binding = static_cast<TPDAUIEngineWinCE*>(engine);
      plat::GetClientSize(binding->window, life_.windowWidth, life_.windowHeight);
      life_.compileSkins = engine->compileSkins;
      life_.inchVersion = engine->inchVersion;
      life_.skinName = engine->skinSettings.skinName.c_str();
    }
    TPageSplash::OnCommand(c);
  }
  void OnTimer(uint32_t last, uint32_t now) override {
    life_.events.push_back("splash tick");
    if (test_->startupFails) {
      // What the engine's start-up does when it fails: it tells the application and quits the toolkit.
      test_->startupFailed = 1;
      // The flag is set before quitting, and the return keeps the base page's own timer work from
      // running in this case.
      engine->Quit();
      return;
    }
    TPageSplash::OnTimer(last, now);
  }

 private:
  TestTarvikApp* test_;
  TarvikLife& life_;
};

}  // namespace

// With the events "splash load", "main load" and "main deleted", the prefix "main" gives 1. An
// event shorter than the prefix does not match, and an empty prefix matches the first event.
int TarvikLife::Index(std::string const& prefix) const {
  for (size_t i = 0; i < events.size(); ++i) {
    if (events[i].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(i);
  }
  return -1;
}

// The arguments are recorded before the binding is built, so they are there even if construction
// does not complete. The three texts are assigned to std::string and must not be null.
TPDAUIEngineWinCE* TestTarvikApp::CreateToolkit(HINSTANCE instance, char const* className, char const* title,
                                                int windowMode, uint8_t flag, double scale, int forcedWidth,
                                                int forcedHeight, int forcedLeft, int forcedTop, int displayKind,
                                                char const* splashPath) {
  TarvikLife::ToolkitArgs a;
  a.className = className;
  a.title = title;
  a.splashPath = splashPath;
  a.windowMode = windowMode;
  a.flag = flag;
  a.scale = scale;
  a.forcedWidth = forcedWidth;
  a.forcedHeight = forcedHeight;
  a.forcedLeft = forcedLeft;
  a.forcedTop = forcedTop;
  a.displayKind = displayKind;
  life_.toolkits.push_back(a);
  return new RecordingBinding(life_, instance, className, title, windowMode, flag, scale, forcedWidth, forcedHeight,
                              forcedLeft, forcedTop, displayKind, splashPath);
}

// Both pages keep a pointer to this application and read its options when an event arrives, so an
// option changed after creation still counts.
TPageMain* TestTarvikApp::CreateMainPage() { return new RecordingMainPage(this); }
TPageSplash* TestTarvikApp::CreateSplashPage() { return new RecordingSplashPage(this); }

int TestTarvikApp::ShowMessageBox(char const* text, char const* /*title*/, uint32_t /*flags*/, int /*timeout*/) {
  // The count before the push is the index of this call: with answers {6, 7} the first call
  // returns 6, the second 7 and the third 0.
  size_t const n = messageBoxes.size();
  messageBoxes.push_back(text != nullptr ? text : "");
  return n < messageBoxAnswers.size() ? messageBoxAnswers[n] : 0;
}

void TestTarvikApp::ScriptFields(std::map<TEnumCampo, TValCampo> values) {
  fields_ = std::move(values);
  fieldSourceContext = this;
  // The lambda captures nothing and reaches the table through the context pointer. A field missing
  // from the table returns false and leaves the value untouched.
  fieldSource = [](void* context, TEnumCampo field, TValCampo& value, bool, bool) {
    auto& fields = static_cast<TestTarvikApp*>(context)->fields_;
    auto const i = fields.find(field);
    if (i == fields.end()) return false;
    value = i->second;
    return true;
  };
}

TarvikLife* TestTarvikFactory::life = nullptr;
std::function<void(TestTarvikApp&)> TestTarvikFactory::configure;

// The life pointer is dereferenced without a check, so it must be set first. The options are
// applied before the caller receives the object.
TTarvikApp* TestTarvikFactory::Make() {
  auto* app = new TestTarvikApp(*life);
  if (configure) configure(*app);
  return app;
}

}  // namespace quorv_test
