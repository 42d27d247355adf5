#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/facade/vector_comandas.h"

class TElementoGPS;
class TGadgetVisor2D;
class TPDAUIEngineElementBox;
class TPDAUIEngineElementMenu;
class TTarvikApp;

// One element (a waypoint, a place, the home position) on a map of its own, with zoom buttons, the
// arrow-key cursor and the map's context menu. The viewer shows it in its place-showing state while
// the page is open and goes back to its ordinary state when the page closes.
class TPageShowInMap : public TPDAUIEngineElementPage {
 public:
  TPageShowInMap(TTarvikApp* app, TElementoGPS* element);
  ~TPageShowInMap() override;

  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  virtual void OnCommand(TPDAUIEngineCommand* command) override;

  // ---- Fields, in order ----
  // Not owned.
  TTarvikApp* application;
  // Not owned.
  TElementoGPS* element;
  TPDAUIEngineElementBox* boxGadgetVisor2D = nullptr;
  TGadgetVisor2D* mapGadget = nullptr;
  TPDAUIEngineElement* btnZoomIn = nullptr;
  TPDAUIEngineElement* btnZoomOut = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  TPDAUIEngineElementMenu* ctmContextMenu = nullptr;
  bool cursorMode;
  TVectorComandas contextMenuCommands;

 private:
  void Send(char const* text);
  void BackToNormalView();
};
