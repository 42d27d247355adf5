// One tiled raster read by several threads at once: each level's lock serialises its tile reads, and
// tiles pushed out by one thread never vanish under another.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "tests/maps/raster/rmap_fixture.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"
#include "tools/writer/rmap_writer.h"

namespace {

// Cuts a random 384x192 picture into 18 tile files of 64x64, writes the index that ties them
// together, and has eight threads ask one shared viewer for whole tiles at 1:1. Each answer is
// compared with the same rectangle cut from the picture in memory, so a tile mixed up with another
// thread's shows as a mismatch.
TEST(RasterFileTilesThreads, ZonesFromManyThreadsEqualTheirTiles) {
  std::string const dir = quorv_test::NewTempSubdir("tiles_threads");
  TRmapImagen const imagen = rmap_test::Imagen(384, 192, 24, 77);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) {
      TRmapOpciones o;
      o.niveles = 1;
      TRmapFichero f;
      std::string error;
      ASSERT_TRUE(Build_Rmap(Recorta(imagen, c * 64, r * 64, 64, 64), o, f, error)) << error;
      char nombre[64];
      // Column first, then row, as in the index's filename pattern: the last tile is t_05_02.rmap.
      std::snprintf(nombre, sizeof nombre, "/t_%02d_%02d.rmap", c, r);
      ASSERT_TRUE(Write_Rmap_File(f, dir + nombre, error)) << error;
    }
  std::ofstream(dir + "/i.rmapt")
      << "<QuorvGPSRasterTiled><pixelstotx>384</pixelstotx><pixelstoty>192</pixelstoty><level><nlevel>0</nlevel>"
         "<filetilex>64</filetilex><filetiley>64</filetiley><tilex>64</tilex><tiley>64</tiley>"
         "<filename>t_%02d_%02d.rmap</filename><dtx>1</dtx><dty>1</dty></level></QuorvGPSRasterTiled>";
  TRasterFileTilesMultLayer v;
  DString error;
  ASSERT_TRUE(v.Open(quorv_test::Nombre(dir + "/i.rmapt"), error, 1, nullptr)) << error.c_str();
  std::atomic<int> fallos{0};
  std::vector<std::thread> hilos;
  for (int t = 0; t < 8; ++t) {
    hilos.emplace_back([&, t] {
      for (int k = 0; k < 40; ++k) {
        // Each thread cycles through six different tiles, more than the four that may stay open:
        // thread 0 reads (0,0), (5,1), (4,2), (3,0), (2,1), (1,2) and starts again. Together the
        // threads reach all 18.
        int const c = (t * 7 + k * 5) % 6;
        int const r = (t + k) % 3;
        TDibIG destino;
        TParamsSubTDib params;
        params.dib = &destino;
        params.multithread = 0;
        TRectIG origen(c * 64, r * 64, c * 64 + 64, r * 64 + 64);
        if (!v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 64, 64), params) ||
            !rmap_test::Mismas_Filas(destino, Recorta(imagen, c * 64, r * 64, 64, 64))) {
          ++fallos;
        }
        // The answers are dropped; these queries only have to run beside the other threads' reads.
        if (k % 8 == 0) {
          DString texto;
          v.Get_Tile_Description(TPointIG(c * 64 + 3, r * 64 + 3), texto);
          v.Get_Level_At(TPointIG(c * 64, r * 64));
        }
      }
    });
  }
  // The threads hold references to the locals above, so they must end before the count and the
  // open tiles are looked at.
  for (auto& h : hilos) h.join();
  EXPECT_EQ(fallos.load(), 0);
  EXPECT_LE(v.levels[0].open_tiles.Count(), 4);
}

}  // namespace
