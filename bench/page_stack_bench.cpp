// Drawing the page stack: a full-screen page with two smaller pages above it at 480 x 800 into the
// 16-bit double buffer, each lower page darkened by a black layer at alpha 127 for every page drawn
// above it, beside pixman compositing the same three layers (r5g6b5, the page fills as SRC and each
// darkening as OVER through a 127 mask) on the same sizes. After the runs it prints how many times
// faster than pixman the engine is.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <vector>

#include "app/elements/pdaui_engine_element_page.h"
#include "app/uiengine/pdaui_engine.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/support/app/windowless_engine.h"

namespace {

int const kWidth = 480;
int const kHeight = 800;

struct Layer {
  int width, height;
  uint8_t r, g, b;
};

// Bottom first: the full screen, a dialog, a small box on it.
Layer const kLayers[] = {{kWidth, kHeight, 200, 60, 60}, {400, 500, 60, 200, 60}, {240, 160, 60, 60, 200}};

void BM_Stack_Nuestro(benchmark::State& state) {
  quorv_test::WindowlessEngine engine;
  engine.skinSettings.screenWidth = kWidth;
  engine.skinSettings.screenHeight = kHeight;
  std::vector<TPDAUIEngineElementPage*> pages;
  for (Layer const& l : kLayers) {
    auto* p = new TPDAUIEngineElementPage;
    // Below 2048 a maximum size centres the page on the screen.
    if (l.width < kWidth) p->maximumWidth = l.width;
    if (l.height < kHeight) p->maximumHeight = l.height;
    p->backgrounds[TPDAUIEngineElement::kNormal].colour = TColorIG(l.r, l.g, l.b);
    engine.ShowPage(p, nullptr);
    pages.push_back(p);
  }
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  TRasterizerZKV16s raster;
  raster.SetBuffer(kWidth, kHeight, 565, pixels.data());
  engine.dc.rasterizer = &raster;
  for (auto _ : state) {
    engine.DrawPages();
    benchmark::DoNotOptimize(pixels[pixels.size() / 2]);
  }
  engine.dc.rasterizer = nullptr;
  engine.pages.clear();
  for (TPDAUIEngineElementPage* p : pages) delete p;
}

void BM_Stack_Pixman(benchmark::State& state) {
  std::vector<uint16_t> pixels(static_cast<size_t>(kWidth) * kHeight);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(pixels.data()), kWidth * 2);
  std::vector<pixman_image_t*> fills;
  for (Layer const& l : kLayers) {
    pixman_color_t const c = {static_cast<uint16_t>(l.r * 257), static_cast<uint16_t>(l.g * 257),
                              static_cast<uint16_t>(l.b * 257), 0xFFFF};
    fills.push_back(pixman_image_create_solid_fill(&c));
  }
  pixman_color_t const black = {0, 0, 0, 0xFFFF};
  pixman_color_t const half = {0, 0, 0, 127 * 257};
  pixman_image_t* shade = pixman_image_create_solid_fill(&black);
  pixman_image_t* mask = pixman_image_create_solid_fill(&half);
  for (auto _ : state) {
    for (size_t i = 0; i < fills.size(); ++i) {
      Layer const& l = kLayers[i];
      int const x = kWidth / 2 - l.width / 2;
      int const y = kHeight / 2 - l.height / 2;
      pixman_image_composite32(PIXMAN_OP_SRC, fills[i], nullptr, dst, 0, 0, 0, 0, x, y, l.width, l.height);
      if (i + 1 < fills.size())
        pixman_image_composite32(PIXMAN_OP_OVER, shade, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
    benchmark::DoNotOptimize(pixels[pixels.size() / 2]);
  }
  for (pixman_image_t* f : fills) pixman_image_unref(f);
  pixman_image_unref(shade);
  pixman_image_unref(mask);
  pixman_image_unref(dst);
}

BENCHMARK(BM_Stack_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stack_Pixman)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Pixman", {"Stack"}); }
