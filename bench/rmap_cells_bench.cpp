// Decoding a 256 x 256 cell of an own raster map file, from the file as the reader does it (seek to
// the table entry, read the record, decode into the cell image): encoding 2 (16-bit rows through zlib)
// and encoding 9 (DEM9), each beside zlib's uncompress of the same samples, which is the floor that a
// zlib cell cannot beat.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/base/zip_member_file.h"
#include "engine/graphics/images/dib_ig.h"
#include "engine/maps/raster/visor_quorv_gps_format.h"
#include "platform/file_system.h"
#include "tools/writer/rmap_writer.h"

namespace {

constexpr int32_t kLado = 256;

// Terrain-like samples: slopes and ridges with a little noise, as SRTM cells of mountains look.
TRmapImagen Terreno() {
  std::mt19937 azar(7);
  TRmapImagen im = TRmapImagen::Vacia(kLado, kLado, 16, true, {});
  for (int32_t y = 0; y < kLado; ++y)
    for (int32_t x = 0; x < kLado; ++x) {
      double h = 1500 + 400 * std::sin(x / 23.0) * std::cos(y / 31.0) + 3.0 * x - 2.0 * y;
      im.Set(x, y, static_cast<uint16_t>(static_cast<int16_t>(h + static_cast<double>(azar() % 5))));
    }
  return im;
}

struct Muestra {
  explicit Muestra(int32_t codificacion) {
    TRmapOpciones o;
    o.qdem = true;
    o.codificacion = codificacion;
    o.cell_width = o.cell_height = kLado;
    o.niveles = 1;
    TRmapImagen im = Terreno();
    TRmapFichero f;
    std::string error;
    std::string ruta = carpeta.Ruta() + "/bench.qdem";
    if (!Build_Rmap(im, o, f, error) || !Write_Rmap_File(f, ruta, error)) std::abort();
    DString e;
    if (!visor.Open(TStringNomFitx(plat::InternalName(ruta.c_str()).c_str()), e, 1, nullptr)) std::abort();
    crudo = im.filas;
    uint32_t n = Zlib_Compress_Bound(static_cast<uint32_t>(crudo.size()));
    empaquetado.resize(n);
    if (Zlib_Compress(empaquetado.data(), &n, crudo.data(), static_cast<uint32_t>(crudo.size())) != 0) std::abort();
    empaquetado.resize(n);
  }

  CarpetaBench carpeta;
  TVisorQuorvGPSFormat visor;
  std::vector<uint8_t> crudo;
  std::vector<uint8_t> empaquetado;
};

Muestra& Zlib_Cell() {
  static Muestra m(2);
  return m;
}

Muestra& Dem9_Cell() {
  static Muestra m(9);
  return m;
}

void Decodifica(benchmark::State& state, Muestra& m) {
  for (auto _ : state) {
    TDibIG destino;
    TParamsSubTDib params;
    params.dib = &destino;
    TRectIG origen(0, 0, kLado, kLado);
    if (!m.visor.Generate_Sub_Bitmap(origen, TRectIG(0, 0, kLado, kLado), params)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(destino.GetBits());
  }
}

void Descomprime(benchmark::State& state, Muestra& m) {
  std::vector<uint8_t> salida(m.crudo.size());
  for (auto _ : state) {
    uint32_t n = static_cast<uint32_t>(salida.size());
    if (Zlib_Uncompress(salida.data(), &n, m.empaquetado.data(), static_cast<uint32_t>(m.empaquetado.size())) != 0)
      state.SkipWithError("uncompress failed");
    benchmark::DoNotOptimize(salida.data());
  }
}

void BM_Zlib16_Nuestro(benchmark::State& s) { Decodifica(s, Zlib_Cell()); }
void BM_Zlib16_uncompress(benchmark::State& s) { Descomprime(s, Zlib_Cell()); }
void BM_Dem9_Nuestro(benchmark::State& s) { Decodifica(s, Dem9_Cell()); }
void BM_Dem9_uncompress(benchmark::State& s) { Descomprime(s, Dem9_Cell()); }
BENCHMARK(BM_Zlib16_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Zlib16_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dem9_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Dem9_uncompress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "uncompress", {"Zlib16", "Dem9"}); }
