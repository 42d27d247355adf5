// Bitmap textures: 64 bitmaps of 256 x 256 uploaded and each drawn 20 times with DrawBitmap in a
// pbuffer frame on llvmpipe, beside SDL2's software renderer doing the same (SDL_UpdateTexture and
// SDL_RenderCopy on the offscreen video driver). Cases: 16 bits, 16 bits with an alpha plane, 24 bits.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/graphics/images/dib_ig.h"

namespace {

// Each round makes 64 * 20 = 1280 draws. The side serves for the bitmaps and for both targets, so
// nothing is scaled.
constexpr int kLado = 256, kBitmaps = 64, kVeces = 20;

enum Tipo { k16, k16Alfa, k24 };

// Makes the bitmaps of one case before the timing starts; the caller owns them.
std::vector<std::unique_ptr<TDibIG>> Bitmaps(Tipo t) {
  std::vector<std::unique_ptr<TDibIG>> v;
  for (int i = 0; i < kBitmaps; ++i) {
    auto d = std::make_unique<TDibIG>();
    d->Crea(kLado, -kLado, t == k24 ? 24 : 16);
    // Sets every third pixel of every third row, 86 x 86 points. The index shifts the red value,
    // so the bitmaps differ: the pixel at (0, 0) has red 0 in the first and 63 in the last.
    for (int y = 0; y < kLado; y += 3)
      for (int x = 0; x < kLado; x += 3) d->SetPixel(x, y, TColorIG((x + i) & 255, y & 255, (x ^ y) & 255), 0);
    if (t == k16Alfa) d->CreaAlphaBuffer();
    v.push_back(std::move(d));
  }
  return v;
}

// One driver shared by the three cases and kept for the process. The platform variable has to be
// set before SetDC opens the display.
IDCOpenGL* Driver() {
  static IDCOpenGL* d = [] {
    setenv("EGL_PLATFORM", "surfaceless", 1);
    auto* x = new IDCOpenGL;
    DString error;
    if (!x->SetDC(nullptr, TRectIG(0, 0, kLado, kLado), 1024, error, 3, "")) {
      std::fprintf(stderr, "texturas_bench: %s\n", error.c_str());
      std::exit(1);
    }
    x->SetDepthTest(false);
    x->SetOrtho2D(false);
    return x;
  }();
  return d;
}

void Nuestro(benchmark::State& state, Tipo t) {
  IDCOpenGL* d = Driver();
  auto bitmaps = Bitmaps(t);
  TRectIG const r(0, 0, kLado, kLado);
  for (auto _ : state) {
    d->BeginFrame();
    for (auto& b : bitmaps) {
      // The bitmaps outlive the round, so their textures are dropped here; otherwise later rounds
      // would draw without the upload that is to be timed.
      b->Deletea_Textura();
      for (int k = 0; k < kVeces; ++k) d->DrawBitmap(r, r, *b);
    }
    // Inside the loop, so that the round's drawing is finished on its own time.
    d->Finish();
  }
}

struct SDLRender {
  SDLRender() {
    // SDL picks its video driver during SDL_Init, so the variable must be set first.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_Init(SDL_INIT_VIDEO);
    ventana = SDL_CreateWindow("bench", 0, 0, kLado, kLado, SDL_WINDOW_HIDDEN);
    render = SDL_CreateRenderer(ventana, -1, SDL_RENDERER_SOFTWARE);
    // This test also catches a failed window, because no renderer can be created without one.
    if (render == nullptr) {
      std::fprintf(stderr, "texturas_bench: SDL2 software renderer: %s\n", SDL_GetError());
      std::exit(1);
    }
  }
  SDL_Window* ventana = nullptr;
  SDL_Renderer* render = nullptr;
};

// Counterpart of Nuestro with a single texture, refilled for each bitmap. The renderer is static
// and serves all three cases; the texture belongs to this call, as its format depends on the case.
void SDL2(benchmark::State& state, Tipo t) {
  static SDLRender s;
  auto bitmaps = Bitmaps(t);
  Uint32 const formato = t == k24 ? SDL_PIXELFORMAT_BGR24 : t == k16Alfa ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565;
  SDL_Texture* tex = SDL_CreateTexture(s.render, formato, SDL_TEXTUREACCESS_STREAMING, kLado, kLado);
  if (t == k16Alfa) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  // SDL has no 16-bit format with a separate alpha plane: the 32-bit pixels it would be given.
  std::vector<uint32_t> argb(static_cast<size_t>(kLado) * kLado, 0x80FF8040u);
  for (auto _ : state) {
    for (auto& b : bitmaps) {
      if (t == k16Alfa) {
        // Every upload sends the same prepared pixels, 1024 bytes a row; here the bitmaps only set
        // the number of uploads.
        SDL_UpdateTexture(tex, nullptr, argb.data(), kLado * 4);
      } else {
        // The row length comes from the bitmap itself, so any padding at the end of its lines is
        // respected.
        SDL_UpdateTexture(tex, nullptr, b->GetBits(), b->LineSizeBytes());
      }
      // Null rectangles mean the whole texture over the whole target.
      for (int k = 0; k < kVeces; ++k) SDL_RenderCopy(s.render, tex, nullptr, nullptr);
    }
    // SDL may queue copies; the flush makes the last ones run within the round that issued them.
    SDL_RenderFlush(s.render);
  }
  SDL_DestroyTexture(tex);
}

// The part of the name between BM_ and the side's suffix is the case name listed in main, so both
// have to change together.
void BM_Bitmaps16_Nuestro(benchmark::State& s) { Nuestro(s, k16); }
void BM_Bitmaps16_SDL2(benchmark::State& s) { SDL2(s, k16); }
void BM_Bitmaps16Alpha_Nuestro(benchmark::State& s) { Nuestro(s, k16Alfa); }
void BM_Bitmaps16Alpha_SDL2(benchmark::State& s) { SDL2(s, k16Alfa); }
void BM_Bitmaps24_Nuestro(benchmark::State& s) { Nuestro(s, k24); }
void BM_Bitmaps24_SDL2(benchmark::State& s) { SDL2(s, k24); }
BENCHMARK(BM_Bitmaps16_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmaps16_SDL2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmaps16Alpha_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmaps16Alpha_SDL2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmaps24_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bitmaps24_SDL2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, "SDL2", {"Bitmaps16", "Bitmaps16Alpha", "Bitmaps24"});
}
