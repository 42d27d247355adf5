// The route search between seeded node pairs of the Andorra sample map's main road network, searched
// by the route job, beside Boost.Graph's Dijkstra on the same network exported as a link graph (the
// floor: the same algorithm on a graph already in memory, with no block decoding nor rules).

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/navigation/route_job.h"
#include "engine/navigation/routing_engine.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/navigation/grafo_red.h"

namespace {

struct Andorra {
  TMapaVectorialFast mapa{nullptr};
  TRoutingEngine motor{nullptr};
  TRedMapa* red = nullptr;
  std::vector<std::pair<int32_t, int32_t>> pares;
  std::unique_ptr<grafo_red::TGrafoRed> grafo;
  std::string error;

  Andorra() {
    DString e;
    std::string const ruta = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    if (!Datums_Engine().Load(e) || !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), e, nullptr, nullptr, false)) {
      error = ruta + ": " + e.c_str();
      return;
    }
    if (mapa.redes == nullptr || !mapa.redes->primera->Is_Loaded()) {
      error = "the Andorra map carries no road network";
      return;
    }
    red = mapa.redes->primera;
    motor.Start_Network = motor.End_Network = red;
    motor.Multi_Network = 0;
    std::mt19937 azar(20261229u);
    std::uniform_int_distribution<int32_t> nodo(1, red->num_nodos - 1);
    for (int i = 0; i < 20; ++i) pares.emplace_back(nodo(azar), nodo(azar));
    grafo = std::make_unique<grafo_red::TGrafoRed>(motor, *red, 1, 32);
  }
};

Andorra& El_Mapa() {
  static Andorra m;
  return m;
}

TPerfilRuta Perfil() {
  TPerfilRuta p;
  p.Params_Shortest_Route = 31;
  p.Algorithm_Shortest_Route = 1;
  p.Vehicle_Type = 2;
  return p;
}

void BM_Ruta_Nuestro(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  TRouteJob job(m.motor, Perfil());
  for (auto _ : state) {
    for (auto const& p : m.pares) {
      TRutaOnRoad datos;
      DString error;
      benchmark::DoNotOptimize(
          job.Search(p.first, p.second, -1.0f, nullptr, datos, nullptr, error, 1.39f, false, true, nullptr, nullptr));
    }
  }
  state.counters["pares"] = static_cast<double>(m.pares.size());
}

void BM_Ruta_BoostGraph(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& p : m.pares) benchmark::DoNotOptimize(m.grafo->Coste(p.first, p.second));
  }
}

BENCHMARK(BM_Ruta_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ruta_BoostGraph)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "BoostGraph", {"Ruta"}); }
