#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"
#include "engine/vectormaps/geo_code.h"

class TGadgetVisor2D;
class TPDAUIEngineElementBox;
class TTarvikApp;

// A place picked by pointing at the map (or, without a touch screen, with the arrow cursor), shown
// with the address found there. On OK the place is navigated to, made the home place or only handed
// back to the opener, by the mode. The viewer is in its position-choosing state while the page is
// open and back in its ordinary state on both ways out.
class TPageMenuChooseWithMap : public TPDAUIEngineElementPage {
 public:
  enum Mode { kModeNavigate = 0, kModeHome = 1, kModeReturn = 2 };

  TPageMenuChooseWithMap(TTarvikApp* app, char const* title, int mode);
  ~TPageMenuChooseWithMap() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnCommand(TPDAUIEngineCommand* command) override;

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  DString title;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElementBox* boxGadgetVisor2D = nullptr;
  TPDAUIEngineElement* lblPosition = nullptr;
  TPDAUIEngineElement* btnZoomIn = nullptr;
  TPDAUIEngineElement* btnZoomOut = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  // Owned by the element tree.
  TGadgetVisor2D* mapGadget = nullptr;
  // The picked place; the opener reads it once the page has closed.
  TGeoCode place;
  int32_t mode;
  // Mirrors the viewer's arrow cursor command.
  bool arrowMode;

 private:
  void Send(char const* text);
  void Leave(uint8_t result);
};
