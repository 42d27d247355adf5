// What the shipped message box and loading pages leave on the screen of the toolkit's own window
// binding (SDL's offscreen driver), over the fixture skin's bitmap font so that the picture is the same
// on every machine: a yes/no box, a yes/no/cancel box and a loading page with its bar.

#include <gtest/gtest.h>

#include "app/pages/page_loading.h"
#include "app/pages/page_message_box.h"
#include "engine/base/monitor_proc.h"
#include "tests/support/app/pages_on_screen.h"

namespace {

class DialogsOnScreen : public quorv_test::PagesOnScreen {
 protected:
  DialogsOnScreen() : PagesOnScreen("dialogs_on_screen", {"pageMessageBox", "pageLoading"}, 32) {}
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
