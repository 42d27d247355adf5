#pragma once

#include <string>

#include "app/elements/pdaui_engine_element.h"

// The one-line text field: a caret, an optional selection, horizontal scrolling of a text longer than
// the field, editing by keys, characters and the clipboard, and on devices without a keyboard a request
// for the application's text-input page. Edits reach the page as "onCommandValueChanged", caret moves as
// "onCommandCursorChanged", and the element's "onCommand" follows an edit when the focus leaves.
//
// Positions are byte indexes into `value`; in a UTF-8 text every one of them lies on a character
// boundary, so that no edit ever cuts a character in two.
class TPDAUIEngineElementTextBox : public TPDAUIEngineElement {
 public:
  // Tag "textbox": focusable, pack Center, align Start, white normal background colour (the colour of
  // selected text), a round grey border and paddings as wide as the skin scale.
  TPDAUIEngineElementTextBox();
  ~TPDAUIEngineElementTextBox() override;

  bool Create(TPDAUIEngine* engine, TPDAUIEngineElementPage* page, TPDAUIEngineElement* parent,
              TPDAUIEngineXml const* node, TFicheroZKV* stream) override;
  int GetPreferredHeight(int width) override;
  int GetPreferredWidth(int height) override;
  void Draw(IDC& dc, int x, int y) override;
  void OnMouseDown(int x, int y, int button, int a, int b) override;
  void OnMouseMove(int x, int y, int a, int b, int c, int d) override;
  void OnMouseUp(int x, int y, int button, bool& handled) override;
  void OnKeyDown(int key, bool& handled) override;
  void OnChar(int character, bool& handled, int a, int b) override;
  void OnKeyUp(int key, bool& handled, int a) override;
  void OnGotFocus() override;
  void OnLostFocus() override;
  void OnTimer(uint32_t lastTick, uint32_t now) override;
  void CopyFrom(TPDAUIEngineElement const& from) override;
  void Save(TFicheroZKV& stream) override;

  // Scrolls so that the caret is drawn; raises "onCommandCursorChanged" when the caret, the anchor or
  // the first drawn character moved.
  void EnsureCaretVisible();
  // The caret position a press at x (from the element's left edge) selects: before the pressed
  // character, at the end beyond the text.
  int CaretFromX(int x);

  DString value;
  bool caretShown;
  int caretPosition;
  // The selection's other end, -1 for none.
  int selectionAnchor;
  int firstVisibleChar;
  // In bytes; 0 = no limit.
  int maxLength;
  // An edit happened since the last "onCommand".
  bool valueChanged;
  bool onlyAllowAppend;
  bool onlyAcceptKeyCharNumbers;
  bool overwrite;
  bool overwriteSimple;
  DString onCommandValueChanged;
  DString onCommandCursorChanged;
  bool showVirtualKeyboard;
  bool showVirtualKeyboardOnlyOnClick;
  bool alwaysShowCursor;

 private:
  bool Utf8() const;
  // Overwrite mode with a length to pad to; below 1 the field edits as in insert mode.
  bool Overwriting() const { return overwrite && maxLength >= 1; }
  std::string Bytes() const { return value.c_str(); }
  void SetBytes(std::string const& s);
  int Width(std::string const& s);
  int NextChar(std::string const& s, int i) const;
  int PreviousChar(std::string const& s, int i) const;
  // The start of the character holding byte i.
  int CharStart(std::string const& s, int i) const;
  // Whether typing `c` (already in the text's code page) at the caret is allowed by the field's rules.
  bool Accepts(std::string const& s, int code, size_t convertedBytes) const;
  // Puts the converted character in at the caret (replacing the selection); the caret moves behind it.
  void Put(std::string const& converted);
  void DeleteSelection(std::string& s);
  void RaiseCursorChanged();
  void RaiseValueChanged();
  bool WantsTextInputPage();
  void Paste();
};
