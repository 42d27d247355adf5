// A user control that cannot be built ends the program on the toolkit's own window binding (SDL's
// offscreen driver): the error box, then the process ends at once with exit code -1.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/controls/user_control_dist_next_radar.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/pages_on_screen.h"

namespace {

TEST(UserControlEndDeathTest, AControlThatCannotBeBuiltEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    char const* name;
    char const* file;  // none: no control file in either form
    char const* box;   // the error stream's line, as a pattern
  };
  Case const cases[] = {
      {"no file", nullptr, "Open userControl \\| Error loading usercontrolDistNextRadar\\.xml: "},
      {"not a description", "no control here",
       "Open userControl \\| Error loading usercontrolDistNextRadar\\.xml: the text is not a control description"},
      {"a part missing", "<usercontrol><label id=\"lblTitle\"/></usercontrol>",
       "Tarvik \\| Element 'pgbProgressbar' not found in xml\\."},
      {"a part of the wrong kind", "<usercontrol><label id=\"lblTitle\"/><label id=\"pgbProgressbar\"/></usercontrol>",
       "Open userControl \\| Element 'pgbProgressbar' is not a progress bar\\."},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          quorv_test::FixtureSkin skin(std::string("control_end_") + std::to_string(&c - cases),
                                       std::make_unique<quorv_test::ScreenBinding>("controls"), false);
          if (c.file != nullptr) skin.File("usercontrolDistNextRadar.xml", c.file);
          TPDAUIEngineElementPage page(&skin.Engine());
          page.Create(&skin.Engine(), &page, nullptr, nullptr, nullptr);
          TUserControlDistNextRadar control(nullptr);
          control.Create(&skin.Engine(), &page, &page, nullptr, nullptr);
          // Never reached: the control ends the program first.
          std::exit(0);
        },
        ::testing::ExitedWithCode(255), c.box);
  }
}

}  // namespace
