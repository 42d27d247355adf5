#pragma once

// The fuzzer's bytes read as the values of a drawing: once they run out every value reads 0, so any
// input makes a whole sequence of calls.

#include <cstddef>
#include <cstdint>

namespace quorv_fuzz {

class LectorBytes {
 public:
  LectorBytes(uint8_t const* d, size_t n) : d_(d), n_(n) {}
  bool Queda() const { return i_ < n_; }
  uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
  int32_t Entero() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | Byte();
    return static_cast<int32_t>(v);
  }
  // A coordinate: mostly near the drawing (`cerca` turns one byte into such a value), sometimes a
  // 16-bit one, sometimes anywhere in the 32-bit range.
  template <typename Cerca>
  int32_t Coordenada(Cerca cerca) {
    uint8_t const tipo = Byte();
    if (tipo < 200) return cerca(Byte());
    if (tipo < 250) return static_cast<int16_t>((Byte() << 8) | Byte());
    return Entero();
  }

 private:
  uint8_t const* d_;
  size_t n_;
  size_t i_ = 0;
};

}  // namespace quorv_fuzz
