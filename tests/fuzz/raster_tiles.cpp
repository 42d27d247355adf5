// Tiled raster indexes: any bytes are read as an index and refused with a text or give levels whose
// tile names are made and parsed back. A name a level made and then parses must give back the tile it
// was made for.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/dstring.h"
#include "engine/graphics/rect_ig.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TStringNomFitx fichero = quorv_fuzz::Fichero("fuzz.rmapt", datos, n);
  TRasterFileTilesMultLayer v;
  DString error;
  if (!v.Open(fichero, error, 1, nullptr)) {
    if (error.IsEmpty()) {
      std::fprintf(stderr, "raster_tiles: a refused index left no text\n");
      std::abort();
    }
    return 0;
  }
  for (int32_t k = 0; k < v.levels.Count(); ++k) {
    TRasterFileTiles const& nivel = v.levels[k];
    if (nivel.file_tile_width < 1 || nivel.file_tile_height < 1 || nivel.level_number < 0 ||
        nivel.level_number > TRasterFileTilesMultLayer::kMaxNivel) {
      std::fprintf(stderr, "raster_tiles: an accepted level has a side below 1 or a bad level\n");
      std::abort();
    }
    for (int32_t i = 0; i < 3; ++i)
      for (int32_t j = 0; j < 3; ++j) {
        TStringNomFitx const nombre = nivel.Tile_File_Name(i, j);
        int32_t pi = -1;
        int32_t pj = -1;
        TRectIGd r;
        if (nivel.Parse_Tile_Name(nombre.c_str(), pi, pj, r) && (pi != i || pj != j)) {
          std::fprintf(stderr, "raster_tiles: %s parses to %d,%d, made for %d,%d\n", nombre.c_str(), pi, pj, i, j);
          std::abort();
        }
      }
    // The input's own text as a tile name.
    int32_t pi = 0;
    int32_t pj = 0;
    TRectIGd r;
    std::string const texto(reinterpret_cast<char const*>(datos), n < 64 ? n : 64);
    nivel.Parse_Tile_Name(texto.c_str(), pi, pj, r);
  }
  DString texto;
  v.Get_Tile_Description(TPointIG(0, 0), texto);
  v.Get_Level_At(TPointIG(1, 1));
  return 0;
}
