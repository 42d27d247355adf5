#pragma once

#include "app/elements/pdaui_engine_element_page.h"

class TGadgetVisor2D;
class TPDAUIEngineElementBox;
class TTarvikApp;

// The current position on a map of its own, with its address and coordinates. The viewer is in its
// place-showing state while the page is open and back in its ordinary state once it is closed.
class TPageWhereIAm : public TPDAUIEngineElementPage {
 public:
  explicit TPageWhereIAm(TTarvikApp* app);
  ~TPageWhereIAm() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  virtual void OnCommand(TPDAUIEngineCommand* command) override;

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  TPDAUIEngineElementBox* boxVisor2D = nullptr;
  TGadgetVisor2D* mapGadget = nullptr;
  TPDAUIEngineElement* lblCurrentAddress = nullptr;
  TPDAUIEngineElement* lblCoordinates = nullptr;
};
