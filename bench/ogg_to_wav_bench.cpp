// Convert_Ogg_To_Wav of a 30 s mono voice prompt beside oggdec -o of the same file.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/facade/thread_pitidos.h"

namespace {

// Times an Ogg to WAV conversion done by a call inside this process and the same conversion done
// by an oggdec subprocess started through the shell. Both read the one file that Prompt makes in
// the shared folder on its first call, and they write to separate WAV names there.
CarpetaBench& Carpeta() {
  static CarpetaBench carpeta;
  return carpeta;
}

// The prompt, made once with oggenc from 30 s of raw 16-bit mono at 22050 Hz.
std::string const& Prompt() {
  static std::string const ogg = [] {
    std::string const raw = Carpeta().Ruta() + "/prompt.raw";
    std::string const ogg = Carpeta().Ruta() + "/prompt.ogg";
    FILE* f = std::fopen(raw.c_str(), "wb");
    if (f == nullptr) std::abort();
    for (int i = 0; i < 22050 * 30; ++i) {
      // The pitch rises by 1 Hz every 2205 samples, a tenth of a second, from 200 Hz to 499 Hz: at
      // i = 22050 the step is 10 and the tone 210 Hz.
      auto const v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * (200.0 + (i / 2205) % 300) * i / 22050.0));
      std::fwrite(&v, 2, 1, f);
    }
    // Closing flushes the buffered samples, which oggenc must find complete on disk.
    std::fclose(f);
    std::string const orden = "oggenc -Q -r -C 1 -R 22050 -o '" + ogg + "' '" + raw + "'";
    if (std::system(orden.c_str()) != 0) std::abort();
    return ogg;
  }();
  return ogg;
}

void BM_OggToWav_Nuestro(benchmark::State& state) {
  std::string const destino = Carpeta().Ruta() + "/nuestro.wav";
  for (auto _ : state) {
    if (Convert_Ogg_To_Wav(Prompt().c_str(), destino.c_str()) != 1) state.SkipWithError("conversion failed");
  }
}
BENCHMARK(BM_OggToWav_Nuestro)->Unit(benchmark::kMillisecond);

void BM_OggToWav_oggdec(benchmark::State& state) {
  std::string const orden = "oggdec -Q -o '" + Carpeta().Ruta() + "/suyo.wav' '" + Prompt() + "'";
  for (auto _ : state) {
    if (std::system(orden.c_str()) != 0) state.SkipWithError("oggdec failed");
  }
}
BENCHMARK(BM_OggToWav_oggdec)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "oggdec", {"OggToWav"}); }
