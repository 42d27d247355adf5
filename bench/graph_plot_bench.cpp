// The profile of a 100 000-point recorded track rendered by the plotter into an 800 x 120 16-bit
// bitmap (curve, fill, value axis and ticks), beside cairo filling and stroking the same pixel
// polyline on an RGB16_565 image surface without anti-aliasing. After the runs it prints how many
// times faster than cairo the plotter is.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/facade/config.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/tracks/graph_plot.h"
#include "engine/tracks/vol_gps.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 120;
constexpr int kPuntos = 100000;

// A walk north-east a few metres a step, one point a second, altitudes of hills and noise.
std::unique_ptr<TVolGPS> Track() {
  auto t = std::make_unique<TVolGPS>();
  t->zona_propia = true;
  t->zona_horaria = 0.0;
  uint32_t s = 48;
  for (int k = 0; k < kPuntos; ++k) {
    s = s * 1664525u + 1013904223u;
    TPuntVol& p = t->puntos.New_Item();
    TPuntoGrados g(1.5 + k * 0.00002, 42.5 + k * 0.00001, 0.0);
    p.posicion.Set_Grados(g);
    p.posicion.altitud = static_cast<float>(1500 + 600 * std::sin(k / 7000.0) + (s >> 24) % 5);
    p.tiempo = 1714558830.0 + k;
  }
  t->recalcular = true;
  t->Recalculate(true);
  return t;
}

struct Preparado {
  std::unique_ptr<TVolGPS> track;
  std::unique_ptr<TGraphPlot> plot;
  TDibIGrasterizable dib;
};

void Pinta_Nuestro(Preparado& p) {
  IDCgraficas& g = p.plot->dc;
  g.BeginPaint(p.dib);
  g.SetPen(TColorIG(0xFFFFFF), 1, 0);
  g.SetBrush(TColorIG(0xFFFFFF), 0);
  g.Rectangle(TRectIG(0, 0, kW, kH));
  g.SetFont("Arial", 11, 0, 0, 0, 400, false, false, 1.0f);
  p.plot->estilo = 3;
  p.plot->Paint(TRectIG(0, 0, kW, kH));
  g.EndPaint();
}

bool Prepara(benchmark::State& state, Preparado& p) {
  if (!Datums_O_Salta(state)) return false;
  TConfig::Global().Graficas_Gradient = 0;
  TConfig::Global().ParamX_Graficas = 1;
  p.track = Track();
  p.plot = std::make_unique<TGraphPlot>(p.track.get(), nullptr, true);
  if (!p.dib.Crea(kW, kH)) {
    state.SkipWithError("no bitmap");
    return false;
  }
  Pinta_Nuestro(p);
  int pintados = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pintados += p.dib.GetPixel(x, y).Col16bits_565() != 0xFFFF;
  // A profile that draws nothing measures nothing.
  if (pintados < 5000) {
    state.SkipWithError("the profile was not drawn");
    return false;
  }
  return true;
}

void BM_Perfil_Nuestro(benchmark::State& state) {
  Preparado p;
  if (!Prepara(state, p)) return;
  for (auto _ : state) {
    Pinta_Nuestro(p);
    benchmark::DoNotOptimize(p.dib.GetPixel(0, 0));
  }
}

void BM_Perfil_Cairo(benchmark::State& state) {
  Preparado p;
  if (!Prepara(state, p)) return;
  // The pixels the plotter put the points at, mapped as it maps them.
  TGraphPlot& g = *p.plot;
  std::vector<double> xs, ys;
  for (int32_t i = 0; i < p.track->Num_Points(); ++i) {
    xs.push_back(g.PositionToScreenX(p.track->Distance_At_Point(i)));
    ys.push_back(g.ValueToScreenY(p.track->puntos[i].posicion.altitud));
  }
  double const base = g.ValueToScreenY(g.curvas[0].minimo);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 2.0);
  for (auto _ : state) {
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, xs.front(), base);
    for (size_t k = 0; k < xs.size(); ++k) cairo_line_to(cr, xs[k], ys[k]);
    cairo_line_to(cr, xs.back(), base);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0x8C / 255.0, 0x62 / 255.0, 0x39 / 255.0);
    cairo_fill(cr);
    cairo_new_path(cr);
    for (size_t k = 0; k < xs.size(); ++k) {
      if (k == 0) {
        cairo_move_to(cr, xs[k], ys[k]);
      } else {
        cairo_line_to(cr, xs[k], ys[k]);
      }
    }
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_stroke(cr);
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

BENCHMARK(BM_Perfil_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Perfil_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Perfil"}); }
