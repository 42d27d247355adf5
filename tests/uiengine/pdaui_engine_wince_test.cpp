// The toolkit's window binding on SDL's offscreen driver: SDL events injected with SDL_PushEvent reach
// the engine as the window's messages, the message loop, the timer, window modes, scale, rotation,
// clipboard, screenshots and the window messages that become commands.

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/graphics/images/dib_ig.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/window_class.h"
#include "platform/window_events.h"
#include "platform/window_internal.h"
#include "platform/window_state.h"
#include "platform/window_surface.h"
#include "tests/support/default_codepage.h"
#include "tests/support/test_env.h"
#include "tests/uiengine/engine_pages.h"

namespace {

using engine_test::XmlPage;

// The binding with what its input operations received, in order: "down 65", "up 65", "char 233",
// "press 10 20 0", "move 10 20 -1", "release 10 20 0", "double 10 20", "wheel 10 20 120".
class Grabadora : public TPDAUIEngineWinCE {
 public:
  // The defaults ask for mode 1, a scale taken from the screen's density, no forced size or
  // position and no published class; each test overrides just what it is about.
  explicit Grabadora(int mode = 1, double scale = 0, int fw = 0, int fh = 0, int fx = -1, int fy = -1,
                     char const* clase = nullptr)
      : TPDAUIEngineWinCE(nullptr, clase, "binding", mode, 0, scale, fw, fh, fx, fy, 0, "") {}
  // Like the other overrides, it logs before calling the base class, so the entry is there
  // whatever the base does with the key, and anything logged as a consequence comes after it.
  bool OnKeyDown(int key) override {
    log.push_back("down " + std::to_string(key));
    return TPDAUIEngineWinCE::OnKeyDown(key);
  }
  bool OnKeyUp(int key) override {
    log.push_back("up " + std::to_string(key));
    return TPDAUIEngineWinCE::OnKeyUp(key);
  }
  // The repeat count is passed on but not logged, so the expected entries hold the character code
  // alone.
  bool OnChar(int c, int repeat) override {
    log.push_back("char " + std::to_string(c));
    return TPDAUIEngineWinCE::OnChar(c, repeat);
  }
  void OnMouseDown(int x, int y, int b, int p, int q) override {
    log.push_back("press " + Punto(x, y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseDown(x, y, b, p, q);
  }
  void OnMouseMove(int x, int y, int b, int p, int q) override {
    log.push_back("move " + Punto(x, y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseMove(x, y, b, p, q);
  }
  void OnMouseUp(int x, int y, int b) override {
    log.push_back("release " + Punto(x, y) + " " + std::to_string(b));
    TPDAUIEngineWinCE::OnMouseUp(x, y, b);
  }
  // A double click carries no button, so its entry has only the point, unlike a press.
  void OnDoubleClick(int x, int y, int p, int q) override {
    log.push_back("double " + Punto(x, y));
    TPDAUIEngineWinCE::OnDoubleClick(x, y, p, q);
  }
  void OnMouseWheel(int x, int y, int d) override {
    log.push_back("wheel " + Punto(x, y) + " " + std::to_string(d));
    TPDAUIEngineWinCE::OnMouseWheel(x, y, d);
  }
  // The check runs inside the message loop. This is how a test acts while RunModal is still
  // blocking its caller, for instance by posting the message that closes the page.
  void OnTimerTick() override {
    ++ticks;
    if (tickCheck) tickCheck();
    TPDAUIEngineWinCE::OnTimerTick();
  }
  // Counts the drawings of the whole page stack, not of single pages, so a test can tell an idle
  // loop from one that repaints.
  void DrawPages() override {
    ++paints;
    TPDAUIEngineWinCE::DrawPages();
  }
  // Static and public so that a test can build an expected entry in the same format as the log.
  static std::string Punto(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

  // Dispatches what waits (posted messages and SDL's events), as the loop does, without waiting.
  void Pump() {
    MSG m;
    while (plat::PeekMessageEventsW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Timer messages are taken out but dropped, so no tick runs from here and the result of a
      // Pump does not depend on how much time has passed.
      if (m.message == WM_TIMER) continue;
      plat::TranslateMessage(&m);
      plat::DispatchMessageW(&m);
    }
  }

  // Tests mostly compare the whole vector, so an extra entry or a changed order fails as much as a
  // missing one.
  std::vector<std::string> log;
  int ticks = 0;
  int paints = 0;
  // Called at every tick while set. The tests give it lambdas that capture their locals by
  // reference, so it is reset to nullptr before those go out of use.
  std::function<void()> tickCheck;
};

// Injected events must carry this id, since SDL events name their window by number and not by
// pointer.
uint32_t IdVentana(HWND w) { return SDL_GetWindowID(w->ventana); }

// Queues a key event without dispatching it; the engine sees it at the next Pump or loop pass.
// Only the key code and the modifiers are filled in, so the scan code stays zero and the mapping
// under test works from the key code.
void Tecla(HWND w, SDL_Keycode k, bool down, uint16_t mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = IdVentana(w);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

// Queues a motion or a button event. SDL_Event is a union, so the point must go into the member
// that matches the type. The mask of held buttons is used for motion alone, while the button and
// its click count are used for presses and releases alone.
void Raton(HWND w, uint32_t tipo, int x, int y, uint8_t boton = 0, uint8_t clicks = 1, uint32_t estado = 0) {
  SDL_Event e{};
  e.type = tipo;
  if (tipo == SDL_MOUSEMOTION) {
    e.motion.windowID = IdVentana(w);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = estado;
  } else {
    e.button.windowID = IdVentana(w);
    e.button.button = boton;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}

// Each case injects a few events and compares the complete log. Letters and digits give no "char"
// entry here because their characters arrive as separate SDL_TEXTINPUT events, which these cases
// do not send.
TEST(WindowBindingInput, SDLEventsReachTheEngineAsTheWindowsMessages) {
  struct Caso {
    char const* nombre;
    std::function<void(HWND)> inyecta;
    std::vector<std::string> espera;
  };
  std::vector<Caso> const casos = {
      {"letter", [](HWND w) { Tecla(w, SDLK_a, true); Tecla(w, SDLK_a, false); }, {"down 65", "up 65"}},
      {"digit", [](HWND w) { Tecla(w, SDLK_7, true); }, {"down 55"}},
      {"F1 and F12", [](HWND w) { Tecla(w, SDLK_F1, true); Tecla(w, SDLK_F12, true); }, {"down 112", "down 123"}},
      {"arrows",
       [](HWND w) {
         // The order of the keys follows the virtual key codes: left 37, up 38, right 39, down 40.
         for (SDL_Keycode k : {SDLK_LEFT, SDLK_UP, SDLK_RIGHT, SDLK_DOWN}) Tecla(w, k, true);
       },
       {"down 37", "down 38", "down 39", "down 40"}},
      {"paging keys",
       [](HWND w) {
         // These codes do not run in the order of the keys: Home is 36 but End 35, Page Up 33 but
         // Page Down 34. Space is 32 and, like a letter, makes no character from the key alone.
         for (SDL_Keycode k : {SDLK_HOME, SDLK_END, SDLK_PAGEUP, SDLK_PAGEDOWN, SDLK_SPACE}) Tecla(w, k, true);
       },
       {"down 36", "down 35", "down 33", "down 34", "down 32"}},
      // Return, Back, Tab and Escape also make their control character after the key.
      {"Return", [](HWND w) { Tecla(w, SDLK_RETURN, true); }, {"down 13", "char 13"}},
      {"Escape", [](HWND w) { Tecla(w, SDLK_ESCAPE, true); }, {"down 27", "char 27"}},
      {"Back", [](HWND w) { Tecla(w, SDLK_BACKSPACE, true); }, {"down 8", "char 8"}},
      {"Tab", [](HWND w) { Tecla(w, SDLK_TAB, true); }, {"down 9", "char 9"}},
      {"modifiers",
       [](HWND w) {
         // Left and right variants are folded into one code each: Shift 16, Control 17, Alt 18.
         Tecla(w, SDLK_LSHIFT, true);
         Tecla(w, SDLK_RCTRL, true);
         Tecla(w, SDLK_LALT, true);
       },
       {"down 16", "down 17", "down 18"}},
      // Under ALT the keys come as the system's keys, which the window handles the same way.
      {"ALT+X", [](HWND w) { Tecla(w, SDLK_x, true, KMOD_LALT); }, {"down 88"}},
      {"keypad",
       [](HWND w) {
         // The keypad has codes of its own: its 0 is 96, whereas a digit of the main row keeps its
         // character code, as 7 does with 55.
         for (SDL_Keycode k : {SDLK_KP_0, SDLK_KP_5, SDLK_KP_9, SDLK_KP_PLUS, SDLK_KP_MINUS, SDLK_KP_MULTIPLY,
                               SDLK_KP_DIVIDE, SDLK_KP_PERIOD})
           Tecla(w, k, true);
       },
       {"down 96", "down 101", "down 105", "down 107", "down 109", "down 106", "down 111", "down 110"}},
      // The main keyboard's "+" (on many layouts the "=" key) and "-".
      {"plus and minus",
       [](HWND w) {
         // The equals and plus key codes both become 187, so a layout that reports either one
         // gives the same key.
         for (SDL_Keycode k : {SDLK_EQUALS, SDLK_PLUS, SDLK_MINUS}) Tecla(w, k, true);
       },
       {"down 187", "down 187", "down 189"}},
      {"a key without a virtual key", [](HWND w) { Tecla(w, SDLK_AUDIOPLAY, true); }, {}},
      // A key that never went down first goes down, then up.
      {"release without press", [](HWND w) { Tecla(w, SDLK_b, false); }, {"down 66", "up 66"}},
      {"left press, move, release",
       [](HWND w) {
         Raton(w, SDL_MOUSEBUTTONDOWN, 10, 20, SDL_BUTTON_LEFT);
         // A motion names its button through the mask of held buttons, not through the button
         // field, so the left mask here becomes button 0 in the log.
         Raton(w, SDL_MOUSEMOTION, 40, 50, 0, 0, SDL_BUTTON_LMASK);
         Raton(w, SDL_MOUSEBUTTONUP, 40, 50, SDL_BUTTON_LEFT);
       },
       {"press 10 20 0", "move 40 50 0", "release 40 50 0"}},
      {"moves by button",
       [](HWND w) {
         // No button held gives -1, right gives 1, and with middle and left held together the
         // middle one wins and gives 15.
         Raton(w, SDL_MOUSEMOTION, 1, 2, 0, 0, 0);
         Raton(w, SDL_MOUSEMOTION, 3, 4, 0, 0, SDL_BUTTON_RMASK);
         Raton(w, SDL_MOUSEMOTION, 5, 6, 0, 0, SDL_BUTTON_MMASK | SDL_BUTTON_LMASK);
       },
       {"move 1 2 -1", "move 3 4 1", "move 5 6 15"}},
      {"right and middle buttons",
       [](HWND w) {
         // Buttons are numbered left 0, right 1 and middle 15, the same numbers that moves use.
         Raton(w, SDL_MOUSEBUTTONDOWN, 7, 8, SDL_BUTTON_RIGHT);
         Raton(w, SDL_MOUSEBUTTONUP, 7, 8, SDL_BUTTON_RIGHT);
         Raton(w, SDL_MOUSEBUTTONDOWN, 9, 11, SDL_BUTTON_MIDDLE);
         Raton(w, SDL_MOUSEBUTTONUP, 9, 11, SDL_BUTTON_MIDDLE);
       },
       {"press 7 8 1", "release 7 8 1", "press 9 11 15", "release 9 11 15"}},
      // The second press of a double click is the double click.
      {"double click",
       [](HWND w) {
         // SDL counts the clicks itself: the second press comes with 2 and is reported as "double"
         // in place of "press". Its release is still an ordinary release.
         Raton(w, SDL_MOUSEBUTTONDOWN, 30, 31, SDL_BUTTON_LEFT, 1);
         Raton(w, SDL_MOUSEBUTTONUP, 30, 31, SDL_BUTTON_LEFT, 1);
         Raton(w, SDL_MOUSEBUTTONDOWN, 30, 31, SDL_BUTTON_LEFT, 2);
         Raton(w, SDL_MOUSEBUTTONUP, 30, 31, SDL_BUTTON_LEFT, 2);
       },
       {"press 30 31 0", "release 30 31 0", "double 30 31", "release 30 31 0"}},
  };
  // One engine serves all the cases, so what one leaves behind has to be cleaned before the next.
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  for (Caso const& c : casos) {
    // Dispatches leftovers, such as events from creating the window, before the log is cleared;
    // otherwise they would show up in the case that follows.
    e.Pump();
    e.log.clear();
    // Several cases press keys and never release them, such as the 7 of the digit case. Emptying
    // the list keeps those keys from carrying over, so a case does not depend on the ones before
    // it.
    e.heldKeys.clear();
    c.inyecta(e.window);
    e.Pump();
    EXPECT_EQ(e.log, c.espera) << c.nombre;
  }
}

// One SDL event gives one call however many notches it holds: 1 becomes 120, and -2 becomes a
// single -240 rather than two steps.
TEST(WindowBindingInput, TheWheelGivesOneHundredTwentyANotchAtTheClientPoint) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  e.Pump();
  e.log.clear();
  for (int notches : {1, -2}) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = IdVentana(e.window);
    ev.wheel.y = notches;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
  }
  e.Pump();
  int x = 0, y = 0;
  // The injected event carries no position, so the point to expect is the one SDL reports for the
  // pointer.
  SDL_GetMouseState(&x, &y);
  std::string const punto = Grabadora::Punto(x, y);
  EXPECT_EQ(e.log, (std::vector<std::string>{"wheel " + punto + " 120", "wheel " + punto + " -240"}));
}

TEST(WindowBindingInput, TextInputArrivesInTheProgramsCodePage) {
  // Set before the engine is built and before any text is sent, because the expected codes are
  // those of this code page.
  quorv_test::DefaultCodepage cp(1252);
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  e.Pump();
  struct Caso {
    char const* texto;
    std::vector<std::string> espera;
  };
  // "é" is one character; "€" is 0x80 in 1252; "ab" two characters.
  std::vector<Caso> const casos = {
      {"\xC3\xA9", {"char 233"}}, {"\xE2\x82\xAC", {"char 128"}}, {"ab", {"char 97", "char 98"}}};
  // The text is UTF-8: the two bytes of the first case become the single code 233, and the three
  // bytes of the second become 128. A text event alone brings no "down" entry.
  for (Caso const& c : casos) {
    e.log.clear();
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = IdVentana(e.window);
    // The event holds its text in a fixed array, so the copy is limited to that size and stays
    // terminated.
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", c.texto);
    SDL_PushEvent(&ev);
    e.Pump();
    EXPECT_EQ(e.log, c.espera) << c.texto;
  }
}

// Accepts only a call made for a press, which is marked by 1, and ignores the two pointers.
bool Despierta(void*, void*, int fromPress) { return fromPress == 1; }

// When the hook takes a press, the engine has to ignore the rest of that gesture as well; a page
// would otherwise get a move and a release without the press they belong to.
TEST(WindowBindingInput, APressTakenByTheWakeUpHookIsSwallowedWithItsMovesAndRelease) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  e.Pump();
  e.log.clear();
  e.WakeUpHook = Despierta;
  Raton(e.window, SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT);
  Raton(e.window, SDL_MOUSEMOTION, 50, 50, 0, 0, SDL_BUTTON_LMASK);
  Raton(e.window, SDL_MOUSEBUTTONUP, 50, 50, SDL_BUTTON_LEFT);
  e.Pump();
  EXPECT_TRUE(e.log.empty());
  // The release must end the swallowing, or the next gesture would be lost too.
  EXPECT_FALSE(e.swallowPointer);
  // The next press is the user's again.
  e.WakeUpHook = nullptr;
  Raton(e.window, SDL_MOUSEBUTTONDOWN, 6, 7, SDL_BUTTON_LEFT);
  e.Pump();
  EXPECT_EQ(e.log, std::vector<std::string>{"press 6 7 0"});
}

// ---- Window messages that become commands ----

TEST(WindowBindingCommands, ANativeMessageReachesItsPageWithTheParameters) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main");
  e.ShowPage(&page, nullptr);
  e.AddNativeMessageCommand(6050, "WM_ZKV_RELOADMENU", &page);
  e.AddNativeMessageCommand(17698, "WM_QUORVGPS_API", &page);
  // Showing the page may already have delivered commands; emptying the list makes the counts below
  // start here.
  page.received.clear();
  int w = -1, l = -1;
  // The parameters are copied while the command is being delivered. The initial -1 would remain if
  // no command came.
  page.onCommand = [&](TPDAUIEngineCommand* c) {
    w = c->wParam;
    l = c->lParam;
  };
  plat::PostMessageW(e.window, 6050, 12, 34);
  // 6051 was never registered, so it must pass without becoming a command, and the list is
  // expected to hold one entry and not two.
  plat::PostMessageW(e.window, 6051, 0, 0);
  e.Pump();
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0].text, "WM_ZKV_RELOADMENU");
  // The command comes from a window message and not from an element of the page, so it has no
  // sender.
  EXPECT_EQ(page.received[0].sender, nullptr);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(l, 34);
  // Removed, the message is nobody's command any more.
  e.RemoveNativeMessageCommand(6050, &page);
  plat::PostMessageW(e.window, 6050, 1, 2);
  e.Pump();
  EXPECT_EQ(page.received.size(), 1u);
  e.ClosePage(&page, false);
}

TEST(WindowBindingCommands, SecondProcessPostsThroughThePublishedClass) {
  // The process id in the name keeps test processes running at the same time from publishing the
  // same class.
  std::string const clase = "QuorvTest" + std::to_string(getpid());
  Grabadora e(1, 0, 0, 0, -1, -1, clase.c_str());
  ASSERT_NE(e.window, nullptr);
  ASSERT_TRUE(plat::FindWindowClass(clase.c_str()));
  XmlPage page("main");
  e.ShowPage(&page, nullptr);
  e.AddNativeMessageCommand(6050, "WM_ZKV_RELOADMENU", &page);
  // 1234 has a page waiting for it on purpose: if it did cross between the processes, it would
  // appear as a second command below.
  e.AddNativeMessageCommand(1234, "OTHER", &page);
  page.received.clear();
  // The child has its own copy of the engine and its queue, so a message can reach the parent only
  // by way of the published class.
  pid_t const hijo = fork();
  ASSERT_GE(hijo, 0);
  if (hijo == 0) {
    // 1234 is refused: only the two reload messages cross between processes.
    bool const a = plat::PostToWindowClass(clase.c_str(), 6050);
    bool const b = plat::PostToWindowClass(clase.c_str(), 1234);
    bool const c = plat::RaiseWindowClass(clase.c_str());
    bool const d = plat::PostToWindowClass("NoSuchClass", 6050);
    // Status 0 needs all four results at once: the reload message and the raise succeed, while the
    // refused number and the unknown class fail. _exit leaves without running the exit handlers
    // copied from the parent, and no destructor of the copied objects runs.
    _exit(a && !b && c && !d ? 0 : 1);
  }
  int estado = 0;
  // The child is awaited before pumping, because Pump does not wait and could otherwise look
  // before the message was sent.
  ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
  // WEXITSTATUS has a meaning only when the child exited by itself, so WIFEXITED is tested first
  // and a child ended by a signal fails.
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
  e.Pump();
  ASSERT_EQ(page.received.size(), 1u);
  EXPECT_EQ(page.received[0].text, "WM_ZKV_RELOADMENU");
  e.ClosePage(&page, false);
}

TEST(WindowBindingCommands, TheClassIsWithdrawnWithTheWindow) {
  std::string const clase = "QuorvGone" + std::to_string(getpid());
  {
    // The inner scope destroys the engine before the last check, which shows that its end is what
    // withdraws the class.
    Grabadora e(1, 0, 0, 0, -1, -1, clase.c_str());
    ASSERT_NE(e.window, nullptr);
    EXPECT_TRUE(plat::FindWindowClass(clase.c_str()));
    // One window per class: a second publication is refused while the first listens.
    plat::WindowClass otra;
    std::string error;
    EXPECT_FALSE(otra.Publish(clase.c_str(), e.window, error));
    // A slash in the name is refused as well, whether or not another window listens.
    EXPECT_FALSE(otra.Publish("bad/name", e.window, error));
  }
  EXPECT_FALSE(plat::FindWindowClass(clase.c_str()));
}

// ---- Message loop ----

// A page that closes itself at a command.
class Cerrable : public XmlPage {
 public:
  using XmlPage::XmlPage;
  // The base class handles the command first, so it is recorded before the page closes. The 3
  // passed to Close is what RunModal returns to its caller.
  void OnCommand(TPDAUIEngineCommand* c) override {
    XmlPage::OnCommand(c);
    if (c->command == DString("close")) Close(3);
  }
};

TEST(WindowBindingLoop, RunModalReturnsWhenItsPageClosesAndQuitEndsEveryLoop) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage main("main");
  e.ShowPage(&main, nullptr);
  Cerrable modal("modal");
  // Native messages reach a page as text, so binding a number to "close" lets a posted message
  // close the page from inside the loop.
  e.AddNativeMessageCommand(WM_USER + 1, "close", &modal);
  // Posted before the loop exists: the message waits in the queue and is dispatched once RunModal
  // runs.
  plat::PostMessageW(e.window, WM_USER + 1, 0, 0);
  EXPECT_EQ(e.RunModal(&modal), 3);
  // Only the main page is left, so closing the modal page has also taken it off the stack.
  EXPECT_EQ(e.pages.size(), 1u);
  // Closing a page ends its own loop and leaves the engine running; the flag is reserved for
  // ending all of them.
  EXPECT_FALSE(e.quit);
  e.RemoveNativeMessageCommand(WM_USER + 1, &modal);

  // A quit inside the inner of two nested loops ends both.
  Cerrable exterior("outer");
  Cerrable interior("inner");
  int vueltas = 0;
  // RunModal is called from inside a command of the outer page, so the inner loop runs while the
  // outer one is still dispatching. The counter goes up only after the inner call has returned.
  exterior.onCommand = [&](TPDAUIEngineCommand* c) {
    if (c->command == DString("nest")) {
      e.RunModal(&interior);
      ++vueltas;
    }
  };
  interior.onCommand = [&](TPDAUIEngineCommand* c) {
    if (c->command == DString("quit")) e.Quit();
  };
  e.AddNativeMessageCommand(WM_USER + 2, "nest", &exterior);
  e.AddNativeMessageCommand(WM_USER + 3, "quit", &interior);
  plat::PostMessageW(e.window, WM_USER + 2, 0, 0);
  // The order matters: "nest" is handled first by the outer loop, and "quit" is still queued when
  // the inner loop starts, so it is that one which reads it.
  plat::PostMessageW(e.window, WM_USER + 3, 0, 0);
  e.RunModal(&exterior);
  EXPECT_EQ(vueltas, 1);
  EXPECT_TRUE(e.quit);
  // The registrations refer to pages declared after the engine, which are destroyed before it, so
  // they are dropped here.
  e.nativeMessageCommands.Clear(true);
}

TEST(WindowBindingLoop, ClosingTheWindowEndsTheLoops) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage main("main");
  e.ShowPage(&main, nullptr);
  // SDL_QUIT belongs to no window, so no id is filled in. It is queued beforehand, and MessageLoop
  // must return after reading it.
  SDL_Event q{};
  q.type = SDL_QUIT;
  SDL_PushEvent(&q);
  e.MessageLoop(0);
  EXPECT_TRUE(e.quit);
}

// A tick every 50 ms is 20 a second. The tolerance of 4 accepts rates from 16 to 24, which leaves
// room for a busy machine.
TEST(WindowBindingLoop, TheElementTimerTicksEveryFiftyMilliseconds) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage main("main");
  e.ShowPage(&main, nullptr);
  Cerrable modal("modal");
  e.AddNativeMessageCommand(WM_USER + 5, "close", &modal);
  auto const t0 = std::chrono::steady_clock::now();
  int const antes = e.ticks;
  bool pedido = false;
  // The loop runs for a second of the clock, then the modal page closes.
  e.tickCheck = [&] {
    if (!pedido && std::chrono::steady_clock::now() - t0 >= std::chrono::seconds(1)) {
      pedido = true;
      plat::PostMessageW(e.window, WM_USER + 5, 0, 0);
    }
  };
  e.RunModal(&modal);
  double const s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  int const n = e.ticks - antes;
  // The count is divided by the time really measured, so a late close does not distort it: 21
  // ticks in 1.05 s are still 20 a second.
  EXPECT_NEAR(n / s, 20.0, 4.0) << n << " ticks in " << s << " s";
  e.tickCheck = nullptr;
  e.nativeMessageCommands.Clear(true);
  e.ClosePage(&main, false);
}

// A page that wants the loop to repaint while idle, and closes at its tenth drawing.
class Animada : public XmlPage {
 public:
  using XmlPage::XmlPage;
  bool WantsContinuousRedraw() override { return quiere; }
  // Compares for equality, so Close is called at the tenth drawing alone, even if the page is
  // drawn again afterwards.
  void Draw(IDC& dc, int x, int y) override {
    XmlPage::Draw(dc, x, y);
    if (++dibujos == 10) Close(1);
  }
  bool quiere = true;
  int dibujos = 0;
};

TEST(WindowBindingLoop, ContinuousRedrawRepaintsWhileIdleOnlyWhenTheTopPageWantsIt) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage main("main");
  e.ShowPage(&main, nullptr);
  // Wanted and switched on: the idle loop paints until the page has closed itself.
  Animada a("animated");
  EXPECT_EQ(e.SetContinuousRedraw(true), 1);
  // The page has no command to close it: the loop returns only because repainting brings its
  // drawings to ten.
  e.RunModal(&a);
  EXPECT_GE(a.dibujos, 10);
  // Switched on but not wanted: a paint only when asked, so the page closes by its command instead.
  Cerrable b("still");
  e.AddNativeMessageCommand(WM_USER + 6, "close", &b);
  // Taken after the animated page has finished, so its paints are not counted against the still
  // one.
  int const antes = e.paints;
  int pasadas = 0;
  // Ten ticks are about half a second of idling, time enough for unwanted repaints to go well past
  // the limit below.
  e.tickCheck = [&] {
    if (++pasadas == 10) plat::PostMessageW(e.window, WM_USER + 6, 0, 0);
  };
  e.RunModal(&b);
  // Showing and closing the page asked for its paints; ten ticks of idling added none.
  EXPECT_LE(e.paints - antes, 4);
  e.tickCheck = nullptr;
  e.SetContinuousRedraw(false);
  e.nativeMessageCommands.Clear(true);
  e.ClosePage(&main, false);
}

TEST(WindowBindingLoop, APaintDrawsThePageStackIntoTheWindowsSurface) {
  Grabadora e(1, 1.0, 64, 48);
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main", "<page background=\"#FF0000\"/>");
  e.ShowPage(&page, nullptr);
  e.Invalidate(1);
  HDC s = plat::GetDC(e.window);
  ASSERT_EQ(s->bpp, 16);
  // The stride is in bytes and the pixels have 16 bits, so it is halved before being multiplied by
  // the row. Row 20 and column 30 lie well inside the 64x48 window.
  auto const* fila = static_cast<uint16_t const*>(s->pixels) + (s->stride / 2) * 20;
  // Red in 5-6-5.
  EXPECT_EQ(fila[30], 0xF800);
  e.ClosePage(&page, false);
}

// ---- Modes, scale, rotation ----

TEST(WindowBindingModes, ForcedSizesAndPositionsAreApplied) {
  struct Caso {
    int modo, fw, fh, fx, fy;
    RECT espera;
  };
  std::vector<Caso> const casos = {
      {1, 320, 240, 10, 20, {10, 20, 330, 260}},
      {3, 200, 100, 0, 0, {0, 0, 200, 100}},
      {5, 300, 400, 5, 6, {5, 6, 305, 406}},
  };
  for (Caso const& c : casos) {
    // The forced values are constructor arguments, so each case needs a new engine. The right and
    // bottom edges are position plus size: 10 + 320 = 330 and 20 + 240 = 260.
    Grabadora e(c.modo, 1.0, c.fw, c.fh, c.fx, c.fy);
    ASSERT_NE(e.window, nullptr);
    RECT r;
    ASSERT_TRUE(plat::GetWindowRect(e.window, &r));
    EXPECT_EQ(r.left, c.espera.left) << c.modo;
    EXPECT_EQ(r.top, c.espera.top) << c.modo;
    EXPECT_EQ(r.right, c.espera.right) << c.modo;
    EXPECT_EQ(r.bottom, c.espera.bottom) << c.modo;
  }
}

TEST(WindowBindingModes, F11TogglesAndReactivationAppliesFullScreenAgain) {
  Grabadora e(1);
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main");
  e.ShowPage(&page, nullptr);
  e.Pump();
  // The key is released as well, so the second F11 below counts as a new press.
  Tecla(e.window, SDLK_F11, true);
  Tecla(e.window, SDLK_F11, false);
  e.Pump();
  EXPECT_EQ(e.windowMode, 3);
  Tecla(e.window, SDLK_F11, true);
  Tecla(e.window, SDLK_F11, false);
  e.Pump();
  EXPECT_EQ(e.windowMode, 1);
  // Full screen, minimised, back: mode 3 again.
  e.SetWindowMode(3, 0);
  // Minimising must remember the mode it came from, as the activation below reads it to go back to
  // full screen.
  e.SetWindowMode(4, 0);
  EXPECT_EQ(e.windowMode, 4);
  EXPECT_EQ(e.previousWindowMode, 3);
  // The message is handed straight to the window procedure, so the result does not depend on the
  // video driver announcing an activation.
  e.WindowProcedure(e.window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(e.windowMode, 3);
  EXPECT_NE(SDL_GetWindowFlags(e.window->ventana) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  e.ClosePage(&page, false);
}

TEST(WindowBindingModes, TheScaleFromTheScreensDensity) {
  struct Caso {
    int ppi;
    double configurada;
    float espera;
  };
  // Below 96 pixels per inch the scale stays 1, at construction and after a resize alike.
  std::vector<Caso> const casos = {{192, 0, 2.0f}, {72, 0, 1.0f}, {144, 0, 1.5f}, {72, 2.0, 2.0f}, {192, 1.7, 1.0f}};
  // With no scale configured it is the density over 96: 192 gives 2, 144 gives 1.5, and 72 would
  // give 0.75 but is raised to 1. A configured 2.0 wins over the density, while 1.7 is not
  // accepted and ends as 1, even at 192.
  for (Caso const& c : casos) {
    // Must come before the engine is built, because the constructor already works out the scale.
    plat::Set_Screen_Pixels_Per_Inch(c.ppi);
    Grabadora e(1, c.configurada);
    ASSERT_NE(e.window, nullptr);
    EXPECT_EQ(e.skinSettings.scale, c.espera) << c.ppi << " " << c.configurada;
    // A resize computes the scale again and has to reach the same result.
    e.WindowProcedure(e.window, WM_SIZE, 0, 0);
    EXPECT_EQ(e.skinSettings.scale, c.espera) << c.ppi << " after WM_SIZE";
  }
  // Keeps the last case's density from being left for the tests that follow.
  plat::Set_Screen_Pixels_Per_Inch(0);
}

TEST(WindowBindingModes, SetScaleResizesAModeOneWindowAndReloadsTheSkinAndTheTopPage) {
  // Fixes the density at 96 so that the engine starts at scale 1, whatever the machine's screen
  // is.
  plat::Set_Screen_Pixels_Per_Inch(96);
  Grabadora e(1, 0, 200, 150, 0, 0);
  ASSERT_NE(e.window, nullptr);
  ASSERT_EQ(e.skinSettings.scale, 1.0f);
  std::string const dir = quorv_test::NewTempSubdir("scale_skin");
  std::filesystem::create_directories(dir + "/fixture");
  // The version is taken from the engine itself, so the skin stays acceptable when the required
  // number changes.
  quorv_test::WriteFileBytes(dir + "/fixture/skin.xml",
                             "<skin version=\"" + std::to_string(e.skinSettings.requiredVersion) + "\"/>\n");
  e.skinsFolder = plat::InternalName(dir.c_str()).c_str();
  DString nombre = "fixture";
  DString error;
  ASSERT_TRUE(e.LoadSkin(nombre, 0, error)) << error.c_str();
  XmlPage page("main");
  e.ShowPage(&page, nullptr);
  struct Caso {
    int pedida;
    float escala;
    int ancho, alto;
    int recargas;
  };
  // 3 is taken as 1, which the window already has; 0 is the screen's 96 pixels per inch, so 1. Only a
  // change reloads the page.
  std::vector<Caso> const casos = {{2, 2.0f, 400, 300, 1}, {3, 1.0f, 200, 150, 1}, {3, 1.0f, 200, 150, 0},
                                   {2, 2.0f, 400, 300, 1}, {0, 1.0f, 200, 150, 1}};
  // The cases build on each other, since the window keeps the scale of the one before: 2 doubles
  // 200x150 to 400x300, and the next case brings it back.
  for (Caso const& c : casos) {
    // Showing the page has already built it, so reloads are counted as a difference.
    int const antes = page.builds;
    e.SetScale(c.pedida);
    int w = 0, h = 0;
    plat::GetClientSize(e.window, w, h);
    EXPECT_EQ(e.skinSettings.scale, c.escala) << c.pedida;
    EXPECT_EQ(w, c.ancho) << c.pedida;
    EXPECT_EQ(h, c.alto) << c.pedida;
    EXPECT_EQ(page.builds - antes, c.recargas) << c.pedida;
  }
  // In full screen the window stays as it is; the scale still changes.
  e.SetWindowMode(3, 0);
  // The size is noted before the change, because that of full screen depends on the display.
  int w0 = 0, h0 = 0;
  plat::GetClientSize(e.window, w0, h0);
  e.SetScale(2);
  int w1 = 0, h1 = 0;
  plat::GetClientSize(e.window, w1, h1);
  EXPECT_EQ(e.skinSettings.scale, 2.0f);
  EXPECT_EQ(w1, w0);
  EXPECT_EQ(h1, h0);
  e.ClosePage(&page, false);
  plat::Set_Screen_Pixels_Per_Inch(0);
}

TEST(WindowBindingModes, RotationAlternatesZeroAndNinetyDegrees) {
  Grabadora e(1, 1.0, 200, 300, 0, 0);
  ASSERT_NE(e.window, nullptr);
  struct Caso {
    int pedido;
    int escrito;
    int angulo;
  };
  // 2 (180 degrees) is not on the stand-in display: the current code comes back.
  std::vector<Caso> const casos = {{-1, 1, 90}, {-1, 0, 0}, {1, 1, 90}, {1, 1, 90}, {2, 1, 90}, {0, 0, 0}};
  // The cases run in order on one engine: -1 switches to the other orientation, so twice gives 90
  // and then 0, while 0 and 1 ask for a fixed one and may be repeated without effect.
  for (Caso const& c : casos) {
    // The argument works both ways: it takes the request in and brings back the code in force, so
    // each case passes a copy.
    int codigo = c.pedido;
    e.SetScreenRotation(codigo);
    EXPECT_EQ(codigo, c.escrito) << c.pedido;
    EXPECT_EQ(e.skinSettings.rotationAngle, c.angulo) << c.pedido;
  }
  EXPECT_EQ(e.CalibrateTouch(), 0);
}

TEST(WindowBindingModes, ATurnSwapsTheWindowsSides) {
  Grabadora e(1, 1.0, 200, 300, 0, 0);
  ASSERT_NE(e.window, nullptr);
  // The forced rectangle is cleared first, so the turned window can take the size of the screen
  // and not the 200x300 of the constructor.
  e.forcedWidth = e.forcedHeight = 0;
  e.forcedLeft = e.forcedTop = -1;
  int sw = 0, sh = 0;
  ASSERT_TRUE(plat::ScreenSize(sw, sh));
  int codigo = 1;
  e.SetScreenRotation(codigo);
  int w = 0, h = 0;
  plat::GetClientSize(e.window, w, h);
  // After a quarter turn the width is the screen's height and the height its width. The window
  // also ends in mode 3, although it began in mode 1.
  EXPECT_EQ(w, sh);
  EXPECT_EQ(h, sw);
  EXPECT_EQ(e.windowMode, 3);
}

TEST(WindowBindingServices, KeysKeyboardsAndTheEnd) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  struct Caso {
    int kind, ancho, alto;
    bool teclado;
  };
  std::vector<Caso> const casos = {{2, 480, 800, true}, {0, 240, 240, true}, {0, 240, 320, false}, {1, 240, 240, false}};
  // Kind 2 has a keyboard even at 480x800. Kind 0 has one at 240x240 but not at 240x320, and kind
  // 1 has none even at 240x240.
  for (Caso const& c : casos) {
    // The fields are written directly because the answer is worked out from them at each call.
    e.displayKind = c.kind;
    e.skinSettings.screenWidth = c.ancho;
    e.skinSettings.screenHeight = c.alto;
    EXPECT_EQ(e.HasHardwareKeyboard(), c.teclado) << c.kind << " " << c.ancho << "x" << c.alto;
  }
  EXPECT_TRUE(e.IsTouchScreen());
  EXPECT_TRUE(e.UseDragThreshold());
  e.RegisterAppKey(0xC1, "");
  e.RegisterAppKey(65, "");
  // The keys are kept in the order they were registered, not sorted.
  EXPECT_EQ(e.appKeys, (std::vector<int>{0xC1, 65}));
  EXPECT_FALSE(e.IsKeyDown(VK_SHIFT));
  // Terminate never comes back: the process ends with status -1.
  EXPECT_EXIT(e.Terminate(), ::testing::ExitedWithCode(255), "");
}

// ---- Clipboard and screenshot ----

TEST(WindowBindingClipboard, TextGoesThroughTheCodePage) {
  quorv_test::DefaultCodepage cp(1252);
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  e.SetClipboardText(DString("caf\xE9"));
  // SDL returns a newly allocated UTF-8 string, which the caller must give back with SDL_free. The
  // single byte E9 of the code page has become the two bytes C3 A9.
  char* t = SDL_GetClipboardText();
  EXPECT_STREQ(t, "caf\xC3\xA9");
  SDL_free(t);
  // What 1252 cannot hold comes back as "?".
  SDL_SetClipboardText("\xC3\xA9\xE2\x82\xAC\xCE\xA9");
  // Three characters come back as three bytes: E9 and 80 exist in the code page, and the Greek
  // letter does not.
  EXPECT_STREQ(e.GetClipboardText().c_str(), "\xE9\x80?");
  SDL_SetClipboardText("");
  EXPECT_STREQ(e.GetClipboardText().c_str(), "");
}

TEST(WindowBindingScreenshot, TheFileIsTheDoubleBuffer) {
  Grabadora e(1, 1.0, 64, 48);
  ASSERT_NE(e.window, nullptr);
  XmlPage page("main", "<page background=\"#3366CC\"/>");
  e.ShowPage(&page, nullptr);
  std::string const dir = quorv_test::NewTempSubdir("screenshot");
  std::string const a = dir + "/shot.bmp", b = dir + "/buffer.bmp";
  ASSERT_TRUE(e.SaveScreenshot(a.c_str()));
  TDibIG dib;
  // The buffer is saved right after the screenshot with no dispatching in between, so no repaint
  // can come between the two pictures.
  ASSERT_TRUE(e.dc.SavePaintDBuffer(dib, true));
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP(b.c_str(), error)) << error.c_str();
  ASSERT_EQ(dib.Width(), 64);
  std::string const out = dir + "/ae.txt";
  ASSERT_TRUE(quorv_test::HavePeer("compare"));
  // The count of differing pixels goes to the error stream and from there to the file; the exit
  // status is not looked at.
  quorv_test::RunCommand("compare -metric AE " + a + " " + b + " null: 2> " + out);
  EXPECT_EQ(quorv_test::ReadFileBytes(out), "0");
  e.ClosePage(&page, false);
}

// ---- No video system ----

TEST(WindowBindingNoVideo, TheObjectExistsWithoutAWindow) {
  char const* antes = std::getenv("SDL_VIDEODRIVER");
  // Copied into a string at once, because the pointer from getenv may stop being valid when setenv
  // changes the variable.
  std::string const guardado = antes != nullptr ? antes : "";
  // Must be set before the engine is built, since SDL reads the variable when it starts its video
  // system.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  {
    Grabadora e(3);
    // The constructor does not fail without video: the object exists with a null window, and the
    // calls below must all cope with that.
    EXPECT_EQ(e.window, nullptr);
    e.SetWindowMode(1, 1);
    e.Invalidate(1);
    EXPECT_FALSE(e.SaveScreenshot((quorv_test::TempDir() + "/none.bmp").c_str()));
    e.SetClipboardText(DString("x"));
    EXPECT_STREQ(e.GetClipboardText().c_str(), "");
    EXPECT_FALSE(e.IsKeyDown(VK_SHIFT));
    int r = -1;
    e.SetScreenRotation(r);
    XmlPage page("main");
    e.ShowPage(&page, nullptr);
    // No event can arrive without a window, so the loop has to return by itself with the flag set
    // instead of waiting.
    e.MessageLoop(0);
    EXPECT_TRUE(e.quit);
    e.ClosePage(&page, false);
  }
  // Done after the inner scope has destroyed the engine, so the driver's name changes back only
  // when nothing here uses it any more.
  setenv("SDL_VIDEODRIVER", guardado.c_str(), 1);
}

}  // namespace

// The window manager's close request asks the page that registered for it and ends nothing by itself;
// without such a page the window goes as before.
TEST(WindowBindingLoop, ACloseRequestAsksThePageRegisteredForIt) {
  Grabadora e;
  ASSERT_NE(e.window, nullptr);
  XmlPage main("main");
  e.ShowPage(&main, nullptr);
  // Queues the event SDL sends when the window's close button is used. It names the window, unlike
  // SDL_QUIT, which belongs to none.
  auto request = [&] {
    SDL_Event c{};
    c.type = SDL_WINDOWEVENT;
    c.window.event = SDL_WINDOWEVENT_CLOSE;
    c.window.windowID = IdVentana(e.window);
    SDL_PushEvent(&c);
  };
  // 16 is the value of WM_CLOSE, so the close request travels the same way as the other native
  // messages.
  e.AddNativeMessageCommand(16, "WM_CLOSE", &main);
  main.received.clear();
  request();
  e.Pump();
  ASSERT_EQ(main.received.size(), 1u);
  EXPECT_EQ(main.received[0].text, "WM_CLOSE");
  // The page got the request and did nothing with it, so the engine must still be running.
  EXPECT_FALSE(e.quit);

  e.RemoveNativeMessageCommand(16, &main);
  request();
  // With the registration gone, the same request has to end the loop; MessageLoop would not return
  // otherwise.
  e.MessageLoop(0);
  EXPECT_TRUE(e.quit);
}
