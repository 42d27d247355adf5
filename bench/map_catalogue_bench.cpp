// The map catalogue's folder scan over 1 000, 10 000 and 50 000 OziExplorer ".map" files with their BMP
// images, in folders of 1 000 as map collections come: a first scan (every file read for its
// description), an unchanged rescan (only names and dates), and GDAL opening the same ".map" files and
// reading their geotransforms, the floor of reading their headers. The end prints, for each size, how
// our first scan and our rescan compare with GDAL; a first scan that grows faster than the number of
// maps shows as a ratio that falls with the size.

#include <benchmark/benchmark.h>
#include <gdal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/base/vectores.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "platform/file_system.h"
#include "tests/support/mapa_ficheros.h"

namespace {

constexpr int kMaxMapas = 50000;
constexpr int kPorCarpeta = 1000;
constexpr int kLado = 8;
constexpr int kTamanos[] = {1000, 10000, 50000};

struct Datos {
  CarpetaBench carpeta;
  std::vector<std::string> mapas;
  // The internal names of the folders of 1 000 maps, in order.
  std::vector<DString> carpetas;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error) || !Proyecciones_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    std::string const bmp = mapa_test::Bmp(kLado, kLado, [](int, int) { return 0u; });
    for (int i = 0; i < kMaxMapas; ++i) {
      std::string const carpeta_grupo = carpeta.Ruta() + "/g" + std::to_string(i / kPorCarpeta);
      if (i % kPorCarpeta == 0) {
        std::filesystem::create_directories(carpeta_grupo);
        carpetas.emplace_back(plat::InternalName(carpeta_grupo.c_str()).c_str());
      }
      std::string const base = carpeta_grupo + "/m" + std::to_string(i);
      std::ofstream(base + ".bmp", std::ios::binary) << bmp;
      std::ofstream(base + ".map", std::ios::binary)
          << mapa_test::Ozi_Utm(("m" + std::to_string(i) + ".bmp").c_str(), kLado, kLado,
                                400000.0 + 80.0 * (i % 100), 4600000.0 - 80.0 * (i / 100), 10.0);
      mapas.push_back(base + ".map");
    }
    GDALAllRegister();
    ok = true;
  }

  // The folders that hold the first n maps.
  Vector<DString> Carpetas(int n) const {
    Vector<DString> v(64, 64);
    for (int i = 0; i < n / kPorCarpeta; ++i) {
      DString d(carpetas[static_cast<size_t>(i)]);
      v.Add(&d);
    }
    return v;
  }
};

Datos& D() {
  static Datos d;
  return d;
}

void BM_Primer_Escaneo(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  int const n = static_cast<int>(state.range(0));
  Vector<DString> const carpetas = d.Carpetas(n);
  for (auto _ : state) {
    TIndiceMapas catalogo(nullptr);
    bool cambiado = false;
    catalogo.Scan_Folders(nullptr, carpetas, cambiado);
    if (catalogo.Maps.Count() != n) {
      state.SkipWithError("not every map was catalogued");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_Reescaneo_Sin_Cambios(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  int const n = static_cast<int>(state.range(0));
  Vector<DString> const carpetas = d.Carpetas(n);
  TIndiceMapas catalogo(nullptr);
  bool cambiado = false;
  catalogo.Scan_Folders(nullptr, carpetas, cambiado);
  for (auto _ : state) {
    cambiado = false;
    catalogo.Scan_Folders(nullptr, carpetas, cambiado);
    if (cambiado) {
      state.SkipWithError("an unchanged folder changed the catalogue");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void BM_GDAL_Geotransform(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  int const n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    double suma = 0;
    for (int i = 0; i < n; ++i) {
      GDALDatasetH ds = GDALOpen(d.mapas[static_cast<size_t>(i)].c_str(), GA_ReadOnly);
      if (ds == nullptr) {
        state.SkipWithError("GDAL cannot open a map");
        return;
      }
      double t[6] = {0, 0, 0, 0, 0, 0};
      GDALGetGeoTransform(ds, t);
      suma += t[0];
      GDALClose(ds);
    }
    benchmark::DoNotOptimize(suma);
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void Tamanos(benchmark::internal::Benchmark* b) {
  for (int n : kTamanos) b->Arg(n);
  b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Primer_Escaneo)->Apply(Tamanos);
BENCHMARK(BM_Reescaneo_Sin_Cambios)->Apply(Tamanos);
BENCHMARK(BM_GDAL_Geotransform)->Apply(Tamanos);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  for (int n : kTamanos) {
    std::string sufijo = "/";
    sufijo += std::to_string(n);
    double const primero = informe.Tiempo("BM_Primer_Escaneo" + sufijo);
    double const reescaneo = informe.Tiempo("BM_Reescaneo_Sin_Cambios" + sufijo);
    double const gdal = informe.Tiempo("BM_GDAL_Geotransform" + sufijo);
    if (primero > 0 && gdal > 0) std::printf("%-18s %6d maps  %.2fx GDAL\n", "First scan", n, gdal / primero);
    if (reescaneo > 0 && gdal > 0)
      std::printf("%-18s %6d maps  %.2fx GDAL\n", "Unchanged rescan", n, gdal / reescaneo);
  }
  benchmark::Shutdown();
  return 0;
}
