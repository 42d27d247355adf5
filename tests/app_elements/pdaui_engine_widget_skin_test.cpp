#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_button.h"
#include "app/elements/pdaui_engine_element_check_box.h"
#include "tests/app_elements/widget_scene.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

using quorv_test::NewTempSubdir;
using quorv_test::Nombre;
using quorv_test::WriteFileBytes;
using widget_test::WidgetScene;

namespace {

uint16_t C(int r, int g, int b) { return TColorIG(r, g, b).Col16bits_565(); }

// A 24-bit BMP of the skin: the left half in one colour, the right half in the other.
void TwoColours(std::string const& path, int w, int h, TColorIG a, TColorIG b) {
  TDibIG dib;
  ASSERT_TRUE(dib.Crea(w, -h, 24));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) dib.SetPixel(x, y, x < w / 2 ? a : b, -1);
  }
  DString error;
  ASSERT_TRUE(dib.SaveFile_BMP(Nombre(path).c_str(), error)) << error.c_str();
}

// A skin of the widgets' pictures and sounds: 24 x 24 box and check pictures (with off-road check and
// focus pictures), a strip of three 8 x 8 key pictures in red, green and blue, and the two sounds.
class WidgetSkin {
 public:
  WidgetSkin() : dir_(NewTempSubdir("widget_skin")) {
    std::string const skin = dir_ + "/widgets";
    std::filesystem::create_directories(skin);
    std::string const version = std::to_string(scene.engine.skinSettings.requiredVersion);
    WriteFileBytes(skin + "/skin.xml", "<skin version=\"" + version + "\">\n<bitmapExtension value=\"bmp\"/>\n" +
                                           "<soundButton value=\"press\"/>\n<soundClick value=\"tap,tapNight\"/>\n</skin>\n");
    TwoColours(skin + "/commonCheckBox.bmp", 24, 24, TColorIG(0, 255, 0), TColorIG(0, 128, 0));
    TwoColours(skin + "/commonCheckBoxFocus.bmp", 24, 24, TColorIG(255, 0, 0), TColorIG(128, 0, 0));
    TwoColours(skin + "/commonCheckBoxFocusOffRoad.bmp", 24, 24, TColorIG(255, 255, 0), TColorIG(128, 128, 0));
    TwoColours(skin + "/commonCheck.bmp", 24, 24, TColorIG(0, 0, 255), TColorIG(0, 0, 128));
    TwoColours(skin + "/commonCheckOffRoad.bmp", 24, 24, TColorIG(0, 255, 255), TColorIG(0, 128, 128));
    TDibIG strip;
    EXPECT_TRUE(strip.Crea(24, -8, 24));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 24; ++x) strip.SetPixel(x, y, TColorIG(x < 8 ? 255 : 0, x >= 8 && x < 16 ? 255 : 0, x >= 16 ? 255 : 0), -1);
    }
    DString error;
    EXPECT_TRUE(strip.SaveFile_BMP(Nombre(skin + "/keys.bmp").c_str(), error)) << error.c_str();
    scene.engine.skinsFolder = Nombre(dir_).c_str();
  }
  bool Load(int themeMode) {
    DString name = "widgets";
    DString error;
    bool const ok = scene.engine.LoadSkin(name, themeMode, error);
    EXPECT_TRUE(ok) << error.c_str();
    scene.engine.soundEnabled = true;
    return ok;
  }

  WidgetScene scene;

 private:
  std::string dir_;
};

}  // namespace

// A check box and a button of a loaded skin find their pictures and sounds through the skin settings,
// the off-road pictures first in an off-road theme.
TEST(WidgetSkin, PicturesAndSoundsOfTheSkin) {
  struct Case {
    int themeMode;
    uint16_t check, focus;
    char const* click;
  };
  std::vector<Case> const cases = {
      {0, C(0, 0, 255), C(255, 0, 0), "tap"},
      {1, C(0, 0, 255), C(255, 0, 0), "tapNight"},
      {2, C(0, 255, 255), C(255, 255, 0), "tap"},
  };
  for (Case const& c : cases) {
    WidgetSkin skin;
    ASSERT_TRUE(skin.Load(c.themeMode));
    WidgetScene& s = skin.scene;
    TPDAUIEngineElementCheckBox box;
    s.FromXml(box, "<checkbox/>");
    ASSERT_NE(box.image, nullptr) << c.themeMode;
    ASSERT_NE(box.imageCheck, nullptr) << c.themeMode;
    ASSERT_NE(box.imageFocus, nullptr) << c.themeMode;
    EXPECT_EQ(box.image->GetPixel(0, 0).Col16bits_565(), C(0, 255, 0)) << c.themeMode;
    EXPECT_EQ(box.imageCheck->GetPixel(0, 0).Col16bits_565(), c.check) << c.themeMode;
    EXPECT_EQ(box.imageCheck->GetPixel(23, 0).Col16bits_565(), c.check == C(0, 0, 255) ? C(0, 0, 128) : C(0, 128, 128));
    EXPECT_EQ(box.imageFocus->GetPixel(0, 0).Col16bits_565(), c.focus) << c.themeMode;
    EXPECT_STREQ(box.onCommandSound.c_str(), c.click) << c.themeMode;

    // Checked, 24 x 24 at skin scale 1: the check picture covers the box, its two colours side by side.
    box.checked = true;
    box.pack = TPDAUIEngineElement::kStart;
    box.SetBounds(0, 0, 60, 28);
    Lienzo l(60, 28);
    widget_test::DrawOn(l, box);
    EXPECT_EQ(l.Cuenta(c.check), 12 * 24) << c.themeMode;
    EXPECT_EQ(l.At(3, 2), c.check) << c.themeMode;

    TPDAUIEngineElementButton button;
    s.FromXml(button, R"(<button image="keys" onCommand="go"/>)");
    ASSERT_NE(button.image, nullptr);
    button.SetBounds(0, 0, 30, 10);
    Lienzo k(30, 10);
    widget_test::DrawOn(k, button);
    EXPECT_EQ(k.Fila(1, C(0, 255, 0)), "...????????########????????...") << c.themeMode;
    EXPECT_EQ(k.Extension(1, C(255, 0, 0)), std::make_pair(3, 10)) << c.themeMode;
    EXPECT_EQ(k.Extension(8, C(0, 0, 255)), std::make_pair(19, 26)) << c.themeMode;
    EXPECT_STREQ(button.onCommandSound.c_str(), "press");
  }
}
