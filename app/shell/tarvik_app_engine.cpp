#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/pages/comm_dialog_host.h"
#include "app/shell/page_classes.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"

namespace {

// The viewer commands that apply the configured battery pack and the backlight time-out.
constexpr int32_t kCommandBatteryPack = 167;
constexpr int32_t kCommandBacklightTimeout = 168;
// The language text that names the program, the toolkit's caption.
constexpr int32_t kLineaCaption = 1;

// The facade's command lists in the order they are read: the main tool bars, the main menus, then
// the keys, whose items name the tool bars' and menus' commands.
struct TCommandList {
  int index;
  char const* name;
};
constexpr TCommandList kCommandLists[TQuorvGPSEngineInterface::kMenus] = {
    {2, "ZqMenuPPC_ONROAD"}, {3, "ZqMenuPPC_OFFROAD"}, {0, "ZqMenuPPC2_ONROAD"}, {1, "ZqMenuPPC2_OFFROAD"},
    {4, "ZqKeysPPC"}};
constexpr int kKeyList = 4;
// The message-box flag of a box that does not wait for its answer.
constexpr uint32_t kModelessBox = 0x1000;

TTarvikApp& App(void* app) { return *static_cast<TTarvikApp*>(app); }

// The stack as it is now: a page's command may open or close pages, which must not move the walk.
std::vector<TPDAUIEngineElementPage*> Stack(TPDAUIEngine* toolkit) {
  if (toolkit == nullptr) return {};
  return toolkit->pages;
}

bool StillOnStack(TPDAUIEngine* toolkit, TPDAUIEngineElementPage* page) {
  for (TPDAUIEngineElementPage* p : toolkit->pages) {
    if (p == page) return true;
  }
  return false;
}

}  // namespace

int TTarvikApp::InitEngine() {
  TPDAUIEngine& t = *toolkit;
  DString error;
  if (!engine.Inicializa(error)) {
    DString text("Error: ");
    text << error.c_str();
    t.ShowErrorMessage(text.c_str(), t.skinSettings.applicationName.c_str());
    return false;
  }
  TConfig& c = *engine.config;
  int rotation = c.WindowsScreenRotation;
  t.SetScreenRotation(rotation);
  t.SetBrightness(c.Brightness, 0);
  t.SetSoundVolume(c.Volumen, 0);
  if (engine.visor != nullptr) {
    engine.visor->Execute_Command(kCommandBatteryPack, nullptr, nullptr, -1);
    engine.visor->Execute_Command(kCommandBacklightTimeout, nullptr, nullptr, -1);
  }
  t.skinSettings.rightToLeft = engine.GetIdioma_IsRightToLeft() != 0;
  char const* caption = engine.Get_Idioma_GPS(kLineaCaption);
  t.skinSettings.applicationName = caption != nullptr ? caption : "";

  error.Empty();
  if (!engine.Inicializa2(error)) {
    t.ShowErrorMessage(error.c_str(), t.skinSettings.applicationName.c_str());
    return false;
  }
  // The name as the toolkit resolved it is stored; a start on the default skin because the chosen one
  // could not be loaded keeps the choice, so that the skin is back once it is there again.
  bool const fellBack = t.skinSettings.skinName == DString(kDefaultSkin) && !(c.UISkin_Name == kDefaultSkin);
  if (!fellBack) c.UISkin_Name = t.skinSettings.skinName;

  engine.SetCallbackMessageBox(&TTarvikApp::CallbackMessageBox, this);
  engine.SetCallbackProperties(&TTarvikApp::CallbackProperties, this);
  engine.SetCallbackListas(&TTarvikApp::CallbackListas, this);
  engine.SetCallbackFileOpen(&TTarvikApp::CallbackFileOpen, this);
  engine.SetCallbackInputText(&TTarvikApp::CallbackInputText, this);
  engine.SetCallbackAskRadio(&TTarvikApp::CallbackAskRadio, this);
  engine.SetCallbackAskGeoCode(&TTarvikApp::CallbackAskGeoCode, this);
  engine.SetCallbackActuScreen(&TTarvikApp::CallbackActuScreen, this);
  engine.SetCallbackInvalidate(&TTarvikApp::CallbackInvalidate, this);
  engine.SetCallbackQuit(&TTarvikApp::CallbackQuit, this);
  engine.SetCallbackDatosModif(&TTarvikApp::CallbackDatosModif, this);
  engine.SetCallbackClosePage(&TTarvikApp::CallbackClosePage, this);
  engine.SetCallbackActuChecks(&TTarvikApp::CallbackActuChecks, this);
  engine.SetCallbackFotoViews(&TTarvikApp::CallbackFotoViews, this);
  engine.SetCallbackSkinChanged(&TTarvikApp::CallbackSkinChanged, this);
  engine.SetCallbackLanguageChanged(&TTarvikApp::CallbackLanguageChanged, this);
  engine.SetCallbackGetUIEngineMemoryUsed(&TTarvikApp::CallbackGetUIEngineMemoryUsed, this);
  engine.SetCallBackCPU100mode(&TTarvikApp::CallbackCPU100mode, this);
  // The transfers with a GPS device show their dialog and ask their questions through the pages.
  if (commDialogHost == nullptr) commDialogHost = new TCommDialogHost(this);
  Set_Dialogo_Comm_Host(commDialogHost);

  // A list that cannot be read stays empty and the start goes on; the log says which and why, or a
  // missing menu would leave an empty menu with no trace.
  for (TCommandList const& l : kCommandLists) {
    TVectorComandas* list = engine.menus[l.index];
    if (list == nullptr) continue;
    error.Empty();
    if (list->Lee(error)) continue;
    DString line("command list ");
    line << l.name << " not read: " << error.c_str();
    engine.RegistraGPS2(line, true);
  }
  if (TVectorComandas const* keys = engine.menus[kKeyList]) {
    for (int32_t i = 0; i < keys->Count(); ++i) {
      TItemComanda const& item = (*keys)[i];
      t.RegisterAppKey(item.tecla, item.param.c_str());
    }
  }
  return true;
}

int TTarvikApp::GetSplashBitmapPath(DString& path) {
  std::string name = plat::ProgramFolder() + kSplashPicture;
  if (toolkit != nullptr) {
    TPDAUIEngineSkinSettings const& s = toolkit->skinSettings;
    if (s.screenWidth == s.screenHeight) {
      name += "Square";
    } else if (s.landscape) {
      name += "Landscape";
    }
  }
  name += ".qbmp";
  // No fallback to the plain picture: a screen shape without its own picture shows none.
  path = plat::FileExists(name.c_str()) ? name.c_str() : "";
  return !path.IsEmpty();
}

int TTarvikApp::ApplyScreenMode() {
  toolkit->SetWindowMode(engine.config->WindowsMaximizeMode, 0);
  return true;
}

void TTarvikApp::OnDatosModificados() {
  char16_t const* layout = engine.GetCountryKeyboard();
  toolkit->keyboardLetters = layout != nullptr ? DString(layout) : DString();
  TPDAUIEngineCommand command(nullptr, "datosModificados");
  for (TPDAUIEngineElementPage* p : Stack(toolkit)) {
    if (StillOnStack(toolkit, p)) p->OnCommand(&command);
  }
}

int32_t TTarvikApp::CallbackMessageBox(void* app, char const* text, char const* title, uint32_t flags,
                                       int32_t timeout) {
  int const answer = App(app).ShowMessageBox(text, title, flags, timeout);
  // A modeless box answers later through the facade; the engine must not read this as the answer.
  return (flags & kModelessBox) != 0 ? 0 : answer;
}

int32_t TTarvikApp::CallbackProperties(void* app, TElementoGPS* element, int32_t flags) {
  App(app).ShowProperties(element, flags, nullptr);
  return 0;
}

int32_t TTarvikApp::CallbackListas(void* app, TElementoGPS* element, int32_t flags, TTipoObjetoGPS const* types,
                                   EFlagsContextMenuElemGPS contextFlags, char const* title) {
  App(app).ShowLists(element, flags, types, contextFlags, title);
  return 0;
}

int32_t TTarvikApp::CallbackFileOpen(void* app, TOpenFileNameQuorv& request) {
  App(app).ShowFileOpen(request);
  return 0;
}

int32_t TTarvikApp::CallbackInputText(void* app, char const* title, char const* text, char const* initial,
                                      int32_t mode) {
  App(app).ShowInputText(title, text, initial, mode);
  return 0;
}

int32_t TTarvikApp::CallbackAskRadio(void* app, char const* title, char const* text, Vector<DString>& options,
                                     int32_t chosen) {
  App(app).ShowAskRadio(title, text, options, chosen);
  return 0;
}

int32_t TTarvikApp::CallbackAskGeoCode(void* app, char const* text, int32_t flags, char const* second) {
  App(app).ShowAskGeoCode(text, flags, second);
  return 0;
}

void TTarvikApp::CallbackActuScreen(void* app) { App(app).ApplyScreenMode(); }

void TTarvikApp::CallbackInvalidate(void* app, bool now) {
  TPDAUIEngine* t = App(app).toolkit;
  if (t == nullptr || t->pages.empty() || !RedrawnForEngine(t->pages.back())) return;
  t->Invalidate(now ? 1 : 0);
}

void TTarvikApp::CallbackQuit(void* app) {
  if (TPDAUIEngine* t = App(app).toolkit) t->Quit();
}

void TTarvikApp::CallbackDatosModif(void* app, TElementoGPS*) { App(app).OnDatosModificados(); }

void TTarvikApp::CallbackClosePage(void*, int32_t) {}

void TTarvikApp::CallbackActuChecks(void* app) {
  TPDAUIEngine* t = App(app).toolkit;
  for (TPDAUIEngineElementPage* p : Stack(t)) {
    if (!StillOnStack(t, p) || !TakesGlobalChecks(p)) continue;
    TPDAUIEngineCommand command(nullptr, "actuChecksGlobal");
    p->OnCommand(&command);
  }
}

bool TTarvikApp::CallbackFotoViews(void* app, TStringNomFitx& file, char const* text, int32_t mode) {
  App(app).ShowPhoto(file, text, mode);
  return false;
}

void TTarvikApp::CallbackLanguageChanged(void* app) {
  TTarvikApp& a = App(app);
  if (a.toolkit == nullptr) return;
  a.toolkit->skinSettings.language = a.engine.config->num_idioma;
  a.toolkit->skinSettings.rightToLeft = a.engine.GetIdioma_IsRightToLeft() != 0;
}

int32_t TTarvikApp::CallbackGetUIEngineMemoryUsed(void* app) {
  TPDAUIEngine* t = App(app).toolkit;
  return t != nullptr ? t->GetMemorySize() : 0;
}

void TTarvikApp::CallbackCPU100mode(void* app, bool on) {
  if (TPageMain* m = App(app).mainPage) m->SetCPU100Mode(on, 0);
}
