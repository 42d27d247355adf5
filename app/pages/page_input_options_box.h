#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

class TTarvikApp;

// One of several options as radio buttons, cloned from the skin's template: for the engine's question
// (answered through the engine) and, modally, for the application's own questions, which read the
// checked option from the page once it has closed.
class TPageInputOptionsBox : public TPDAUIEngineElementPage {
 public:
  // `selectedIndex` -1: no option set on entry. `fullScreen` fills the window, for long contents.
  TPageInputOptionsBox(TTarvikApp* app, char const* title, char const* message, Vector<DString> const& options,
                       int32_t selectedIndex, bool fullScreen);
  ~TPageInputOptionsBox() override;

  // Built from the skin page "pageInputOptionsBox" when shown; a node or a compiled stream builds it as
  // any page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  // "optionSelected", "ok", "cancel"; everything else is left unhandled.
  void OnCommand(TPDAUIEngineCommand* command) override;

  // The position of the last checked option counted among the option buttons only, whatever else the
  // options' box holds; -1 when none is checked.
  int32_t CheckedIndex() const;

  // The engine's question: contents longer than this, or more options, fill the window.
  static constexpr int kLongMessage = 50;
  static constexpr int kManyOptions = 4;
  static bool IsLong(char const* message, int32_t optionCount);

  // Not owned.
  TTarvikApp* application;
  DString title;
  DString message;
  Vector<DString> options{10, 10};
  int32_t selectedIndex;
  bool fullScreen;
  TPDAUIEngineElement* imgIcon = nullptr;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* lblMessage = nullptr;
  TPDAUIEngineElement* boxOptions = nullptr;
  TPDAUIEngineElement* rbtTemplate = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  // Set by the opener of the engine's question: only then do "ok" and "cancel" answer the engine.
  bool answersEngine = false;
  // The answer as it was given: 1 with the index for "ok", 0 with 0 for "cancel"; -1 until answered.
  int32_t answerResult = -1;
  int32_t answerIndex = 0;

 private:
  void Answer(int32_t result, int32_t index);
  bool engineAnswered_ = false;
};
