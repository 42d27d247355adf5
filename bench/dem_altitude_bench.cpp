// 100000 bilinear altitude lookups over the Andorra window of the fixtures (360 x 300 SRTM samples),
// node by node along rows as the 3D height field asks for them: our grid (mode 0, a pixel memo, every
// cell loaded), GDAL's RasterIO of a fractional 1 x 1 window with bilinear resampling on the same
// grid, and a plain bilinear over an int16 array (the floor). The end prints how many times faster
// ours is than GDAL and how many times slower than the floor.

#include <benchmark/benchmark.h>
#include <gdal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/raster/visor_quorv_gps_format_cache.h"
#include "platform/file_system.h"
#include "platform/tick_count.h"
#include "tools/writer/rmap_writer.h"

namespace {

std::string const kVentana = std::string(QUORV_FIXTURES_DIR) + "/srtm/andorra_ehdr.bil";
// 400 nodes on each of 250 rows make the 100000 lookups.
constexpr int kNodosX = 400;
constexpr int kNodosY = 250;

// Everything the three benchmarks share, prepared once. carpeta is declared before dem, so it is
// destroyed after the grid that was opened from a file inside it.
struct Datos {
  CarpetaBench carpeta;
  TRmapImagen imagen;
  Tdem dem;
  GDALDatasetH gdal = nullptr;
  // Fractional columns and rows of the nodes, and their projected positions.
  std::vector<double> col, row, x, y;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    std::string cabecera;
    std::string e;
    bool big_endian = false;
    if (!Read_Bil(kVentana, imagen, cabecera, big_endian, e)) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return;
    }
    TRmapOpciones o;
    o.qdem = true;
    o.codificacion = 9;
    // With 128 x 128 cells the 360 x 300 window is split into 3 x 3 cells, those at the right and
    // bottom being only partly covered.
    o.cell_width = o.cell_height = 128;
    o.con_extra = true;
    o.extra = cabecera + "|Projection GEOGRAPHIC\nDatum WGS 84\n";
    TRmapFichero f;
    std::string const qdem = carpeta.Ruta() + "/ventana.qdem";
    if (!Build_Rmap(imagen, o, f, e) || !Write_Rmap_File(f, qdem, e)) {
      std::fprintf(stderr, "%s\n", e.c_str());
      return;
    }
    if (!dem.Open(TStringNomFitx(plat::InternalName(qdem.c_str()).c_str()), error, true)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    for (int j = 0; j < kNodosY; ++j)
      for (int i = 0; i < kNodosX; ++i) {
        // The offsets and margins keep the nodes off whole samples and leave a neighbour to the
        // right and below. Columns run from 0.3 to about 357.8 of 360, rows from 0.7 to about
        // 297.6 of 300, so the bilinear reads need no edge checks.
        double const c = 0.3 + i * (imagen.width - 1.6) / kNodosX;
        double const r = 0.7 + j * (imagen.height - 1.9) / kNodosY;
        col.push_back(c);
        row.push_back(r);
        x.push_back(dem.Bounds.left + c * dem.Cell_Dx);
        // Rows count downwards while the projected y grows upwards, hence the subtraction.
        y.push_back(dem.Bounds.top - r * dem.Cell_Dy);
      }
    // Every cell of level 0 loaded before timing.
    for (size_t k = 0; k < x.size(); ++k) {
      // Starts at 1 only to enter the loop. The lookup writes back through it, and a positive
      // value is taken as a cell still loading: wait a millisecond and ask again, at most 5000
      // times per node.
      int intentos = 1;
      for (int n = 0; n < 5000 && intentos > 0; ++n) {
        dem.Get_Altitude(x[k], y[k], 0, -9999.0f, -1, &intentos, nullptr);
        if (intentos > 0) plat::SleepMs(1);
      }
    }
    GDALAllRegister();
    // GDAL opens the source window itself, not the file built from it for our grid.
    gdal = GDALOpen(kVentana.c_str(), GA_ReadOnly);
    if (gdal == nullptr) {
      std::fprintf(stderr, "GDAL cannot open %s\n", kVentana.c_str());
      return;
    }
    // Reached only when both grids are open, so the benchmarks may use dem and gdal without
    // further checks once ok is true.
    ok = true;
  }
  ~Datos() {
    if (gdal != nullptr) GDALClose(gdal);
  }
};

Datos& D() {
  static Datos d;
  return d;
}

void BM_Altitud_Nuestro(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the grid could not be made");
    return;
  }
  // Lives across iterations, and the nodes come in row order, so consecutive lookups can profit
  // from what the previous ones left in it.
  TPixelMemo memo;
  for (auto _ : state) {
    float suma = 0;
    int intentos = 0;
    for (size_t k = 0; k < d.x.size(); ++k) suma += d.dem.Get_Altitude(d.x[k], d.y[k], 0, -9999.0f, -1, &intentos, &memo);
    // The sum is handed over so that the compiler cannot drop the lookups.
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.x.size()));
}

void BM_Altitud_GDAL(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the grid could not be made");
    return;
  }
  GDALRasterBandH banda = GDALGetRasterBand(d.gdal, 1);
  for (auto _ : state) {
    float suma = 0;
    for (size_t k = 0; k < d.col.size(); ++k) {
      // Sample c's centre is GDAL's pixel coordinate c + 0.5: the window [c, c + 1) is centred on it.
      GDALRasterIOExtraArg extra;
      INIT_RASTERIO_EXTRA_ARG(extra);
      extra.eResampleAlg = GRIORA_Bilinear;
      // Without this flag GDAL ignores the fractional window below and uses the whole-number one
      // of the call.
      extra.bFloatingPointWindowValidity = TRUE;
      extra.dfXOff = d.col[k];
      extra.dfYOff = d.row[k];
      extra.dfXSize = 1.0;
      extra.dfYSize = 1.0;
      float v = 0;
      // The integer window is the fractional one truncated. Node 1 of a row has column 1.196: the
      // integer offset is 1, while the fractional window runs from 1.196 to 2.196.
      if (GDALRasterIOEx(banda, GF_Read, static_cast<int>(d.col[k]), static_cast<int>(d.row[k]), 1, 1, &v, 1, 1,
                         GDT_Float32, 0, 0, &extra) != CE_None)
        std::abort();
      suma += v;
    }
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.col.size()));
}

void BM_Altitud_Plano(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the grid could not be made");
    return;
  }
  int const w = d.imagen.width;
  // The samples are copied to a flat row-by-row array before the timed loop, so the floor measures
  // just the arithmetic and memory reads.
  std::vector<int16_t> m(static_cast<size_t>(w) * d.imagen.height);
  for (int r = 0; r < d.imagen.height; ++r)
    for (int c = 0; c < w; ++c) m[static_cast<size_t>(r) * w + c] = static_cast<int16_t>(d.imagen.Get(c, r));
  for (auto _ : state) {
    float suma = 0;
    for (size_t k = 0; k < d.col.size(); ++k) {
      float const c = static_cast<float>(d.col[k]);
      float const r = static_cast<float>(d.row[k]);
      // Truncation equals rounding down here because no node has a negative coordinate.
      int const c0 = static_cast<int>(c);
      int const r0 = static_cast<int>(r);
      float const fx = c - c0;
      float const fy = r - r0;
      // Points at the upper left of the four samples: p[1] is its right neighbour, p[w] the one
      // below. The furthest node starts at column 357 and row 297, so the last read is at 358 and
      // 298, still inside.
      int16_t const* p = &m[static_cast<size_t>(r0) * w + c0];
      // Blends along the upper row, then the lower, then between them. With fx 0.25 and samples
      // 100 and 200, t is 125.
      float const t = p[0] * (1 - fx) + p[1] * fx;
      float const b = p[w] * (1 - fx) + p[w + 1] * fx;
      suma += t * (1 - fy) + b * fy;
    }
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.col.size()));
}

BENCHMARK(BM_Altitud_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Altitud_GDAL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Altitud_Plano)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  // The reporter gathers the times during this run, so they can be asked for by name only
  // afterwards.
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto tiempo = [&informe](std::string const& nombre) { return informe.Tiempo(nombre); };
  double const nuestro = tiempo("BM_Altitud_Nuestro");
  double const gdal = tiempo("BM_Altitud_GDAL");
  double const plano = tiempo("BM_Altitud_Plano");
  // Both times must be positive, which also rules out dividing by zero. Ours at 8 ms and GDAL at
  // 40 ms print 5.00x.
  if (nuestro > 0 && gdal > 0) std::printf("%-20s %.2fx GDAL\n", "Altitud", gdal / nuestro);
  // The floor's time is divided by ours, so a value under 1 means ours is slower: 2 ms against 8
  // ms prints 0.25x.
  if (nuestro > 0 && plano > 0) std::printf("%-20s %.2fx plain bilinear (the floor)\n", "Altitud", plano / nuestro);
  benchmark::Shutdown();
  return 0;
}
