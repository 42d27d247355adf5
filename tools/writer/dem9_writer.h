#pragma once

#include <cstdint>
#include <random>
#include <vector>

// How the DEM9 encoder lays out a tile.
struct TDem9Opciones {
  // 0 (only for a tile of zeros), 1 or 3 plain rows, 2 the transposed top square (height >= width).
  int modo = 1;
  // 0 to 3 forces that segment code on every row (columns past the last segment are then not stored and
  // decode as the row's last stored value); -1 takes the widest count that divides the width.
  int segmentos = -1;
  // Not null: segment counts and predictors are drawn from it among the valid ones (all decode to the
  // same tile), so that tests reach every path of the decoder.
  std::mt19937* azar = nullptr;
};

// The DEM9 stream of a tile of w x h signed 16-bit values, row 0 first. Each segment takes the
// predictor that needs the fewest bits (or a random one). False for a size or mode the format cannot
// hold: w or h below 1, a mode outside 0 to 3, mode 0 for a tile that is not all zeros, mode 2 with
// h < w, a segment code above 3.
bool Encode_DEM9(std::vector<int16_t> const& tile, int w, int h, TDem9Opciones const& opciones,
                 std::vector<uint8_t>& salida);
