// Decoding encoder-made vector-map cells of the size map cells have (thousands of points, hundreds of
// features, zlib-packed) in the per-feature and the column form, and every cell of the real Monaco map
// (the test fixture make_vmap made from OpenStreetMap), beside zlib's uncompress of the same packed
// bytes: no other decoder of the format exists, so inflating alone is the floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/fichero_zkv_base.h"
#include "engine/base/fichero_zkv_datos.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/zip_member_file.h"
#include "engine/geo/datum.h"
#include "engine/maps/layers/capas_polilineas_main.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tools/writer/cell_writer.h"

namespace {

// One synthetic cell in the two shapes the benchmarks need: the whole cell for the decoder, and
// its zlib stream alone for the floor. Both come from the same encoded bytes, so the two timings
// cover the same work.
struct Muestra {
  std::vector<uint8_t> celda;
  // The packed content alone and its inflated size.
  std::vector<uint8_t> empaquetado;
  // Sizes the output buffer in Descomprime, so it must not be smaller than what the stream
  // inflates to.
  uint32_t contenido = 0;
};

// Builds 400 features and encodes them. The generator's seed is fixed, so both calls describe the
// same geometry and names, and the samples differ only in the columnas option.
Muestra Haz(bool columnas) {
  TCeldaDescripcion d;
  d.oeste = 0;
  d.este = 1000;
  d.sur = 0;
  d.norte = 1000;
  uint32_t x = 99;
  // A linear congruential generator relying on unsigned 32-bit wraparound. The low bits of such a
  // generator repeat quickly, so bits 16 to 30 are taken, giving 0 to 32767.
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
      // Each step moves by -20 to 20 per axis. The clamp keeps a long walk inside the 12-bit
      // coordinate range (0 to 4095) that Decodifica passes to the decoder.
      px = std::clamp(px + azar() % 41 - 20, 2, 4093);
      py = std::clamp(py + azar() % 41 - 20, 2, 4093);
      f.puntos.push_back({px, py});
    }
    // Only even-numbered polylines become roads. Feature 2 gets carretera 1002, velocidad 4 and
    // two-way traffic; feature 4 gets 1004, 8 and one-way.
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
  // The samples are built inside a static initializer with no benchmark state at hand to report a
  // failure, so the program stops.
  if (!Encode_Cell(d, o, m.celda, error)) std::abort();
  // The same cell is encoded again without packing just to learn the content's length; these bytes
  // are then dropped.
  TCeldaOpciones plano = o;
  plano.codificacion = 0;
  std::vector<uint8_t> contenido;
  if (!Encode_Cell(d, plano, contenido, error)) std::abort();
  // The leading byte of the plain cell is not content, hence the minus one.
  m.contenido = static_cast<uint32_t>(contenido.size() - 1);
  // The first byte tells how many size bytes follow it, and the zlib stream comes after those.
  // With a first byte of 2 the stream starts at index 3.
  m.empaquetado.assign(m.celda.begin() + 1 + m.celda[0], m.celda.end());
  return m;
}

// Built on the first call and kept. The call is an argument of Decodifica or Descomprime, so the
// encoding is over before their timed loops start.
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
    // The reader and the decoded cell are made anew in each iteration, so their construction and
    // destruction count in our time. The 1 and the 15 below repeat the codificacion and nivel that
    // Haz gave the encoder.
    TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, m.celda.data(), static_cast<int>(m.celda.size()));
    TDibVect d;
    if (!Read_Cell_Data(d, f, 1, nullptr, 15, 12)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(d.features);
  }
}

void Descomprime(benchmark::State& state, Muestra const& m) {
  std::vector<uint8_t> salida(m.contenido + 20);
  for (auto _ : state) {
    // Holds the buffer's capacity going in and the inflated length coming out, so it must be set
    // again before each call.
    uint32_t n = static_cast<uint32_t>(salida.size());
    if (Zlib_Uncompress(salida.data(), &n, m.empaquetado.data(), static_cast<uint32_t>(m.empaquetado.size())) != 0) {
      state.SkipWithError("uncompress failed");
    }
    benchmark::DoNotOptimize(salida.data());
  }
}

// The Monaco map's cells, each from its offset to the next cell's (or the file's end), with the packed
// stream behind each cell's size header.
struct Mapa {
  TMapaVectorialFast mapa{nullptr};
  struct Celda {
    std::vector<uint8_t> bytes;
    size_t inicio_empaquetado;
    // Index into mapa.niveles, needed at decoding because the coordinate width belongs to the
    // level.
    int32_t nivel;
  };
  std::vector<Celda> celdas;
  size_t mayor_contenido = 0;
  // Becomes true only at the constructor's end, and only with at least one cell; each early return
  // leaves it false and the Monaco benchmarks skip themselves.
  bool ok = false;

  Mapa() {
    DString error;
    std::string const ruta = std::string(QUORV_SOURCE_DIR) + "/tests/fixtures/vectormaps/monaco.vmap";
    if (!Datums_Engine().Load(error) || !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) {
      std::fprintf(stderr, "monaco.vmap: %s\n", error.c_str());
      return;
    }
    std::ifstream f(ruta, std::ios::binary);
    std::vector<uint8_t> fichero((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Reads eight bytes as a little-endian number, highest byte first: 01 02 followed by zeros
    // gives 513. The caller must keep p + 7 inside the file.
    auto u64 = [&](size_t p) {
      uint64_t v = 0;
      for (int k = 7; k >= 0; --k) v = (v << 8) | fichero[p + static_cast<size_t>(k)];
      return v;
    };
    std::vector<std::pair<uint64_t, int32_t>> posiciones;
    for (int32_t i = 0; i < mapa.niveles.Count(); ++i) {
      TLevelVectorialFast& n = mapa.niveles[i];
      // The row count is widened before multiplying so that the product is computed in 64 bits.
      // The table holds one 8-byte offset per cell.
      for (int64_t c = 0; c < static_cast<int64_t>(n.filas) * n.columnas; ++c) {
        uint64_t p = u64(static_cast<size_t>(n.inicio_tabla + 8 * c));
        if (p > 0 && p < fichero.size()) posiciones.push_back({p, i});
      }
    }
    // A cell's length is not read from the table; it is the distance to the next offset in the
    // file. The levels' tables therefore have to be merged and sorted first.
    std::sort(posiciones.begin(), posiciones.end());
    for (size_t k = 0; k < posiciones.size(); ++k) {
      size_t const a = posiciones[k].first;
      size_t const b = k + 1 < posiciones.size() ? posiciones[k + 1].first : fichero.size();
      // Cells starting with a zero byte are left out of the list, and so out of both Monaco
      // timings alike.
      if (fichero[a] == 0) continue;
      celdas.push_back({std::vector<uint8_t>(fichero.begin() + static_cast<std::ptrdiff_t>(a),
                                             fichero.begin() + static_cast<std::ptrdiff_t>(b)),
                        1 + static_cast<size_t>(fichero[a]), posiciones[k].second});
    }
    // The content sizes, from one decoding: every cell inflates into a buffer of the largest.
    for (Celda const& c : celdas) {
      // Room for 4 MiB (4194304 bytes). A cell that does not inflate into it ends the constructor
      // with ok still false.
      std::vector<uint8_t> salida(1 << 22);
      uint32_t n = static_cast<uint32_t>(salida.size());
      if (Zlib_Uncompress(salida.data(), &n, c.bytes.data() + c.inicio_empaquetado,
                          static_cast<uint32_t>(c.bytes.size() - c.inicio_empaquetado)) != 0)
        return;
      mayor_contenido = std::max<size_t>(mayor_contenido, n);
    }
    ok = !celdas.empty();
  }
};

Mapa& Monaco() {
  static Mapa m;
  return m;
}

void BM_Monaco_Nuestro(benchmark::State& state) {
  Mapa& m = Monaco();
  if (!m.ok) {
    state.SkipWithError("the Monaco map did not open (datumsb.dat beside the program?)");
    return;
  }
  int32_t const codigo = Coding_Level(m.mapa.version);
  for (auto _ : state) {
    for (Mapa::Celda const& c : m.celdas) {
      TFicheroZKVdatos f(FZKV_READ | FZKV_BINARY, c.bytes.data(), static_cast<int>(c.bytes.size()));
      TDibVect d;
      // The cells of all levels share one list, so the width is looked up for each cell.
      if (!Read_Cell_Data(d, f, m.mapa.codificacion_celdas, m.mapa.capas, codigo,
                          m.mapa.niveles[c.nivel].ancho_coordenadas))
        state.SkipWithError("decode failed");
      benchmark::DoNotOptimize(d.features);
    }
  }
}

void BM_Monaco_uncompress(benchmark::State& state) {
  Mapa& m = Monaco();
  if (!m.ok) {
    state.SkipWithError("the Monaco map did not open (datumsb.dat beside the program?)");
    return;
  }
  // One buffer, large enough for the biggest cell, serves them all, which keeps allocation out of
  // the timed loop.
  std::vector<uint8_t> salida(m.mayor_contenido + 20);
  for (auto _ : state) {
    for (Mapa::Celda const& c : m.celdas) {
      uint32_t n = static_cast<uint32_t>(salida.size());
      if (Zlib_Uncompress(salida.data(), &n, c.bytes.data() + c.inicio_empaquetado,
                          static_cast<uint32_t>(c.bytes.size() - c.inicio_empaquetado)) != 0)
        state.SkipWithError("uncompress failed");
      benchmark::DoNotOptimize(salida.data());
    }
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
BENCHMARK(BM_Monaco_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Monaco_uncompress)->Unit(benchmark::kMicrosecond);

}  // namespace

// The case names and the peer name are the middle and last parts of the BM_ function names above,
// so renaming a benchmark means changing them here too.
int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "uncompress", {"PorFeature", "Columnas", "Monaco"}); }
