// One paint of the loaded-map set: three calibrated maps whose images are in memory (a coarse one
// under the whole view, two finer ones over parts of it) into an 800 x 480 view, north up and turned
// 30 degrees, beside GDAL's warper (GDALWarp, nearest resampling, into a MEM dataset of the view) on
// the same pictures and calibrations, read by both from OziExplorer ".map" files. After the runs each
// case prints how many times faster than GDAL ours is.

#include <benchmark/benchmark.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <cpl_conv.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/base/dstring.h"
#include "engine/geo/datum.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "engine/maps/cjto_charts.h"
#include "engine/maps/pinta_mapas.h"
#include "platform/file_system.h"
#include "tests/support/mapa_ficheros.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;

// A map of the picture: its size, its metres per pixel and the UTM point of its top-left corner.
struct Mapa {
  char const* base;
  int ancho, alto;
  double paso, x0, y0;
};
Mapa const kMapas[] = {
    {"grueso", 500, 400, 4.0, kX - 1000, kY + 800},
    {"medio", 500, 300, 1.0, kX - 350, kY + 150},
    {"fino", 400, 300, 0.5, kX - 50, kY + 100},
};

struct Datos {
  CarpetaBench carpeta;
  TCjtoCharts set{nullptr};
  TProyeccion utm;
  std::vector<uint16_t> buffer = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  TRasterizerZKV16s r;
  std::vector<GDALDatasetH> fuentes;
  GDALDatasetH destino = nullptr;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    utm.Create(0);
    utm.Set_Zone(('T' << 8) | 31);
    GDALAllRegister();
    set.flags |= TElementoGPS::kFlagVisible;
    for (int i = 0; i < 3; ++i) {
      Mapa const& m = kMapas[i];
      std::string const bmp = carpeta.Ruta() + "/" + m.base + ".bmp";
      std::string const map = carpeta.Ruta() + "/" + m.base + ".map";
      // Rows counted from the bottom, as the file stores them.
      int const semilla = i, alto = m.alto;
      std::ofstream(bmp, std::ios::binary) << mapa_test::Bmp(m.ancho, m.alto, [semilla, alto](int x, int y) {
        int const fila = alto - 1 - y;
        return static_cast<uint32_t>((((x ^ fila) + semilla * 80) & 0xFF) << 16 | ((fila * 5 + x) & 0xFF) << 8 |
                                     ((x * 7 + semilla * 50) & 0xFF));
      });
      std::ofstream(map, std::ios::binary) << mapa_test::Ozi_Utm(bmp.c_str(), m.ancho, m.alto, m.x0, m.y0, m.paso);
      auto* mapa = new TMapa(&set);
      TStringNomFitx const nombre(plat::InternalName(map.c_str()).c_str());
      if (!mapa->Lee(nombre, error, nullptr) || !set.Add_Map(mapa, 1, error, nullptr, nullptr, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", map.c_str(), error.c_str());
        delete mapa;
        return;
      }
      GDALDatasetH f = GDALOpen(map.c_str(), GA_ReadOnly);
      if (f == nullptr) {
        std::fprintf(stderr, "GDAL cannot open %s\n", map.c_str());
        return;
      }
      fuentes.push_back(f);
    }
    r.SetBuffer(kW, kH, 565, buffer.data());
    destino = GDALCreate(GDALGetDriverByName("MEM"), "", kW, kH, 3, GDT_Byte, nullptr);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 32631);
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(destino, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    ok = true;
  }
  ~Datos() {
    for (GDALDatasetH f : fuentes) GDALClose(f);
    if (destino != nullptr) GDALClose(destino);
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

void Nuestro(benchmark::State& state, double grados) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  IDC_QuorvGPS vista;
  vista.SetProjection(d.utm);
  vista.view_width = kW;
  vista.view_height = kH;
  vista.SetViewFactor(1.0);
  vista.SetRotation(static_cast<float>(grados * M_PI / 180.0));
  vista.PlacePointAt(vector3D(kX, kY, 0.0), nullptr, 1.0f, nullptr);
  vista.UpdateView();
  vista.ComputeVisibleArea();
  vista.rasterizer = &d.r;
  TParamsPintaMapas params;
  for (auto _ : state) {
    Paint_Maps(d.set, vista, params, nullptr);
    benchmark::DoNotOptimize(d.buffer.data());
  }
  vista.rasterizer = nullptr;
}

void Gdal(benchmark::State& state, double grados) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("the maps could not be made");
    return;
  }
  // The view's pixel (0, 0) and its axes turned by the angle about the centre (kX, kY).
  double const a = grados * M_PI / 180.0;
  double const c = std::cos(a), s = std::sin(a);
  double const gt[6] = {kX - (kW / 2.0) * c - (kH / 2.0) * s, c, s, kY + (kW / 2.0) * s - (kH / 2.0) * c, -s, -c};
  GDALSetGeoTransform(d.destino, const_cast<double*>(gt));
  // GDAL's reading of an OziExplorer UTM calibration keeps the grid but not its zone.
  char const* args[] = {"-r", "near", "-s_srs", "EPSG:32631", "-q", nullptr};
  GDALWarpAppOptions* opciones = GDALWarpAppOptionsNew(const_cast<char**>(args), nullptr);
  for (auto _ : state) {
    int error = 0;
    GDALDatasetH h = GDALWarp(nullptr, d.destino, static_cast<int>(d.fuentes.size()), d.fuentes.data(), opciones, &error);
    if (h == nullptr || error != 0) {
      state.SkipWithError("GDALWarp failed");
      break;
    }
  }
  GDALWarpAppOptionsFree(opciones);
}

void BM_Norte_Nuestro(benchmark::State& s) { Nuestro(s, 0.0); }
void BM_Norte_GDAL(benchmark::State& s) { Gdal(s, 0.0); }
void BM_Giro30_Nuestro(benchmark::State& s) { Nuestro(s, 30.0); }
void BM_Giro30_GDAL(benchmark::State& s) { Gdal(s, 30.0); }

BENCHMARK(BM_Norte_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Norte_GDAL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giro30_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Giro30_GDAL)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "GDAL", {"Norte", "Giro30"}); }
