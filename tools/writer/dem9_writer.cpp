/*
 * Packs a tile of signed 16-bit values into a bit stream: a 2-bit mode, then, unless the mode is
 * 0, a 5-bit width for the row starts and the rows themselves. A row is a segment code, its first
 * value and its segments, each with a predictor, a width and one field per column. Codifica
 * measures one predictor over a column range, and Encode_DEM9 keeps the narrowest result or draws
 * one at random.
 */
#include "tools/writer/dem9_writer.h"

#include <algorithm>
#include <utility>

#include "tools/writer/bit_writer.h"

namespace {

// Wraps modulo 65536, so that a difference of two values always fits 16 bits: 32767 - (-32768) =
// 65535 becomes -1.
int16_t Trunca(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Needs x >= 1. Predictors 2 and 3 read the row above, so row 0, where arriba is null, may only
// use 0 and 1.
int32_t Prediccion(int p, int16_t const* fila, int16_t const* arriba, int x) {
  int32_t izquierda = fila[x - 1];
  int32_t pendiente = x > 1 ? izquierda - fila[x - 2] : 0;
  switch (p) {
    case 0: return izquierda;
    case 1: return izquierda + pendiente;
    case 2: return (izquierda + arriba[x]) >> 1;
    default: return arriba[x];
  }
}

struct Segmento {
  int p = 0;
  int bits = 0;
  std::vector<int32_t> d;
};

// The differences of columns [desde, hasta) under predictor p, and the width that stores them.
Segmento Codifica(int p, int16_t const* fila, int16_t const* arriba, int desde, int hasta) {
  Segmento s{p, 0, {}};
  int necesario = 0;
  for (int x = desde; x < hasta; ++x) {
    int32_t d = Trunca(fila[x] - Prediccion(p, fila, arriba, x));
    s.d.push_back(d);
    if (d != 0) necesario = std::max(necesario, Bits_Con_Signo(d));
  }
  if (necesario == 0) return s;
  if (necesario <= 15) {
    // The width is stored less one in four bits, and 0 there means no differences. A width of 1
    // would also be stored as 0, hence the minimum of 2.
    s.bits = std::max(necesario, 2);
    return s;
  }
  // A 16-bit field holds the value itself (less the slope for predictor 1), not a difference.
  s.bits = 16;
  for (int x = desde, i = 0; x < hasta; ++x, ++i) {
    int32_t pendiente = x > 1 ? fila[x - 1] - fila[x - 2] : 0;
    s.d[static_cast<size_t>(i)] = p == 1 ? Trunca(fila[x] - pendiente) : fila[x];
  }
  return s;
}

}  // namespace

bool Encode_DEM9(std::vector<int16_t> const& entrada, int w, int h, TDem9Opciones const& o,
                 std::vector<uint8_t>& salida) {
  salida.clear();
  if (w < 1 || h < 1 || o.modo < 0 || o.modo > 3 || o.segmentos > 3 || (o.modo == 2 && h < w)) return false;
  if (entrada.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return false;
  std::vector<int16_t> tile(entrada.begin(), entrada.begin() + static_cast<int64_t>(w) * h);
  if (o.modo == 0 && std::any_of(tile.begin(), tile.end(), [](int16_t v) { return v != 0; })) return false;
  // Transposes the top w x w square in place; rows from w on stay as they are.
  if (o.modo == 2) {
    for (int i = 0; i < w; ++i)
      for (int j = i + 1; j < w; ++j) std::swap(tile[static_cast<size_t>(i) * w + j], tile[static_cast<size_t>(j) * w + i]);
  }
  TBitWriter out;
  out.Write(static_cast<uint32_t>(o.modo), 2);
  if (o.modo != 0) {
    // The first values of rows after row 0 are stored as differences from the value above when they
    // fit in 15 bits, else whole.
    int f = 0;
    for (int r = 1; r < h; ++r) {
      int32_t d = Trunca(tile[static_cast<size_t>(r) * w] - tile[static_cast<size_t>(r - 1) * w]);
      if (d != 0) f = std::max(f, Bits_Con_Signo(d));
    }
    if (f > 15) f = 16;
    out.Write(static_cast<uint32_t>(f), 5);
    for (int r = 0; r < h; ++r) {
      int16_t const* fila = &tile[static_cast<size_t>(r) * w];
      int16_t const* arriba = r > 0 ? &tile[static_cast<size_t>(r - 1) * w] : nullptr;
      int codigo = o.segmentos;
      if (codigo < 0) {
        // Code 0 is valid for any width, so the list is never empty. For w = 12 it holds 0, 1 and
        // 2, and the widest gives four segments of 3 columns.
        std::vector<int> validos;
        for (int k = 0; k < 4; ++k)
          if (w % (1 << k) == 0) validos.push_back(k);
        codigo = o.azar != nullptr ? validos[(*o.azar)() % validos.size()] : validos.back();
      }
      out.Write(static_cast<uint32_t>(codigo), 3);
      int32_t primero = fila[0];
      if (r > 0 && f < 16) primero = Trunca(fila[0] - arriba[0]);
      out.Write(static_cast<uint32_t>(primero), r == 0 ? 16 : f);
      int n = 1 << codigo;
      int largo = w / n;
      for (int s = 0; s < n; ++s) {
        // Column 0 is already written as the row's first value, so the first segment starts at 1
        // and is empty when segments are one column wide.
        int desde = s == 0 ? 1 : s * largo;
        int hasta = std::max(desde, s * largo + largo);
        int predictores = arriba != nullptr ? 4 : 2;
        Segmento elegido;
        if (o.azar != nullptr) {
          elegido = Codifica(static_cast<int>((*o.azar)() % predictores), fila, arriba, desde, hasta);
        } else {
          elegido = Codifica(0, fila, arriba, desde, hasta);
          for (int p = 1; p < predictores; ++p) {
            Segmento otro = Codifica(p, fila, arriba, desde, hasta);
            // The strict comparison leaves ties to the lowest predictor.
            if (otro.bits < elegido.bits) elegido = std::move(otro);
          }
        }
        out.Write(static_cast<uint32_t>(elegido.p), 3);
        out.Write(static_cast<uint32_t>(elegido.bits == 0 ? 0 : elegido.bits - 1), 4);
        for (int32_t d : elegido.d) out.Write(static_cast<uint32_t>(d), elegido.bits);
      }
    }
  }
  salida = out.Bytes();
  return true;
}
