#pragma once

#include <cstdint>
#include <string>

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/elements/campos.h"
#include "engine/elements/elemento_gps.h"
#include "engine/elements/tipo_objeto_gps.h"
#include "engine/facade/quorv_gps_engine_interface.h"
#include "platform/wintypes.h"

class TMonitorProc;
class TOpenFileNameQuorv;
class TPDAUIEngine;
class TPDAUIEngineCommand;
class TPDAUIEngineElement;
class TPDAUIEngineElementPage;
class TPageMain;
class TPageSplash;
class TStringNomFitx;
class TVectorComandas;

// The root of the application: it holds the engine facade, creates and owns the toolkit engine, the
// main page and the splash page, wires the toolkit's hooks and the engine's callbacks to its own
// operations, runs the page loop and shuts everything down in one fixed order. Every page keeps a
// pointer to it and reaches the engine and the toolkit through it. UI thread only.
class TTarvikApp {
 public:
  TTarvikApp();
  // Closes the facade, deletes the splash page, the main page and the toolkit, then the facade goes
  // with the object; whatever a failed Init left is deleted the same way.
  virtual ~TTarvikApp();
  TTarvikApp(TTarvikApp const&) = delete;
  TTarvikApp& operator=(TTarvikApp const&) = delete;

  // ---- The operations, in their slot order ----

  // The common start: hooks, folders, key bindings, skin, main page, window messages, and the splash
  // page run modally. False when the skin could not be loaded (no page is created then).
  virtual bool Init();
  // The engine start-up the splash page drives; 0 until it is built.
  virtual int InitEngine();
  // Deletes the splash page, asks the updater and the command-line hook, then runs the main page until
  // the toolkit quits. 0.
  virtual int Run();
  // Looks for an updater on the storage cards (tarvik_app_shutdown.cpp); true when it was started and the
  // program is to end. Takes ownership of the command line.
  virtual int RunUpdater(DString* commandLine);
  // Takes ownership of the copy, frees it, and answers false.
  virtual bool ProcessCommandLine(DString* commandLine);
  // Called when the main page's loop has ended.
  virtual void AfterRun();
  virtual int ShowSlowProcess(TMonitorProc& monitor, char const* text, char const* detail, bool& cancel, int mode,
                              bool longText);
  virtual int ShowMessageBox(char const* text, char const* title, uint32_t flags, int timeout);
  virtual int ShowProperties(TElementoGPS* element, int flags, TPDAUIEngineCommand const* reply);
  virtual int ShowLists(TElementoGPS* element, int flags, TTipoObjetoGPS const* types,
                        EFlagsContextMenuElemGPS contextFlags, char const* title);
  virtual int ShowFileOpen(TOpenFileNameQuorv& request);
  virtual int ShowInputTextWithReply(char const* title, char const* text, char const* initial, int mode,
                                     TPDAUIEngineCommand const* reply);
  virtual int ShowInputTextForElement(char const* title, char const* text, TPDAUIEngineElement* textBox,
                                      int numbersOnly);
  virtual int ShowInputText(char const* title, char const* text, char const* initial, int mode);
  virtual int ShowAskRadio(char const* title, char const* text, Vector<DString>& options, int chosen);
  virtual int ShowComboChoice(char const* title, TPDAUIEngineElement* comboBox);
  virtual int ShowContextMenu(TPDAUIEngineElement* menu);
  virtual int ShowPhoto(TStringNomFitx& file, char const* text, int mode);
  // ---- Menus from command lists (tarvik_app_menus.cpp) ----
  // Fills a menu element (a menu, context menu or tool bar) from a command list, sub-menus through
  // nested calls (depth 0 at the top): separators, items with their labels, pictures and states, the
  // given command text and integers, added at the front or the end. 1, or 0 without a menu or list.
  virtual int BuildToolbarButtons(TPDAUIEngineElement* target, TVectorComandas* commands, int depth,
                                  char const* commandText, int first, int second, bool atFront);
  // Refreshes the generated items' states (and the recent-files sub-menu) of a menu element and its
  // sub-menus; `changed` is set when an item was shown or hidden (the menu is then laid out again).
  virtual int BuildMenuItems(TPDAUIEngineElement* target, bool& changed);
  virtual int ShowAskGeoCode(char const* text, int flags, char const* second);
  // The command dispatcher: the command id, the reply sent back when it has finished (none), the repeat
  // time of a held key or button in milliseconds (-1 none), the item's parameter text, two extra
  // integers and the element hosting what it opens (none). True when the command was carried out.
  virtual int ExecuteCommand(int command, TPDAUIEngineCommand* reply, int repeatMs = -1, char const* text = nullptr,
                             int first = 0, int second = 0, TPDAUIEngineElement* host = nullptr);
  // The shutdown message after unplugged power, or the warning of a forced shutdown: the program ends when
  // it is forced or the user does not keep it running within the time-out (seconds).
  virtual int MessageAndShutdown(char const* text, bool forced, int timeoutSeconds);
  // Loads the skin the skin settings name in the theme of the night and road settings; on failure the
  // error is logged and shown and 0 answered.
  virtual int LoadSkin();
  virtual int ApplyScreenMode();
  // The toolkit's quit hook.
  virtual void OnQuit() = 0;
  virtual int GetSplashBitmapPath(DString& path);
  virtual int OnAppKey(int key, int phase, uint32_t heldMs, bool repeat, bool& longPressTaken);
  virtual int RotateDirectionCommand(int command);

  // Where a subclass gives pages of its own (the tests record the pages' life through them).
  virtual TPageMain* CreateMainPage();
  virtual TPageSplash* CreateSplashPage();

  // The value of a numbered engine field, which every user control and page reads through here. A
  // field source, when set, answers in place of the engine (the tests script values with it).
  bool Retorna_Val_Campo_Global(TEnumCampo field, TValCampo& value, bool raw, bool withUnit);
  using TFieldSource = bool (*)(void* context, TEnumCampo field, TValCampo& value, bool raw, bool withUnit);
  TFieldSource fieldSource = nullptr;
  void* fieldSourceContext = nullptr;

  // The engine's slow-process callback, with this object as its context.
  static bool CallbackProcesosLentos(void* context, TMonitorProc& monitor, char const* text, char const* detail,
                                     bool& cancel, EModoProcesosLentos mode, bool longText);
  static void CallbackSkinChanged(void* app);

  // The toolkit's hooks; the user data is this object.
  static void HookTranslateText(void* app, DString& text, int flag);
  static void HookPlaySound(void* app, char const* path, int flags);
  static void HookSetSoundVolume(void* app, int volume, int unused);
  static int HookGetSoundVolume(void* app, int a, int b);
  static void HookSetSoundMute(void* app, int mute, int unused);
  static bool HookGetSoundMute(void* app, int a, int b);
  static bool HookWakeUp(void* app, void* window, int fromPress);
  static void HookQuit(void* app);
  static int HookTextInput(void* app, TPDAUIEngineElement* textBox, int flag);
  static int HookComboChoice(void* app, TPDAUIEngineElement* comboBox, int flag);
  static int HookContextMenu(void* app, TPDAUIEngineElement* menu, int x, int y);
  static int HookAppKey(void* app, int key, int phase, uint32_t heldMs, bool repeat, bool& longPressTaken);
  static void HookSetBrightness(void* app, int a, int b);
  static int HookGetBrightness(void* app, int a, int b);
  static TPDAUIEngineElement* HookCreateUserControl(void* app, char const* tag);
  static int HookTextCommand(void* app, char const* command, char const* auxCommand, uint32_t sinceLastMs);

  // ---- The application's periodic duties (tarvik_app_tick.cpp) ----
  // Run by the main page's heartbeat before its buttons are refreshed: the screen, the day/night colours,
  // the alarms and the battery, in this order.
  virtual void OnApplicationTick();
  // The colours follow the own position's day or night when the automatic mode is on.
  void CheckDayNight();
  // The low-battery page once per low spell (never twice within two minutes), and the unplugged message
  // when external power goes away.
  void WatchBattery();
  // The toolkit clock's times of the last checks, for the whole process.
  static uint32_t lastDayNightCheck;
  static uint32_t lastBatteryCheck;

  // ---- Command dispatcher (execute_command.cpp) ----
  // Pushes the page (the toolkit owns it from then on) with a whole copy of the reply when one was passed,
  // inside the host when the host is a box.
  void PushPage(TPDAUIEngineElementPage* page, TPDAUIEngineCommand const* reply, TPDAUIEngineElement* host);
  // The result byte into the reply, which goes to its sender at once; nothing without a reply.
  static void AnswerReply(TPDAUIEngineCommand* reply, int result);
  // The answer of a command the viewer carried out, routed to whoever waits for it: the sender when it is
  // the top page; when it is a page lower down, the page it opened above it takes the reply over unless
  // that page has one of its own; else the top page.
  void DeliverReply(TPDAUIEngineCommand* reply, int result);
  // The viewer runs the id on the document's selected element; 1 when it did, the answer delivered.
  virtual int RunOnViewer(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text);
  // Whether a routing map can be had for the commands that need one.
  bool RoutingMapAvailable();
  // The warning that no routing map is there, with the reply copied.
  void PushNoRoutingMapBox(TPDAUIEngineCommand const* reply);
  // The question whether to open the favourites when no home place is set, with the reply copied.
  void PushNoHomeBox(TPDAUIEngineCommand const* reply);
  // The colour or road-mode switch behind a waiting box, the mode's screen rotation applied after it.
  int NightOrRoadMode(int command, TPDAUIEngineCommand* reply);
  // The screen into the first free "screenshot-<n>.bmp" of the temporary folder; 1 when it was written.
  int SaveScreenshotToTemporal();
  // The data panels' list (groups "header:field,field" joined by ";") without every whole field n, each
  // with one neighbouring comma; empty groups ";;" then get the filler field 86. Other text stays.
  static std::string RemoveDataPanelField(std::string const& list, int n);
  // The id of a skin's text command "QuorvEngCommand:<digits>"; false for any other text.
  static bool TextCommandId(char const* command, int& id);

  // ---- Engine start-up and the engine's callbacks (tarvik_app_engine.cpp) ----
  // The keyboard layout of the engine's country to the toolkit, then one "datosModificados" command to
  // every page of the stack, bottom up.
  void OnDatosModificados();
  // Registered by InitEngine in this order, each with this object as its context.
  static int32_t CallbackMessageBox(void* app, char const* text, char const* title, uint32_t flags, int32_t timeout);
  static int32_t CallbackProperties(void* app, TElementoGPS* element, int32_t flags);
  static int32_t CallbackListas(void* app, TElementoGPS* element, int32_t flags, TTipoObjetoGPS const* types,
                                EFlagsContextMenuElemGPS contextFlags, char const* title);
  static int32_t CallbackFileOpen(void* app, TOpenFileNameQuorv& request);
  static int32_t CallbackInputText(void* app, char const* title, char const* text, char const* initial, int32_t mode);
  static int32_t CallbackAskRadio(void* app, char const* title, char const* text, Vector<DString>& options,
                                  int32_t chosen);
  static int32_t CallbackAskGeoCode(void* app, char const* text, int32_t flags, char const* second);
  static void CallbackActuScreen(void* app);
  static void CallbackInvalidate(void* app, bool now);
  static void CallbackQuit(void* app);
  static void CallbackDatosModif(void* app, TElementoGPS* element);
  static void CallbackClosePage(void* app, int32_t page);
  static void CallbackActuChecks(void* app);
  static bool CallbackFotoViews(void* app, TStringNomFitx& file, char const* text, int32_t mode);
  static void CallbackLanguageChanged(void* app);
  static int32_t CallbackGetUIEngineMemoryUsed(void* app);
  static void CallbackCPU100mode(void* app, bool on);
  // The splash pictures' folder and name under the program folder.
  static constexpr char kSplashPicture[] = "\\symbols\\internal\\pageSplashNormal";

  // The window class the program's window is published under, which a second start looks for.
  static constexpr char kWindowClass[] = "ZEVEVOZIVUVEROVA";
  static constexpr char kDefaultSkin[] = "palvetro.qskin";
  static constexpr int kApiMessage = 17698;
  static constexpr int kReloadMenuMessage = 6050;

  // ---- Fields, in order ----
  // As the program entry received it; not owned.
  char16_t const* commandLine = nullptr;
  TQuorvGPSEngineInterface engine;
  TPDAUIEngine* toolkit = nullptr;
  TPageMain* mainPage = nullptr;
  TPageSplash* splashPage = nullptr;
  DString versionText;
  // Empty: the "UISkin_Name" setting chooses the skin.
  DString forcedSkinName;
  // Handed to the facade's Close on destruction; cleared once the updater was launched.
  uint8_t shutdownFlag = 1;
  uint8_t keyHookBusy = 0;
  uint8_t fastDayNightPolling = 0;
  uint8_t onExternalPower = 0;
  uint8_t lowBatteryReported = 0;
  int32_t lastBatteryPageTime = 0;
  HINSTANCE instanceHandle = nullptr;
  HWND mainWindow = nullptr;
  // Set when the engine's start-up ended the run: the program then ends with a failure status.
  uint8_t startupFailed = 0;
  // ---- The application's periodic duties (tarvik_app_tick.cpp) ----
  // Set once the battery page has been shown in this run (the two-minute gap counts from then).
  uint8_t batteryPageShown = 0;

 private:
  // One load of the skin the settings name; the error text on failure.
  bool LoadNamedSkin(DString& error);
};
