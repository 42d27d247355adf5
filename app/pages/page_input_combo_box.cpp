#include "app/pages/page_input_combo_box.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_combo_box.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"

namespace {

bool Is(DString const& text, char const* wanted) { return std::string(text.c_str()) == wanted; }

}  // namespace

TPageInputComboBox::TPageInputComboBox(TTarvikApp* a, char const* t, TPDAUIEngineElementComboBox* box)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr),
      application(a),
      title(t != nullptr ? t : ""),
      comboBox(box) {}

TPageInputComboBox::~TPageInputComboBox() { comboBox = nullptr; }

bool TPageInputComboBox::PaintsItsRows(TPDAUIEngineElementComboBox const& c) {
  return c.list != nullptr && c.list->ownerDraw && c.list->drawItemCallback == &TPDAUIEngineElementComboBox::DrawItemOfCombo;
}

bool TPageInputComboBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageInputComboBox");
  lblTitle = FindElement("lblTitle", true);
  lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElement("lstItems", true));
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  if (lblTitle == nullptr || lstItems == nullptr) return true;
  if (!title.IsEmpty()) lblTitle->label = title;
  if (comboBox != nullptr && comboBox->list != nullptr) {
    TPDAUIEngineElementListBox const& from = *comboBox->list;
    for (int32_t i = 0; i < from.items.Count(); ++i) lstItems->AddItem(from.items[i]);
    lstItems->showImage = from.showImage;
    lstItems->selectedIndex = comboBox->GetSelectedIndex();
    if (PaintsItsRows(*comboBox)) {
      lstItems->ownerDraw = true;
      lstItems->drawItemCallback = &TPDAUIEngineElementComboBox::DrawItemOfCombo;
      lstItems->drawItemUserData = comboBox;
    }
    lstItems->EnsureItemVisible(lstItems->selectedIndex);
  }
  SetFocus(lstItems);
  RaiseCommand("refreshbuttons", 0, 0, false);
  return true;
}

void TPageInputComboBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  DString const& c = command->command;
  if (Is(c, "load") || Is(c, "datosModificados")) {
    return;
  }
  if (Is(c, "refreshbuttons")) {
    if (btnOk != nullptr && lstItems != nullptr) {
      btnOk->enabled = lstItems->selectedIndex >= 0 && lstItems->selectedIndex < lstItems->items.Count();
      btnOk->Invalidate();
    }
    return;
  }
  if (Is(c, "cancel")) {
    Close(0);
    return;
  }
  if (closed || lstItems == nullptr) return;
  // Without a selected row nothing is chosen: the combo box keeps its value rather than losing it.
  if (lstItems->selectedIndex < 0 || lstItems->selectedIndex >= lstItems->items.Count()) {
    command->handled = 0;
    return;
  }
  if (comboBox != nullptr) comboBox->SetSelectedIndex(lstItems->selectedIndex);
  Close(1);
}
