#include "app/elements/pdaui_engine_element_menu.h"

#include "app/uiengine/pdaui_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"

namespace {

TPDAUIEngineElement* MakeMenu() { return new TPDAUIEngineElementMenu; }

// The factory's row of menus.
bool const kRegistered = [] {
  TPDAUIEngine::RegisterElementClass("menu", &MakeMenu);
  return true;
}();

}  // namespace

TPDAUIEngineElementMenu::TPDAUIEngineElementMenu() { tag = "menu"; }

bool TPDAUIEngineElementMenu::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                     TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  bool const ok = TPDAUIEngineElementBox::Create(e, p, up, node, stream);
  if (node != nullptr) {
    DString text;
    onHideCommand = node->GetAttribute(text, "onHideCommand", onHideCommand.c_str());
  }
  return ok;
}

void TPDAUIEngineElementMenu::CopyFrom(TPDAUIEngineElement const& from) {
  TPDAUIEngineElementBox::CopyFrom(from);
  if (auto const* menu = dynamic_cast<TPDAUIEngineElementMenu const*>(&from); menu != nullptr) {
    onHideCommand = menu->onHideCommand;
  }
}
