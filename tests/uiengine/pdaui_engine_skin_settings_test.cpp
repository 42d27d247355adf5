/*
 * Checks what a freshly constructed skin settings record holds before any skin is loaded: texts,
 * screen size, versions, the empty rule list and the names of the common images. It also shows
 * that constructing a record leaves the process-wide pointer null, so registering it is a separate
 * step. Each expected value is written out as a literal, so a changed default fails here.
 */
#include "app/uiengine/pdaui_engine_skin_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SkinSettings, InitialValues) {
  EXPECT_EQ(g_PDAUIEngineSkinSettings, nullptr);
  TPDAUIEngineSkinSettings s;
  EXPECT_EQ(g_PDAUIEngineSkinSettings, nullptr);
  // Holds a reference to the member rather than a copy, so s has to outlive the table.
  struct Texto {
    DString const& campo;
    char const* valor;
  };
  Texto const textos[] = {
      {s.skinName, "default"},          {s.defaultSkinName, "default"},  {s.author, ""},
      {s.embeddedFontNames, ""},        {s.fontName, "Arial"},           {s.bitmapExtension, "png"},
      {s.soundButton, ""},              {s.soundClick, ""},              {s.soundMessageBox, ""},
      {s.carMapPosition, "50;80"},      {s.carMapPosition3D, "50;80"},   {s.carMapPositionFullScreen, ""},
      {s.carMapPosition3DFullScreen, ""}, {s.applicationName, "Tarvik"},
  };
  for (Texto const& t : textos) EXPECT_EQ(std::string(t.campo.c_str()), t.valor);
  EXPECT_EQ(s.screenWidth, 240);
  EXPECT_EQ(s.screenHeight, 320);
  EXPECT_FLOAT_EQ(s.scale, 1.0f);
  EXPECT_FALSE(s.landscape);
  EXPECT_FALSE(s.rightToLeft);
  EXPECT_EQ(s.rotationAngle, 0);
  EXPECT_EQ(s.skinVersion, 0);
  EXPECT_EQ(s.requiredVersion, 440);
  EXPECT_EQ(s.themeMode, 0);
  EXPECT_TRUE(s.checkVersion);
  EXPECT_EQ(s.fontSizeIncrement, 0);
  EXPECT_EQ(s.fontSizeIncrementRightToLeft, 0);
  EXPECT_FALSE(s.avoidNightColors);
  EXPECT_TRUE(s.transparentColor == TColoresIG::F_Magenta());
  EXPECT_EQ(s.styleRules.Count(), 0);
  // The same sizes and ownership, (100, 10, true), that the style sheet tests give the rule lists
  // they build themselves.
  EXPECT_EQ(s.styleRules.Capacity(), 100);
  EXPECT_EQ(s.styleRules.Step(), 10);
  EXPECT_TRUE(s.styleRules.Owns());
  EXPECT_EQ(s.language, -1);

  char const* const nombres[] = {
      "commonCheck", "commonCheckBox", "commonCheckBoxChecked", "commonRadioButton",
      "commonRadioButtonChecked", "commonRadioButtonFocus", "commonScrollBackground", "commonScrollInner",
      "commonScrollUp", "commonScrollUpPressed", "commonScrollUpLarge", "commonScrollUpLargePressed",
      "commonScrollDown", "commonScrollDownPressed", "commonScrollDownLarge", "commonScrollDownLargePressed",
      "commonScrollTrackHeader", "commonScrollTrack", "commonScrollTrackFooter", "commonScrollTrackBack",
      "commonScrollTrackSimple", "commonComboDropDown", "commonComboDropDownPressed"};
  // An assertion, not an expectation: the loop below indexes nombres up to the constant, 23, and
  // would read past the array if the two differed.
  ASSERT_EQ(sizeof(nombres) / sizeof(nombres[0]), static_cast<size_t>(TPDAUIEngineSkinSettings::kNumCommonImages));
  for (int i = 0; i < TPDAUIEngineSkinSettings::kNumCommonImages; ++i) {
    EXPECT_EQ(std::string(s.commonImages[i].c_str()), nombres[i]) << i;
  }
  // Ties the named index to its place: it has to be the last of the 23 entries, 22.
  EXPECT_EQ(std::string(s.commonImages[TPDAUIEngineSkinSettings::kCommonComboDropDownPressed].c_str()),
            "commonComboDropDownPressed");
}

}  // namespace
