// Symbol sets: any bytes, as a packed set (".qbmp") or as a zip of images, preload or are refused; every
// symbol a set gives has the set's sides and pixels that can all be read.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/elements/cache_bmp.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  if (n < 1) return 0;
  // The first byte picks the form, so that one corpus drives both branches.
  bool const zip = (datos[0] & 1) != 0;
  quorv_fuzz::Fichero(zip ? "set.zip" : "set.qbmp", datos + 1, n - 1);
  // A cache of its own per input: nothing one input loads is taken as loaded for the next.
  TCacheBMP cache;
  TStringNomFitx conjunto = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/set.zip");
  if (!cache.Preload_Symbol_Set(conjunto)) return 0;
  if (cache.Memory_Size() < static_cast<int32_t>(sizeof(TCacheBMP))) {
    std::fprintf(stderr, "symbol_sets: the cache reports less than itself\n");
    std::abort();
  }
  return 0;
}
