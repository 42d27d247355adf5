#pragma once

#include "app/uiengine/pdaui_engine_style_sheet.h"
#include "engine/base/color_ig.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

// The settings of the loaded skin and the screen values the whole toolkit reads. The engine fills it
// as it loads a skin and follows the screen.
class TPDAUIEngineSkinSettings {
 public:
  // The images of the standard widget parts, in the order of `commonImages`.
  enum CommonImage {
    kCommonCheck,
    kCommonCheckBox,
    kCommonCheckBoxChecked,
    kCommonRadioButton,
    kCommonRadioButtonChecked,
    kCommonRadioButtonFocus,
    kCommonScrollBackground,
    kCommonScrollInner,
    kCommonScrollUp,
    kCommonScrollUpPressed,
    kCommonScrollUpLarge,
    kCommonScrollUpLargePressed,
    kCommonScrollDown,
    kCommonScrollDownPressed,
    kCommonScrollDownLarge,
    kCommonScrollDownLargePressed,
    kCommonScrollTrackHeader,
    kCommonScrollTrack,
    kCommonScrollTrackFooter,
    kCommonScrollTrackBack,
    kCommonScrollTrackSimple,
    kCommonComboDropDown,
    kCommonComboDropDownPressed,
    kNumCommonImages
  };
  // Their names before the theme is applied.
  static char const* const kCommonImageNames[kNumCommonImages];
  // The skin version this program needs; the number follows the 19 letters, so that the value can be
  // found and patched in the program file.
  static char const* const kRequiredVersionText;

  TPDAUIEngineSkinSettings();
  ~TPDAUIEngineSkinSettings();
  TPDAUIEngineSkinSettings(TPDAUIEngineSkinSettings const&) = delete;
  TPDAUIEngineSkinSettings& operator=(TPDAUIEngineSkinSettings const&) = delete;

  int screenWidth;
  int screenHeight;
  // Applied to every size read from a skin.
  float scale;
  // The screen is wider than tall.
  bool landscape;
  bool rightToLeft;
  // 0, 90, 180 or 270 degrees.
  int rotationAngle;
  DString skinName;
  int skinVersion;
  // 0 disables the check.
  int requiredVersion;
  // 0 day, 1 night, 2 off-road day, 3 off-road night: the variant of every attribute lookup.
  int themeMode;
  DString defaultSkinName;
  DString author;
  bool checkVersion;
  // Added to every font size; the second as well while the text runs right to left.
  int fontSizeIncrement;
  int fontSizeIncrementRightToLeft;
  // Comma-separated font files of the skin.
  DString embeddedFontNames;
  DString fontName;
  // Given to image names without one.
  DString bitmapExtension;
  DString soundButton;
  DString soundClick;
  DString soundMessageBox;
  // Position of the vehicle symbol on the map screen, two numbers joined by ";".
  DString carMapPosition;
  DString carMapPosition3D;
  DString carMapPositionFullScreen;
  DString carMapPosition3DFullScreen;
  // The night theme uses the day names.
  bool avoidNightColors;
  // Colour key of the skin images.
  TColorIG transparentColor;
  VectorPO<TPDAUIEngineStyleSheet::Rule> styleRules;
  DString commonImages[kNumCommonImages];

  // Held for the application, which sets and reads them: its language (-1 until chosen) and the name
  // shown as its caption.
  int language;
  DString applicationName;
};

// The record of the engine: set by the engine's constructor, cleared by its destructor; null while no
// engine exists.
extern TPDAUIEngineSkinSettings* g_PDAUIEngineSkinSettings;
