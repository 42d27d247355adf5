#pragma once

#include <cstdint>

#include "app/elements/pdaui_engine_element_page.h"
#include "engine/base/dstring.h"

class TPDAUIEngineElementKeyboardBox;
class TPDAUIEngineElementTextBox;
class TTarvikApp;

// A text entered with the on-screen keyboard: for the engine's text request, for a text box that
// wants a full-screen editor (the text is written back into it) or for an application page that reads
// the entered text from the closed page through its reply. A hardware keyboard types into the field
// directly and hides the on-screen one.
class TPageInputBox : public TPDAUIEngineElementPage {
 public:
  // The keyboard modes: letters, digits and the signs of a number, numbers.
  enum Mode : int32_t { kModeLetters = 0, kModeDigits = 1, kModeNumbers = 2 };

  // `textBox` (none for the engine and for pages) belongs to the page below and outlives this page.
  TPageInputBox(TTarvikApp* app, char const* title, char const* message, char const* value,
                TPDAUIEngineElementTextBox* textBox, int32_t keyboardMode);
  ~TPageInputBox() override;

  // Built from the skin page "pageInputBox" when shown; a node or a compiled stream builds it as any
  // page.
  bool Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up, TPDAUIEngineXml const* node,
              TFicheroZKV* stream) override;
  void OnCommand(TPDAUIEngineCommand* command) override;

  // The back, cursor and (digits mode) character keys as the text and the caret allow, then a redraw.
  void RefreshKeys();
  // The characters the digits mode allows at the caret.
  DString AllowedDigits() const;

  // Not owned.
  TTarvikApp* application;
  DString title;
  DString message;
  DString value;
  int32_t keyboardMode;
  // The text confirmed with "ok".
  DString enteredText;
  TPDAUIEngineElement* imgIcon = nullptr;
  TPDAUIEngineElement* lblTitle = nullptr;
  TPDAUIEngineElement* boxMessage = nullptr;
  TPDAUIEngineElement* lblMessage = nullptr;
  TPDAUIEngineElementTextBox* txtValue = nullptr;
  TPDAUIEngineElementKeyboardBox* kbbKeyboardBox = nullptr;
  TPDAUIEngineElement* btnOk = nullptr;
  TPDAUIEngineElement* btnCancel = nullptr;
  TPDAUIEngineElementTextBox* textBox;
  // Set by the opener of the engine's text request: only then do "ok" and "cancel" answer the engine,
  // so that a text box's editor never settles an unrelated pending request with its text.
  bool answersEngine = false;

 private:
  void Answer(int32_t result, char const* text);
  void Key(int key);
  void Char(int character);
  bool engineAnswered_ = false;
};
