/*
 * Edits one text with an on-screen keyboard. Create copies the starting value into txtValue, and
 * key commands reach OnCommand, which replays them on that field through Key and Char and then
 * updates the key states. On "ok" the text goes to enteredText, to the engine if it waits for an
 * answer, and to the text box the page was opened for, if there is one. "cancel" leaves that box
 * as it was.
 */
#include "app/pages/page_input_box.h"

#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/elements/pdaui_engine_element_keyboard_box.h"
#include "app/elements/pdaui_engine_element_label.h"
#include "app/elements/pdaui_engine_element_text_box.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "platform/wintypes.h"

namespace {

// The characters of a character key's command run up to the largest UTF-16 unit.
constexpr long kLargestCharacter = 0xFFFF;

// Exact comparison of the characters, upper and lower case being different.
bool Is(DString const& text, char const* wanted) { return std::string(text.c_str()) == wanted; }

// The character code of "key<n>", or -1 when what follows "key" is not a decimal number of a
// character.
long KeyCode(char const* command) {
  std::string const s = command;
  // Takes one to six digits after "key", few enough for strtol not to overflow a long. "key65"
  // gives 65, "key" alone gives -1, and "key70000" passes here but is refused below as larger than
  // 65535.
  if (s.size() <= 3 || s.compare(0, 3, "key") != 0 || s.size() > 3 + 6) return -1;
  for (size_t i = 3; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
  }
  long const n = std::strtol(s.c_str() + 3, nullptr, 10);
  return n <= kLargestCharacter ? n : -1;
}

}  // namespace

TPageInputBox::TPageInputBox(TTarvikApp* a, char const* t, char const* m, char const* v,
                             TPDAUIEngineElementTextBox* box, int32_t mode)
    : TPDAUIEngineElementPage(a != nullptr ? a->toolkit : nullptr),
      application(a),
      title(t != nullptr ? t : ""),
      message(m != nullptr ? m : ""),
      value(v != nullptr ? v : ""),
      keyboardMode(mode),
      textBox(box) {}

TPageInputBox::~TPageInputBox() { textBox = nullptr; }

bool TPageInputBox::Create(TPDAUIEngine* e, TPDAUIEngineElementPage* p, TPDAUIEngineElement* up,
                           TPDAUIEngineXml const* node, TFicheroZKV* stream) {
  if (node != nullptr || stream != nullptr) return TPDAUIEngineElementPage::Create(e, p, up, node, stream);
  Load(e, this, 0, "pageInputBox");
  imgIcon = FindElement("imgIcon", true);
  lblTitle = FindElement("lblTitle", true);
  boxMessage = FindElement("boxMessage", true);
  lblMessage = FindElement("lblMessage", true);
  txtValue = dynamic_cast<TPDAUIEngineElementTextBox*>(FindElement("txtValue", true));
  kbbKeyboardBox = dynamic_cast<TPDAUIEngineElementKeyboardBox*>(FindElement("kbbKeyboardBox", true));
  btnOk = FindElement("btnOk", true);
  btnCancel = FindElement("btnCancel", true);
  // Without one of these elements the page stays as the skin built it, and the code below may use
  // them unchecked.
  if (lblTitle == nullptr || boxMessage == nullptr || lblMessage == nullptr || txtValue == nullptr ||
      kbbKeyboardBox == nullptr) {
    return true;
  }
  lblTitle->label = title.IsEmpty() ? engine->TranslateText(DString("{E1}")) : title;
  lblMessage->label = message;
  txtValue->value = value;
  // Places the caret behind the last character, counted in bytes of the string: "abc" gives 3.
  txtValue->caretPosition = static_cast<int>(std::string(value.c_str()).size());
  txtValue->showVirtualKeyboardOnlyOnClick = false;
  // The field is the editor itself: it never asks for another editor page (it would open one over
  // this page each time it takes the focus).
  txtValue->showVirtualKeyboard = false;
  if (textBox != nullptr) {
    txtValue->onlyAllowAppend = textBox->onlyAllowAppend;
    txtValue->onlyAcceptKeyCharNumbers = textBox->onlyAcceptKeyCharNumbers;
    TPDAUIEngineElementPage* below = textBox->GetPage();
    // A box without an id is skipped, because its empty id would match labels that belong to no
    // field.
    if (below != nullptr && !textBox->id.IsEmpty()) {
      VectorP<TPDAUIEngineElement> all(16, 16, false);
      below->CollectElements(all, false);
      for (int32_t i = 0; i < all.Count(); ++i) {
        auto* l = dynamic_cast<TPDAUIEngineElementLabel*>(&all[i]);
        // The label that names the edited box becomes the title, even over one passed in. The loop
        // does not stop at a match, so the last matching label wins.
        if (l == nullptr || !(l->forId == textBox->id) || l->label.IsEmpty()) continue;
        std::string text = l->label.c_str();
        for (char& c : text) {
          // "Name:" becomes "Name ", as the colon makes no sense in a title.
          if (c == ':') c = ' ';
        }
        lblTitle->label = text.c_str();
      }
    }
  }
  boxMessage->visible = !message.IsEmpty();
  // Only hides the keyboard; its view is still chosen below.
  if (engine->HasHardwareKeyboard()) kbbKeyboardBox->visible = false;
  switch (keyboardMode) {
    case kModeDigits:
      kbbKeyboardBox->ShowSymbolsView();
      break;
    case kModeNumbers:
      kbbKeyboardBox->ShowNumbersView();
      break;
    default:
      kbbKeyboardBox->ShowLettersView();
      break;
  }
  return true;
}

void TPageInputBox::OnCommand(TPDAUIEngineCommand* command) {
  if (command == nullptr) return;
  DString const& c = command->command;
  if (txtValue == nullptr || kbbKeyboardBox == nullptr) {
    command->handled = 0;
    return;
  }
  if (Is(c, "load")) {
    SetFocus(txtValue);
    TPDAUIEngineCommand refresh(command->sender, "refreshkeys");
    kbbKeyboardBox->OnCommand(&refresh);
  } else if (Is(c, "btnBackPressed") || Is(c, "btnBackUnpressed")) {
    // These two go to the keyboard box under its own names, "back" for the press and "unkey" for
    // the release. The page's "back" branch below is the one that deletes a character.
    TPDAUIEngineCommand passed(command->sender, Is(c, "btnBackPressed") ? "back" : "unkey");
    kbbKeyboardBox->OnCommand(&passed);
  } else if (Is(c, "space")) {
    Char(' ');
    // The value and caret have just changed, so the usable keys must be worked out again; the
    // other editing branches do the same.
    RefreshKeys();
  } else if (Is(c, "back")) {
    Key(VK_BACK);
    RefreshKeys();
  } else if (Is(c, "left")) {
    Key(VK_LEFT);
    RefreshKeys();
  } else if (Is(c, "right")) {
    Key(VK_RIGHT);
    RefreshKeys();
  } else if (std::string(c.c_str()).compare(0, 3, "key") == 0 && c.c_str()[3] != '\0') {
    // A key whose command carries no character code is left alone.
    long const code = KeyCode(c.c_str());
    // Commands such as "keyboard" also enter this branch and give -1; they change nothing but are
    // not marked unhandled.
    if (code >= 0) {
      Char(static_cast<int>(code));
      RefreshKeys();
    }
  } else if (Is(c, "refreshkeys")) {
    RefreshKeys();
  } else if (Is(c, "datosModificados")) {
    kbbKeyboardBox->RefreshView();
  } else if (Is(c, "ok")) {
    enteredText = txtValue->value;
    // The engine is answered before the box is changed and its command raised, so whatever that
    // command starts comes after the answer.
    Answer(1, enteredText.c_str());
    if (textBox != nullptr) {
      textBox->value = enteredText;
      textBox->caretPosition = static_cast<int>(std::string(enteredText.c_str()).size());
      // Drops any selection, whose old position may not fit the new text.
      textBox->selectionAnchor = -1;
      textBox->Invalidate();
      // Raised after value and caret are set, so that the handler sees the new text; this page
      // closes only afterwards.
      textBox->RaiseCommand(textBox->onCommand.c_str(), 0, 0, true);
    }
    Close(1);
  } else if (Is(c, "cancel")) {
    // The engine receives the text as it stands, with result 0 to tell it from an accepted one.
    Answer(0, txtValue->value.c_str());
    Close(0);
  } else {
    command->handled = 0;
  }
}

void TPageInputBox::RefreshKeys() {
  if (txtValue == nullptr || kbbKeyboardBox == nullptr) return;
  int const n = static_cast<int>(std::string(txtValue->value.c_str()).size());
  int const at = txtValue->caretPosition;
  TPDAUIEngineElementKeyboardBox& k = *kbbKeyboardBox;
  // Back and left need something before the caret, right something behind it. With "abc" and the
  // caret at 3, back and left are enabled and right is not.
  if (k.backKey != nullptr) k.backKey->enabled = at > 0;
  if (k.leftKey != nullptr) k.leftKey->enabled = at > 0;
  if (k.rightKey != nullptr) k.rightKey->enabled = at < n;
  // Only this mode limits the character keys; in the others the keyboard's keys are left as they
  // are.
  if (keyboardMode == kModeDigits) k.SetEnabledKeys(AllowedDigits());
  Invalidate();
}

DString TPageInputBox::AllowedDigits() const {
  std::string allowed = "1234567890";
  if (txtValue == nullptr) return DString(allowed.c_str());
  std::string const text = txtValue->value.c_str();
  int const at = txtValue->caretPosition;
  // One separator per number, and not as its first character: "12" with the caret at 2 allows both
  // signs, "1.5" allows neither.
  if (at > 0 && text.find('.') == std::string::npos && text.find(',') == std::string::npos) allowed += ".,";
  // A minus is allowed only at the very start and once: an empty field offers the digits and "-".
  if (at == 0 && text.find('-') == std::string::npos) allowed += "-";
  return DString(allowed.c_str());
}

void TPageInputBox::Answer(int32_t result, char const* text) {
  if (!answersEngine || engineAnswered_ || application == nullptr || application->engine.visor == nullptr) return;
  // Set before the call, so that the engine gets one answer at most, even if the call leads back
  // here.
  engineAnswered_ = true;
  application->engine.EndInputText(result, text);
}

void TPageInputBox::Key(int key) {
  bool handled = false;
  // Sends a full press, down and up, through the field's own handlers. The callers in OnCommand
  // have already made sure that txtValue exists.
  txtValue->OnKeyDown(key, handled);
  handled = false;
  txtValue->OnKeyUp(key, handled, 0);
}

void TPageInputBox::Char(int character) {
  bool handled = false;
  txtValue->OnChar(character, handled, 0, 0);
}
