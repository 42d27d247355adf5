#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"

class TPDAUIEngineElementListBox;
class TTarvikApp;

// The countries the address data covers, the current one checked; the address page opens it to change
// its search country and reads the chosen name from it when it has closed with 1. UI thread only.
class TPageChooseCountry : public TPDAUIEngineElementPage {
 public:
  explicit TPageChooseCountry(TTarvikApp* app);
  ~TPageChooseCountry() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnCommand(TPDAUIEngineCommand* command) override;

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  TPDAUIEngineElementListBox* lstItems = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  // The row current when the page opened; -1 none.
  int openingIndex = -1;
  // Empty until accepted.
  DString chosenCountry;
};
