#pragma once

#include "engine/base/export.h"

// UTF-16 text made from a DString for system calls.
class QUORV_API DUString {
 public:
  // The code page of every string whose header says 0 and of every string without buffer. Set at
  // engine start from the settings and again whenever a language is loaded.
  static int default_codepage;
};
