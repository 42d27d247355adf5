// Elements on any bytes, read from a compiled-page stream as a box reads its children (after the marker
// and the tag). A record read whole is written back and read again to the same fields, then measured,
// hit-tested and drawn on a small canvas; a record cut short answers false.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_element.h"
#include "app/uiengine/pdaui_engine.h"
#include "tests/support/app/windowless_engine.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

using quorv_test::WindowlessEngine;

std::string Written(TFicheroZKVdatos& f) {
  int n = 0;
  char* p = f.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  static WindowlessEngine engine;
  engine.skinSettings.scale = n % 2 == 0 ? 1.0f : 2.0f;
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  TPDAUIEngineElement e;
  if (!e.Create(&engine, nullptr, nullptr, nullptr, &in)) return 0;
  e.tag = "label";
  TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
  e.Save(out);
  std::string const bytes = Written(out);
  TFicheroZKVdatos again(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
  char marker = 0;
  DString tag;
  again >> marker >> tag;
  TPDAUIEngineElement r;
  if (marker != '*' || !r.Create(&engine, nullptr, nullptr, nullptr, &again)) std::abort();
  if (std::string(r.id.c_str()) != e.id.c_str() || std::string(r.label.c_str()) != e.label.c_str() ||
      r.flex != e.flex % 256 || r.timerInterval != e.timerInterval || r.font.size != e.font.size) {
    std::abort();
  }
  e.GetPreferredHeight(0);
  e.GetPreferredWidth(0);
  e.HitTest(0, 0);
  uint16_t pixels[24 * 16] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(24, 16, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  e.DrawFrame(dc, 0, 0);
  return 0;
}
