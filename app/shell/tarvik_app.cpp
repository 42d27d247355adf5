/*
 * Joins the GPS engine facade to the UI toolkit and carries the program from start to exit. Init
 * expects the toolkit to exist already; it installs the hooks, loads the skin and runs the
 * engine's start under the modal splash page, after which Run shows the main page. The static
 * functions are the toolkit's and the engine's way back in: they cast their context pointer to the
 * application object and forward to the engine or to one of its methods. The application object
 * owns both pages and the toolkit and deletes them itself.
 */
#include "app/shell/tarvik_app.h"

#include "app/pages/comm_dialog_host.h"
#include "app/shell/page_main.h"
#include "app/shell/page_splash.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/base/monitor_proc.h"
#include "engine/facade/config.h"
#include "platform/file_system.h"

TTarvikApp::TTarvikApp() {
  // The splash page writes its own "v. " in front of this text, so the constant's tag is taken out
  // here.
  versionText = TQuorvGPSEngineInterface::kVersionAppDll;
  versionText.Sustituye("_Version__", "");
}

TTarvikApp::~TTarvikApp() {
  // No transfer shows its dialog through this object once the facade is closing.
  if (commDialogHost != nullptr) {
    // A host that some other code has registered since is left in place; just this object's own is
    // withdrawn before it is deleted.
    if (Dialogo_Comm_Host() == commDialogHost) Set_Dialogo_Comm_Host(nullptr);
    delete commDialogHost;
    commDialogHost = nullptr;
  }
  // The facade closes while the pages and the toolkit still exist; its destructor runs last, after
  // this body, as the object's last member to go.
  engine.Close(shutdownFlag != 0);
  // A slow process started after this object is gone must not show its page through it.
  SetCallbackProcesosLentos(nullptr, nullptr);
  delete splashPage;
  splashPage = nullptr;
  delete mainPage;
  mainPage = nullptr;
  // The pages were constructed with this toolkit's pointer, so they go before it.
  delete toolkit;
  toolkit = nullptr;
  forcedSkinName.Empty();
  versionText.Empty();
}

// False means that no skin could be loaded. An engine start that fails under the splash page still
// gives true and is reported through startupFailed.
bool TTarvikApp::Init() {
  SetCallbackProcesosLentos(&TTarvikApp::CallbackProcesosLentos, this);
  TPDAUIEngine& t = *toolkit;
  // The hooks cast their first argument straight back to TTarvikApp, so this has to be the
  // application object itself.
  t.userData = this;
  t.TranslateTextHook = &TTarvikApp::HookTranslateText;
  t.PlaySoundHook = &TTarvikApp::HookPlaySound;
  t.SetSoundVolumeHook = &TTarvikApp::HookSetSoundVolume;
  t.GetSoundVolumeHook = &TTarvikApp::HookGetSoundVolume;
  t.GetSoundMuteHook = &TTarvikApp::HookGetSoundMute;
  t.SetSoundMuteHook = &TTarvikApp::HookSetSoundMute;
  t.SkinChangedHook = &TTarvikApp::CallbackSkinChanged;
  t.WakeUpHook = &TTarvikApp::HookWakeUp;
  t.QuitHook = &TTarvikApp::HookQuit;
  t.TextInputHook = &TTarvikApp::HookTextInput;
  t.ComboChoiceHook = &TTarvikApp::HookComboChoice;
  t.ContextMenuHook = &TTarvikApp::HookContextMenu;
  t.AppKeyHook = &TTarvikApp::HookAppKey;
  t.SetBrightnessHook = &TTarvikApp::HookSetBrightness;
  t.GetBrightnessHook = &TTarvikApp::HookGetBrightness;
  t.CreateUserControlHook = &TTarvikApp::HookCreateUserControl;
  t.TextCommandHook = &TTarvikApp::HookTextCommand;

  TConfig& c = *engine.config;
  t.paintKind = c.idc__driver;
  t.soundEnabled = c.Beep_on_Clicks;

  std::string const program = plat::ProgramFolder();
  t.skinsFolder = (program + "\\symbols\\skins").c_str();
  t.soundsFolder = (program + "\\symbols\\sounds").c_str();
  t.temporaryFolder = c.Temporal.c_str();

  std::string const keys = program + "\\ZqKeysPPC2.qxml";
  if (!t.keysManager.Load(keys.c_str(), &t)) {
    // No bindings is a usable start; the log tells why the keys do nothing.
    DString line("no key bindings from ");
    line << keys.c_str();
    engine.RegistraGPS2(line, true);
  }

  // A forced name wins over the configured one for this run; the configuration is not changed.
  t.skinSettings.skinName = forcedSkinName.IsEmpty() ? DString(c.UISkin_Name.c_str()) : forcedSkinName;
  if (LoadSkin() == 0) return false;

  // Made before the splash page runs, because the two window messages registered next need it as
  // their target.
  mainPage = CreateMainPage();
  t.AddNativeMessageCommand(kApiMessage, "WM_QUORVGPS_API", mainPage);
  t.AddNativeMessageCommand(kReloadMenuMessage, "WM_ZKV_RELOADMENU", mainPage);
  t.skinSettings.language = c.num_idioma;

  splashPage = CreateSplashPage();
  // The whole engine start happens inside this call, driven by the splash page's timer; it returns
  // once that page has closed, whether the start succeeded or was abandoned.
  t.RunModal(splashPage);
  return true;
}

// The result is 0 on all paths, so a failed start has to be read from startupFailed. An early
// return skips both the main page and AfterRun; a toolkit already told to quit skips just the main
// page.
int TTarvikApp::Run() {
  delete splashPage;
  splashPage = nullptr;
  if (RunUpdater(new DString(commandLine)) != 0) return 0;
  // The callee deletes the string it is given, hence a fresh copy for this call.
  if (ProcessCommandLine(new DString(commandLine))) return 0;
  if (!toolkit->quit) toolkit->RunModal(mainPage);
  AfterRun();
  return 0;
}

// Takes ownership of the string. False lets Run go on to the main page; true would end the run
// there.
bool TTarvikApp::ProcessCommandLine(DString* commandLine) {
  delete commandLine;
  return false;
}

void TTarvikApp::AfterRun() {}

int TTarvikApp::ShowProperties(TElementoGPS*, int, TPDAUIEngineCommand const*) { return 0; }
int TTarvikApp::ShowLists(TElementoGPS*, int, TTipoObjetoGPS const*, EFlagsContextMenuElemGPS, char const*) {
  return 0;
}
int TTarvikApp::ShowFileOpen(TOpenFileNameQuorv&) { return 0; }
int TTarvikApp::ShowContextMenu(TPDAUIEngineElement*) { return 0; }

// The variant passed to the toolkit adds 1 for night vision and 2 when OffRoadOnRoadMode is
// anything but 1: night with mode 0 gives 3, day with mode 1 gives 0.
bool TTarvikApp::LoadNamedSkin(DString& error) {
  TConfig& c = *engine.config;
  int const night = static_cast<int>(c.Vision_Nocturna) != 0 ? 1 : 0;
  int const offRoad = static_cast<int>(c.OffRoadOnRoadMode) != 1 ? 2 : 0;
  DString name = toolkit->skinSettings.skinName;
  error.Empty();
  return toolkit->LoadSkin(name, night + offRoad, error);
}

int TTarvikApp::LoadSkin() {
  DString error;
  if (LoadNamedSkin(error)) return 1;
  // The stored choice may name a skin that was removed or is of another version; the program still
  // starts on the default skin rather than not at all, and the choice stays as stored.
  if (toolkit->skinSettings.skinName != DString(kDefaultSkin)) {
    // Changes the toolkit's setting alone, so later reloads in this run start from the default
    // skin.
    toolkit->skinSettings.skinName = kDefaultSkin;
    // Kept apart from the first error, so that the log and the message box tell why the requested
    // skin failed, not why the default did.
    DString second;
    if (LoadNamedSkin(second)) return 1;
  }
  engine.RegistraGPS2(error, true);
  toolkit->ShowErrorMessage(error.c_str(), toolkit->skinSettings.applicationName.c_str());
  return 0;
}


TPageMain* TTarvikApp::CreateMainPage() { return new TPageMain(this); }
TPageSplash* TTarvikApp::CreateSplashPage() { return new TPageSplash(this); }

// A field source, when set, replaces the engine entirely: its false is the final answer and the
// engine is not asked as well.
bool TTarvikApp::Retorna_Val_Campo_Global(TEnumCampo field, TValCampo& value, bool raw, bool withUnit) {
  if (fieldSource != nullptr) return fieldSource(fieldSourceContext, field, value, raw, withUnit);
  return engine.Retorna_Val_Campo_Global(field, value, raw, withUnit);
}

bool TTarvikApp::CallbackProcesosLentos(void* context, TMonitorProc& monitor, char const* text, char const* detail,
                                        bool& cancel, EModoProcesosLentos mode, bool longText) {
  return static_cast<TTarvikApp*>(context)->ShowSlowProcess(monitor, text, detail, cancel, mode, longText) != 0;
}

// Reloads the last page of the stack even when no skin could be loaded; LoadSkin has shown the
// error by then.
void TTarvikApp::CallbackSkinChanged(void* app) {
  auto* a = static_cast<TTarvikApp*>(app);
  a->LoadSkin();
  if (a->toolkit != nullptr && !a->toolkit->pages.empty()) a->toolkit->pages.back()->Reload();
}

void TTarvikApp::HookTranslateText(void* app, DString& text, int) {
  static_cast<TTarvikApp*>(app)->engine.Sustituye_Id_Idioma(text);
}

void TTarvikApp::HookPlaySound(void* app, char const* path, int flags) {
  static_cast<TTarvikApp*>(app)->engine.PlaySoundW(path, flags);
}
void TTarvikApp::HookSetSoundVolume(void* app, int volume, int) {
  static_cast<TTarvikApp*>(app)->engine.SetSoundVolume(volume);
}
int TTarvikApp::HookGetSoundVolume(void* app, int, int) { return static_cast<TTarvikApp*>(app)->engine.GetSoundVolume(); }
void TTarvikApp::HookSetSoundMute(void* app, int mute, int) {
  static_cast<TTarvikApp*>(app)->engine.SetSoundMute(mute != 0);
}
bool TTarvikApp::HookGetSoundMute(void* app, int, int) { return static_cast<TTarvikApp*>(app)->engine.GetSoundMute(); }
bool TTarvikApp::HookWakeUp(void* app, void*, int) { return static_cast<TTarvikApp*>(app)->engine.WakeUpClick(); }
void TTarvikApp::HookQuit(void* app) { static_cast<TTarvikApp*>(app)->OnQuit(); }

int TTarvikApp::HookTextInput(void* app, TPDAUIEngineElement* textBox, int flag) {
  static_cast<TTarvikApp*>(app)->ShowInputTextForElement("", "", textBox, flag);
  return 1;
}
int TTarvikApp::HookComboChoice(void* app, TPDAUIEngineElement* comboBox, int) {
  static_cast<TTarvikApp*>(app)->ShowComboChoice("", comboBox);
  return 1;
}
// Answers 1 whatever ShowContextMenu returns.
int TTarvikApp::HookContextMenu(void* app, TPDAUIEngineElement* menu, int, int) {
  static_cast<TTarvikApp*>(app)->ShowContextMenu(menu);
  return 1;
}
int TTarvikApp::HookAppKey(void* app, int key, int phase, uint32_t heldMs, bool repeat, bool& longPressTaken) {
  return static_cast<TTarvikApp*>(app)->OnAppKey(key, phase, heldMs, repeat, longPressTaken);
}
void TTarvikApp::HookSetBrightness(void* app, int brightness, int) {
  static_cast<TTarvikApp*>(app)->engine.SetBrightness(brightness);
}
int TTarvikApp::HookGetBrightness(void* app, int, int) { return static_cast<TTarvikApp*>(app)->engine.GetBrightness(); }

