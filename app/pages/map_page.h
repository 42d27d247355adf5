#pragma once

// What the pages with a map of their own do alike: the map gadget in the page's box, the zoom buttons
// the viewer allows and the viewer's arrow cursor, which the page mirrors so that the keys that move
// the cursor and the way out know which mode is on.

class TGadgetVisor2D;
class TPDAUIEngineElement;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementPage;
class TTarvikApp;
class TVisor_QuorvGPSPocket;

namespace map_page {

// The viewer's arrow cursor command.
constexpr int kCommandMapCursor = 130;
constexpr int kCommandZoomIn = 101;
constexpr int kCommandZoomOut = 102;

// Whether the viewer's command is ticked; not without a viewer.
bool Ticked(TVisor_QuorvGPSPocket* v, int id);
// Whether the viewer's command can be used; a page without a viewer leaves its buttons usable.
bool Usable(TVisor_QuorvGPSPocket* v, int id);

// The map gadget of the application, filling the box, a tap on it sent to the page as "coordSelected".
TGadgetVisor2D* AddMapGadget(TTarvikApp* app, TPDAUIEngineElementBox& box);

// "refreshButtons": the zoom buttons the page has enabled as the viewer allows, the page redrawn.
void RefreshZoomButtons(TPDAUIEngineElementPage& page, TVisor_QuorvGPSPocket* v, TPDAUIEngineElement* zoomIn,
                        TPDAUIEngineElement* zoomOut);

// "changeMovingMapArrows": the popups closed, the viewer's arrow cursor switched and the page's mirror
// of it with it, the keys back on the map, the page redrawn.
void SwitchArrowCursor(TPDAUIEngineElementPage& page, TVisor_QuorvGPSPocket* v, TGadgetVisor2D* gadget,
                       bool& arrowMode);

}  // namespace map_page
