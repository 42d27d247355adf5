// ".qfont" bitmap fonts on any bytes: loaded, then a text laid out, measured, fitted and drawn with
// each loaded font into a small 16-bit buffer, wrapped and with the ellipsis, in both orientations.
// Its seed in corpus/uiengine_qfont was made by make_qfont from DejaVu Sans at 8 and 10 pixels.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/wintypes.h"

namespace {

std::string const& Ruta() {
  static std::string const ruta = [] {
    char const* tmp = std::getenv("TMPDIR");
    std::string plantilla = std::string(tmp != nullptr && tmp[0] != 0 ? tmp : "/tmp") + "/fuzz-qfont-XXXXXX";
    std::vector<char> b(plantilla.begin(), plantilla.end());
    b.push_back(0);
    if (mkdtemp(b.data()) == nullptr) std::abort();
    return std::string(b.data()) + "/Fuzz.qfont";
  }();
  return ruta;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  FILE* f = std::fopen(Ruta().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (n > 0 && std::fwrite(datos, 1, n, f) != n) std::abort();
  std::fclose(f);
  TPDAUIEngineFontRendererQFONT fuente(Ruta().c_str(), "");
  if (!fuente.Loaded()) return 0;
  std::vector<uint16_t> px(64 * 48, 0xFFFF);
  TRasterizerZKV16s raster;
  raster.SetBuffer(64, 48, 565, px.data());
  IDCdir dc;
  dc.rasterizer = &raster;
  TPDAUIEngineFontDesc d;
  d.name = "Fuzz";
  DString texto("Wide words\nand a_long-line \xe9\xe8 end");
  TColorIG fondo(10, 20, 30);
  for (int size : {4, 12, 16, 40}) {
    for (int orientacion : {0, 90}) {
      d.size = size;
      d.orientation = static_cast<int16_t>(orientacion);
      d.bordered = size == 16;
      d.bold = size == 12;
      fuente.AdjustFontSize(d);
      fuente.MeasureText(d, texto, 30, DT_WORDBREAK | DT_WORD_ELLIPSIS);
      fuente.FitFontSize(d, texto, TRectIG(0, 0, 50, 30), DT_WORDBREAK);
      TRectIG r(2, 2, 60, 44);
      fuente.DrawText(dc, d, TColorIG(200, 200, 200), &fondo, texto, r, DT_WORDBREAK | DT_CENTER | DT_VCENTER, 2);
      TRectIG r2(-5, 30, 20, 50);
      fuente.DrawText(dc, d, TColorIG(0, 0, 0), nullptr, texto, r2, DT_WORD_ELLIPSIS | DT_RIGHT, -1);
    }
  }
  fuente.GetMemorySize();
  dc.rasterizer = nullptr;
  return 0;
}
