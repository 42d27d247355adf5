// One typing step of the address page's city stage on the Andorra map's address index (the search, the
// result list rebuilt, the keys enabled), beside the engine's address search alone with the same
// arguments: the difference is what the page adds to a key press. Each iteration types one letter and
// takes it back, two steps, so that every iteration searches the same texts.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/elements/pdaui_engine_command.h"
#include "app/pages/page_menu_address.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/datums_bench.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/geo_code.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/app/windowless_engine.h"

namespace {

class BenchApp : public TTarvikApp {
 public:
  void OnQuit() override {}
};

// The viewer with its document and the Andorra vector map with its address index.
class Mapa {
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
    TConfig::Global().DefaultCountry = "Andorra";
    return true;
  }
  ~Mapa() {
    visor.Shutdown();
    documento_.reset();
  }
  TVisor_QuorvGPSPocket visor;
  std::unique_ptr<TDatos_QuorvGPS_Pocket> documento_;
};

void Send(TPDAUIEngineElementPage& p, char const* text) {
  TPDAUIEngineCommand c(&p, text);
  p.OnCommand(&c);
}

void BM_Paso_Ciudad_Pagina(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Mapa m;
  std::string error;
  if (!m.Prepara(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto app = std::make_unique<BenchApp>();
  auto* toolkit = new quorv_test::WindowlessEngine();
  app->toolkit = toolkit;
  // Borrowed for the run; the facade never started and must not shut them down.
  app->engine.visor = &m.visor;
  app->engine.datos = m.documento_.get();
  toolkit->skinSettings.screenWidth = 240;
  toolkit->skinSettings.screenHeight = 320;
  toolkit->skinsFolder = (std::string(QUORV_SOURCE_DIR) + "/data/symbols/skins").c_str();
  DString name = "palvetro";
  DString skinError;
  if (!toolkit->LoadSkin(name, 0, skinError)) {
    state.SkipWithError("the shipped skin did not load");
    return;
  }
  auto* page = new TPageMenuAddress(app.get(), "", TPageMenuAddress::kModeReturnToOpener);
  page->modal = true;
  toolkit->ShowPage(page, nullptr);
  for (auto _ : state) {
    Send(*page, "key79");
    Send(*page, "back");
    benchmark::DoNotOptimize(page->results.Count());
  }
  toolkit->pages.clear();
  page->Detach();
  delete page;
  app->engine.visor = nullptr;
  app->engine.datos = nullptr;
}

void BM_Paso_Ciudad_Motor(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Mapa m;
  std::string error;
  if (!m.Prepara(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  TQuorvGPSEngineInterface facade;
  facade.visor = &m.visor;
  facade.datos = m.documento_.get();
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
