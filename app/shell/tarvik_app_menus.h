#pragma once

#include "app/elements/pdaui_engine_element_menu_item.h"

class TItemComanda;

// A menu item made from an engine command: it keeps the command it runs and the two integers of the
// menu that built it (the second is the caller's context, a data-field index for example).
class TMenuItemComanda : public TPDAUIEngineElementMenuItem {
 public:
  // Not owned: the command list outlives the menu.
  TItemComanda* commandItem = nullptr;
  int firstValue = 0;
  int secondValue = 0;
};
