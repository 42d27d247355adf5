// What the shipped message box and loading pages leave on the screen of the toolkit's own window
// binding (SDL's offscreen driver), over the fixture skin's bitmap font so that the picture is the same
// on every machine: a yes/no box, a yes/no/cancel box and a loading page with its bar.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/pages/page_loading.h"
#include "app/pages/page_message_box.h"
#include "app/uiengine/pdaui_engine_wince.h"
#include "engine/base/monitor_proc.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/tarvik_app_double.h"
#include "tests/support/test_env.h"

namespace {

class Pantalla : public TPDAUIEngineWinCE {
 public:
  Pantalla() : TPDAUIEngineWinCE(nullptr, nullptr, "dialogs", 1, 0, 1.0, 240, 320, 0, 0, 0, "") {}
  void ShowErrorMessage(char const* text, char const* caption) override {
    std::fprintf(stderr, "%s | %s\n", caption, text);
    std::fflush(stderr);
  }
};

using ScreenApp = quorv_test::HeadlessTarvikApp;

std::string Shipped(char const* page) {
  std::ifstream f(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins/palvetro.qskin/" + page + ".xml");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class DialogsOnScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Screen().window, nullptr);
    for (char const* page : {"pageMessageBox", "pageLoading"}) skin_.File(std::string(page) + ".xml", Shipped(page));
    skin_.File("pageBelow.xml", "<page background=\"#20262E\"><box background=\"#46709C\" flex=\"1\"/></page>");
    skin_.Image("commonQuestion", 32, 32, {{TRectIG(4, 4, 28, 28), TColorIG(60, 125, 200)}});
    below_.Create(&Screen(), &below_, nullptr, nullptr, nullptr);
    Screen().ShowPage(&below_, nullptr);
  }
  void TearDown() override {
    while (Screen().pages.size() > 1) Screen().ClosePage(Screen().pages.back(), true);
    Screen().ClosePage(&below_, false);
  }
  Pantalla& Screen() { return static_cast<Pantalla&>(skin_.Engine()); }
  int OffGolden(char const* file) {
    TDibIG dib;
    if (!Screen().dc.SavePaintDBuffer(dib, true)) return -1;
    return quorv_test::AgainstGolden(quorv_test::Pixels(dib), 240, 320, file);
  }

  // A plain page the dialogs are drawn over.
  class Below : public TPDAUIEngineElementPage {
   public:
    bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
                TFicheroZKV* stream) override {
      if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
      Load(e, this, 0, "pageBelow");
      return true;
    }
  };

  quorv_test::FixtureSkin skin_{"dialogs_on_screen", std::make_unique<Pantalla>(), true};
  quorv_test::TarvikLife life_;
  ScreenApp app_{life_, Screen()};
  Below below_;
};

TEST_F(DialogsOnScreen, MessageBoxesAreTheGoldenImages) {
  struct Case {
    int type;
    char const* golden;
  };
  Case const cases[] = {{3, "message_box_yes_no.png"}, {4, "message_box_yes_no_cancel.png"}};
  for (Case const& k : cases) {
    SCOPED_TRACE(k.golden);
    auto* box = new TPageMessageBox(&app_, 0);
    box->type = k.type;
    box->title = "Question";
    box->text = "Save the changes?";
    Screen().ShowPage(box, nullptr);
    EXPECT_EQ(OffGolden(k.golden), 0);
    Screen().ClosePage(box, true);
  }
}

TEST_F(DialogsOnScreen, ALoadingPageWithItsBarIsTheGoldenImage) {
  TMonitorProc monitor;
  monitor.total = 100;
  monitor.npasos = 40;
  monitor.Set_Texto_Proceso("Reading maps");
  auto* page = new TPageLoading(&app_, false, false);
  page->monitor = &monitor;
  page->title = "Maps";
  page->message = "Please wait";
  Screen().ShowPage(page, nullptr);
  EXPECT_EQ(OffGolden("loading_page_bar.png"), 0);
  Screen().ClosePage(page, true);
}

}  // namespace
