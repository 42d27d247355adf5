#pragma once

#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/elements/pdaui_engine_element_button.h"

// The on-screen keyboard of the text-input pages: a table of character keys built from the engine's
// layout text and a row of special keys, every key a repeating button copied from one template with
// the keyboard's look. It edits no text: its parent receives "key<code>", "space", "back", "left" and
// "right" and applies them. Compiled pages carry no keys; they are built when the page is read back.
class TPDAUIEngineElementKeyboardBox : public TPDAUIEngineElementBox {
 public:
  // Tag "keyboardbox": focusable until the keys are built.
  TPDAUIEngineElementKeyboardBox();
  ~TPDAUIEngineElementKeyboardBox() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  void SetBounds(int l, int t, int w, int h) override;
  void OnCommand(TPDAUIEngineCommand* command) override;
  void Save(TFicheroZKV& stream) override;

  // Views separated by "|", each led by its kind: the at sign letters, "#" numbers, "!" symbols.
  void SetLayoutText(DString const& text);
  // Past the end view 0; a negative index does nothing; without views nothing is shown.
  void ShowView(int index);
  void ShowLettersView();
  void ShowNumbersView();
  // The digits and signs view.
  void ShowSymbolsView();
  // "*" allows every key; a key is allowed when its character or its upper-case form is in the text.
  void SetEnabledKeys(DString const& allowed);
  void RefreshView();

  bool showBackKey;
  char initialView;
  DString allowedCharacters;
  std::vector<DString> views;
  int currentView;
  // Children of the keyboard, built in Create (none in a compiled page).
  TPDAUIEngineElementBox* keyTable;
  TPDAUIEngineElementBox* specialRow;
  // Into the special row; pages enable and disable the back and cursor keys.
  TPDAUIEngineElementButton* changeViewKey;
  TPDAUIEngineElementButton* spaceKey;
  TPDAUIEngineElementButton* capitalKey;
  TPDAUIEngineElementButton* leftKey;
  TPDAUIEngineElementButton* rightKey;
  TPDAUIEngineElementButton* backKey;
  // The look copied into every key.
  TPDAUIEngineElementButton templateKey;

 private:
  // The character keys allowed by the text (every key for "*").
  bool Allowed(char16_t c, std::u16string const& allowed, bool all) const;
  std::u16string Wide(DString const& text) const;
  TPDAUIEngineElementButton* NewKey(TPDAUIEngineElementBox& into);
  void ApplyEnabledKeys();
};
