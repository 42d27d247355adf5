/*
 * Gives the user controls their shared access to fields, skin parts and a refresh timer. Field
 * reads start from a cleared value and clear it again on failure, so callers never see a
 * half-filled one.
 */
#include "app/controls/user_control_pattern.h"

#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

namespace {
// The text panels' refresh period on the draw clock.
constexpr uint32_t kPanelPeriodMs = 1000;
}  // namespace

TUserControlPattern::TUserControlPattern(TTarvikApp* a, char const* typeText) : app(a) { tag = typeText; }

TUserControlPattern::~TUserControlPattern() = default;

bool TUserControlPattern::ReadField(TEnumCampo field, TValCampo& value, bool raw, bool withUnit) {
  value = TValCampo();
  if (app == nullptr) return false;
  if (app->Retorna_Val_Campo_Global(field, value, raw, withUnit)) return true;
  value = TValCampo();
  return false;
}

bool TUserControlPattern::EngineHasNone(TValCampo const& value) {
  return value.tipo == TValCampo::kTexto && value.texto == DString("--");
}

TPDAUIEngineElement* TUserControlPattern::Part(char const* partId) { return FindElement(partId, true); }

bool TUserControlPattern::PanelDue(uint32_t& lastUpdate) const {
  uint32_t const now = engine != nullptr ? engine->lastDrawTime : 0;
  // Unsigned subtraction keeps the interval right when the clock wraps round. Exactly 1000 is not
  // yet due, and without an engine the clock reads 0.
  if (now - lastUpdate <= kPanelPeriodMs) return false;
  lastUpdate = now;
  return true;
}
