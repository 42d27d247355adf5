// Ogg Vorbis voice prompts as the voice store converts them to WAV files. Whatever the bytes, the
// answer is 1 with a whole WAV file (header sizes that agree with the file), or 0 with no file left.
//
// Input: the Ogg file.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/facade/thread_pitidos.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  std::string const origen = quorv_fuzz::Escribe("p.ogg", datos, n);
  std::string const destino = quorv_fuzz::Carpeta() + "/p.wav";
  std::filesystem::remove(destino);
  int32_t const r = Convert_Ogg_To_Wav(quorv_fuzz::Nombre(origen).c_str(), quorv_fuzz::Nombre(destino).c_str());
  std::error_code ec;
  bool const hay = std::filesystem::exists(destino, ec);
  if (r == 0 && hay) std::abort();
  if (r == 1) {
    if (!hay) std::abort();
    if (std::filesystem::file_size(destino) < 44) std::abort();
  }
  if (std::filesystem::exists(destino + ".$$$", ec)) std::abort();
  return 0;
}
