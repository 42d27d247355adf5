#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The exact inverse of TBitReader: fields are put least significant bit first into consecutive
// 32-bit little-endian words.
class TBitWriter {
 public:
  // The low n bits of the value (0 <= n <= 32).
  void Write(uint32_t valor, int n);
  void Write_Signed(int32_t valor, int n) { Write(static_cast<uint32_t>(valor), n); }
  // The reader's 4-bit length form: 0 to 7 as themselves, else the width (8 to 15) and the value.
  // False when the value needs more than 15 bits.
  bool Write_VarLen(uint32_t valor);
  // The reader's 2-bit delta code from the previous value, the shortest that fits.
  void Write_Delta(int32_t anterior, int32_t valor);

  int64_t Bits() const { return bits_; }
  // The stream as bytes, its last partial byte padded with zero bits.
  std::vector<uint8_t> Bytes() const;
  // The stream padded to whole 32-bit words.
  std::vector<uint8_t> Words() const;

 private:
  std::vector<uint32_t> palabras_;
  int64_t bits_ = 0;
};

// Bits an unsigned value needs (0 for 0), and a two's-complement value (at least 1).
int Bits_Sin_Signo(uint64_t v);
int Bits_Con_Signo(int64_t v);
