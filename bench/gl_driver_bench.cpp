// One 480 x 640 frame of the vector map painter's load through the OpenGL driver on Mesa's llvmpipe
// (a pbuffer surface, read back into a 5-6-5 double buffer): about 3000 filled polygons of 4 to 40
// corners, a fifth of them concave, and 300 line strips. Beside it cairo fills and strokes the same
// shapes on an RGB16_565 image surface without anti-aliasing. After the runs the frame's ratio to cairo
// is printed.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/lienzos_565.h"
#include "engine/base/dstring.h"
#include "engine/gl3d/idc_opengl.h"
#include "engine/graphics/imagen_ig.h"

namespace {

constexpr int kW = 480;
constexpr int kH = 640;

struct Carga {
  // Packed x, y, z per corner, corners counter-clockwise on the y-down screen (the maps' clockwise).
  std::vector<std::vector<int16_t>> poligonos;
  std::vector<std::vector<float>> lineas;

  Carga() {
    uint32_t s = 2027;
    auto azar = [&s](int n) {
      s = s * 1664525u + 1013904223u;
      return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < 3000; ++i) {
      int const cx = azar(kW + 40) - 20, cy = azar(kH + 40) - 20;
      int const r = i % 50 == 0 ? 80 + azar(120) : 4 + azar(24);
      int const n = 4 + azar(37);
      // Every fifth one a star-like blob with deep notches.
      bool const concavo = i % 5 == 0;
      std::vector<int16_t> p;
      for (int k = 0; k < n; ++k) {
        double const a = -2 * M_PI * k / n;
        double const rr = r * (concavo && k % 2 == 1 ? 0.4 : 0.8 + 0.2 * azar(1000) / 1000.0);
        p.push_back(static_cast<int16_t>(cx + rr * std::cos(a)));
        p.push_back(static_cast<int16_t>(cy + rr * std::sin(a)));
        p.push_back(0);
      }
      poligonos.push_back(p);
    }
    for (int i = 0; i < 300; ++i) {
      float x = static_cast<float>(azar(kW)), y = static_cast<float>(azar(kH));
      std::vector<float> p;
      for (int k = 0; k < 20; ++k) {
        p.insert(p.end(), {x, y, 0.0f});
        x += static_cast<float>(azar(41) - 20);
        y += static_cast<float>(azar(31) - 15);
      }
      lineas.push_back(p);
    }
  }
};

Carga const& LaCarga() {
  static Carga c;
  return c;
}

TColorIG Color(size_t i) { return TColorIG(static_cast<int>(i * 37 % 256), static_cast<int>(i * 91 % 256), 160); }

void BM_Marco_Nuestro(benchmark::State& state) {
  setenv("EGL_PLATFORM", "surfaceless", 1);
  IDCOpenGL d;
  DString error;
  if (!d.SetDC(nullptr, TRectIG(0, 0, kW, kH), 1024, error, 3, "")) {
    state.SkipWithError(error.c_str());
    return;
  }
  TImagenIG buffer;
  buffer.CreaCompatibleSiCambia(kW, -kH, 16, 0);
  d.SetDepthTest(false);
  d.SetOrtho2D(false);
  Carga const& c = LaCarga();
  for (auto _ : state) {
    d.BeginFrame();
    d.Clear(TColorIG(240, 236, 220));
    for (size_t i = 0; i < c.poligonos.size(); ++i) {
      d.SetColor(Color(i));
      auto const& p = c.poligonos[i];
      d.FillPolygonShort(p.data(), static_cast<int>(p.size() / 3), nullptr, 0);
    }
    d.SetColor(TColorIG(200, 40, 40));
    d.SetLineWidth(2.0f);
    for (auto const& l : c.lineas) d.DrawFloatArray(l.data(), static_cast<int>(l.size() / 3), IDCDriver::kLineStrip);
    d.Finish();
    d.CopyToRasterizer(buffer);
    benchmark::DoNotOptimize(buffer.RetornaHDC());
  }
}

void BM_Marco_Cairo(benchmark::State& state) {
  Cairo565 c565(kW, kH);
  cairo_t* cr = c565.cr;
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  Carga const& c = LaCarga();
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 240 / 255.0, 236 / 255.0, 220 / 255.0);
    cairo_paint(cr);
    for (size_t i = 0; i < c.poligonos.size(); ++i) {
      auto const& p = c.poligonos[i];
      TColorIG const col = Color(i);
      cairo_set_source_rgb(cr, col.Red() / 255.0, col.Green() / 255.0, col.Blue() / 255.0);
      cairo_new_path(cr);
      for (size_t k = 0; k < p.size(); k += 3) (k == 0 ? cairo_move_to : cairo_line_to)(cr, p[k] + 0.5, p[k + 1] + 0.5);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 200 / 255.0, 40 / 255.0, 40 / 255.0);
    cairo_set_line_width(cr, 2.0);
    for (auto const& l : c.lineas) {
      cairo_new_path(cr);
      for (size_t k = 0; k < l.size(); k += 3) (k == 0 ? cairo_move_to : cairo_line_to)(cr, l[k] + 0.5, l[k + 1] + 0.5);
      cairo_stroke(cr);
    }
    c565.Termina();
  }
}

BENCHMARK(BM_Marco_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marco_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Marco"}); }
