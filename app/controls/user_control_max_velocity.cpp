/*
 * Shows a rounded speed limit and switches to the disabled look when the current speed is above
 * it. Create finds the value label and adjusts its font once. Draw reads limit and speed, sets the
 * label and the enabled flag, and leaves the painting to the base, with the backgrounds turned off
 * for that one call if the control is low.
 */
#include "app/controls/user_control_max_velocity.h"

#include <string>

#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/config.h"

namespace {
constexpr TEnumCampo kFieldSpeedLimit = 99;
constexpr TEnumCampo kFieldSpeed = 21;
// Below this content height the value fills the control and the backgrounds would hide it.
constexpr int kLeastBackgroundHeight = 43;
}  // namespace

TUserControlMaxVelocity::TUserControlMaxVelocity(TTarvikApp* a)
    : TUserControlPattern(a, "usercontrol/usercontrolMaxVelocity"), limitField(kFieldSpeedLimit) {}

TUserControlMaxVelocity::~TUserControlMaxVelocity() = default;

bool TUserControlMaxVelocity::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // A control without its content has ended the program already; no second box for its parts.
  if (!TUserControlPattern::Create(e, p, up, node, stream)) return false;
  lblMaxVelocityValue = Part("lblMaxVelocityValue");
  if (lblMaxVelocityValue == nullptr) return false;
  // The value keeps its unscaled size: the sign, not the text, grows with the screen.
  int const scale = e != nullptr ? static_cast<int>(e->skinSettings.scale) : 1;
  // The division changes the font in place, so it must run once per label: at scale 2 a size of 24
  // becomes 12.
  if (scale > 1) lblMaxVelocityValue->font.size /= scale;
  return true;
}

void TUserControlMaxVelocity::Draw(IDC& dc, int x, int y) {
  if (app == nullptr || app->engine.config == nullptr || lblMaxVelocityValue == nullptr) return;
  TConfig& c = *app->engine.config;
  int const alertType = c.SpeedAlertType;
  TValCampo limit;
  ReadField(limitField, limit);
  // Written as a negation, the test also stops a limit that is not a number.
  if (static_cast<int>(c.OffRoadOnRoadMode) == 0 || alertType == 0 || !(limit.numero >= 1.0)) return;
  TValCampo speedValue;
  ReadField(kFieldSpeed, speedValue);
  // Half is added before the conversion, so 49.6 goes in as 50.1.
  int const shown = TValCampo(limit.numero + 0.5, "", nullptr).AsInteger();
  int const speed = speedValue.AsInteger();
  lblMaxVelocityValue->label = shown > 0 ? std::to_string(shown).c_str() : "";
  lblMaxVelocityValue->foregrounds[kNormal] = TColorIG(0);
  // Driving exactly at the limit is not speeding: with 50 shown, 51 disables the control under
  // alert type 2 or 3, and 50 does not.
  enabled = !(shown < speed) || !(alertType == 2 || alertType == 3);
  int const content = height - padding.top - padding.bottom - 2 * borders[kNormal].width;
  if (content >= kLeastBackgroundHeight) {
    TUserControlPattern::Draw(dc, x, y);
    return;
  }
  // Both kinds are saved, since enabled decides which one is painted. Without putting them back, a
  // control that later grew would have no background.
  int const normalKind = backgrounds[kNormal].kind;
  int const disabledKind = backgrounds[kDisabled].kind;
  backgrounds[kNormal].kind = TPDAUIEngineBackground::kNone;
  backgrounds[kDisabled].kind = TPDAUIEngineBackground::kNone;
  TUserControlPattern::Draw(dc, x, y);
  backgrounds[kNormal].kind = normalKind;
  backgrounds[kDisabled].kind = disabledKind;
}
