// PNG files through our PNG plug-in.

#include "tests/fuzz/support/plugin_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  return quorv_fuzz::Fuzz_Imagen("QuorvPlugIn_PNG.so", "png", datos, n);
}
