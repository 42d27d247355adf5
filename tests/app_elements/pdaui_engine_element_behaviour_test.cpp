/*
 * Exercises the UI engine's base element in a small live scene: ids, pointer input, commands,
 * sounds, texts, geometry, copying, timers and drawing. Most tests build a Scene, which holds a
 * headless engine and a page, attach elements to it, act on them, and compare what a recording
 * parent or the element itself then holds. The tests set the clock by writing engine.now and run
 * the timers by calling OnTimerTick, so an interval can be checked to the millisecond. Hooks and
 * tick actions carry no captures, so they reach a test's locals through file-level or static
 * pointers, which must be set before the action runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "tests/app_elements/element_scene.h"
#include "engine/graphics/idc_dir.h"
#include "tests/support/lienzo.h"
#include "tests/support/app/headless_engine.h"

using element_test::Recorder;
using element_test::Scene;

namespace {

// Hands out a bare heap pointer, so whoever asks the factory for a label must delete it. The tests
// put the result in a unique_ptr.
TPDAUIEngineElement* MakeLabel() { return new TPDAUIEngineElement; }

// The factory knows "label" while the scope lasts.
struct LabelClass {
  // The class table is shared through a static accessor and outlives the test, so a row left
  // behind would change what later tests can create.
  LabelClass() { TPDAUIEngine::ElementClasses().push_back({"label", &MakeLabel}); }
  ~LabelClass() {
    // The row it pushed, the last of the tag: the program's own label row stays.
    auto& t = TPDAUIEngine::ElementClasses();
    // Walks from the back because the pushed row is the last one with this tag. With rows at 1 and
    // 6 in a table of 7, i goes from 7 to 6 and that row goes. The test comes before the
    // decrement, so the unsigned index cannot wrap and an empty table is left as it is.
    for (size_t i = t.size(); i-- > 0;) {
      if (std::string(t[i].tag) == "label") {
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(i));
        // One row was pushed, so one is removed; going on would also take an earlier label row.
        break;
      }
    }
  }
};

}  // namespace

// One counter feeds both kinds of id, and a numeric id is 1000 plus the count. Traced: a and b
// take 1 and 2, c takes 3 for label3 and 4 for 1004, d takes 5 for label5, and e takes 6 for 1006.
TEST(ElementIds, NumericIdsFromTheCounterAndDefaultIds) {
  LabelClass label;
  quorv_test::HeadlessEngine engine;
  TPDAUIEngineElement a, b;
  a.Create(&engine, nullptr, nullptr, nullptr, nullptr);
  b.Create(&engine, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(a.numericId, 1001);
  EXPECT_EQ(b.numericId, 1002);
  // The factory takes the next count for the default id; Create the one after for the numeric id.
  std::unique_ptr<TPDAUIEngineElement> c(engine.CreateElement("label"));
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(c->id.c_str(), "label3");
  c->Create(&engine, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(c->numericId, 1004);
  std::unique_ptr<TPDAUIEngineElement> d(engine.CreateElement("label"));
  EXPECT_STREQ(d->id.c_str(), "label5");
  // Tags are matched by exact case, so Label finds no row. Both calls must return null, which also
  // means there is no object to free.
  EXPECT_EQ(engine.CreateElement("Label"), nullptr);
  EXPECT_EQ(engine.CreateElement("gadget"), nullptr);
  // Unknown tags do not count.
  EXPECT_EQ(engine.elementCounter, 5);

  TPDAUIEngineElement e;
  e.Create(&engine, nullptr, nullptr, nullptr, nullptr);
  // e did not come from the factory, so it has no default id, and EnsureUniqueId builds one from
  // its numeric id. c already has label3 and must keep it.
  EXPECT_EQ(e.numericId, 1006);
  e.EnsureUniqueId();
  EXPECT_STREQ(e.id.c_str(), "uniqueId1006");
  c->EnsureUniqueId();
  EXPECT_STREQ(c->id.c_str(), "label3");
}

namespace {

// One row of the pointer table: an action on a fresh scene and the state expected after it. A new
// row needs no code of its own in the loop.
struct PointerCase {
  char const* name;
  // Gets the scene and the parent as well, because some actions change the page or need the
  // parent's address.
  std::function<void(Scene&, Recorder& parent, TPDAUIEngineElement& e)> act;
  // What the parent saw, as "what x y button", and the commands it got.
  std::vector<std::string> parentCalls;
  std::vector<std::string> commands;
  // The element's own state once the action is over; focused means that the page's focused pointer
  // is this element.
  bool pressed;
  bool focused;
};

// Flattens a call into one string, so that a failed vector comparison prints readable text. A
// press at (13, 24) with button 0 becomes "down 13 24 0".
std::string Line(Recorder::Call const& c) {
  return c.what + " " + std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.button);
}

}  // namespace

// An element at (10, 20), 30 x 15, with a command, under a recording parent at (100, 200) on a page.
TEST(ElementPointer, PressReleaseAndLongPress) {
  // The rows share the set-up made in the loop below: both commands are filled in, and an element
  // cannot take the focus until a row sets isFocusable. Points are given relative to the element,
  // and the parent should see them moved by (10, 20).
  std::vector<PointerCase> const cases = {
      {"press focuses a focusable element and presses it",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         e.isFocusable = true;
         e.OnMouseDown(3, 4, 0, 0, 0);
       },
       {}, {}, true, true},
      {"press without a command reaches the parent at the moved point",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         // Without a command and without focus the element has no use for the press, so it passes
         // it up: 3 + 10 = 13 and 4 + 20 = 24. It must not stay pressed.
         e.onCommand = "";
         e.OnMouseDown(3, 4, 0, 0, 0);
       },
       {"down 13 24 0"}, {}, false, false},
      {"secondary button goes to the parent",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) { e.OnMouseDown(3, 4, 1, 0, 0); }, {"down 13 24 1"}, {}, false,
       false},
      {"release on the row just below raises the command",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.pressed = true;
         // The rows of the element are 0 to 14, so y 15 equals its height. A release accepts that
         // value, while HitTest does not.
         e.OnMouseUp(0, 15, 0, handled);
       },
       {}, {"go"}, false, false},
      {"release on the column right of it raises nothing and is not passed on",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.pressed = true;
         // On the x axis the limit is strict: x 30 equals the width and counts as outside. The
         // release still clears the pressed flag, as the false in the row's expectations shows.
         e.OnMouseUp(30, 0, 0, handled);
       },
       {}, {}, false, false},
      {"release above raises nothing",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.OnMouseUp(0, -1, 0, handled);
       },
       {}, {}, false, false},
      {"release while a popup is open goes to the parent",
       [](Scene& s, Recorder& parent, TPDAUIEngineElement& e) {
         bool handled = false;
         // Any entry makes the popup list non-empty, and the parent is simply at hand. The release
         // then skips the element's own command and reaches the parent at (1 + 10, 2 + 20).
         s.page.popups.push_back(&parent);
         e.OnMouseUp(1, 2, 0, handled);
         // The scene is declared before the parent and so is destroyed after it. Emptying the list
         // here leaves the page no pointer to a dead element.
         s.page.popups.clear();
       },
       {"up 11 22 0"}, {}, false, false},
      {"a disabled element raises nothing",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.enabled = false;
         e.pressed = true;
         // A disabled element still drops its pressed flag, and it swallows the release instead of
         // passing it to the parent.
         e.OnMouseUp(1, 2, 0, handled);
       },
       {}, {}, false, false},
      {"long press raises the context command at the screen point",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.OnLongPress(1, 2, handled);
         EXPECT_TRUE(handled);
       },
       {}, {"menu@111,222"}, false, false},
      {"long press without a context command goes to the parent",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         bool handled = false;
         e.onContextMenuCommand = "";
         e.OnLongPress(1, 2, handled);
         // With no command to raise, the element leaves the handled flag as it was, so the caller
         // can tell that the long press was not used here.
         EXPECT_FALSE(handled);
       },
       {"long 11 22 0"}, {}, false, false},
      {"hover on a focusable element",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         e.isFocusable = true;
         e.OnMouseEnter(1, 2, 0);
         EXPECT_TRUE(e.hover);
         e.OnMouseLeave(1, 2, 0);
         EXPECT_FALSE(e.hover);
       },
       {}, {}, false, false},
      {"hover enter and leave of an element that cannot take the focus go on unmoved",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         // Hover depends on isFocusable, which is off in this row. The parent gets the point as 1
         // 2 and not 11 22, unlike presses, releases and long presses.
         e.OnMouseEnter(1, 2, 0);
         EXPECT_FALSE(e.hover);
         e.OnMouseLeave(1, 2, 0);
       },
       {"enter 1 2 0", "leave 1 2 0"}, {}, false, false},
      {"leave clears a hover that no longer may be",
       [](Scene&, Recorder&, TPDAUIEngineElement& e) {
         e.hover = true;
         // Hover was set by hand on an element that cannot take the focus. The leave must clear it
         // and stop here; a flag left on would keep the element drawn as hovered.
         e.OnMouseLeave(1, 2, 0);
         EXPECT_FALSE(e.hover);
       },
       {}, {}, false, false},
  };
  // Each row gets its own scene, parent and element, so focus, popups and recorded calls cannot
  // leak from one row into the next.
  for (PointerCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    Recorder parent;
    s.Attach(parent);
    parent.SetBounds(100, 200, 300, 300);
    TPDAUIEngineElement e;
    s.Attach(e, &parent);
    e.SetBounds(10, 20, 30, 15);
    // Set before the action runs, so that a row can clear a command to test the path without it.
    e.onCommand = "go";
    e.onContextMenuCommand = "menu";
    c.act(s, parent, e);
    std::vector<std::string> calls;
    for (auto const& call : parent.calls) calls.push_back(Line(call));
    EXPECT_EQ(calls, c.parentCalls);
    std::vector<std::string> commands;
    for (std::string const& text : parent.commands) {
      // The context command carries the screen point, x in lParam and y in wParam. For the press
      // at (1, 2) that is 100 + 10 + 1 = 111 and 200 + 20 + 2 = 222. The point is read from
      // lastCommand, so this form fits rows that raise one menu command.
      commands.push_back(text == "menu" ? text + "@" + std::to_string(parent.lastCommand.lParam) + "," +
                                              std::to_string(parent.lastCommand.wParam)
                                        : text);
    }
    EXPECT_EQ(commands, c.commands);
    EXPECT_EQ(e.pressed, c.pressed);
    EXPECT_EQ(s.page.focused == &e, c.focused);
  }
}

// A command climbs from its sender through three elements to the first that takes its text.
TEST(ElementCommands, ClimbToTheFirstTaker) {
  // The chain is sender, c, b, a and then the page. c neither takes nor declines, b declines, and
  // a takes "save" and answers 9.
  Scene s;
  Recorder a, b, c;
  s.Attach(a);
  s.Attach(b, &a);
  s.Attach(c, &b);
  TPDAUIEngineElement sender;
  s.Attach(sender, &c);
  a.takes = "save";
  a.answer = 9;
  b.declines = true;
  // The answer of the taker comes back through the elements below it, so the sender sees a's 9.
  // Each of the three has recorded the text once.
  EXPECT_EQ(sender.RaiseCommand("save", 5, 6, false), 9);
  EXPECT_EQ(c.commands, std::vector<std::string>{"save"});
  EXPECT_EQ(b.commands, std::vector<std::string>{"save"});
  EXPECT_EQ(a.commands, std::vector<std::string>{"save"});
  // The original sender and both parameters must reach the taker unchanged, however many elements
  // lie between them.
  EXPECT_EQ(a.lastCommand.sender, &sender);
  EXPECT_EQ(a.lastCommand.lParam, 5);
  EXPECT_EQ(a.lastCommand.wParam, 6);
  // The element that declined cleared the handled byte on the way.
  EXPECT_EQ(a.lastCommand.handled, 0);
  // A text nobody takes climbs to the root page and answers 0.
  EXPECT_EQ(sender.RaiseCommand("other", 0, 0, false), 0);
  // a has now seen "save" and "other": it records a command even when it does not take it.
  EXPECT_EQ(a.commands.size(), 2u);
  // An empty text stops at the first base element.
  TPDAUIEngineElement middle;
  s.Attach(middle, &a);
  TPDAUIEngineElement low;
  s.Attach(low, &middle);
  // middle is a plain element between low and a. The unchanged count at a shows that the empty
  // text got no further than middle.
  EXPECT_EQ(low.RaiseCommand("", 0, 0, false), 0);
  EXPECT_EQ(a.commands.size(), 2u);
  // Without a parent: 1, nothing sent.
  TPDAUIEngineElement orphan;
  orphan.Create(&s.engine, &s.page, nullptr, nullptr, nullptr);
  // The 1 tells a missing parent apart from a command that climbed and found no taker, which
  // answers 0.
  EXPECT_EQ(orphan.RaiseCommand("save", 0, 0, false), 1);
}

// A command carries the milliseconds since the sender's last tick and then makes its own time the
// new last tick, so raising one puts off the next timer tick. Without a running timer the elapsed
// time is 0.
TEST(ElementCommands, ElapsedTimeSinceTheLastTick) {
  Scene s;
  Recorder parent;
  s.Attach(parent);
  Recorder e;
  s.Attach(e, &parent);
  s.engine.now = 1000;
  e.RaiseCommand("a", 0, 0, false);
  EXPECT_EQ(parent.lastCommand.elapsedMs, 0);
  e.timerInterval = 100;
  e.StartTimer();
  // 1070 - 1000 = 70 ms after the start, less than the interval of 100, so no tick has moved
  // lastTick in between.
  s.engine.now = 1070;
  e.RaiseCommand("a", 0, 0, false);
  EXPECT_EQ(parent.lastCommand.elapsedMs, 70);
  EXPECT_EQ(e.lastTick, 1070u);
  // The next tick counts from the command: at 1150 only 80 ms have passed.
  s.engine.now = 1150;
  s.engine.OnTimerTick();
  EXPECT_TRUE(e.ticks.empty());
  // 1171 - 1070 = 101, the first millisecond count above the interval of 100.
  s.engine.now = 1171;
  s.engine.OnTimerTick();
  ASSERT_EQ(e.ticks.size(), 1u);
  EXPECT_EQ(e.ticks[0], std::make_pair(1070u, 1171u));
}

namespace {

// The hook is a plain function and can capture nothing, so it finds the test's list here. It must
// point at a live vector before a sound can play, because RecordSound does not check for null.
std::vector<std::string>* g_played = nullptr;
void RecordSound(void*, char const* path, int) { g_played->push_back(path); }
// The engine's userData holds the address of a bool in the test, so the test can switch muting
// between two calls without changing the hook.
bool Muted(void* user, int, int) { return *static_cast<bool*>(user); }

}  // namespace

TEST(ElementCommands, SoundOnlyWhenAskedEnabledAndNotMuted) {
  Scene s;
  std::vector<std::string> played;
  g_played = &played;
  bool muted = false;
  s.engine.userData = &muted;
  s.engine.PlaySoundHook = &RecordSound;
  s.engine.GetSoundMuteHook = &Muted;
  // The path is built as folder, backslash, name and .wav, which makes "\\snd\\soundClick.wav" in
  // C++ spelling.
  s.engine.soundsFolder = "\\snd";
  Recorder parent;
  s.Attach(parent);
  TPDAUIEngineElement e;
  s.Attach(e, &parent);
  e.onCommandSound = "soundClick";
  // The last argument asks for the sound. With false none plays, though a sound name is set and
  // sound is enabled.
  e.RaiseCommand("a", 0, 0, false);
  EXPECT_TRUE(played.empty());
  e.RaiseCommand("a", 0, 0, true);
  EXPECT_EQ(played, std::vector<std::string>{"\\snd\\soundClick.wav"});
  s.engine.soundEnabled = false;
  e.RaiseCommand("a", 0, 0, true);
  EXPECT_EQ(played.size(), 1u);
  // Names that are not the skin's "sound" settings play while sound is disabled.
  e.onCommandSound = "beep.ogg";
  e.RaiseCommand("a", 0, 0, true);
  // The extension of the name is replaced: beep.ogg is played as beep.wav. This is the second
  // recorded sound.
  EXPECT_EQ(played.back(), "\\snd\\beep.wav");
  muted = true;
  e.RaiseCommand("a", 0, 0, true);
  // The count stays at 2, so muting also stops the names that play while sound is disabled.
  EXPECT_EQ(played.size(), 2u);
  muted = false;
  e.onCommandSound = "";
  e.RaiseCommand("a", 0, 0, true);
  EXPECT_EQ(played.size(), 2u);
  // Without the mute hook nothing is muted; without the play hook nothing plays.
  s.engine.GetSoundMuteHook = nullptr;
  EXPECT_FALSE(s.engine.GetSoundMute(0, 0));
  s.engine.PlaySound("x", 0, 0);
  // soundEnabled is still false, but x is not one of the "sound" names, so the direct call plays
  // and the count goes from 2 to 3.
  EXPECT_EQ(played.size(), 3u);
  s.engine.PlaySoundHook = nullptr;
  s.engine.PlaySound("x", 0, 0);
  EXPECT_EQ(played.size(), 3u);
  // played is a local vector, so the pointer is cleared before the vector goes out of scope.
  g_played = nullptr;
}

namespace {

void Upper(void*, DString& text, int flag) {
  std::string s = text.c_str();
  // toupper is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast to unsigned char first.
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  text = (s + std::to_string(flag)).c_str();
}

}  // namespace

TEST(ElementServices, TranslationAndFonts) {
  Scene s;
  TPDAUIEngineElement e;
  s.Attach(e);
  e.label = "menu";
  // No hook is installed yet, so the label must come through unchanged rather than be emptied.
  e.TranslateTexts();
  EXPECT_STREQ(e.label.c_str(), "menu");
  s.engine.TranslateTextHook = &Upper;
  e.TranslateTexts();
  EXPECT_STREQ(e.label.c_str(), "MENU1");
  // Without a page nothing is translated.
  TPDAUIEngineElement alone;
  // The hook is still installed here, so the missing page alone is what keeps the text as it is.
  alone.Create(&s.engine, nullptr, nullptr, nullptr, nullptr);
  alone.label = "x";
  alone.TranslateTexts();
  EXPECT_STREQ(alone.label.c_str(), "x");

  auto* font = quorv_test::RecordingFontRenderer::AddTo(s.engine, "Mono");
  e.font.name = "Mono";
  e.font.size = 17;
  e.AdjustFont();
  // AdjustFont picks the renderer whose name matches the element's font and hands it the size. One
  // entry also shows that it is asked once.
  EXPECT_EQ(font->adjusted, std::vector<int>{17});
}

// Screen rectangles through three levels; a popup reports its own bounds.
TEST(ElementGeometry, ScreenRectanglesAndPages) {
  // Each level adds its own offset. For c the left edge is 5 + 10 + 1 + 3 = 19 and the top 6 + 20
  // + 2 + 4 = 32; the width 7 and height 8 then give 26 and 40.
  Scene s;
  s.page.SetBounds(5, 6, 200, 200);
  TPDAUIEngineElement a, b, c;
  s.Attach(a);
  s.Attach(b, &a);
  s.Attach(c, &b);
  a.SetBounds(10, 20, 100, 100);
  b.SetBounds(1, 2, 50, 50);
  c.SetBounds(3, 4, 7, 8);
  TRectIG const r = c.GetScreenRect();
  EXPECT_EQ(r.left, 19);
  EXPECT_EQ(r.top, 32);
  EXPECT_EQ(r.right, 26);
  EXPECT_EQ(r.bottom, 40);
  // A plain element has no scrolled content, so both rectangles agree.
  TRectIG const content = c.GetContentScreenRect();
  EXPECT_EQ(content.left, 19);
  EXPECT_EQ(content.bottom, 40);
  // Listing b as a popup ends the climb at b: its bounds already count as screen coordinates. c
  // below it then starts at 1 + 3 = 4 and 2 + 4 = 6, without the offsets of a and the page.
  s.page.popups.push_back(&b);
  TRectIG const popup = b.GetScreenRect();
  EXPECT_EQ(popup.left, 1);
  EXPECT_EQ(popup.top, 2);
  TRectIG const below = c.GetScreenRect();
  EXPECT_EQ(below.left, 4);
  EXPECT_EQ(below.top, 6);
  s.page.popups.clear();

  // A page hosted in an element of another page: its elements answer the outer page.
  element_test::TreePage inner;
  inner.Create(&s.engine, &inner, &a, nullptr, nullptr);
  TPDAUIEngineElement d;
  d.Create(&s.engine, &inner, &inner, nullptr, nullptr);
  // d was created with the inner page, but the lookup climbs on through inner and a to the
  // outermost page.
  EXPECT_EQ(d.GetPage(), &s.page);
  EXPECT_EQ(a.GetPage(), &s.page);

  // Size rules.
  TPDAUIEngineElement e;
  // One negative size empties both: the height of 5 is dropped along with the width of -1.
  e.SetBounds(1, 2, -1, 5);
  EXPECT_EQ(e.width, 0);
  EXPECT_EQ(e.height, 0);
  e.padding.top = 3;
  e.padding.bottom = 4;
  e.borders[0].width = 2;
  // The paddings 3 + 4 and the border width 2 counted twice, at top and bottom, make 11.
  EXPECT_EQ(e.GetPreferredHeight(0), 11);
  e.minimumHeight = 12;
  EXPECT_EQ(e.GetPreferredHeight(0), 12);
  e.maximumHeight = 10;
  // The minimum of 12 and the maximum of 10 contradict each other here, and the maximum wins.
  EXPECT_EQ(e.GetPreferredHeight(0), 10);
  e.SetBounds(10, 10, 5, 5);
  // Left and top edges belong to the element, right and bottom do not: with a size of 5 at 10, the
  // points 10 to 14 hit.
  EXPECT_EQ(e.HitTest(10, 10), &e);
  EXPECT_EQ(e.HitTest(15, 10), nullptr);
  EXPECT_EQ(e.HitTest(10, 15), nullptr);
  e.isClickable = false;
  // The same point hit a moment ago, so isClickable alone makes the element transparent to the
  // pointer.
  EXPECT_EQ(e.HitTest(10, 10), nullptr);
  EXPECT_TRUE(TPDAUIEngineElement::RectContains(TRectIG(0, 0, 2, 2), 1, 1));
  EXPECT_FALSE(TPDAUIEngineElement::RectContains(TRectIG(0, 0, 2, 2), 2, 1));
  EXPECT_FALSE(TPDAUIEngineElement::RectContains(TRectIG(0, 0, 2, 2), 1, 2));
}

// A detached element leaves nothing of the page pointing at it, and may be deleted while the page goes on.
TEST(ElementLifecycle, DetachLeavesNoReference) {
  // Every pointer the page can keep to an element is set by hand, so that each one is seen to be
  // cleared. The ticks after each delete would touch freed memory if a timer entry survived.
  Scene s;
  auto* e = new Recorder;
  s.Attach(*e);
  e->timerInterval = 10;
  e->StartTimer();
  s.page.focused = e;
  s.page.pressedElement = e;
  s.page.keyDownElement = e;
  s.page.popups.push_back(e);
  e->Detach();
  EXPECT_EQ(s.page.focused, nullptr);
  EXPECT_EQ(s.page.pressedElement, nullptr);
  EXPECT_EQ(s.page.keyDownElement, nullptr);
  EXPECT_TRUE(s.page.popups.empty());
  EXPECT_TRUE(s.page.timers.empty());
  EXPECT_FALSE(e->timerRunning);
  EXPECT_EQ(e->engine, nullptr);
  EXPECT_EQ(e->page, nullptr);
  // The tree holds plain pointers, so it is emptied before the delete; otherwise the tick below
  // could reach a dead element.
  s.page.tree.clear();
  delete e;
  s.engine.now = 1000;
  s.engine.OnTimerTick();
  // The destructor takes a running timer out of the list.
  auto* f = new Recorder;
  s.Attach(*f);
  // This element is deleted without Detach, so the destructor alone has to take its entry out of
  // the page's timers.
  f->StartTimer();
  EXPECT_EQ(s.page.timers.size(), 1u);
  s.page.tree.clear();
  delete f;
  EXPECT_TRUE(s.page.timers.empty());
  s.engine.OnTimerTick();
}

namespace {

// One group of settings: how to change it on the source, how to compare it, and whether CopyFrom
// should carry it over.
struct CopyCase {
  char const* field;
  std::function<void(TPDAUIEngineElement&)> set;
  // Called with the source first and the copy second. Rows that must be copied join their fields
  // with &&, while rows that must not be copied join them with ||, so a false answer there proves
  // that both fields differ.
  std::function<bool(TPDAUIEngineElement const&, TPDAUIEngineElement const&)> same;
  bool copied;
};

}  // namespace

TEST(ElementLifecycle, CopyFromTakesTheSettingsOnly) {
  using E = TPDAUIEngineElement;
  std::vector<CopyCase> const cases = {
      {"id", [](E& e) { e.id = "x"; }, [](E const& a, E const& b) { return a.id == b.id; }, true},
      {"bounds", [](E& e) { e.SetBounds(1, 2, 3, 4); },
       [](E const& a, E const& b) {
         return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
       },
       true},
      {"limits", [](E& e) { e.minimumHeight = e.minimumWidth = 3, e.maximumHeight = e.maximumWidth = 9; },
       [](E const& a, E const& b) { return a.minimumWidth == b.minimumWidth && a.maximumHeight == b.maximumHeight; },
       true},
      {"flex and colspan", [](E& e) { e.flex = 4, e.colspan = 3; },
       [](E const& a, E const& b) { return a.flex == b.flex && a.colspan == b.colspan; }, true},
      {"pack and align", [](E& e) { e.pack = 2, e.align = 1; },
       [](E const& a, E const& b) { return a.pack == b.pack && a.align == b.align; }, true},
      {"flags", [](E& e) { e.visible = e.enabled = e.isClickable = false, e.isFocusable = true; },
       [](E const& a, E const& b) {
         return a.visible == b.visible && a.enabled == b.enabled && a.isFocusable == b.isFocusable &&
                a.isClickable == b.isClickable;
       },
       true},
      {"texts", [](E& e) { e.label = "l", e.onCommand = "c", e.onCommandSound = "s", e.onContextMenuCommand = "m"; },
       [](E const& a, E const& b) {
         return a.label == b.label && a.onCommand == b.onCommand && a.onCommandSound == b.onCommandSound &&
                a.onContextMenuCommand == b.onContextMenuCommand;
       },
       true},
      {"timer interval", [](E& e) { e.timerInterval = 77; },
       [](E const& a, E const& b) { return a.timerInterval == b.timerInterval; }, true},
      {"image", [](E& e) { e.imageName = "i", e.image = reinterpret_cast<TDibIG*>(&e); },
       [](E const& a, E const& b) { return a.image == b.image && a.imageName == b.imageName; }, true},
      {"font", [](E& e) { e.font.name = "F", e.font.size = 31, e.font.bold = true; },
       [](E const& a, E const& b) {
         return a.font.name == b.font.name && a.font.size == b.font.size && a.font.bold == b.font.bold &&
                a.font.stockFontId == b.font.stockFontId;
       },
       true},
      {"paddings and margins", [](E& e) { e.padding.inner = 5, e.margin.left = 6; },
       [](E const& a, E const& b) { return a.padding.inner == b.padding.inner && a.margin.left == b.margin.left; },
       true},
      {"colours, backgrounds and borders",
       [](E& e) {
         // Entries other than the first are changed, so a copy of only the first entry of each
         // array would fail.
         e.foregrounds[4] = TColorIG(1, 2, 3);
         e.backgrounds[3].kind = 1;
         e.borders[2].style = 3;
       },
       [](E const& a, E const& b) {
         return a.foregrounds[4] == b.foregrounds[4] && a.backgrounds[3].kind == b.backgrounds[3].kind &&
                a.borders[2].style == b.borders[2].style;
       },
       true},
      {"shortcut", [](E& e) { e.shortcut.Parse("CTRL+Q"); },
       [](E const& a, E const& b) { return a.shortcut.key == b.shortcut.key && a.shortcut.CTRL == b.shortcut.CTRL; },
       true},
      {"class and popup flag", [](E& e) { e.className = "k", e.allowMouseDownAfterPopupClose = false; },
       [](E const& a, E const& b) {
         return a.className == b.className && a.allowMouseDownAfterPopupClose == b.allowMouseDownAfterPopupClose;
       },
       true},
      {"tag", [](E& e) { e.tag = "t"; }, [](E const& a, E const& b) { return a.tag == b.tag; }, false},
      {"numeric id", [](E&) {}, [](E const& a, E const& b) { return a.numericId == b.numericId; }, false},
      {"pressed and hover", [](E& e) { e.pressed = e.hover = true; },
       [](E const& a, E const& b) { return a.pressed == b.pressed || a.hover == b.hover; }, false},
      {"timer state", [](E& e) { e.timerRunning = true, e.lastTick = 5, e.timerStart = 4; },
       [](E const& a, E const& b) { return a.timerRunning == b.timerRunning || a.lastTick == b.lastTick; }, false},
      {"user data", [](E& e) { e.userData = &e; }, [](E const& a, E const& b) { return a.userData == b.userData; },
       false},
  };
  for (CopyCase const& c : cases) {
    SCOPED_TRACE(c.field);
    Scene s;
    TPDAUIEngineElement from, to;
    s.Attach(from);
    // Created without a page, so the page seen after the copy must have come from the source,
    // while the parent stays null.
    to.Create(&s.engine, nullptr, nullptr, nullptr, nullptr);
    // Set to something other than null first, so the null checked below proves that CopyFrom
    // clears it.
    to.userData = &to;
    c.set(from);
    to.CopyFrom(from);
    EXPECT_EQ(c.same(from, to), c.copied);
    EXPECT_EQ(to.parent, nullptr);
    EXPECT_EQ(to.page, &s.page);
    EXPECT_EQ(to.engine, &s.engine);
    EXPECT_EQ(to.userData, nullptr);
    // The timer row turns the flag on without StartTimer. It is put back so that the destructor
    // does not try to stop a timer the page never listed.
    from.timerRunning = false;
  }
}

TEST(ElementLifecycle, CloneThroughTheFactory) {
  LabelClass label;
  Scene s;
  TPDAUIEngineElement e;
  s.Attach(e);
  // Clone asks the factory for a new element by this tag, so the tag must name a registered class
  // while the clone is made. The settings are then copied over.
  e.tag = "label";
  e.label = "text";
  std::unique_ptr<TPDAUIEngineElement> copy(e.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy->label.c_str(), "text");
  EXPECT_EQ(copy->parent, nullptr);
  e.tag = "gadget";
  // The factory does not know this tag, so the clone is null and callers have to check for it.
  EXPECT_EQ(e.Clone(), nullptr);
}

TEST(ElementTimers, StartStopAndTicks) {
  Scene s;
  // zero keeps its default interval, which is 0, to show the case without any waiting next to the
  // one with 100 ms.
  Recorder e, zero;
  s.Attach(e);
  s.Attach(zero);
  e.timerInterval = 100;
  s.engine.now = 500;
  e.StartTimer();
  // Starting a running timer must not list it twice, or it would fire twice per tick.
  e.StartTimer();
  EXPECT_EQ(s.page.timers, std::vector<int>{e.numericId});
  EXPECT_TRUE(e.timerRunning);
  EXPECT_EQ(e.timerStart, 500u);
  EXPECT_EQ(e.lastTick, 500u);
  // Both timers start at 500. At 600 e has waited 100, which is not more than 100, while zero
  // fires; at 601 e has waited 101 and fires too.
  zero.StartTimer();
  // Exactly the interval is not enough; one more millisecond is.
  s.engine.now = 600;
  s.engine.OnTimerTick();
  EXPECT_TRUE(e.ticks.empty());
  EXPECT_EQ(zero.ticks.size(), 1u);
  s.engine.now = 601;
  s.engine.OnTimerTick();
  ASSERT_EQ(e.ticks.size(), 1u);
  // A tick receives the previous tick time and the current one, and the current one then becomes
  // lastTick.
  EXPECT_EQ(e.ticks[0], std::make_pair(500u, 601u));
  EXPECT_EQ(e.lastTick, 601u);
  EXPECT_EQ(zero.ticks.size(), 2u);
  // An interval of 0 fires at every tick, even within the same millisecond.
  s.engine.OnTimerTick();
  EXPECT_EQ(zero.ticks.size(), 3u);
  EXPECT_EQ(s.engine.lastTickTime, 601u);
  e.StopTimer();
  EXPECT_FALSE(e.timerRunning);
  EXPECT_EQ(e.lastTick, 0u);
  // Stopping takes out only this timer's number; the page goes on listing the other.
  EXPECT_EQ(s.page.timers, std::vector<int>{zero.numericId});
  s.engine.now = 5000;
  s.engine.OnTimerTick();
  EXPECT_EQ(e.ticks.size(), 1u);
  zero.StopTimer();
}

// The engine's 32-bit time wraps after 49.7 days; timers go on across it.
TEST(ElementTimers, TheClockWraps) {
  // Elapsed time has to be the unsigned difference now - lastTick, which stays right across the
  // wrap. Comparing now with lastTick + interval would fire too early, since 0xFFFFFFF0 + 100
  // wraps to 0x54.
  Scene s;
  Recorder e;
  s.Attach(e);
  e.timerInterval = 100;
  s.engine.now = 0xFFFFFFF0u;
  e.StartTimer();
  // 8 ms later, before the wrap: the start plus the interval has wrapped already, the time since has not.
  s.engine.now = 0xFFFFFFF8u;
  s.engine.OnTimerTick();
  EXPECT_TRUE(e.ticks.empty());
  // 96 ms later, past the wrap: not yet.
  s.engine.now = 0x50;
  // 0x50 - 0xFFFFFFF0 is 0x60 in 32 bits, which is 96 and below the interval.
  s.engine.OnTimerTick();
  EXPECT_TRUE(e.ticks.empty());
  // 0x60 - 0xFFFFFFF0 = 0x70, which is 112 and above 100, so this tick fires.
  s.engine.now = 0x60;
  s.engine.OnTimerTick();
  ASSERT_EQ(e.ticks.size(), 1u);
  EXPECT_EQ(e.ticks[0], std::make_pair(0xFFFFFFF0u, 0x60u));
  // Counted from 0x60 this is 0x64, exactly 100, and so not enough; 0xC5 makes it 101.
  s.engine.now = 0xC4;
  s.engine.OnTimerTick();
  EXPECT_EQ(e.ticks.size(), 1u);
  s.engine.now = 0xC5;
  s.engine.OnTimerTick();
  EXPECT_EQ(e.ticks.size(), 2u);
  e.StopTimer();
}

namespace {

// Tick actions capture nothing, so the element and the page they act on are passed through these
// two pointers.
Recorder* g_next = nullptr;
element_test::TreePage* g_page = nullptr;

}  // namespace

// An OnTimer that stops its own timer, or the next element's, leaves the rest of the walk sound.
TEST(ElementTimers, TimersStoppedDuringTheWalk) {
  Scene s;
  Recorder self, other, next, last;
  // The order of this list is the order in which the timers start and so the order of the walk:
  // self, other, next, last.
  for (Recorder* r : {&self, &other, &next, &last}) {
    s.Attach(*r);
    r->timerInterval = 10;
    r->StartTimer();
  }
  self.onTick = [](Recorder* r) { r->StopTimer(); };
  g_next = &next;
  other.onTick = [](Recorder*) { g_next->StopTimer(); };
  s.engine.now = 100;
  // self leaves the list while it is being visited, and other takes out next before its turn. The
  // walk must neither skip other or last nor fire next.
  s.engine.OnTimerTick();
  EXPECT_EQ(self.ticks.size(), 1u);
  EXPECT_EQ(other.ticks.size(), 1u);
  EXPECT_TRUE(next.ticks.empty());
  EXPECT_EQ(last.ticks.size(), 1u);
  EXPECT_EQ(s.page.timers, (std::vector<int>{other.numericId, last.numericId}));
  // A timer that deletes the next element in the walk: it is neither fired nor read afterwards.
  auto* doomed = new Recorder;
  s.Attach(*doomed);
  doomed->timerInterval = 10;
  doomed->StartTimer();
  g_next = doomed;
  g_page = &s.page;
  // As a box deletes a child: out of the tree, detached, deleted.
  last.onTick = [](Recorder*) {
    // doomed was attached last, so it is the last entry of the tree and pop_back removes exactly
    // that one.
    g_page->tree.pop_back();
    g_next->Detach();
    delete g_next;
  };
  s.engine.now = 200;
  s.engine.OnTimerTick();
  EXPECT_EQ(last.ticks.size(), 2u);
  EXPECT_EQ(s.page.timers, (std::vector<int>{other.numericId, last.numericId}));
  other.StopTimer();
  last.StopTimer();
  // doomed is gone and the page is a local, so neither pointer may outlive this test.
  g_next = nullptr;
  g_page = nullptr;
}

// Pages walked from the top of the stack down; a page taken off the stack by a timer is not visited.
TEST(ElementTimers, PagesFromTheTopDown) {
  // The scene's own page lies at the bottom of the stack, and upper is pushed on top of it.
  Scene s;
  element_test::TreePage upper;
  upper.Create(&s.engine, &upper, nullptr, nullptr, nullptr);
  s.engine.pages.push_back(&upper);
  std::vector<std::string> order;
  // Static, so that a lambda without captures can name it.
  static std::vector<std::string>* g_order = nullptr;
  g_order = &order;
  Recorder low, high;
  s.Attach(low);
  // Set up by hand instead of through the scene, because this element belongs to the upper page
  // and its tree.
  high.Create(&s.engine, &upper, &upper, nullptr, nullptr);
  upper.tree.push_back(&high);
  low.onTick = [](Recorder*) { g_order->push_back("low"); };
  high.onTick = [](Recorder*) { g_order->push_back("high"); };
  // low starts first and still ticks second: the page stack decides the order, not the order of
  // starting.
  low.StartTimer();
  high.StartTimer();
  s.engine.now = 10;
  s.engine.OnTimerTick();
  EXPECT_EQ(order, (std::vector<std::string>{"high", "low"}));
  // The upper page's timer takes the lower page off the stack.
  static quorv_test::HeadlessEngine* g_engine = nullptr;
  g_engine = &s.engine;
  // Erases the first entry, the lower page, while the walk is still at the upper one. low
  // therefore stays at one tick, while high gets its second.
  high.onTick = [](Recorder*) { g_engine->pages.erase(g_engine->pages.begin()); };
  s.engine.now = 20;
  s.engine.OnTimerTick();
  EXPECT_EQ(low.ticks.size(), 1u);
  EXPECT_EQ(high.ticks.size(), 2u);
  high.StopTimer();
  low.StopTimer();
  g_order = nullptr;
  g_engine = nullptr;
}

// The state chosen for drawing: disabled before pressed before focus before hover.
TEST(ElementDrawing, StateAndFrame) {
  struct Case {
    bool enabled, pressed, focused, hover;
    int state;
  };
  // Each row after the first also sets the flags of lower rank, so a wrong order of checks would
  // pick another state.
  Case const cases[] = {
      {true, false, false, false, TPDAUIEngineElement::kNormal},
      {false, true, true, true, TPDAUIEngineElement::kDisabled},
      {true, true, true, true, TPDAUIEngineElement::kPressed},
      {true, false, true, true, TPDAUIEngineElement::kFocus},
      {true, false, false, true, TPDAUIEngineElement::kHover},
  };
  for (Case const& c : cases) {
    Scene s;
    TPDAUIEngineElement e;
    s.Attach(e);
    e.enabled = c.enabled;
    e.pressed = c.pressed;
    e.hover = c.hover;
    s.page.focused = c.focused ? &e : nullptr;
    EXPECT_EQ(e.GetState(), c.state) << c.enabled << c.pressed << c.focused << c.hover;
  }

  // The normal background, then the normal border, in the rectangle moved by the offset.
  Scene s;
  TPDAUIEngineElement e;
  s.Attach(e);
  // With the offset (2, 1) the frame covers x 3 to 8 and y 2 to 5. The border takes row 2 and the
  // red background shows on rows 3 to 5.
  e.SetBounds(1, 1, 6, 4);
  e.backgrounds[TPDAUIEngineElement::kNormal].Parse("#FF0000", nullptr);
  // The element has no focus, so this green must not show; a pixel of it would be printed as a
  // question mark.
  e.backgrounds[TPDAUIEngineElement::kFocus].Parse("#00FF00", nullptr);
  e.borders[TPDAUIEngineElement::kNormal].Parse("Top 1 #FFFFFF");
  Lienzo l(10, 7);
  IDCdir dc;
  dc.rasterizer = &l.r;
  e.DrawFrame(dc, 2, 1);
  dc.rasterizer = nullptr;
  std::vector<std::string> rows;
  for (int y = 0; y < 7; ++y) {
    std::string row;
    for (int x = 0; x < 10; ++x) {
      // Pixels are 16-bit 5-6-5 values: 0xFFFF is white, and 0xF800 has all five red bits set and
      // no others.
      uint16_t const p = l.At(x, y);
      row += p == 0xFFFF ? '#' : (p == 0xF800 ? 'r' : (p == Lienzo::kFondo ? '.' : '?'));
    }
    rows.push_back(row);
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"..........", "..........", "...######.", "...rrrrrr.", "...rrrrrr.",
                                            "...rrrrrr.", ".........."}));
  EXPECT_TRUE(l.GuardaIntacta());

  // Bounds at the ends of the int range (a stream's numbers) draw nothing and overflow nothing.
  for (int const edge : {INT_MAX - 3, INT_MIN + 3}) {
    Lienzo far(10, 7);
    dc.rasterizer = &far.r;
    // The left edge plus the width of 100 already leaves the int range at INT_MAX - 3, and the
    // draw offset adds the same edge once more.
    e.SetBounds(edge, edge, 100, 100);
    e.borders[TPDAUIEngineElement::kNormal].Parse("Solid 5 #FFFFFF");
    e.DrawFrame(dc, edge, 2);
    // far ends with this pass of the loop while dc lives on, so dc must not keep a pointer into
    // it.
    dc.rasterizer = nullptr;
    // 10 x 7 = 70, so every pixel still has the background colour.
    EXPECT_EQ(far.Cuenta(Lienzo::kFondo), 70) << edge;
    TRectIG const r = e.GetScreenRect();
    // The width has to be limited rather than wrapped, or the right edge could end up left of the
    // left one.
    EXPECT_LE(r.left, r.right);
  }
}
