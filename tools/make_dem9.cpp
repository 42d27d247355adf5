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
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "tools/writer/dem9_writer.h"

namespace {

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
  std::mt19937 azar(semilla);
  TDem9Opciones opciones;
  opciones.modo = modo;
  opciones.segmentos = segmentos_fijos;
  opciones.azar = aleatorio ? &azar : nullptr;
  std::vector<uint8_t> stream;
  if (!Encode_DEM9(tile, w, h, opciones, stream)) {
    std::cerr << argv[1] << ": the tile cannot be stored in mode " << modo << "\n";
    return 1;
  }
  std::ofstream salida(argv[2], std::ios::binary);
  salida.write(reinterpret_cast<char const*>(stream.data()), static_cast<std::streamsize>(stream.size()));
  if (!salida) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
