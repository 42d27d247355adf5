// Sign-post texts (field 318, from map data) laid out and painted, and lane texts (field 364) asked for
// their pictures. Byte 0 is the line limit and the bold flag, byte 1 the display scale (1 or 2), the font
// height (-32 to 31) and the frame flags; the rest is the text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "engine/navigation/sign_post_paint.h"

// The sign post's text font comes through fontconfig, which keeps its configuration to the end of the
// process (tests/lsan.supp); the reader's own allocations are still checked.
extern "C" char const* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

constexpr int kAncho = 160, kAlto = 80;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 2) return 0;
  int const max_lineas = datos[0] % 8;
  int const escala = 1 + datos[1] % 2;
  int const alto = static_cast<int8_t>(datos[1]) / 4;
  std::string const texto(reinterpret_cast<char const*>(datos + 2), n - 2);
  std::vector<uint16_t> pixeles(static_cast<size_t>(kAncho) * kAlto + 1, 0);
  pixeles.back() = 0xBEEF;
  TRasterizerZKV16s r;
  r.SetBuffer(kAncho, kAlto, 565, pixeles.data());
  IDC dc;
  dc.rasterizer = &r;
  dc.display_scale = escala;
  TSignPostPaint p;
  p.NewSignPost(dc, texto.c_str(), nullptr, alto, (datos[0] & 8) != 0, TColoresIG::F_Black(), max_lineas);
  TSizeIG const t = p.Size();
  if (t.cx < 0 || t.cy < 0) {
    std::fprintf(stderr, "negative sign size %d x %d\n", t.cx, t.cy);
    std::abort();
  }
  // A sign laid out again from the same input keeps its size.
  TSignPostPaint otra(p);
  otra.NewSignPost(dc, texto.c_str(), nullptr, alto, (datos[0] & 8) != 0, TColoresIG::F_Black(), max_lineas);
  if (otra.Size().cx != t.cx || otra.Size().cy != t.cy) {
    std::fprintf(stderr, "the copy's size differs\n");
    std::abort();
  }
  p.Pinta(dc, TPointIG(-3 + datos[1] % 7, 2), (datos[1] & 16) != 0, (datos[1] & 32) != 0, alto, 0,
          TColoresIG::F_Black(), max_lineas);
  if (pixeles.back() != 0xBEEF) {
    std::fprintf(stderr, "painting wrote past the buffer\n");
    std::abort();
  }
  for (char c : texto) (void)TSignPostPaint::GetDibLaneInfoChar(c);
  return 0;
}
