// The engine's place request: the page that asks for the place, chosen by the request's flags.
#include "app/pages/page_menu_address.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

namespace {

// The request's flags, tested in this order; the first that is set decides.
constexpr int kAskAddress = 0x1;
constexpr int kAskPointOfInterest = 0x2;
constexpr int kAskLocation = 0x4;
constexpr int kAskPlaceByName = 0x8;
constexpr int kAskShowOnMap = 0x10;

}  // namespace

int TTarvikApp::ShowAskGeoCode(char const* text, int flags, char const*) {
  if (toolkit == nullptr) return 0;
  int mode = -1;
  if ((flags & kAskAddress) != 0) {
    mode = TPageMenuAddress::kModeEngineRequest;
  } else if ((flags & (kAskPointOfInterest | kAskLocation | kAskPlaceByName)) != 0) {
    // The point-of-interest, location and place-name pages answer these.
    return 0;
  } else if ((flags & kAskShowOnMap) != 0) {
    mode = TPageMenuAddress::kModeShowOnMap;
  }
  if (mode < 0) return 0;
  toolkit->ShowPage(new TPageMenuAddress(this, text != nullptr ? text : "", mode), nullptr);
  return 1;
}
