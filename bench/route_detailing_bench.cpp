// Detailing the seeded car routes of the Andorra sample map ten stretches at a time (the unit the viewer
// and the detailing thread ask), waypoints built afresh for each run, beside the road-shape requests
// (slot 97) that detailing makes, replayed alone: the floor, since detailing costs shapes and junction
// classification. Both are printed per stretch.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/route_detailing.h"
#include "engine/navigation/route_request.h"
#include "engine/navigation/routing_params.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/ruta_on_road.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/navigation/rutas_andorra.h"

namespace {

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
  std::string error;
  int64_t tramos = 0;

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

void BM_Formas_De_Rutas(benchmark::State& state) {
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

BENCHMARK(BM_Detalla_Rutas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formas_De_Rutas)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  Andorra& m = El_Mapa();
  double const todo = informe.Tiempo("BM_Detalla_Rutas"), formas = informe.Tiempo("BM_Formas_De_Rutas");
  if (todo > 0 && formas > 0 && m.tramos > 0) {
    double const n = static_cast<double>(m.tramos);
    // Real times are kept in the benchmarks' unit, milliseconds.
    std::printf("per stretch: %.2f us detailing, %.2f us of it road shapes (%zu shapes for %lld stretches, %.0f%%)\n",
                1000.0 * todo / n, 1000.0 * formas / n, m.red->pedidos.size(), static_cast<long long>(m.tramos),
                100.0 * formas / todo);
  }
  benchmark::Shutdown();
  return 0;
}
