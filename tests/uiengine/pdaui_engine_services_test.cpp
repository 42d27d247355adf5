// The engine's services: what it forwards to the application's hooks, the arrow keys turned with the
// screen, resizing, its memory and its state when made.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/uiengine/engine_pages.h"

using engine_test::Events;
using engine_test::Marker;
using engine_test::Stack;
using engine_test::XmlPage;

namespace {

// What the hooks were called with.
std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

int kUserData;

std::string Args(void* user, std::vector<int> const& v) {
  std::string s = user == &kUserData ? "user" : "other";
  for (int i : v) {
    s += ' ';
    s += std::to_string(i);
  }
  return s;
}

// The element the test hands over, made by the test.
TPDAUIEngineElement* gElement = nullptr;

std::string ElementArg(TPDAUIEngineElement* e) {
  return e != nullptr && e == gElement ? " element" : " other element";
}

struct Forwarding {
  char const* name;
  void (*install)(TPDAUIEngine&);
  int (*call)(TPDAUIEngine&);
  int answer;
  char const* recorded;
};

Forwarding const kForwarding[] = {
    {"GetSoundVolume",
     [](TPDAUIEngine& e) {
       e.GetSoundVolumeHook = [](void* u, int a, int b) {
         Calls().push_back(Args(u, {a, b}));
         return 55;
       };
     },
     [](TPDAUIEngine& e) { return e.GetSoundVolume(3, 4); }, 55, "user 3 4"},
    {"SetSoundVolume",
     [](TPDAUIEngine& e) { e.SetSoundVolumeHook = [](void* u, int a, int b) { Calls().push_back(Args(u, {a, b})); }; },
     [](TPDAUIEngine& e) {
       e.SetSoundVolume(5, 6);
       return 0;
     },
     0, "user 5 6"},
    {"GetSoundMute",
     [](TPDAUIEngine& e) {
       e.GetSoundMuteHook = [](void* u, int a, int b) {
         Calls().push_back(Args(u, {a, b}));
         return true;
       };
     },
     [](TPDAUIEngine& e) { return static_cast<int>(e.GetSoundMute(7, 8)); }, 1, "user 7 8"},
    {"SetSoundMute",
     [](TPDAUIEngine& e) { e.SetSoundMuteHook = [](void* u, int a, int b) { Calls().push_back(Args(u, {a, b})); }; },
     [](TPDAUIEngine& e) {
       e.SetSoundMute(1, 0);
       return 0;
     },
     0, "user 1 0"},
    {"GetBrightness",
     [](TPDAUIEngine& e) {
       e.GetBrightnessHook = [](void* u, int a, int b) {
         Calls().push_back(Args(u, {a, b}));
         return 80;
       };
     },
     [](TPDAUIEngine& e) { return e.GetBrightness(9, 10); }, 80, "user 9 10"},
    {"SetBrightness",
     [](TPDAUIEngine& e) { e.SetBrightnessHook = [](void* u, int a, int b) { Calls().push_back(Args(u, {a, b})); }; },
     [](TPDAUIEngine& e) {
       e.SetBrightness(-1, 2);
       return 0;
     },
     0, "user -1 2"},
    {"ShowTextInput",
     [](TPDAUIEngine& e) {
       e.TextInputHook = [](void* u, TPDAUIEngineElement* t, int f) {
         Calls().push_back(Args(u, {f}) + ElementArg(t));
         return 11;
       };
     },
     [](TPDAUIEngine& e) { return e.ShowTextInput(gElement, 1); }, 11, "user 1 element"},
    {"ShowComboChoice",
     [](TPDAUIEngine& e) {
       e.ComboChoiceHook = [](void* u, TPDAUIEngineElement* c, int f) {
         Calls().push_back(Args(u, {f}) + ElementArg(c));
         return 12;
       };
     },
     [](TPDAUIEngine& e) { return e.ShowComboChoice(gElement, 2); }, 12, "user 2 element"},
    {"ShowContextMenu",
     [](TPDAUIEngine& e) {
       e.ContextMenuHook = [](void* u, TPDAUIEngineElement* m, int x, int y) {
         Calls().push_back(Args(u, {x, y}) + ElementArg(m));
         return 13;
       };
     },
     [](TPDAUIEngine& e) { return e.ShowContextMenu(gElement, 30, 40); }, 13, "user 30 40 element"},
    {"TranslateTextInPlace",
     [](TPDAUIEngine& e) {
       e.TranslateTextHook = [](void* u, DString& t, int f) {
         Calls().push_back(Args(u, {f}) + " " + t.c_str());
         t = (std::string(t.c_str()) + " translated").c_str();
       };
     },
     [](TPDAUIEngine& e) {
       DString t("{E279}");
       e.TranslateTextInPlace(t, 3);
       return t == DString("{E279} translated") ? 1 : 0;
     },
     1, "user 3 {E279}"},
    {"TranslateText",
     [](TPDAUIEngine& e) {
       e.TranslateTextHook = [](void* u, DString& t, int f) {
         Calls().push_back(Args(u, {f}) + " " + t.c_str());
         t = "done";
       };
     },
     [](TPDAUIEngine& e) {
       DString const t("{E1}");
       DString const copy = e.TranslateText(t);
       return (t == DString("{E1}") ? 1 : 0) + (copy == DString("done") ? 2 : 0);
     },
     3, "user 1 {E1}"},
};

}  // namespace

// Each forwarding operation reaches its hook with the user data and its arguments and answers what the
// hook answers; without the hook it does nothing and answers 0 (a text stays as it was).
TEST(EngineServices, ForwardedToTheHooks) {
  TPDAUIEngineElement element;
  gElement = &element;
  for (Forwarding const& f : kForwarding) {
    for (bool hooked : {true, false}) {
      quorv_test::HeadlessEngine engine;
      engine.userData = &kUserData;
      if (hooked) f.install(engine);
      Calls().clear();
      int const got = f.call(engine);
      if (hooked) {
        EXPECT_EQ(got, f.answer) << f.name;
        EXPECT_EQ(Calls(), (std::vector<std::string>{f.recorded})) << f.name;
      } else {
        // A text stays as it was: the copy's original is still "{E1}" (1) and the copy not rewritten.
        EXPECT_EQ(got, std::string(f.name) == "TranslateText" ? 1 : 0) << f.name;
        EXPECT_TRUE(Calls().empty()) << f.name;
      }
    }
  }
}

TEST(EngineServices, ArrowKeysTurnWithTheScreen) {
  struct Case {
    int angle;
    std::vector<int> keys;  // what 36, 37, 38, 39, 40 and 41 become
  };
  Case const cases[] = {
      {0, {36, 37, 38, 39, 40, 41}},   {90, {36, 38, 39, 40, 37, 41}},  {180, {36, 39, 40, 37, 38, 41}},
      {270, {36, 40, 37, 38, 39, 41}}, {45, {36, 37, 38, 39, 40, 41}}, {-90, {36, 37, 38, 39, 40, 41}},
  };
  for (Case const& c : cases) {
    quorv_test::HeadlessEngine engine;
    engine.skinSettings.rotationAngle = c.angle;
    std::vector<int> got;
    for (int k = 36; k <= 41; ++k) got.push_back(engine.RotateArrowKey(k));
    EXPECT_EQ(got, c.keys) << c.angle;
  }
}

TEST(EngineServices, ResizeSetsTheScreenAndTheCoveringPages) {
  struct Case {
    char const* name;
    int width, height;
    int forcedWidth, forcedHeight;
    int screenWidth, screenHeight;
    bool landscape;
    int builds;
  };
  Case const cases[] = {
      {"nothing", 0, 0, 0, 0, 40, 30, false, 1},
      {"landscape, so rebuilt", 320, 240, 0, 0, 320, 240, true, 2},
      {"portrait", 240, 320, 0, 0, 240, 320, false, 1},
      {"forced sizes win", 320, 240, 200, 300, 200, 300, false, 1},
      {"forced width only", 320, 240, 100, 0, 100, 240, false, 1},
  };
  for (Case const& c : cases) {
    Stack s;
    XmlPage* full = s.Push("full", "<page><box flex=\"1\"/></page>");
    XmlPage* small = s.Push("small", "<page maximumWidth=\"10\" maximumHeight=\"10\"/>");
    XmlPage* top = s.Push("top", "<page><box flex=\"1\"/></page>");
    s.engine.forcedWidth = c.forcedWidth;
    s.engine.forcedHeight = c.forcedHeight;
    s.engine.invalidatedElements.clear();
    s.engine.OnResize(c.width, c.height);
    EXPECT_EQ(s.engine.skinSettings.screenWidth, c.screenWidth) << c.name;
    EXPECT_EQ(s.engine.skinSettings.screenHeight, c.screenHeight) << c.name;
    EXPECT_EQ(s.engine.skinSettings.landscape, c.landscape) << c.name;
    for (XmlPage* p : {full, top}) {
      EXPECT_EQ(p->width, c.screenWidth) << c.name << " " << p->name;
      EXPECT_EQ(p->height, c.screenHeight) << c.name << " " << p->name;
      // Laid out again: the child follows.
      EXPECT_EQ(p->children[0]->width, c.screenWidth) << c.name << " " << p->name;
    }
    EXPECT_EQ(small->width, 10) << c.name;
    EXPECT_EQ(top->builds, c.builds) << c.name;
    EXPECT_EQ(full->builds, 1) << c.name;
    if (c.width == 0) {
      EXPECT_TRUE(s.engine.invalidatedElements.empty());
    } else {
      EXPECT_FALSE(s.engine.invalidatedElements.empty()) << c.name;
      EXPECT_EQ(s.engine.invalidatedElements.back(), top) << c.name;
    }
  }
}

// Popups placed for the old size close; the page keeps its children.
TEST(EngineServices, ResizeClosesTheTopPagesPopups) {
  Stack s;
  XmlPage* top = s.Push("top", "<page><box flex=\"1\"/></page>");
  Marker popup("popup");
  top->ShowPopup(&popup);
  ASSERT_EQ(top->popups.size(), 1u);
  s.engine.OnResize(50, 60);
  EXPECT_TRUE(top->popups.empty());
  EXPECT_EQ(top->children.size(), 1u);
  EXPECT_EQ(top->builds, 1);
}

namespace {

// A font of a known size in memory.
class Sized : public quorv_test::RecordingFontRenderer {
 public:
  int GetMemorySize() const override { return 1000; }
};

}  // namespace

TEST(EngineServices, MemoryOfTheEngineTheFontsAndThePages) {
  Stack s;
  int const bare = s.engine.GetMemorySize();
  EXPECT_GE(bare, static_cast<int>(sizeof(TPDAUIEngine)));
  auto* font = new Sized;
  font->name = "Sized";
  s.engine.fontManager.AddRenderer(font);
  EXPECT_EQ(s.engine.GetMemorySize(), bare + 1000);
  XmlPage* a = s.Push("a", "<page><box/><box/></page>");
  XmlPage* b = s.Push("b");
  EXPECT_GT(a->GetMemorySize(), b->GetMemorySize());
  EXPECT_EQ(s.engine.GetMemorySize(), bare + 1000 + a->GetMemorySize() + b->GetMemorySize());
}

TEST(EngineServices, StateWhenMade) {
  quorv_test::HeadlessEngine engine;
  EXPECT_EQ(engine.paintKind, -1);
  EXPECT_EQ(engine.windowMode, 1);
  EXPECT_TRUE(engine.soundEnabled);
  EXPECT_FALSE(engine.quit);
  EXPECT_FALSE(engine.inputDisabled);
  EXPECT_FALSE(engine.drawing);
  EXPECT_EQ(engine.pageIndexAtKeyDown, -1);
  EXPECT_EQ(engine.forcedWidth, 0);
  EXPECT_EQ(engine.forcedHeight, 0);
  EXPECT_EQ(engine.forcedLeft, -1);
  EXPECT_EQ(engine.forcedTop, -1);
  EXPECT_EQ(engine.dc.view_width, 100.0f);
  EXPECT_EQ(engine.dc.view_height, 100.0f);
  EXPECT_TRUE(engine.pages.empty() && engine.heldKeys.empty() && engine.longPressedKeys.empty() &&
              engine.appKeys.empty());
  EXPECT_EQ(engine.userData, nullptr);
  EXPECT_TRUE(engine.QuitHook == nullptr && engine.CreateUserControlHook == nullptr &&
              engine.TextCommandHook == nullptr && engine.WakeUpHook == nullptr && engine.AppKeyHook == nullptr);
  EXPECT_EQ(engine.SetContinuousRedraw(true, 5), 0);
  // Byte for byte, with the inverted question mark of the Windows-1252 code page.
  std::string const letters = engine.keyboardLetters.c_str();
  std::string const want = std::string("@ABCDEFGHIJKLMNOPQRSTUVWXYZ|#0123456789|!0123456789-.,;=?") +
                           static_cast<char>(0xBF) + "!\"()\\/%$#@_";
  EXPECT_EQ(letters, want);
  EXPECT_EQ(letters.size(), 27u + 1 + 11 + 1 + 17 + 1 + 11);
  EXPECT_EQ(g_PDAUIEngineSkinSettings, &engine.skinSettings);

  // The headless platform keeps window modes and the clipboard.
  engine.SetWindowMode(3, 0);
  EXPECT_EQ(engine.windowModes, (std::vector<int>{3}));
  EXPECT_EQ(engine.windowMode, 3);
  engine.SetClipboardText("copied");
  EXPECT_STREQ(engine.GetClipboardText().c_str(), "copied");
}

TEST(EngineServices, QuitDropsTheFontsAndEndsTheLoops) {
  Stack s;
  auto* font = new Sized;
  font->name = "Sized";
  s.engine.fontManager.AddRenderer(font);
  int const fonts = s.engine.fontManager.GetMemorySize();
  ASSERT_GE(fonts, 1000);
  XmlPage m("m");
  s.engine.script.push_back([&] { s.engine.Quit(); });
  s.engine.RunModal(&m);
  EXPECT_TRUE(s.engine.quit);
  EXPECT_EQ(s.engine.fontManager.GetMemorySize(), fonts - 1000);
  EXPECT_EQ(s.engine.invalidations.back(), 0);
  EXPECT_FALSE(s.engine.loopGaveUp);
  EXPECT_TRUE(s.engine.pages.empty());
}
