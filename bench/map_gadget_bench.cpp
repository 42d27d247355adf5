// One DrawPages of a page that hosts the map gadget over the Andorra vector map at 480 x 272 into the
// 16-bit double buffer, beside the viewer's own RepintateI alone into a buffer of the same size: the
// difference is what the page and the gadget add to a frame of the map.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/shell/gadget_visor_2d.h"
#include "bench/datums_bench.h"
#include "bench/mapa_andorra_bench.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 272;

// The map, the view centred on Andorra la Vella.
bool Prepara(MapaAndorra& m, benchmark::State& state) {
  if (!m.Prepara_O_Salta(state)) return false;
  m.Centra(kW, kH);
  return true;
}

void BM_Pagina_Con_Mapa(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  MapaAndorra m;
  if (!Prepara(m, state)) return;
  AppSobreMapa sobre(m, kW, kH);
  quorv_test::WindowlessEngine* toolkit = sobre.toolkit;
  auto* page = new TPDAUIEngineElementPage(toolkit);
  toolkit->ShowPage(page, nullptr);
  auto* gadget = new TGadgetVisor2D(&sobre.app);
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
}

void BM_Visor_Solo(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  MapaAndorra m;
  if (!Prepara(m, state)) return;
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
