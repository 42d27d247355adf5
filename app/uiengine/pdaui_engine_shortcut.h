#pragma once

#include "engine/base/dstring.h"
#include "engine/graphics/font_ig.h"

class TFicheroZKV;

// The keyboard shortcut of an element, written as key names joined by "+" ("CTRL+S", "SHIFT+VK_F1"):
// the modifier flags and the virtual key code that the input dispatch compares key presses with.
class TPDAUIEngineShortcut {
 public:
  TPDAUIEngineShortcut();

  // Keeps the text and reads it: "CTRL", "SHIFT" and "ALT" set their flag (flags are only ever set);
  // a virtual-key name, a decimal value or else the first character gives the key, a later key
  // replacing an earlier one. A single letter a-z gives the key of that letter, which is the code of
  // its upper case. A text is never an error.
  void Parse(char const* texto);

  // A compiled page holds the text only; reading parses it again.
  void Load(TFicheroZKV& fichero);
  void Save(TFicheroZKV& fichero) const;

  bool CTRL;
  bool ALT;
  bool SHIFT;
  // Virtual key code; 0 is no shortcut.
  int key;
  // As written.
  DString text;
  TFontIG font;
};
