// The pictures of the program's own skin, found and read as the toolkit's elements ask for them: through
// the page's resources, by the names of the skin settings, of the tool bar and of the style sheet, in
// the skin's bitmap extension and through the PNG plug-in.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/elements/pdaui_engine_element_radio_button.h"
#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/elements/pdaui_engine_element_track_bar.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "engine/base/archivo_multiple.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "tests/app_elements/element_scene.h"
#include "tests/support/image_plugins.h"
#include "tests/support/lienzo.h"
#include "tests/support/nombre_fitx.h"

namespace {

// A page of the shipped skin, loaded in a theme (0 day, 1 night), with the image plug-ins loaded as
// at the program's start.
class ShippedSkinPictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { quorv_test::Copia_PlugIns_Imagen(); }

  void SetUp() override {
    ASSERT_TRUE(quorv_test::Carga_Lista_Global());
    TArchivoMultipleReadR::CreateGlobals();
  }
  void TearDown() override {
    TArchivoMultipleReadR::DeleteGlobals();
    TListaMapasPlugIn::Global().Reset();
  }

  void Load(element_test::Scene& s, int theme) {
    s.engine.skinsFolder = quorv_test::Nombre(std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins").c_str();
    DString name = "palvetro";
    DString error;
    ASSERT_TRUE(s.engine.LoadSkin(name, theme, error)) << error.c_str();
  }

  // Built from the text as a page builds it: the style sheet's rules first.
  template <typename E>
  void FromXml(element_test::Scene& s, E& e, std::string text, TPDAUIEngineElement* parent = nullptr) {
    TPDAUIEngineXml node;
    ASSERT_TRUE(node.Parse(&text[0])) << text;
    TPDAUIEngineStyleSheet::Apply(s.engine.skinSettings.styleRules, node);
    e.Create(&s.engine, &s.page, parent != nullptr ? parent : &s.page, &node, nullptr);
  }
};

uint16_t const kGround = TColorIG(200, 30, 30).Col16bits_565();

// Drawn at its own size over a red ground: the corners stay the ground (the picture is clear there),
// the middle row does not.
void ExpectClearCornersAndAShape(TDibIG* picture, char const* name, int width, int height) {
  ASSERT_NE(picture, nullptr) << name;
  EXPECT_EQ(picture->Width(), width) << name;
  EXPECT_EQ(picture->AHeight(), height) << name;
  Lienzo l(width, height);
  l.Fill(kGround);
  IDCdir dc;
  dc.rasterizer = &l.r;
  TColorIG const magenta = TColoresIG::F_Magenta();
  EXPECT_TRUE(dc.StretchDIBits_Transparent(TRectIG(0, 0, width, height), TRectIG(0, 0, width, height), *picture,
                                           &magenta))
      << name;
  dc.rasterizer = nullptr;
  for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}}) {
    EXPECT_EQ(l.At(x, y), kGround) << name << " at " << x << ", " << y;
  }
  int drawn = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) drawn += l.At(x, y) != kGround ? 1 : 0;
  }
  EXPECT_GT(drawn, width) << name;
  EXPECT_TRUE(l.GuardaIntacta()) << name;
}

}  // namespace

// Day theme: the menus' check mark, the tool bar's more button, the three radio pictures and the
// thumb the style sheet gives every track bar.
TEST_F(ShippedSkinPictures, EveryPictureTheElementsAskForLoads) {
  element_test::Scene s;
  Load(s, 0);
  TPDAUIEngineSkinSettings const& settings = s.engine.skinSettings;
  EXPECT_EQ(settings.bitmapExtension, DString("png")) << "the pictures are written as PNG";

  ExpectClearCornersAndAShape(
      s.page.resources.GetImage(settings.commonImages[TPDAUIEngineSkinSettings::kCommonCheck].c_str()), "check", 16,
      16);

  TPDAUIEngineElementToolBar bar;
  FromXml(s, bar, R"(<toolbar maxChildElements="0"><menuitem label="Only"/></toolbar>)");
  bar.SetBounds(0, 290, 240, 30);
  ASSERT_NE(bar.moreItem, nullptr);
  ExpectClearCornersAndAShape(bar.moreItem->image, "more", 24, 24);

  TPDAUIEngineElementRadioButton radio;
  FromXml(s, radio, "<radiobutton/>");
  ExpectClearCornersAndAShape(radio.uncheckedImage, "radio", 20, 20);
  ExpectClearCornersAndAShape(radio.checkedImage, "radio checked", 20, 20);
  ExpectClearCornersAndAShape(radio.focusImage, "radio focus", 20, 20);
  // The dot is what tells the two apart.
  EXPECT_NE(radio.uncheckedImage->GetPixel(10, 10), radio.checkedImage->GetPixel(10, 10));

  TPDAUIEngineElementTrackBar track;
  FromXml(s, track, "<trackbar/>");
  ExpectClearCornersAndAShape(track.image, "track bar thumb", 20, 20);
}

// Night theme: the radio marks are the night forms, darker than the day ones, not the day pictures
// the resources fall back to when a night form is missing.
TEST_F(ShippedSkinPictures, TheNightThemeLoadsTheNightRadioMarks) {
  element_test::Scene day;
  Load(day, 0);
  TPDAUIEngineElementRadioButton dayRadio;
  FromXml(day, dayRadio, "<radiobutton/>");
  element_test::Scene night;
  Load(night, 1);
  EXPECT_EQ(night.engine.skinSettings.commonImages[TPDAUIEngineSkinSettings::kCommonRadioButton],
            DString("commonRadioButtonNight"));
  TPDAUIEngineElementRadioButton nightRadio;
  FromXml(night, nightRadio, "<radiobutton/>");
  struct Pair {
    char const* name;
    TDibIG* dayImage;
    TDibIG* nightImage;
  };
  for (Pair const& p : {Pair{"radio", dayRadio.uncheckedImage, nightRadio.uncheckedImage},
                        Pair{"radio checked", dayRadio.checkedImage, nightRadio.checkedImage}}) {
    // Both drawn first: a drawing converts a picture to the screen's 16 bits, both are compared so.
    ExpectClearCornersAndAShape(p.dayImage, p.name, 20, 20);
    ExpectClearCornersAndAShape(p.nightImage, p.name, 20, 20);
    if (p.dayImage == nullptr || p.nightImage == nullptr) continue;
    // The ring, on the middle row 1.5 pixels in from the edge.
    TColorIG const d = p.dayImage->GetPixel(2, 10);
    TColorIG const n = p.nightImage->GetPixel(2, 10);
    EXPECT_LT(n.Red() + n.Green() + n.Blue(), d.Red() + d.Green() + d.Blue()) << p.name;
  }
}
