// The main map page over the real engine on the Andorra vector map, headless, the toolkit's clock
// driven by the test: the heartbeat, the held repeating commands, the window messages, the buttons kept
// in step with the engine and the commands that reach the dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_slider_box.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/tarvik_app_menus.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/geo/punto_coord.h"
#include "engine/gps/thread_tiempo_real.h"
#include "engine/facade/control_flota.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/elements/baliza.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/api_socket.h"
#include "platform/window_events.h"
#include "platform/window_surface.h"
#include "tests/facade/arranque_motor.h"
#include "tests/shell/map_app_fixture.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

// What reached the dispatcher.
struct TCall {
  // Number the page handed to the dispatcher, such as 513 for the command "openRecentFile3".
  int id;
  // Name of the command that comes back when the work is done; empty when the caller passed no
  // reply.
  std::string reply;
  // Milliseconds a held key or button has counted so far; WM_CLOSE passes -1 here.
  int repeatMs;
  std::string text;
  // The two whole-number arguments; for a forced close or a card change they are the wParam and
  // lParam of the window message.
  int first, second;
};

// The application with a dispatcher that records every command and answers as the test says, sending
// the reply back as the real dispatcher does when a command has finished.
class RecordingApp : public TTarvikApp {
 public:
  void OnQuit() override {}
  // Records first and replies second, so a test that reads the events finds the command ahead of
  // whatever its reply caused. The reply is delivered inside this call: the sender has handled it
  // before the page gets the return value.
  int ExecuteCommand(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text, int first, int second,
                     TPDAUIEngineElement*) override {
    // Null pointers become empty strings, so tests can compare text without asking first whether a
    // reply or a text was given.
    calls.push_back({command, reply != nullptr ? reply->command.c_str() : "", repeatMs, text != nullptr ? text : "",
                     first, second});
    // The same call also goes into the shared event list, where its order against ticks and menu
    // builds can be seen.
    events.push_back(std::string("command ") + std::to_string(command));
    if (reply != nullptr && reply->sender != nullptr) {
      // The result is set on a copy, so the caller's own reply object stays as it was passed in.
      TPDAUIEngineCommand back = *reply;
      back.result = answer ? 1 : 0;
      reply->sender->OnCommand(&back);
    }
    return answer ? 1 : 0;
  }
  // Replaces the application's own tick: the tests need to see that the heartbeat asked for it,
  // not its effects.
  void OnApplicationTick() override { events.push_back("tick"); }
  // Logs and then runs the real building of the items. RefreshButtons comes through here, so the
  // event "menu items" is the tests' proof that the page refreshed its buttons.
  int BuildMenuItems(TPDAUIEngineElement* target, bool& changed) override {
    events.push_back("menu items");
    return TTarvikApp::BuildMenuItems(target, changed);
  }
  // What the dispatcher replies and returns for every command; a test sets it to false to play a
  // refused command.
  bool answer = true;
  std::vector<TCall> calls;
  // One list for commands, ticks and menu builds, which keeps their order relative to each other;
  // calls holds the arguments.
  std::vector<std::string> events;
};

// The headless toolkit counting the window-message entries and keeping the sound's mute.
class MainToolkit : public quorv_test::HeadlessEngine {
 public:
  // Read from a plain field, so one test can play both kinds of device on the same page.
  bool IsTouchScreen() override { return touchScreen; }
  bool touchScreen = true;
  // Counts instead of setting a flag: a page that registers a message twice without removing it
  // shows a count of 2.
  void AddNativeMessageCommand(int message, char const* command, TPDAUIEngineElement*) override {
    ++registered[message];
    commands[message] = command;
  }
  void RemoveNativeMessageCommand(int message, TPDAUIEngineElement*) override {
    // The count stops at zero, so removing a message that is not registered leaves no negative
    // number to spoil a later registration.
    if (registered[message] > 0) --registered[message];
  }
  std::map<int, int> registered;
  // The command name last registered for each message, kept even after the message is removed.
  std::map<int, std::string> commands;
};

// At namespace level because the mute hooks are plain functions with no fixture to reach; SetUp
// puts it back to false before each test.
bool muted = false;
bool GetMute(void*, int, int) { return muted; }
void SetMute(void*, int m, int) { muted = m != 0; }

// False makes every field unknown, whatever fieldValues holds; TearDown sets it back to true.
bool fieldsAnswer = true;
std::map<TEnumCampo, double> fieldValues;
// Stands in as the application's field source. A field that is missing from the map is answered
// with false and leaves the value untouched, the same as having no reading at all.
bool Fields(void*, TEnumCampo field, TValCampo& value, bool, bool) {
  auto it = fieldValues.find(field);
  if (!fieldsAnswer || it == fieldValues.end()) return false;
  value.SetDouble(it->second);
  return true;
}

// Builds the application, the counting toolkit and a shown main page over the Andorra map for each
// test, then forgets what the start itself sent to the dispatcher.
class MainPage : public quorv_test::MotorConVentana {
 protected:
  void SetUp() override {
    MotorConVentana::SetUp();
    // A failed ASSERT in a called function only leaves that function, so the failure has to be
    // asked for here before going on with a half-started engine.
    if (HasFatalFailure()) return;
    SetCallbackProcesosLentos(nullptr, nullptr);
    app_ = std::make_unique<RecordingApp>();
    // Kept as a plain pointer beside the application, which reaches the same object through its
    // toolkit field; the fixture does not delete it.
    toolkit_ = new MainToolkit();
    app_->toolkit = toolkit_;
    toolkit_->GetSoundMuteHook = &GetMute;
    toolkit_->SetSoundMuteHook = &SetMute;
    // As the application wires it: the page's user controls are the application's.
    toolkit_->userData = app_.get();
    toolkit_->CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
    muted = false;
    quorv_test::StartOverAndorra(*app_, *toolkit_, ventana_);
    if (HasFatalFailure()) return;
    quorv_test::CentreOnAndorraLaVella(*app_->engine.visor);
    // With the start warning switched on, the page would have an extra question to show before the
    // tests could begin.
    app_->engine.config->Show_Warning = false;
    page_ = std::make_unique<TPageMain>(app_.get());
    // The application registers these two for the main page before it is built.
    toolkit_->AddNativeMessageCommand(17698, "WM_QUORVGPS_API", page_.get());
    toolkit_->AddNativeMessageCommand(6050, "WM_ZKV_RELOADMENU", page_.get());
    // Set before ShowPage, because showing is when the page is put on the toolkit's list.
    page_->modal = true;
    toolkit_->ShowPage(page_.get(), nullptr);
    ASSERT_TRUE(page_->shown);
    // Showing the page already ran refreshes and perhaps commands; from here a test sees only what
    // it causes itself.
    app_->calls.clear();
    app_->events.clear();
  }
  void TearDown() override {
    // The toolkit's list holds bare pointers to pages the fixture owns, so it is emptied before
    // the page is destroyed. The page goes next, while the application it was built with still
    // exists.
    if (app_ != nullptr) app_->toolkit->pages.clear();
    page_.reset();
    app_.reset();
    fieldValues.clear();
    fieldsAnswer = true;
    MotorConVentana::TearDown();
  }
  // Runs a command as if the page had sent it to itself, unless another sender is given. The
  // command object is local, so tests that need its handled flag build their own.
  void Send(char const* text, TPDAUIEngineElement* sender = nullptr) {
    TPDAUIEngineCommand c(sender != nullptr ? sender : page_.get(), text);
    page_->OnCommand(&c);
  }
  // The command numbers alone, in the order they arrived, for tests that do not care about the
  // arguments.
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (TCall const& c : app_->calls) ids.push_back(c.id);
    return ids;
  }

  std::unique_ptr<RecordingApp> app_;
  MainToolkit* toolkit_ = nullptr;
  std::unique_ptr<TPageMain> page_;
};

TEST_F(MainPage, TheHeartbeatRunsTheTickThenTheButtonsAndNothingBeforeThePageIsShown) {
  // Called by hand in place of the toolkit's timer. With no keys held this is an idle beat, which
  // ticks the application and then refreshes the buttons.
  page_->OnTimer(0, 2000);
  // ASSERT and not EXPECT, since the next two lines index the list.
  ASSERT_GE(app_->events.size(), 2u);
  EXPECT_EQ(app_->events[0], "tick");
  EXPECT_EQ(app_->events[1], "menu items");
  EXPECT_EQ(page_->timerInterval, TPageMain::kIdleTimerMs);

  app_->events.clear();
  // Only the flag is changed; the page and its elements still exist, so the silence that follows
  // comes from the flag.
  page_->shown = false;
  page_->RefreshButtons();
  EXPECT_TRUE(app_->events.empty()) << "a page not yet shown refreshes nothing";
}

TEST_F(MainPage, HeldRepeatingCommandsStepEveryFortyMillisecondsInPressOrder) {
  // Two commands held together, the zoom in that was pressed first and a map move to the left
  // after it.
  page_->heldRepeatCommands = {101, 134};
  toolkit_->now = 1000;
  page_->OnTimer(0, 1000);
  EXPECT_EQ(page_->timerInterval, TPageMain::kRepeatTimerMs);
  // The clock is moved along with the beat's arguments, from 1000 to 1040, so both tell of the
  // same 40 ms.
  toolkit_->now = 1040;
  page_->OnTimer(1000, 1040);
  ASSERT_EQ(app_->calls.size(), 4u);
  std::vector<std::pair<int, int>> steps;
  for (TCall const& c : app_->calls) steps.emplace_back(c.id, c.repeatMs);
  // Each beat steps every held command in the order of the list. The first beat passes 50 to both;
  // the second comes 40 ms later and passes 50 + 40 = 90.
  std::vector<std::pair<int, int>> const expected = {{101, 50}, {134, 50}, {101, 90}, {134, 90}};
  EXPECT_EQ(steps, expected);
  EXPECT_TRUE(app_->events.end() == std::find(app_->events.begin(), app_->events.end(), "tick"))
      << "no idle tick while keys are held";

  // Releasing the keys is played by emptying the list and clearing the time of the last step; the
  // next beat then goes back to the slow interval.
  page_->heldRepeatCommands.clear();
  page_->lastRepeatTime = 0;
  page_->OnTimer(1040, 1080);
  EXPECT_EQ(page_->timerInterval, TPageMain::kIdleTimerMs);
}

TEST_F(MainPage, FullCpuModeRunsTheTimerFastWhenTheToolkitCannotRedrawContinuously) {
  page_->SetCPU100Mode(true, 0);
  EXPECT_EQ(page_->timerInterval, TPageMain::kFullCpuTimerMs);
  page_->OnTimer(0, 10);
  EXPECT_EQ(page_->timerInterval, TPageMain::kFullCpuTimerMs) << "the idle beat keeps the full-CPU interval";
  page_->SetCPU100Mode(false, 0);
  EXPECT_EQ(page_->timerInterval, TPageMain::kIdleTimerMs);
  // The flag belongs to the class and not to one page, so leaving it set would carry over into the
  // pages of later tests.
  EXPECT_FALSE(TPageMain::fullCpuMode);
}

// A reload has to take its registrations away and make them again, or leave them alone. The count
// shows both ways of getting it wrong: 2 for adding without removing, 0 for removing without
// adding.
TEST_F(MainPage, EveryWindowMessageIsRegisteredOnceHoweverOftenThePageIsRebuilt) {
  // The check comes before each reload, so the counts are seen after 0, 1, 2 and 3 reloads.
  for (int round = 0; round < 4; ++round) {
    for (TPageMain::TWindowMessage const& m : TPageMain::kRegistered) {
      EXPECT_EQ(toolkit_->registered[m.message], 1) << m.message << " after " << round << " reloads";
      EXPECT_EQ(toolkit_->commands[m.message], m.command);
    }
    page_->Reload();
  }
  // Detaching gives every registration back, so no message is left that would be sent to a page
  // already gone.
  page_->Detach();
  for (TPageMain::TWindowMessage const& m : TPageMain::kRegistered) {
    EXPECT_EQ(toolkit_->registered[m.message], 0) << m.message;
  }
}

TEST_F(MainPage, WindowMessagesBecomeTheirCommands) {
  // One window message with its two parameters, and the dispatcher call it has to turn into.
  struct Case {
    char const* command;
    int wParam, lParam;
    int id, repeatMs, first, second;
  };
  // A plain close passes -1 as its repeat time and no values, while the forced close and the card
  // change hand on wParam and lParam as first and second.
  Case const cases[] = {{"WM_CLOSE", 0, 0, 506, -1, 0, 0},
                        {"WM_CLOSE_FORCE", 3, 4, 675, 0, 3, 4},
                        {"WM_SD_CHANGED", 1, 7, 2611, 0, 1, 7}};
  for (Case const& c : cases) {
    app_->calls.clear();
    // Window messages have no element behind them, so the page must work with a null sender.
    TPDAUIEngineCommand m(nullptr, c.command);
    m.wParam = c.wParam;
    m.lParam = c.lParam;
    page_->OnCommand(&m);
    ASSERT_EQ(app_->calls.size(), 1u) << c.command;
    EXPECT_EQ(app_->calls[0].id, c.id) << c.command;
    EXPECT_EQ(app_->calls[0].repeatMs, c.repeatMs) << c.command;
    EXPECT_EQ(app_->calls[0].first, c.first) << c.command;
    EXPECT_EQ(app_->calls[0].second, c.second) << c.command;
  }
  // For these three the test asks only that the page takes them as its own, which it reports
  // through the handled flag.
  for (char const* accepted : {"WM_ACTU_FRAME_GRAFICAS", "WM_ACTU_PINTA_POLIVALENTE", "viewTMCEvents"}) {
    TPDAUIEngineCommand m(nullptr, accepted);
    page_->OnCommand(&m);
    EXPECT_EQ(m.handled, 1) << accepted;
  }
  TPDAUIEngineCommand unknown(nullptr, "noSuchCommand");
  page_->OnCommand(&unknown);
  // A name the page does not know leaves the flag at 0, so the caller can tell that nobody took
  // the command.
  EXPECT_EQ(unknown.handled, 0);
}

TEST_F(MainPage, TheThreeDimensionalButtonsFollowTheViewMode) {
  TVisor_QuorvGPSPocket& v = *app_->engine.visor;
  // The loop writes the mode straight into this object, so the test stops here when there is none.
  ASSERT_NE(v.dc, nullptr);
  struct Case {
    int mode;
    bool flat, solid, solidPlus;
  };
  // One of the three buttons shows at a time: mode 1 gives btn3D, mode 2 gives btn3DPlus and mode
  // 0 gives btn2D. The 7 shows that a mode other than 1 or 2 also falls to btn2D.
  Case const cases[] = {{1, false, true, false}, {2, false, false, true}, {0, true, false, false},
                        {7, true, false, false}};
  for (Case const& c : cases) {
    v.dc->mode = c.mode;
    page_->RefreshButtons();
    EXPECT_EQ(page_->btn2D->visible, c.flat) << c.mode;
    EXPECT_EQ(page_->btn3D->visible, c.solid) << c.mode;
    EXPECT_EQ(page_->btn3DPlus->visible, c.solidPlus) << c.mode;
  }
}

TEST_F(MainPage, TheInputLockFollowsTheSpeedAgainstTheBlockingSpeed) {
  app_->fieldSource = &Fields;
  // The lock is set by hand before each refresh, so a case can tell a refresh that changes the
  // lock from one that leaves it alone.
  struct Case {
    float setting;
    bool hasSpeed;
    double speed;
    bool lockBefore, lockAfter;
  };
  // With the setting at 50, a speed of 50 locks and 49 unlocks, so the limit itself counts as too
  // fast. With no speed reading the lock is lifted. A setting of 0 switches the rule off: at 80
  // the lock stays as it was, on or off.
  Case const cases[] = {{50, true, 50, false, true}, {50, true, 49, true, false}, {50, false, 0, true, false},
                        {0, true, 80, true, true},   {0, true, 80, false, false}};
  for (Case const& c : cases) {
    app_->engine.config->BlockingSpeed_p = c.setting;
    fieldsAnswer = c.hasSpeed;
    // The page asks the field source for the speed under this number. The value is stored even
    // when the case says there is none, since fieldsAnswer already hides it.
    fieldValues[21] = c.speed;
    toolkit_->inputDisabled = c.lockBefore;
    page_->RefreshButtons();
    EXPECT_EQ(toolkit_->inputDisabled, c.lockAfter) << c.setting << " " << c.speed << " " << c.hasSpeed;
  }
}

// The fixture sets no target, so this is the page's resting state: the menu in the place the
// navigation boxes take over once a target exists.
TEST_F(MainPage, WithoutNavigationTheMenuShowsAndTheNavigationBoxesHide) {
  page_->RefreshButtons();
  EXPECT_TRUE(page_->boxMenu->visible);
  EXPECT_FALSE(page_->boxNavigationNextDistance->visible);
  EXPECT_FALSE(page_->usercontrolMapInfoNext->visible);
  EXPECT_FALSE(page_->boxNextManuobre->visible);
  EXPECT_FALSE(page_->btnShowPageRadars->visible);
  EXPECT_TRUE(page_->btnMute->visible);
}

TEST_F(MainPage, TheViewButtonCountsTheVisibleViewsAndTheViewIsSavedAndRestored) {
  // Views are numbered from 0 inside and from 1 on the label, so index 1 of four views reads
  // "2/4".
  page_->sliderBox->SetCurrentIndex(1);
  page_->RefreshButtons();
  EXPECT_STREQ(page_->btnChangeView->label.c_str(), "2/4");
  Send("changeView");
  EXPECT_EQ(page_->sliderBox->cardIndex, 2);
  // The setting joins two indexes with a bar, the map view first and the button row second, and is
  // written as soon as the view changes.
  EXPECT_STREQ(app_->engine.config->UIPageMainView.c_str(), "2|0");

  struct Case {
    char const* saved;
    int views, buttons;
  };
  // RestoreView accepts damaged text. 7 is past the last of the four views and becomes 3; letters,
  // an empty part and an empty setting become 0; "2" without a bar keeps the view and gives the
  // buttons 0.
  Case const cases[] = {{"7|0", 3, 0}, {"1|1", 1, 1}, {"x|", 0, 0}, {"", 0, 0}, {"2", 2, 0}};
  for (Case const& c : cases) {
    app_->engine.config->UIPageMainView = c.saved;
    page_->RestoreView();
    EXPECT_EQ(page_->sliderBox->cardIndex, c.views) << c.saved;
    EXPECT_EQ(page_->sliderBoxButtons->cardIndex, c.buttons) << c.saved;
  }
}

TEST_F(MainPage, CommandsReachTheDispatcher) {
  // An empty list of numbers means that nothing may reach the dispatcher, and then the command
  // must also be left unhandled.
  struct Case {
    char const* command;
    std::vector<int> ids;
    bool handled;
  };
  // A recent file takes exactly one digit, added to 510: "openRecentFile3" gives 513 and 9 gives
  // 519. Two digits, a minus sign, no digit or a letter after it match no command. The two
  // file-open names share the number 554.
  std::vector<Case> const cases = {{"openRecentFile3", {513}, true},     {"openRecentFile0", {510}, true},
                                   {"openRecentFile9", {519}, true},     {"openRecentFile40", {}, false},
                                   {"openRecentFile-1", {}, false},      {"openRecentFile", {}, false},
                                   {"openRecentFile3x", {}, false},      {"showFileOpenGPX", {554}, true},
                                   {"showFileOpen", {554}, true},        {"zoomCenter", {106}, true},
                                   {"goHome", {271}, true},              {"stopNavigation", {235}, true},
                                   {"trackStop", {708}, true},           {"trackActivate", {202}, true},
                                   {"showPolivalentDatePage", {193}, true}, {"change3Dmode", {269}, true},
                                   {"showSatellitesPage", {232}, true},  {"showStatusPage", {600}, true},
                                   {"showEventsTMCPage", {2522}, true},  {"showPageVolume", {562}, true}};
  for (Case const& c : cases) {
    app_->calls.clear();
    TPDAUIEngineCommand m(page_.get(), c.command);
    page_->OnCommand(&m);
    // The whole list is compared, so a command that reached the dispatcher twice would fail as
    // well.
    EXPECT_EQ(Ids(), c.ids) << c.command;
    EXPECT_EQ(m.handled != 0, c.handled) << c.command;
  }
}

TEST_F(MainPage, ZoomRefreshesOnlyWhenTheDispatcherAgreesAndTheMovesRepaintAnyway) {
  // The same steps run with an agreeing and a refusing dispatcher; for the zoom the refresh
  // depends on the answer, for the moves the repaint does not.
  for (bool answer : {true, false}) {
    app_->answer = answer;
    app_->events.clear();
    page_->btnZoomIn->pressed = true;
    TPDAUIEngineCommand zoom(page_->btnZoomIn, "zoomIn");
    // How long the button has been held, which the page hands on unchanged as the repeat time of
    // the command.
    zoom.elapsedMs = 120;
    page_->OnCommand(&zoom);
    EXPECT_EQ(toolkit_->interaction, 1) << "a held zoom button paints fast";
    ASSERT_FALSE(app_->calls.empty());
    EXPECT_EQ(app_->calls.back().id, 101);
    EXPECT_EQ(app_->calls.back().repeatMs, 120);
    // Looks for the mark BuildMenuItems leaves, since the refresh has no other trace in the
    // recording.
    bool const refreshed = std::find(app_->events.begin(), app_->events.end(), "menu items") != app_->events.end();
    EXPECT_EQ(refreshed, answer);
    page_->btnZoomIn->pressed = false;

    toolkit_->invalidations.clear();
    toolkit_->invalidatedElements.clear();
    std::pair<char const*, int> const moves[] = {
        {"moveMapLeft", 134}, {"moveMapRight", 135}, {"moveMapUp", 132}, {"moveMapDown", 133}};
    // Each move starts with interaction at 0, because the zoom or the move before it has already
    // set it to 1.
    for (auto const& [text, id] : moves) {
      toolkit_->interaction = 0;
      // A repaint may be asked for the whole window or for one element. The two lists are added
      // up, so either way counts.
      size_t const before = toolkit_->invalidatedElements.size() + toolkit_->invalidations.size();
      Send(text);
      EXPECT_EQ(app_->calls.back().id, id) << text;
      EXPECT_EQ(toolkit_->interaction, 1) << text;
      EXPECT_GT(toolkit_->invalidatedElements.size() + toolkit_->invalidations.size(), before) << text;
    }
  }
}

// One command with two meanings, chosen by cursorMode: with the cursor off it sends 2512 to the
// dispatcher, with the cursor on it ends the cursor mode and sends nothing.
TEST_F(MainPage, CancelTurnsTheCursorOffOrTogglesAutoCentre) {
  page_->cursorMode = false;
  Send("cancel");
  EXPECT_EQ(Ids(), std::vector<int>{2512});
  app_->calls.clear();
  page_->cursorMode = true;
  Send("cancel");
  EXPECT_TRUE(Ids().empty()) << "the cursor goes off through the viewer, not the dispatcher";
  EXPECT_FALSE(page_->cursorMode);
}

TEST_F(MainPage, MuteTogglesTheToolkitsSoundAndTheButton) {
  Send("muteOnOff");
  // Checked in the variable behind the hooks, so the page must have gone through the toolkit and
  // not just changed its button.
  EXPECT_TRUE(muted);
  EXPECT_TRUE(page_->btnMute->pressed);
  Send("muteOnOff");
  EXPECT_FALSE(muted);
  EXPECT_FALSE(page_->btnMute->pressed);
}

TEST_F(MainPage, TheSecondViewTogglesTheDataPanelAndTheMapsMargin) {
  // The test counts on the panel being hidden at first, as the command flips whatever state it
  // finds.
  ASSERT_FALSE(page_->boxPolivalentDataTemplate->visible);
  Send("changeView2");
  EXPECT_TRUE(page_->boxPolivalentDataTemplate->visible);
  // The margin belongs to the parent of the map's box and makes room for the panel; it has to
  // return to 0 with the panel gone, or the map would keep an empty strip at its left.
  EXPECT_EQ(page_->boxGadgetVisor2D->parent->margin.left, 65);
  Send("changeView2");
  EXPECT_FALSE(page_->boxPolivalentDataTemplate->visible);
  EXPECT_EQ(page_->boxGadgetVisor2D->parent->margin.left, 0);
}

TEST_F(MainPage, AMenuItemsReplyEndsTheProgramOnExitWhenTheViewerAgrees) {
  TItemComanda exit(506);
  // Built as the dispatcher would send it back: the item tells which command was finished and the
  // result tells that it was done. Here the viewer has nothing waiting to be saved, so the program
  // may end.
  TPDAUIEngineCommand reply(page_.get(), "menuItemClickedEnd", &exit);
  reply.result = 1;
  page_->OnCommand(&reply);
  EXPECT_TRUE(toolkit_->quit);
  EXPECT_TRUE(page_->closed);
  EXPECT_EQ(page_->result, 1);
}

TEST_F(MainPage, ARejectedWarningEndsTheProgram) {
  // The accepted answer goes first because the rejected one closes the page.
  TPDAUIEngineCommand accepted(page_.get(), "showPageAdviceEnd");
  accepted.result = 1;
  page_->OnCommand(&accepted);
  EXPECT_FALSE(toolkit_->quit);
  TPDAUIEngineCommand rejected(page_.get(), "showPageAdviceEnd");
  rejected.result = 0;
  page_->OnCommand(&rejected);
  EXPECT_TRUE(toolkit_->quit);
  EXPECT_TRUE(page_->closed);
}

TEST_F(MainPage, ALongPressOpensNothingWhileAZoomButtonIsHeld) {
  bool handled = false;
  // Holding a zoom button also lasts long enough to count as a long press, so the page has to
  // ignore the press while the button is down.
  page_->btnZoomOut->pressed = true;
  page_->OnLongPress(10, 10, handled);
  EXPECT_FALSE(handled);
  EXPECT_TRUE(page_->popups.empty());
  page_->btnZoomOut->pressed = false;
  // The same point with the button released is now handled, which shows that the button alone was
  // the reason for the refusal.
  page_->OnLongPress(10, 10, handled);
  EXPECT_TRUE(handled);
}

}  // namespace

namespace {

// Follows a menu click all the way: the page takes the command, its text and its two values from
// the item that sent the click, calls the dispatcher, and handles the reply that RecordingApp
// sends back within that call.
TEST_F(MainPage, AMenuItemPassesItsCommandAndItsReplyRefreshesThePage) {
  TItemComanda command(513);
  command.param = "track.gpx";
  TMenuItemComanda item;
  item.commandItem = &command;
  item.firstValue = 4;
  item.secondValue = 5;
  TPDAUIEngineCommand click(&item, "menuItemClicked");
  page_->OnCommand(&click);
  ASSERT_EQ(app_->calls.size(), 1u);
  EXPECT_EQ(app_->calls[0].id, 513);
  // Naming this reply is what brings the page back into play after the command; without it neither
  // the refresh nor the change of focus would follow.
  EXPECT_EQ(app_->calls[0].reply, "menuItemClickedEnd");
  EXPECT_EQ(app_->calls[0].text, "track.gpx");
  EXPECT_EQ(app_->calls[0].first, 4);
  EXPECT_EQ(app_->calls[0].second, 5);
  // Compared as a whole, so a second refresh or an extra command would show up too.
  std::vector<std::string> const expected = {"command 513", "menu items"};
  EXPECT_EQ(app_->events, expected) << "the reply came back and refreshed the buttons";
  EXPECT_EQ(page_->focused, page_->mapGadget);

  app_->events.clear();
  app_->answer = false;
  // The same click once more, now answered with result 0: the reply still arrives, but the page
  // does not refresh.
  page_->OnCommand(&click);
  EXPECT_EQ(app_->events, std::vector<std::string>{"command 513"}) << "a refused command changes nothing";
}

TEST_F(MainPage, ARemoteRepaintRedrawsTheMapOfThePageOnTop) {
  // Starting the page has already asked for repaints, so the list is emptied to leave just those
  // the message causes.
  toolkit_->invalidatedElements.clear();
  TPDAUIEngineCommand m(nullptr, "WM_CHART_REPINTAR_REMOTE");
  page_->OnCommand(&m);
  // The cast gives the search the same base pointer type as the list's entries.
  EXPECT_NE(std::find(toolkit_->invalidatedElements.begin(), toolkit_->invalidatedElements.end(),
                      static_cast<TPDAUIEngineElement*>(page_->mapGadget)),
            toolkit_->invalidatedElements.end());
}

TEST_F(MainPage, ThePhotoBoxShowsTheCaptionAndThePictureAndHidesEmpty) {
  // The caption goes in as the first child and the picture as the second.
  ASSERT_TRUE(page_->ShowPhotoInBox("photo.png", "Casa\r\nde la Vall", 1));
  ASSERT_TRUE(page_->boxMainFotoView->visible);
  ASSERT_EQ(page_->boxMainFotoView->children.size(), 2u);
  // Carriage return and line feed are each replaced by a space, which is why two spaces stand
  // between the words.
  EXPECT_STREQ(page_->boxMainFotoView->children[0]->label.c_str(), "Casa  de la Vall");
  EXPECT_LE(page_->boxMainFotoView->children[1]->maximumHeight, page_->boxMainFotoView->maximumHeight);
  // Showing a second photo replaces the children of the first; if it added to them there would be
  // three here and not one.
  ASSERT_TRUE(page_->ShowPhotoInBox("photo.png", "", 1));
  EXPECT_EQ(page_->boxMainFotoView->children.size(), 1u) << "no caption, no label";
  Send("hideMainFotoView");
  EXPECT_FALSE(page_->boxMainFotoView->visible);
  // Hiding also empties the box, so it does not hold on to the picture while out of sight.
  EXPECT_TRUE(page_->boxMainFotoView->children.empty());
}

}  // namespace

namespace {

TEST_F(MainPage, ARefreshWhileTheToolkitQuitsClosesThePage) {
  Send("refresh");
  EXPECT_FALSE(page_->closed);
  // The flag alone closes nothing; the page notices it at the next refresh and closes itself with
  // result 1.
  toolkit_->quit = true;
  Send("refresh");
  EXPECT_TRUE(page_->closed);
  EXPECT_EQ(page_->result, 1);
}

TEST_F(MainPage, ANightColourChangeRebuildsThePageInPlaceOnlyWhenItWasMade) {
  // Used as an address to compare and not followed again, since a rebuild destroys the element it
  // points to.
  TPDAUIEngineElement* const before = page_->btnMute;
  app_->answer = false;
  Send("changeNightDay");
  EXPECT_EQ(page_->btnMute, before) << "a refused change rebuilds nothing";
  app_->answer = true;
  Send("changeNightDay");
  // Tested against null and not against the old address, because a new button may be given the
  // very memory the old one had.
  EXPECT_NE(page_->btnMute, nullptr);
  EXPECT_NE(page_->mapGadget, nullptr);
  // The rebuild must end with the message registered once and, below, with the idle timer running,
  // or the page would look right but get no more positions or beats.
  EXPECT_EQ(toolkit_->registered[5202], 1);
  EXPECT_EQ(page_->timerInterval, TPageMain::kIdleTimerMs);
}

}  // namespace

namespace {

size_t Count(std::string const& text, char const* line) {
  size_t n = 0;
  // The search goes on one character after the last hit, so overlapping hits count too: "aa" is
  // found twice in "aaa".
  for (size_t p = text.find(line); p != std::string::npos; p = text.find(line, p + 1)) ++n;
  return n;
}

TEST_F(MainPage, TheReloadMessageReadsTheCommandListsAgainOnce) {
  char const* const line = "TQuorvGPSEngineInterface::ReloadMenus";
  // The log grows over the whole run, so only the difference between before and after says
  // anything about this message.
  size_t const before = Count(quorv_test::Engine_Log_Text(), line);
  // The name comes from the registration made in SetUp, so the test follows the message from its
  // number to the page's handling of it.
  TPDAUIEngineCommand m(nullptr, toolkit_->commands[6050].c_str());
  page_->OnCommand(&m);
  EXPECT_EQ(Count(quorv_test::Engine_Log_Text(), line), before + 1);
}

}  // namespace

namespace {

TEST_F(MainPage, TheZoomAndAutoCentreButtonsShowOnlyOnTouchScreens) {
  struct Case {
    bool touch, drag, shown;
  };
  // The buttons show when either flag is set: a screen without touch still gets them if a drag
  // threshold is in force, and they hide when both are false.
  Case const cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (Case const& c : cases) {
    toolkit_->touchScreen = c.touch;
    toolkit_->dragThreshold = c.drag;
    page_->RefreshButtons();
    EXPECT_EQ(page_->btnZoomIn->visible, c.shown) << c.touch << c.drag;
    EXPECT_EQ(page_->btnZoomOut->visible, c.shown) << c.touch << c.drag;
    EXPECT_EQ(page_->btnAutoCenter->visible, c.shown) << c.touch << c.drag;
    // The zoom button repeats while held just when the user's setting asks for continuous zoom.
    EXPECT_EQ(page_->btnZoomIn->raiseMultipleCommandsWhenPressed,
              static_cast<bool>(app_->engine.config->Continuous_Zoom));
  }
}

}  // namespace

namespace {

TEST_F(MainPage, ALongPressOpensTheMapsContextMenuWithCentringPausedUntilItCloses) {
  TVisor_QuorvGPSPocket& v = *app_->engine.visor;
  // The viewer's pen point is put where the press will be, as a real touch would have left it.
  v.punto_lapiz = TPointIG(120, 100);
  // Cleared first, so that the pause seen after the press was made by the press.
  v.centrado_pausado = false;
  bool handled = false;
  page_->OnLongPress(120, 100, handled);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(v.centrado_pausado);
  EXPECT_FALSE(page_->ctmContextMenu->children.empty()) << "the menu holds the map's commands";
  // The command sent when the menu closes is what lets the map follow the position again; if it
  // were lost, centring would stay paused.
  Send("showGadgetVisor2DContextMenuEnd");
  EXPECT_FALSE(v.centrado_pausado);
}

}  // namespace

namespace {

// Collects the command items below an element in the order they are met. The three tests are
// independent, so an item that also opens a submenu is added and then searched. A null element
// passes through unharmed, since dynamic_cast of null gives null.
void CommandItems(TPDAUIEngineElement* e, std::vector<TMenuItemComanda*>& out) {
  if (auto* item = dynamic_cast<TMenuItemComanda*>(e)) out.push_back(item);
  if (auto* box = dynamic_cast<TPDAUIEngineElementBox*>(e)) {
    for (TPDAUIEngineElement* c : box->children) CommandItems(c, out);
  }
  if (auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(e)) {
    if (TPDAUIEngineElementMenu* sub = item->SubMenu()) CommandItems(sub, out);
  }
}

// The shipped skin's pictures: every button of the map page shows its drawing, every command of the
// default tool-bar list its own picture with the pressed and disabled forms, and a command without a
// picture of its own finds its frame in the skin's command strip; the settings' check item has its box.
TEST_F(MainPage, TheShippedSkinHasThePicturesOfTheButtonsAndTheCommands) {
  // A button looked up by its id in the page; pressedForm asks for a second picture as well,
  // needed for a button that stays down.
  struct Button {
    char const* id;
    bool pressedForm;
  };
  Button const buttons[] = {{"btnZoomIn", false}, {"btnZoomOut", false},   {"btn2D", false},
                            {"btn3D", false},     {"btn3DPlus", false},    {"btnMute", true},
                            {"btnAutoCenter", false}, {"btnTrackStop", false}, {"btnTrackActivate", false}};
  for (Button const& b : buttons) {
    // The cast checks both that the id exists in the page and that it belongs to a button.
    auto* button = dynamic_cast<TPDAUIEngineElementButton*>(page_->FindElement(b.id, false));
    ASSERT_NE(button, nullptr) << b.id;
    ASSERT_NE(button->image, nullptr) << b.id;
    EXPECT_EQ(button->image->Width(), 24) << b.id;
    EXPECT_TRUE(button->label.IsEmpty()) << b.id << ": the picture is the button's face";
    if (b.pressedForm) {
      EXPECT_NE(button->imagePressed, nullptr) << b.id;
    }
  }

  // The default tool-bar list in the program folder, read as the start reads it.
  std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/ZqMenuPPC.qxml", quorv_test::TempDir() + "/ZqMenuPPC.qxml",
                             std::filesystem::copy_options::overwrite_existing);
  DString error;
  ASSERT_NE(app_->engine.menus[3], nullptr);
  ASSERT_TRUE(app_->engine.menus[3]->Lee(error)) << error.c_str();
  // Sent after the list has been read, as the tool bar is filled from what the list holds at that
  // moment.
  Send("loadToolbarButtons");
  std::vector<TMenuItemComanda*> items;
  CommandItems(page_->tlbMainToolBar, items);
  // Stops here on another count, because an empty list would let the loop below pass without
  // checking anything.
  ASSERT_EQ(items.size(), 7u) << "the default tool-bar list";
  for (TMenuItemComanda* item : items) {
    ASSERT_NE(item->commandItem, nullptr);
    int const id = item->commandItem->comanda;
    // The picture is found by the command's number: command 513 would ask for "commonCommand513".
    EXPECT_EQ(std::string(item->imageName.c_str()), "commonCommand" + std::to_string(id));
    EXPECT_NE(item->image, nullptr) << id;
    EXPECT_NE(item->imagePressed, nullptr) << id;
    EXPECT_NE(item->imageDisabled, nullptr) << id;
  }

  TPDAUIEngineResources& r = page_->resources;
  // A menu command (open files), the last icon number any command has, and the check item's box.
  int last = 0;
  // Walks the numbers 1 to 9999 to find the highest icon in use, so the check keeps up when
  // commands with new icons are added.
  for (int id = 1; id < 10000; ++id) last = std::max(last, IDiconComanda(id, false, false));
  for (int icon : {IDiconComanda(601, false, false), last}) {
    TDibIG* frame = r.GetImageFrame("toolbar_quorv_zq", icon, 16, 16);
    ASSERT_NE(frame, nullptr) << icon;
    EXPECT_EQ(frame->Width(), 16);
    EXPECT_EQ(frame->AHeight(), 16);
  }
  // One past the highest icon gives null, so the strip holds no frame beyond it and such a request
  // is refused rather than cut from outside the picture.
  EXPECT_EQ(r.GetImageFrame("toolbar_quorv_zq", last + 1, 16, 16), nullptr);
  TDibIG* box = r.GetImage("commonCheckBoxSmall");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Width(), 16);
}

}  // namespace

namespace {

// The track buttons: the stop button shows as the stop command does; the record button shows and
// looks pressed as the record command is shown and ticked, that is while the track is recorded.
TEST_F(MainPage, TheTrackButtonsFollowTheRecordingCommands) {
  TConfig& c = *app_->engine.config;
  // Kept so that the setting can be put back at the end.
  bool const before = c.GravarTrack_MovingMap;
  // On, off and on again, so the pressed look is seen changing in both directions.
  for (bool recording : {true, false, true}) {
    c.GravarTrack_MovingMap = recording;
    // Both buttons are hidden by hand first, so seeing them afterwards proves that the refresh
    // showed them.
    page_->btnTrackStop->visible = false;
    page_->btnTrackActivate->visible = false;
    Send("refresh");
    EXPECT_TRUE(page_->btnTrackStop->visible) << recording;
    EXPECT_TRUE(page_->btnTrackActivate->visible) << recording;
    EXPECT_EQ(page_->btnTrackActivate->pressed, recording);
  }
  c.GravarTrack_MovingMap = before;
}

// While the viewer refuses to end its work (a modified track waits for the save question), neither
// the exit command's reply nor a rejected warning ends the program, and the shutdown is not logged.
TEST_F(MainPage, ExitAndARejectedWarningKeepTheProgramWhileTheViewerRefusesToEnd) {
  std::string const dir = quorv_test::NewTempSubdir("refusal");
  // A small track of two points, written to a folder of its own, gives the engine something that
  // can be changed and left unsaved.
  std::string const gpx = dir + "/kept.gpx";
  ASSERT_TRUE(quorv_test::WriteFileBytes(
      gpx,
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
      "<trk><name>Kept</name><trkseg><trkpt lat=\"42.545\" lon=\"1.515\"></trkpt>"
      "<trkpt lat=\"42.547\" lon=\"1.518\"></trkpt></trkseg></trk>\n</gpx>\n"));
  TItemComanda exit(506);
  // Counts the shutdown lines in the log so far; the test compares counts because the log may
  // already hold some from earlier in the run.
  auto shutdowns = [] {
    std::string const log = quorv_test::Engine_Log_Text();
    size_t n = 0;
    for (size_t at = log.find("----> SHUTDOWN"); at != std::string::npos; at = log.find("----> SHUTDOWN", at + 1)) ++n;
    return n;
  };
  size_t const before = shutdowns();
  struct Case {
    char const* name;
    char const* command;
    TItemComanda* item;
    int result;
  };
  // The two answers that would otherwise end the program: a finished exit command has result 1 and
  // a rejected warning has result 0.
  Case const cases[] = {{"exit", "menuItemClickedEnd", &exit, 1}, {"warning", "showPageAdviceEnd", nullptr, 0}};
  TVisor_QuorvGPSPocket& v = *app_->engine.visor;
  for (Case const& c : cases) {
    Vector<TStringNomFitx> files(2, 2);
    files.Insert(new TStringNomFitx(quorv_test::Nombre(gpx)));
    ASSERT_TRUE(app_->engine.Abre_Archivos(files, nullptr, false)) << c.name;
    TDatos_QuorvGPS& d = *app_->engine.datos;
    // One track on each pass, which depends on the list being emptied at the end of the loop.
    ASSERT_EQ(d.tracks.Count(), 1) << c.name;
    // Marks the first track as modified, which is what makes the viewer ask about saving instead
    // of ending.
    d.tracks.hijos[d.tracks.hijos.Base()].TeModifique();

    TPDAUIEngineCommand reply(page_.get(), c.command, c.item);
    reply.result = c.result;
    page_->OnCommand(&reply);
    EXPECT_FALSE(toolkit_->quit) << c.name;
    EXPECT_FALSE(page_->closed) << c.name;
    EXPECT_EQ(shutdowns(), before) << c.name;
    EXPECT_NE(v.tipo_pendiente, 0) << c.name << ": the save question waits";
    // The user cancels the question: the viewer keeps everything and waits for nothing more.
    v.EndMessageBox(2);
    EXPECT_EQ(v.pila_dialogos.Count(), 0) << c.name;
    // Without this the second case would open the file beside the changed track of the first and
    // find two.
    d.tracks.Vacia();
  }
}

}  // namespace

namespace {

// The main page recording on which thread the window messages of the engine's threads reach it.
class ThreadPage : public TPageMain {
 public:
  explicit ThreadPage(TTarvikApp* a) : TPageMain(a) {}
  // Notes the thread before passing the command on, so a message is on record even while its
  // handling is still running. Other commands go straight through.
  void OnCommand(TPDAUIEngineCommand* c) override {
    std::string const text = c->command.c_str();
    if (text == "WM_POSTIEMPOREAL" || text == "WM_QUORVGPS_API") reached.emplace_back(text, std::this_thread::get_id());
    TPageMain::OnCommand(c);
  }
  std::vector<std::pair<std::string, std::thread::id>> reached;
};

// The main page on the program's own window binding, the engine bound to that window as the start
// binds it: what other threads post to the window arrives as the page's commands.
class MainPageOnTheWindow : public quorv_test::MotorConVentana {
 protected:
  // The folder of skins the binding loads "palvetro" from.
  virtual std::string Skins() { return std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins"; }
  // The same start as for MainPage, but with the real binding in place of the headless toolkit:
  // the window is made first because the engine is started on it.
  void SetUp() override {
    MotorConVentana::SetUp();
    if (HasFatalFailure()) return;
    SetCallbackProcesosLentos(nullptr, nullptr);
    app_ = std::make_unique<RecordingApp>();
    // A window of 240 by 320, the size the pictures further down are compared at.
    binding_ = new TPDAUIEngineWinCE(nullptr, nullptr, "main", 1, 0, 1.0, 240, 320, -1, -1, 0, "");
    ASSERT_NE(binding_->window, nullptr);
    app_->toolkit = binding_;
    binding_->userData = app_.get();
    binding_->CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
    // Skins() is virtual and is called here and not in a constructor, so a derived fixture's own
    // folder is used.
    quorv_test::StartOverAndorra(*app_, *binding_, binding_->window, Skins());
    if (HasFatalFailure()) return;
    app_->engine.config->Show_Warning = false;
    page_ = std::make_unique<ThreadPage>(app_.get());
    binding_->AddNativeMessageCommand(17698, "WM_QUORVGPS_API", page_.get());
    binding_->AddNativeMessageCommand(6050, "WM_ZKV_RELOADMENU", page_.get());
    page_->modal = true;
    binding_->ShowPage(page_.get(), nullptr);
  }
  void TearDown() override {
    // The binding's list points to a page the fixture owns, so it is emptied before that page
    // goes. The null checks cover a SetUp that stopped halfway.
    if (app_ != nullptr && app_->toolkit != nullptr) app_->toolkit->pages.clear();
    page_.reset();
    app_.reset();
    MotorConVentana::TearDown();
  }
  // The window's loop until the condition holds; false after ten seconds. The binding's own timer
  // wakes the loop while nothing else comes.
  bool LoopUntil(std::function<bool()> const& done) {
    // A steady clock, so a change of the system time cannot shorten or stretch the wait.
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    MSG m;
    // The condition is tested before waiting, so one that already holds returns at once without
    // taking a message.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // GetMessage gives 0 when the quit message arrives; the wait then ends as not fulfilled.
      if (!plat::GetMessageW(&m, nullptr, 0, 0)) return false;
      plat::TranslateMessage(&m);
      plat::DispatchMessageW(&m);
    }
    return true;
  }

  std::unique_ptr<RecordingApp> app_;
  // Owned by the application.
  TPDAUIEngineWinCE* binding_ = nullptr;
  std::unique_ptr<ThreadPage> page_;
};

// Adds nothing to the fixture; with a name of its own this group can be picked or left out by a
// test filter.
class MainPageOnTheWindowThreads : public MainPageOnTheWindow {};

// A position message and another program's request, posted by other threads, run on the window's
// thread: the new fix reaches the own mobile (the viewer takes it once), the request is taken from
// the transport's table and carried out.
TEST_F(MainPageOnTheWindowThreads, PositionAndRequestMessagesFromOtherThreadsRunOnTheWindowsThread) {
  TVisor_QuorvGPSPocket& v = *app_->engine.visor;
  TControlFlota& fleet = app_->engine.datos->flota;
  auto* mobile = quorv_test::OnlyMobileAt(fleet, "own", TPuntoGrados(1.5210, 42.5070));
  ASSERT_EQ(fleet.Get_Current_Mobile(), mobile);
  // The reader clears the flag with the fix it adds.
  mobile->mostrado = false;
  // Cleared together with the mobile's flag, so that both being set later shows the message was
  // carried out to the end.
  v.listo = false;
  // The table is shared by the whole process, so the test compares with the count found here and
  // not with zero.
  size_t const waiting = plat::ApiTransport::Global().Waiting();

  HWND const window = binding_->window;
  std::thread::id const ui = std::this_thread::get_id();
  // The window handle is captured by value, so the worker touches no member of the fixture while
  // the main thread runs the loop.
  std::thread worker([window] {
    plat::ApiRequest ready;
    ready.codigo = 2;
    // The request itself stays in the table; the window message carries just the number under
    // which it can be taken out.
    intptr_t const number = plat::ApiTransport::Global().Add(ready);
    plat::PostMessageW(window, 17698, 2, number);
    plat::PostMessageW(window, 5202, kTiempoRealDatos, 0);
  });
  // Waits for the effects and not only for the two messages, because ThreadPage records a message
  // before the page has handled it.
  bool const arrived = LoopUntil([&] { return page_->reached.size() >= 2 && mobile->mostrado && v.listo; });
  // Joined before the assertion: leaving the test with a thread still joinable would end the whole
  // program.
  worker.join();
  ASSERT_TRUE(arrived) << page_->reached.size();
  for (auto const& [text, thread] : page_->reached) EXPECT_EQ(thread, ui) << text;
  // Back to the earlier count, so the request was taken out of the table and not just read.
  EXPECT_EQ(plat::ApiTransport::Global().Waiting(), waiting);
}

}  // namespace

namespace {

// The main page as the program's window shows it: the shipped skin with the fixture skin's bitmap
// font (the toolkit's texts draw alike on every machine), the default tool-bar list, the Andorra map
// centred on Andorra la Vella.
class MainPageOnScreen : public MainPageOnTheWindow {
 protected:
  // Every text is the bitmap font's, so shapes are alike everywhere; a channel may still differ by a
  // few levels between machines (blending rounded another way), never a whole shape.
  static constexpr int kTolerance = 24;

  std::string Skins() override {
    namespace fs = std::filesystem;
    // The skin is changed below, so a copy in a fresh folder is used and the shipped one stays as
    // it is.
    std::string const skins = quorv_test::NewTempSubdir("main_on_screen");
    std::string const skin = skins + "/palvetro.qskin";
    fs::copy(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins/palvetro.qskin", skin, fs::copy_options::recursive);
    fs::copy_file(std::string(QUORV_FIXTURES_DIR) + "/app/skin/Arial.qfont", skin + "/Arial.qfont");
    std::string text = quorv_test::ReadFileBytes(skin + "/skin.xml");
    // The new line has to stand inside the root element. The file must contain the closing tag:
    // without it the position would be npos and insert would throw.
    size_t const end = text.find("</skin>");
    text.insert(end, "  <embeddedFontNames value=\"Arial.qfont\"/>\n");
    quorv_test::WriteFileBytes(skin + "/skin.xml", text);
    return skins;
  }
  void SetUp() override {
    MainPageOnTheWindow::SetUp();
    if (HasFatalFailure()) return;
    // The settings the picture shows, whatever an earlier test of the process left in them: the first
    // view, sound on.
    TConfig& c = *app_->engine.config;
    c.UIPageMainView = "0|0";
    c.Volumen_Mute = false;
    page_->btnMute->pressed = false;
    // Called after the setting is written, because the page was already built with whatever view
    // stood there before.
    page_->RestoreView();
    std::filesystem::copy_file(std::string(QUORV_DATA_SOURCE_DIR) + "/ZqMenuPPC.qxml",
                               quorv_test::TempDir() + "/ZqMenuPPC.qxml",
                               std::filesystem::copy_options::overwrite_existing);
    DString error;
    // Both lists are read before the command below fills the tool bar from them.
    for (int list : {2, 3}) ASSERT_TRUE(app_->engine.menus[list]->Lee(error)) << error.c_str();
    TPDAUIEngineCommand load(page_.get(), "loadToolbarButtons");
    page_->OnCommand(&load);
    // The map's labels in the toolkit's fonts, as the application's start wires them: the bitmap font.
    binding_->InstallFontCallbacks();
    // The clock shows the time of the run: the pictures are of the page without it.
    ASSERT_NE(page_->lblTime, nullptr);
    page_->lblTime->visible = false;
    // The label stays in the page, hidden; with the pointer cleared the page has no clock left to
    // write the time into.
    page_->lblTime = nullptr;
    TGadgetVisor2D* g = page_->mapGadget;
    ASSERT_NE(g, nullptr);
    TVisor_QuorvGPSPocket& v = *app_->engine.visor;
    // The viewer's view takes the size of the map gadget before it is centred, so the chosen point
    // falls in the middle of the visible map.
    v.idc.view_width = g->width;
    v.idc.view_height = g->height;
    TPuntoCoord centre;
    centre.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    v.idc.CenterOn(centre, 0.5f);
    // The matrices are worked out again from the size, centre and scale just set; done earlier
    // they would describe the old view.
    v.idc.UpdateMatrices();
    v.idc.changed = 1;
  }
  void TearDown() override {
    // The target is a member of this fixture, so the mobile must let go of it while the engine
    // that holds the mobile is still alive.
    if (mobile_ != nullptr) mobile_->Set_Target(nullptr);
    MainPageOnTheWindow::TearDown();
  }
  // What the window shows after a paint, rows of RGB from the top.
  std::vector<uint8_t> Screen() {
    // The order matters: the refresh decides which boxes are visible, the layout places those
    // boxes, and the repaint then draws them.
    page_->RefreshButtons();
    page_->Relayout();
    binding_->Invalidate(1);
    TDibIG dib;
    // EXPECT and not ASSERT, because an ASSERT can only be used in a function that returns
    // nothing.
    EXPECT_TRUE(binding_->dc.SavePaintDBuffer(dib, true));
    EXPECT_EQ(dib.Width(), 240);
    return quorv_test::Pixels(dib);
  }

  // Set by the navigation test alone; null tells TearDown that there is no target to take away.
  TDatosMovilMovingMap* mobile_ = nullptr;
  // A member and not a local of the test, so it outlives the test body and is still there when
  // TearDown detaches it.
  TBaliza target_;
};

// The window's map area holds exactly what the viewer paints for the same view.
TEST_F(MainPageOnScreen, TheMapAreaIsTheViewersOwnPaint) {
  // Taken first, because it also lays the page out; the rectangle read next is then the one that
  // was painted.
  std::vector<uint8_t> const screen = Screen();
  TRectIG const r = page_->mapGadget->GetScreenRect();
  // An empty rectangle would leave no pixels to compare, and the count of differences would be 0
  // without proving anything.
  ASSERT_GT(r.right - r.left, 0);
  ASSERT_GT(r.bottom - r.top, 0);
  // The viewer paints its view over the whole buffer it is given, within the rectangle.
  TImagenIG image;
  // Sixteen bits a pixel with the rows running from the top. A row of 240 pixels takes 480 bytes,
  // a multiple of four, so rows follow each other without padding and y * 240 + x finds a pixel.
  ASSERT_TRUE(image.CreaCompatibleSiCambia(240, -320, 16, 0));
  IDC dc;
  dc.view_width = 240;
  dc.view_height = 320;
  dc.BeginPaint(image);
  // Set again because the window's paint has just used this view; the second paint should be a
  // full one.
  app_->engine.visor->idc.changed = 1;
  app_->engine.visor->RepintateI(&dc, &r, false);
  auto const* px = static_cast<uint16_t const*>(image.GetBits());
  int off = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      TColorIG c;
      // The 16-bit colour is widened to 8 bits a channel, so it can be compared with the RGB bytes
      // of the screen.
      c.Lee16bits_565(px[y * 240 + x]);
      // Three bytes a pixel: x = 10 in row 2 starts at (2 * 240 + 10) * 3 = 1470.
      uint8_t const* s = &screen[(static_cast<size_t>(y) * 240 + x) * 3];
      // Counts pixels and not channels: a pixel wrong in all three colours adds one.
      off += (s[0] != c.Red() || s[1] != c.Green() || s[2] != c.Blue()) ? 1 : 0;
    }
  }
  dc.Cerrar();
  // No tolerance here, unlike with the stored pictures: both paints come from the same run on the
  // same machine and must agree exactly.
  EXPECT_EQ(off, 0);
}

// The default main page over the map with the tool bar; then while navigating, with the navigation
// boxes in place of the menu.
TEST_F(MainPageOnScreen, TheMainPageIsTheGoldenImageAndWhileNavigatingToo) {
  EXPECT_EQ(quorv_test::AgainstGolden(Screen(), 240, 320, "main_page.png", kTolerance), 0);

  // The mobile stands at the point SetUp centred the view on, so it appears in the middle of the
  // map.
  mobile_ = quorv_test::OnlyMobileAt(app_->engine.datos->flota, "own", TPuntoGrados(1.5225, 42.5075));
  TPuntoCoord there;
  there.Set_Grados(TPuntoGrados(1.5340, 42.5100));
  // The target lies a little to the east and north of the mobile; giving it to the mobile is what
  // starts navigation.
  target_.posicion = there;
  mobile_->Set_Target(&target_);
  // Checked first, as without navigation the second picture would be compared with the wrong state
  // of the page.
  ASSERT_TRUE(app_->engine.Navegacion_Activada());
  // Screen refreshes the buttons before painting, and that is when the navigation boxes take the
  // menu's place.
  std::vector<uint8_t> const navigating = Screen();
  EXPECT_TRUE(page_->boxNavigationNextDistance->visible);
  EXPECT_FALSE(page_->boxMenu->visible);
  EXPECT_EQ(quorv_test::AgainstGolden(navigating, 240, 320, "main_page_navigating.png", kTolerance), 0);
}

}  // namespace
