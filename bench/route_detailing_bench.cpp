// Detailing the seeded car routes of the Andorra sample map ten stretches at a time (the unit the viewer
// and the detailing thread ask), waypoints built afresh for each run, beside the road-shape requests
// (slot 97) that detailing makes, replayed alone: the floor, since detailing costs shapes and junction
// classification. Both are printed per stretch.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/andorra_formas.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"

namespace {

// The routes, detailed whole once while the network records the shapes asked.
struct Andorra : TAndorraGrabada {
  int64_t tramos = 0;

  Andorra() {
    if (!error.empty()) return;
    red->graba = true;
    tramos = Detalla_Todo();
    red->graba = false;
  }

  // Every route detailed whole, ten stretches a call; the stretches detailed.
  int64_t Detalla_Todo() {
    TRoutingParams p(rutas.motor, true, rutas_andorra::kMascaraCoche);
    int64_t total = 0;
    for (auto const& r : rutas.rutas) {
      TRuta ruta(nullptr);
      auto* d = new TRutaOnRoad();
      for (int32_t i = 0; i < r->Count(); ++i) {
        TPuntRutaOnRoad const* q = r->Point(i);
        d->Add_Point(q->nodo, q->carretera, q->longitud, q->velocidad, q->nivel, q->extra);
      }
      ruta.Set_On_Road(d);
      TRouteRequest q;
      q.Route = &ruta;
      Build_Route_Waypoints(p, q);
      total += ruta.Numero() - 1;
      for (int32_t vuelta = 0; vuelta < 1000 && ruta.On_Road()->Detailed_Up_To < ruta.Numero() - 1; ++vuelta) {
        int32_t ultimo = -1;
        Detail_Route(p, ruta, ultimo, nullptr);
      }
    }
    return total;
  }
};

Andorra& El_Mapa() {
  static Andorra m;
  return m;
}

void BM_Detalla_Rutas(benchmark::State& state) {
  Andorra& m = El_Mapa();
  if (!m.error.empty()) {
    state.SkipWithError(m.error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(m.Detalla_Todo());
  state.counters["tramos"] = static_cast<double>(m.tramos);
  state.counters["formas"] = static_cast<double>(m.red->pedidos.size());
}

void BM_Formas_De_Rutas(benchmark::State& state) { Repite_Formas(state, El_Mapa()); }

BENCHMARK(BM_Detalla_Rutas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formas_De_Rutas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  Andorra& m = El_Mapa();
  Imprime_Por_Unidad(informe, "BM_Detalla_Rutas", "BM_Formas_De_Rutas", "stretch", "stretches", "detailing", m.tramos,
                     m);
  benchmark::Shutdown();
  return 0;
}
