// The loading page and the picture page over the headless toolkit: what the page shows from the
// monitor's state, cancel, closing by itself, the slow-process requests' modes and the photo request's
// choice between the main page's photo box and the picture page. The threads suite runs a real slow
// process on the engine's worker behind a modal loading page.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/pages/page_image_viewer.h"
#include "app/pages/page_loading.h"
#include "app/pages/page_message_box.h"
#include "app/shell/page_main.h"
#include "app/shell/page_splash.h"
#include "app/shell/tarvik_app.h"
#include "engine/base/monitor_proc.h"
#include "engine/base/string_nom_fitx.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"

namespace {

using quorv_test::HeadlessEngine;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;

using PagesApp = quorv_test::HeadlessTarvikApp;

void Translate(void*, DString& text, int) {
  if (std::string(text.c_str()) == "{E126}") text = "Picture";
}

class DialogPages : public ::testing::Test {
 protected:
  void SetUp() override {
    skin_.Settings().screenWidth = 240;
    skin_.Settings().screenHeight = 320;
    skin_.Settings().applicationName = "Program";
    Toolkit().TranslateTextHook = &Translate;
    skin_.File("pageLoading.xml",
               "<page id=\"pageLoading\" maximumWidth=\"200\" maximumHeight=\"150\"><label id=\"lblTitle\"/>"
               "<label id=\"lblMessage\"/><label id=\"lblMessageVariable\"/>"
               "<progressbar id=\"pgbProgressBar\"/><imageanimatedbox id=\"imageAnimatedBox\"/>"
               "<button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    skin_.File("pageImageViewer.xml",
               "<page id=\"pageImageViewer\"><label id=\"lblTitle\"/><imagebox id=\"imgImage\"/></page>");
    skin_.File("pageMessageBox.xml",
               "<page id=\"pageMessageBox\" maximumWidth=\"200\" maximumHeight=\"100\"><imagebox id=\"imgIcon\"/>"
               "<label id=\"lblTitle\"/><box id=\"boxBody\"/><box id=\"boxMessage\"/><box id=\"boxImage\"/>"
               "<label id=\"lblText\"/><label id=\"lblSubText\"/><button id=\"btnYes\" onCommand=\"yes\"/>"
               "<button id=\"btnNo\" onCommand=\"no\"/><button id=\"btnCancel\" onCommand=\"cancel\"/></page>");
    skin_.File("pageMain.xml", "<page id=\"pageMain\"><box id=\"boxMainFotoView\" visible=\"false\"/></page>");
  }
  void TearDown() override {
    while (!Toolkit().pages.empty()) {
      TPDAUIEngineElementPage* top = Toolkit().pages.back();
      Toolkit().pages.pop_back();
      if (!top->modal && top != app_.mainPage) delete top;
    }
  }
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
  void Tick(int ms) {
    for (int t = 0; t < ms; t += 50) {
      Toolkit().now += 50;
      Toolkit().OnTimerTick();
    }
  }
  TPageLoading* Push(TMonitorProc* monitor, char const* title, char const* message, bool closeWhenFinished) {
    auto* page = new TPageLoading(&app_, closeWhenFinished, false);
    page->monitor = monitor;
    page->title = title;
    page->message = message;
    Toolkit().ShowPage(page, nullptr);
    return page;
  }
  static TPDAUIEngineElementProgressBar& Bar(TPageLoading& p) {
    return static_cast<TPDAUIEngineElementProgressBar&>(*p.pgbProgressBar);
  }

  quorv_test::FixtureSkin skin_{"dialog_pages_skin"};
  TarvikLife life_;
  PagesApp app_{life_, Toolkit()};
};

// What the page shows from the monitor's steps: the animation while busy without a count, the bar
// with the truncated percentage (at most its maximum) while counting, nothing otherwise.
TEST_F(DialogPages, TheLoadingPageShowsTheMonitorsState) {
  struct Case {
    char const* name;
    bool withMonitor;
    int steps, total;
    bool animation, bar, cancel;
    int value;
  };
  Case const cases[] = {
      {"busy", true, -2, 10, true, false, true, 0},
      {"nothing to show", true, -1, 10, false, false, false, 0},
      {"37.9 %", true, 379, 1000, false, true, true, 37},
      {"120 %", true, 1200, 1000, false, true, true, 100},
      {"no monitor", false, 0, 0, false, false, false, 0},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    TMonitorProc monitor;
    monitor.total = k.total;
    monitor.npasos = k.steps;
    monitor.Set_Texto_Proceso("Reading");
    TPageLoading* page = Push(k.withMonitor ? &monitor : nullptr, "Maps", "Please wait", false);
    EXPECT_EQ(page->imageAnimatedBox->visible, k.animation);
    EXPECT_EQ(page->pgbProgressBar->visible, k.bar);
    EXPECT_EQ(page->btnCancel->visible, k.cancel);
    if (k.bar) {
      EXPECT_EQ(Bar(*page).value, k.value);
    }
    EXPECT_STREQ(page->lblMessageVariable->label.c_str(), k.withMonitor ? "Reading" : "");
    EXPECT_STREQ(page->lblTitle->label.c_str(), "Maps");
    EXPECT_TRUE(page->lblMessage->visible);
    // Finished, yet a page that is not to close by itself stays.
    monitor.finalizado = 1;
    Tick(2000);
    EXPECT_EQ(Toolkit().pages.size(), 1u);
    page->Close(0);
    Tick(50);
  }
}

// Without a title the toolkit's caption; an empty message hides its label; the texts are the page's
// own copies.
TEST_F(DialogPages, TheLoadingPageKeepsItsOwnTexts) {
  TMonitorProc monitor;
  std::string title = "Maps";
  TPageLoading* page = Push(&monitor, "", "", false);
  EXPECT_STREQ(page->lblTitle->label.c_str(), "Program");
  EXPECT_FALSE(page->lblMessage->visible);
  page->title = title.c_str();
  title = "changed";
  Tick(1100);
  EXPECT_STREQ(page->lblTitle->label.c_str(), "Maps");
}

// Cancel reaches the monitor and hides the button for good while the percentage goes on; the page
// itself stays until the process ends, and then a page that is to close by itself does.
TEST_F(DialogPages, CancelStopsTheProcessAndTheFinishedProcessClosesThePage) {
  TMonitorProc monitor;
  monitor.total = 100;
  monitor.npasos = 10;
  TPageLoading* page = Push(&monitor, "Maps", "", true);
  ASSERT_TRUE(page->btnCancel->visible);
  page->RaiseCommand("cancel", 0, 0, false);
  EXPECT_TRUE(monitor.HayStop());
  EXPECT_TRUE(page->cancelled);
  monitor.npasos = 50;
  Tick(1100);
  EXPECT_EQ(Bar(*page).value, 50);
  EXPECT_FALSE(page->btnCancel->visible);
  monitor.npasos = -2;
  Tick(1100);
  EXPECT_FALSE(page->btnCancel->visible);
  EXPECT_EQ(Toolkit().pages.size(), 1u);
  monitor.finalizado = 1;
  Tick(1050);
  EXPECT_TRUE(Toolkit().pages.empty());
}

// The requests after the first act on the process's own page, even under a box the engine pushed
// meanwhile: refresh reads the monitor, close takes the loading page away and leaves the box.
TEST_F(DialogPages, LaterRequestsActOnTheProcesssOwnPage) {
  TMonitorProc monitor;
  monitor.total = 100;
  monitor.npasos = 20;
  bool cancel = false;
  TPDAUIEngineElementPage below(&Toolkit());
  below.page = &below;
  Toolkit().pages.push_back(&below);
  EXPECT_EQ(app_.ShowSlowProcess(monitor, "Maps", "Reading", cancel, 1, false), 0);
  ASSERT_EQ(Toolkit().pages.size(), 2u);
  auto* page = dynamic_cast<TPageLoading*>(Toolkit().pages.back());
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->lblMessage->label.c_str(), "Reading");
  auto* box = new TPageMessageBox(&app_, 0);
  Toolkit().ShowPage(box, nullptr);
  monitor.npasos = 60;
  EXPECT_EQ(app_.ShowSlowProcess(monitor, "Maps", "Reading", cancel, 2, false), 0);
  EXPECT_EQ(Bar(*page).value, 60);
  EXPECT_FALSE(box->closed);
  EXPECT_EQ(app_.ShowSlowProcess(monitor, "Maps", "Reading", cancel, 3, false), 0);
  ASSERT_EQ(Toolkit().pages.size(), 2u);
  EXPECT_EQ(Toolkit().pages.back(), box);
  EXPECT_FALSE(box->closed);
  EXPECT_EQ(Toolkit().pages.front(), &below);
  // No loading page left: later requests change nothing.
  EXPECT_EQ(app_.ShowSlowProcess(monitor, "Maps", "Reading", cancel, 3, false), 0);
  EXPECT_EQ(Toolkit().pages.size(), 2u);
  Toolkit().pages.pop_back();
  delete box;
  Toolkit().pages.clear();
}

// Pictures that fit 64 x 63 go to the main page's photo box, larger ones and unreadable ones open the
// picture page; another mode closes a picture page on top and hides the box.
TEST_F(DialogPages, ThePictureSizeChoosesWhereItShows) {
  TPageMain main(&app_);
  app_.mainPage = &main;
  Toolkit().ShowPage(&main, nullptr);
  TPDAUIEngineElement* photoBox = main.FindElement("boxMainFotoView", true);
  struct Case {
    char const* name;
    int width, height;
    bool viewer;
  };
  Case const cases[] = {
      {"64 x 63", 64, 63, false}, {"65 x 10", 65, 10, true}, {"10 x 64", 10, 64, true},
      {"unreadable", 0, 0, true},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    std::string path = ::testing::TempDir() + "/photo_" + std::to_string(k.width) + "x" + std::to_string(k.height) + ".bmp";
    if (k.width > 0) {
      // A BMP header of the size is what the rule reads.
      std::ofstream f(path, std::ios::binary);
      auto le32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF)); };
      auto le16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF)); };
      uint32_t const row = ((static_cast<uint32_t>(k.width) * 3 + 3) / 4) * 4;
      f << "BM";
      le32(54 + row * k.height); le32(0); le32(54);
      le32(40); le32(k.width); le32(k.height); le16(1); le16(24); le32(0); le32(row * k.height);
      le32(2835); le32(2835); le32(0); le32(0);
      f << std::string(row * k.height, '\0');
    } else {
      path += ".missing";
    }
    TStringNomFitx file(DString(path.c_str()));
    app_.ShowPhoto(file, "", 1);
    auto* viewer = dynamic_cast<TPageImageViewer*>(Toolkit().pages.back());
    EXPECT_EQ(viewer != nullptr, k.viewer);
    EXPECT_EQ(photoBox->visible, !k.viewer);
    if (viewer != nullptr) {
      EXPECT_STREQ(viewer->lblTitle->label.c_str(), "Picture");
    }
    app_.ShowPhoto(file, "", 0);
    EXPECT_EQ(Toolkit().pages.back(), &main);
    EXPECT_FALSE(photoBox->visible);
  }
  TStringNomFitx file(DString("x.bmp"));
  Toolkit().ShowPage(new TPageImageViewer(&app_, file, "Title"), nullptr);
  EXPECT_STREQ(dynamic_cast<TPageImageViewer*>(Toolkit().pages.back())->lblTitle->label.c_str(), "Title");
  Toolkit().pages.back()->RaiseCommand("cancel", 0, 0, false);
  Tick(50);
  EXPECT_EQ(Toolkit().pages.back(), &main);
  Toolkit().pages.clear();
  app_.mainPage = nullptr;
}

// A real slow process on the engine's worker: the modal page shows its percentage, cancel reaches the
// worker's monitor, and the page closes itself once the worker has ended.
class DialogPagesThreads : public DialogPages {};

struct Worker {
  std::mutex m;
  std::condition_variable cv;
  bool reported = false;
  bool stopped = false;
  TMonitorProc* monitor = nullptr;
};

bool SlowWork(void* data, DString& /*error*/, TMonitorProc* monitor) {
  auto& w = *static_cast<Worker*>(data);
  monitor->total = 1000;
  monitor->npasos = 379;
  monitor->Set_Texto_Proceso("Indexing");
  {
    std::unique_lock<std::mutex> lock(w.m);
    w.monitor = monitor;
    w.reported = true;
    w.cv.notify_all();
    w.cv.wait(lock, [&] { return monitor->HayStop(); });
    w.stopped = true;
  }
  return false;
}

TEST_F(DialogPagesThreads, ASlowProcessRunsBehindAModalPage) {
  Worker w;
  int shown = -1;
  bool cancelVisibleAfter = true;
  Toolkit().idlePasses = 1 << 30;
  Toolkit().script.push_back([&] {
    {
      std::unique_lock<std::mutex> lock(w.m);
      w.cv.wait(lock, [&] { return w.reported; });
    }
    auto* page = dynamic_cast<TPageLoading*>(Toolkit().pages.back());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->monitor, w.monitor);
    page->Refresh();
    shown = Bar(*page).value;
    page->RaiseCommand("cancel", 0, 0, false);
    cancelVisibleAfter = page->btnCancel->visible;
    { std::lock_guard<std::mutex> lock(w.m); }
    w.cv.notify_all();
  });
  SetCallbackProcesosLentos(&TTarvikApp::CallbackProcesosLentos, &app_);
  DString error;
  bool const ok = Ejecuta_Proceso_Lento(&SlowWork, &w, error, "Maps", "Reading", true, nullptr, false, false, nullptr);
  SetCallbackProcesosLentos(nullptr, nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(shown, 37);
  EXPECT_FALSE(cancelVisibleAfter);
  EXPECT_TRUE(w.stopped);
  EXPECT_FALSE(Toolkit().loopGaveUp);
  EXPECT_TRUE(Toolkit().pages.empty());
}

// During the start a slow process's text goes to the splash page's status line, and the request
// returns only once the process has finished.
TEST_F(DialogPagesThreads, DuringTheStartTheSplashShowsTheProcess) {
  TPageSplash splash(&app_);
  splash.id = "pageSplash";
  splash.page = &splash;
  auto* status = new TPDAUIEngineElementLabel();
  splash.AddChild(status, nullptr, nullptr);
  splash.statusLabel = status;
  Toolkit().pages.push_back(&splash);
  std::atomic<bool> done{false};
  SetCallbackProcesosLentos(&TTarvikApp::CallbackProcesosLentos, &app_);
  DString error;
  bool const ok = Ejecuta_Proceso_Lento(
      [](void* d, DString&, TMonitorProc*) {
        static_cast<std::atomic<bool>*>(d)->store(true);
        return true;
      },
      &done, error, "Starting", "", true, nullptr, false, false, nullptr);
  SetCallbackProcesosLentos(nullptr, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(done.load());
  EXPECT_STREQ(status->label.c_str(), "Starting");
  EXPECT_EQ(Toolkit().pages.size(), 1u);
  Toolkit().pages.clear();
}

}  // namespace
