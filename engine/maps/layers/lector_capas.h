#pragma once

#include <cstdint>
#include <cstring>

#include "engine/base/dstring.h"
#include "engine/base/fichero_zkv.h"

// Little-endian values of a layer block, each read only while the file still holds it: a value cut
// short reads as 0 and marks the reader failed, and a string longer than what is left reads nothing.
class TLectorCapas {
 public:
  explicit TLectorCapas(TFicheroZKV& f) : f_(f) {}

  bool Fallo() const { return fallo_; }
  int64_t Resto() { return f_.FileSize64() - f_.PosActual64(); }

  uint32_t U32() {
    uint8_t b[4] = {};
    Bytes(b, 4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint16_t U16() {
    uint8_t b[2] = {};
    Bytes(b, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint8_t U8() {
    uint8_t b = 0;
    Bytes(&b, 1);
    return b;
  }
  int8_t I8() { return static_cast<int8_t>(U8()); }
  float F32() {
    uint32_t const u = U32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
  }
  double F64() {
    uint64_t const lo = U32();
    uint64_t const hi = U32();
    uint64_t const u = lo | hi << 32;
    double v;
    std::memcpy(&v, &u, 8);
    return v;
  }
  // A 2-byte length, the bytes and a 0.
  DString Str() {
    DString s;
    uint16_t const n = U16();
    if (fallo_) return s;
    if (n + 1 > Resto()) {
      fallo_ = true;
      return s;
    }
    char* p = s.pchar(n);
    if (n > 0 && !f_.LeeBytes(p, n)) fallo_ = true;
    p[fallo_ ? 0 : n] = 0;
    U8();
    return s;
  }

 private:
  void Bytes(uint8_t* b, int n) {
    if (fallo_) return;
    if (Resto() < n || !f_.LeeBytes(b, n)) {
      std::memset(b, 0, static_cast<size_t>(n));
      fallo_ = true;
    }
  }

  TFicheroZKV& f_;
  bool fallo_ = false;
};
