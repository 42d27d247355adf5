/*
 * Shows the current position on a map page and writes its address and coordinates into two labels.
 * Create loads the skin, adds the map gadget and changes the state of the engine's shared viewer,
 * while the labels are filled only when "load" reaches OnCommand. "cancel" sets the viewer's state
 * back to 0 before the page closes.
 */
#include "app/pages/page_where_i_am.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_box.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

TPageWhereIAm::TPageWhereIAm(TTarvikApp* app)
    : TPDAUIEngineElementPage(app != nullptr ? app->toolkit : nullptr), application(app) {}

TPageWhereIAm::~TPageWhereIAm() = default;

bool TPageWhereIAm::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                           TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageWhereIAm");
  boxVisor2D = dynamic_cast<TPDAUIEngineElementBox*>(FindElement("boxVisor2D", true));
  lblCurrentAddress = FindElement("lblCurrentAddress", true);
  lblCoordinates = FindElement("lblCoordinates", true);
  // The labels are looked up before this return, so "load" can fill them even when the skin has no
  // map box.
  if (boxVisor2D == nullptr) return true;
  mapGadget = new TGadgetVisor2D(application);
  boxVisor2D->AddChild(mapGadget, nullptr, nullptr);
  mapGadget->onCommand = "coordSelected";
  mapGadget->flex = 1;
  if (application != nullptr && application->engine.visor != nullptr)
    application->engine.visor->SetEstado(TVisor_QuorvGPS_Comun::kEstadoEligePosicion2);
  return true;
}

void TPageWhereIAm::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  if (c == "load") {
    TGeoCode place;
    // With no position to show, the labels keep the skin's text and the command still counts as
    // handled.
    if (application == nullptr || !application->engine.GetGeocode(place, TQuorvGPSEngineInterface::kGeoCodePosicion))
      return;
    DString text;
    place.A_StrTot(text, false);
    if (lblCoordinates != nullptr) lblCoordinates->label = text;
    if (lblCurrentAddress != nullptr) {
      // The address goes behind the text the label already has, while the coordinates above
      // replace theirs.
      DString address = lblCurrentAddress->label;
      address += place.pais;
      address += place.ciudad;
      address += place.calle;
      lblCurrentAddress->label = address;
    }
    Invalidate();
    return;
  }
  if (c == "cancel") {
    // The place-showing state remembered the view the page replaced; the map goes back to it.
    if (application != nullptr && application->engine.visor != nullptr) application->engine.visor->SetEstado(0);
    Close(0);
    return;
  }
  // Tells the sender that the page does not know this command.
  command->handled = 0;
}
