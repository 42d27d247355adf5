/*
 * Packs fields of up to 32 bits into a growing list of 32-bit words. The coded forms go through
 * Write, which alone tracks the bit position, and Bytes cuts the output of Words down to the bytes
 * in use.
 */
#include "tools/writer/bit_writer.h"

void TBitWriter::Write(uint32_t valor, int n) {
  if (n <= 0) return;
  if (n > 32) n = 32;
  uint64_t v = valor;
  if (n < 32) v &= (uint64_t{1} << n) - 1;
  int const pos = static_cast<int>(bits_ % 32);
  if (pos == 0) palabras_.push_back(0);
  palabras_.back() |= static_cast<uint32_t>(v << pos);
  // At bit position 30, a 5-bit field leaves its low 2 bits in this word and its high 3 in the
  // next.
  if (pos + n > 32) palabras_.push_back(static_cast<uint32_t>(v >> (32 - pos)));
  bits_ += n;
}

bool TBitWriter::Write_VarLen(uint32_t valor) {
  if (valor < 8) {
    Write(valor, 4);
    return true;
  }
  int n = Bits_Sin_Signo(valor);
  if (n > 15) return false;
  // A prefix below 8 is a plain value, so 20 goes out as width 8 and then eight bits.
  if (n < 8) n = 8;
  Write(static_cast<uint32_t>(n), 4);
  Write(valor, n);
  return true;
}

void TBitWriter::Write_Delta(int32_t anterior, int32_t valor) {
  int64_t const d = int64_t{valor} - anterior;
  if (d == 1) {
    Write(0, 2);
  } else if (d == -1) {
    Write(1, 2);
  } else if (d >= -2048 && d <= 2047) {
    Write(2, 2);
    Write_Signed(static_cast<int32_t>(d), 12);
  } else {
    Write(3, 2);
    Write(static_cast<uint32_t>(valor), 24);
  }
}

std::vector<uint8_t> TBitWriter::Bytes() const {
  std::vector<uint8_t> b = Words();
  b.resize(static_cast<size_t>((bits_ + 7) / 8));
  return b;
}

std::vector<uint8_t> TBitWriter::Words() const {
  std::vector<uint8_t> b;
  b.reserve(palabras_.size() * 4);
  for (uint32_t w : palabras_) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(w >> (8 * k)));
  }
  return b;
}

int Bits_Sin_Signo(uint64_t v) {
  int n = 0;
  while (v != 0) {
    ++n;
    v >>= 1;
  }
  return n;
}

int Bits_Con_Signo(int64_t v) {
  int n = 1;
  while (n < 64 && (v < -(int64_t{1} << (n - 1)) || v > (int64_t{1} << (n - 1)) - 1)) ++n;
  return n;
}
