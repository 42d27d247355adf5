// One typing step of the address page's city stage on the Andorra map's address index (the search, the
// result list rebuilt, the keys enabled), beside the engine's address search alone with the same
// arguments: the difference is what the page adds to a key press. Each iteration types one letter and
// takes it back, two steps, so that every iteration searches the same texts.

#include <benchmark/benchmark.h>

#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/pages/page_menu_address.h"
#include "bench/datums_bench.h"
#include "bench/mapa_andorra_bench.h"
#include "engine/facade/config.h"
#include "engine/vectormaps/geo_code.h"

namespace {

// The map, and the address search in its country.
bool Prepara(MapaAndorra& m, benchmark::State& state) {
  if (!m.Prepara_O_Salta(state)) return false;
  TConfig::Global().DefaultCountry = "Andorra";
  return true;
}

void Send(TPDAUIEngineElementPage& p, char const* text) {
  TPDAUIEngineCommand c(&p, text);
  p.OnCommand(&c);
}

void BM_Paso_Ciudad_Pagina(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  MapaAndorra m;
  if (!Prepara(m, state)) return;
  AppSobreMapa sobre(m, 240, 320);
  std::string error;
  if (!sobre.CargaPiel(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* page = new TPageMenuAddress(&sobre.app, "", TPageMenuAddress::kModeReturnToOpener);
  page->modal = true;
  sobre.toolkit->ShowPage(page, nullptr);
  for (auto _ : state) {
    Send(*page, "key79");
    Send(*page, "back");
    benchmark::DoNotOptimize(page->results.Count());
  }
  sobre.toolkit->pages.clear();
  page->Detach();
  delete page;
}

void BM_Paso_Ciudad_Motor(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  MapaAndorra m;
  if (!Prepara(m, state)) return;
  TQuorvGPSEngineInterface facade;
  facade.visor = &m.visor;
  facade.datos = m.Documento();
  for (auto _ : state) {
    for (char const* typed : {"O", ""}) {
      TGeoCode q;
      q.ciudad = typed;
      VectorP<TGeoCode> found(10, 10, true);
      DString next;
      benchmark::DoNotOptimize(facade.Geocode_a_Coords(q, found, 0, 10, next));
    }
  }
  facade.visor = nullptr;
  facade.datos = nullptr;
}

BENCHMARK(BM_Paso_Ciudad_Pagina)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Paso_Ciudad_Motor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
