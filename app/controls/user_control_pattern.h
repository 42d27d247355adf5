#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_user_control.h"
#include "engine/elements/campos.h"

class TTarvikApp;

// What every user control of the application shares: the application it reads the engine's fields
// through, its type text as its tag, and the mandatory lookup of the named parts of its skin file.
// Controls have no timers of their own: they read their fields whenever their page draws them.
class TUserControlPattern : public TPDAUIEngineElementUserControl {
 public:
  TUserControlPattern(TTarvikApp* app, char const* typeText);
  ~TUserControlPattern() override;

 protected:
  // The field's value through the application; false (and an empty value) when the engine has none.
  bool ReadField(TEnumCampo field, TValCampo& value, bool raw = false, bool withUnit = false);
  // Whether the engine answered that it has no value: the "--" it shows for one, with no number.
  static bool EngineHasNone(TValCampo const& value);
  // A named part of the control's file; a missing one is a skin error that ends the program.
  TPDAUIEngineElement* Part(char const* id);
  // Whether a text panel recomputes now: at most once per second of the toolkit's draw clock.
  bool PanelDue(uint32_t& lastUpdate) const;

  TTarvikApp* app;
};
