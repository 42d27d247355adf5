#pragma once

#include "app/elements/pdaui_engine_element_box.h"
#include "engine/base/dstring.h"

// A box of menu items shown as a popup above its page. When it leaves the page's popups, its
// onHideCommand reaches the page.
class TPDAUIEngineElementMenu : public TPDAUIEngineElementBox {
 public:
  TPDAUIEngineElementMenu();

  // The box's attributes, then "onHideCommand".
  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;

  // Sent to the page when the menu, shown as a popup, is closed; empty for none.
  DString onHideCommand;
};
