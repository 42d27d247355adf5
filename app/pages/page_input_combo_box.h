#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"

class TPDAUIEngineElementComboBox;
class TPDAUIEngineElementListBox;
class TTarvikApp;

// A combo box's list offered full screen: the rows copied whole, the combo box's selection to start
// with, and a choice written back into the combo box, whose own command then reaches the page below
// as this page's reply.
class TPageInputComboBox : public TPDAUIEngineElementPage {
 public:
  // `comboBox` belongs to the page below and outlives this page.
  TPageInputComboBox(TTarvikApp* app, char const* title, TPDAUIEngineElementComboBox* comboBox);
  ~TPageInputComboBox() override;

  // Built from the skin page "pageInputComboBox" when shown; a node or a compiled stream builds it as
  // any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // "load", "refreshbuttons", "cancel", "datosModificados"; "ok" and every other command (a tap on a row)
  // choose the selected row.
  void OnCommand(TPDAUIEngineCommand* command) override;

  // Whether the combo box paints its own rows (its list draws through the combo box).
  static bool PaintsItsRows(TPDAUIEngineElementComboBox const& comboBox);

  // Not owned.
  TTarvikApp* application;
  DString title;
  TPDAUIEngineElementComboBox* comboBox;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElementListBox* lstItems = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
};
