// The engine's page stack: pushed and modal pages, closing with replies, quitting, hosted pages and the
// tick's removal of closed pages, through the headless engine with pages built from small skin texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/fichero_zkv_datos.h"
#include "tests/uiengine/engine_pages.h"

using engine_test::Events;
using engine_test::Stack;
using engine_test::Ticker;
using engine_test::XmlPage;

namespace {

using Log = std::vector<std::string>;

}  // namespace

TEST(PageStack, ShownPagesAreBuiltLoadedAndLaidOut) {
  Stack s;
  XmlPage* a = s.Push("a", "<page><box id=\"inner\" flex=\"1\"/></page>");
  EXPECT_EQ(s.Names(), (Log{"a"}));
  EXPECT_TRUE(a->shown);
  EXPECT_EQ(a->engine, &s.engine);
  EXPECT_EQ(a->page, a);
  EXPECT_EQ(a->builds, 1);
  EXPECT_EQ(Events(), (Log{"a load"}));
  ASSERT_EQ(a->received.size(), 1u);
  EXPECT_EQ(a->received[0].sender, nullptr);
  EXPECT_EQ(s.engine.invalidations, (std::vector<int>{1}));
  // Laid out on the screen: the page covers it and its child fills it.
  EXPECT_EQ(a->width, 40);
  EXPECT_EQ(a->height, 30);
  EXPECT_TRUE(a->coversScreen);
  ASSERT_EQ(a->children.size(), 1u);
  EXPECT_EQ(a->children[0]->width, 40);
  EXPECT_EQ(a->children[0]->height, 30);
}

// Pushed pages are the engine's: a closed one is deleted at the next tick. A modal page stays its
// caller's: closed, not deleted, and its result byte is RunModal's answer.
TEST(PageStack, ClosedPagesLeaveAtTheNextTick) {
  {
    Stack s;
    s.Push("a");
    XmlPage* b = s.Push("b");
    b->Close(4);
    EXPECT_EQ(s.Names(), (Log{"a", "b"}));
    s.engine.OnTimerTick();
    EXPECT_EQ(s.Names(), (Log{"a"}));
    EXPECT_EQ(Events().back(), "b deleted");
  }
  {
    XmlPage m("m");
    Stack s;
    s.Push("a");
    s.engine.script.push_back([&] {
      EXPECT_EQ(s.Names(), (Log{"a", "m"}));
      EXPECT_TRUE(m.modal);
      m.Close(9);
    });
    EXPECT_EQ(s.engine.RunModal(&m), 9);
    EXPECT_EQ(s.Names(), (Log{"a"}));
    EXPECT_EQ(s.engine.loopDepths, (std::vector<size_t>{1}));
    EXPECT_FALSE(s.engine.loopGaveUp);
    for (std::string const& e : Events()) EXPECT_NE(e, "m deleted");
  }
}

// The reply of a closing page reaches the page below with the closing page (or the sender it had) and
// the result byte; an empty reply and a quitting program deliver nothing.
TEST(PageStack, RepliesReachThePageBelow) {
  struct Case {
    char const* name;
    char const* reply;
    bool ownSender;
    bool quitting;
    bool delivered;
  };
  Case const cases[] = {
      {"okEnd from the page", "okEnd", false, false, true},
      {"okEnd from its sender", "okEnd", true, false, true},
      {"no reply", "", false, false, false},
      {"okEnd while quitting", "okEnd", false, true, false},
  };
  for (Case const& c : cases) {
    Stack s;
    XmlPage* a = s.Push("a");
    XmlPage* b = s.Push("b");
    TPDAUIEngineElement sender;
    b->reply = TPDAUIEngineCommand(c.ownSender ? &sender : nullptr, c.reply);
    b->result = 3;
    s.engine.quit = c.quitting;
    a->received.clear();
    ASSERT_TRUE(s.engine.ClosePage(b, false)) << c.name;
    if (c.delivered) {
      ASSERT_EQ(a->received.size(), 1u) << c.name;
      EXPECT_EQ(a->received[0].text, c.reply) << c.name;
      EXPECT_EQ(a->received[0].sender, c.ownSender ? &sender : static_cast<TPDAUIEngineElement*>(b)) << c.name;
      EXPECT_EQ(a->received[0].result, 3) << c.name;
    } else {
      EXPECT_TRUE(a->received.empty()) << c.name;
    }
    delete b;
  }
}

// A page closes only from the top of the stack and never inside its own input dispatch: nothing
// changes then. Pages without an id of their own are still told apart.
TEST(PageStack, ClosingRefusedOffTheTopAndInsideInput) {
  {
    Stack s;
    XmlPage loose("loose");
    EXPECT_FALSE(s.engine.ClosePage(&loose, true));
  }
  Stack s;
  XmlPage* a = s.Push("a");
  XmlPage* b = s.Push("b");
  ASSERT_TRUE(a->id.IsEmpty() && b->id.IsEmpty());
  EXPECT_FALSE(s.engine.ClosePage(a, true));
  EXPECT_EQ(s.Names(), (Log{"a", "b"}));
  EXPECT_EQ(a->engine, &s.engine);
  b->inInput = true;
  EXPECT_FALSE(s.engine.ClosePage(b, true));
  b->Close(0);
  s.engine.OnTimerTick();
  EXPECT_EQ(s.Names(), (Log{"a", "b"}));
  EXPECT_EQ(b->engine, &s.engine);
  // Once its handler is over, the close it asked for happens.
  b->inInput = false;
  s.engine.OnTimerTick();
  EXPECT_EQ(s.Names(), (Log{"a"}));
}

// The page that comes back on top is rebuilt when the skin changed under it, else redrawn.
TEST(PageStack, NewTopRebuiltWhenTheSkinChanged) {
  for (bool changed : {false, true}) {
    Stack s;
    XmlPage* a = s.Push("a", "<page><box/></page>");
    XmlPage* b = s.Push("b");
    if (changed) s.engine.skinSettings.themeMode = 1;
    s.engine.invalidatedElements.clear();
    Events().clear();
    ASSERT_TRUE(s.engine.ClosePage(b, true));
    if (changed) {
      EXPECT_EQ(a->builds, 2);
      EXPECT_EQ(Events(), (Log{"b deleted", "a load"}));
      EXPECT_EQ(a->builtTheme, 1);
      EXPECT_EQ(a->children.size(), 1u);
      EXPECT_EQ(a->width, 40);
    } else {
      EXPECT_EQ(a->builds, 1);
      EXPECT_EQ(Events(), (Log{"b deleted"}));
    }
    EXPECT_FALSE(a->NeedsReload());
    EXPECT_EQ(s.engine.invalidatedElements, (std::vector<TPDAUIEngineElement*>{a}));
  }
}

TEST(PageStack, NeedsReloadWhenTheBuiltValuesChange) {
  struct Case {
    char const* name;
    void (*change)(TPDAUIEngineSkinSettings&);
    bool reload;
  };
  Case const cases[] = {
      {"nothing", [](TPDAUIEngineSkinSettings&) {}, false},
      {"skin", [](TPDAUIEngineSkinSettings& s) { s.skinName = "night"; }, true},
      {"theme", [](TPDAUIEngineSkinSettings& s) { s.themeMode = 3; }, true},
      {"orientation", [](TPDAUIEngineSkinSettings& s) { s.landscape = !s.landscape; }, true},
      {"language", [](TPDAUIEngineSkinSettings& s) { s.language = 7; }, true},
      {"scale by 0.5", [](TPDAUIEngineSkinSettings& s) { s.scale += 0.5f; }, false},
      {"scale by 0.75", [](TPDAUIEngineSkinSettings& s) { s.scale += 0.75f; }, true},
  };
  for (Case const& c : cases) {
    Stack s;
    XmlPage* a = s.Push("a");
    c.change(s.engine.skinSettings);
    EXPECT_EQ(a->NeedsReload(), c.reload) << c.name;
    a->Close(0);
    EXPECT_FALSE(a->NeedsReload()) << c.name;
  }
}

// Quitting inside nested modal loops: each loop returns, the pages above its page are closed and
// deleted, its page leaves the stack for its caller to delete, and the quit hook runs once per loop.
TEST(PageStack, QuitInsideNestedModalLoops) {
  for (bool hook : {true, false}) {
    XmlPage m1("m1");
    XmlPage m2("m2");
    Stack s;
    static int quits;
    quits = 0;
    if (hook) s.engine.QuitHook = [](void*) { ++quits; };
    s.Push("main");
    s.engine.script.push_back([&] {
      m1.result = 1;
      s.Push("p1");
      s.engine.script.push_back([&] {
        m2.result = 2;
        s.Push("p2");
        EXPECT_EQ(s.Names(), (Log{"main", "m1", "p1", "m2", "p2"}));
        s.engine.Quit();
      });
      EXPECT_EQ(s.engine.RunModal(&m2), 2);
      EXPECT_EQ(s.Names(), (Log{"main", "m1", "p1"}));
    });
    EXPECT_EQ(s.engine.RunModal(&m1), 1);
    EXPECT_EQ(s.Names(), (Log{"main"}));
    EXPECT_EQ(quits, hook ? 2 : 0);
    Log deleted;
    for (std::string const& e : Events()) {
      if (e.find("deleted") != std::string::npos) deleted.push_back(e);
    }
    EXPECT_EQ(deleted, (Log{"p2 deleted", "p1 deleted"}));
    EXPECT_EQ(m1.engine, nullptr);
    EXPECT_EQ(m2.engine, nullptr);
    // The next removal leaves the first page alone and redraws.
    s.engine.invalidations.clear();
    s.engine.RemoveClosedPages();
    EXPECT_EQ(s.Names(), (Log{"main"}));
    EXPECT_EQ(s.engine.invalidations, (std::vector<int>{0}));
  }
}

TEST(PageStack, QuittingClosesAllButTheFirst) {
  XmlPage m("m");
  Stack s;
  s.Push("main");
  s.Push("a");
  s.engine.pages.push_back(&m);
  m.modal = true;
  s.Push("b");
  s.engine.quit = true;
  s.engine.RemoveClosedPages();
  EXPECT_EQ(s.Names(), (Log{"main"}));
  Log deleted;
  for (std::string const& e : Events()) {
    if (e.find("deleted") != std::string::npos) deleted.push_back(e);
  }
  // The modal page is its loop's caller's to delete.
  EXPECT_EQ(deleted, (Log{"b deleted", "a deleted"}));
}

TEST(PageStack, CloseAllButFirstAsksAndTheTickRemoves) {
  Stack s;
  XmlPage* main = s.Push("main");
  XmlPage* a = s.Push("a");
  XmlPage* b = s.Push("b");
  s.engine.CloseAllButFirst();
  EXPECT_FALSE(main->closed);
  EXPECT_TRUE(a->closed && b->closed);
  s.engine.invalidations.clear();
  s.engine.OnTimerTick();
  EXPECT_EQ(s.Names(), (Log{"main"}));
  EXPECT_EQ(s.engine.invalidations, (std::vector<int>{1, 1}));
}

// A page shown in a host element fills it and leaves the stack alone.
TEST(PageStack, HostedPageFillsItsHost) {
  Stack s;
  XmlPage* main = s.Push("main", "<page><box id=\"host\" flex=\"1\"/></page>");
  auto* host = dynamic_cast<TPDAUIEngineElementBox*>(main->FindElement("host", true));
  ASSERT_NE(host, nullptr);
  auto* inner = new XmlPage("inner", "<page/>");
  s.engine.invalidations.clear();
  s.engine.ShowPage(inner, host);
  EXPECT_EQ(s.Names(), (Log{"main"}));
  ASSERT_EQ(host->children.size(), 1u);
  EXPECT_EQ(host->children[0], inner);
  EXPECT_EQ(inner->parent, host);
  EXPECT_EQ(inner->flex, 1);
  EXPECT_FALSE(inner->shown);
  EXPECT_EQ(Events().back(), "inner load");
  EXPECT_EQ(inner->width, host->width);
  EXPECT_EQ(inner->height, host->height);
  EXPECT_EQ(inner->GetPage(), main);
  EXPECT_TRUE(s.engine.invalidations.empty());
}

// The tick takes closed pages off before the timers run; a timer that closes its own page, or opens a
// modal page whose loop deletes a closed page, leaves the walk over the stack sound.
TEST(PageTick, ClosedPagesGoBeforeTheTimersRun) {
  Stack s;
  XmlPage* a = s.Push("a");
  s.AddTicker(a, "ta");
  XmlPage* b = s.Push("b");
  s.AddTicker(b, "tb");
  b->Close(0);
  Events().clear();
  s.engine.OnTimerTick();
  EXPECT_EQ(Events(), (Log{"b deleted", "ta tick"}));
}

TEST(PageTick, TimersThatCloseOrOpenPages) {
  {
    Stack s;
    XmlPage* a = s.Push("a");
    s.AddTicker(a, "ta");
    XmlPage* b = s.Push("b");
    Ticker* tb = s.AddTicker(b, "tb");
    s.AddTicker(b, "tb2");
    tb->action = [b] { b->Close(0); };
    Events().clear();
    s.engine.OnTimerTick();
    EXPECT_EQ(Events(), (Log{"tb tick", "tb2 tick", "ta tick"}));
    Events().clear();
    s.engine.OnTimerTick();
    EXPECT_EQ(Events(), (Log{"b deleted", "ta tick"}));
  }
  {
    XmlPage m("m");
    Stack s;
    XmlPage* a = s.Push("a");
    s.AddTicker(a, "ta");
    XmlPage* b = s.Push("b");
    s.AddTicker(b, "tb");
    XmlPage* c = s.Push("c");
    Ticker* tc = s.AddTicker(c, "tc");
    s.AddTicker(c, "tc2");
    tc->action = [&s, &m, c] {
      c->Close(0);
      s.engine.script.push_back([&m] { m.Close(5); });
      EXPECT_EQ(s.engine.RunModal(&m), 5);
    };
    Events().clear();
    s.engine.OnTimerTick();
    // The nested loop's tick removed m (kept) and c (deleted, with both its timers) and ran the timers
    // below; the outer walk then went on below c only.
    EXPECT_EQ(Events(), (Log{"tc tick", "m load", "c deleted", "tb tick", "ta tick", "tb tick", "ta tick"}));
    EXPECT_EQ(s.Names(), (Log{"a", "b"}));
  }
}

// A compiled page: the page's marker and tag, its box record, the focus byte and a closing "_"; another
// closing byte says so in the error box.
TEST(PageBuild, FromACompiledRecord) {
  for (char last : {'_', 'x'}) {
    Stack s;
    std::string xml = "<box><box/><box/></box>";
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&xml[0]));
    TPDAUIEngineElementBox box;
    box.Create(&s.engine, nullptr, nullptr, &node, nullptr);
    TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
    box.Save(out);
    out << true << last;
    int n = 0;
    char* p = out.Vacia_Retornando_Ptr(n);
    std::string const bytes(p, static_cast<size_t>(n));
    XmlPage page("compiled");
    TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, bytes.data(), n);
    EXPECT_EQ(page.Create(&s.engine, nullptr, nullptr, nullptr, &in), last == '_');
    EXPECT_EQ(page.children.size(), 2u);
    EXPECT_TRUE(page.arrowKeysChangeFocus);
    EXPECT_EQ(page.page, &page);
    EXPECT_EQ(page.children[0]->page, &page);
    EXPECT_EQ(page.width, 40);
    if (last == '_') {
      EXPECT_TRUE(s.engine.errors.empty());
    } else {
      ASSERT_EQ(s.engine.errors.size(), 1u);
      EXPECT_EQ(s.engine.errors[0].text, "Error opening page, last byte must be '_'.");
      EXPECT_EQ(s.engine.errors[0].caption, "Open page");
    }
  }
}

// Built again, a page starts over and records the skin it is built for; a maximum size centres it and
// margins inset it, and either leaves the screen uncovered.
TEST(PageBuild, BoundsOnTheScreen) {
  struct Case {
    char const* attributes;
    std::vector<int> bounds;
    bool covers;
  };
  std::vector<Case> const cases = {
      {"", {0, 0, 40, 30}, true},
      {"maximumWidth=\"20\"", {10, 0, 20, 30}, false},
      {"maximumHeight=\"11\"", {0, 10, 40, 11}, false},
      {"marginLeft=\"3\"", {3, 0, 37, 30}, false},
      {"marginRight=\"3\" marginBottom=\"4\"", {0, 0, 37, 26}, false},
      {"marginTop=\"2\" maximumHeight=\"10\"", {0, 12, 40, 8}, false},
  };
  for (Case const& c : cases) {
    Stack s;
    XmlPage* p = s.Push("p", std::string("<page ") + c.attributes + "/>");
    EXPECT_EQ((std::vector<int>{p->left, p->top, p->width, p->height}), c.bounds) << c.attributes;
    EXPECT_EQ(p->coversScreen, c.covers) << c.attributes;
  }
}
