// The device-transfer dialog through the application's host, with the protocol double and the real
// transfer loop over the headless toolkit: the page shows the operation and follows its messages, its
// cancel reaches the worker and the page stays until the worker ends, failures show the message box,
// the track list and the track-name question are asked with the option page, and the page is gone
// after every operation. The application registers its host once the engine has started.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/pages/comm_dialog_host.h"
#include "app/pages/page_comm_dialog.h"
#include "app/pages/page_input_options_box.h"
#include "app/pages/page_message_box.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/idioma_def_gps.h"
#include "engine/gps/dialogo_comm.h"
#include "engine/gps/thread_comm.h"
#include "engine/tracks/vol_gps.h"
#include "tests/gps/protocolo_doble.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/app/tarvik_start_fixture.h"

namespace {

using quorv_test::Doble;
using quorv_test::Fin;
using quorv_test::HeadlessEngine;
using quorv_test::ProtocoloDoble;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;

std::string Plain(char letter, int n) {
  DString t = TIdiomaDefGPS::Texto(letter, n);
  t.Elimina_Caracter_Todos('&');
  return t.c_str();
}

// Waits on the worker for what the UI thread reports, for at most ten seconds, so that a fault fails
// the test rather than hanging it.
bool WaitFor(std::atomic<bool> const& flag) {
  auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!flag.load()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

class DialogApp : public TestTarvikApp {
 public:
  DialogApp(TarvikLife& life, TPDAUIEngine& t) : TestTarvikApp(life) { toolkit = &t; }
  ~DialogApp() override {
    toolkit = nullptr;
    mainPage = nullptr;
  }
};

// What the dialog page showed at one pass of the loop.
struct Seen {
  bool onStack = false;
  std::string caption, title, status, progress, notice, cancel;
  bool noticeShown = false, cancelEnabled = false;
  int barMax = -1, barValue = -1;
};

// The host over the headless toolkit: each pass records the page, runs the test's next step and moves
// the toolkit's clock one tick, as the toolkit's own loop would.
class HeadlessHost : public TCommDialogHost {
 public:
  HeadlessHost(TTarvikApp* app, HeadlessEngine& t) : TCommDialogHost(app), toolkit_(t) {}
  std::deque<std::function<void()>> passes;
  std::vector<Seen> seen;
  std::function<void(Seen const&)> onPass;

 protected:
  void PumpOnce() override {
    Seen s;
    if (TPageCommDialog* p = Page()) {
      s.onStack = !toolkit_.pages.empty() && toolkit_.pages.back() == p;
      s.caption = p->lblTitle->label.c_str();
      s.title = p->lines[0]->label.c_str();
      s.status = p->lines[1]->label.c_str();
      s.progress = p->lines[3]->label.c_str();
      s.notice = p->lines[5]->label.c_str();
      s.noticeShown = p->lines[5]->visible;
      s.cancel = p->btnCancel->label.c_str();
      s.cancelEnabled = p->btnCancel->enabled;
      auto* bar = static_cast<TPDAUIEngineElementProgressBar*>(p->pgbProgress);
      s.barMax = bar->maximumValue;
      s.barValue = bar->value;
    }
    seen.push_back(s);
    if (onPass) onPass(s);
    if (!passes.empty()) {
      std::function<void()> step = passes.front();
      passes.pop_front();
      step();
    }
    toolkit_.now += 50;
    toolkit_.OnTimerTick();
  }

 private:
  HeadlessEngine& toolkit_;
};

class CommDialogThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_.Settings().screenWidth = 240;
    skin_.Settings().screenHeight = 320;
    skin_.File("pageCommDialog.xml",
               "<page id=\"pageCommDialog\" maximumWidth=\"200\" maximumHeight=\"250\"><label id=\"lblTitle\"/>"
               "<label id=\"lblItem1006\"/><label id=\"lblItem1002\"/><label id=\"lblItem1003\"/>"
               "<progressbar id=\"pgbProgress\"/><label id=\"lblItem1004\"/><label id=\"lblItem1005\"/>"
               "<label id=\"lblItem1094\"/><button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    skin_.File("pageMessageBox.xml",
               "<page id=\"pageMessageBox\" maximumWidth=\"200\" maximumHeight=\"100\"><imagebox id=\"imgIcon\"/>"
               "<label id=\"lblTitle\"/><box id=\"boxBody\"><box id=\"boxImage\"/><box id=\"boxMessage\"/></box>"
               "<label id=\"lblText\"/><label id=\"lblSubText\"/><button id=\"btnYes\" onCommand=\"yes\"/>"
               "<button id=\"btnNo\" onCommand=\"no\"/><button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    skin_.File("pageInputOptionsBox.xml",
               "<page id=\"pageInputOptionsBox\" maximumWidth=\"200\" maximumHeight=\"150\"><imagebox id=\"imgIcon\"/>"
               "<label id=\"lblTitle\"/><label id=\"lblMessage\"/><radiobutton id=\"rbtTemplate\"/>"
               "<box id=\"boxOptions\"/><button id=\"btnOk\" onCommand=\"ok\"/>"
               "<button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    Toolkit().pages.push_back(&below_);
    below_.page = &below_;
    previous_ = Dialogo_Comm_Host();
    Set_Dialogo_Comm_Host(&host_);
    ProtocoloDoble& d = Doble();
    d.connect = Fin::kBien;
    d.operation = Fin::kBien;
    d.track_list.clear();
    d.during = nullptr;
    d.Reset_Calls();
  }
  void TearDown() override {
    Set_Dialogo_Comm_Host(previous_);
    Doble().during = nullptr;
    Doble().track_list.clear();
    Toolkit().pages.clear();
  }
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
  // Answers the next message box, recording its text and type.
  void AnswerBox() {
    Toolkit().script.push_back([this] {
      auto* box = dynamic_cast<TPageMessageBox*>(Toolkit().pages.back());
      ASSERT_NE(box, nullptr);
      boxes_.push_back(box->text.c_str());
      boxTypes_.push_back(box->type);
      box->RaiseCommand("yes", 0, 0, false);
    });
  }
  // Answers the next option page: the option at that position, or cancel for -1.
  void AnswerOptions(int position) {
    Toolkit().script.push_back([this, position] {
      auto* page = dynamic_cast<TPageInputOptionsBox*>(Toolkit().pages.back());
      ASSERT_NE(page, nullptr);
      Asked a;
      a.title = page->lblTitle->label.c_str();
      a.message = page->lblMessage->label.c_str();
      std::vector<TPDAUIEngineElementRadioButton*> options;
      for (TPDAUIEngineElement* c : static_cast<TPDAUIEngineElementBox*>(page->boxOptions)->children) {
        auto* r = dynamic_cast<TPDAUIEngineElementRadioButton*>(c);
        if (r == nullptr) continue;
        options.push_back(r);
        a.options.push_back(r->label.c_str());
        a.checked.push_back(r->checked);
      }
      asked_.push_back(a);
      if (position < 0) {
        page->RaiseCommand("cancel", 0, 0, false);
        return;
      }
      ASSERT_LT(static_cast<size_t>(position), options.size());
      options[static_cast<size_t>(position)]->Select();
      page->RaiseCommand("ok", 0, 0, false);
    });
  }
  // Only the page below is left, and the host shows nothing.
  void ExpectDialogGone() {
    EXPECT_EQ(Toolkit().pages.size(), 1u);
    EXPECT_EQ(host_.Page(), nullptr);
  }

  struct Asked {
    std::string title, message;
    std::vector<std::string> options;
    std::vector<bool> checked;
  };
  quorv_test::FixtureSkin skin_{"comm_dialog_skin"};
  TarvikLife life_;
  DialogApp app_{life_, Toolkit()};
  HeadlessHost host_{&app_, Toolkit()};
  TPDAUIEngineElementPage below_{&Toolkit()};
  TDialogoCommHost* previous_ = nullptr;
  std::vector<std::string> boxes_;
  std::vector<int> boxTypes_;
  std::vector<Asked> asked_;
};

// The page shows the caption, the operation's title and the status the worker posts; the bar follows
// the item count and steps; the notice stays hidden; the page is on top while the transfer runs and
// gone afterwards.
TEST_F(CommDialogThreads, ThePageFollowsTheTransfer) {
  std::atomic<bool> counted{false};
  int second = -1;
  host_.onPass = [&](Seen const& s) {
    // A transfer the loop delivers while this one runs is refused at once, not queued.
    if (second == -1) second = Run_Comm_Operation(nullptr, comm_op::kNothing, nullptr, 0) ? 1 : 0;
    if (s.barMax == 3 && s.status == "Double GPS 1.0") counted = true;
  };
  bool waited = false;
  Doble().during = [&](TEventoGPS*, TCancelFlag) { waited = WaitFor(counted); };
  TBalizas waypoints;
  EXPECT_TRUE(Run_Comm_Operation(nullptr, comm_op::kUploadWaypoints, &waypoints, 0));
  EXPECT_TRUE(waited);
  ASSERT_FALSE(host_.seen.empty());
  Seen const* during = nullptr;
  for (Seen const& s : host_.seen) {
    if (s.barMax == 3) during = &s;
  }
  ASSERT_NE(during, nullptr);
  EXPECT_TRUE(during->onStack);
  EXPECT_EQ(during->caption, Plain('H', 39));
  EXPECT_EQ(during->title, Plain('H', 35));
  EXPECT_EQ(during->status, "Double GPS 1.0");
  EXPECT_EQ(during->barValue, 1);
  EXPECT_FALSE(during->progress.empty());
  EXPECT_FALSE(during->noticeShown);
  EXPECT_EQ(during->cancel, Plain('B', 1));
  EXPECT_TRUE(during->cancelEnabled);
  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(second, 0);
  ExpectDialogGone();
}

// A tap on cancel during the transfer disables the button; the page stays until the worker has ended,
// and the worker's failure then shows its text in the stop box.
TEST_F(CommDialogThreads, CancelDisablesTheButtonAndThePageStaysUntilTheWorkerEnds) {
  std::atomic<bool> working{false};
  std::atomic<bool> stillShown{false};
  bool tapped = false;
  host_.onPass = [&](Seen const& s) {
    if (working && !tapped && host_.Page() != nullptr) {
      tapped = true;
      host_.Page()->btnCancel->PerformClick();
      host_.Page()->btnCancel->ReleasePress();
    } else if (tapped && s.onStack && !s.cancelEnabled) {
      stillShown = true;
    }
  };
  bool sawCancel = false, sawShown = false;
  Doble().during = [&](TEventoGPS*, TCancelFlag cancel) {
    working = true;
    auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Cancel_Set(cancel) && std::chrono::steady_clock::now() < end) std::this_thread::yield();
    sawCancel = Cancel_Set(cancel);
    sawShown = WaitFor(stillShown);
    TErrorPr::Throw_New(false, TIdiomaDefGPS::Texto('M', 8).c_str(), "");
  };
  AnswerBox();
  TBalizas waypoints;
  EXPECT_FALSE(Run_Comm_Operation(nullptr, comm_op::kUploadWaypoints, &waypoints, 0));
  EXPECT_TRUE(sawCancel);
  EXPECT_TRUE(sawShown);
  EXPECT_EQ(boxes_, std::vector<std::string>{TIdiomaDefGPS::Texto('M', 8).c_str()});
  EXPECT_EQ(boxTypes_, std::vector<int>{TPageMessageBox::PageMessageBoxTypeError});
  ExpectDialogGone();
}

// A connection that fails shows the controller's text in the stop box.
TEST_F(CommDialogThreads, AFailureShowsTheControllersTextInTheStopBox) {
  Doble().connect = Fin::kFalla;
  AnswerBox();
  EXPECT_FALSE(Run_Comm_Operation(nullptr, comm_op::kDeleteTracks, nullptr, 0));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("no device here"), std::string::npos) << boxes_[0];
  EXPECT_EQ(boxTypes_[0], TPageMessageBox::PageMessageBoxTypeError);
  ExpectDialogGone();
}

// The device's track list is offered on the option page; the second of three downloads that track; a
// cancelled choice fails with the controller's text.
TEST_F(CommDialogThreads, TheTrackListIsAskedWithTheOptionPage) {
  ProtocoloDoble& d = Doble();
  d.track_list = {{"Monday", 11}, {"Tuesday", 22}, {"Wednesday", 33}};
  AnswerOptions(1);
  TListaVolGPS tracks(4, 4, true);
  EXPECT_TRUE(TCommGPS().Download_Tracks(tracks, false));
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].options, (std::vector<std::string>{"Monday", "Tuesday", "Wednesday"}));
  EXPECT_EQ(asked_[0].checked, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(d.last_chosen_id.load(), 22);
  EXPECT_TRUE(boxes_.empty());
  ExpectDialogGone();

  asked_.clear();
  d.Reset_Calls();
  AnswerOptions(-1);
  AnswerBox();
  TListaVolGPS again(4, 4, true);
  EXPECT_FALSE(TCommGPS().Download_Tracks(again, false));
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(boxes_, std::vector<std::string>{TIdiomaDefGPS::Texto('M', 8).c_str()});
  for (std::string const& call : d.Calls()) {
    EXPECT_EQ(call.find("Download_Tracks"), std::string::npos);
  }
  ExpectDialogGone();
}

// The track-name question: its caption, text and two options with the second set; the first chosen
// names the track "ACTIVE LOG", the second keeps its own name, cancel answers no.
TEST_F(CommDialogThreads, TheTrackNameQuestion) {
  TVolGPS track;
  track.nom = "\\data\\tracks\\flight 1.trk";
  struct Case {
    int position;
    bool answer;
    std::string name;
  };
  for (Case const& k : {Case{0, true, "ACTIVE LOG"}, Case{1, true, "flight 1"}, Case{-1, false, "before"}}) {
    SCOPED_TRACE(k.position);
    asked_.clear();
    AnswerOptions(k.position);
    DString name = "before";
    EXPECT_EQ(Pregunta_Nombre_Track(track, name), k.answer);
    EXPECT_EQ(std::string(name.c_str()), k.name);
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].title, Plain('E', 1));
    EXPECT_EQ(asked_[0].message, Plain('I', 218));
    EXPECT_EQ(asked_[0].options, (std::vector<std::string>{Plain('I', 219), Plain('I', 220)}));
    EXPECT_EQ(asked_[0].checked, (std::vector<bool>{false, true}));
    EXPECT_EQ(Toolkit().pages.size(), 1u);
  }
}

// The application's host is the engine-wide one from the engine's start until the application goes.
class CommDialogRegistration : public quorv_test::TarvikStartFixture {};

TEST_F(CommDialogRegistration, TheApplicationRegistersItsHostWhileTheEngineRuns) {
  bool registered = false;
  quorv_test::TestTarvikFactory::configure = [&](TestTarvikApp& app) {
    app.onMainLoad = [&app, &registered] {
      registered = app.commDialogHost != nullptr && Dialogo_Comm_Host() == app.commDialogHost;
    };
  };
  EXPECT_EQ(Start(u""), 0);
  EXPECT_TRUE(registered);
  EXPECT_EQ(Dialogo_Comm_Host(), nullptr);
}

}  // namespace
