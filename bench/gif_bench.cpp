// Decoding 512 x 512 GIFs of 256 colours, plain and interlaced, beside giflib's DGifSlurp on the same
// files. Both read the file and decode every pixel of the first image; the end prints how many times
// faster ours is.

#include <benchmark/benchmark.h>

#include <gif_lib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "platform/file_system.h"

namespace {

constexpr int kLado = 512;

// Made once per run: a picture of smooth areas and detail, written by ImageMagick in both forms.
class Muestra {
 public:
  Muestra() {
    std::string dir = carpeta_.Ruta();
    std::string ppm = "P6\n512 512\n255\n";
    uint32_t x = 99;
    for (int y = 0; y < kLado; ++y) {
      for (int c = 0; c < kLado; ++c) {
        x = x * 1103515245u + 12345u;
        int ruido = static_cast<int>((x >> 29) & 3);
        ppm += static_cast<char>((c / 8 * 16 + ruido) & 0xFF);
        ppm += static_cast<char>((y / 8 * 16) & 0xFF);
        ppm += static_cast<char>(((c ^ y) / 32 * 40) & 0xFF);
      }
    }
    std::ofstream(dir + "/src.ppm", std::ios::binary) << ppm;
    plano = dir + "/plano.gif";
    entrelazado = dir + "/entrelazado.gif";
    std::string orden = "/usr/bin/convert " + dir + "/src.ppm -colors 256 " + plano + " && /usr/bin/convert " + dir +
                        "/src.ppm -colors 256 -interlace GIF " + entrelazado;
    if (std::system(orden.c_str()) != 0) std::abort();
  }
  CarpetaBench carpeta_;
  std::string plano;
  std::string entrelazado;
};

Muestra& La_Muestra() {
  static Muestra m;
  return m;
}

void Nuestro(std::string const& ruta) {
  TDibIGformat img;
  DString error;
  if (!img.Lee_GIF(plat::InternalName(ruta.c_str()).c_str(), error)) std::abort();
  benchmark::DoNotOptimize(img.GetBits());
}

void Giflib(std::string const& ruta) {
  int error = 0;
  GifFileType* g = DGifOpenFileName(ruta.c_str(), &error);
  if (g == nullptr || DGifSlurp(g) != GIF_OK) std::abort();
  benchmark::DoNotOptimize(g->SavedImages[0].RasterBits);
  DGifCloseFile(g, &error);
}

void BM_GifPlano_Nuestro(benchmark::State& state) {
  for (auto _ : state) Nuestro(La_Muestra().plano);
}
BENCHMARK(BM_GifPlano_Nuestro)->Unit(benchmark::kMillisecond);

void BM_GifPlano_DGifSlurp(benchmark::State& state) {
  for (auto _ : state) Giflib(La_Muestra().plano);
}
BENCHMARK(BM_GifPlano_DGifSlurp)->Unit(benchmark::kMillisecond);

void BM_GifEntrelazado_Nuestro(benchmark::State& state) {
  for (auto _ : state) Nuestro(La_Muestra().entrelazado);
}
BENCHMARK(BM_GifEntrelazado_Nuestro)->Unit(benchmark::kMillisecond);

void BM_GifEntrelazado_DGifSlurp(benchmark::State& state) {
  for (auto _ : state) Giflib(La_Muestra().entrelazado);
}
BENCHMARK(BM_GifEntrelazado_DGifSlurp)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The sample is made before any timing starts.
  La_Muestra();
  return InformeRazon::Main(argc, argv, "DGifSlurp", {"GifPlano", "GifEntrelazado"});
}
