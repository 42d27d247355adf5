#include "app/controls/user_control_dist_next_radar.h"

#include "app/elements/pdaui_engine_element_progress_bar.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

namespace {
constexpr TEnumCampo kFieldNextCamera = 351;
// The bar spans the last kilometre before the camera.
constexpr int kBarRange = 1000;
TColorIG const kNear(0x1402FD);
TColorIG const kApproaching(0x00E2FD);
TColorIG const kFar(0x06FD05);
}  // namespace

TUserControlDistNextRadar::TUserControlDistNextRadar(TTarvikApp* a)
    : TUserControlPattern(a, "usercontrol/usercontrolDistNextRadar") {}

TUserControlDistNextRadar::~TUserControlDistNextRadar() = default;

bool TUserControlDistNextRadar::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                       TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (!TUserControlPattern::Create(e, p, up, node, stream)) return false;
  lblTitle = Part("lblTitle");
  TPDAUIEngineElement* bar = Part("pgbProgressbar");
  pgbProgressbar = dynamic_cast<TPDAUIEngineElementProgressBar*>(bar);
  if (bar != nullptr && pgbProgressbar == nullptr && engine != nullptr) {
    // A part of the wrong kind is as wrong a skin as a missing one.
    engine->ShowErrorMessage("Element 'pgbProgressbar' is not a progress bar.", "Open userControl");
    engine->Terminate();
  }
  return lblTitle != nullptr && pgbProgressbar != nullptr;
}

void TUserControlDistNextRadar::Draw(IDC& dc, int x, int y) {
  if (lblTitle == nullptr || pgbProgressbar == nullptr) return;
  TValCampo value;
  ReadField(kFieldNextCamera, value, false, true);
  // The engine answers a camera it does not know of with "--": that is no camera, not one right here.
  bool const none = EngineHasNone(value);
  double const distance = none ? -1.0 : value.numero;
  pgbProgressbar->minimumValue = 0;
  pgbProgressbar->maximumValue = kBarRange;
  int left = kBarRange;
  if (distance > 0) left = distance >= kBarRange ? 0 : kBarRange - static_cast<int>(distance);
  pgbProgressbar->value = left;
  lblTitle->label = value.texto;
  if (distance < 0) return;
  pgbProgressbar->foregrounds[kNormal] = distance < 200 ? kNear : distance < 500 ? kApproaching : kFar;
  TUserControlPattern::Draw(dc, x, y);
}
