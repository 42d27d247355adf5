// A 4096 x 4096 picture stored as 256 PNG tiles of 256 x 256 read as 256-pixel zones through a tiled
// raster (a fresh viewer per pass, so each tile is opened and decoded once), beside libpng's simplified
// API decoding the same picture stored whole. The end prints how many times faster ours is.

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/raster/raster_file_tiles.h"
#include "platform/file_system.h"

namespace {

// The index text in Datos repeats this size and kTile as literals, so all of them change together.
constexpr int kLado = 4096;
constexpr int kTile = 256;

// Smooth areas and detail, as scanned maps have.
std::vector<uint8_t> Pixeles(int x0, int y0, int w, int h) {
  std::vector<uint8_t> p(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int c = 0; c < w; ++c) {
      // Colours depend on the position in the whole picture, not in the tile, so the tiles and the
      // whole file hold the same pixels. The tile at x0 = 256, y0 = 0 starts with the bytes 160,
      // 0, 64.
      int const gx = x0 + c;
      int const gy = y0 + y;
      uint8_t* px = &p[(size_t(y) * w + c) * 3];
      // The masked term adds 0 to 7 of fine detail over the smooth ramp, and the cast wraps sums
      // above 255.
      px[0] = uint8_t((gx / 8 + gy / 8) * 5 + ((gx * 31 + gy * 17) & 7));
      px[1] = uint8_t(gy / 16);
      px[2] = uint8_t((gx ^ gy) / 4);
    }
  return p;
}

void Escribe_Png(std::string const& ruta, int x0, int y0, int w, int h) {
  std::vector<uint8_t> p = Pixeles(x0, y0, w, h);
  png_image img;
  // libpng's simplified API expects the structure zeroed, with the version set, before its first
  // call.
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = unsigned(w);
  img.height = unsigned(h);
  img.format = PNG_FORMAT_BGR;
  // A row stride of 0 means tightly packed rows, as Pixeles makes them.
  if (png_image_write_to_file(&img, ruta.c_str(), 0, p.data(), 0, nullptr) == 0) std::abort();
}

struct Datos {
  CarpetaBench carpeta;
  std::string indice;
  std::string entero;
  Datos() {
    for (int r = 0; r < kLado / kTile; ++r)
      for (int c = 0; c < kLado / kTile; ++c) {
        char nombre[64];
        // Column first, then row: column 3 of row 1 is t_03_01.png. The filename pattern in the
        // index has the same two fields.
        std::snprintf(nombre, sizeof nombre, "/t_%02d_%02d.png", c, r);
        Escribe_Png(carpeta.Ruta() + nombre, c * kTile, r * kTile, kTile, kTile);
      }
    entero = carpeta.Ruta() + "/whole.png";
    Escribe_Png(entero, 0, 0, kLado, kLado);
    indice = carpeta.Ruta() + "/tiles.rmapt";
    // The temporary stream closes at the end of this statement, so the index is fully written
    // before a viewer opens it.
    std::ofstream(indice) << "<QuorvGPSRasterTiled><pixelstotx>4096</pixelstotx><pixelstoty>4096</pixelstoty>"
                             "<level><nlevel>0</nlevel><filetilex>256</filetilex><filetiley>256</filetiley>"
                             "<tilex>256</tilex><tiley>256</tiley><filename>t_%02d_%02d.png</filename>"
                             "<dtx>1</dtx><dty>1</dty></level></QuorvGPSRasterTiled>";
    TStringNomFitx f;
    f.Set_Nombre_Sistema(plat::InternalName((std::string(QUORV_BIN_DIR) + "/QuorvPlugIn_PNG.so").c_str()).c_str());
    DString error;
    if (TListaMapasPlugIn::Global().Load_PlugIn(f, error) < 0) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::abort();
    }
  }
};

Datos& Muestra() {
  // Built on the first call, which both benchmarks make before their timed loops, so writing the
  // pictures and loading the plug-in are not measured.
  static Datos* d = new Datos();
  return *d;
}

void BM_Tiles_Nuestro(benchmark::State& state) {
  Datos& d = Muestra();
  TStringNomFitx const indice(plat::InternalName(d.indice.c_str()).c_str());
  for (auto _ : state) {
    // Opening the index and destroying the viewer are part of each timed pass.
    TRasterFileTilesMultLayer v;
    DString error;
    if (!v.Open(indice, error, 1, nullptr)) std::abort();
    for (int r = 0; r < kLado / kTile; ++r)
      for (int c = 0; c < kLado / kTile; ++c) {
        TDibIG destino;
        TParamsSubTDib params;
        params.dib = &destino;
        params.multithread = 0;
        // Each zone covers exactly one tile and is read at its own size: c = 2, r = 1 gives (512,
        // 256) to (768, 512).
        TRectIG origen(c * kTile, r * kTile, c * kTile + kTile, r * kTile + kTile);
        if (!v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, kTile, kTile), params)) std::abort();
        benchmark::DoNotOptimize(destino.GetBits());
      }
  }
}

void BM_Tiles_libpng(benchmark::State& state) {
  Datos& d = Muestra();
  // One buffer of 50,331,648 bytes serves every pass, so its allocation is not timed.
  std::vector<uint8_t> p(size_t(kLado) * kLado * 3);
  for (auto _ : state) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&img, d.entero.c_str()) == 0) std::abort();
    // Set between the two calls because the first fills in the file's own format; this asks for
    // three bytes a pixel, which is what p has room for.
    img.format = PNG_FORMAT_BGR;
    if (png_image_finish_read(&img, nullptr, p.data(), 0, nullptr) == 0) std::abort();
    benchmark::DoNotOptimize(p.data());
  }
}

}  // namespace

BENCHMARK(BM_Tiles_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiles_libpng)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "libpng", {"Tiles"}); }
