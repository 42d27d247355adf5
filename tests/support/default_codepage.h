#pragma once

#include "engine/base/dustring.h"

namespace quorv_test {

// Sets the process default code page for one test and restores it after.
class DefaultCodepage {
 public:
  explicit DefaultCodepage(int cp) : saved_(DUString::default_codepage) { DUString::default_codepage = cp; }
  ~DefaultCodepage() { DUString::default_codepage = saved_; }
  DefaultCodepage(DefaultCodepage const&) = delete;
  DefaultCodepage& operator=(DefaultCodepage const&) = delete;

 private:
  int saved_;
};

}  // namespace quorv_test
