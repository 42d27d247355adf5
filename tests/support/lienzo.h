#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// A small buffer bound to a drawing rasterizer, with a guard word after it to catch overruns, and
// helpers that read what was drawn.
class Lienzo {
 public:
  static constexpr uint16_t kFondo = 0x0000;
  static constexpr uint16_t kGuarda = 0xDEAD;

  Lienzo(int w, int h) : w_(w), h_(h), stride_(w + (w & 1)), px_(static_cast<size_t>(stride_) * h + 1, kFondo) {
    px_.back() = kGuarda;
    r.SetBuffer(w, h, 565, px_.data());
  }

  uint16_t At(int x, int y) const { return px_[static_cast<size_t>(y) * stride_ + x]; }
  uint16_t& Ref(int x, int y) { return px_[static_cast<size_t>(y) * stride_ + x]; }
  void Fill(uint16_t v) {
    for (size_t i = 0; i + 1 < px_.size(); ++i) px_[i] = v;
  }
  bool GuardaIntacta() const { return px_.back() == kGuarda; }

  // One character per pixel of a row: '#' for `v`, '.' for the background, '?' for anything else.
  std::string Fila(int y, uint16_t v) const {
    std::string s;
    for (int x = 0; x < w_; ++x) {
      uint16_t const p = At(x, y);
      s += p == v ? '#' : (p == kFondo ? '.' : '?');
    }
    return s;
  }
  std::vector<std::string> Dibujo(uint16_t v) const {
    std::vector<std::string> filas;
    for (int y = 0; y < h_; ++y) filas.push_back(Fila(y, v));
    return filas;
  }
  int Cuenta(uint16_t v) const {
    int n = 0;
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) n += At(x, y) == v;
    return n;
  }
  // Columns of row y holding v, as [first, last], or {-1, -1}.
  std::pair<int, int> Extension(int y, uint16_t v) const {
    int a = -1, b = -1;
    for (int x = 0; x < w_; ++x) {
      if (At(x, y) == v) {
        if (a < 0) a = x;
        b = x;
      }
    }
    return {a, b};
  }
  // Whether every pixel outside the rectangle is the background.
  bool SoloDentro(TRectIG const& dentro) const {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x)
        if (!dentro.Contains(TPointIG(x, y)) && At(x, y) != kFondo) return false;
    return true;
  }

  int w() const { return w_; }
  int h() const { return h_; }

  TRasterizerZKV16s r;

 private:
  int w_;
  int h_;
  int stride_;
  std::vector<uint16_t> px_;
};
