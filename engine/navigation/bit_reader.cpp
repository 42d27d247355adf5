/*
 * Serves bit fields from a byte buffer one 32-bit word at a time: Read splits a field at a word's
 * edge into at most two Read_Bits calls, and the variable-length and delta forms are built on
 * Read.
 */
#include "engine/navigation/bit_reader.h"

TBitReader::TBitReader(void const* datos, int64_t longitud)
    : datos_(static_cast<uint8_t const*>(datos)),
      longitud_(datos == nullptr || longitud < 0 ? 0 : longitud),
      palabra_(0),
      posicion_(0),
      agotado_(false) {}

uint32_t TBitReader::Palabra() const {
  uint32_t w = 0;
  int64_t inicio = palabra_ * 4;
  for (int k = 0; k < 4; ++k) {
    if (inicio + k < longitud_) w |= static_cast<uint32_t>(datos_[inicio + k]) << (8 * k);
  }
  return w;
}

uint32_t TBitReader::Read_Bits(int n) {
  if (n <= 0) return 0;
  if (n > 32 - posicion_) n = 32 - posicion_;
  // Tested before the position moves; padding in a partial last word counts as beyond the end, so
  // with 5 bytes bit 40 already sets the flag.
  if (Bits_Leidos() + n > longitud_ * 8) agotado_ = true;
  uint64_t campo = (static_cast<uint64_t>(Palabra()) >> posicion_) & ((uint64_t{1} << n) - 1);
  posicion_ += n;
  if (posicion_ == 32) {
    posicion_ = 0;
    ++palabra_;
  }
  return static_cast<uint32_t>(campo);
}

int32_t TBitReader::Read(int n, bool con_signo) {
  if (n <= 0) return 0;
  if (n > 32) n = 32;
  int bajos = 32 - posicion_ < n ? 32 - posicion_ : n;
  uint32_t v = Read_Bits(bajos);
  // At position 28, a 12-bit field takes 4 bits first and then 8 from the next word, shifted up by
  // 4.
  if (bajos < n) v |= Read_Bits(n - bajos) << bajos;
  if (con_signo && n < 32 && (v >> (n - 1)) & 1u) v |= ~uint32_t{0} << n;
  return static_cast<int32_t>(v);
}

int32_t TBitReader::Read_VarLen() {
  int32_t v = Read(4, false);
  return v < 8 ? v : Read(v, false);
}

int32_t TBitReader::Read_Delta(int32_t anterior) {
  switch (Read(2, false)) {
    // Unsigned arithmetic makes a step past the int32 limits wrap instead of overflowing.
    case 0: return static_cast<int32_t>(static_cast<uint32_t>(anterior) + 1u);
    case 1: return static_cast<int32_t>(static_cast<uint32_t>(anterior) - 1u);
    case 2: return static_cast<int32_t>(static_cast<uint32_t>(anterior) + static_cast<uint32_t>(Read(12, true)));
    default: return Read(24, false);
  }
}
