/*
 * Lets the user pick a place on a map built into the page. User actions arrive in OnCommand as
 * text commands, and the page sends itself further ones through Send, which runs them at once,
 * before the calling branch goes on. The `coordSelected` command reads the viewer's selected
 * position, looks up its address into `place` and enables OK; `ok` takes that enabled state as its
 * proof that `place` is filled. Create puts the viewer into its position-choosing state, and both
 * exits go through Leave, which resets it.
 */
#include "app/pages/page_menu_choose_with_map.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/pages/map_page.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/viewer/map_cursor.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

// The kind of a place picked on the map.
constexpr int32_t kKindPickedOnMap = 2;

}  // namespace

TPageMenuChooseWithMap::TPageMenuChooseWithMap(TTarvikApp* app, char const* t, int m)
    : TPDAUIEngineElementPage(app != nullptr ? app->toolkit : nullptr), application(app), title(t), mode(m),
      arrowMode(false) {}

TPageMenuChooseWithMap::~TPageMenuChooseWithMap() = default;

bool TPageMenuChooseWithMap::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                    TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageMenuChooseWithMap");
  lblTitle = FindElement("lblTitle", true);
  boxGadgetVisor2D = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxGadgetVisor2D", true));
  lblPosition = FindElement("lblPosition", true);
  btnZoomIn = FindElement("btnZoomIn", true);
  btnZoomOut = FindElement("btnZoomOut", true);
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  if (boxGadgetVisor2D == nullptr) return true;
  mapGadget = map_page::AddMapGadget(application, *boxGadgetVisor2D);
  // OK stays off until `coordSelected` has obtained a position, since the "ok" command tests this
  // flag and not the place.
  if (btnOk != nullptr) btnOk->enabled = false;
  if (lblTitle != nullptr) lblTitle->label = title;
  TVisor_QuorvGPSPocket* v = application != nullptr ? application->engine.visor : nullptr;
  if (v != nullptr) v->SetEstado(TVisor_QuorvGPS_Comun::kEstadoEligePosicion);
  SetFocus(mapGadget);
  // The cursor may already be on when the page opens, so its state is read first. The command sent
  // below switches it over, and sending it blindly could turn the cursor off.
  arrowMode = map_page::Ticked(v, map_page::kCommandMapCursor);
  if (engine != nullptr && !engine->IsTouchScreen() && !arrowMode) Send("changeMovingMapArrows");
  return true;
}

void TPageMenuChooseWithMap::Send(char const* text) {
  TPDAUIEngineCommand c(this, text);
  OnCommand(&c);
}

void TPageMenuChooseWithMap::Leave(uint8_t result) {
  Close(result);
  if (application != nullptr && application->engine.visor != nullptr) application->engine.visor->SetEstado(0);
}

void TPageMenuChooseWithMap::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  TVisor_QuorvGPSPocket* v = application != nullptr ? application->engine.visor : nullptr;
  if (c == "load") return;
  if (c == "zoomIn" || c == "zoomOut") {
    if (application != nullptr)
      application->ExecuteCommand(c == "zoomIn" ? map_page::kCommandZoomIn : map_page::kCommandZoomOut, nullptr, command->elapsedMs);
    Send("refreshButtons");
    return;
  }
  if (c == "coordSelected") {
    bool got = false;
    if (v != nullptr && v->GetSelectedPos(place)) {
      got = true;
      // The reverse lookup fills the place it is given: the position it searches at is its own copy.
      TPuntoCoord const picked = place.posicion;
      application->engine.Coords_a_Geocode(picked, 0.0f, place, 16, 0, 0.0f, -1.0f);
      // When the lookup leaves the place without a position, the picked one is put back, so a
      // point with no address can still be delivered.
      if (!place.posicion.Rellenado()) place.posicion = picked;
    }
    if (lblPosition != nullptr) {
      DString text;
      if (got) {
        text = place.calle;
        // A house number of -1 means none: the label is then the street alone, otherwise street,
        // comma and number.
        if (place.numero_portal != -1) text << ", " << place.numero_portal;
      }
      lblPosition->label = text;
      lblPosition->Invalidate();
    }
    if (btnOk != nullptr) {
      // A failed selection also turns OK off again, withdrawing an earlier pick.
      btnOk->enabled = got;
      btnOk->Invalidate();
    }
    return;
  }
  static char const* const kMoves[] = {"moveMapUp", "moveMapDown", "moveMapLeft", "moveMapRight"};
  // Paired with kMoves by index: "moveMapLeft" is entry 2 and runs command 134.
  static int const kMoveIds[] = {132, 133, 134, 135};
  for (int i = 0; i < 4; ++i) {
    if (c != kMoves[i]) continue;
    if (engine != nullptr) engine->interaction = 1;
    if (application != nullptr) application->ExecuteCommand(kMoveIds[i], nullptr, command->elapsedMs);
    if (v != nullptr) {
      int x = 0, y = 0;
      if (v->cursor_mapa != nullptr) {
        x = v->cursor_mapa->pixel_x;
        y = v->cursor_mapa->pixel_y;
      }
      // A press and release at the cursor's pixel stands in for a tap. It has to come after the
      // move and before `coordSelected`, which reads the viewer's selection.
      v->MouseDown(x, y, 1, 0.0);
      v->MouseUp(x, y, 1);
    }
    Send("coordSelected");
    Invalidate();
    return;
  }
  // The first press outside arrow mode only switches the mode on; in arrow mode a press picks the
  // point and, if that worked, accepts it straight away.
  if (c == "moveCenter") {
    if (arrowMode) {
      Send("coordSelected");
      if (btnOk != nullptr && btnOk->enabled) Send("ok");
    } else {
      Send("changeMovingMapArrows");
    }
    return;
  }
  if (c == "refreshButtons") {
    map_page::RefreshZoomButtons(*this, v, btnZoomIn, btnZoomOut);
    return;
  }
  if (c == "changeMovingMapArrows") {
    map_page::SwitchArrowCursor(*this, v, mapGadget, arrowMode);
    return;
  }
  if (c == "ok") {
    if (btnOk == nullptr || !btnOk->enabled) return;
    // Set on acceptance, after the last lookup has written to the place, so that no lookup can
    // replace it.
    place.tipo = kKindPickedOnMap;
    if (application != nullptr) {
      if (mode == kModeHome) application->engine.SetHomePosition(place, true);
      if (mode == kModeNavigate) application->engine.Moving_Map_Goto_Geocode(place);
    }
    Leave(1);
    return;
  }
  if (c == "cancel") {
    // In arrow mode cancel only switches the arrows off; the page closes on a cancel given outside
    // that mode.
    if (arrowMode) {
      Send("changeMovingMapArrows");
      return;
    }
    Leave(0);
    return;
  }
  command->handled = 0;
}
