// Encodes a tile of signed 16-bit elevation values (raw, little-endian, row by row) as a DEM9 stream.
//
//   make_dem9 <input.raw> <output.dem9> <width> <height> [--mode 1|2|3] [--seed N] [--segments K]
//
// By default every row uses the widest segment count that divides the width and each segment the
// predictor that needs the fewest bits. With --seed the segment counts and predictors are chosen at
// random among the valid ones (all of them decode to the same tile), so tests reach every path of the
// decoder. --segments K forces the segment code K (0 to 3) on every row; columns beyond the last
// segment are then not stored and decode as the row's last stored value. Mode 2 stores the transposed
// top square (the tile's height at least its width) and mode 3 is stored like mode 1; a tile of zeros
// may be written as mode 0 with --mode 0.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

class BitWriter {
 public:
  // n bits of v, least significant first, packed into 32-bit little-endian words.
  void Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) {
      if (bits_ % 8 == 0) bytes_.push_back(0);
      if ((v >> i) & 1u) bytes_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
      ++bits_;
    }
  }
  std::vector<uint8_t> const& Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int64_t bits_ = 0;
};

int16_t Trunca(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }

// Bits of the smallest two's complement field holding v.
int Ancho_Con_Signo(int32_t v) {
  int n = 1;
  while (v < -(1 << (n - 1)) || v > (1 << (n - 1)) - 1) ++n;
  return n;
}

int32_t Prediccion(int p, std::vector<int16_t> const& fila, int16_t const* arriba, int x) {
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
  int p;
  int bits;
  std::vector<int32_t> d;
};

// The differences of columns [desde, hasta) under predictor p, and the width that stores them.
Segmento Codifica(int p, std::vector<int16_t> const& fila, int16_t const* arriba, int desde, int hasta) {
  Segmento s{p, 0, {}};
  int necesario = 0;
  for (int x = desde; x < hasta; ++x) {
    int32_t d = Trunca(fila[x] - Prediccion(p, fila, arriba, x));
    s.d.push_back(d);
    if (d != 0) necesario = std::max(necesario, Ancho_Con_Signo(d));
  }
  if (necesario == 0) return s;
  if (necesario <= 15) {
    s.bits = std::max(necesario, 2);
    return s;
  }
  // A 16-bit field holds the value itself (less the slope for predictor 1), not a difference.
  s.bits = 16;
  for (int x = desde, i = 0; x < hasta; ++x, ++i) {
    int32_t pendiente = x > 1 ? fila[x - 1] - fila[x - 2] : 0;
    s.d[i] = p == 1 ? Trunca(fila[x] - pendiente) : fila[x];
  }
  return s;
}

int Uso(char const* programa) {
  std::cerr << "usage: " << programa
            << " <input.raw> <output.dem9> <width> <height> [--mode 0|1|2|3] [--seed N] [--segments K]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Uso(argv[0]);
  int w = std::atoi(argv[3]);
  int h = std::atoi(argv[4]);
  int modo = 1;
  bool aleatorio = false;
  uint32_t semilla = 0;
  int segmentos_fijos = -1;
  for (int i = 5; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--mode" && i + 1 < argc) modo = std::atoi(argv[++i]);
    else if (a == "--seed" && i + 1 < argc) aleatorio = true, semilla = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    else if (a == "--segments" && i + 1 < argc) segmentos_fijos = std::atoi(argv[++i]);
    else return Uso(argv[0]);
  }
  if (w < 1 || h < 1 || modo < 0 || modo > 3 || segmentos_fijos > 3 || (modo == 2 && h < w)) return Uso(argv[0]);
  std::ifstream entrada(argv[1], std::ios::binary);
  std::vector<int16_t> tile(static_cast<size_t>(w) * h);
  if (!entrada.read(reinterpret_cast<char*>(tile.data()), static_cast<std::streamsize>(tile.size() * 2))) {
    std::cerr << argv[1] << ": cannot read " << tile.size() * 2 << " bytes\n";
    return 1;
  }
  if (modo == 2) {
    for (int i = 0; i < w; ++i)
      for (int j = i + 1; j < w; ++j) std::swap(tile[static_cast<size_t>(i) * w + j], tile[static_cast<size_t>(j) * w + i]);
  }
  std::mt19937 azar(semilla);
  BitWriter out;
  out.Put(static_cast<uint32_t>(modo), 2);
  if (modo != 0) {
    // The first values of rows after row 0 are stored as differences from the value above when they
    // fit in 15 bits, else whole.
    int f = 0;
    for (int r = 1; r < h; ++r) {
      int32_t d = Trunca(tile[static_cast<size_t>(r) * w] - tile[static_cast<size_t>(r - 1) * w]);
      if (d != 0) f = std::max(f, Ancho_Con_Signo(d));
    }
    if (f > 15) f = 16;
    out.Put(static_cast<uint32_t>(f), 5);
    for (int r = 0; r < h; ++r) {
      std::vector<int16_t> fila(tile.begin() + static_cast<int64_t>(r) * w, tile.begin() + static_cast<int64_t>(r + 1) * w);
      int16_t const* arriba = r > 0 ? &tile[static_cast<size_t>(r - 1) * w] : nullptr;
      int codigo = segmentos_fijos;
      if (codigo < 0) {
        std::vector<int> validos;
        for (int k = 0; k < 4; ++k)
          if (w % (1 << k) == 0) validos.push_back(k);
        codigo = aleatorio ? validos[azar() % validos.size()] : validos.back();
      }
      out.Put(static_cast<uint32_t>(codigo), 3);
      int32_t primero = fila[0];
      if (r > 0 && f < 16) primero = Trunca(fila[0] - arriba[0]);
      out.Put(static_cast<uint32_t>(primero), r == 0 ? 16 : f);
      int n = 1 << codigo;
      int largo = w / n;
      for (int s = 0; s < n; ++s) {
        int desde = s == 0 ? 1 : s * largo;
        int hasta = s * largo + largo;
        if (hasta < desde) hasta = desde;
        int predictores = arriba != nullptr ? 4 : 2;
        Segmento elegido;
        if (aleatorio) {
          elegido = Codifica(static_cast<int>(azar() % predictores), fila, arriba, desde, hasta);
        } else {
          elegido = Codifica(0, fila, arriba, desde, hasta);
          for (int p = 1; p < predictores; ++p) {
            Segmento otro = Codifica(p, fila, arriba, desde, hasta);
            if (otro.bits < elegido.bits) elegido = otro;
          }
        }
        out.Put(static_cast<uint32_t>(elegido.p), 3);
        out.Put(static_cast<uint32_t>(elegido.bits == 0 ? 0 : elegido.bits - 1), 4);
        for (int32_t d : elegido.d) out.Put(static_cast<uint32_t>(d), elegido.bits);
      }
    }
  }
  std::ofstream salida(argv[2], std::ios::binary);
  salida.write(reinterpret_cast<char const*>(out.Bytes().data()), static_cast<std::streamsize>(out.Bytes().size()));
  if (!salida) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
