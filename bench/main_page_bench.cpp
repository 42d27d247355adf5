// One idle heartbeat tick of the default main page over the Andorra vector map: the buttons brought
// in step with the engine and the tool bar's items refreshed from the command states (the default
// tool-bar list), beside the engine's state queries of the same commands alone. The ratio printed
// after the runs is what the page adds around the queries (below 1: the page's share of a tick).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_tool_bar.h"
#include "app/shell/page_main.h"
#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "bench/mapa_andorra_bench.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 272;
// The default tool-bar list (data/ZqMenuPPC.qxml).
constexpr int32_t kToolBar[] = {101, 102, 2512, 202, 205, 149, 501};
// What the buttons' refresh asks besides the tool bar: zoom in and out, auto-centre, the two track
// commands and the arrow cursor.
constexpr int32_t kButtons[] = {101, 102, 2512, 708, 202, 130};

// The Andorra map and the main page of the shipped skin on a toolkit without a window; the facade
// borrows the viewer, the document and the settings for the run.
class Escena {
 public:
  bool Prepara(std::string& error) {
    if (!mapa.Prepara(error)) return false;
    mapa.Centra(kW, kH);
    sobre = std::make_unique<AppSobreMapa>(mapa, kW, kH);
    sobre->app.engine.config = &TConfig::Global();
    if (!sobre->CargaPiel(error)) return false;
    TConfig::Global().Show_Warning = false;
    pagina = new TPageMain(&sobre->app);
    sobre->toolkit->ShowPage(pagina, nullptr);
    if (pagina->tlbMainToolBar == nullptr) return (error = "no tool bar", false);
    for (int32_t id : kToolBar) lista.Anyade_Comanda(id, false, "", "", "", -1);
    sobre->app.BuildToolbarButtons(pagina->tlbMainToolBar, &lista, 0, "menuItemClicked", 0, 0, true);
    pagina->RefreshButtons();
    return true;
  }
  ~Escena() {
    if (sobre != nullptr) {
      sobre->toolkit->pages.clear();
      delete pagina;
      sobre.reset();
    }
  }

  MapaAndorra mapa;
  std::unique_ptr<AppSobreMapa> sobre;
  TPageMain* pagina = nullptr;
  TVectorComandas lista;
};

Escena* La_Escena(benchmark::State& state) {
  static std::string error;
  static Escena* escena = [] {
    auto* e = new Escena();
    if (!e->Prepara(error)) {
      delete e;
      return static_cast<Escena*>(nullptr);
    }
    return e;
  }();
  if (escena == nullptr) state.SkipWithError(error.c_str());
  return escena;
}

void BM_TickPagina_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Escena* e = La_Escena(state);
  if (e == nullptr) return;
  for (auto _ : state) {
    e->pagina->RefreshButtons();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TickPagina_Nuestro)->Unit(benchmark::kMicrosecond);

void BM_TickPagina_Estados(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Escena* e = La_Escena(state);
  if (e == nullptr) return;
  for (auto _ : state) {
    for (int32_t const* ids : {static_cast<int32_t const*>(kToolBar), static_cast<int32_t const*>(kButtons)}) {
      size_t const n = ids == kToolBar ? std::size(kToolBar) : std::size(kButtons);
      for (size_t i = 0; i < n; ++i) {
        int32_t tipo = 0, marcado = 0;
        bool visible = false, habilitado = false;
        e->mapa.visor.Get_Command_State(ids[i], tipo, marcado, visible, habilitado, nullptr);
        benchmark::DoNotOptimize(marcado);
      }
    }
  }
}
BENCHMARK(BM_TickPagina_Estados)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Estados", {"TickPagina"}); }
