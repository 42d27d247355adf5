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
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/punto_coord.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/app/windowless_engine.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 272;
// The default tool-bar list (data/ZqMenuPPC.qxml).
constexpr int32_t kToolBar[] = {101, 102, 2512, 202, 205, 149, 501};
// What the buttons' refresh asks besides the tool bar: zoom in and out, auto-centre, the two track
// commands and the arrow cursor.
constexpr int32_t kButtons[] = {101, 102, 2512, 708, 202, 130};

class BenchApp : public TTarvikApp {
 public:
  void OnQuit() override {}
};

// The viewer, its document and the Andorra map, and the main page of the shipped skin on a toolkit
// without a window; the facade borrows the viewer, the document and the settings for the run.
class Escena {
 public:
  bool Prepara(std::string& error) {
    documento_ = std::make_unique<TDatos_QuorvGPS_Pocket>(&visor.elemento);
    visor.Bind_Document(documento_.get());
    documento_->visor = &visor;
    std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    auto* mapa = new TMapa(&documento_->maps);
    auto* vect = new TMapaVectorialFast(mapa);
    DString e;
    if (!vect->Open_Map_File(TStringNomFitx(nombre.c_str()), e, nullptr, nullptr, false)) return (error = e.c_str(), false);
    mapa->Vector_Map = vect;
    mapa->Kind = 0x1;
    mapa->flags |= TElementoGPS::kFlagVisible;
    if (!documento_->maps.Add_Map(mapa, 1, e, nullptr, nullptr, nullptr)) return (error = e.c_str(), false);
    visor.idc.view_width = kW;
    visor.idc.view_height = kH;
    TPuntoCoord centro;
    centro.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    visor.idc.CenterOn(centro, 0.2f);

    app = std::make_unique<BenchApp>();
    auto* toolkit = new quorv_test::WindowlessEngine();
    app->toolkit = toolkit;
    app->engine.visor = &visor;
    app->engine.datos = documento_.get();
    app->engine.config = &TConfig::Global();
    toolkit->skinSettings.screenWidth = kW;
    toolkit->skinSettings.screenHeight = kH;
    toolkit->skinsFolder = (std::string(QUORV_DATA_SOURCE_DIR) + "/symbols/skins").c_str();
    DString skin = "palvetro";
    if (!toolkit->LoadSkin(skin, 0, e)) return (error = e.c_str(), false);
    TConfig::Global().Show_Warning = false;
    pagina = new TPageMain(app.get());
    toolkit->ShowPage(pagina, nullptr);
    if (pagina->tlbMainToolBar == nullptr) return (error = "no tool bar", false);
    for (int32_t id : kToolBar) lista.Anyade_Comanda(id, false, "", "", "", -1);
    app->BuildToolbarButtons(pagina->tlbMainToolBar, &lista, 0, "menuItemClicked", 0, 0, true);
    pagina->RefreshButtons();
    return true;
  }
  ~Escena() {
    if (app != nullptr) {
      app->toolkit->pages.clear();
      delete pagina;
      app->engine.visor = nullptr;
      app->engine.datos = nullptr;
      app->engine.config = nullptr;
      app.reset();
    }
    visor.Shutdown();
    documento_.reset();
  }

  TVisor_QuorvGPSPocket visor;
  std::unique_ptr<BenchApp> app;
  TPageMain* pagina = nullptr;
  TVectorComandas lista;

 private:
  std::unique_ptr<TDatos_QuorvGPS_Pocket> documento_;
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
        e->visor.Get_Command_State(ids[i], tipo, marcado, visible, habilitado, nullptr);
        benchmark::DoNotOptimize(marcado);
      }
    }
  }
}
BENCHMARK(BM_TickPagina_Estados)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Estados", {"TickPagina"}); }
