// DEM9 tiles: the decoder on any bytes, as a stand-alone 128 x 128 file and as a small tile with a
// stride, never writing outside the tile nor reading past the bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/maps/elevation/dem9.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  // Exactly the bytes given: a copy of their own, so that any read past them is caught.
  std::vector<uint8_t> copia(datos, datos + n);
  std::vector<int16_t> tile(128 * 128);
  Decode_DEM9(copia.data(), static_cast<int64_t>(copia.size()), 128, -128, 128, tile.data());
  // A small tile in rows of 20 values: the gap beyond each row keeps its marker.
  std::vector<int16_t> pequeno(20 * 16, 0x5A5A);
  Decode_DEM9(copia.data(), static_cast<int64_t>(copia.size()), 16, 16, 20, pequeno.data());
  for (int y = 0; y < 16; ++y) {
    for (int x = 16; x < 20; ++x) {
      if (pequeno[y * 20 + x] != 0x5A5A) {
        std::fprintf(stderr, "dem9: the gap of row %d was written\n", y);
        std::abort();
      }
    }
  }
  return 0;
}
