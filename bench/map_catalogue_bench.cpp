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

namespace {

constexpr int kMapas = 1000;
constexpr int kLado = 32;

std::string Bmp() {
  int const fila = (kLado * 3 + 3) / 4 * 4;
  std::string b(54 + fila * kLado, '\0');
  auto pon32 = [&b](size_t p, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  pon32(2, static_cast<uint32_t>(b.size()));
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, kLado);
  pon32(22, kLado);
  b[26] = 1;
  b[28] = 24;
  return b;
}

std::string Ozi(std::string const& imagen, double e0, double n0) {
  std::string s = "OziExplorer Map Data File Version 2.2\r\nBench\r\n" + imagen +
                  "\r\n1 ,Map Code,\r\nWGS 84,WGS 84,   0.0000,   0.0000,WGS 84\r\nReserved 1\r\nReserved 2\r\n"
                  "Magnetic Variation,,,E\r\nMap Projection,UTM,PolyCal,No,AutoCalOnly,No,BSBUseWPX,No\r\n";
  auto punto = [&s](int n, int px, int py, double e, double no) {
    char b[200];
    std::snprintf(b, sizeof b,
                  "Point%02d,xy,%5d,%5d,in, deg,    ,        ,N,    ,        ,E, grid, 31, %.3f, %.3f,N\r\n", n, px, py,
                  e, no);
    s += b;
  };
  punto(1, 0, 0, e0, n0);
  punto(2, kLado, 0, e0 + kLado * 10.0, n0);
  punto(3, 0, kLado, e0, n0 - kLado * 10.0);
  char iwh[100];
  std::snprintf(iwh, sizeof iwh, "Projection Setup,,,,,,,,,,\r\nIWH,Map Image Width/Height,%d,%d\r\n", kLado, kLado);
  return s + iwh;
}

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
    std::string const bmp = Bmp();
    for (int i = 0; i < kMapas; ++i) {
      std::string const base = carpeta.Ruta() + "/m" + std::to_string(i);
      std::ofstream(base + ".bmp", std::ios::binary) << bmp;
      std::ofstream(base + ".map", std::ios::binary)
          << Ozi("m" + std::to_string(i) + ".bmp", 400000.0 + 320.0 * (i % 30), 4600000.0 - 320.0 * (i / 30));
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
