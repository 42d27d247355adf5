#pragma once

#include <cstdint>

#include "engine/base/dstring.h"

class TPDAUIEngineElement;

// The event every user action on an element sends up the element tree, built on the stack by whoever
// raises it and passed by pointer; copyable as a whole.
class TPDAUIEngineCommand {
 public:
  TPDAUIEngineCommand() = default;
  TPDAUIEngineCommand(TPDAUIEngineElement* s, char const* text) : sender(s), command(text) {}
  TPDAUIEngineCommand(TPDAUIEngineElement* s, char const* text, void* d) : sender(s), command(text), data(d) {}
  // The first integer goes to `lParam` (the pointer x of pointer commands), the second to `wParam`.
  TPDAUIEngineCommand(TPDAUIEngineElement* s, char const* text, int first, int second)
      : sender(s), command(text), wParam(second), lParam(first) {}
  ~TPDAUIEngineCommand() = default;

  // None for commands made from native messages.
  TPDAUIEngineElement* sender = nullptr;
  DString command;
  // The native message's word parameter; the pointer y of pointer commands.
  int wParam = 0;
  // The native message's long parameter; the pointer x of pointer commands.
  int lParam = 0;
  // Payload of replies between pages.
  void* data = nullptr;
  // The handler's answer: 1 for yes or done.
  uint8_t result = 0;
  // Set when made; a receiver that does not take the command clears it, and the sender reads it back
  // (the key bindings hand a text no page took to the application; Escape counts as handled while it
  // stays set).
  uint8_t handled = 1;
  // Since the sender's last timer tick, while its timer runs.
  int elapsedMs = 0;
};
