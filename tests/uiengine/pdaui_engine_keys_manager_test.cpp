// Key bindings: key files read, and key sequences on the engine's manual clock turned into the
// commands the top page got (with their time field) and the text-command hook's calls.
#include "app/uiengine/pdaui_engine_keys_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/uiengine/engine_pages.h"

using engine_test::Stack;
using engine_test::XmlPage;

namespace {

// A command as the page got it: its text and time field.
struct Got {
  std::string text;
  int elapsedMs;
  bool operator==(Got const& o) const { return text == o.text && elapsedMs == o.elapsedMs; }
};

std::ostream& operator<<(std::ostream& os, Got const& g) { return os << g.text << "@" << g.elapsedMs; }

// A key event at a time of the engine's clock: 'd' down, 'u' up, 't' a tick.
struct Event {
  uint32_t at;
  char kind;
  int key;
};

std::string Binding(int key, char const* when, char const* command, char const* extra = "") {
  std::string s = "<keyDefinition key=\"";
  s += std::to_string(key);
  s += "\" when=\"";
  s += when;
  s += "\" command=\"";
  s += command;
  s += "\" ";
  s += extra;
  s += "/>";
  return s;
}

// The page on top and the bindings of the text.
struct Keys {
  explicit Keys(std::string const& bindings, char const* pageXml = "<page id=\"pageMain\"/>") {
    page = s.Push("page", pageXml);
    page->received.clear();
    EXPECT_TRUE(s.engine.keysManager.LoadText(("<keys>" + bindings + "</keys>").c_str()));
  }
  // Runs the events; a key down or up between ticks is at its own time.
  void Run(std::vector<Event> const& events) {
    for (Event const& e : events) {
      s.engine.now = e.at;
      if (e.kind == 'd') s.engine.keysManager.OnKeyDown(e.key);
      if (e.kind == 'u') s.engine.keysManager.OnKeyUp(e.key);
      if (e.kind == 't') s.engine.OnTimerTick();
    }
  }
  // Down at `from`, ticks every 50 ms, up at `to`.
  void Hold(int key, uint32_t from, uint32_t to) {
    std::vector<Event> events = {{from, 'd', key}};
    for (uint32_t t = from + 50; t < to; t += 50) events.push_back({t, 't', 0});
    events.push_back({to, 'u', key});
    Run(events);
  }
  std::vector<Got> Commands() const {
    std::vector<Got> got;
    for (XmlPage::Received const& r : page->received) got.push_back({r.text, r.elapsedMs});
    return got;
  }
  Stack s;
  XmlPage* page;
};

}  // namespace

TEST(KeyBindings, ByTheKindOfPress) {
  struct Case {
    char const* name;
    std::string bindings;
    uint32_t heldMs;
    std::vector<Got> got;
  };
  std::vector<Case> const cases = {
      {"long press once, then no short press",
       Binding(13, "longpressed", "long") + Binding(13, "shortpressed", "short"), 1000, {{"long", 0}}},
      {"short press at a release within 650 ms",
       Binding(13, "longpressed", "long") + Binding(13, "shortpressed", "short"), 300, {{"short", 0}}},
      {"650 ms is still short", Binding(13, "longpressed", "long") + Binding(13, "shortpressed", "short"), 650,
       {{"short", 0}}},
      {"release after the short press: not in the same event",
       Binding(13, "shortpressed", "short") + Binding(13, "unpress", "release"), 300, {{"short", 0}}},
      {"release before the short press takes it",
       Binding(13, "unpress", "release") + Binding(13, "shortpressed", "short"), 300, {{"release", 0}}},
      {"press keeps short and long away",
       Binding(13, "press", "down") + Binding(13, "shortpressed", "short") + Binding(13, "longpressed", "long"), 1000,
       {{"down", 0}}},
      {"press, short hold", Binding(13, "press", "down") + Binding(13, "shortpressed", "short"), 300, {{"down", 0}}},
      {"pressed at the down, every tick and the release",
       Binding(13, "pressed", "repeat"), 160, {{"repeat", 0}, {"repeat", 50}, {"repeat", 50}, {"repeat", 50},
                                               {"repeat", 10}}},
      {"another key's bindings", Binding(27, "unpress", "other"), 300, {}},
      {"unknown kinds are releases", Binding(13, "whenever", "release"), 300, {{"release", 0}}},
  };
  for (Case const& c : cases) {
    Keys k(c.bindings);
    k.Hold(13, 1000, 1000 + c.heldMs);
    EXPECT_EQ(k.Commands(), c.got) << c.name;
    EXPECT_EQ(k.s.engine.keysManager.pressed.Count(), 0) << c.name;
  }
}

TEST(KeyBindings, TwoKeysFireOnceWhenTheSecondGoesDown) {
  Keys k(Binding(17, "twokeyspress", "both", "key2=\"65\""));
  k.Run({{100, 'd', 17}, {150, 't', 0}, {200, 'd', 65}, {250, 't', 0}, {300, 't', 0}, {350, 'u', 65},
         {400, 'd', 65}, {450, 'u', 65}, {500, 'u', 17}});
  EXPECT_EQ(k.Commands(), (std::vector<Got>{{"both", 0}}));
  // The second key alone, or first, does not fire it.
  Keys alone(Binding(17, "twokeyspress", "both", "key2=\"65\""));
  alone.Run({{100, 'd', 65}, {150, 't', 0}, {200, 'u', 65}});
  EXPECT_TRUE(alone.Commands().empty());
}

// A page that closes itself from a binding's command stays until its handler is over.
TEST(KeyBindings, ThePageIsInsideItsInputMeanwhile) {
  Keys k(Binding(27, "unpress", "cancel"));
  bool closed = true;
  k.page->onCommand = [&](TPDAUIEngineCommand*) {
    k.page->Close(0);
    closed = k.s.engine.ClosePage(k.page, true);
  };
  k.Hold(27, 0, 100);
  EXPECT_FALSE(closed);
  EXPECT_FALSE(k.page->inInput);
  k.s.engine.OnTimerTick();
  EXPECT_TRUE(k.s.engine.pages.empty());
}

TEST(KeyBindings, LimitedToAPage) {
  struct Case {
    char const* page;
    bool fires;
  };
  Case const cases[] = {{"<page id=\"pageMain\"/>", true}, {"<page id=\"pageMenu\"/>", false}, {"<page/>", false}};
  for (Case const& c : cases) {
    Keys k(Binding(13, "unpress", "go", "onlyInPage=\"pageMain\""), c.page);
    k.Hold(13, 0, 100);
    EXPECT_EQ(k.Commands().size(), c.fires ? 1u : 0u) << c.page;
  }
}

// A command the page takes ends the tick; one it does not take, or one with no page open, goes to the
// application's hook, whose answer the tick gives.
TEST(KeyBindings, ToTheHookWhenThePageDoesNotTakeIt) {
  struct Call {
    std::string command, aux;
    uint32_t interval;
    bool operator==(Call const& o) const { return command == o.command && aux == o.aux && interval == o.interval; }
  };
  static std::vector<Call> calls;
  struct Case {
    char const* name;
    bool page;
    bool pageTakes;
    bool hook;
    int answer;
    size_t calls;
  };
  Case const cases[] = {
      {"taken", true, true, true, 0, 0},          {"declined", true, false, true, 5, 1},
      {"no page", false, false, true, 5, 1},      {"declined, no hook", true, false, false, 0, 0},
  };
  for (Case const& c : cases) {
    Stack s;
    if (c.page) {
      XmlPage* p = s.Push("page");
      if (!c.pageTakes) p->onCommand = [](TPDAUIEngineCommand* cmd) { cmd->handled = 0; };
    }
    calls.clear();
    if (c.hook) {
      s.engine.TextCommandHook = [](void*, char const* command, char const* aux, uint32_t interval) {
        calls.push_back({command, aux, interval});
        return 5;
      };
    }
    ASSERT_TRUE(s.engine.keysManager.LoadText(
        "<keys><keyDefinition key=\"40\" when=\"pressed\" command=\"down\" commandAux=\"551\"/></keys>"));
    s.engine.now = 100;
    s.engine.keysManager.OnKeyDown(40);
    s.engine.now = 150;
    EXPECT_EQ(s.engine.keysManager.Tick(), c.answer) << c.name;
    ASSERT_EQ(calls.size(), c.calls * 2) << c.name;
    if (c.calls > 0) {
      EXPECT_EQ(calls[0], (Call{"down", "551", 0})) << c.name;
      EXPECT_EQ(calls[1], (Call{"down", "551", 50})) << c.name;
    }
  }
}

namespace {

std::string WriteFile(std::string const& name, std::string const& text) {
  std::string const path = quorv_test::TempDir() + "/" + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::vector<std::string> Described(TPDAUIEngineKeysManager const& m) {
  std::vector<std::string> d;
  for (int i = 0; i < m.definitions.Count(); ++i) {
    TPDAUIEngineKeysManager::TKeyDefinition const& k = m.definitions[i];
    std::string s = std::to_string(k.key);
    s += '/';
    s += std::to_string(k.key2);
    s += '/';
    s += TPDAUIEngineKeysManager::kWhenWords[k.when];
    s += '/';
    s += k.onlyInPage.c_str();
    s += '/';
    s += k.command.c_str();
    s += '/';
    s += k.commandAux.c_str();
    d.push_back(s);
  }
  return d;
}

}  // namespace

// Every "keyDefinition" at any depth in document order, with the defaults; a file without any gives
// none; a file that does not open, or does not parse, keeps the bindings there were.
TEST(KeyFile, DefinitionsAndTheirDefaults) {
  quorv_test::HeadlessEngine engine;
  TPDAUIEngineKeysManager& m = engine.keysManager;
  std::string const nested = WriteFile(
      "keys_nested.qxml",
      "<?xml version=\"1.0\"?>\n<keys>\n  <group name=\"map\">\n"
      "    <keyDefinition key=\"38\" when=\"pressed\" command=\"moveMapUp\" onlyInPage=\"pageMain\"/>\n"
      "    <sub><keyDefinition key=\"17\" key2=\"65\" when=\"twokeyspress\" command=\"all\" "
      "commandAux=\"x\"/></sub>\n"
      "  </group>\n  <keyDefinition/>\n  <keyDefinition key=\"F1\" when=\"Longpressed\"/>\n</keys>\n");
  ASSERT_TRUE(m.Load(nested.c_str(), &engine));
  std::vector<std::string> const read = {"38/0/pressed/pageMain/moveMapUp/", "17/65/twokeyspress/*/all/x",
                                         "0/0/unpress/*//", "0/0/unpress/*//"};
  EXPECT_EQ(Described(m), read);
  EXPECT_EQ(m.engine, &engine);

  struct Case {
    char const* name;
    std::string path;
    bool answer;
    size_t left;
  };
  std::vector<Case> const cases = {
      {"missing", quorv_test::TempDir() + "/no_such_keys.qxml", false, read.size()},
      {"not XML", WriteFile("keys_bad.qxml", "just text"), false, read.size()},
      {"empty", WriteFile("keys_empty.qxml", ""), false, read.size()},
      {"no definitions", WriteFile("keys_none.qxml", "<keys><other/></keys>"), true, 0},
  };
  for (Case const& c : cases) {
    ASSERT_TRUE(m.Load(nested.c_str(), &engine));
    EXPECT_EQ(m.Load(c.path.c_str(), &engine), c.answer) << c.name;
    EXPECT_EQ(static_cast<size_t>(m.definitions.Count()), c.left) << c.name;
  }
}
