// The engine callbacks that need no running engine, over the headless toolkit: redraw requests by the
// top page's class, the full-CPU switch without a continuous-redraw toolkit, and the user-control
// factory's rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/user_control_factory.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/headless_engine.h"
#include "tests/support/app/tarvik_app_double.h"

namespace {

using quorv_test::HeadlessEngine;
using quorv_test::TarvikLife;
using quorv_test::TestTarvikApp;

using HeadlessApp = quorv_test::HeadlessTarvikApp;

class EngineCallbacks : public ::testing::Test {
 protected:
  TarvikLife life_;
  quorv_test::FixtureSkin skin_{"callbacks_skin"};
  HeadlessEngine& Toolkit() { return static_cast<HeadlessEngine&>(skin_.Engine()); }
};

// A redraw request redraws only while a page of the map's classes is on top, with the request's flag;
// an empty stack is no page of theirs.
TEST_F(EngineCallbacks, RedrawRequestsFollowTheTopPage) {
  HeadlessApp app(life_, Toolkit());
  TPageMain main(&app);
  TPDAUIEngineElementPage other(&Toolkit());
  struct Case {
    char const* name;
    std::vector<TPDAUIEngineElementPage*> stack;
    bool now;
    std::vector<int> invalidations;
  };
  std::vector<Case> const cases = {
      {"main on top, now", {&other, &main}, true, {1}},
      {"main on top, later", {&main}, false, {0}},
      {"another page on top", {&main, &other}, true, {}},
      {"no page", {}, true, {}},
  };
  for (Case const& k : cases) {
    SCOPED_TRACE(k.name);
    Toolkit().invalidations.clear();
    Toolkit().pages = k.stack;
    TTarvikApp::CallbackInvalidate(&app, k.now);
    EXPECT_EQ(Toolkit().invalidations, k.invalidations);
  }
  Toolkit().pages.clear();
}

// Without a toolkit that redraws continuously the main page's timer runs fast while on and slow while
// off; without a main page the switch does nothing.
TEST_F(EngineCallbacks, FullCpuModeSetsTheMainPageTimer) {
  HeadlessApp app(life_, Toolkit());
  TTarvikApp::CallbackCPU100mode(&app, true);
  EXPECT_FALSE(TPageMain::fullCpuMode);
  TPageMain main(&app);
  main.page = &main;
  app.mainPage = &main;
  TTarvikApp::CallbackCPU100mode(&app, true);
  EXPECT_TRUE(TPageMain::fullCpuMode);
  EXPECT_EQ(main.timerInterval, TPageMain::kFullCpuTimerMs);
  TTarvikApp::CallbackCPU100mode(&app, false);
  EXPECT_FALSE(TPageMain::fullCpuMode);
  EXPECT_EQ(main.timerInterval, TPageMain::kIdleTimerMs);
  main.StopTimer();
}

// The fifteen tags in their order; a tag whose class is not built, an unknown tag and the bare prefix
// make no element, and a page that holds such controls still builds.
TEST_F(EngineCallbacks, TheUserControlFactoryKnowsItsTagsInOrder) {
  char const* const tags[] = {"usercontrol/usercontrolMapScale",       "usercontrol/usercontrolMaxVelocity",
                              "usercontrol/usercontrolMapInfoNext",    "usercontrol/usercontrolCompass",
                              "usercontrol/usercontrolMapInfoCurrent", "usercontrol/usercontrolPolivalentDataItem",
                              "usercontrol/usercontrolSatellites",     "usercontrol/usercontrolBattery",
                              "usercontrol/usercontrolDistNextRadar",  "usercontrol/usercontrolVelocity",
                              "usercontrol/usercontrolVelocityBig",    "usercontrol/usercontrolMapStatus",
                              "usercontrol/usercontrolMapScaleOrStatus", "usercontrol/usercontrolGraph",
                              "usercontrol/usercontrolLanes"};
  size_t count = 0;
  TUserControlRow const* rows = UserControlRows(count);
  ASSERT_EQ(count, sizeof(tags) / sizeof(tags[0]));
  HeadlessApp app(life_, Toolkit());
  for (size_t i = 0; i < count; ++i) {
    SCOPED_TRACE(tags[i]);
    EXPECT_STREQ(rows[i].tag, tags[i]);
    TPDAUIEngineElement* made = TTarvikApp::HookCreateUserControl(&app, tags[i]);
    EXPECT_EQ(made != nullptr, rows[i].make != nullptr);
    delete made;
  }
  for (char const* tag : {"usercontrol/unknown", "usercontrol", "usercontrol/usercontrolmapscale", ""}) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(TTarvikApp::HookCreateUserControl(&app, tag), nullptr);
  }
  EXPECT_EQ(TTarvikApp::HookCreateUserControl(&app, nullptr), nullptr);

  Toolkit().userData = &app;
  Toolkit().CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
  // A control the program makes brings its own file; an unknown one is passed over.
  skin_.File("usercontrolLanes.xml", "<usercontrol/>");
  skin_.File("pageHolder.xml",
             "<page id=\"pageHolder\"><label id=\"before\"/><usercontrol type=\"unknown\"/>"
             "<usercontrol type=\"usercontrolLanes\"/><label id=\"after\"/></page>");
  TPDAUIEngineElementPage page(&Toolkit());
  page.Load(&Toolkit(), &page, 0, "pageHolder");
  EXPECT_TRUE(Toolkit().errors.empty());
  EXPECT_NE(page.FindElement("before", false), nullptr);
  EXPECT_NE(page.FindElement("after", false), nullptr);
  Toolkit().CreateUserControlHook = nullptr;
}

}  // namespace
