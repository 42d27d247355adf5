// A frame of vector lines: 1000 polylines of 1000 points, already projected, drawn by the polyline
// painter into an 800 x 480 16-bit buffer through a plan-view map context (points to pixels, the
// shared screen buffers, pen set-up, the rasterizer's 1-pixel lines), beside cairo stroking the same
// lines, projected by the same affine map, on an RGB16_565 image surface without anti-aliasing.
// After the runs it prints how many times faster than cairo the painter is.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
constexpr int kLineas = 1000;
constexpr int kPuntos = 1000;
// Projected metres of the view's centre, shown at 1 pixel per metre.
constexpr double kCx = 500000.0;
constexpr double kCy = 20000.0;

class Vista : public IDCcoord {
 public:
  Vista() {
    view_width = kW;
    view_height = kH;
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(static_cast<uint16_t>(('N' << 8) | 31));
    SetProjection(utm);
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(1.0, 0.0, kW / 2.0 - kCx));
    m.ground.SetRow(1, vector3D(0.0, -1.0, kH / 2.0 + kCy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    m.ground.Invert(m.inverse);
    SetMatrices3(m);
  }
  float GetScale() override { return 1.0f; }
};

// Random walks of 1000 points, 1 to 4 metres a step, starting anywhere in the view; their cached
// projection is filled directly, as a view that has drawn them once holds it.
struct Lineas {
  std::vector<std::unique_ptr<TPolilineaCoords>> lineas;
  explicit Lineas(uint16_t id) {
    uint32_t s = 48;
    auto azar = [&s](int n) {
      s = s * 1664525u + 1013904223u;
      return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    };
    for (int i = 0; i < kLineas; ++i) {
      auto l = std::make_unique<TPolilineaCoords>();
      float x = static_cast<float>(kCx - kW / 2 + azar(kW));
      float y = static_cast<float>(kCy - kH / 2 + azar(kH));
      float largo = 0.0f;
      for (int k = 0; k < kPuntos; ++k) {
        l->puntos.New_Item() = TPuntoCoord();
        l->proyectados.New_Item() = vector2Df(x, y);
        float const dx = static_cast<float>(azar(7) - 3), dy = static_cast<float>(azar(7) - 3);
        x += dx;
        y += dy;
        largo += std::abs(dx) + std::abs(dy);
      }
      l->id_proyeccion = id;
      l->longitud = largo;
      l->Ensure_Style();
      l->estilo->color_linea = TColorIG((i * 37) % 256, (i * 91) % 256, (i * 13) % 256);
      lineas.push_back(std::move(l));
    }
  }
};

void BM_Polilineas_Nuestro(benchmark::State& state) {
  Vista dc;
  std::vector<uint16_t> px(static_cast<size_t>(kW) * kH);
  TRasterizerZKV16s r;
  r.SetBuffer(kW, kH, 565, px.data());
  dc.rasterizer = &r;
  Lineas const l(dc.GetProjectionId());
  for (auto _ : state) {
    for (auto const& p : l.lineas) p->Draw(dc, TPolilineaCoords::kModoNormal, 0, 0, nullptr, false);
    benchmark::DoNotOptimize(px.data());
  }
}

void BM_Polilineas_Cairo(benchmark::State& state) {
  Vista dc;
  Lineas const l(dc.GetProjectionId());
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  for (auto _ : state) {
    for (auto const& p : l.lineas) {
      TColorIG const c = p->estilo->color_linea;
      cairo_set_source_rgb(cr, (c.color & 255) / 255.0, ((c.color >> 8) & 255) / 255.0,
                           ((c.color >> 16) & 255) / 255.0);
      cairo_new_path(cr);
      for (int k = 0; k < p->proyectados.Count(); ++k) {
        double const x = p->proyectados[k].x - kCx + kW / 2.0;
        double const y = kH / 2.0 - (p->proyectados[k].y - kCy);
        if (k == 0) {
          cairo_move_to(cr, x, y);
        } else {
          cairo_line_to(cr, x, y);
        }
      }
      cairo_stroke(cr);
    }
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

BENCHMARK(BM_Polilineas_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polilineas_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Polilineas"}); }
