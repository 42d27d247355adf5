// Pointer and key input through the headless engine: scripted events on its manual clock over small
// pages, with recording elements, and what each element received, the commands the page got and the
// hooks' calls.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_vscroll_bar.h"
#include "tests/uiengine/engine_pages.h"

using engine_test::Events;
using engine_test::Stack;
using engine_test::XmlPage;

namespace {

using Log = std::vector<std::string>;

void Record(std::string const& name, char const* kind, int x, int y, int extra) {
  std::ostringstream s;
  s << name << ' ' << kind << ' ' << x << ',' << y << ' ' << extra;
  Events().push_back(s.str());
}

// What the elements and bars received: the events without the page's own lines.
Log Seen() {
  Log seen;
  for (std::string const& e : Events()) {
    if (e.rfind("page ", 0) != 0) seen.push_back(e);
  }
  return seen;
}

// An element that records what reaches it, then behaves as the element base does.
class Rec : public TPDAUIEngineElement {
 public:
  explicit Rec(std::string recName) : name(std::move(recName)) { isClickable = true; }
  void OnMouseDown(int x, int y, int button, int a, int b) override {
    Record(name, "down", x, y, button);
    // The element base focuses a focusable element itself; the engine's own focusing is seen without.
    if (passDown) TPDAUIEngineElement::OnMouseDown(x, y, button, a, b);
  }
  void OnMouseMove(int x, int y, int button, int, int, int) override { Record(name, "move", x, y, button); }
  void OnMouseUp(int x, int y, int button, bool& handled) override {
    Record(name, "up", x, y, button);
    TPDAUIEngineElement::OnMouseUp(x, y, button, handled);
  }
  void OnLongPress(int x, int y, bool& handled) override {
    Record(name, "long", x, y, 0);
    TPDAUIEngineElement::OnLongPress(x, y, handled);
  }
  void OnMouseWheel(int x, int y, int delta) override { Record(name, "wheel", x, y, delta); }
  void OnDoubleClick(int x, int y, int a, int) override { Record(name, "double", x, y, a); }
  void OnKeyDown(int key, bool& handled) override {
    Record(name, "keydown", key, 0, 0);
    handled = takesKeys;
  }
  void OnKeyUp(int key, bool& handled, int) override {
    Record(name, "keyup", key, 0, 0);
    handled = takesKeys;
  }
  void OnChar(int c, bool& handled, int, int) override {
    Record(name, "char", c, 0, 0);
    handled = takesKeys;
  }
  std::string name;
  bool takesKeys = false;
  bool passDown = true;
};

// A scroll bar that records what reaches it and reports a content drag when told.
class RecBar : public TPDAUIEngineElementVScrollBar {
 public:
  void OnMouseDown(int x, int y, int button, int, int) override { Record("bar", "down", x, y, button); }
  void OnMouseMove(int x, int y, int button, int, int, int) override { Record("bar", "move", x, y, button); }
  void OnMouseUp(int x, int y, int button, bool&) override {
    Record("bar", "up", x, y, button);
    draggingContent = drags;
  }
  bool drags = false;
};

// A 40 x 30 screen with one page whose children stand where the test puts them.
struct Scene {
  explicit Scene(std::string const& attributes = "") {
    page = s.Push("page", "<page layout=\"Absolute\" " + attributes + "/>");
    page->received.clear();
  }
  Rec* Add(std::string name, int l, int t, int w, int h, TPDAUIEngineElementBox* in = nullptr) {
    auto* e = new Rec(std::move(name));
    (in != nullptr ? in : page)->AddChild(e, nullptr, nullptr);
    e->SetBounds(l, t, w, h);
    return e;
  }
  // A popup above the page, at screen coordinates.
  Rec* Popup(std::string name, int l, int t, int w, int h) {
    auto* e = new Rec(std::move(name));
    owned.emplace_back(e);
    e->Create(&s.engine, page, nullptr, nullptr, nullptr);
    e->SetBounds(l, t, w, h);
    page->ShowPopup(e);
    return e;
  }
  Log Commands() const {
    Log got;
    for (XmlPage::Received const& r : page->received) got.push_back(r.text);
    return got;
  }
  void At(uint32_t t) { s.engine.now = t; }
  // Ticks every 50 ms up to `to`.
  void TickTo(uint32_t to) {
    while (s.engine.now + 50 <= to) {
      s.engine.now += 50;
      s.engine.OnTimerTick();
    }
  }
  Stack s;
  XmlPage* page;
  std::vector<std::unique_ptr<Rec>> owned;
};

}  // namespace

// Within the drag square the press, the moves and the release all arrive at the press point; without
// the square the first pixel moves.
TEST(PointerInput, TheDragThreshold) {
  struct Case {
    bool threshold;
    Log events;
    Log commands;
  };
  Case const cases[] = {
      {true, {"b down 5,5 0", "b move 5,5 0", "b up 5,5 0"}, {"go"}},
      {false, {"b down 5,5 0", "b move 10,8 0", "b up 13,5 0"}, {"go"}},
  };
  for (Case const& c : cases) {
    Scene sc;
    sc.s.engine.dragThreshold = c.threshold;
    Rec* b = sc.Add("b", 10, 10, 20, 20);
    b->onCommand = "go";
    Events().clear();
    sc.s.engine.OnMouseDown(15, 15, 0, 0, 0);
    sc.s.engine.OnMouseMove(20, 18, 0, 0, 0);
    sc.s.engine.OnMouseUp(23, 15, 0);
    EXPECT_EQ(Seen(), c.events) << c.threshold;
    EXPECT_EQ(sc.Commands(), c.commands) << c.threshold;
    EXPECT_FALSE(sc.page->inInput);
    EXPECT_EQ(sc.page->pressedElement, nullptr);
  }
}

// Held still for more than a second the stylus gives one long press; moving out of the drag square
// first gives none; a right click nothing takes is a long press too.
TEST(PointerInput, LongPresses) {
  struct Case {
    char const* name;
    int moveTo;  // x of a move before the hold, 0 for none
    int button;
    Log events;
    Log commands;
  };
  Case const cases[] = {
      {"held still", 0, 0, {"b down 5,5 0", "b long 5,5 0", "b up 5,5 0"}, {"menu"}},
      {"moved 11 pixels", 26, 0, {"b down 5,5 0", "b move 16,5 0", "b up 16,5 0"}, {}},
      {"right button", 0, 1, {"b down 5,5 1", "b up 5,5 1", "b long 5,5 0"}, {"menu"}},
  };
  for (Case const& c : cases) {
    Scene sc;
    Rec* b = sc.Add("b", 10, 10, 20, 20);
    b->onContextMenuCommand = "menu";
    Events().clear();
    sc.At(1000);
    sc.s.engine.OnMouseDown(15, 15, c.button, 0, 0);
    if (c.moveTo != 0) sc.s.engine.OnMouseMove(c.moveTo, 15, 0, 0, 0);
    if (c.button == 0) sc.TickTo(1000 + 1150);
    sc.s.engine.OnMouseUp(c.moveTo != 0 ? c.moveTo : 15, 15, c.button);
    EXPECT_EQ(Seen(), c.events) << c.name;
    EXPECT_EQ(sc.Commands(), c.commands) << c.name;
  }
}

// Popups are hit newest first; a press that hits none closes them all and reaches the element under it
// only when that element allows it.
TEST(PointerInput, PopupsFirst) {
  struct Case {
    char const* name;
    int x, y;
    bool allow;
    Log events;
    size_t popupsLeft;
  };
  Case const cases[] = {
      {"on both popups", 12, 12, true, {"new down 2,2 0"}, 2},
      {"on the older only", 6, 6, true, {"old down 1,1 0"}, 2},
      {"outside, allowed", 35, 25, true, {"under down 5,5 0"}, 0},
      {"outside, not allowed", 35, 25, false, {}, 0},
  };
  for (Case const& c : cases) {
    Scene sc;
    Rec* under = sc.Add("under", 30, 20, 10, 10);
    under->allowMouseDownAfterPopupClose = c.allow;
    sc.Popup("old", 5, 5, 10, 10);
    sc.Popup("new", 10, 10, 10, 10);
    Events().clear();
    sc.s.engine.OnMouseDown(c.x, c.y, 0, 0, 0);
    EXPECT_EQ(Seen(), c.events) << c.name;
    EXPECT_EQ(sc.page->popups.size(), c.popupsLeft) << c.name;
    EXPECT_EQ(sc.s.engine.popupsJustClosed, c.popupsLeft == 0) << c.name;
    sc.s.engine.OnMouseUp(c.x, c.y, 0);
  }
}

// A press on a button in an "iscroll" list reaches the list's bar too, at the drag origin, and so do
// the moves and the release; a release after a list drag lands far away and raises nothing.
TEST(PointerInput, DragScrollingOfAnIscrollList) {
  for (bool drags : {false, true}) {
    Scene sc;
    auto* list = new TPDAUIEngineElementBox;
    sc.page->AddChild(list, nullptr, nullptr);
    list->layout = TPDAUIEngineElementBox::kVerticalScroll;
    Rec* b = sc.Add("b", 0, 0, 30, 10, list);
    b->onCommand = "go";
    list->SetBounds(2, 4, 36, 20);
    auto* bar = new RecBar;
    delete list->scrollBar;
    list->scrollBar = bar;
    bar->Create(&sc.s.engine, sc.page, list, nullptr, nullptr);
    bar->visible = true;
    bar->mode = TPDAUIEngineElementVScrollBar::kModeIscroll;
    bar->left = 30;
    bar->drags = drags;
    b->SetBounds(0, 0, 30, 10);
    Events().clear();
    sc.s.engine.OnMouseDown(7, 9, 0, 0, 0);
    sc.s.engine.OnMouseMove(7, 25, 0, 0, 0);
    sc.s.engine.OnMouseUp(8, 9, 0);
    EXPECT_EQ(sc.s.engine.scrollDragOrigin, 4);
    Log const want = {"b down 5,5 0",  "bar down -23,5 0", "b move 5,21 0",
                      "bar move -23,21 0", "bar up -22,5 0",  drags ? "b up 6,-99999 0" : "b up 6,5 0"};
    EXPECT_EQ(Seen(), want) << drags;
    EXPECT_EQ(sc.Commands(), drags ? Log{} : Log{"go"}) << drags;
  }
}

TEST(PointerInput, MiddleButtonWheelAndDoubleClick) {
  Scene sc;
  Rec* a = sc.Add("a", 0, 0, 10, 10);
  Rec* f = sc.Add("f", 20, 0, 10, 10);
  a->isFocusable = f->isFocusable = true;
  a->passDown = false;
  sc.page->SetFocus(f);
  Events().clear();
  sc.s.engine.OnMouseDown(5, 5, 15, 0, 0);
  sc.s.engine.OnMouseUp(5, 5, 15);
  EXPECT_EQ(sc.page->focused, f);
  EXPECT_EQ(Seen(), (Log{"a down 5,5 15", "a up 5,5 15"}));
  // The right button focuses what it presses.
  sc.s.engine.OnMouseDown(5, 5, 1, 0, 0);
  sc.s.engine.OnMouseUp(5, 5, 1);
  EXPECT_EQ(sc.page->focused, a);
  sc.page->SetFocus(f);
  // The wheel and the double click go to the focused element, negated; then to the newest popup.
  Events().clear();
  sc.s.engine.OnMouseWheel(25, 5, 120);
  sc.s.engine.OnDoubleClick(21, 2, 7, 0);
  sc.Popup("p", 0, 20, 10, 10);
  sc.s.engine.OnMouseWheel(3, 23, -120);
  EXPECT_EQ(Seen(), (Log{"f wheel 5,5 -120", "f double 1,2 7", "p wheel 3,3 120"}));
  // With focus nowhere and no popup the page takes the wheel.
  sc.page->CloseAllPopups();
  sc.page->SetFocus(nullptr);
  Events().clear();
  sc.s.engine.OnMouseWheel(3, 3, 120);
  EXPECT_TRUE(Seen().empty());
}

TEST(PointerInput, InputDisabledOnlyShows) {
  Scene sc;
  Rec* b = sc.Add("b", 0, 0, 20, 20);
  b->onCommand = "go";
  sc.s.engine.inputDisabled = true;
  Events().clear();
  sc.s.engine.OnMouseDown(5, 5, 0, 0, 0);
  sc.s.engine.OnMouseMove(6, 6, 0, 0, 0);
  sc.s.engine.OnMouseWheel(5, 5, 120);
  sc.s.engine.OnDoubleClick(5, 5, 0, 0);
  sc.s.engine.OnMouseUp(5, 5, 0);
  EXPECT_TRUE(Seen().empty());
  EXPECT_EQ(sc.Commands(), (Log{"show"}));
  EXPECT_TRUE(sc.s.engine.OnKeyDown(65));
  EXPECT_TRUE(sc.s.engine.OnKeyUp(65));
  EXPECT_EQ(sc.Commands(), (Log{"show", "show"}));
  EXPECT_TRUE(Seen().empty());
}

// A page closed by its own handler stays on the stack until its dispatch is over; a modal loop run
// inside the handler leaves it protected on return.
TEST(PointerInput, PagesCloseOnlyAfterTheirOwnDispatch) {
  Scene sc;
  XmlPage m("m");
  Rec* b = sc.Add("b", 0, 0, 20, 20);
  b->onCommand = "go";
  XmlPage* page = sc.page;
  bool closedInside = true;
  bool protectedAfterModal = false;
  page->onCommand = [&](TPDAUIEngineCommand* c) {
    if (c->command != DString("go")) return;
    sc.s.engine.script.push_back([&] { m.Close(1); });
    sc.s.engine.RunModal(&m);
    protectedAfterModal = page->inInput;
    page->Close(0);
    closedInside = sc.s.engine.ClosePage(page, true);
  };
  sc.s.engine.OnMouseDown(5, 5, 0, 0, 0);
  sc.s.engine.OnMouseUp(5, 5, 0);
  EXPECT_FALSE(closedInside);
  EXPECT_TRUE(protectedAfterModal);
  EXPECT_EQ(sc.s.Names(), (Log{"page"}));
  Events().clear();
  sc.s.engine.OnTimerTick();
  EXPECT_TRUE(sc.s.engine.pages.empty());
  EXPECT_EQ(Events(), (Log{"page deleted"}));
}

// Enter held on a focused element: one long press after 500 ms, a silent release, and no key binding
// ticks while the long press is taken.
TEST(KeyInput, EnterLongPress) {
  Scene sc;
  Rec* f = sc.Add("f", 0, 0, 10, 10);
  f->isFocusable = true;
  f->onContextMenuCommand = "menu";
  sc.page->SetFocus(f);
  ASSERT_TRUE(sc.s.engine.keysManager.LoadText(
      "<keys><keyDefinition key=\"13\" when=\"pressed\" command=\"repeat\"/></keys>"));
  Events().clear();
  sc.At(1000);
  sc.s.engine.OnKeyDown(13);
  sc.TickTo(1000 + 600);
  sc.s.engine.OnKeyUp(13);
  EXPECT_EQ(Seen(), (Log{"f keydown 13,0 0", "f long 0,0 0"}));
  Log commands = sc.Commands();
  // At the key down, at the ticks up to 500 ms, and at the release (the bindings see every key).
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "repeat"), 1 + 10 + 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "menu"), 1);
  EXPECT_TRUE(sc.s.engine.longPressedKeys.empty());
  EXPECT_TRUE(sc.s.engine.heldKeys.empty());
}

TEST(KeyInput, FocusMovesByKeys) {
  struct Case {
    char const* attributes;
    std::vector<int> keys;  // pressed and released in turn; 16 stays down for the rest
    std::vector<std::string> focus;  // after each key
    Log events;
  };
  std::vector<Case> const cases = {
      {"arrowKeysChangeFocus=\"true\"", {40}, {"h"}, {"g keydown 40,0 0"}},
      {"arrowKeysChangeFocus=\"true\"", {37, 39, 38}, {"f", "g", "f"},
       {"g keydown 37,0 0", "f keydown 39,0 0", "g keydown 38,0 0"}},
      {"", {40}, {"g"}, {"g keydown 40,0 0", "g keyup 40,0 0"}},
      {"", {9, 9}, {"h", "f"}, {"g keydown 9,0 0", "h keyup 9,0 0", "h keydown 9,0 0", "f keyup 9,0 0"}},
      {"arrowKeysChangeFocus=\"true\"", {16, 9}, {"g", "f"}, {"g keydown 9,0 0", "f keyup 9,0 0"}},
  };
  for (Case const& c : cases) {
    Scene sc(c.attributes);
    Rec* f = sc.Add("f", 0, 0, 10, 10);
    Rec* g = sc.Add("g", 10, 0, 10, 10);
    Rec* h = sc.Add("h", 20, 0, 10, 10);
    f->isFocusable = g->isFocusable = h->isFocusable = true;
    sc.page->SetFocus(g);
    Events().clear();
    std::vector<std::string> focus;
    for (int k : c.keys) {
      sc.s.engine.OnKeyDown(k);
      if (k != 16) sc.s.engine.OnKeyUp(k);
      auto* now = dynamic_cast<Rec*>(sc.page->focused);
      focus.push_back(now != nullptr ? now->name : "none");
    }
    EXPECT_EQ(focus, c.focus) << c.attributes;
    EXPECT_EQ(Seen(), c.events) << c.attributes;
  }
}

// Up and down move by rows inside a table and leave it at its ends; the scan goes round the page.
TEST(KeyInput, FocusByTableRows) {
  Scene sc("arrowKeysChangeFocus=\"true\"");
  Rec* before = sc.Add("before", 0, 0, 10, 10);
  auto* table = new TPDAUIEngineElementBox;
  sc.page->AddChild(table, nullptr, nullptr);
  table->layout = TPDAUIEngineElementBox::kTable;
  table->columns = 2;
  table->rows = 2;
  std::vector<Rec*> cells;
  for (char const* n : {"c0", "c1", "c2", "c3"}) cells.push_back(sc.Add(n, 0, 0, 5, 5, table));
  Rec* after = sc.Add("after", 0, 20, 10, 10);
  before->isFocusable = after->isFocusable = true;
  for (Rec* c : cells) c->isFocusable = true;
  struct Step {
    int key;
    char const* focus;
  };
  Step const steps[] = {{40, "c0"}, {40, "c2"}, {38, "c0"}, {39, "c1"}, {40, "c3"}, {40, "after"},
                        {38, "c3"}, {38, "c1"}, {38, "before"}, {38, "after"}};
  sc.page->SetFocus(before);
  for (Step const& st : steps) {
    sc.s.engine.OnKeyDown(st.key);
    sc.s.engine.OnKeyUp(st.key);
    auto* now = dynamic_cast<Rec*>(sc.page->focused);
    EXPECT_EQ(now != nullptr ? now->name : "none", st.focus) << st.key;
  }
}

// An application key the hook consumes reaches no page; the hook's long-press flag makes the
// character and the release silent.
TEST(KeyInput, ApplicationKeys) {
  static std::vector<std::string> calls;
  struct Case {
    int answer;
    bool takesLong;
    Log events;
    Log hook;
  };
  Case const cases[] = {
      {1, false, {}, {"112 0 0 0", "112 1 40 1", "112 2 40 1"}},
      {0, true, {"f keydown 112,0 0"}, {"112 0 0 0"}},
      {0, false, {"f keydown 112,0 0", "f char 112,0 0", "f keyup 112,0 0"}, {"112 0 0 0", "112 1 40 1", "112 2 40 1"}},
  };
  for (Case const& c : cases) {
    Scene sc;
    Rec* f = sc.Add("f", 0, 0, 10, 10);
    f->isFocusable = true;
    sc.page->SetFocus(f);
    sc.s.engine.appKeys = {112};
    calls.clear();
    static Case const* current;
    current = &c;
    sc.s.engine.AppKeyHook = [](void*, int key, int phase, uint32_t held, bool repeat, bool& longTaken) {
      std::ostringstream s;
      s << key << ' ' << phase << ' ' << held << ' ' << repeat;
      calls.push_back(s.str());
      if (phase == 0) longTaken = current->takesLong;
      return current->answer;
    };
    Events().clear();
    sc.At(100);
    sc.s.engine.OnKeyDown(112);
    sc.At(140);
    sc.s.engine.OnChar(112, 1);
    sc.s.engine.OnKeyUp(112);
    EXPECT_EQ(Seen(), c.events) << c.answer << c.takesLong;
    EXPECT_EQ(calls, c.hook) << c.answer << c.takesLong;
    EXPECT_TRUE(sc.s.engine.longPressedKeys.empty());
  }
}

TEST(KeyInput, RotationF11WakeUpAndTheBindingsFirst) {
  {
    Scene sc;
    Rec* f = sc.Add("f", 0, 0, 10, 10);
    f->isFocusable = true;
    sc.page->SetFocus(f);
    sc.s.engine.skinSettings.rotationAngle = 90;
    Events().clear();
    sc.s.engine.OnKeyDown(37);
    sc.s.engine.OnKeyUp(37);
    EXPECT_EQ(Seen(), (Log{"f keydown 38,0 0", "f keyup 38,0 0"}));
  }
  {
    Scene sc;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(sc.s.engine.OnKeyDown(122));
      sc.s.engine.OnKeyUp(122);
    }
    EXPECT_EQ(sc.s.engine.windowModes, (std::vector<int>{3, 1, 3}));
  }
  {
    // The key bindings see the key before the wake-up hook swallows it.
    Scene sc;
    Rec* f = sc.Add("f", 0, 0, 10, 10);
    f->isFocusable = true;
    sc.page->SetFocus(f);
    ASSERT_TRUE(
        sc.s.engine.keysManager.LoadText("<keys><keyDefinition key=\"65\" when=\"press\" command=\"a\"/></keys>"));
    sc.s.engine.WakeUpHook = [](void*, void* window, int fromPress) { return window == nullptr && fromPress == 0; };
    Events().clear();
    EXPECT_TRUE(sc.s.engine.OnKeyDown(65));
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(sc.Commands(), (Log{"a"}));
  }
}

// A shortcut presses its element only with its modifiers held; the key's character is not delivered,
// and the release goes to the element pressed even when another shares its key.
TEST(KeyInput, Shortcuts) {
  struct Case {
    char const* name;
    std::vector<int> modifiers;
    Log commands;
    bool ctrlPressed, altPressed;
  };
  Case const cases[] = {
      {"CTRL+S", {17}, {"save"}, true, false},
      {"ALT+S", {18}, {"saveAs"}, false, true},
      {"S alone", {}, {}, false, false},
  };
  for (Case const& c : cases) {
    Scene sc;
    Rec* ctrl = sc.Add("ctrl", 0, 0, 10, 10);
    ctrl->onCommand = "save";
    ctrl->shortcut.Parse("CTRL+S");
    Rec* alt = sc.Add("alt", 10, 0, 10, 10);
    alt->onCommand = "saveAs";
    alt->shortcut.Parse("ALT+S");
    Events().clear();
    for (int m : c.modifiers) sc.s.engine.OnKeyDown(m);
    sc.s.engine.OnKeyDown('S');
    EXPECT_EQ(sc.Commands(), c.commands) << c.name;
    EXPECT_EQ(ctrl->pressed, c.ctrlPressed) << c.name;
    EXPECT_EQ(alt->pressed, c.altPressed) << c.name;
    sc.s.engine.OnChar('s', 1);
    sc.s.engine.OnKeyUp('S');
    for (int m : c.modifiers) sc.s.engine.OnKeyUp(m);
    EXPECT_FALSE(ctrl->pressed) << c.name;
    EXPECT_FALSE(alt->pressed) << c.name;
    // The page itself got the character only when no shortcut fired (it passes keys on to nobody).
    EXPECT_TRUE(Seen().empty()) << c.name;
    EXPECT_TRUE(sc.s.engine.heldKeys.empty()) << c.name;
  }
}

// Nothing reaches an element that left the page meanwhile; with no page open a press only records
// the pointer and a key is not handled.
TEST(PointerInput, DetachedElementsAndNoPage) {
  {
    Scene sc;
    auto* box = new TPDAUIEngineElementBox;
    sc.page->AddChild(box, nullptr, nullptr);
    box->SetBounds(0, 0, 20, 20);
    Rec* b = sc.Add("b", 0, 0, 20, 20, box);
    b->onCommand = "go";
    Events().clear();
    sc.s.engine.OnMouseDown(5, 5, 0, 0, 0);
    box->RemoveChild(b);
    sc.s.engine.OnMouseMove(30, 30, 0, 0, 0);
    sc.s.engine.OnMouseUp(30, 30, 0);
    EXPECT_EQ(Seen(), (Log{"b down 5,5 0"}));
    EXPECT_TRUE(sc.Commands().empty());
  }
  quorv_test::HeadlessEngine engine;
  engine.now = 70;
  engine.OnMouseDown(3, 4, 0, 0, 0);
  EXPECT_TRUE(engine.stylusDown);
  EXPECT_EQ(engine.downX, 3);
  EXPECT_EQ(engine.downY, 4);
  EXPECT_EQ(engine.downTime, 70u);
  engine.OnMouseUp(3, 4, 0);
  EXPECT_FALSE(engine.stylusDown);
  EXPECT_FALSE(engine.OnKeyDown(65));
  EXPECT_EQ(engine.heldKeys, (std::vector<int>{65}));
  EXPECT_TRUE(engine.OnKeyUp(65));
  EXPECT_TRUE(engine.heldKeys.empty());
}
