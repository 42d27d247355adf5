// JPEG files through our JPEG plug-in.

#include "tests/fuzz/support/plugin_image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  return quorv_fuzz::Fuzz_Imagen("QuorvPlugIn_JPEG.so", "jpg", datos, n);
}
