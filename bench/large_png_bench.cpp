// The first zone of a 20 000 x 20 000 PNG map sheet through our plug-in as the cell cache asks for it
// (open the file, one 256 x 256 cell at the top left, close), with the process's peak memory during the
// open and the zone; beside it libpng alone reading the 256 rows that cell needs (the peer: the least
// any reader must decode). The end prints how many times faster ours is and the peak memory.

#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/informe_tiempos.h"
#include "bench/plugins_bench.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/lista_mapas_plugin.h"
#include "engine/maps/plugin_calls.h"
#include "platform/file_system.h"

namespace {

constexpr int kLado = 20000;
constexpr int kCelda = 256;

// Written row by row, so that making it needs no picture in memory; smooth areas and detail.
std::string const& Archivo() {
  static CarpetaBench carpeta;
  static std::string const ruta = [] {
    std::string r = carpeta.Ruta() + "/hoja.png";
    std::FILE* f = std::fopen(r.c_str(), "wb");
    if (f == nullptr) std::abort();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) std::abort();
    png_init_io(png, f);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, kLado, kLado, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> fila(size_t(kLado) * 3);
    for (int y = 0; y < kLado; ++y) {
      for (int x = 0; x < kLado; ++x) {
        fila[size_t(x) * 3] = uint8_t((x / 16 + y / 16) * 3);
        fila[size_t(x) * 3 + 1] = uint8_t(y / 64);
        fila[size_t(x) * 3 + 2] = uint8_t((x ^ y) & 0xF0);
      }
      png_write_row(png, fila.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return r;
  }();
  return ruta;
}

TListaMapasPlugIn& Lista() {
  static TListaMapasPlugIn* lista = Nueva_Lista_PlugIns({"QuorvPlugIn_PNG.so"});
  return *lista;
}

// The peak resident size since the last reset, in megabytes (Linux: VmHWM, reset through clear_refs).
void Reinicia_Pico() { std::ofstream("/proc/self/clear_refs") << "5"; }
double Pico_MB() {
  std::ifstream s("/proc/self/status");
  std::string linea;
  while (std::getline(s, linea)) {
    if (linea.rfind("VmHWM:", 0) == 0) return std::atof(linea.c_str() + 6) / 1024.0;
  }
  return 0;
}

double g_pico_nuestro = 0;

void BM_PrimeraZona_Nuestro(benchmark::State& state) {
  TListaMapasPlugIn& lista = Lista();
  DString const nombre(plat::InternalName(Archivo().c_str()).c_str());
  double pico = 0;
  for (auto _ : state) {
    Reinicia_Pico();
    TPlugInRasterHandle h{};
    h.size = sizeof h;
    TPlugInRasterOptions opciones;
    DString error;
    if (!lista.Open_Raster(nombre.c_str(), &h, opciones, error, 0)) {
      state.SkipWithError(error.c_str());
      return;
    }
    TDibIG dib;
    int32_t w = kCelda, alto = kCelda;
    double resolucion = 0;
    bool movido = false;
    if (!lista.Read_Zone(&h, 0, 0, kCelda, kCelda, &w, &alto, dib, nullptr, error, resolucion, nullptr, movido)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(dib.GetBits());
    lista.Close_Raster(&h);
    pico = std::max(pico, Pico_MB());
  }
  state.counters["peak_MB"] = pico;
  g_pico_nuestro = pico;
}

void BM_PrimeraZona_libpng(benchmark::State& state) {
  std::string const& ruta = Archivo();
  std::vector<uint8_t> fila(size_t(kLado) * 3);
  for (auto _ : state) {
    std::FILE* f = std::fopen(ruta.c_str(), "rb");
    if (f == nullptr) std::abort();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) std::abort();
    png_init_io(png, f);
    png_read_info(png, info);
    png_set_bgr(png);
    png_read_update_info(png, info);
    for (int y = 0; y < kCelda; ++y) png_read_row(png, fila.data(), nullptr);
    benchmark::DoNotOptimize(fila.data());
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
  }
}

BENCHMARK(BM_PrimeraZona_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrimeraZona_libpng)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  auto a = informe.tiempos.find("BM_PrimeraZona_Nuestro");
  auto b = informe.tiempos.find("BM_PrimeraZona_libpng");
  if (a != informe.tiempos.end() && b != informe.tiempos.end() && a->second > 0) {
    std::printf("%-12s %.2fx libpng, peak %.0f MB\n", "PrimeraZona", b->second / a->second, g_pico_nuestro);
  }
  benchmark::Shutdown();
  return 0;
}
