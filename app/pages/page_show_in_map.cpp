/*
 * Builds a map page for one element from the skin and answers the text commands sent to it. Create
 * puts the engine's shared viewer into its position-choosing state and has it show the element;
 * BackToNormalView sets that state back to 0. Buttons, keys and menu items reach OnCommand as
 * strings, and the page sends itself further ones through Send, which runs OnCommand again before
 * it returns.
 */
#include "app/pages/page_show_in_map.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_menu_item.h"
#include "app/pages/map_page.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/tarvik_app_menus.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

constexpr int kCommandShowElement = 123;

}  // namespace

// The element may be null: ExecuteCommand passes on what SelectedElement returns, which is null
// when the viewer has no data.
TPageShowInMap::TPageShowInMap(TTarvikApp* app, TElementoGPS* e)
    : TPDAUIEngineElementPage(app != nullptr ? app->toolkit : nullptr), application(app), element(e),
      cursorMode(false) {}

TPageShowInMap::~TPageShowInMap() = default;

bool TPageShowInMap::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                            TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // With a node or a stream the base class does the building, and the steps below, the viewer's
  // change of state included, are skipped.
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageShowInMap");
  boxGadgetVisor2D = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxGadgetVisor2D", true));
  btnZoomIn = FindElement("btnZoomIn", true);
  btnZoomOut = FindElement("btnZoomOut", true);
  btnCancel = FindElement("btnCancel", true);
  ctmContextMenu = dynamic_cast<TPDAUIEngineElementMenu*>(FindElement("ctmContextMenu", true));
  // Without the box Create still reports success, but the viewer keeps its state and mapGadget
  // stays null.
  if (boxGadgetVisor2D == nullptr) return true;
  mapGadget = map_page::AddMapGadget(application, *boxGadgetVisor2D);
  mapGadget->onContextMenuCommand = "showGadgetVisor2DContextMenu";
  TVisor_QuorvGPSPocket* v = application != nullptr ? application->engine.visor : nullptr;
  if (v != nullptr) {
    v->SetEstado(TVisor_QuorvGPS_Comun::kEstadoEligePosicion2);
    // This goes straight to the viewer, because TTarvikApp::ExecuteCommand answers id 123 by
    // opening another page of this class.
    v->Execute_Element_Command(kCommandShowElement, element, nullptr, nullptr, -1);
  }
  cursorMode = map_page::Ticked(v, map_page::kCommandMapCursor);
  // The command switches the cursor on or off, so it is sent only while the cursor is off.
  if (engine != nullptr && !engine->IsTouchScreen() && !cursorMode) Send("changeMovingMapArrows");
  SetFocus(mapGadget);
  return true;
}

// The command lives on the stack and is gone when Send returns; its handled flag is not looked at.
void TPageShowInMap::Send(char const* text) {
  TPDAUIEngineCommand c(this, text);
  OnCommand(&c);
}

void TPageShowInMap::BackToNormalView() {
  if (application != nullptr && application->engine.visor != nullptr) application->engine.visor->SetEstado(0);
}

void TPageShowInMap::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  TVisor_QuorvGPSPocket* v = application != nullptr ? application->engine.visor : nullptr;
  if (c == "load") return;
  if (c == "zoomIn" || c == "zoomOut") {
    if (application != nullptr) application->ExecuteCommand(c == "zoomIn" ? map_page::kCommandZoomIn : map_page::kCommandZoomOut, nullptr);
    Send("refreshButtons");
    return;
  }
  static char const* const kMoves[] = {"moveMapLeft", "moveMapRight", "moveMapUp", "moveMapDown"};
  // Runs parallel to kMoves: "moveMapUp" has index 2 and so runs 132. The viewer gets the id
  // directly, without the turning in ExecuteCommand, where 132 becomes 135 at 90 degrees.
  static int const kMoveIds[] = {134, 135, 132, 133};
  for (int i = 0; i < 4; ++i) {
    if (c == kMoves[i]) {
      if (engine != nullptr) engine->interaction = 1;
      if (v != nullptr) v->Execute_Command(kMoveIds[i], nullptr, nullptr, command->elapsedMs);
      Invalidate();
      return;
    }
  }
  // OnAppKey sends this when the centre key is let go after a short press. With the cursor already
  // on it changes nothing, yet still counts as handled.
  if (c == "moveCenter") {
    if (!cursorMode) Send("changeMovingMapArrows");
    return;
  }
  if (c == "refreshButtons") {
    map_page::RefreshZoomButtons(*this, v, btnZoomIn, btnZoomOut);
    return;
  }
  if (c == "changeMovingMapArrows") {
    map_page::SwitchArrowCursor(*this, v, mapGadget, cursorMode);
    return;
  }
  if (c == "showGadgetVisor2DContextMenu") {
    if (v == nullptr || application == nullptr || ctmContextMenu == nullptr) return;
    v->SetFocus_Objeto_Coords(v->punto_lapiz, false);
    TElementoGPS* selected = v->datos_pocket != nullptr ? v->datos_pocket->seleccionado : nullptr;
    application->engine.GetContextMenuMapa(contextMenuCommands, static_cast<EFlagsContextMenuElemGPS>(1), selected);
    // The items of the previous popup go first, or the new ones would be added behind them.
    ctmContextMenu->DeleteAllChildren();
    application->BuildToolbarButtons(ctmContextMenu, &contextMenuCommands, 0, "menuItemClicked", 0, 0, false);
    // Centring stays paused while the popup is open; the end command given to ShowPopup resumes
    // it.
    application->engine.PauseMovingMapCentering(true);
    ctmContextMenu->ShowPopup(v->punto_lapiz.x, v->punto_lapiz.y, "showGadgetVisor2DContextMenuEnd");
    return;
  }
  if (c == "showGadgetVisor2DContextMenuEnd") {
    if (application != nullptr) application->engine.PauseMovingMapCentering(false);
    return;
  }
  if (c == "menuItemClicked") {
    auto* item = dynamic_cast<TMenuItemComanda*>(command->sender);
    if (application == nullptr || item == nullptr || item->commandItem == nullptr) return;
    // The reply names this page as sender, so the answer comes back as "menuItemClickedEnd". It
    // can live on the stack because PushPage and DeliverReply copy it when the answer has to wait
    // for a page.
    TPDAUIEngineCommand reply(this, "menuItemClickedEnd", item->commandItem);
    application->ExecuteCommand(item->commandItem->comanda, &reply);
    return;
  }
  if (c == "menuItemClickedEnd") {
    if (command->result != 0) {
      if (mapGadget != nullptr) SetFocus(mapGadget);
      Invalidate();
    }
    return;
  }
  if (c == "gotoMap") {
    if (!cursorMode) BackToNormalView();
    if (engine != nullptr) engine->CloseAllButFirst();
    return;
  }
  if (c == "ok") {
    if (cursorMode) return;
    BackToNormalView();
    Close(1);
    return;
  }
  if (c == "cancel") {
    // Cancel takes two steps: with the cursor on it only leaves the cursor, and the next one
    // restores the viewer and closes the page.
    if (cursorMode) {
      Send("changeMovingMapArrows");
      return;
    }
    BackToNormalView();
    Close(1);
    return;
  }
  // Reached only by a text that no branch above knows; SendToPage reads the 0 as not taken.
  command->handled = 0;
}
