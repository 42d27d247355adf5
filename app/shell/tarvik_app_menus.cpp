// Menus, context menus and menu-like tool bars filled from the engine's command lists, and the
// refresh of their items' states.
#include <string>

#include "app/elements/pdaui_engine_element_menu.h"
#include "app/elements/pdaui_engine_element_page.h"
#include "app/elements/pdaui_engine_element_separator.h"
#include "app/shell/tarvik_app.h"
#include "app/shell/tarvik_app_menus.h"
#include "app/uiengine/pdaui_engine.h"
#include "engine/facade/config.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/comandas_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"

namespace {

constexpr int kSeparatorId = 10;
constexpr int kRecentFilesId = 509;
constexpr int k3DViewId = 269;
constexpr int kCheckBoxCommandId = 3015;

TColorIG Grey(int n) { return TColorIG(n, n, n); }

TPDAUIEngineBackground Plain(TColorIG c) {
  TPDAUIEngineBackground b;
  b.kind = TPDAUIEngineBackground::kColour;
  b.colour = c;
  return b;
}

// The look a generated item or sub-menu takes over from the menu it belongs to.
void CopyLook(TPDAUIEngineElement& to, TPDAUIEngineElement const& from) {
  for (int s = 0; s < TPDAUIEngineElement::kNumStates; ++s) {
    to.foregrounds[s] = from.foregrounds[s];
    to.borders[s] = from.borders[s];
  }
  to.font = from.font;
  to.pack = from.pack;
  to.align = from.align;
}

// A sub-menu for an item, styled like the menu it hangs from.
TPDAUIEngineElementMenu* NewSubMenu(TPDAUIEngineElement const& menu) {
  auto* sub = new TPDAUIEngineElementMenu();
  CopyLook(*sub, menu);
  for (int s = 0; s < TPDAUIEngineElement::kNumStates; ++s) sub->backgrounds[s] = menu.backgrounds[s];
  sub->padding = menu.padding;
  sub->label = "";
  return sub;
}

// The label rule of every generated item: language ids translated, "&" marks removed, the first
// letter upper-cased.
DString Label(TQuorvGPSEngineInterface& engine, DString text) {
  engine.Sustituye_Id_Idioma(text);
  text.Elimina_Umpersand();
  text.Primera_Letra_Mayusculas();
  return text;
}

TPDAUIEngineResources* Resources(TPDAUIEngineElement const& e) {
  return e.page != nullptr ? &e.page->resources : nullptr;
}

void SetPictures(TMenuItemComanda& item, TPDAUIEngineElement const& menu, int id) {
  TPDAUIEngineResources* r = Resources(menu);
  if (r == nullptr) return;
  std::string const name = "commonCommand" + std::to_string(id);
  if (TDibIG* own = r->GetImage(name.c_str())) {
    item.image = own;
    item.imageName = name.c_str();
    std::string const pressed = name + "Pressed", disabled = name + "Disabled";
    item.imagePressedName = pressed.c_str();
    item.imagePressed = r->GetImage(pressed.c_str());
    item.imageDisabledName = disabled.c_str();
    item.imageDisabled = r->GetImage(disabled.c_str());
    return;
  }
  int const icon = IDiconComanda(id, false, false);
  if (icon >= 0) {
    if (TDibIG* frame = r->GetImageFrame("toolbar_quorv_zq", icon, 16, 16)) {
      item.image = frame;
      return;
    }
  }
  if (id == kCheckBoxCommandId) {
    item.imageName = "commonCheckBoxSmall";
    item.image = r->GetImage("commonCheckBoxSmall");
  }
}

void ApplyState(TVisor_QuorvGPSPocket* viewer, TPDAUIEngineElementMenuItem& item, int id, char const* param) {
  int32_t kind = 0, ticked = 0;
  bool shown = true, usable = true;
  if (viewer != nullptr) viewer->Get_Command_State(id, kind, ticked, shown, usable, param);
  item.checked = ticked;
  item.visible = shown;
  item.enabled = usable;
}

void Add(TPDAUIEngineElementBox& menu, TPDAUIEngineElement* child, bool atFront) {
  if (atFront) {
    menu.InsertChild(child, 0, nullptr, nullptr);
  } else {
    menu.AddChild(child, nullptr, nullptr);
  }
}

// Two visible separators in a row show as one, and none ends the menu; a leading one stays.
void TidySeparators(TPDAUIEngineElementBox& menu) {
  TPDAUIEngineElement* lastVisible = nullptr;
  for (TPDAUIEngineElement* c : menu.children) {
    if (!c->visible) continue;
    bool const separator = dynamic_cast<TPDAUIEngineElementSeparator*>(c) != nullptr;
    if (separator && lastVisible != nullptr && dynamic_cast<TPDAUIEngineElementSeparator*>(lastVisible) != nullptr) {
      c->visible = false;
      continue;
    }
    lastVisible = c;
  }
  if (lastVisible != nullptr && dynamic_cast<TPDAUIEngineElementSeparator*>(lastVisible) != nullptr)
    lastVisible->visible = false;
}

// The file name with its extension of a recent-files entry; the entry as it is when it names none.
DString RecentName(DString const& entry) {
  std::string const s = entry.c_str();
  size_t const slash = s.find_last_of("/\\");
  std::string const name = slash == std::string::npos ? s : s.substr(slash + 1);
  return DString(name.empty() ? s.c_str() : name.c_str());
}

}  // namespace

int TTarvikApp::BuildToolbarButtons(TPDAUIEngineElement* target, TVectorComandas* commands, int depth,
                                    char const* commandText, int first, int second, bool atFront) {
  auto* menu = dynamic_cast<TPDAUIEngineElementBox*>(target);
  if (menu == nullptr || commands == nullptr || depth > TVectorComandas::kMaxNivelesSubmenu) return 0;
  TPDAUIEngineSkinSettings const* skin = menu->engine != nullptr ? &menu->engine->skinSettings : nullptr;
  float const scale = skin != nullptr ? skin->scale : 1.0f;
  bool const rightToLeft = skin != nullptr && skin->rightToLeft;
  for (int32_t i = 0; i < commands->Count(); ++i) {
    TItemComanda* command = &(*commands)[i];
    if (command == nullptr) continue;
    int const id = command->comanda;
    if (id == kSeparatorId) {
      auto* separator = new TPDAUIEngineElementSeparator();
      Add(*menu, separator, atFront);
      separator->foregrounds[0] = menu->foregrounds[0];
      int const wide = static_cast<int>(22 * scale), narrow = static_cast<int>(8 * scale);
      separator->margin.left = rightToLeft ? narrow : wide;
      separator->margin.right = rightToLeft ? wide : narrow;
      continue;
    }
    auto* item = new TMenuItemComanda();
    Add(*menu, item, atFront);
    item->label = Label(engine, command->Nombre());
    item->onCommand = commandText != nullptr ? commandText : "";
    item->commandItem = command;
    item->firstValue = first;
    item->secondValue = second;
    CopyLook(*item, *menu);
    item->backgrounds[TPDAUIEngineElement::kPressed] = menu->backgrounds[TPDAUIEngineElement::kPressed];
    item->backgrounds[TPDAUIEngineElement::kFocus] = menu->backgrounds[TPDAUIEngineElement::kFocus];
    item->backgrounds[TPDAUIEngineElement::kHover] = menu->backgrounds[TPDAUIEngineElement::kHover];
    item->backgrounds[TPDAUIEngineElement::kNormal] = TPDAUIEngineBackground();
    item->backgrounds[TPDAUIEngineElement::kDisabled] = TPDAUIEngineBackground();
    item->imageScale = 1.0f;
    if (menu->layout == TPDAUIEngineElementBox::kHorizontal) {
      item->minimumHeight = menu->minimumHeight;
      item->maximumHeight = menu->maximumHeight;
      item->minimumWidth = menu->minimumHeight;
      item->maximumWidth = menu->maximumHeight;
    }
    item->repeating = ComandaRepetitiva(id);
    SetPictures(*item, *menu, id);
    if (id == kRecentFilesId) item->AddChild(NewSubMenu(*menu), nullptr, nullptr);
    ApplyState(engine.visor, *item, id, command->param.c_str());
    if (command->submenu != nullptr && command->submenu->Count() > 0) {
      TPDAUIEngineElementMenu* sub = NewSubMenu(*menu);
      // A fresh sub-menu's own left padding is below 10, so it always takes the menu's paddings.
      sub->borders[TPDAUIEngineElement::kNormal].width = 1;
      if (std::string(item->label.c_str()) == "Debug") {
        sub->backgrounds[TPDAUIEngineElement::kNormal] = Plain(Grey(125));
        sub->backgrounds[TPDAUIEngineElement::kPressed] = Plain(Grey(255));
        sub->backgrounds[TPDAUIEngineElement::kDisabled] = Plain(Grey(100));
        sub->backgrounds[TPDAUIEngineElement::kFocus] = Plain(Grey(50));
        sub->backgrounds[TPDAUIEngineElement::kHover] = Plain(Grey(150));
        sub->foregrounds[4] = Grey(255);
        sub->foregrounds[2] = Grey(200);
        sub->borders[TPDAUIEngineElement::kNormal].colour = TColorIG(0, 0, 0);
        sub->borders[TPDAUIEngineElement::kNormal].width = 1;
        if (sub->borders[TPDAUIEngineElement::kNormal].style == TPDAUIEngineBorder::kNone)
          sub->borders[TPDAUIEngineElement::kNormal].style = TPDAUIEngineBorder::kSolid;
      }
      item->AddChild(sub, nullptr, nullptr);
      BuildToolbarButtons(sub, command->submenu, depth + 1, commandText, 0, 0, atFront);
    }
  }
  TidySeparators(*menu);
  return 1;
}

int TTarvikApp::BuildMenuItems(TPDAUIEngineElement* target, bool& changed) {
  auto* menu = dynamic_cast<TPDAUIEngineElementBox*>(target);
  if (menu == nullptr) return 0;
  for (TPDAUIEngineElement* child : menu->children) {
    auto* item = dynamic_cast<TPDAUIEngineElementMenuItem*>(child);
    if (item == nullptr) continue;
    auto* generated = dynamic_cast<TMenuItemComanda*>(item);
    TItemComanda* command = generated != nullptr ? generated->commandItem : nullptr;
    TPDAUIEngineElementMenu* sub = item->SubMenu();
    if (command == nullptr) {
      if (sub != nullptr) BuildMenuItems(sub, changed);
      continue;
    }
    bool const wasVisible = item->visible;
    ApplyState(engine.visor, *item, command->comanda, command->param.c_str());
    if (item->visible != wasVisible) changed = true;
    if (command->inverso) item->checked = item->checked != 0 ? 0 : 1;
    if (command->comanda == kRecentFilesId) {
      if (sub == nullptr) continue;
      sub->DeleteAllChildren();
      TConfigRecent& recent = TConfig::Global().Recent;
      recent.ReadRecents();
      for (int32_t i = 0; i < recent.Numero(); ++i) {
        DString const& entry = recent[i];
        if (entry.IsEmpty()) continue;
        auto* file = new TMenuItemComanda();
        sub->AddChild(file, nullptr, nullptr);
        std::string const text = "&" + std::to_string(i + 1) + " " + RecentName(entry).c_str();
        file->label = Label(engine, DString(text.c_str()));
        file->onCommand = ("openRecentFile" + std::to_string(i)).c_str();
        file->checked = 0;
        CopyLook(*file, *sub);
        for (int s = 0; s < TPDAUIEngineElement::kNumStates; ++s) file->backgrounds[s] = sub->backgrounds[s];
      }
      continue;
    }
    if (command->comanda == k3DViewId) {
      int const mode = engine.Get3DMode();
      if (mode == 1 || mode == 2) {
        std::string const name = std::string("commonCommand269") + (mode == 1 ? "Pressed" : "Pressed2");
        item->imagePressedName = name.c_str();
        if (TPDAUIEngineResources* r = Resources(*menu)) item->imagePressed = r->GetImage(name.c_str());
      }
      continue;
    }
    if (sub != nullptr) BuildMenuItems(sub, changed);
  }
  return 1;
}
