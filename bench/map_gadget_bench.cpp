// One DrawPages of a page that hosts the map gadget over the Andorra vector map at 480 x 272 into the
// 16-bit double buffer, beside the viewer's own RepintateI alone into a buffer of the same size: the
// difference is what the page and the gadget add to a frame of the map.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/gadget_visor_2d.h"
#include "app/shell/tarvik_app.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/datums_bench.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/maps/mapa.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/app/windowless_engine.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 272;

class BenchApp : public TTarvikApp {
 public:
  void OnQuit() override {}
};

// The viewer with its document and the Andorra vector map, centred on Andorra la Vella.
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
    visor.idc.view_width = kW;
    visor.idc.view_height = kH;
    TPuntoCoord centro;
    centro.Set_Grados(TPuntoGrados(1.5225, 42.5075));
    visor.idc.CenterOn(centro, 0.2f);
    return true;
  }
  ~Mapa() {
    visor.Shutdown();
    documento_.reset();
  }
  TVisor_QuorvGPSPocket visor;

 private:
  std::unique_ptr<TDatos_QuorvGPS_Pocket> documento_;
};

void BM_Pagina_Con_Mapa(benchmark::State& state) {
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
  // Borrowed for the run; the facade never started and must not shut it down.
  app->engine.visor = &m.visor;
  toolkit->skinSettings.screenWidth = kW;
  toolkit->skinSettings.screenHeight = kH;
  auto* page = new TPDAUIEngineElementPage(toolkit);
  toolkit->ShowPage(page, nullptr);
  auto* gadget = new TGadgetVisor2D(app.get());
  page->AddChild(gadget, nullptr, nullptr);
  gadget->flex = 1;
  page->Relayout();
  TImagenIG imagen;
  if (!imagen.CreaCompatibleSiCambia(kW, -kH, 16, 0)) {
    state.SkipWithError("no buffer");
    return;
  }
  toolkit->dc.view_width = kW;
  toolkit->dc.view_height = kH;
  toolkit->dc.BeginPaint(imagen);
  toolkit->DrawPages();
  for (auto _ : state) {
    toolkit->DrawPages();
    benchmark::DoNotOptimize(imagen.GetBits());
  }
  toolkit->dc.Cerrar();
  toolkit->pages.clear();
  delete page;
  app->engine.visor = nullptr;
}

void BM_Visor_Solo(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Mapa m;
  std::string error;
  if (!m.Prepara(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  TImagenIG imagen;
  if (!imagen.CreaCompatibleSiCambia(kW, -kH, 16, 0)) {
    state.SkipWithError("no buffer");
    return;
  }
  IDC app;
  app.view_width = kW;
  app.view_height = kH;
  app.BeginPaint(imagen);
  TRectIG const todo(0, 0, kW, kH);
  m.visor.RepintateI(&app, &todo, false);
  for (auto _ : state) {
    m.visor.RepintateI(&app, &todo, false);
    benchmark::DoNotOptimize(imagen.GetBits());
  }
  app.Cerrar();
}

BENCHMARK(BM_Pagina_Con_Mapa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Visor_Solo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
