// Inflating a 50 MB member: a zlib block from memory to memory (Desenzipa_MEM_MEM) and a deflated zip
// member to a file (Zip_Extract_To_File), beside gzip -d on the same data. All three run zlib's
// inflate; the peer also pays for starting a process and the file extraction for writing 50 MB. All
// are timed on the wall clock, since the peer works in a child process.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_folder.h"
#include "engine/base/zip_member_file.h"
#include "platform/file_system.h"

namespace {

constexpr uint32_t kTamano = 50 * 1024 * 1024;

// Made once per run in a fresh temporary folder: map-like data, runs of repeated records with noise,
// that deflate to about a third.
class Muestra {
 public:
  Muestra() {
    dir_ = carpeta_.Ruta();
    datos_.resize(kTamano);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < kTamano; ++i) {
      x = x * 1103515245u + 12345u;
      datos_[i] = (i % 64) < 40 ? static_cast<char>("record:0123456789abcdefghijklmnopqrstuvw"[i % 40])
                                : static_cast<char>((x >> 24) & 0x0F);
    }
    std::string ruta = dir_ + "/member.bin";
    std::ofstream(ruta, std::ios::binary).write(datos_.data(), static_cast<std::streamsize>(datos_.size()));
    uint32_t n = Zlib_Compress_Bound(kTamano);
    bloque_.resize(n);
    if (Zlib_Compress(bloque_.data(), &n, datos_.data(), kTamano) != 0) std::abort();
    bloque_.resize(n);
    std::string orden = "cd '" + dir_ + "' && gzip -k -6 member.bin && zip -q -6 member.zip member.bin";
    if (std::system(orden.c_str()) != 0) std::abort();
  }

  CarpetaBench carpeta_;
  std::string dir_;
  std::string datos_;
  std::string bloque_;
};

Muestra& La_Muestra() {
  static Muestra muestra;
  return muestra;
}

TStringNomFitx Nombre(const std::string& ruta) { return TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()); }

void BM_Desenzipa_MEM_MEM(benchmark::State& state) {
  Muestra& m = La_Muestra();
  std::string salida(kTamano, '\0');
  for (auto _ : state) {
    uint32_t n = kTamano;
    if (!Desenzipa_MEM_MEM(m.bloque_.data(), static_cast<uint32_t>(m.bloque_.size()), salida.data(), n)) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(salida.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTamano);
}
BENCHMARK(BM_Desenzipa_MEM_MEM)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Zip_Extract_To_File(benchmark::State& state) {
  Muestra& m = La_Muestra();
  TStringNomFitx zip = Nombre(m.dir_ + "/member.zip");
  TStringNomFitx salida = Nombre(m.dir_ + "/extraido.bin");
  for (auto _ : state) {
    if (!Zip_Extract_To_File(zip, Nombre("member.bin"), salida, false)) state.SkipWithError("extraction failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTamano);
}
BENCHMARK(BM_Zip_Extract_To_File)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: gzip -d of the same data, its output thrown away.
void BM_gzip_d(benchmark::State& state) {
  Muestra& m = La_Muestra();
  std::string orden = "gzip -d -c '" + m.dir_ + "/member.bin.gz' > /dev/null";
  for (auto _ : state) {
    if (std::system(orden.c_str()) != 0) state.SkipWithError("gzip failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTamano);
}
BENCHMARK(BM_gzip_d)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
