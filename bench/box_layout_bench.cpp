// Laying out and drawing a page of nested boxes: a Vertical box holding Table, Flow, Stack, card and
// spaced boxes eight levels deep, with a VerticalScroll list of 500 rows (each a Horizontal box of three
// children) at the bottom, created from its skin text, laid out at two screen sizes and drawn on the
// 16-bit canvas. No packaged layout engine follows these rules, so the report gives one relayout and
// one draw against the toolkit's 50 ms tick instead of a ratio to a peer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "app/elements/pdaui_engine_element_box.h"
#include "app/uiengine/pdaui_engine.h"
#include "tests/support/app/windowless_engine.h"
#include "app/uiengine/pdaui_engine_xml.h"
#include "bench/informe_tiempos.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

int const kWidth = 480;
int const kHeight = 800;
double const kTickMs = 50.0;

using quorv_test::WindowlessEngine;

char const* const kColours[] = {"#C04040", "#40C040", "#4040C0", "#C0C040", "#40C0C0", "#C040C0"};

std::string Leaf(int i, char const* extra = "") {
  return std::string("<box minimumWidth=\"") + std::to_string(20 + i % 30) + "\" minimumHeight=\"" +
         std::to_string(12 + i % 9) + "\" background=\"" + kColours[i % 6] + "\" " + extra + "/>";
}

// The scrolling list of 500 rows of three children.
std::string List() {
  std::string s = R"(<box layout="VerticalScroll" flex="1" paddingInner="1" background="#FFFFFF">)";
  for (int row = 0; row < 500; ++row) {
    s += R"(<box layout="Horizontal" align="Center" paddingInner="2">)";
    s += Leaf(row) + Leaf(row + 1, "flex=\"1\"") + Leaf(row + 2);
    s += "</box>";
  }
  return s + "</box>";
}

// Level `depth`: a Vertical or Table box with the other families beside the next level.
std::string Level(int depth) {
  if (depth == 8) return List();
  bool const table = depth % 2 == 1;
  std::string s = table ? R"(<box layout="Table" layoutColumns="2" layoutRows="2" flex="1" paddingInner="1">)"
                        : R"(<box layout="Vertical" flex="1" padding="1" paddingInner="1" border="Solid 1 #000000">)";
  s += R"(<box layout="Flow" paddingInner="1">)" + Leaf(depth) + Leaf(depth + 1) + Leaf(depth + 2) + "</box>";
  s += R"(<box layout="HorizontalSpaced">)" + Leaf(depth) + Leaf(depth + 3) + "</box>";
  s += R"(<box layout="Stack">)" + Leaf(depth + 4) + Leaf(depth + 5) + "</box>";
  s += Level(depth + 1);
  s += R"(<box layout="CardVertical" layoutCardIndex="1">)" + Leaf(depth) + Leaf(depth + 1) + "</box>";
  return s + "</box>";
}

std::string const& Page() {
  static std::string const page = "<box layout=\"Vertical\" background=\"#808080\">" + Level(0) + "</box>";
  return page;
}

WindowlessEngine& Engine() {
  static WindowlessEngine engine;
  return engine;
}

void Build(TPDAUIEngineElementBox& box) {
  std::string text = Page();
  TPDAUIEngineXml node;
  node.Parse(&text[0]);
  box.Create(&Engine(), nullptr, nullptr, &node, nullptr);
}

void BM_Create(benchmark::State& state) {
  for (auto _ : state) {
    TPDAUIEngineElementBox box;
    Build(box);
    benchmark::DoNotOptimize(box.children.size());
  }
}

void BM_Relayout(benchmark::State& state) {
  TPDAUIEngineElementBox box;
  Build(box);
  bool wide = false;
  for (auto _ : state) {
    // Two sizes in turn, as a rotation would give.
    wide = !wide;
    box.SetBounds(0, 0, wide ? kHeight : kWidth, wide ? kWidth : kHeight);
    benchmark::DoNotOptimize(box.children[0]->height);
  }
}

void BM_Draw(benchmark::State& state) {
  TPDAUIEngineElementBox box;
  Build(box);
  box.SetBounds(0, 0, kWidth, kHeight);
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  TRasterizerZKV16s raster;
  raster.SetBuffer(kWidth, kHeight, 565, pixels.data());
  IDCdir dc;
  dc.rasterizer = &raster;
  for (auto _ : state) {
    box.Draw(dc, 0, 0);
    benchmark::DoNotOptimize(pixels[pixels.size() / 2]);
  }
  dc.rasterizer = nullptr;
}

}  // namespace

BENCHMARK(BM_Create)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  Engine().skinSettings.scale = 1.0f;
  benchmark::Initialize(&argc, argv);
  InformeTiempos informe;
  benchmark::RunSpecifiedBenchmarks(&informe);
  // Real times are reported in the benchmarks' unit, milliseconds.
  double const relayout = informe.Tiempo("BM_Relayout");
  double const draw = informe.Tiempo("BM_Draw");
  if (relayout > 0 && draw > 0) {
    std::printf("Relayout + draw %.2f ms, %.0f%% of the %.0f ms tick\n", relayout + draw,
                100.0 * (relayout + draw) / kTickMs, kTickMs);
  }
  benchmark::Shutdown();
  return 0;
}
