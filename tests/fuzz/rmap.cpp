// Own raster map files: any bytes open or are refused with a text, and every cell of every layer then
// decodes or fails, never reading past the file or allocating what the file cannot justify. The first
// byte chooses the extension, so that the elevation rules (".qdem") are reached too.

#include <cstdio>
#include <cstdlib>

#include "engine/base/dstring.h"
#include "engine/base/thread_zkv.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "tests/fuzz/support/fuzz_env.h"

namespace {

// Enough cells to reach every record kind without a grid of millions of table entries taking the run.
constexpr int32_t kMaxCeldas = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* datos, size_t n) {
  if (n < 1) return 0;
  char const* nombre = (datos[0] & 1) != 0 ? "fuzz.qdem" : "fuzz.rmap";
  TStringNomFitx fichero = quorv_fuzz::Fichero(nombre, datos + 1, n - 1);
  TVisorQuorvGPSFormat v;
  DString error;
  if (!v.Open(fichero, error, 1, nullptr)) {
    if (error.IsEmpty()) {
      std::fprintf(stderr, "rmap: a refused file left no text\n");
      std::abort();
    }
    return 0;
  }
  DString texto;
  v.Read_Extra_Data(texto, error);
  for (int32_t i = 0; i < v.Num_Capas(); ++i) {
    TCapaRaster* capa = v.Capa(i);
    if (!capa->Load_Layer_Header()) continue;
    int32_t leidas = 0;
    for (int32_t r = 0; r < capa->cells_down && leidas < kMaxCeldas; ++r)
      for (int32_t c = 0; c < capa->cells_across && leidas < kMaxCeldas; ++c, ++leidas) {
        TCeldaRaster celda(&v, capa, c, r);
        TCriticalSectionLock lock(v.file_lock, true);
        if (!capa->Seek_Cell(c, r) || !celda.Read_Cell(v.file, error)) continue;
        TDibIG const& im = celda.imagen;
        if (im.Width() > v.cell_width || im.AHeight() > v.cell_height) {
          std::fprintf(stderr, "rmap: a cell larger than the file's cell size was decoded\n");
          std::abort();
        }
      }
  }
  // The served cell of a few requests, whole image and corners.
  TDibIG destino;
  TParamsSubTDib params;
  params.dib = &destino;
  int32_t alto = v.height < 0 ? -v.height : v.height;
  for (TRectIG origen : {TRectIG(0, 0, v.width, alto), TRectIG(v.width - 1, alto - 1, v.width, alto),
                         TRectIG(v.width / 2, alto / 2, v.width, alto)}) {
    v.Generate_Sub_Bitmap(origen, TRectIG(0, 0, 64, 64), params);
  }
  return 0;
}
