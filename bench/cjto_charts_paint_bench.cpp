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

void Escribe_Bmp(std::string const& ruta, int ancho, int alto, int semilla) {
  int const fila = (ancho * 3 + 3) / 4 * 4;
  std::vector<char> b(54 + static_cast<size_t>(fila) * alto, 0);
  auto pon32 = [&b](size_t p, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[p + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  b[0] = 'B';
  b[1] = 'M';
  pon32(2, static_cast<uint32_t>(b.size()));
  pon32(10, 54);
  pon32(14, 40);
  pon32(18, static_cast<uint32_t>(ancho));
  pon32(22, static_cast<uint32_t>(alto));
  b[26] = 1;
  b[28] = 24;
  for (int y = 0; y < alto; ++y)
    for (int x = 0; x < ancho; ++x) {
      size_t const p = 54 + static_cast<size_t>(y) * fila + x * 3;
      b[p] = static_cast<char>((x * 7 + semilla * 50) & 0xFF);
      b[p + 1] = static_cast<char>((y * 5 + x) & 0xFF);
      b[p + 2] = static_cast<char>(((x ^ y) + semilla * 80) & 0xFF);
    }
  std::ofstream(ruta, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
}

// The UTM zone 31 calibration of the picture by three corners, as OziExplorer writes it.
void Escribe_Ozi(std::string const& ruta, std::string const& imagen, Mapa const& m) {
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
  punto(1, 0, 0, m.x0, m.y0);
  punto(2, m.ancho, 0, m.x0 + m.ancho * m.paso, m.y0);
  punto(3, 0, m.alto, m.x0, m.y0 - m.alto * m.paso);
  char iwh[100];
  std::snprintf(iwh, sizeof iwh, "Projection Setup,,,,,,,,,,\r\nIWH,Map Image Width/Height,%d,%d\r\n", m.ancho, m.alto);
  s += iwh;
  std::ofstream(ruta, std::ios::binary) << s;
}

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
      Escribe_Bmp(bmp, m.ancho, m.alto, i);
      Escribe_Ozi(map, bmp, m);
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
