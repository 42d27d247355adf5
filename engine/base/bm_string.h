#pragma once

#include <cstdint>

#include "engine/base/export.h"

// A prepared Boyer-Moore pattern for looking one pattern up in many texts (the address and
// point-of-interest search): the shift tables are built once, and each text is scanned by
// DString::search, which folds and upper-cases every text byte on the fly. The pattern is given in
// that folded, upper-cased form. The pattern text is not copied: it must outlive the object.
class QUORV_API BMString {
 public:
  explicit BMString(char const* patron);
  ~BMString();
  BMString(BMString const&) = delete;
  BMString& operator=(BMString const&) = delete;

  char const* Patron() const { return patron_; }
  int32_t Longitud() const { return m_; }
  // Shift after a mismatch at pattern position j (0 <= j < Longitud()).
  int32_t Sufijo(int j) const { return sufijo_[j]; }
  // Last position of the byte among the pattern's first m - 1 bytes, or -1.
  int32_t Caracter(unsigned char c) const { return caracter_[c]; }

 private:
  char const* patron_;
  int32_t m_;
  int32_t* sufijo_;    // good-suffix shifts, m entries
  int32_t* caracter_;  // bad-character table, 256 entries
};
