/*
 * Loads a small skin written to a temporary folder and checks that a combo box created under it
 * gets the skin's two arrow pictures, then checks what the element factory makes for two tags. The
 * folder, its XML and its bitmaps are written before LoadSkin runs, and the combo box is created
 * after it, because the arrows are resolved at creation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/elements/pdaui_engine_element_combo_box.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

using quorv_test::NewTempSubdir;
using quorv_test::Nombre;
using quorv_test::WriteFileBytes;
using widget_test::WidgetScene;

namespace {

// Writes a one-colour bitmap file. A failed ASSERT here returns from this helper but not from the
// test that called it, which would then fail later, on loading.
void Solid(std::string const& path, int w, int h, TColorIG c) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(w, -h, 24));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, c, -1);
  }
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP(Nombre(path).c_str(), error)) << error.c_str();
}

}  // namespace

// The two drop-down arrows of a loaded skin, 12 x 8 in two colours; the skin keeps one pair for every
// theme, so a night form lying beside them is never asked for.
TEST(ComboBoxSkin, ArrowsOfTheSkinInEveryTheme) {
  std::string const dir = NewTempSubdir("combo_skin");
  std::string const skin = dir + "/combos";
  std::filesystem::create_directories(skin);
  for (int themeMode : {0, 1}) {
    WidgetScene s;
    // The version is taken from the engine, so the skin stays loadable when the required number
    // changes.
    std::string const version = std::to_string(s.engine.skinSettings.requiredVersion);
    WriteFileBytes(skin + "/skin.xml",
                   "<skin version=\"" + version + "\">\n<bitmapExtension value=\"bmp\"/>\n</skin>\n");
    Solid(skin + "/commonComboDropDown.bmp", 12, 8, TColorIG(0, 0, 255));
    Solid(skin + "/commonComboDropDownPressed.bmp", 12, 8, TColorIG(0, 255, 0));
    // Red appears in no expectation, so picking this file in either mode fails the colour checks.
    Solid(skin + "/commonComboDropDownNight.bmp", 12, 8, TColorIG(255, 0, 0));
    // The engine gets the parent folder, and the skin's name is the subfolder "combos" inside it.
    s.engine.skinsFolder = Nombre(dir).c_str();
    DString name = "combos";
    DString error;
    ASSERT_TRUE(s.engine.LoadSkin(name, themeMode, error)) << error.c_str();
    TPDAUIEngineElementComboBox c;
    s.FromXml(c, "<combobox/>");
    ASSERT_NE(c.arrowImage, nullptr) << themeMode;
    ASSERT_NE(c.arrowImagePressed, nullptr) << themeMode;
    EXPECT_EQ(c.arrowImage->Width(), 12);
    EXPECT_EQ(c.arrowImage->AHeight(), 8);
    EXPECT_EQ(c.arrowImage->GetPixel(0, 0).Col16bits_565(), TColorIG(0, 0, 255).Col16bits_565()) << themeMode;
    // The opposite corner is read here, (11, 7) in a 12 x 8 picture, so between them the two
    // checks cover the first and the last pixel.
    EXPECT_EQ(c.arrowImagePressed->GetPixel(11, 7).Col16bits_565(), TColorIG(0, 255, 0).Col16bits_565());
  }
}

// The factory's rows of the two tags.
TEST(ComboBoxSkin, FactoryMakesComboBoxesAndIFrames) {
  WidgetScene s;
  for (char const* tag : {"combobox", "iframe"}) {
    // CreateElement hands over a bare pointer that the test has to delete.
    TPDAUIEngineElement* e = s.engine.CreateElement(tag);
    ASSERT_NE(e, nullptr) << tag;
    EXPECT_STREQ(e->tag.c_str(), tag);
    delete e;
  }
  TPDAUIEngineElement* c = s.engine.CreateElement("combobox");
  EXPECT_NE(dynamic_cast<TPDAUIEngineElementComboBox*>(c), nullptr);
  delete c;
}
