#pragma once

// The Andorra sample map's seeded car routes with a network that keeps the road-shape requests (slot
// 97) made while it records, the benchmark that replays those requests alone, and the closing line that
// puts a benchmark's time per unit beside the part of it that road shapes take.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/informe_tiempos.h"
#include "engine/geo/datum.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/vectormaps/red_mapa_mpvf.h"
#include "tests/navigation/rutas_andorra.h"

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

// The routes loaded over a recording network; error tells why when they could not be.
struct TAndorraGrabada {
  rutas_andorra::TRutasAndorra rutas;
  TRedGrabadora* red = nullptr;
  std::string error;

  TAndorraGrabada() {
    DString e;
    if (!Datums_Engine().Load(e)) {
      error = std::string("datums: ") + e.c_str();
      return;
    }
    delete rutas.mapa.redes;
    red = new TRedGrabadora(&rutas.mapa, true);
    rutas.mapa.redes = new TRedesMapa(red, new TRedMapaMPVF(&rutas.mapa, false));
    if (!rutas.Carga()) error = rutas.error;
  }
};

// The recorded road-shape requests asked again, alone; skipped with the reason when the map is missing.
inline void Repite_Formas(benchmark::State& state, TAndorraGrabada const& m) {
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

// "per <unidad>: <t> us <hace>, <f> us of it road shapes (...)" from the two benchmarks' times, when
// both ran and there are units to share them.
inline void Imprime_Por_Unidad(InformeTiempos const& informe, char const* todo_bm, char const* formas_bm,
                               char const* unidad, char const* unidades, char const* hace, int64_t n,
                               TAndorraGrabada const& m) {
  double const todo = informe.Tiempo(todo_bm), formas = informe.Tiempo(formas_bm);
  if (todo <= 0 || formas <= 0 || n <= 0) return;
  double const d = static_cast<double>(n);
  // Real times are kept in the benchmarks' unit, milliseconds.
  std::printf("per %s: %.2f us %s, %.2f us of it road shapes (%zu shapes for %lld %s, %.0f%%)\n", unidad,
              1000.0 * todo / d, hace, 1000.0 * formas / d, m.red->pedidos.size(), static_cast<long long>(n), unidades,
              100.0 * formas / todo);
}
