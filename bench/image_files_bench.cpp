// Decoding image files from memory: 1024 x 1024 BMPs of 8 and 24 bits beside ImageMagick's MagickCore
// (BlobToImage) and SDL2 (SDL_LoadBMP_RW) on the same bytes, and a packed bitmap beside zlib's
// uncompress of its blocks alone, the floor of that format. The end prints how many times faster ours
// is than each peer.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig.h"

// After the engine's headers: MagickCore defines pixel macros under names our bitmap's members use.
#include <magick/MagickCore.h>

namespace {

// Both row sizes are multiples of four bytes (1024 at 8 bits, 3072 at 24), so neither BMP carries
// row padding.
constexpr int kLado = 1024;

// A picture with smooth areas and detail, as maps and skins have.
void Dibuja(TDibIG& dib) {
  // The fixed seed gives the same picture in every run. The generator relies on uint32_t wrapping
  // round.
  uint32_t x = 7;
  for (int y = 0; y < kLado; ++y) {
    for (int c = 0; c < kLado; ++c) {
      x = x * 1103515245u + 12345u;
      // Noise of 0 to 7 from the high bits of x, since the low bits of such a generator repeat
      // after short cycles.
      int ruido = static_cast<int>((x >> 28) & 7);
      // At 8 bits the value is a palette index: at c = 32, y = 16 it is (2 + 1) * 7 = 21 plus
      // noise, so 21 to 28. The mask folds larger sums back into the 256 entries.
      if (dib.Bits_Per_Pixel() == 8) dib.SetPixel(c, y, ((c / 16 + y / 16) * 7 + ruido) & 0xFF);
      else dib.SetPixel(c, y, TColorIG((c + ruido) & 0xFF, (y / 2) & 0xFF, (c ^ y) & 0xFF), -1);
    }
  }
}

// Our own writer makes the sample, and all three decoders then read these same bytes.
std::string Bmp(int bpp) {
  TDibIG dib;
  std::vector<uint32_t> paleta(256);
  // The mask drops the carry above 24 bits: entry 1 is 0x010203, while entry 255 comes to
  // 0x10100FD and keeps 0x0100FD.
  for (int i = 0; i < 256; ++i) paleta[i] = static_cast<uint32_t>(i * 0x010203) & 0xFFFFFF;
  if (!dib.Crea(kLado, kLado, bpp, bpp == 8 ? 256 : 0, bpp == 8 ? paleta.data() : nullptr)) std::abort();
  Dibuja(dib);
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 1 << 20);
  if (!dib.Save_BMP_FicheroZKV(f, true, nullptr)) std::abort();
  std::string s(static_cast<size_t>(f.FileSize64()), '\0');
  // The same file object is read back after writing, so it must first return to offset 0.
  f.Posicionate64(0);
  if (!f.LeeBytes(s.data(), static_cast<int>(s.size()))) std::abort();
  return s;
}

// A packed bitmap in the two forms the benchmarks need: the whole file for our reader, and its
// compressed pixels alone with their unpacked size, tam, for zlib.
struct Qbmp {
  std::string bytes;
  std::string pixeles_empaquetados;
  uint32_t tam = 0;
};

Qbmp Empaquetado() {
  TDibIG dib;
  if (!dib.Crea(kLado, kLado, 24)) std::abort();
  Dibuja(dib);
  // The picture is drawn at 24 bits, so Dibuja takes its colour branch, and is then reduced to
  // 16-bit 565 before packing.
  if (!dib.ConvertDIB_Bits(16, 565)) std::abort();
  TFicheroZKVdatos f(FZKV_WRITE | FZKV_BINARY, 1 << 20);
  DString error;
  if (!dib.Guarda_QBMP(f, error, nullptr)) std::abort();
  Qbmp q;
  q.bytes.resize(static_cast<size_t>(f.FileSize64()));
  f.Posicionate64(0);
  if (!f.LeeBytes(q.bytes.data(), static_cast<int>(q.bytes.size()))) std::abort();
  // The file holds the unpacked size at byte 42, the packed size at byte 46 and the compressed
  // pixels from byte 50. Neither size is aligned to four bytes, hence memcpy. These offsets must
  // follow whatever Guarda_QBMP writes.
  int32_t tam, empaquetado;
  std::memcpy(&tam, q.bytes.data() + 42, 4);
  std::memcpy(&empaquetado, q.bytes.data() + 46, 4);
  q.tam = static_cast<uint32_t>(tam);
  q.pixeles_empaquetados = q.bytes.substr(50, static_cast<size_t>(empaquetado));
  return q;
}

// Each sample is built at the first call and then kept. main calls all three accessors up front,
// so that cost falls outside the timed loops.
std::string const& Bmp8() {
  static std::string s = Bmp(8);
  return s;
}
std::string const& Bmp24() {
  static std::string s = Bmp(24);
  return s;
}
Qbmp const& El_Qbmp() {
  static Qbmp q = Empaquetado();
  return q;
}

void Nuestro_Bmp(std::string const& s) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, s.data(), static_cast<int>(s.size()));
  TDibIG dib;
  DString error;
  if (!dib.Read_BMP_FicheroZKV(f, true, error, nullptr)) std::abort();
  benchmark::DoNotOptimize(dib.GetBits());
}

void Magick(std::string const& s) {
  ExceptionInfo* e = AcquireExceptionInfo();
  ImageInfo* info = AcquireImageInfo();
  // A blob has no file name whose extension could tell its format, so the format is named here.
  std::strcpy(info->magick, "BMP");
  Image* img = BlobToImage(info, s.data(), s.size(), e);
  if (img == nullptr) std::abort();
  benchmark::DoNotOptimize(img);
  DestroyImage(img);
  DestroyImageInfo(info);
  DestroyExceptionInfo(e);
}

void Sdl(std::string const& s) {
  // The final 1 makes SDL close the stream itself, even when loading fails, so the surface is all
  // that is left to free.
  SDL_Surface* sup = SDL_LoadBMP_RW(SDL_RWFromConstMem(s.data(), static_cast<int>(s.size())), 1);
  if (sup == nullptr) std::abort();
  benchmark::DoNotOptimize(sup->pixels);
  SDL_FreeSurface(sup);
}

void Nuestro_Qbmp(Qbmp const& q) {
  TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, q.bytes.data(), static_cast<int>(q.bytes.size()));
  TDibIG dib;
  DString error;
  if (!dib.Lee_QBMP(f, error, nullptr)) std::abort();
  benchmark::DoNotOptimize(dib.GetBits());
}

void Zlib(Qbmp const& q) {
  // Allocated at the first call and reused, so later calls time the inflating alone. Its size
  // comes from that first sample, so every call must pass the same one.
  static std::vector<uint8_t> salida(q.tam);
  // The length goes in as the room in salida and comes back as the bytes written, so it is set
  // again on each call.
  uint32_t n = q.tam;
  if (Zlib_Uncompress(salida.data(), &n, q.pixeles_empaquetados.data(), static_cast<uint32_t>(q.pixeles_empaquetados.size())) != 0) {
    std::abort();
  }
  benchmark::DoNotOptimize(salida.data());
}

void BM_Bmp8_Nuestro(benchmark::State& state) {
  for (auto _ : state) Nuestro_Bmp(Bmp8());
  // Throughput counts the bytes of the BMP file, headers included, and not the decoded pixels.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bmp8().size()));
}
BENCHMARK(BM_Bmp8_Nuestro)->Unit(benchmark::kMillisecond);

void BM_Bmp8_MagickCore(benchmark::State& state) {
  for (auto _ : state) Magick(Bmp8());
}
BENCHMARK(BM_Bmp8_MagickCore)->Unit(benchmark::kMillisecond);

void BM_Bmp8_SDL2(benchmark::State& state) {
  for (auto _ : state) Sdl(Bmp8());
}
BENCHMARK(BM_Bmp8_SDL2)->Unit(benchmark::kMillisecond);

void BM_Bmp24_Nuestro(benchmark::State& state) {
  for (auto _ : state) Nuestro_Bmp(Bmp24());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Bmp24().size()));
}
BENCHMARK(BM_Bmp24_Nuestro)->Unit(benchmark::kMillisecond);

void BM_Bmp24_MagickCore(benchmark::State& state) {
  for (auto _ : state) Magick(Bmp24());
}
BENCHMARK(BM_Bmp24_MagickCore)->Unit(benchmark::kMillisecond);

void BM_Bmp24_SDL2(benchmark::State& state) {
  for (auto _ : state) Sdl(Bmp24());
}
BENCHMARK(BM_Bmp24_SDL2)->Unit(benchmark::kMillisecond);

void BM_Qbmp_Nuestro(benchmark::State& state) {
  for (auto _ : state) Nuestro_Qbmp(El_Qbmp());
}
BENCHMARK(BM_Qbmp_Nuestro)->Unit(benchmark::kMillisecond);

void BM_Qbmp_ZlibUncompress(benchmark::State& state) {
  for (auto _ : state) Zlib(El_Qbmp());
}
BENCHMARK(BM_Qbmp_ZlibUncompress)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // MagickCore must be started before any other call to it. MagickFalse keeps it from installing
  // its own signal handlers.
  MagickCoreGenesis(argv[0], MagickFalse);
  benchmark::Initialize(&argc, argv);
  // The samples are made before any timing starts.
  Bmp8();
  Bmp24();
  El_Qbmp();
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  // Each pair is joined into the registered names: Bmp8 and SDL2 look up BM_Bmp8_Nuestro and
  // BM_Bmp8_SDL2. A renamed benchmark must be renamed here too, or its line silently disappears.
  struct Par {
    char const* caso;
    char const* peer;
  } pares[] = {{"Bmp8", "MagickCore"}, {"Bmp8", "SDL2"}, {"Bmp24", "MagickCore"}, {"Bmp24", "SDL2"},
               {"Qbmp", "ZlibUncompress"}};
  for (auto const& p : pares) {
    std::string base = std::string("BM_") + p.caso;
    auto a = informe.tiempos.find(base + "_Nuestro");
    auto b = informe.tiempos.find(base + "_" + p.peer);
    // A pair is left out when either side was filtered away or failed, and a zero time is never
    // divided by.
    if (a == informe.tiempos.end() || b == informe.tiempos.end() || a->second <= 0) continue;
    // Times are kept in each benchmark's own unit, so both sides of a pair must register the same
    // one. With 3 ms for ours and 6 ms for the peer it prints 2.00x.
    std::printf("%-8s %.2fx %s\n", p.caso, b->second / a->second, p.peer);
  }
  benchmark::Shutdown();
  MagickCoreTerminus();
  return 0;
}
