// Decoding every block of the Andorra sample map's two road networks (make_vmap's, from OpenStreetMap):
// the main network's bit-packed blocks and the second network's zlib blocks, each block read from the
// map file and decoded as the route search's speed test does, beside zlib's uncompress of the same zlib
// blocks from memory: no other decoder of the format exists, so inflating alone is the floor.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/zip_member_file.h"
#include "engine/geo/datum.h"
#include "engine/navigation/red_mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"

namespace {

struct Andorra {
  TMapaVectorialFast mapa{nullptr};
  // The zlib network's packed blocks and the size each inflates to.
  struct Bloque {
    std::vector<uint8_t> empaquetado;
    uint32_t tam = 0;
  };
  std::vector<Bloque> zlib;
  uint32_t mayor = 0;
  std::string error;

  Andorra() {
    DString e;
    std::string const ruta = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    if (!Datums_Engine().Load(e) || !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) {
      error = ruta + ": " + e.c_str();
      return;
    }
    if (mapa.redes == nullptr) {
      error = "the Andorra map carries no road networks";
      return;
    }
    for (int k = 0; k < 2; ++k) {
      TRedMapa* r = mapa.redes->Select_Network(k == 1);
      if (r == nullptr || !r->Is_Loaded() || r->num_bloques > TRedMapa::kBloquesCronometrados) {
        error = "a network is missing or has more blocks than the timed loop decodes";
        return;
      }
    }
    TRedMapa const& r = *mapa.redes->Select_Network(true);
    if (r.codificacion_bloques == 8 || r.version_formato < 57) {
      error = "the second network is not zlib-packed at version 57 or later";
      return;
    }
    std::ifstream f(ruta, std::ios::binary);
    std::vector<uint8_t> fichero((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Block headers of version 57 and later: 66 bytes, the inflated size at 24, the packed size at 28
    // and the packed bytes' file offset at 32.
    for (int32_t b = 0; b < r.num_bloques; ++b) {
      size_t const h = static_cast<size_t>(r.pos_cabeceras) + 66 * static_cast<size_t>(b);
      if (h + 66 > fichero.size()) {
        error = "a block header lies past the file's end";
        return;
      }
      int32_t tam = 0, tam_emp = 0;
      int64_t pos = 0;
      std::memcpy(&tam, &fichero[h + 24], 4);
      std::memcpy(&tam_emp, &fichero[h + 28], 4);
      std::memcpy(&pos, &fichero[h + 32], 8);
      if (tam < 0 || tam_emp <= 0 || pos < 0 || static_cast<uint64_t>(pos) + static_cast<uint64_t>(tam_emp) > fichero.size()) {
        error = "a block's packed bytes lie outside the file";
        return;
      }
      Bloque x;
      x.empaquetado.assign(fichero.begin() + pos, fichero.begin() + pos + tam_emp);
      x.tam = static_cast<uint32_t>(tam);
      mayor = std::max(mayor, x.tam);
      zlib.push_back(std::move(x));
    }
  }
};

Andorra& El_Mapa() {
  static Andorra m;
  return m;
}

void Decodifica(benchmark::State& state, bool segunda) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  TRedMapa& r = *m.mapa.redes->Select_Network(segunda);
  r.Release_Blocks();
  for (auto _ : state) {
    if (r.Decode_All_Timed() != r.num_bloques) state.SkipWithError("a block did not decode");
  }
  state.counters["bloques"] = r.num_bloques;
}

void BM_Red_Empaquetada(benchmark::State& state) { Decodifica(state, false); }

void BM_Red_Zlib_Nuestro(benchmark::State& state) { Decodifica(state, true); }

void BM_Red_Zlib_uncompress(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  std::vector<uint8_t> salida(m.mayor + 20);
  for (auto _ : state) {
    for (Andorra::Bloque const& b : m.zlib) {
      uint32_t n = static_cast<uint32_t>(salida.size());
      if (Zlib_Uncompress(salida.data(), &n, b.empaquetado.data(), static_cast<uint32_t>(b.empaquetado.size())) != 0 ||
          n != b.tam)
        state.SkipWithError("uncompress failed");
      benchmark::DoNotOptimize(salida.data());
    }
  }
  state.counters["bloques"] = static_cast<double>(m.zlib.size());
}

BENCHMARK(BM_Red_Empaquetada)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Red_Zlib_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Red_Zlib_uncompress)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "uncompress", {"Red_Zlib"}); }
