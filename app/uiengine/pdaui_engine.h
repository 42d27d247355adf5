#pragma once

#include <cstdint>
#include <vector>

#include "app/uiengine/pdaui_engine_font_manager.h"
#include "app/uiengine/pdaui_engine_keys_manager.h"
#include "app/uiengine/pdaui_engine_skin_settings.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/graphics/idc_dir.h"

class IDC;
class TPDAUIEngineElement;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementPage;
class TStringNomFitx;
class TPDAUIEngineXml;

// The centre of the skinned user interface: the stack of pages on the screen and their modal loops,
// the stacked drawing into one drawing context, element timers on one 50 ms tick, the skin and its
// fonts, and the device services the application answers through its hooks. Everything that touches
// the window system is a pure operation of the platform binding. One engine per program, on the UI
// thread only; re-entrancy comes only from nested modal loops.
class TPDAUIEngine {
 public:
  // The application's hooks, in their order; each receives the user data first.
  using TTranslateTextHook = void (*)(void* userData, DString& text, int flag);
  using TPlaySoundHook = void (*)(void* userData, char const* path, int flags);
  using TSetSoundVolumeHook = void (*)(void* userData, int a, int b);
  using TGetSoundVolumeHook = int (*)(void* userData, int a, int b);
  using TGetSoundMuteHook = bool (*)(void* userData, int a, int b);
  using TSetSoundMuteHook = void (*)(void* userData, int a, int b);
  // Kept for the application; the toolkit never calls it.
  using TSkinChangedHook = void (*)(void* userData);
  // No window and 0 from a key; the window and 1 from a stylus press. True swallows the input.
  using TWakeUpHook = bool (*)(void* userData, void* window, int fromPress);
  using TQuitHook = void (*)(void* userData);
  using TTextInputHook = int (*)(void* userData, TPDAUIEngineElement* textBox, int flag);
  using TComboChoiceHook = int (*)(void* userData, TPDAUIEngineElement* comboBox, int flag);
  using TContextMenuHook = int (*)(void* userData, TPDAUIEngineElement* menu, int x, int y);
  // Phase 0 down, 1 character, 2 up; `longPressTaken` out. Non-zero consumes the key.
  using TAppKeyHook = int (*)(void* userData, int key, int phase, uint32_t heldMs, bool repeat, bool& longPressTaken);
  using TSetBrightnessHook = void (*)(void* userData, int a, int b);
  using TGetBrightnessHook = int (*)(void* userData, int a, int b);
  // A new element for a tag beginning with "usercontrol", or none.
  using TCreateUserControlHook = TPDAUIEngineElement* (*)(void* userData, char const* tag);
  // A key binding's command that no page took; `sinceLastMs` since the binding last fired.
  using TTextCommandHook = int (*)(void* userData, char const* command, char const* auxCommand, uint32_t sinceLastMs);

  // Makes the engine's record the one the whole toolkit reads.
  TPDAUIEngine();
  // Withdraws the record (when it is still the process-wide one) and its text callbacks (when they are
  // its own) and drops the fonts. Pages still on the stack are not the engine's to delete.
  virtual ~TPDAUIEngine();
  TPDAUIEngine(TPDAUIEngine const&) = delete;
  TPDAUIEngine& operator=(TPDAUIEngine const&) = delete;

  // ---- Page stack ----

  // Shows the page modally and answers its result byte once it has closed. The caller keeps the page
  // and deletes it; a quit ends the loop early, and then the pages above it are closed and deleted and
  // the page itself leaves the stack before the quit hook runs.
  virtual uint8_t RunModal(TPDAUIEngineElementPage* page);
  // Without a host: pushed, built, sent "load", shown, laid out and the screen redrawn; from then on the
  // engine deletes it once it closes (unless modal). With a host: the host's child filling it, the stack
  // unchanged. Answers the page's result byte.
  virtual uint8_t ShowPage(TPDAUIEngineElementPage* page, TPDAUIEngineElementBox* host);
  // Takes the top page off the stack (deleting it when asked), hands its reply to the page below and
  // rebuilds or redraws that page. False, with nothing changed, for an empty stack, a page that is not
  // on top or one inside its own input dispatch.
  virtual bool ClosePage(TPDAUIEngineElementPage* page, bool deletePage);
  // Closes the close-requested pages from the top down (deleting all but modal ones); while quitting,
  // every page above the first too.
  virtual void RemoveClosedPages();
  // Asks every page above the first to close; they go at the next removal.
  virtual void CloseAllButFirst();
  // Draws from the topmost page that covers the screen to the topmost open one, each lower page darkened
  // once for every page drawn above it, then the last page's popups.
  virtual void DrawPages();
  virtual void Reserved1() {}
  // Runs the platform's messages until the stack is back to `depth` pages or the quit flag is set.
  virtual void MessageLoop(size_t depth) = 0;
  // `caption` heads the box.
  virtual void ShowErrorMessage(char const* text, char const* caption) = 0;
  // Kinds 1 and 2 redraw at once, 0 later.
  virtual void Invalidate(int kind) = 0;
  // Redrawn only when the element belongs to the top page.
  virtual void InvalidateElement(TPDAUIEngineElement* element) = 0;
  // Drops every font, sets the quit flag and asks for a redraw: every message loop ends.
  virtual void Quit();
  // Sets the quit flag; the platform ends the process instead.
  virtual void Terminate();
  virtual int Reserved2() { return 0; }
  virtual int Reserved3() { return 0; }

  // ---- Timers ----

  // Milliseconds since construction on the 32-bit engine clock, which wraps after 49.7 days.
  virtual uint32_t GetElapsedMs();
  // Enters the element in its page's timer list (once) and starts its timer at the current time.
  virtual void AddElementTimer(TPDAUIEngineElement* element);
  // Removes closed pages, fires every element timer whose interval has passed (pages from the top of
  // the stack down), delivers the stylus and Enter long presses and, unless Enter's long press was
  // taken, ticks the key bindings.
  virtual void OnTimerTick();
  virtual void RemoveElementTimer(TPDAUIEngineElement* element);
  // 0: a binding that repaints while idle overrides it. The second argument is not read.
  virtual int SetContinuousRedraw(bool on, int unused = 0);

  // ---- Services forwarded to the application (0 or false without the hook) ----

  virtual int GetSoundVolume(int a, int b);
  virtual void SetSoundVolume(int a, int b);
  virtual bool GetSoundMute(int a, int b);
  virtual void SetSoundMute(int a, int b);
  // Nothing for an empty name; a name beginning with "sound" only while sound is enabled; nothing while
  // muted. The hook receives the sounds folder joined with the name, its extension made "wav".
  virtual void PlaySound(char const* name, int unused, int flags);
  // A window message of that number becomes the command (its two parameters as the integers) sent to
  // the target's OnCommand; removing takes the first such entry.
  virtual void AddNativeMessageCommand(int message, char const* command, TPDAUIEngineElement* target) = 0;
  virtual void RemoveNativeMessageCommand(int message, TPDAUIEngineElement* target) = 0;
  virtual void Reserved4() {}
  virtual int ShowTextInput(TPDAUIEngineElement* textBox, int flag);
  virtual int ShowComboChoice(TPDAUIEngineElement* comboBox, int flag);
  virtual int ShowContextMenu(TPDAUIEngineElement* menu, int x, int y);
  virtual bool IsKeyDown(int key) = 0;
  virtual bool HasHardwareKeyboard() = 0;
  virtual int Reserved5() { return 0; }
  virtual bool IsTouchScreen() = 0;
  virtual bool UseDragThreshold() = 0;
  virtual int Reserved6() { return 0; }
  // Claims a hardware key for the application key hook.
  virtual void RegisterAppKey(int key, char const* text) = 0;
  virtual void Reserved7() {}
  // The arrow keys (37 left, 38 up, 39 right, 40 down) turned with the screen's rotation angle; other
  // keys and other angles stay.
  virtual int RotateArrowKey(int key);
  virtual int Reserved8() { return 0; }
  virtual int CalibrateTouch() = 0;
  virtual int Reserved9() { return 1; }
  // 0, 90, 180 or 270, or -1 for the next one; the angle set is written back.
  virtual void SetScreenRotation(int& rotation) = 0;
  virtual int Reserved10() { return 1; }
  virtual bool SaveScreenshot(char const* file) = 0;
  virtual int GetBrightness(int a, int b);
  virtual void SetBrightness(int a, int b);
  virtual void SetWindowMode(int mode, int unused) = 0;
  // 0 takes the scale from the screen; the skin is loaded again.
  virtual void SetScale(int scale) = 0;

  // ---- Fonts, forwarded to the font manager ----

  // A file of a skin; its copy (TrueType) goes below the font folder.
  virtual bool AddFont(char const* file);
  virtual void AdjustFontSize(TPDAUIEngineFontDesc& desc);
  virtual TSizeIG MeasureText(TPDAUIEngineFontDesc const& desc, DString const& text, int maxWidth, int flags);
  virtual int FitFontSize(TPDAUIEngineFontDesc const& desc, DString const& text, TRectIG const& rect, int flags);
  virtual void DrawText(IDC& dc, TPDAUIEngineFontDesc const& desc, TColorIG const& colour, TColorIG const* background,
                        DString const& text, TRectIG& rect, int flags, int maxLines);
  virtual void RemoveAllFonts();

  virtual void SetClipboardText(DString const& text) = 0;
  virtual DString GetClipboardText() = 0;
  // A copy of the text as the hook rewrites it with flag 1.
  virtual DString TranslateText(DString const& text);
  virtual void TranslateTextInPlace(DString& text, int flag);

  // ---- Input from the platform ----
  // Presses, moves, releases, wheel turns and double clicks in screen coordinates; buttons 0 left or
  // stylus, 1 right, 15 middle. The two extra values reach the elements unchanged. The top page is
  // marked inside its input for every delivery; an element no longer attached to this engine gets
  // nothing. While input is disabled only releases act, sending "show" to the top page.

  virtual void OnMouseDown(int x, int y, int button, int a, int b);
  virtual void OnMouseMove(int x, int y, int button, int a, int b);
  virtual void OnMouseUp(int x, int y, int button);
  virtual void OnDoubleClick(int x, int y, int a, int b);
  virtual void OnMouseWheel(int x, int y, int delta);
  // Files dropped at a screen point: to the popup or element under it, else the page.
  virtual void OnDropFiles(int x, int y, Vector<TStringNomFitx>& files);
  // The window's new client size; (0, 0) is ignored. Forced sizes win; pages that cover the screen take
  // the new size; the top page loses its popups, is rebuilt when the change calls for it, and redrawn.
  virtual void OnResize(int width, int height);
  virtual bool OnKeyDown(int key);
  virtual bool OnChar(int character, int repeat);
  virtual bool OnKeyUp(int key);

  // The engine's own record, the fonts and the pages on the stack.
  virtual int GetMemorySize();

  // ---- Skin ----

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

  // ---- Map text through the skin fonts ----

  // Lets text the map engine draws and measures through its drawing contexts use the skin fonts while
  // the skin reads right to left (this engine as the callbacks' user pointer).
  void InstallFontCallbacks();
  // The top page's font (its size replaced by a positive `size`) draws the text; false, leaving the text
  // to the drawing context, when the skin reads left to right, no page is open, or the engine is already
  // inside one of its callbacks (a TrueType skin font draws through the drawing context itself).
  static bool DrawTextCallback(void* engine, IDC* dc, TColorIG const& colour, TColorIG const* background,
                               DString const& text, TRectIG& rect, int flags, int size);
  // The extent in the top page's font, or (-1, 0) in the cases the draw callback answers false.
  static TSizeIG MeasureTextCallback(void* engine, char const* text, int length, int size);
  static int ThirdTextCallback();

  // ---- Elements ----

  // A new, still empty element of the tag's class, owned by the caller, with the default id (the tag
  // and the element counter after incrementing it). A tag no class has gives none, unless it begins with
  // "usercontrol": the application's hook then makes it (or none).
  TPDAUIEngineElement* CreateElement(char const* tag);
  // A class's row of the factory's table: its tag and a maker of a new element (none until the class
  // is part of the program).
  struct TElementClass {
    char const* tag;
    TPDAUIEngineElement* (*make)();
  };
  // The table in its order of comparison: the toolkit's tags, each class setting its maker with
  // RegisterElementClass.
  static std::vector<TElementClass>& ElementClasses();
  static void RegisterElementClass(char const* tag, TPDAUIEngineElement* (*make)());

  TPDAUIEngineSkinSettings skinSettings;
  TPDAUIEngineFontManager fontManager;
  TPDAUIEngineKeysManager keysManager;
  // Holds the skin folders and archives.
  DString skinsFolder;
  DString soundsFolder;
  // Given to the font manager with every font added; empty: a private folder of the process.
  DString fontFolder;
  bool quit = false;
  // The drawing-context kind the platform paints with; -1 until the application sets it.
  int paintKind = -1;
  int windowMode = 1;
  // Sounds whose name begins with "sound" (the click beeps) play only while set.
  bool soundEnabled = true;
  // The elapsed time at the start of the last DrawPages; animated elements read it while they draw.
  uint32_t lastDrawTime = 0;
  // The elapsed time at the start of the last tick.
  uint32_t lastTickTime = 0;
  bool ctrlHeld = false;
  bool altHeld = false;
  bool shiftHeld = false;
  // The last key down pressed an element through its shortcut.
  bool shortcutFired = false;
  uint32_t lastKeyDownTime = 0;
  // Virtual keys down now, in the order they went down.
  std::vector<int> heldKeys;
  // Keys whose long press was delivered; their release is swallowed.
  std::vector<int> longPressedKeys;
  // Keys claimed for the application key hook.
  std::vector<int> appKeys;
  // 0: the window's size.
  int forcedWidth = 0;
  int forcedHeight = 0;
  // -1: no forced position.
  int forcedLeft = -1;
  int forcedTop = -1;
  // 0, 1 or 2, given by the application.
  int displayKind = 0;
  // The on-screen keyboard's letter groups, separated by "|".
  DString keyboardLetters;
  // Bottom first; not owned here.
  std::vector<TPDAUIEngineElementPage*> pages;
  // Shared by numeric ids and default ids; starts at 0.
  int elementCounter = 0;
  // While set, pointer input only shows the top page and keys reach no page.
  bool inputDisabled = false;
  // While DrawPages runs.
  bool drawing = false;
  // Above 0 while OnTimerTick walks the element timers, nested loops inside a timer included; elements
  // that a timer handler removes are not deleted before the walk has ended.
  int timerWalkDepth = 0;
  // The one context every page draws into; the platform binds it to its double buffer.
  IDCdir dc;
  // Pointer state: from a press to its release, whether it left the drag square, where, with which
  // button and when it went down, whether it closed the popups, and the screen top of the scrolling box
  // it drags.
  bool stylusDown = false;
  bool moved = false;
  int downX = 0;
  int downY = 0;
  int downButton = 0;
  uint32_t downTime = 0;
  bool popupsJustClosed = false;
  int scrollDragOrigin = 0;
  // The last key down moved the focus or had its long press taken by the application.
  bool focusKeyHandled = false;
  // The stack index of the top page when a key went down.
  int pageIndexAtKeyDown = -1;
  // Passed to every hook.
  void* userData = nullptr;
  TTranslateTextHook TranslateTextHook = nullptr;
  TPlaySoundHook PlaySoundHook = nullptr;
  TSetSoundVolumeHook SetSoundVolumeHook = nullptr;
  TGetSoundVolumeHook GetSoundVolumeHook = nullptr;
  TGetSoundMuteHook GetSoundMuteHook = nullptr;
  TSetSoundMuteHook SetSoundMuteHook = nullptr;
  TSkinChangedHook SkinChangedHook = nullptr;
  TWakeUpHook WakeUpHook = nullptr;
  TQuitHook QuitHook = nullptr;
  TTextInputHook TextInputHook = nullptr;
  TComboChoiceHook ComboChoiceHook = nullptr;
  TContextMenuHook ContextMenuHook = nullptr;
  TAppKeyHook AppKeyHook = nullptr;
  TSetBrightnessHook SetBrightnessHook = nullptr;
  TGetBrightnessHook GetBrightnessHook = nullptr;
  TCreateUserControlHook CreateUserControlHook = nullptr;
  TTextCommandHook TextCommandHook = nullptr;

  // Values the application keeps here for its pages; the toolkit gives them no meaning. (Its language
  // number and caption text are the skin settings' `language` and `applicationName`.)
  DString temporaryFolder;
  // Set by the command line's "/compileskins": pages are being compiled, not shown.
  bool compileSkins = false;
  // Set by the command line's "/inchversion".
  bool inchVersion = false;
  // The screen is locked: the lock page sets it and clears it, and while it is set only the unlock
  // command passes the application's keys and text commands.
  bool locked = false;
  // The lock switched the display off.
  bool screenOffByLock = false;
  // Set by pages that move the map by keys; the map gadget hands it to the map's next repaint.
  uint8_t interaction = 0;

 private:
  // `fallback`: whether a version mismatch may still give way to the default skin.
  bool LoadSkin(DString& name, int themeMode, DString& error, bool fallback);
  void ReadSettings(TPDAUIEngineXml const& root, DString const& name, int version, int themeMode);
  void ReadStyleSheets(DString const& name);
  void LoadFonts(DString const& name);

  // Pointer and key routing.
  TPDAUIEngineElementPage* TopPage() const;
  // The nearest enclosing box that scrolls on a shown "iscroll" bar, or none.
  static TPDAUIEngineElementBox* DragScrollBox(TPDAUIEngineElement* element);
  // Whether the element is still part of this engine's top page (or of a page hosted in it).
  bool OnTopPage(TPDAUIEngineElement* element) const;
  // The tick's stylus and Enter long presses; true while Enter's long press is taken.
  bool LongPresses();
  // The application key hook for every claim of the key; `consumed` when one answered non-zero.
  void AppKey(int key, int phase, uint32_t heldMs, bool repeat, int& result, bool& consumed);

  uint64_t startTime;
  // The stylus long press of this press was delivered.
  bool longPressDelivered_ = false;
  // The element a shortcut pressed at the last key down, by numeric id on the page then on top.
  int shortcutElement_ = -1;
  TPDAUIEngineElementPage* shortcutPage_ = nullptr;
  int shortcutKey_ = -1;
  // Inside one of the text callbacks: a nested call leaves the text to the drawing context.
  bool inTextCallback_ = false;
};
