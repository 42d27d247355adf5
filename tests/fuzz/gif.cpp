// GIF files: any bytes decode or are refused, never read past their end nor written past the image;
// a decoded image is top-down with an index of its depth at every pixel.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.gif", datos, n);
  TDibIGformat img;
  DString error;
  if (!img.Lee_GIF(nombre.c_str(), error)) return 0;
  if (img.Height() >= 0 || img.Width() < 1) {
    std::fprintf(stderr, "gif: a decoded image is not top-down with a width\n");
    std::abort();
  }
  // Every pixel readable, indices as the depth holds them (a file may index beyond its table).
  for (int y = 0; y < img.AHeight(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (img.GetPixelIndex(x, y) >= (1u << img.Bits_Per_Pixel())) {
        std::fprintf(stderr, "gif: index beyond the depth at %d,%d\n", x, y);
        std::abort();
      }
    }
  }
  return 0;
}
