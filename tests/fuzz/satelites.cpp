// Satellite texts as the satellites panel gets them from the current fix: GSV and GSA sentences of
// any talker, or a binary receiver's "$ZKVSIRFGSV" text. Every satellite read must be whole: a PRN
// from its field, a signal within 0 to 100.
//
// Input: the text; the first byte's low bits give the position and receiving flags.

#include <cstdlib>
#include <string>

#include "engine/gps/mapa_satelites.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n == 0) return 0;
  std::string texto(reinterpret_cast<char const*>(datos) + 1, n - 1);
  TMapaSatelites mapa;
  mapa.Lee_Satelites(texto.c_str(), (datos[0] & 1) != 0, (datos[0] & 2) != 0, (datos[0] >> 2) * 0.1);
  for (int32_t i = 0; i < mapa.Satellites.Count(); ++i) {
    float const s = mapa.Satellites[i].Signal;
    if (!(s >= 0.0f && s <= 100.0f)) std::abort();
  }
  if ((datos[0] & 2) == 0 && mapa.Satellites.Count() != 0) std::abort();
  return 0;
}
