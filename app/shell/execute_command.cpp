// The command dispatcher: every command of the program, from menus, tool bars, keys, skin texts and
// the pages' own requests, ends here. The application's pages and jobs are handled here; every other id
// goes to the map viewer, with the caller's reply routed back to it.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/pages/page_menu_address.h"
#include "app/pages/page_menu_choose_with_map.h"
#include "app/pages/page_message_box.h"
#include "app/pages/page_show_in_map.h"
#include "app/pages/page_where_i_am.h"
#include "app/shell/page_main.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "platform/file_system.h"

namespace {

// The commands whose pages or jobs are the application's own.
enum : int {
  kCmdCancelTop = 11,
  kCmdShowElement = 123,
  kCmdShowElementToo = 157,
  kCmdShowHome = 185,
  kCmdWhereIAm = 188,
  kCmdGoHome = 271,
  kCmdAddress = 272,
  kCmdMyDestinations = 274,
  kCmdChooseOnMap = 275,
  kCmdHomeAddress = 278,
  kCmdHomeOnMap = 279,
  kCmdFavourites = 2519,
};

// The moving-map line of the box shown when a command needs the routing map and there is none.
constexpr int kLineaNoRoutingMap = 105;
// The moving-map line asking whether to open the favourites when no home place is set.
constexpr int kLineaNoHome = 202;

// The element lists and menus act on.
TElementoGPS* SelectedElement(TQuorvGPSEngineInterface& engine) {
  TVisor_QuorvGPSPocket* v = engine.visor;
  if (v == nullptr || v->datos_pocket == nullptr) return nullptr;
  return v->datos_pocket->seleccionado;
}

}  // namespace

int TTarvikApp::RotateDirectionCommand(int command) {
  if (toolkit == nullptr) return command;
  int column;
  switch (toolkit->skinSettings.rotationAngle) {
    case 90:
      column = 0;
      break;
    case 180:
      column = 1;
      break;
    case 270:
      column = 2;
      break;
    default:
      return command;
  }
  // The map moves and pans turn with the screen, so that "up" stays up for the user.
  struct TRow {
    int id;
    int turned[3];
  };
  static constexpr TRow kRows[] = {
      {132, {135, 133, 134}}, {133, {134, 132, 135}}, {134, {132, 135, 133}}, {135, {133, 134, 132}},
      {158, {160, 161, 159}}, {159, {158, 160, 161}}, {160, {161, 159, 158}}, {161, {159, 158, 160}},
  };
  for (TRow const& row : kRows) {
    if (row.id == command) return row.turned[column];
  }
  return command;
}

void TTarvikApp::PushPage(TPDAUIEngineElementPage* page, TPDAUIEngineCommand const* reply, TPDAUIEngineElement* host) {
  if (reply != nullptr) page->reply = *reply;
  toolkit->ShowPage(page, dynamic_cast<TPDAUIEngineElementBox*>(host));
}

void TTarvikApp::AnswerReply(TPDAUIEngineCommand* reply, int result) {
  if (reply == nullptr) return;
  reply->result = static_cast<uint8_t>(result);
  if (reply->sender != nullptr) reply->sender->OnCommand(reply);
}

void TTarvikApp::DeliverReply(TPDAUIEngineCommand* reply, int result) {
  if (reply == nullptr || toolkit == nullptr) return;
  std::vector<TPDAUIEngineElementPage*>& stack = toolkit->pages;
  reply->result = static_cast<uint8_t>(result);
  if (stack.empty()) {
    if (reply->sender != nullptr) reply->sender->OnCommand(reply);
    return;
  }
  TPDAUIEngineElementPage* const top = stack.back();
  if (reply->sender == top) {
    top->OnCommand(reply);
    return;
  }
  for (size_t i = 0; i + 1 < stack.size(); ++i) {
    if (stack[i] != reply->sender) continue;
    // The sender waits under a page it opened: the answer follows when that page closes, unless the page
    // already carries a reply of its own.
    TPDAUIEngineElementPage* const above = stack[i + 1];
    if (above->reply.command.IsEmpty()) {
      above->reply = *reply;
    } else {
      above->OnCommand(reply);
    }
    return;
  }
  top->OnCommand(reply);
}

int TTarvikApp::RunOnViewer(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text) {
  TVisor_QuorvGPSPocket* v = engine.visor;
  bool const done =
      v != nullptr && v->Execute_Element_Command(command, SelectedElement(engine), nullptr, text, repeatMs);
  int const result = done ? 1 : 0;
  DeliverReply(reply, result);
  return result;
}

bool TTarvikApp::RoutingMapAvailable() { return engine.Carga_Mapa_Vectorial_Routing(3, nullptr); }

void TTarvikApp::PushNoRoutingMapBox(TPDAUIEngineCommand const* reply) {
  auto* box = new TPageMessageBox(this, 0);
  box->type = TPageMessageBox::PageMessageBoxTypeWarning;
  box->text = engine.Get_Idioma_Movingmap(kLineaNoRoutingMap);
  PushPage(box, reply, nullptr);
}

void TTarvikApp::PushNoHomeBox(TPDAUIEngineCommand const* reply) {
  auto* box = new TPageMessageBox(this, 0);
  box->type = TPageMessageBox::PageMessageBoxTypeYesNo;
  box->text = engine.Get_Idioma_Movingmap(kLineaNoHome);
  box->commandOnYes = kCmdFavourites;
  PushPage(box, reply, nullptr);
}

namespace {

// The commands whose work is the application's own.
enum : int {
  kCmdToggleWindow = 128,
  kCmdNightVision = 129,
  kCmdCalibrate = 183,
  kCmdRotateScreen = 184,
  kCmdUIScale = 194,
  kCmdCreateWaypoint = 205,
  kCmdRemoveDataField = 240,
  kCmdRoadMode = 276,
  kCmdShutdownQuestion = 506,
  kCmdScreenshot = 550,
  kCmdLock = 551,
  kCmdFullScreen = 564,
  kCmdUnplugged = 672,
  kCmdForcedShutdown = 673,
  kCmdForcedShutdownToo = 674,
  kCmdVideoOn = 675,
  kCmdSimulator = 807,
  kCmdItinerary = 2465,
  kCmdPoiByName = 2528,
  kCmdCardChanged = 2611,
};

// The system's code of a device that went away, as the card-change message carries it.
constexpr int kDeviceRemoved = 32772;
// The window modes the toggle goes between, and the full-screen mode.
constexpr int kWindowMaximized = 3;
constexpr int kWindowNormal = 1;
constexpr int kWindowFull = 4;
// Empty data-panel groups are given this field, so that the panel keeps a box where the user removed
// the last one.
constexpr char kEmptyGroupFix[] = ";86;";

// The language lines of the shutdown question and of the shutdown messages.
constexpr int kLineaShutdownQuestion = 2;
constexpr int kLineaUnplugged = 260;
constexpr int kLineaForcedShutdown = 268;
constexpr int kLineaForcedShutdownToo = 270;
constexpr int kUnpluggedTimeoutSeconds = 1800;
constexpr int kForcedTimeoutSeconds = 10;
// How long the saved-screenshot notice stays.
constexpr int kScreenshotNoticeSeconds = 1;

bool AllDigits(std::string const& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether the field text is the whole number n.
bool IsField(std::string const& field, int n) {
  if (n < 0 || !AllDigits(field) || field.size() > 9) return false;
  return std::atoi(field.c_str()) == n;
}

// One group of a data-panel list without field n: the field goes with the comma before it, or with the
// one after it when it is the first of its group.
std::string RemoveFromGroup(std::string const& group, int n) {
  size_t const colon = group.find(':');
  size_t const from = colon == std::string::npos ? 0 : colon + 1;
  std::vector<std::string> fields;
  size_t p = from;
  while (true) {
    size_t const comma = group.find(',', p);
    fields.push_back(group.substr(p, comma == std::string::npos ? std::string::npos : comma - p));
    if (comma == std::string::npos) break;
    p = comma + 1;
  }
  std::vector<std::string> kept;
  bool removed = false;
  for (std::string const& f : fields) {
    if (IsField(f, n)) {
      removed = true;
    } else {
      kept.push_back(f);
    }
  }
  if (!removed) return group;
  std::string out = group.substr(0, from);
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += ',';
    out += kept[i];
  }
  return out;
}

}  // namespace

std::string TTarvikApp::RemoveDataPanelField(std::string const& list, int n) {
  std::string out;
  size_t p = 0;
  while (true) {
    size_t const semi = list.find(';', p);
    out += RemoveFromGroup(list.substr(p, semi == std::string::npos ? std::string::npos : semi - p), n);
    if (semi == std::string::npos) break;
    out += ';';
    p = semi + 1;
  }
  for (size_t at = out.find(";;"); at != std::string::npos; at = out.find(";;", at)) {
    out.replace(at, 2, kEmptyGroupFix);
  }
  return out;
}

int TTarvikApp::NightOrRoadMode(int command, TPDAUIEngineCommand* reply) {
  TConfig& c = *engine.config;
  // The engine's switch reloads maps and skins; the user sees that the program works meanwhile.
  auto* wait = new TPageMessageBox(this, 0);
  wait->type = TPageMessageBox::PageMessageBoxTypeNoButtons;
  wait->title = "Tarvik";
  wait->text = toolkit->TranslateText(DString("{E283}"));
  PushPage(wait, nullptr, nullptr);
  toolkit->Invalidate(1);
  int const staticBefore = c.UseStaticNavigation_p;
  TVisor_QuorvGPSPocket* v = engine.visor;
  bool const done = v != nullptr && v->Execute_Element_Command(command, SelectedElement(engine), nullptr, nullptr, -1);
  int rotation = c.WindowsScreenRotation;
  toolkit->SetScreenRotation(rotation);
  int const staticAfter = c.UseStaticNavigation_p;
  if (staticAfter != staticBefore) engine.SetStaticNavigation(staticAfter != 0);
  // The viewer's work may have closed pages of its own; the box is closed only while it is there.
  std::vector<TPDAUIEngineElementPage*>& stack = toolkit->pages;
  if (std::find(stack.begin(), stack.end(), wait) != stack.end()) wait->CloseWithAnswer(1);
  int const result = done ? 1 : 0;
  AnswerReply(reply, result);
  return result;
}

int TTarvikApp::SaveScreenshotToTemporal() {
  std::string folder = engine.config->Temporal.c_str();
  if (!folder.empty() && folder.back() != plat::kDirSep && folder.back() != '/') folder += plat::kDirSep;
  std::string file;
  for (int n = 1;; ++n) {
    file = folder + "screenshot-" + std::to_string(n) + ".bmp";
    if (!plat::FileExists(file.c_str()) && !plat::FolderExists(file.c_str())) break;
  }
  // Only a picture that was written is announced as saved; a missing folder makes nothing elsewhere.
  bool const saved = plat::FolderExists(folder.c_str()) && toolkit->SaveScreenshot(file.c_str());
  if (!saved) {
    std::string const text = "The screenshot could not be saved as " + file;
    toolkit->ShowErrorMessage(text.c_str(), toolkit->skinSettings.applicationName.c_str());
    return 0;
  }
  DString const notice = toolkit->TranslateText(DString("{R209}"));
  ShowMessageBox(notice.c_str(), "", 0, kScreenshotNoticeSeconds);
  return 1;
}

int TTarvikApp::ExecuteCommand(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text, int first,
                               int second, TPDAUIEngineElement* host) {
  command = RotateDirectionCommand(command);
  // The main page and its window messages exist before the engine has started; until then no command
  // has anything to act on.
  if (toolkit == nullptr || engine.visor == nullptr) return 0;
  TConfig& c = *engine.config;
  std::vector<TPDAUIEngineElementPage*>& stack = toolkit->pages;
  switch (command) {
    // ---- Commands that open one page ----
    case kCmdShowElement:
    case kCmdShowElementToo:
      PushPage(new TPageShowInMap(this, SelectedElement(engine)), reply, host);
      return 0;
    case kCmdWhereIAm:
      PushPage(new TPageWhereIAm(this), reply, host);
      return 0;
    case kCmdShowHome: {
      TGeoCode* home = engine.GetHomeGeocode();
      if (home != nullptr) {
        PushPage(new TPageShowInMap(this, home), reply, host);
      } else {
        PushNoHomeBox(reply);
      }
      return 0;
    }
    case kCmdCreateWaypoint:
      PushPage(new TPageMessageBoxCreateWpt(this), reply, nullptr);
      return 0;
    case kCmdShutdownQuestion: {
      // A second request while the question is up shows no second box.
      auto* top = stack.empty() ? nullptr : dynamic_cast<TPageMessageBox*>(stack.back());
      if (top != nullptr && top->type == TPageMessageBox::PageMessageBoxTypeShutdown) return 0;
      auto* box = new TPageMessageBox(this, 0);
      box->type = TPageMessageBox::PageMessageBoxTypeShutdown;
      box->text = engine.Get_Idioma_GPS(kLineaShutdownQuestion);
      PushPage(box, nullptr, nullptr);
      return 0;
    }
    // The pages that need the routing map; until a page is part of the program its row shows only the
    // warning when there is no routing map.
    case kCmdAddress:
      if (RoutingMapAvailable()) {
        PushPage(new TPageMenuAddress(this, "", TPageMenuAddress::kModeNavigate), reply, host);
      } else {
        PushNoRoutingMapBox(reply);
      }
      return 0;
    case kCmdHomeAddress:
      if (RoutingMapAvailable()) {
        PushPage(new TPageMenuAddress(this, "", TPageMenuAddress::kModeHome), reply, nullptr);
      } else {
        PushNoRoutingMapBox(reply);
      }
      return 0;
    case kCmdMyDestinations:
    case kCmdItinerary:
    case kCmdFavourites:
      if (!RoutingMapAvailable()) PushNoRoutingMapBox(reply);
      return 0;
    case kCmdSimulator:
      if (static_cast<int>(c.OffRoadOnRoadMode) == 1 && !engine.Carga_Mapa_Vectorial_Routing(0, nullptr)) {
        PushNoRoutingMapBox(reply);
        return 1;
      }
      return 0;
    case kCmdPoiByName:
      if (!engine.Carga_Mapa_Vectorial_Routing(2, text)) {
        auto* box = new TPageMessageBox(this, 0);
        box->type = TPageMessageBox::PageMessageBoxTypeInformation;
        box->text = engine.Get_Idioma_Movingmap(kLineaNoRoutingMap);
        PushPage(box, reply, nullptr);
      }
      return 0;
    case kCmdChooseOnMap:
    case kCmdHomeOnMap: {
      DString name;
      NomComanda(static_cast<TComandasQuorvGPS>(command), name);
      int const mode = command == kCmdChooseOnMap ? TPageMenuChooseWithMap::kModeNavigate
                                                  : TPageMenuChooseWithMap::kModeHome;
      PushPage(new TPageMenuChooseWithMap(this, name.c_str(), mode), reply, host);
      return 0;
    }
    // Pages of the program not built yet: the command does nothing, and never reaches the viewer.
    case 12:
    case 126:
    case 147:
    case 151:
    case 354:
    case 451:
    case 751:
    case 851:
    case 187:
    case 562:
    case 596:
    case 501:
    case 561:
    case 1013:
    case 193:
    case 230:
    case 232:
    case 247:
    case 273:
    case 405:
    case 508:
    case kCmdLock:
    case 600:
    case 671:
    case 702:
    case 755:
    case 865:
    case 802:
    case 870:
    case 1101:
    case 1504:
    case 2463:
    case 2464:
    case 2508:
      return 0;

    // ---- The application's own jobs ----
    case kCmdCancelTop:
      if (!stack.empty()) {
        TPDAUIEngineCommand cancel(nullptr, "cancel");
        stack.back()->OnCommand(&cancel);
      }
      return 1;
    case kCmdToggleWindow: {
      int const mode = static_cast<int>(c.WindowsMaximizeMode) == kWindowMaximized ? kWindowNormal : kWindowMaximized;
      toolkit->SetWindowMode(mode, 0);
      c.WindowsMaximizeMode = mode;
      AnswerReply(reply, 1);
      return 0;
    }
    case kCmdNightVision:
    case kCmdRoadMode:
      return NightOrRoadMode(command, reply);
    case kCmdCalibrate: {
      // The display must not go dark while the user taps the calibration marks.
      int const saver = c.ScreenSaveBatsTimer;
      c.ScreenSaveBatsTimer = 0;
      int const calibrated = toolkit->CalibrateTouch();
      engine.WakeUpClick();
      c.ScreenSaveBatsTimer = saver;
      AnswerReply(reply, calibrated != 0 ? 1 : 0);
      return 0;
    }
    case kCmdRotateScreen: {
      int rotation = -1;
      toolkit->SetScreenRotation(rotation);
      c.WindowsScreenRotation = rotation;
      return 0;
    }
    case kCmdUIScale:
      toolkit->SetScale(static_cast<int>(static_cast<float>(c.WindowsScale)));
      return 0;
    case kCmdRemoveDataField: {
      std::string const before = c.Campos_Status_MovingMap_OnOffRoad5.c_str();
      std::string const after = RemoveDataPanelField(before, second);
      if (after != before) c.Campos_Status_MovingMap_OnOffRoad5 = after.c_str();
      OnDatosModificados();
      AnswerReply(reply, 1);
      return 1;
    }
    case kCmdGoHome: {
      if (engine.GetHomeGeocode() == nullptr) {
        PushNoHomeBox(reply);
        return 0;
      }
      TVisor_QuorvGPSPocket* v = engine.visor;
      int const result = v != nullptr && v->Execute_Element_Command(command, nullptr, nullptr, text, repeatMs) ? 1 : 0;
      AnswerReply(reply, result);
      return result;
    }
    case kCmdScreenshot:
      SaveScreenshotToTemporal();
      return 0;
    case kCmdFullScreen:
      toolkit->SetWindowMode(kWindowFull, 0);
      AnswerReply(reply, 1);
      return 0;
    case kCmdUnplugged:
      if (static_cast<bool>(c.BatteryManagementON)) {
        MessageAndShutdown(engine.Get_Idioma_GPS(kLineaUnplugged), false, kUnpluggedTimeoutSeconds);
      }
      return 0;
    case kCmdForcedShutdown:
      MessageAndShutdown(engine.Get_Idioma_GPS(kLineaForcedShutdown), true, kForcedTimeoutSeconds);
      return 0;
    case kCmdForcedShutdownToo:
      MessageAndShutdown(engine.Get_Idioma_GPS(kLineaForcedShutdownToo), true, kForcedTimeoutSeconds);
      return 0;
    case kCmdVideoOn:
      if (!engine.SetVideoPowerOnIfOff()) engine.CancelPowerOff(first, second);
      return 0;
    case 2522:
    case 2540:
    case 2541:
      return 0;
    case kCmdCardChanged:
      engine.SD_Changed(first == kDeviceRemoved);
      OnDatosModificados();
      return 0;
    default:
      return RunOnViewer(command, reply, repeatMs, text);
  }
}

namespace {

constexpr int kKeyList = 4;
constexpr int kCmdZoomIn = 101;
constexpr int kCmdZoomOut = 102;
constexpr int kCmdMoveUp = 132;
constexpr int kCmdMoveDown = 133;
constexpr int kCmdMoveLeft = 134;
constexpr int kCmdMoveRight = 135;
constexpr int kCmdCentre = 165;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyEnter = 13;
// Enter held longer than this is a long press.
constexpr uint32_t kLongPressMs = 599;
constexpr int kPhaseDown = 0;
constexpr int kPhaseHeld = 1;
constexpr int kPhaseUp = 2;

constexpr char kTextCommandPrefix[] = "QuorvEngCommand:";

// Sends a new command of that text to the page; whether the page took it.
bool SendToPage(TPDAUIEngineElementPage* page, char const* text) {
  TPDAUIEngineCommand c(nullptr, text);
  page->OnCommand(&c);
  return c.handled != 0;
}

// Clears the flag on every way out.
struct TBusy {
  explicit TBusy(uint8_t& f) : flag(f) { flag = 1; }
  ~TBusy() { flag = 0; }
  uint8_t& flag;
};

}  // namespace

int TTarvikApp::OnAppKey(int key, int phase, uint32_t heldMs, bool repeat, bool& longPressTaken) {
  if (keyHookBusy != 0) return 0;
  TBusy busy(keyHookBusy);
  TVectorComandas* keys = engine.menus[kKeyList];
  if (keys == nullptr || toolkit == nullptr) return 0;
  TPDAUIEngine& t = *toolkit;
  int result = 0;
  // A command may change the list (a reload of the menus) or the pages: both are looked at afresh.
  for (int32_t i = 0; i < keys->Count(); ++i) {
    TItemComanda const& item = (*keys)[i];
    if (item.tecla != key) continue;
    int const id = item.comanda;
    DString const param = item.param;
    std::vector<TPDAUIEngineElementPage*>& stack = t.pages;
    if (id <= 0) {
      if (param.IsEmpty()) continue;
      if (t.locked) return 0;
      result = 0;
      if (phase == kPhaseDown && !stack.empty()) result = SendToPage(stack.back(), param.c_str()) ? 1 : 0;
      continue;
    }
    if (t.locked && id != kCmdLock) return 0;
    TPDAUIEngineElementPage* const top = stack.empty() ? nullptr : stack.back();
    if (top != nullptr && top->arrowKeysChangeFocus) {
      int arrow = 0;
      switch (id) {
        case kCmdZoomIn:
        case kCmdZoomOut:
          if (phase == kPhaseDown) {
            SendToPage(top, id == kCmdZoomIn ? "zoomIn" : "zoomOut");
            longPressTaken = false;
          }
          result = 1;
          continue;
        case kCmdMoveUp:
          arrow = kKeyUp;
          break;
        case kCmdMoveDown:
          arrow = kKeyDown;
          break;
        case kCmdMoveLeft:
          arrow = kKeyLeft;
          break;
        case kCmdMoveRight:
          arrow = kKeyRight;
          break;
        case kCmdCentre:
          arrow = kKeyEnter;
          break;
        default:
          break;
      }
      if (arrow != 0) {
        if (phase == kPhaseDown && !(arrow == kKeyEnter && repeat)) {
          t.OnKeyDown(arrow);
        } else if (phase == kPhaseHeld && arrow == kKeyEnter) {
          t.OnChar(arrow, 1);
        } else if (phase == kPhaseUp) {
          t.OnKeyUp(arrow);
        }
        result = 1;
        continue;
      }
    }
    if (top != nullptr && id == kCmdCentre) {
      if (phase == kPhaseUp) {
        if (heldMs > kLongPressMs) {
          bool handled = false;
          top->OnLongPress(0, 0, handled);
          if (handled) longPressTaken = true;
        } else {
          SendToPage(top, "moveCenter");
        }
      }
      result = 1;
      continue;
    }
    if (ComandaRepetitiva(id)) {
      // The main page repeats held commands on its own timer, so that the repeat does not depend on the
      // keyboard's auto-repeat.
      auto* main = stack.empty() ? nullptr : dynamic_cast<TPageMain*>(stack.front());
      result = 0;
      if (main == nullptr) continue;
      uint32_t const now = t.GetElapsedMs();
      if (phase == kPhaseDown) {
        if (!repeat) main->heldRepeatCommands.push_back(id);
        main->OnTimer(now, now);
        result = 1;
      } else if (phase == kPhaseHeld) {
        result = 1;
      } else if (phase == kPhaseUp) {
        std::vector<int32_t>& held = main->heldRepeatCommands;
        held.erase(std::remove(held.begin(), held.end(), id), held.end());
        if (held.empty()) main->lastRepeatTime = 0;
        main->OnTimer(now, now);
      }
      continue;
    }
    result = 0;
    if (phase == kPhaseDown && !repeat) {
      result = ExecuteCommand(id, nullptr, 0, param.c_str(), 0, 0, nullptr) != 0 ? 1 : 0;
      if (result != 0) longPressTaken = true;
    }
  }
  return result;
}

bool TTarvikApp::TextCommandId(char const* command, int& id) {
  size_t const prefix = sizeof(kTextCommandPrefix) - 1;
  if (command == nullptr || std::strncmp(command, kTextCommandPrefix, prefix) != 0) return false;
  // Only a number the skin wrote runs: at least one digit, and no more than an id can hold.
  char const* p = command + prefix;
  int64_t value = 0;
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    value = value * 10 + (*p - '0');
    if (++digits > 9) return false;
    ++p;
  }
  if (digits == 0) return false;
  id = static_cast<int>(value);
  return true;
}

int TTarvikApp::HookTextCommand(void* app, char const* command, char const* auxCommand, uint32_t sinceLastMs) {
  auto* a = static_cast<TTarvikApp*>(app);
  int id = 0;
  if (a == nullptr || !TextCommandId(command, id)) return 0;
  if (a->toolkit != nullptr && a->toolkit->locked && id != kCmdLock) return 0;
  return a->ExecuteCommand(id, nullptr, static_cast<int>(sinceLastMs), auxCommand, 0, 0, nullptr);
}
