/*
 * Fills a list with the engine's countries and returns the chosen name in chosenCountry. Create
 * remembers the current country's row in openingIndex; each selection change then moves the check
 * mark and decides whether OK is enabled. The caller reads the name after the page has closed with
 * 1.
 */
#include "app/pages/page_choose_country.h"

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_list_box.h"
#include "app/shell/tarvik_app.h"

TPageChooseCountry::TPageChooseCountry(TTarvikApp* app)
    : TPDAUIEngineElementPage(app != nullptr ? app->toolkit : nullptr), application(app) {}

TPageChooseCountry::~TPageChooseCountry() = default;

bool TPageChooseCountry::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                                TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  // This branch returns before the lookups and the filling of the list below.
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageChooseCountry");
  lstItems = dynamic_cast<TPDAUIEngineElementListBox*>(FindElement("lstItems", true));
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  if (lstItems == nullptr) return true;
  Vector<DString> names(8, 8);
  int32_t current = -1;
  if (application != nullptr) application->engine.GetCountryList(names, current);
  lstItems->items.Clear(true);
  for (int32_t i = 0; i < names.Count(); ++i) {
    // Vector indexes start at Base(), not necessarily at 0, so the zero-based row is added to it.
    TPDAUIEngineElementListBox::ListBoxItem row(names[names.Base() + i].c_str(), nullptr, nullptr);
    row.checked = i == current;
    lstItems->AddItem(row);
  }
  // An index outside the list becomes -1: with 5 names, 4 is kept and 7 means no row.
  openingIndex = current >= 0 && current < names.Count() ? current : -1;
  lstItems->selectedIndex = openingIndex;
  if (btnOk != nullptr) btnOk->enabled = false;
  SetFocus(lstItems);
  Relayout();
  lstItems->EnsureItemVisible(openingIndex);
  return true;
}

void TPageChooseCountry::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  std::string const c = command->command.c_str();
  int const selected = lstItems != nullptr ? lstItems->selectedIndex : -1;
  bool const valid = lstItems != nullptr && selected >= 0 && selected < lstItems->items.Count();
  if (c == "load") {
    if (lstItems != nullptr) lstItems->EnsureItemVisible(selected);
    Invalidate();
    return;
  }
  if (c == "listBoxElementSelectedIndexChanged") {
    // OK needs a real change. Opened on row 2, choosing row 4 enables it and going back to row 2
    // disables it again.
    if (btnOk != nullptr) btnOk->enabled = valid && selected != openingIndex;
    if (lstItems != nullptr) {
      for (int32_t i = 0; i < lstItems->items.Count(); ++i) lstItems->items[lstItems->items.Base() + i].checked = i == selected;
    }
    Invalidate();
    return;
  }
  if (c == "ok") {
    // The row is checked again here, since the command may arrive with no row selected, and index
    // -1 must not reach the list.
    if (!valid) return;
    chosenCountry = lstItems->items[lstItems->items.Base() + selected].text;
    Close(1);
    return;
  }
  if (c == "cancel") {
    Close(0);
    return;
  }
  // Marks the command as not taken; the branches above return before this.
  command->handled = 0;
}
