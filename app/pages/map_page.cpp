/*
 * Gives map pages shared steps around a viewer: querying command states, adding the map gadget and
 * switching the arrow cursor. The viewer may be null in these functions, while the page and the
 * box are references and must exist.
 */
#include "app/pages/map_page.h"

#include <cstdint>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/gadget_visor_2d.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace map_page {

namespace {

struct CommandState {
  // These values stand for whatever the query leaves unwritten: not ticked, shown and usable.
  int32_t kind = 0, ticked = 0;
  bool shown = true, usable = true;
};

CommandState StateOf(TVisor_QuorvGPSPocket& v, int id) {
  CommandState s;
  v.Get_Command_State(id, s.kind, s.ticked, s.shown, s.usable, nullptr);
  return s;
}

}  // namespace

bool Ticked(TVisor_QuorvGPSPocket* v, int id) { return v != nullptr && StateOf(*v, id).ticked != 0; }

bool Usable(TVisor_QuorvGPSPocket* v, int id) { return v == nullptr || StateOf(*v, id).usable; }

TGadgetVisor2D* AddMapGadget(TTarvikApp* app, TPDAUIEngineElementBox& box) {
  auto* gadget = new TGadgetVisor2D(app);
  box.AddChild(gadget, nullptr, nullptr);
  gadget->flex = 1;
  gadget->onCommand = "coordSelected";
  return gadget;
}

void RefreshZoomButtons(TPDAUIEngineElementPage& page, TVisor_QuorvGPSPocket* v, TPDAUIEngineElement* zoomIn,
                        TPDAUIEngineElement* zoomOut) {
  if (zoomIn != nullptr) zoomIn->enabled = Usable(v, kCommandZoomIn);
  if (zoomOut != nullptr) zoomOut->enabled = Usable(v, kCommandZoomOut);
  page.Invalidate();
}

void SwitchArrowCursor(TPDAUIEngineElementPage& page, TVisor_QuorvGPSPocket* v, TGadgetVisor2D* gadget,
                       bool& arrowMode) {
  page.CloseAllPopups();
  // The command toggles the viewer and arrowMode is flipped beside it, not read back. The two must
  // therefore agree before the call, or they stay opposite afterwards.
  if (v != nullptr) v->Execute_Command(kCommandMapCursor, nullptr, nullptr, -1);
  arrowMode = !arrowMode;
  if (gadget != nullptr) page.SetFocus(gadget);
  page.Invalidate();
}

}  // namespace map_page
