#pragma once

#include <cstdint>

#include "engine/base/export.h"

// Reads bit fields least significant bit first from consecutive 32-bit little-endian words: a field
// that does not fit in the rest of a word takes its low bits from that word's high end and its high
// bits from the low end of the next word. The stream is an ordinary byte sequence of known length;
// its last word is read as if padded with zero bytes, and every bit taken beyond the end is 0 and
// marks the reader as exhausted, so a short stream can never be read past.
class QUORV_API TBitReader {
 public:
  TBitReader(void const* datos, int64_t longitud);

  // The next n bits of the current word, 0 <= n <= 32 - position; the reader moves to the next word
  // when the position reaches 32.
  uint32_t Read_Bits(int n);
  // The next n bits (0 <= n <= 32) across word boundaries, sign-extended from bit n - 1 when asked.
  // n = 0 reads nothing and yields 0.
  int32_t Read(int n, bool con_signo);
  // A 4-bit field v: 0 to 7 are the value, else the next v bits.
  int32_t Read_VarLen();
  // A 2-bit code: previous + 1, previous - 1, previous + a signed 12-bit field, an unsigned 24-bit value.
  int32_t Read_Delta(int32_t anterior);

  // Whether some bit was taken beyond the stream's end.
  bool Agotado() const { return agotado_; }
  int64_t Bits_Leidos() const { return palabra_ * 32 + posicion_; }

 private:
  uint32_t Palabra() const;

  uint8_t const* datos_;
  int64_t longitud_;
  // Index of the current word and the bit position inside it.
  int64_t palabra_;
  int posicion_;
  bool agotado_;
};
