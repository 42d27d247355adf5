// Pages on the toolkit's own window binding (SDL's offscreen driver): a page that cannot be found ends
// the program, and what a page with an inset page over it leaves in the back buffer is the golden image.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/support/app/fixture_skin.h"
#include "tests/support/app/golden.h"
#include "tests/support/app/pages_on_screen.h"
#include "tests/support/test_env.h"

namespace {

using Pantalla = quorv_test::ScreenBinding;

// A page of the skin, built by name.
class SkinPage : public TPDAUIEngineElementPage {
 public:
  explicit SkinPage(char const* skinPage) : name(skinPage) {}
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override {
    if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
    Load(e, this, 0, name.c_str());
    return true;
  }
  std::string name;
};

TEST(PageOnScreenDeathTest, AMissingPageEndsTheProgramNamingTheFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        quorv_test::FixtureSkin skin("page_missing_on_screen", std::make_unique<Pantalla>("pages"), true);
        SkinPage page("pageX");
        page.Create(&skin.Engine(), &page, nullptr, nullptr, nullptr);
        // Never reached: the page ends the program first.
        std::exit(0);
      },
      ::testing::ExitedWithCode(255), "Open page \\| Error loading pageX\\.xml: .+");
}

// A page that names its maxima is centred over the page below, which stays drawn around it; the
// labels draw in the skin's bitmap font, so the picture is the same on every machine.
TEST(PageOnScreen, AnInsetPageOverAPageIsTheGoldenImage) {
  quorv_test::FixtureSkin skin("page_inset_on_screen", std::make_unique<Pantalla>("pages"), true);
  skin.File("pageBelow.xml",
            "<page background=\"#20262E\" foreground=\"#F2F2F2\">"
            "<label label=\"The page below\" fontSize=\"16\" minimumHeight=\"40\"/>"
            "<box background=\"#46709C\" minimumHeight=\"60\"/>"
            "</page>");
  skin.File("pageInset.xml",
            "<page maximumWidth=\"160\" maximumHeight=\"100\" background=\"#F2F2F2\" foreground=\"#101418\">"
            "<label label=\"Inset page\" fontSize=\"16\" fontBold=\"true\" minimumHeight=\"30\"/>"
            "<box background=\"#C0392B\" minimumHeight=\"20\"/>"
            "</page>");
  auto& engine = static_cast<Pantalla&>(skin.Engine());
  ASSERT_NE(engine.window, nullptr);
  SkinPage below("pageBelow");
  SkinPage inset("pageInset");
  engine.ShowPage(&below, nullptr);
  engine.ShowPage(&inset, nullptr);
  ASSERT_FALSE(inset.coversScreen);
  std::string const shot = quorv_test::TempDir() + "/page_inset_on_screen.bmp";
  ASSERT_TRUE(engine.SaveScreenshot(shot.c_str()));
  TDibIG dib;
  ASSERT_TRUE(engine.dc.SavePaintDBuffer(dib, true));
  ASSERT_EQ(dib.Width(), 240);
  ASSERT_EQ(std::abs(dib.Height()), 320);
  EXPECT_EQ(quorv_test::AgainstGolden(quorv_test::Pixels(dib), 240, 320, "page_inset_over_page.png"), 0);
  engine.ClosePage(&inset, false);
  engine.ClosePage(&below, false);
}

}  // namespace
