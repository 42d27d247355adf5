// Element drawing records on any bytes, read from a compiled-page stream as the element reader does:
// backgrounds and borders in turn until one is refused. A refused record keeps what it held; a record
// read is written back and read again to the same values, and drawn on a small canvas, without and
// with an image.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/elements/pdaui_engine_background.h"
#include "app/elements/pdaui_engine_border.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

std::string Written(TFicheroZKVdatos& f) {
  int n = 0;
  char* p = f.Vacia_Retornando_Ptr(n);
  return std::string(p, static_cast<size_t>(n));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  TFicheroZKVdatos in(FZKV_READ | FZKV_BINARY, datos, static_cast<int>(n));
  uint16_t pixels[24 * 16] = {};
  TRasterizerZKV16s raster;
  raster.SetBuffer(24, 16, 565, pixels);
  IDCdir dc;
  dc.rasterizer = &raster;
  static TDibIG image;
  if (image.GetBits() == nullptr && !image.Crea(8, -6, 16)) std::abort();
  for (int turn = 0; turn < 64; ++turn) {
    if (turn % 2 == 0) {
      TPDAUIEngineBackground b;
      b.imageName = "kept";
      if (!b.Read(in)) {
        if (std::string(b.imageName.c_str()) != "kept") std::abort();
        break;
      }
      TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
      b.Write(out);
      std::string const bytes = Written(out);
      TFicheroZKVdatos again(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
      TPDAUIEngineBackground c;
      if (!c.Read(again) || c.kind != b.kind % 256 || c.rectX != b.rectX || c.capSize != b.capSize) std::abort();
      b.Draw(dc, TRectIG(1, 1, 20, 12));
      // The element reader gives the record its image: any numbers then meet a real one.
      b.image = &image;
      b.Draw(dc, TRectIG(1, 1, 20, 12));
    } else {
      TPDAUIEngineBorder b;
      b.width = 77;
      if (!b.Read(in)) {
        if (b.width != 77) std::abort();
        break;
      }
      TFicheroZKVdatos out(FZKV_WRITE | FZKV_BINARY, 100);
      b.Write(out);
      std::string const bytes = Written(out);
      TFicheroZKVdatos again(FZKV_READ | FZKV_BINARY, bytes.data(), static_cast<int>(bytes.size()));
      TPDAUIEngineBorder c;
      if (!c.Read(again) || c.width != b.width || c.style != b.style || c.radius != b.radius) std::abort();
      b.Draw(dc, TRectIG(1, 1, 20, 12));
    }
  }
  dc.rasterizer = nullptr;
  return 0;
}
