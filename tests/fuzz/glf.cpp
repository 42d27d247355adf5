// Font files of the OpenGL text: any bytes load or are refused, and a font that loads measures every
// code within its bitmap.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/gl3d/gl_texture_font.h"
#include "tests/fuzz/support/fuzz_env.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  quorv_fuzz::Vacia_Carpeta();
  TStringNomFitx nombre = quorv_fuzz::Fichero("fuzz.glf", datos, n);
  TGLTextureFont f;
  DString error;
  if (!f.LoadFile(nombre.c_str(), error, false)) return 0;
  char texto[257];
  for (int i = 0; i < 256; ++i) texto[i] = static_cast<char>(i + 1);
  texto[256] = 0;
  int w = 0, h = 0;
  f.GetGLTextExtent(texto, w, h);
  TSizeIG const s = f.GetTextExtent(texto);
  if (w < 0 || h < 0 || h > f.BitmapHeight() || s.cy > f.BitmapHeight() || f.Bitmap().Width() != f.BitmapWidth()) {
    std::fprintf(stderr, "glf: a loaded font measures outside its bitmap\n");
    std::abort();
  }
  return 0;
}
