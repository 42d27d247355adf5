// BMP files: any bytes read or are refused; an image that reads is written and reads back the same.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/dstring.h"
#include "engine/graphics/images/dib_ig.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.bmp", datos, n);
  int w = 0, h = 0, bpp = 0;
  // The header reader runs by itself first, even on files the full read then refuses. Its result
  // and the three values go unused, so this call only exercises it.
  TDibIG::Lee_Cabecera_File_BMP(nombre.c_str(), w, h, bpp);
  TDibIG dib;
  DString error;
  if (!dib.ReadFile_BMP(nombre.c_str(), error)) return 0;
  (void)dib.GetPixel(dib.Width() - 1, dib.AHeight() - 1);
  TStringNomFitx copia = quorv_fuzz::Nombre(quorv_fuzz::Carpeta() + "/copia.bmp");
  if (!dib.SaveFile_BMP(copia.c_str(), error)) {
    std::fprintf(stderr, "bmp: an image that was read could not be written\n");
    std::abort();
  }
  TDibIG otra;
  // Size and depth are compared before the pixels, and || stops at the first difference: memcmp
  // takes its length from the first image alone, so a smaller second image would be read past its
  // end.
  if (!otra.ReadFile_BMP(copia.c_str(), error) || otra.Width() != dib.Width() || otra.Height() != dib.Height() ||
      otra.Bits_Per_Pixel() != dib.Bits_Per_Pixel() ||
      std::memcmp(otra.GetBits(), dib.GetBits(), static_cast<size_t>(dib.BitsSize())) != 0) {
    std::fprintf(stderr, "bmp: what was written does not read back the same\n");
    std::abort();
  }
  return 0;
}
