#include "app/shell/user_control_factory.h"

#include <cstring>

#include "app/controls/user_control_dist_next_radar.h"
#include "app/controls/user_control_lanes.h"
#include "app/controls/user_control_map_info_next.h"
#include "app/controls/user_control_max_velocity.h"
#include "app/shell/tarvik_app.h"

namespace {

template <class TControl>
TPDAUIEngineElement* Make(TTarvikApp* app) {
  return new TControl(app);
}

// The map screen's controls and the data panels' controls; each class sets its maker in its row.
TUserControlRow const kRows[] = {
    {"usercontrol/usercontrolMapScale", nullptr},
    {"usercontrol/usercontrolMaxVelocity", &Make<TUserControlMaxVelocity>},
    {"usercontrol/usercontrolMapInfoNext", &Make<TUserControlMapInfoNext>},
    {"usercontrol/usercontrolCompass", nullptr},
    {"usercontrol/usercontrolMapInfoCurrent", nullptr},
    {"usercontrol/usercontrolPolivalentDataItem", nullptr},
    {"usercontrol/usercontrolSatellites", nullptr},
    {"usercontrol/usercontrolBattery", nullptr},
    {"usercontrol/usercontrolDistNextRadar", &Make<TUserControlDistNextRadar>},
    {"usercontrol/usercontrolVelocity", nullptr},
    {"usercontrol/usercontrolVelocityBig", nullptr},
    {"usercontrol/usercontrolMapStatus", nullptr},
    {"usercontrol/usercontrolMapScaleOrStatus", nullptr},
    // The graph control is made with 2, 0 and 1 after the application.
    {"usercontrol/usercontrolGraph", nullptr},
    {"usercontrol/usercontrolLanes", &Make<TUserControlLanes>},
};

}  // namespace

TUserControlRow const* UserControlRows(size_t& count) {
  count = sizeof(kRows) / sizeof(kRows[0]);
  return kRows;
}

TPDAUIEngineElement* CreateUserControl(TTarvikApp* app, char const* tag) {
  if (tag == nullptr) return nullptr;
  for (TUserControlRow const& row : kRows) {
    if (std::strcmp(row.tag, tag) != 0) continue;
    return row.make != nullptr ? row.make(app) : nullptr;
  }
  return nullptr;
}

TPDAUIEngineElement* TTarvikApp::HookCreateUserControl(void* app, char const* tag) {
  return CreateUserControl(static_cast<TTarvikApp*>(app), tag);
}
