/*
 * Gives the skin settings their starting values, which hold until the engine loads a skin over
 * them. The constructor also derives the required version from its text constant and fills the
 * working list of image names from the fixed table.
 */
#include "app/uiengine/pdaui_engine_skin_settings.h"

#include <cstdlib>

TPDAUIEngineSkinSettings* g_PDAUIEngineSkinSettings = nullptr;

// The order must follow the CommonImage enumeration, because entries are reached by its values.
char const* const TPDAUIEngineSkinSettings::kCommonImageNames[kNumCommonImages] = {
    "commonCheck",
    "commonCheckBox",
    "commonCheckBoxChecked",
    "commonRadioButton",
    "commonRadioButtonChecked",
    "commonRadioButtonFocus",
    "commonScrollBackground",
    "commonScrollInner",
    "commonScrollUp",
    "commonScrollUpPressed",
    "commonScrollUpLarge",
    "commonScrollUpLargePressed",
    "commonScrollDown",
    "commonScrollDownPressed",
    "commonScrollDownLarge",
    "commonScrollDownLargePressed",
    "commonScrollTrackHeader",
    "commonScrollTrack",
    "commonScrollTrackFooter",
    "commonScrollTrackBack",
    "commonScrollTrackSimple",
    "commonComboDropDown",
    "commonComboDropDownPressed",
};

// The constructor reads the digits from position 19 on; atoi works in decimal despite the leading
// zeros, so "000440" gives 440.
char const* const TPDAUIEngineSkinSettings::kRequiredVersionText = "SKINREQUIREDVERSION000440";

TPDAUIEngineSkinSettings::TPDAUIEngineSkinSettings()
    : screenWidth(240),
      screenHeight(320),
      scale(1.0f),
      landscape(false),
      rightToLeft(false),
      rotationAngle(0),
      skinName("default"),
      skinVersion(0),
      requiredVersion(std::atoi(kRequiredVersionText + 19)),
      themeMode(0),
      defaultSkinName("default"),
      checkVersion(true),
      fontSizeIncrement(0),
      fontSizeIncrementRightToLeft(0),
      fontName("Arial"),
      bitmapExtension("png"),
      carMapPosition("50;80"),
      carMapPosition3D("50;80"),
      avoidNightColors(false),
      transparentColor(TColoresIG::F_Magenta()),
      styleRules(100, 10, true),
      language(-1),
      applicationName("Tarvik") {
  // Each object gets its own copies, so a theme can change the names while the table keeps the
  // plain ones.
  for (int i = 0; i < kNumCommonImages; ++i) commonImages[i] = kCommonImageNames[i];
}

TPDAUIEngineSkinSettings::~TPDAUIEngineSkinSettings() = default;
