// Decoding encoder-made vector-map cells of the size map cells have (thousands of points, hundreds of
// features, zlib-packed) in the per-feature and the column form, beside zlib's uncompress of the same
// packed bytes: no other decoder of the format exists, so inflating alone is the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/zip_member_file.h"
#include "engine/vectormaps/dib_vect.h"
#include "tools/writer/cell_writer.h"

namespace {

struct Muestra {
  std::vector<uint8_t> celda;
  // The packed content alone and its inflated size.
  std::vector<uint8_t> empaquetado;
  uint32_t contenido = 0;
};

Muestra Haz(bool columnas) {
  TCeldaDescripcion d;
  d.oeste = 0;
  d.este = 1000;
  d.sur = 0;
  d.norte = 1000;
  uint32_t x = 99;
  auto azar = [&x] {
    x = x * 1103515245u + 12345u;
    return static_cast<int>((x >> 16) & 0x7FFF);
  };
  for (int i = 0; i < 400; ++i) {
    TCeldaFeature f;
    f.capa = 10 + i % 12;
    f.tipo = i % 7 == 0 ? kGeomArea : kGeomPolyline;
    int px = 100 + azar() % 3800;
    int py = 100 + azar() % 3800;
    int const n = 4 + azar() % 20;
    for (int k = 0; k < n; ++k) {
      px = std::clamp(px + azar() % 41 - 20, 2, 4093);
      py = std::clamp(py + azar() % 41 - 20, 2, 4093);
      f.puntos.push_back({px, py});
    }
    if (f.tipo == kGeomPolyline && i % 2 == 0) {
      f.carretera = 1000 + static_cast<uint32_t>(i);
      f.velocidad = 2 * (i % 10);
      f.sentido_unico = i % 4 == 0;
    }
    if (i % 3 == 0) f.nombre = "Street " + std::to_string(i / 3);
    d.features.push_back(f);
  }
  TCeldaOpciones o;
  o.nivel = 15;
  o.codificacion = 1;
  o.flujo_puntos = true;
  o.columnas = columnas;
  o.algoritmo = 1;
  Muestra m;
  std::string error;
  if (!Encode_Cell(d, o, m.celda, error)) std::abort();
  TCeldaOpciones plano = o;
  plano.codificacion = 0;
  std::vector<uint8_t> contenido;
  if (!Encode_Cell(d, plano, contenido, error)) std::abort();
  m.contenido = static_cast<uint32_t>(contenido.size() - 1);
  m.empaquetado.assign(m.celda.begin() + 1 + m.celda[0], m.celda.end());
  return m;
}

Muestra const& Por_Feature() {
  static Muestra const m = Haz(false);
  return m;
}

Muestra const& Columnas() {
  static Muestra const m = Haz(true);
  return m;
}

void Decodifica(benchmark::State& state, Muestra const& m) {
  for (auto _ : state) {
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, m.celda.data(), static_cast<int>(m.celda.size()));
    TDibVect d;
    if (!Read_Cell_Data(d, f, 1, nullptr, 15, 12)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(d.features);
  }
}

void Descomprime(benchmark::State& state, Muestra const& m) {
  std::vector<uint8_t> salida(m.contenido + 20);
  for (auto _ : state) {
    uint32_t n = static_cast<uint32_t>(salida.size());
    if (Zlib_Uncompress(salida.data(), &n, m.empaquetado.data(), static_cast<uint32_t>(m.empaquetado.size())) != 0) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(salida.data());
  }
}

void BM_PorFeature_Nuestro(benchmark::State& s) { Decodifica(s, Por_Feature()); }
void BM_PorFeature_uncompress(benchmark::State& s) { Descomprime(s, Por_Feature()); }
void BM_Columnas_Nuestro(benchmark::State& s) { Decodifica(s, Columnas()); }
void BM_Columnas_uncompress(benchmark::State& s) { Descomprime(s, Columnas()); }
BENCHMARK(BM_PorFeature_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PorFeature_uncompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Columnas_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Columnas_uncompress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "uncompress", {"PorFeature", "Columnas"}); }
