#pragma once

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"

class TTarvikApp;

// One picture full size, with its title; it lives until "cancel" (Escape or the skin's button).
class TPageImageViewer : public TPDAUIEngineElementPage {
 public:
  TPageImageViewer(TTarvikApp* app, TStringNomFitx const& file, char const* title);
  ~TPageImageViewer() override;

  // Built from the skin page "pageImageViewer" when shown; a node or a compiled stream builds it as
  // any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // "load" does nothing, "cancel" closes with 0; everything else is left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;

  // Not owned.
  TTarvikApp* application;
  DString title;
  TStringNomFitx file;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* imgImage = nullptr;
};
