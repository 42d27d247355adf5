// The message box pages over the headless toolkit: the engine request's flags, the three ways of
// answering (modal result, the engine's pending request, the page below's reply), the time-out, the
// layout by type, grow and centre, the shutdown box and the create-waypoint box.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/pages/page_message_box.h"
#include "app/shell/tarvik_app.h"
#include "engine/gps/error_pr.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/wintypes.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/test_env.h"

namespace {

using quorv_test::HeadlessEngine;
using quorv_test::TarvikLife;

// The engine's pending request that an answer settles: any answer clears it.
constexpr int32_t kPending = TVisor_QuorvGPSPocket::kPeticionReanudar;

// A viewer whose shutdown and element commands answer as the test says and are counted.
class ScriptedViewer : public TVisor_QuorvGPSPocket {
 public:
  bool Close_All(bool /*salir*/) override {
    ++closeAlls;
    return closeAllAnswer;
  }
  bool Execute_Element_Command(int32_t id, TElementoGPS*, TElementoGPS*, char const*, int32_t) override {
    elementCommands.push_back(id);
    return elementCommandAnswer;
  }
  int closeAlls = 0;
  bool closeAllAnswer = true;
  std::vector<int> elementCommands;
  bool elementCommandAnswer = true;
};

// An application over the fixture toolkit whose dispatcher records the commands it is given.
class BoxApp : public quorv_test::HeadlessTarvikApp {
 public:
  using HeadlessTarvikApp::HeadlessTarvikApp;
  int ExecuteCommand(int command, TPDAUIEngineCommand* reply, int, char const*, int, int,
                     TPDAUIEngineElement*) override {
    commands.push_back({command, toolkit->pages.empty() ? nullptr : toolkit->pages.back()});
    EXPECT_EQ(reply, nullptr);
    return 1;
  }
  // The engine's own message box, not the test double's recording one.
  int EngineBox(char const* text, char const* title, uint32_t flags, int timeout) {
    return TTarvikApp::ShowMessageBox(text, title, flags, timeout);
  }
  struct Command {
    int id;
    TPDAUIEngineElementPage* top;
  };
  std::vector<Command> commands;
};

// The page below a box, which records the replies it receives.
class BelowPage : public TPDAUIEngineElementPage {
 public:
  explicit BelowPage(TPDAUIEngine* e) : TPDAUIEngineElementPage(e) {}
  void OnCommand(TPDAUIEngineCommand* c) override {
    if (c != nullptr && c->command == "boxAnswer") replies.push_back(c->result);
  }
  std::vector<int> replies;
};

// The engine log's file, wherever the log's rule placed it under the test's folder.
std::string EngineLogPath() {
  for (auto const& e : std::filesystem::recursive_directory_iterator(quorv_test::TempDir())) {
    if (e.path().filename() == "quorvgps_log.txt") return e.path().string();
  }
  return quorv_test::TempDir() + "/none";
}
std::string EngineLog() {
  std::ifstream f(EngineLogPath());
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Translate(void*, DString& text, int) {
  if (std::string(text.c_str()) == "{E1}") text = "Program";
}

class MessageBoxPage : public ::testing::Test {
 protected:
  void SetUp() override {
    Screen(240, 320);
    // boxMessage offers 50 pixels; the text asks for its minimum, which a case sets.
    TextHeight(30);
    Toolkit().TranslateTextHook = &Translate;
    Toolkit().pages.push_back(&below_);
    below_.page = &below_;
  }
  void TearDown() override {
    while (Toolkit().pages.size() > 1) {
      TPDAUIEngineElementPage* top = Toolkit().pages.back();
      Toolkit().pages.pop_back();
      if (!top->modal) delete top;
    }
    Toolkit().pages.clear();
  }
  void Screen(int w, int h) {
    skin_.Settings().screenWidth = w;
    skin_.Settings().screenHeight = h;
  }
  void TextHeight(int h) {
    skin_.File("pageMessageBox.xml",
               "<page id=\"pageMessageBox\" maximumWidth=\"200\" maximumHeight=\"100\">"
               "<imagebox id=\"imgIcon\" minimumHeight=\"10\" maximumHeight=\"10\"/>"
               "<label id=\"lblTitle\" minimumHeight=\"10\" maximumHeight=\"10\"/>"
               "<box id=\"boxBody\"><box id=\"boxImage\"/>"
               "<box id=\"boxMessage\" minimumHeight=\"50\" maximumHeight=\"50\"/></box>"
               "<label id=\"lblText\" minimumHeight=\"" +
                   std::to_string(h) + "\" maximumHeight=\"" + std::to_string(h) +
                   "\"/>"
                   "<label id=\"lblSubText\"/>"
                   "<button id=\"btnYes\" onCommand=\"yes\"/><button id=\"btnNo\" onCommand=\"no\"/>"
                   "<button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
  }
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
  TPageMessageBox* Top() { return dynamic_cast<TPageMessageBox*>(Toolkit().pages.back()); }
  // An application box pushed over the page below, replying to it.
  TPageMessageBox* Push(TPageMessageBox* box, int type) {
    box->type = type;
    box->reply = TPDAUIEngineCommand(nullptr, "boxAnswer");
    Toolkit().ShowPage(box, nullptr);
    return box;
  }
  void Tick(int ms) {
    for (int t = 0; t < ms; t += 50) {
      Toolkit().now += 50;
      Toolkit().OnTimerTick();
    }
  }

  quorv_test::FixtureSkin skin_{"message_box_skin"};
  TarvikLife life_;
  ScriptedViewer viewer_;
  BoxApp app_{life_, Toolkit(), viewer_};
  BelowPage below_{&Toolkit()};
};

// The request's low four bits choose the type, whatever other bits are set; 0x1000 only makes the box
// modeless.
TEST_F(MessageBoxPage, TheRequestFlagsChooseTheType) {
  struct Case {
    uint32_t flags;
    int type;
  };
  Case const cases[] = {{0, 0},  {1, 3},  {2, 3},  {3, 4},       {4, 3},      {5, 3},
                        {6, 0},  {9, 0},  {15, 0}, {0x1004, 3},  {0x1003, 4}, {0x20, 0},
                        {0x24, 3}, {0xFFFF0003u, 4}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.flags);
    EXPECT_EQ(TPageMessageBox::TypeForFlags(k.flags), k.type);
  }
}

// A modal request blocks and returns the button's code; it never answers the pending request itself,
// and the page is gone afterwards. Escape and a quit answer cancel.
TEST_F(MessageBoxPage, AModalRequestReturnsTheAnswer) {
  struct Case {
    char const* name;
    uint32_t flags;
    char const* command;  // null: the step given by the case's name
    int answer;
  };
  Case const cases[] = {
      {"yes", 4, "yes", 6}, {"no", 4, "no", 7}, {"cancel", 3, "cancel", 2}, {"escape", 0, nullptr, 2},
      {"quit", 4, nullptr, 2},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    viewer_.tipo_pendiente = kPending;
    Toolkit().quit = false;
    int type = -1;
    Toolkit().script.push_back([&] {
      type = Top()->type;
      if (k.command != nullptr) {
        Top()->RaiseCommand(k.command, 0, 0, false);
      } else if (std::string(k.name) == "escape") {
        bool handled = false;
        Top()->OnKeyUp(VK_ESCAPE, handled, 0);
      } else {
        Toolkit().quit = true;
      }
    });
    EXPECT_EQ(app_.EngineBox("Text", "Title", k.flags, 0), k.answer);
    EXPECT_EQ(type, TPageMessageBox::TypeForFlags(k.flags));
    EXPECT_EQ(Toolkit().pages.size(), 1u);
    EXPECT_EQ(viewer_.tipo_pendiente, kPending);
  }
  Toolkit().quit = false;
}

// A modeless request returns 0 at once and leaves a yes/no box; its answer settles the engine's
// pending request once, and its leaving the stack does not answer again. A box that leaves unanswered
// (every page closed on quit) answers cancel.
TEST_F(MessageBoxPage, AModelessRequestAnswersTheEngineOnce) {
  for (char const* command : std::vector<char const*>{"yes", "no", nullptr}) {
    SCOPED_TRACE(command != nullptr ? command : "unanswered");
    viewer_.tipo_pendiente = kPending;
    EXPECT_EQ(app_.EngineBox("Text", "Title", 0x1004, 0), 0);
    ASSERT_EQ(Toolkit().pages.size(), 2u);
    TPageMessageBox* box = Top();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, TPageMessageBox::PageMessageBoxTypeYesNo);
    EXPECT_TRUE(box->answersEngine);
    EXPECT_EQ(viewer_.tipo_pendiente, kPending);
    if (command != nullptr) {
      box->RaiseCommand(command, 0, 0, false);
      EXPECT_EQ(box->answer, std::string(command) == "yes" ? 6 : 7);
      EXPECT_EQ(viewer_.tipo_pendiente, 0);
      // A second request now pending is not answered by the box's removal.
      viewer_.tipo_pendiente = kPending;
      Tick(50);
      EXPECT_EQ(viewer_.tipo_pendiente, kPending);
    } else {
      Toolkit().pages.pop_back();
      delete box;
      EXPECT_EQ(viewer_.tipo_pendiente, 0);
    }
    EXPECT_EQ(Toolkit().pages.size(), 1u);
  }
}

// The auto-close timer on the toolkit's clock answers cancel with byte 0; without seconds (or with
// negative ones) the box stays.
TEST_F(MessageBoxPage, TheTimeOutAnswersCancel) {
  Push(new TPageMessageBox(&app_, 3), 3);
  Tick(2900);
  ASSERT_EQ(Toolkit().pages.size(), 2u);
  Tick(200);
  EXPECT_EQ(Toolkit().pages.size(), 1u);
  EXPECT_EQ(below_.replies, (std::vector<int>{0}));
  for (int seconds : {0, -3}) {
    SCOPED_TRACE(seconds);
    Push(new TPageMessageBox(&app_, seconds), 3);
    Tick(20000);
    EXPECT_EQ(Toolkit().pages.size(), 2u);
    Toolkit().pages.back()->RaiseCommand("cancel", 0, 0, false);
    Tick(50);
  }
}

// The byte the page below receives and the command run on "yes", by type.
TEST_F(MessageBoxPage, ApplicationBoxesReplyToThePageBelow) {
  struct Case {
    char const* name;
    int type;
    int commandOnYes;
    char const* command;
    int answer;
    int byte;
    bool runs;
  };
  Case const cases[] = {
      {"information's button", 0, -1, "yes", 6, 1, false}, {"warning's button", 1, -1, "yes", 6, 0, false},
      {"error's button", 2, -1, "yes", 6, 1, false},       {"yes with a command", 3, 2519, "yes", 6, 1, true},
      {"no with a command", 3, 2519, "no", 7, 0, false},   {"cancel with a command", 4, 2519, "cancel", 2, 0, false},
      {"warning with a command", 1, 2519, "yes", 6, 0, false},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    below_.replies.clear();
    app_.commands.clear();
    auto* box = new TPageMessageBox(&app_, 0);
    box->commandOnYes = k.commandOnYes;
    Push(box, k.type);
    box->RaiseCommand(k.command, 0, 0, false);
    EXPECT_EQ(box->answer, k.answer);
    ASSERT_EQ(app_.commands.size(), k.runs ? 1u : 0u);
    if (k.runs) {
      EXPECT_EQ(app_.commands[0].id, k.commandOnYes);
      // Run while the box is still on top: before it closes.
      EXPECT_EQ(app_.commands[0].top, box);
    }
    Tick(50);
    EXPECT_EQ(below_.replies, (std::vector<int>{k.byte}));
  }
  EXPECT_EQ(viewer_.closeAlls, 0);
}

// Icon, title and buttons by type; an empty title shows the program's name; lblSubText always hidden.
TEST_F(MessageBoxPage, TheTypeChoosesIconTitleAndButtons) {
  struct Case {
    int type;
    char const* title;
    char const* icon;
    char const* shownTitle;
    bool yes, no, cancel;
  };
  Case const cases[] = {
      {0, "", "commonInformation", "Program", true, false, false},
      {1, "T", "commonWarning", "T", true, false, false},
      {2, "T", "commonError", "T", true, false, false},
      {3, "", "commonQuestion", "Program", true, true, false},
      {4, "T", "commonQuestion", "T", true, true, true},
      {5, "T", "commonQuestion", "T", true, true, false},
      {6, "T", "commonInformation", "T", false, false, false},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.type);
    auto* box = new TPageMessageBox(&app_, 0);
    box->title = k.title;
    box->text = "Body";
    Push(box, k.type);
    EXPECT_STREQ(box->imgIcon->imageName.c_str(), k.icon);
    EXPECT_STREQ(box->lblTitle->label.c_str(), k.shownTitle);
    EXPECT_STREQ(box->lblText->label.c_str(), "Body");
    EXPECT_EQ(box->btnYes->visible, k.yes);
    EXPECT_EQ(box->btnNo->visible, k.no);
    EXPECT_EQ(box->btnCancel->visible, k.cancel);
    EXPECT_FALSE(box->lblSubText->visible);
    box->Close(0);
    Tick(50);
  }
}

// A text taller than boxMessage grows the page by the difference and 15 % more, centred; near the
// screen's bottom it is cut at the bottom; a text that fits changes nothing.
TEST_F(MessageBoxPage, ALongTextGrowsAndCentresThePage) {
  struct Case {
    char const* name;
    int screenHeight;
    int textHeight;
    int top, height;
  };
  Case const cases[] = {
      {"fits", 320, 50, 110, 100},
      {"40 more", 320, 90, 87, 146},
      {"reaches the bottom", 150, 90, 0, 150},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    Screen(240, k.screenHeight);
    TextHeight(k.textHeight);
    auto* box = Push(new TPageMessageBox(&app_, 0), 0);
    EXPECT_EQ(box->top, k.top);
    EXPECT_EQ(box->height, k.height);
    box->Close(0);
    Tick(50);
  }
}

// The shutdown box quits when the viewer lets everything close and stays with byte 0 when it does not;
// it never answers the engine, even when opened for it.
TEST_F(MessageBoxPage, TheShutdownBoxQuitsWhenTheViewerAgrees) {
  for (bool agrees : {false, true}) {
    SCOPED_TRACE(agrees);
    std::string const line = "----> SHUTDOWN TPageMessageBox::OnCommand PageMessageBoxTypeShutdown";
    EXPECT_EQ(EngineLog().find(line) != std::string::npos, false);
    auto log = std::make_unique<TRegistraGPS>();
    app_.engine.registro = log.get();
    below_.replies.clear();
    viewer_.closeAllAnswer = agrees;
    viewer_.tipo_pendiente = kPending;
    auto* box = new TPageMessageBox(&app_, 0);
    box->answersEngine = true;
    Push(box, TPageMessageBox::PageMessageBoxTypeShutdown);
    box->RaiseCommand("yes", 0, 0, false);
    EXPECT_EQ(Toolkit().quit, agrees);
    EXPECT_EQ(viewer_.tipo_pendiente, kPending);
    app_.engine.registro = nullptr;
    log.reset();
    EXPECT_EQ(EngineLog().find(line) != std::string::npos, agrees);
    std::filesystem::remove(EngineLogPath());
    if (!agrees) {
      Tick(50);
      EXPECT_EQ(below_.replies, (std::vector<int>{0}));
    }
  }
  EXPECT_EQ(viewer_.closeAlls, 2);
  Toolkit().quit = false;
}

// One second after it is shown the create-waypoint box makes the waypoint through the viewer, or takes
// a screenshot in its place while a key is held; "yes" before the second creates nothing.
TEST_F(MessageBoxPage, TheCreateWaypointBoxWaitsOneSecond) {
  struct Case {
    char const* name;
    bool keyHeld;
    bool yesFirst;
    bool viewerAnswer;
    std::vector<int> elementCommands;
    std::vector<int> commands;
    int answer, byte;
  };
  std::vector<Case> const cases = {
      {"no key", false, false, true, {205}, {}, 1, 1},
      {"the waypoint refused", false, false, false, {205}, {}, 2, 0},
      {"a key held", true, false, true, {}, {550}, 2, 1},
      {"yes first", false, true, true, {}, {}, 6, 1},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    below_.replies.clear();
    viewer_.elementCommands.clear();
    viewer_.elementCommandAnswer = k.viewerAnswer;
    app_.commands.clear();
    Toolkit().heldKeys.clear();
    if (k.keyHeld) Toolkit().heldKeys.push_back(VK_RETURN);
    auto* box = new TPageMessageBoxCreateWpt(&app_);
    Push(box, 0);
    if (k.yesFirst) box->RaiseCommand("yes", 0, 0, false);
    // The answer is read when the box closes, before the toolkit deletes it at its next tick.
    int answer = -1;
    int closedAfter = 0;
    for (int ms = 50; ms <= 2000 && answer == -1; ms += 50) {
      if (box->closed) {
        answer = box->answer;
      } else {
        Tick(50);
        closedAfter = ms;
      }
    }
    Tick(50);
    EXPECT_EQ(answer, k.answer);
    if (!k.yesFirst) {
      EXPECT_GE(closedAfter, 1000);
      EXPECT_LE(closedAfter, 1100);
    }
    EXPECT_EQ(viewer_.elementCommands, k.elementCommands);
    std::vector<int> ids;
    for (auto const& c : app_.commands) ids.push_back(c.id);
    EXPECT_EQ(ids, k.commands);
    EXPECT_EQ(below_.replies, (std::vector<int>{k.byte}));
    EXPECT_EQ(Toolkit().pages.size(), 1u);
  }
  Toolkit().heldKeys.clear();
}

}  // namespace

namespace {

// A modeless engine box still open when the program quits (the toolkit closing every page above the
// running one) answers the engine once.
TEST_F(MessageBoxPage, AModelessBoxOpenAtQuitAnswersTheEngine) {
  viewer_.tipo_pendiente = kPending;
  TPDAUIEngineElementPage running(&Toolkit());
  Toolkit().script.push_back([&] { EXPECT_EQ(app_.EngineBox("Text", "Title", 0x1004, 0), 0); });
  Toolkit().script.push_back([&] {
    EXPECT_EQ(viewer_.tipo_pendiente, kPending);
    Toolkit().quit = true;
  });
  Toolkit().RunModal(&running);
  EXPECT_EQ(viewer_.tipo_pendiente, 0);
  EXPECT_EQ(Toolkit().pages.size(), 1u);
  Toolkit().quit = false;
}

}  // namespace
