// The map catalogue's folder scan over 1000 OziExplorer ".map" files with their BMP images: a first
// scan (every file read for its description), an unchanged rescan (only names and dates), and GDAL
// opening the same ".map" files and reading their geotransforms, the floor of reading their headers.
// The end prints how our first scan and our rescan compare with GDAL.

#include <benchmark/benchmark.h>
#include <gdal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/maps/catalogue/indice_mapas.h"
#include "platform/file_system.h"
#include "tests/support/mapa_ficheros.h"

namespace {

constexpr int kMapas = 1000;
constexpr int kLado = 32;

struct Datos {
  CarpetaBench carpeta;
  std::vector<std::string> mapas;
  TStringNomFitx carpeta_mapas;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error) || !Proyecciones_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    std::string const bmp = mapa_test::Bmp(kLado, kLado, [](int, int) { return 0u; });
    for (int i = 0; i < kMapas; ++i) {
      std::string const base = carpeta.Ruta() + "/m" + std::to_string(i);
      std::ofstream(base + ".bmp", std::ios::binary) << bmp;
      std::ofstream(base + ".map", std::ios::binary)
          << mapa_test::Ozi_Utm(("m" + std::to_string(i) + ".bmp").c_str(), kLado, kLado,
                                400000.0 + 320.0 * (i % 30), 4600000.0 - 320.0 * (i / 30), 10.0);
      mapas.push_back(base + ".map");
    }
    carpeta_mapas = TStringNomFitx(plat::InternalName(carpeta.Ruta().c_str()).c_str());
    GDALAllRegister();
    ok = true;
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
  for (auto _ : state) {
    TIndiceMapas catalogo(nullptr);
    bool cambiado = false;
    catalogo.Scan_Folder(d.carpeta_mapas, cambiado, nullptr);
    if (catalogo.Maps.Count() != kMapas) {
      state.SkipWithError("not every map was catalogued");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kMapas);
}

void BM_Reescaneo_Sin_Cambios(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  TIndiceMapas catalogo(nullptr);
  bool cambiado = false;
  catalogo.Scan_Folder(d.carpeta_mapas, cambiado, nullptr);
  for (auto _ : state) {
    cambiado = false;
    catalogo.Scan_Folder(d.carpeta_mapas, cambiado, nullptr);
    if (cambiado) {
      state.SkipWithError("an unchanged folder changed the catalogue");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kMapas);
}

void BM_GDAL_Geotransform(benchmark::State& state) {
  Datos& d = D();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  for (auto _ : state) {
    double suma = 0;
    for (std::string const& m : d.mapas) {
      GDALDatasetH ds = GDALOpen(m.c_str(), GA_ReadOnly);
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
  state.SetItemsProcessed(state.iterations() * kMapas);
}

BENCHMARK(BM_Primer_Escaneo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reescaneo_Sin_Cambios)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GDAL_Geotransform)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto tiempo = [&informe](std::string const& nombre) { return informe.Tiempo(nombre); };
  double const primero = tiempo("BM_Primer_Escaneo");
  double const reescaneo = tiempo("BM_Reescaneo_Sin_Cambios");
  double const gdal = tiempo("BM_GDAL_Geotransform");
  if (primero > 0 && gdal > 0) std::printf("%-20s %.2fx GDAL\n", "First scan", gdal / primero);
  if (reescaneo > 0 && gdal > 0) std::printf("%-20s %.2fx GDAL\n", "Unchanged rescan", gdal / reescaneo);
  benchmark::Shutdown();
  return 0;
}
