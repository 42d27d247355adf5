// The software rasterizer's frame work on an 800 x 480 buffer: even-odd polygon fills (map areas),
// wide polylines with round joins (roads) and dashed polylines (tracks), beside cairo drawing the same
// geometry on an RGB16_565 image surface without anti-aliasing. After the runs each case prints how
// many times faster than cairo it is (the goal is at least 1.5).

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/lienzos_565.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

// Times two canvases drawing one seeded set of shapes. LaGeometria builds the shapes at the first
// call and hands the same constant object to both sides, while a canvas belongs to one run of a
// benchmark function and is kept across its iterations, so later iterations draw over earlier
// pixels. Pens, widths and dashes are set before the timed loop. The functions pair up by case and
// side in their names, and main passes those case names and the peer's suffix to the report.
constexpr int kW = 800;
constexpr int kH = 480;

struct Geometria {
  std::vector<std::vector<TPointIG>> poligonos;
  std::vector<std::vector<TPointIG>> lineas;

  Geometria() {
    uint32_t s = 2024;
    auto azar = [&s](int n) {
      // The unsigned product wraps modulo 2^32, and the low 8 bits, whose cycles are short in such
      // a generator, are dropped. The result runs from 0 to n - 1, so n must be positive.
      s = s * 1664525u + 1013904223u;
      return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    };
    // Blobs of 8 to 40 vertices, from small blocks to areas larger than the screen.
    for (int i = 0; i < 120; ++i) {
      // Centres fall between -100 and 899 across and between -100 and 579 down, so shapes can
      // cross the buffer's edges and need clipping.
      int const cx = azar(kW + 200) - 100, cy = azar(kH + 200) - 100;
      // One blob in ten gets a radius of 300 to 599, the others 10 to 89.
      int const r = i % 10 == 0 ? 300 + azar(300) : 10 + azar(80);
      int const n = 8 + azar(33);
      std::vector<TPointIG> p;
      for (int k = 0; k < n; ++k) {
        double const a = 2 * M_PI * k / n;
        // The radius varies per vertex from 0.6 to just under 1.0 of r: with r = 100, from 60 to
        // 99.96. The angle grows steadily, so the outline goes round its centre once.
        double const rr = r * (0.6 + 0.4 * azar(1000) / 1000.0);
        p.emplace_back(static_cast<int>(cx + rr * std::cos(a)), static_cast<int>(cy + rr * std::sin(a)));
      }
      poligonos.push_back(p);
    }
    // Roads: random walks of 20 points.
    for (int i = 0; i < 60; ++i) {
      int x = azar(kW), y = azar(kH);
      std::vector<TPointIG> p;
      for (int k = 0; k < 20; ++k) {
        p.emplace_back(x, y);
        // Steps reach 40 pixels across and 30 down either way without clamping, so a road may
        // leave the buffer or repeat a point.
        x += azar(81) - 40;
        y += azar(61) - 30;
      }
      lineas.push_back(p);
    }
  }
};

Geometria const& LaGeometria() {
  static Geometria g;
  return g;
}

struct Nuestro : Lienzo565 {
  Nuestro() : Lienzo565(kW, kH, 0) {}
};

struct Cairo : Cairo565 {
  Cairo() : Cairo565(kW, kH) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  // Leaves the path in the context for the caller's fill or stroke, which consumes it. The half
  // pixel moves integer points to pixel centres, (10, 20) becoming (10.5, 20.5). p must hold at
  // least one point, since p[0] is read unchecked.
  void Camino(std::vector<TPointIG> const& p, bool cierra) {
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x + 0.5, p[0].y + 0.5);
    for (size_t k = 1; k < p.size(); ++k) cairo_line_to(cr, p[k].x + 0.5, p[k].y + 0.5);
    if (cierra) cairo_close_path(cr);
  }
};

void BM_Poligonos_Nuestro(benchmark::State& state) {
  Nuestro n;
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (size_t i = 0; i < g.poligonos.size(); ++i) {
      auto const& p = g.poligonos[i];
      // The colour is i * 997 cut to 16 bits: polygon 119 gives 118643, stored as 53107.
      n.r.FillPolygon(p.data(), static_cast<int>(p.size()), static_cast<uint16_t>(i * 997), false, 0);
    }
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_Poligonos_Cairo(benchmark::State& state) {
  Cairo c;
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (size_t i = 0; i < g.poligonos.size(); ++i) {
      c.Camino(g.poligonos[i], true);
      cairo_set_source_rgb(c.cr, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
      cairo_fill(c.cr);
    }
    c.Termina();
  }
}

void BM_LineasAnchas_Nuestro(benchmark::State& state) {
  Nuestro n;
  n.r.SetPen(TColorIG(250, 200, 40));
  n.r.SetPenWidth(9);
  n.r.SetPenStyle(0);
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (auto const& p : g.lineas) n.r.Polyline(p.data(), static_cast<int>(p.size()), nullptr);
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_LineasAnchas_Cairo(benchmark::State& state) {
  Cairo c;
  cairo_set_source_rgb(c.cr, 250 / 255.0, 200 / 255.0, 40 / 255.0);
  cairo_set_line_width(c.cr, 9);
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (auto const& p : g.lineas) {
      c.Camino(p, false);
      cairo_stroke(c.cr);
    }
    c.Termina();
  }
}

void BM_LineasDiscontinuas_Nuestro(benchmark::State& state) {
  Nuestro n;
  n.r.SetPen(TColorIG(200, 0, 200));
  n.r.SetPenWidth(4);
  n.r.SetPenStyle(1);
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (auto const& p : g.lineas) n.r.Polyline(p.data(), static_cast<int>(p.size()), nullptr);
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_LineasDiscontinuas_Cairo(benchmark::State& state) {
  Cairo c;
  cairo_set_source_rgb(c.cr, 200 / 255.0, 0, 200 / 255.0);
  cairo_set_line_width(c.cr, 4);
  // Replaces the round cap set by the constructor. cairo caps each dash, so round caps at width 4
  // would add 2 at both ends and shrink the 16 gap to 12.
  cairo_set_line_cap(c.cr, CAIRO_LINE_CAP_BUTT);
  // Style 1 at width 4 (shift 4): 16 off, 48 on.
  double const trazos[] = {48.0, 16.0};
  // cairo reads the array as on, off, so each stroke starts with 48 drawn and repeats every 64.
  cairo_set_dash(c.cr, trazos, 2, 0.0);
  Geometria const& g = LaGeometria();
  for (auto _ : state) {
    for (auto const& p : g.lineas) {
      c.Camino(p, false);
      cairo_stroke(c.cr);
    }
    c.Termina();
  }
}

BENCHMARK(BM_Poligonos_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Poligonos_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasAnchas_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasAnchas_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasDiscontinuas_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasDiscontinuas_Cairo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, "Cairo", {"Poligonos", "LineasAnchas", "LineasDiscontinuas"});
}
