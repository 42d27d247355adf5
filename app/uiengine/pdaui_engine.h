#pragma once

#include <cstdint>
#include <vector>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/dstring.h"

class IDC;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;
class TPDAUIEngineXml;

// The centre of the skinned user interface. This form holds the skin: its settings record, its fonts
// and the folders skins, sounds and font copies come from; the page stack, input and the platform
// binding join it later. Everything that touches the window system is a pure operation of the platform
// binding. One engine per program, on the UI thread only.
class TPDAUIEngine {
 public:
  // The application's hooks; each receives the user data first.
  using TTranslateTextHook = void (*)(void* userData, DString& text, int flag);
  using TPlaySoundHook = void (*)(void* userData, char const* path, int flags);
  using TGetSoundMuteHook = bool (*)(void* userData, int a, int b);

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

  // ---- Services of the elements ----

  // `caption` heads the box.
  virtual void ShowErrorMessage(char const* text, char const* caption) = 0;
  // Kinds 1 and 2 redraw at once, 0 later.
  virtual void Invalidate(int kind) = 0;
  // Redrawn only when the element belongs to the top page.
  virtual void InvalidateElement(TPDAUIEngineElement* element) = 0;
  // Sets the quit flag; the platform ends the process instead.
  virtual void Terminate();
  // Milliseconds since construction on the 32-bit engine clock, which wraps after 49.7 days.
  virtual uint32_t GetElapsedMs();
  // Enters the element in its page's timer list (once) and starts its timer at the current time.
  virtual void AddElementTimer(TPDAUIEngineElement* element);
  // Fires every element timer whose interval has passed, pages from the top of the stack down.
  virtual void OnTimerTick();
  virtual void RemoveElementTimer(TPDAUIEngineElement* element);
  // False without the hook.
  virtual bool GetSoundMute(int a, int b);
  // Nothing for an empty name; a name beginning with "sound" only while sound is enabled; nothing while
  // muted. The hook receives the sounds folder joined with the name, its extension made "wav".
  virtual void PlaySound(char const* name, int unused, int flags);
  virtual bool IsKeyDown(int key) = 0;
  // A copy of the text as the hook rewrites it with flag 1.
  virtual DString TranslateText(DString const& text);

  // A new, still empty element of the tag's class, owned by the caller, with the default id (the tag
  // and the element counter after incrementing it); none for a tag no class has.
  TPDAUIEngineElement* CreateElement(char const* tag);
  // A class's row of the factory's table: its tag and a maker of a new element.
  struct TElementClass {
    char const* tag;
    TPDAUIEngineElement* (*make)();
  };
  // The table, in its order of comparison; classes of the toolkit add their rows here.
  static std::vector<TElementClass>& ElementClasses();

  TPDAUIEngineSkinSettings skinSettings;
  TPDAUIEngineFontManager fontManager;
  // Holds the skin folders and archives.
  DString skinsFolder;
  DString soundsFolder;
  // Given to the font manager with every font added; empty: a private folder of the process.
  DString fontFolder;
  // Shared by numeric ids and default ids; starts at 0.
  int elementCounter = 0;
  // Set by the command line's "/compileskins": pages are being compiled, not shown.
  bool compileSkins = false;
  // Passed to every hook.
  void* userData = nullptr;
  bool quit = false;
  bool soundEnabled = true;
  TTranslateTextHook TranslateTextHook = nullptr;
  TPlaySoundHook PlaySoundHook = nullptr;
  TGetSoundMuteHook GetSoundMuteHook = nullptr;
  // Bottom first; not owned here.
  std::vector<TPDAUIEngineElementPage*> pages;
  // The elapsed time at the start of the last tick.
  uint32_t lastTickTime = 0;

 private:
  // `fallback`: whether a version mismatch may still give way to the default skin.
  bool LoadSkin(DString& name, int themeMode, DString& error, bool fallback);
  void ReadSettings(TPDAUIEngineXml const& root, DString const& name, int version, int themeMode);
  void ReadStyleSheets(DString const& name);
  void LoadFonts(DString const& name);

  uint64_t startTime;
};
