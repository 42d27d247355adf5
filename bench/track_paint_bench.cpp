// A frame of one recorded track: 100 000 points in view, painted by the track painter into an
// 800 x 480 16-bit buffer through a plan-view map context (runs, chunks of 1000, thinning, the screen
// edge), plain, with per-point colours and with point markers, beside cairo stroking the same
// projected polyline on an RGB16_565 image surface without anti-aliasing. After the runs it prints how
// many times faster than cairo the painter is.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/base/var_config.h"
#include "engine/elements/campos.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_coord.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/tracks/vol_gps.h"

namespace {

// Pinta and Cairo each build their own Vista and Track, and the fixed seed in Track gives them the
// same points. Pinta attaches a rasterizer and the track settings, paints once to check that
// pixels appear, then times TVolGPS::Paint. Cairo turns the cached projected coordinates into
// pixels itself and times the stroke. Both check Datums_O_Salta first and leave at once when it
// returns false, and their setup stays outside the timed loops.
constexpr int kW = 800;
constexpr int kH = 480;
constexpr int kPuntos = 100000;
constexpr double kCx = 500000.0;
constexpr double kCy = 4500000.0;

class Vista : public IDCcoord {
 public:
  Vista() {
    view_width = kW;
    view_height = kH;
    TProyeccion utm;
    utm.Create(0);
    // The band letter sits in the high byte and the zone number in the low one: 'T' and 31 give
    // 0x541F. Easting 500000 is the zone's central meridian, and northing 4500000 falls inside
    // band T.
    utm.Set_Zone(static_cast<uint16_t>(('T' << 8) | 31));
    SetProjection(utm);
    TMatrices3 m;
    // Screen x is X - kCx + 400 and screen y is 240 - (Y - kCy), since northings grow upwards and
    // rows downwards: (500010, 4500100) lands on (410, 140). Cairo below repeats this formula by
    // hand, so the two must change together.
    m.ground.SetRow(0, vector3D(1.0, 0.0, kW / 2.0 - kCx));
    m.ground.SetRow(1, vector3D(0.0, -1.0, kH / 2.0 + kCy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    m.ground.Invert(m.inverse);
    row_scale_a = 0.0f;
    row_scale_b = 1.0f;
    target = vector3D(kCx, kCy, 0.0);
    eye = vector3D(kCx, kCy, 1000.0);
    mode = 0;
    SetMatrices3(m);
    ComputeVisibleArea();
  }
  float GetScale() override { return 1.0f; }
};

// A random walk inside the view, 1 to 3 metres a step, its projection cached as after a first paint.
std::unique_ptr<TVolGPS> Track(Vista& dc) {
  auto t = std::make_unique<TVolGPS>();
  t->flags |= TElementoGPS::kFlagVisible;
  t->ancho = 1;
  TProyeccion* proy = dc.GetProjection();
  uint32_t s = 48;
  auto azar = [&s](int n) {
    // Unsigned overflow wraps, which the generator relies on. The low 8 bits are dropped because
    // they repeat with short periods.
    s = s * 1664525u + 1013904223u;
    return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
  };
  double x = kCx;
  double y = kCy;
  for (int k = 0; k < kPuntos; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    proy->Unproject_XY(x, y, p.posicion, -1);
    p.posicion.altitud = static_cast<float>(k % 300);
    p.tiempo = 1714558830.0 + k;
    // Steps are whole metres and the values stay below 2^24, so the floats hold them exactly.
    p.proyectado_x = static_cast<float>(x);
    p.proyectado_y = static_cast<float>(y);
    // The unsigned product wraps and its low 24 bits are kept, so neighbouring points get
    // unrelated colours: k = 1 gives 0x3779B1.
    p.color_punto = static_cast<uint32_t>(k * 2654435761u) & 0xFFFFFFu;
    t->extension_track.Extend(p.posicion);
    x += azar(7) - 3;
    y += azar(7) - 3;
    // A walk that comes within 5 pixels of a border jumps back to the centre on that axis, so the
    // track has some long segments among the short ones.
    if (x < kCx - kW / 2 + 5 || x > kCx + kW / 2 - 5) x = kCx;
    if (y < kCy - kH / 2 + 5 || y > kCy + kH / 2 - 5) y = kCy;
  }
  t->Compute_Projected(dc.GetProjectionId());
  t->largo_paso = 2.0f;
  return t;
}

void Pinta(benchmark::State& state, int modo) {
  if (!Datums_O_Salta(state)) return;
  Vista dc;
  std::vector<uint16_t> px(static_cast<size_t>(kW) * kH);
  TRasterizerZKV16s r;
  r.SetBuffer(kW, kH, 565, px.data());
  dc.rasterizer = &r;
  std::unique_ptr<TVolGPS> t = Track(dc);
  TintConfig colorear{modo == 1 ? 6 : -1};
  TAjustesTracks a;
  a.colorear = &colorear;
  Bind_Track_Settings(&a);
  TColorVariableParams escala;
  if (modo == 1) t->escala_color = &escala;
  {
    TTrackPaintParams p;
    t->Paint(dc, p);
    size_t pintados = 0;
    for (uint16_t v : px) pintados += v != 0;
    // A frame that draws nothing measures nothing.
    if (pintados < 1000) state.SkipWithError("the track was not drawn");
  }
  for (auto _ : state) {
    TTrackPaintParams p;
    p.flags = modo == 2 ? 8 : 0;
    t->Paint(dc, p);
    benchmark::DoNotOptimize(px.data());
  }
  // The colour scale and the settings are locals destroyed before the track, so both pointers are
  // cleared while their targets still exist.
  t->escala_color = nullptr;
  Bind_Track_Settings(nullptr);
}

void BM_Track_Nuestro(benchmark::State& state) { Pinta(state, 0); }
void BM_TrackColores_Nuestro(benchmark::State& state) { Pinta(state, 1); }
void BM_TrackMarcadores_Nuestro(benchmark::State& state) { Pinta(state, 2); }

void Cairo(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Vista dc;
  std::unique_ptr<TVolGPS> t = Track(dc);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(cr, 1.0);
  for (auto _ : state) {
    // The path is rebuilt for each frame because cairo_stroke consumes it, so the time includes
    // projecting the points and building the path.
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    cairo_new_path(cr);
    for (int k = 0; k < t->puntos.Count(); ++k) {
      double const x = t->puntos[k].proyectado_x - kCx + kW / 2.0;
      double const y = kH / 2.0 - (t->puntos[k].proyectado_y - kCy);
      if (k == 0) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_stroke(cr);
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// The three baselines do the same work, one plain red line, so the coloured and marker scenes are
// also measured against a plain stroke.
void BM_Track_Cairo(benchmark::State& state) { Cairo(state); }
void BM_TrackColores_Cairo(benchmark::State& state) { Cairo(state); }
void BM_TrackMarcadores_Cairo(benchmark::State& state) { Cairo(state); }

BENCHMARK(BM_Track_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Track_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackColores_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackColores_Cairo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMarcadores_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackMarcadores_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, "Cairo", {"Track", "TrackColores", "TrackMarcadores"});
}
