// The command dispatcher: every command of the program, from menus, tool bars, keys, skin texts and
// the pages' own requests, ends here. The application's pages and jobs are handled here; every other id
// goes to the map viewer, with the caller's reply routed back to it.

#include <cstdlib>
#include <string>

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
#include "engine/facade/datos_quorv_gps.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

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

int TTarvikApp::ExecuteCommand(int command, TPDAUIEngineCommand* reply, int repeatMs, char const* text, int first,
                               int second, TPDAUIEngineElement* host) {
  (void)first;
  (void)second;
  command = RotateDirectionCommand(command);
  if (toolkit == nullptr) return 0;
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
    case kCmdChooseOnMap:
    case kCmdHomeOnMap: {
      DString name;
      NomComanda(static_cast<TComandasQuorvGPS>(command), name);
      int const mode = command == kCmdChooseOnMap ? TPageMenuChooseWithMap::kModeNavigate
                                                  : TPageMenuChooseWithMap::kModeHome;
      PushPage(new TPageMenuChooseWithMap(this, name.c_str(), mode), reply, host);
      return 0;
    }
    case kCmdMyDestinations:
      return 0;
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
    case 205:
    case 230:
    case 232:
    case 247:
    case 273:
    case 405:
    case 506:
    case 508:
    case 551:
    case 600:
    case 671:
    case 702:
    case 755:
    case 865:
    case 802:
    case 807:
    case 870:
    case 1101:
    case 1504:
    case 2463:
    case 2464:
    case 2465:
    case 2508:
    case 2519:
    case 2528:
      return 0;
    default:
      return RunOnViewer(command, reply, repeatMs, text);
  }
}

int TTarvikApp::OnAppKey(int, int, uint32_t, bool, bool&) { return 0; }

int TTarvikApp::HookTextCommand(void*, char const*, char const*, uint32_t) { return 0; }
