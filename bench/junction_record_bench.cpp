// Junction classification at every inner waypoint of the seeded car routes on the Andorra sample map
// (the route search's real-data routes), beside the road-shape requests (slot 97) that classification
// makes, replayed alone: shapes are asked only at nodes of three links or more that the roundabout
// and run rules leave open, and only their first 5 m is used. Both are printed per junction.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/andorra_formas.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/routing_params.h"

namespace {

// The routes and their junctions, each classified once while the network records the shapes asked.
struct Andorra : TAndorraGrabada {
  std::vector<rutas_andorra::TCruce> cruces;

  Andorra() {
    if (!error.empty()) return;
    cruces = rutas.Cruces();
    TRoutingParams p(rutas.motor, true, rutas_andorra::kMascaraCoche);
    red->graba = true;
    for (auto const& c : cruces)
      Classify_Manoeuvre(p, c.nodo, c.previo, c.siguiente, c.carretera_previa, c.carretera, c.rotonda_previa,
                         c.rotonda, c.marcado_previo, c.marcado);
    red->graba = false;
  }
};

Andorra& El_Mapa() {
  static Andorra m;
  return m;
}

void BM_Clasifica_Cruces(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  TRoutingParams p(m.rutas.motor, true, rutas_andorra::kMascaraCoche);
  for (auto _ : state) {
    for (auto const& c : m.cruces)
      benchmark::DoNotOptimize(Classify_Manoeuvre(p, c.nodo, c.previo, c.siguiente, c.carretera_previa, c.carretera,
                                                  c.rotonda_previa, c.rotonda, c.marcado_previo, c.marcado));
  }
  state.counters["cruces"] = static_cast<double>(m.cruces.size());
  state.counters["formas"] = static_cast<double>(m.red->pedidos.size());
}

// The same requests of road shapes alone.
void BM_Formas_De_Cruces(benchmark::State& state) { Repite_Formas(state, El_Mapa()); }

BENCHMARK(BM_Clasifica_Cruces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formas_De_Cruces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  Andorra& m = El_Mapa();
  Imprime_Por_Unidad(informe, "BM_Clasifica_Cruces", "BM_Formas_De_Cruces", "junction", "junctions", "classifying",
                     static_cast<int64_t>(m.cruces.size()), m);
  benchmark::Shutdown();
  return 0;
}
