#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/gl3d/matriz3.h"
#include "engine/gl3d/vector2d.h"
#include "engine/graphics/rasterizer/matriz3_fixed.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

// Blits step through the source in fixed point, one addition per coordinate and pixel; perspective
// costs one float division per destination row. Every source read is bounded by the source
// rectangle widened by one pixel inside the image, so no matrix can make a blit read outside it.

namespace {

inline bool Cabe32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Floor and ceiling of a / b for b > 0.
inline int64_t DivSuelo(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int64_t DivTecho(int64_t a, int64_t b) { return a >= 0 ? (a + b - 1) / b : -((-a) / b); }

}  // namespace

uint16_t SampleBilinear565(TRasterizerZKV16 const& source, int X_in, int Y_in, int f, int log2Stride) {
  int64_t X = X_in, Y = Y_in;
  int64_t const uno = int64_t{1} << f;
  int64_t x0 = X >> f, x1 = x0 + 1;
  if (x1 >= source.width) {
    --x0;
    --x1;
    X -= uno;
  }
  int64_t y0 = Y >> f, y1 = y0 + 1;
  if (y1 >= source.height) {
    --y0;
    --y1;
    Y -= uno;
  }
  // A source one pixel wide or high has no neighbour to move to: the window stays on it.
  if (x0 < 0) {
    x0 = x1 = 0;
    X = 0;
  }
  if (y0 < 0) {
    y0 = y1 = 0;
    Y = 0;
  }
  uint32_t const fx = static_cast<uint32_t>(X - (x0 << f)), gx = static_cast<uint32_t>(uno) - fx;
  uint32_t const fy = static_cast<uint32_t>(Y - (y0 << f)), gy = static_cast<uint32_t>(uno) - fy;
  uint16_t const* fila0 = source.pixels + (log2Stride != 0 ? (y0 << log2Stride) : y0 * source.stride);
  uint16_t const* fila1 = source.pixels + (log2Stride != 0 ? (y1 << log2Stride) : y1 * source.stride);
  uint32_t const a = fila0[x0], b = fila0[x1], c = fila1[x0], d = fila1[x1];
  int const s = 2 * f;
  auto canal = [&](uint32_t mask) {
    return (((fx * (b & mask) + gx * (a & mask)) * gy + (fx * (d & mask) + gx * (c & mask)) * fy) >> s) & mask;
  };
  return static_cast<uint16_t>(canal(0xF800u) | canal(0x07E0u) | canal(0x001Fu));
}

bool TRasterizerZKV16::BlitTransformed(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source,
                                       TMatriz3Fixed const& mat, uint8_t const* alphaPlane, int alpha) {
  if (source.pixels == nullptr || pixels == nullptr) return false;
  TRectIG s(std::max(src.left, 0), std::max(src.top, 0), std::min(src.right, source.width),
            std::min(src.bottom, source.height));
  TRectIG d;
  if (!TRectIG::Intersect(dst, *active_clip, d)) return false;
  // Only perspective along destination rows is supported; a matrix that needs it across a row is
  // refused rather than reported as drawn.
  if (mat.m[6] != 0) return false;
  if (s.top > 0) --s.top;
  if (s.bottom < source.height - 1) ++s.bottom;
  if (s.left > 0) --s.left;
  if (s.right < source.width - 1) ++s.right;
  int const sh = std::clamp(mat.shift, 0, 30);
  int64_t const min_x = static_cast<int64_t>(s.left) << sh, max_x = (static_cast<int64_t>(s.right) << sh) - 1;
  int64_t const min_y = static_cast<int64_t>(s.top) << sh, max_y = (static_cast<int64_t>(s.bottom) << sh) - 1;
  int const log2 = Log2IfPowerOf2(source.stride);
  int64_t const one = mat.one;
  for (int y = d.top; y < d.bottom; ++y) {
    int64_t const w = static_cast<int64_t>(mat.m[7]) * y + mat.m[8];
    if (w < 1) continue;
    int64_t t[6];
    if (w != one) {
      float const factor = static_cast<float>(one) / static_cast<float>(w);
      for (int i = 0; i < 6; ++i) {
        // Held to about 2^40: a row that steps that far per pixel misses the source anyway, and the
        // products with destination coordinates stay well inside 64 bits.
        float const v = static_cast<float>(mat.m[i]) * factor;
        t[i] = static_cast<int64_t>(std::clamp(v, -1.0e12f, 1.0e12f));
      }
    } else {
      for (int i = 0; i < 6; ++i) t[i] = mat.m[i];
    }
    int64_t X = t[0] * (static_cast<int64_t>(d.left) - 1) + t[1] * y + t[2];
    int64_t Y = t[3] * (static_cast<int64_t>(d.left) - 1) + t[4] * y + t[5];
    if (w == one) {
      X += 127;
      Y += 127;
    }
    bool const bilinear = log2 != 0 && alphaPlane == nullptr && std::llabs(t[0]) <= 0xE000 &&
                          std::llabs(t[3]) <= 0xE000 && filter != 0;
    int const cs = bilinear ? 8 : sh;
    uint16_t* fila = Row(y);
    if (t[3] == 0 && !bilinear && alpha == 255) {
      // The axis-aligned opaque row: one source row, and the run of destination pixels whose X
      // falls inside the bounds found at once, so the loop checks nothing (a copy at scale 1).
      if (Y < min_y || Y > max_y) continue;
      int64_t const base = (Y >> cs) * source.stride;
      uint16_t const* fuente = source.pixels + base;
      uint8_t const* plano = alphaPlane != nullptr ? alphaPlane + base : nullptr;
      int64_t const n = static_cast<int64_t>(d.right) - d.left;
      int64_t k0 = 1, k1 = n;
      if (t[0] > 0) {
        k0 = std::max(k0, DivTecho(min_x - X, t[0]));
        k1 = std::min(k1, DivSuelo(max_x - X, t[0]));
      } else if (t[0] < 0) {
        k0 = std::max(k0, DivTecho(X - max_x, -t[0]));
        k1 = std::min(k1, DivSuelo(X - min_x, -t[0]));
      } else if (X < min_x || X > max_x) {
        continue;
      }
      uint16_t* o = fila + d.left - 1;
      if (t[0] == one && plano == nullptr && k0 <= k1) {
        std::memcpy(o + k0, fuente + ((X + t[0] * k0) >> cs), static_cast<size_t>(k1 - k0 + 1) * sizeof(uint16_t));
        continue;
      }
      int64_t Xk = X + t[0] * k0;
      for (int64_t k = k0; k <= k1; ++k, Xk += t[0]) {
        int64_t const c = Xk >> cs;
        o[k] = plano != nullptr ? Blend565Premul(o[k], fuente[c], plano[c]) : fuente[c];
      }
      continue;
    }
    for (int x = d.left; x < d.right; ++x) {
      X += t[0];
      Y += t[3];
      if (X < min_x || X > max_x || Y < min_y || Y > max_y) continue;
      uint16_t valor;
      int64_t indice = 0;
      if (bilinear) {
        valor = SampleBilinear565(source, static_cast<int>(X >> 8), static_cast<int>(Y >> 8), 8, log2);
      } else {
        indice = (log2 != 0 ? ((Y >> cs) << log2) : (Y >> cs) * source.stride) + (X >> cs);
        valor = source.pixels[indice];
      }
      uint16_t& o = fila[x];
      if (alphaPlane != nullptr)
        o = Blend565Premul(o, valor, alphaPlane[indice]);
      else if (alpha == 255)
        o = valor;
      else if (alpha == 257)
        o = Modulate565(valor, o);
      else
        o = Blend565(valor, o, alpha);
    }
  }
  return true;
}

bool TRasterizerZKV16::StretchBlit(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source,
                                   uint8_t const* alphaPlane) {
  if (source.pixels == nullptr) return false;
  int64_t const sw = static_cast<int64_t>(src.right) - src.left;
  int64_t const sh = static_cast<int64_t>(src.bottom) - src.top;
  int64_t const dw = static_cast<int64_t>(dst.right) - dst.left;
  int64_t const dh = static_cast<int64_t>(dst.bottom) - dst.top;
  if (sw < 1 || sh < 1 || dw == 0 || dh == 0) return false;
  TMatriz3Fixed m;
  m.shift = 16;
  m.one = 0x10000;
  m.SetIdentity();
  int64_t m0 = 0x10000, m4 = 0x10000, m2, m5;
  if (sw == dw && sh == dh) {
    m2 = (static_cast<int64_t>(src.left) - dst.left) << 16;
    m5 = (static_cast<int64_t>(src.top) - dst.top) << 16;
  } else {
    m0 = (sw << 16) / dw;
    m4 = (sh << 16) / dh;
    // Checked before the origins are worked out: a step beyond 32 bits times a destination edge would
    // not fit in 64.
    if (!Cabe32(m0) || !Cabe32(m4)) return false;
    // A mirrored axis counts from the last destination pixel of its side (left - 1 once
    // normalised), so the mirror image covers the whole destination rather than one pixel beyond it.
    int64_t const ox = dw < 0 ? static_cast<int64_t>(dst.left) - 1 : dst.left;
    int64_t const oy = dh < 0 ? static_cast<int64_t>(dst.top) - 1 : dst.top;
    m2 = (static_cast<int64_t>(src.left) << 16) - ox * m0;
    m5 = (static_cast<int64_t>(src.top) << 16) - oy * m4;
  }
  if (!Cabe32(m0) || !Cabe32(m4) || !Cabe32(m2) || !Cabe32(m5)) return false;
  m.m[0] = static_cast<int32_t>(m0);
  m.m[4] = static_cast<int32_t>(m4);
  m.m[2] = static_cast<int32_t>(m2);
  m.m[5] = static_cast<int32_t>(m5);
  TRectIG d = dst;
  if (dw < 1 || dh < 1) d.Normalize();
  return BlitTransformed(d, src, source, m, alphaPlane, 255);
}

bool TRasterizerZKV16::StretchBlitAdv(TRectIG const& dst, TRectIG const& src, TRasterizerZKV16 const& source,
                                      TMatriz3 const& matrix, uint8_t const* alphaPlane, int alpha) {
  if (source.pixels == nullptr) return false;
  TMatriz3 inversa;
  if (!matrix.Invert(inversa)) return false;
  int64_t min_x = static_cast<int64_t>(width) + 1, min_y = static_cast<int64_t>(height) + 1;
  int64_t max_x = -1, max_y = -1;
  double const cx[4] = {src.left - 1.0, src.right + 1.0, src.left - 1.0, src.right + 1.0};
  double const cy[4] = {src.top - 1.0, src.top - 1.0, src.bottom + 1.0, src.bottom + 1.0};
  int contadas = 0;
  for (int i = 0; i < 4; ++i) {
    vector3D const p = matrix.Transform(vector3D(cx[i], cy[i], 1.0));
    if (static_cast<float>(p.z) > 1e-6f) {
      double const inv = 1.0 / p.z;
      double const x = p.x * inv, y = p.y * inv;
      min_x = std::min<int64_t>(min_x, TruncaIG(x));
      max_x = std::max<int64_t>(max_x, TruncaIG(x + 0.5));
      min_y = std::min<int64_t>(min_y, TruncaIG(y));
      max_y = std::max<int64_t>(max_y, TruncaIG(y + 0.5));
      ++contadas;
    } else {
      // Behind the projection: the destination rectangle bounds that side.
      max_y = std::max<int64_t>(max_y, dst.bottom);
      min_x = std::min<int64_t>(min_x, dst.left);
      max_x = std::max<int64_t>(max_x, dst.right);
    }
  }
  if (contadas == 0) return false;
  TMatriz3Fixed f;
  f.shift = 16;
  f.one = 0x10000;
  if (!f.FromMatriz3(inversa)) return false;
  auto C = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return BlitTransformed(TRectIG(C(min_x), C(min_y), C(max_x), C(max_y)), src, source, f, alphaPlane, alpha);
}
