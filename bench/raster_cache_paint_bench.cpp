// Painting an 800 x 480 view of a cached raster whose cells are all in the cell cache, at zoom ratios
// 1 and 1.7, beside pixman compositing the same cell images (r5g6b5, nearest, scaled) into the same
// buffer. After the runs each case prints how many times faster than pixman it is.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/maps/raster/level_raster.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
// Cell side in pixels, given to the viewer for both dimensions and used again in Pixman to turn
// view coordinates into cell rows and columns. Both uses have to agree, or the wrong cells are
// looked up.
constexpr int kCelda = 256;

// A 4096 x 4096 raster of 16-bit cells made on request.
class Fuente : public TVisorGrandesBitmaps {
 public:
  void Close() override {}
  // Ignores the name and reports a fixed size, so the "bench.rmap" that Datos opens need not exist
  // on disk.
  bool Open(TStringNomFitx const&, DString&, int, char const*) override {
    width = 4096;
    height = -4096;
    return true;
  }
  int Get_Bits_Per_Pixel() override { return 16; }
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override {
    int const w = destino.Width();
    int const h = destino.Height();
    if (!params.dib->Crea(w, -h, 16)) return false;
    // Each pixel is computed from its position, so no picture has to be loaded. With origen.left =
    // 256 and origen.top = 0, the pixel x = 3, y = 2 gets (4 + 3) ^ (2 << 5) = 71.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) params.dib->SetPixel(x, y, ((origen.left / 64 + x) & 0xFFFF) ^ ((origen.top + y) << 5));
    return true;
  }
};

struct Datos {
  TVisorQuorvGPSFormat_Cache visor{new Fuente(), kCelda, kCelda, false, 0.75, false, false, false, 0, 0};
  TDibIGrasterizable destino;
  Datos() {
    DString error;
    visor.Open(TStringNomFitx("bench.rmap"), error, 1, nullptr);
    destino.Crea(kW, kH);
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

// Source rectangle that is shrunk into the view. At 1.7 it runs from (300, 200) to (1660, 1016),
// still inside the 4096-pixel raster.
TRectIG Origen(double razon) {
  return TRectIG(300, 200, 300 + static_cast<int>(kW * razon), 200 + static_cast<int>(kH * razon));
}

bool Pinta(Datos& d, double razon) {
  IDC dc;
  dc.BeginPaint(d.destino);
  TParamsSubTDib p;
  p.dc = &dc;
  p.multithread = 0;
  TRectIG origen = Origen(razon);
  bool const ok = d.visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, kW, kH), p);
  dc.EndPaint();
  return ok;
}

void Nuestro(benchmark::State& state, double razon) {
  Datos& d = LosDatos();
  // This first paint is outside the timed loop and brings the cells into the cache. After
  // SkipWithError the loop below does not run.
  if (!Pinta(d, razon)) state.SkipWithError("the view was not drawn");
  for (auto _ : state) {
    Pinta(d, razon);
    benchmark::DoNotOptimize(d.destino.GetBits());
  }
}

// The level the viewer draws at this ratio and the cells it holds for the view.
struct CeldaPixman {
  pixman_image_t* imagen;
  int x, y, w, h;
};

void Pixman(benchmark::State& state, double razon) {
  Datos& d = LosDatos();
  // Painting first puts in the cache the cells that Find_Cell looks up below.
  Pinta(d, razon);
  // The level the ratio chooses: log2 of the ratio less the bias, as the viewer takes it.
  int nivel = static_cast<int>(std::log2(razon) - 0.75 - 0.01 + 1.0);
  if (nivel < 0) nivel = 0;
  TLevelRaster_BASE* level = d.visor.Level(nivel);
  double const s = level->scale;
  TRectIG const o = Origen(razon);
  // View pixels per pixel of the level. If the level's scale is 2 at ratio 1.7, this is 800 /
  // (1360 / 2), about 1.18.
  double const k = kW / ((o.right - o.left) / s);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH, reinterpret_cast<uint32_t*>(d.destino.GetBits()),
                                                 d.destino.LineSizeBytes());
  std::vector<CeldaPixman> celdas;
  // The pixman images below point straight at the cells' own pixels, so the pins have to outlive
  // them.
  std::vector<TBlockerCelda> pins(64);
  // The last row and column are included. At ratio 1 with scale 1 this visits rows 0 to 2 and
  // columns 1 to 4, 12 cells.
  for (int r = static_cast<int>(o.top / s) / kCelda; r <= static_cast<int>(o.bottom / s) / kCelda; ++r) {
    for (int c = static_cast<int>(o.left / s) / kCelda; c <= static_cast<int>(o.right / s) / kCelda; ++c) {
      TCeldaRaster_GENERAL* celda = Global_Cell_Cache()->Find_Cell(level, r, c, pins[celdas.size()], false);
      // A missing cell leaves its pin slot for the next one. The size test stops at 63 cells,
      // which keeps the index into pins in range.
      if (celda == nullptr || celdas.size() + 1 >= pins.size()) continue;
      TDibIG& im = celda->imagen;
      pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, im.Width(), im.AHeight(),
                                                     reinterpret_cast<uint32_t*>(im.GetBits()), im.LineSizeBytes());
      pixman_transform_t t;
      // Pixman's transform maps destination to source, hence the inverse of k.
      pixman_transform_init_scale(&t, pixman_double_to_fixed(1.0 / k), pixman_double_to_fixed(1.0 / k));
      pixman_image_set_transform(src, &t);
      pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
      // May be negative: at ratio 1 with scale 1, column 1 starts at 256 - 300 = -44, and pixman
      // clips what falls outside the view.
      int const x = static_cast<int>((c * kCelda - o.left / s) * k);
      int const y = static_cast<int>((r * kCelda - o.top / s) * k);
      // Rounded up so that a fractional size leaves no gap before the next cell.
      celdas.push_back({src, x, y, static_cast<int>(std::ceil(kCelda * k)), static_cast<int>(std::ceil(kCelda * k))});
    }
  }
  if (celdas.empty()) state.SkipWithError("no cached cells");
  for (auto _ : state) {
    for (auto const& c : celdas) {
      pixman_image_composite(PIXMAN_OP_SRC, c.imagen, nullptr, dst, 0, 0, 0, 0, c.x, c.y, c.w, c.h);
    }
    benchmark::DoNotOptimize(d.destino.GetBits());
  }
  // Frees only pixman's wrappers; the pixels stay with the cells and with destino.
  for (auto const& c : celdas) pixman_image_unref(c.imagen);
  pixman_image_unref(dst);
}

void BM_Razon1_Nuestro(benchmark::State& s) { Nuestro(s, 1.0); }
void BM_Razon1_Pixman(benchmark::State& s) { Pixman(s, 1.0); }
void BM_Razon17_Nuestro(benchmark::State& s) { Nuestro(s, 1.7); }
void BM_Razon17_Pixman(benchmark::State& s) { Pixman(s, 1.7); }

BENCHMARK(BM_Razon1_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Razon1_Pixman)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Razon17_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Razon17_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Pixman", {"Razon1", "Razon17"}); }
