#pragma once

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/dstring.h"

class IDC;
class TPDAUIEngineXml;

// The centre of the skinned user interface. This form holds the skin: its settings record, its fonts
// and the folders skins, sounds and font copies come from; the page stack, input and the platform
// binding join it later. One engine per program, on the UI thread only.
class TPDAUIEngine {
 public:
  // Makes the engine's record the one the whole toolkit reads.
  TPDAUIEngine();
  // Withdraws the record (when it is still the process-wide one) and drops the fonts.
  virtual ~TPDAUIEngine();
  TPDAUIEngine(TPDAUIEngine const&) = delete;
  TPDAUIEngine& operator=(TPDAUIEngine const&) = delete;

  // Finds the skin in the skins folder (a folder or a ".qskin" archive, else "default", else
  // "default.qskin"), checks its version (a skin of another version gives way to its default skin once)
  // and reads it into the settings. `name` comes back as resolved. On failure the error text holds the
  // message for the user and the previous settings stay. `themeMode`: 0 day, 1 night, 2 off-road day, 3
  // off-road night.
  bool LoadSkin(DString& name, int themeMode, DString& error);
  // The image name adapted to the theme: day modes, and night while avoid-night is set, lose every
  // "Night"; night modes get "Night" appended unless the name holds it already.
  DString GetThemeImageName(DString const& name) const;

  // Whether the text can name a skin: one non-empty name inside the skins folder. Skin names come from
  // the settings and from skin files; a folder separator, a drive, ".." or an absolute name would reach
  // files outside the skins folder, so such a name is treated as a skin that is not there.
  static bool IsSkinName(DString const& name);

  // ---- Fonts, forwarded to the font manager ----

  // A file of a skin; its copy (TrueType) goes below the font folder.
  bool AddFont(char const* file);
  void AdjustFontSize(TPDAUIEngineFontDesc& desc);
  TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags);
  int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags);
  void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                DString const& text, TRectIG& rect, int flags, int maxLines);
  void RemoveAllFonts();

  TPDAUIEngineSkinSettings skinSettings;
  TPDAUIEngineFontManager fontManager;
  // Holds the skin folders and archives.
  DString skinsFolder;
  DString soundsFolder;
  // Given to the font manager with every font added; empty: a private folder of the process.
  DString fontFolder;

 private:
  // `fallback`: whether a version mismatch may still give way to the default skin.
  bool LoadSkin(DString& name, int themeMode, DString& error, bool fallback);
  void ReadSettings(TPDAUIEngineXml const& root, DString const& name, int version, int themeMode);
  void ReadStyleSheets(DString const& name);
  void LoadFonts(DString const& name);
};
