// Reading 2048 x 2048 PNG and JPEG images through our plug-ins as the engine does (open a registered
// memory block, one whole-image zone, close) beside libpng's simplified API and libjpeg-turbo's own
// decode of the same bytes (the peers). The end prints how many times faster ours is than each peer.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "bench/informe_tiempos.h"
#include "bench/plugins_bench.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "platform/file_system.h"

namespace {

// Compares decoding through the image plug-ins with calling libpng and libjpeg directly on equal
// bytes. Pixeles makes a repeatable picture, Png and Jpeg encode it in memory, and Por_PlugIn runs
// the plug-in path for both formats with one shared plug-in list. Encoding and plug-in loading
// happen before the timed loops. At the end main pairs the collected times by benchmark name and
// prints a ratio for each format.
constexpr int kLado = 2048;

// A picture with smooth areas and detail, as scanned maps have.
std::vector<uint8_t> Pixeles() {
  std::vector<uint8_t> p(size_t(kLado) * kLado * 3);
  uint32_t x = 7;
  for (int y = 0; y < kLado; ++y) {
    for (int c = 0; c < kLado; ++c) {
      // Unsigned arithmetic wraps at 32 bits, and the fixed start value gives the same picture on
      // each call.
      x = x * 1103515245u + 12345u;
      uint8_t* px = &p[(size_t(y) * kLado + c) * 3];
      // Blocks of 8 x 8 pixels step by 5, with noise of 0 to 7 from high bits of x, as the low
      // bits of such a generator repeat quickly. At c = 16, y = 8 the value is 15 to 22; larger
      // sums wrap at 256.
      px[0] = uint8_t((c / 8 + y / 8) * 5 + ((x >> 28) & 7));
      px[1] = uint8_t(y / 8);
      px[2] = uint8_t((c ^ y) / 4);
    }
  }
  return p;
}

std::string Png() {
  std::vector<uint8_t> p = Pixeles();
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = kLado;
  img.height = kLado;
  img.format = PNG_FORMAT_BGR;
  png_alloc_size_t n = 0;
  // With a null buffer libpng only reports the size needed in n. The second call writes the data
  // and sets n to the bytes really used, to which the string is then cut.
  if (png_image_write_to_memory(&img, nullptr, &n, 0, p.data(), 0, nullptr) == 0) std::abort();
  std::string s(n, '\0');
  if (png_image_write_to_memory(&img, s.data(), &n, 0, p.data(), 0, nullptr) == 0) std::abort();
  s.resize(n);
  return s;
}

std::string Jpeg() {
  std::vector<uint8_t> p = Pixeles();
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  // Starting from null makes the library allocate the output and replace it as it grows, so it has
  // to be released here with free.
  unsigned char* buffer = nullptr;
  unsigned long n = 0;
  jpeg_mem_dest(&info, &buffer, &n);
  info.image_width = kLado;
  info.image_height = kLado;
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  // The defaults depend on the input colour space, so that is set first; they also choose a
  // quality, so ours has to come after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 85, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW fila = &p[size_t(info.next_scanline) * kLado * 3];
    jpeg_write_scanlines(&info, &fila, 1);
  }
  jpeg_finish_compress(&info);
  // Copied only after finishing, when the last bytes are flushed and buffer and n have their final
  // values.
  std::string s(reinterpret_cast<char*>(buffer), n);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return s;
}

TListaMapasPlugIn& Lista() {
  static TListaMapasPlugIn* lista = Nueva_Lista_PlugIns({"QuorvPlugIn_PNG.so", "QuorvPlugIn_JPEG.so"});
  return *lista;
}

void Por_PlugIn(benchmark::State& state, std::string const& bytes, char const* ext) {
  TListaMapasPlugIn& lista = Lista();
  // Lives through the whole loop, because each iteration opens the image again by this block's
  // name.
  TBloqueRmap bloque(bytes.data(), bytes.size(), ext);
  for (auto _ : state) {
    TPlugInRasterHandle h{};
    h.size = sizeof h;
    TPlugInRasterOptions opciones;
    DString error;
    if (!lista.Open_Raster(bloque.Nombre().c_str(), &h, opciones, error, 0)) std::abort();
    TDibIG dib;
    // Copies are passed by address, so the handle keeps the size it had when opened.
    int32_t w = h.width, alto = h.height;
    double resolucion = 0;
    bool movido = false;
    if (!lista.Read_Zone(&h, 0, 0, h.width, h.height, &w, &alto, dib, nullptr, error, resolucion, nullptr, movido)) {
      std::abort();
    }
    benchmark::DoNotOptimize(dib.GetBits());
    // Closing inside the loop makes each iteration pay for open, decode and close.
    lista.Close_Raster(&h);
  }
}

void BM_PNG_Nuestro(benchmark::State& state) {
  // Static because the library may call this function several times while it looks for an
  // iteration count, and the picture should be encoded only once.
  static std::string const png = Png();
  Por_PlugIn(state, png, "png");
}

void BM_PNG_libpng(benchmark::State& state) {
  static std::string const png = Png();
  std::vector<uint8_t> p(size_t(kLado) * kLado * 3);
  for (auto _ : state) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&img, png.data(), png.size()) == 0) std::abort();
    // The begin call fills in the file's own format; changing it before the finish call asks for
    // BGR output, the order the picture was encoded from.
    img.format = PNG_FORMAT_BGR;
    if (png_image_finish_read(&img, nullptr, p.data(), 0, nullptr) == 0) std::abort();
    benchmark::DoNotOptimize(p.data());
  }
}

void BM_JPEG_Nuestro(benchmark::State& state) {
  static std::string const jpg = Jpeg();
  Por_PlugIn(state, jpg, "jpg");
}

void BM_JPEG_libjpeg(benchmark::State& state) {
  static std::string const jpg = Jpeg();
  std::vector<uint8_t> p(size_t(kLado) * kLado * 3);
  for (auto _ : state) {
    jpeg_decompress_struct info;
    jpeg_error_mgr err;
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<unsigned char const*>(jpg.data()), jpg.size());
    jpeg_read_header(&info, TRUE);
    // Must come after the header is read, which sets a default output space, and before
    // decompression starts, which fixes it.
    info.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&info);
    // The library advances output_scanline itself, and all rows must be read before
    // jpeg_finish_decompress.
    while (info.output_scanline < info.output_height) {
      JSAMPROW fila = &p[size_t(info.output_scanline) * kLado * 3];
      jpeg_read_scanlines(&info, &fila, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    benchmark::DoNotOptimize(p.data());
  }
}

}  // namespace

BENCHMARK(BM_PNG_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PNG_libpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JPEG_libjpeg)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  for (auto const& [caso, peer] : {std::pair{"PNG", "libpng"}, std::pair{"JPEG", "libjpeg"}}) {
    std::string const base = std::string("BM_") + caso;
    auto a = informe.tiempos.find(base + "_Nuestro");
    auto b = informe.tiempos.find(base + "_" + peer);
    // A filter on the command line can leave out either side, so an incomplete pair prints
    // nothing; the last test avoids dividing by zero. With 20 ms for ours and 30 ms for the peer
    // the line shows 1.50x.
    if (a == informe.tiempos.end() || b == informe.tiempos.end() || a->second <= 0) continue;
    std::printf("%-6s %.2fx %s\n", caso, b->second / a->second, peer);
  }
  benchmark::Shutdown();
  return 0;
}
