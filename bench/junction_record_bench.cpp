// Junction classification at every inner waypoint of the seeded car routes on the Andorra sample map
// (the route search's real-data routes), beside the road-shape requests (slot 97) that classification
// makes, replayed alone: shapes are asked only at nodes of three links or more that the roundabout
// and run rules leave open, and only their first 5 m is used. Both are printed per junction.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/junction_record.h"
#include "engine/navigation/routing_params.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/navigation/rutas_andorra.h"

namespace {

// The map's network, keeping every road-shape request while it records.
class TRedGrabadora : public TRedMapaMPVF {
 public:
  struct TPedido {
    int32_t carretera;
    TPuntoCoord desde, hasta;
  };
  using TRedMapaMPVF::TRedMapaMPVF;
  bool Get_Link_Geometry(int32_t carretera, TPuntoCoord const& desde, TPuntoCoord const& hasta, TPolilineaCoords& p,
                         int32_t modo) override {
    if (graba) pedidos.push_back({carretera, desde, hasta});
    return TRedMapaMPVF::Get_Link_Geometry(carretera, desde, hasta, p, modo);
  }
  bool graba = false;
  std::vector<TPedido> pedidos;
};

struct Andorra {
  rutas_andorra::TRutasAndorra rutas;
  TRedGrabadora* red = nullptr;
  std::vector<rutas_andorra::TCruce> cruces;
  std::string error;

  Andorra() {
    DString e;
    if (!Datums_Engine().Load(e)) {
      error = std::string("datums: ") + e.c_str();
      return;
    }
    delete rutas.mapa.redes;
    red = new TRedGrabadora(&rutas.mapa, true);
    rutas.mapa.redes = new TRedesMapa(red, new TRedMapaMPVF(&rutas.mapa, false));
    if (!rutas.Carga()) {
      error = rutas.error;
      return;
    }
    cruces = rutas.Cruces();
    // One classification of every junction records the shapes it asks.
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
void BM_Formas_De_Cruces(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  for (auto _ : state) {
    for (auto const& q : m.red->pedidos) {
      TPolilineaCoords forma;
      benchmark::DoNotOptimize(m.red->Get_Link_Geometry(q.carretera, q.desde, q.hasta, forma, 0));
    }
  }
  state.counters["formas"] = static_cast<double>(m.red->pedidos.size());
}

BENCHMARK(BM_Clasifica_Cruces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formas_De_Cruces)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  Andorra& m = El_Mapa();
  double const todo = informe.Tiempo("BM_Clasifica_Cruces"), formas = informe.Tiempo("BM_Formas_De_Cruces");
  if (todo > 0 && formas > 0 && !m.cruces.empty()) {
    double const n = static_cast<double>(m.cruces.size());
    // Real times are kept in the benchmarks' unit, milliseconds.
    std::printf("per junction: %.2f us classifying, %.2f us of it road shapes (%zu shapes for %zu junctions, %.0f%%)\n",
                1000.0 * todo / n, 1000.0 * formas / n, m.red->pedidos.size(), m.cruces.size(), 100.0 * formas / todo);
  }
  benchmark::Shutdown();
  return 0;
}
