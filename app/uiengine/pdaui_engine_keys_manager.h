#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

class TPDAUIEngine;

// The key bindings of the key file: each ties a key (or two) and a kind of press to a command text,
// sent to the top page and, when the page does not take it, to the application's text-command hook.
// It sees every key down and up before the rest of the engine and is ticked with the engine's 50 ms
// tick; its clock is the engine's.
class TPDAUIEngineKeysManager {
 public:
  // The kinds of press, as the key file names them ("press", "pressed", "shortpressed", "longpressed",
  // "unpress", "twokeyspress"); any other text is kUnpress.
  enum When { kPress, kPressed, kShortPressed, kLongPressed, kUnpress, kTwoKeysPress };
  static char const* const kWhenWords[6];
  // A short press is held at most this long; a long press longer.
  static constexpr uint32_t kLongPressMs = 650;

  struct TKeyDefinition {
    int key = 0;
    // The second key of a two-key binding, else 0.
    int key2 = 0;
    int when = kUnpress;
    // The id of the only page the binding works in; "*" for every page.
    DString onlyInPage;
    DString command;
    // Handed to the text-command hook with the command.
    DString commandAux;
  };
  // One held key.
  struct TKeyPressed {
    int key = 0;
    uint32_t pressTime = 0;
    // When a binding last fired for it; 0 never.
    uint32_t fireTime = 0;
    // 0 pressed in this very event, 1 held, 4 released.
    int state = 0;
  };

  explicit TPDAUIEngineKeysManager(TPDAUIEngine* engine = nullptr);
  // Forgets the engine; both lists go.
  ~TPDAUIEngineKeysManager();
  TPDAUIEngineKeysManager(TPDAUIEngineKeysManager const&) = delete;
  TPDAUIEngineKeysManager& operator=(TPDAUIEngineKeysManager const&) = delete;

  // Every "keyDefinition" element of the file, at any depth in document order, replaces the bindings.
  // False, the bindings unchanged, when the file does not open or is not a toolkit XML text.
  bool Load(char const* path, TPDAUIEngine* engine);
  // The bindings of a key file's text; false, the bindings unchanged, when it does not parse.
  bool LoadText(DString const& text);
  // A key already held is ignored; otherwise it is held from now, the bindings are ticked in its event.
  void OnKeyDown(int key);
  // The key's bindings are ticked in its release, then it is no longer held.
  void OnKeyUp(int key);
  // Fires the first binding whose press kind holds (and whose page is on top): its command to the top
  // page, then, when the page does not take it or no page is open, to the text-command hook, whose
  // result is the answer (else 0).
  int Tick();
  TKeyPressed* FindPressed(int key);

  TPDAUIEngine* engine;
  // In file order.
  Vector<TKeyDefinition> definitions;
  Vector<TKeyPressed> pressed;
};
