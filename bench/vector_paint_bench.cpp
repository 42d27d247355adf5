// Plan views painted by the vector map painter into an 800 x 480 buffer (cells cached, both passes):
// a small town map (up to 9 cells of areas and roads), and the real Monaco map (the test fixture
// make_vmap made from OpenStreetMap) at 2 m a pixel over its centre. Beside each, cairo filling and
// stroking the same projected polygons and polylines, with the same widths and colours (road casings
// under their centres), on an RGB16_565 surface without anti-aliasing; ours also draws the points of
// interest, road names and one-way arrows. After the runs it prints how many times faster than cairo
// the paint is (the goal is at least 1).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/bench_ratio.h"
#include "engine/base/dstring.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/geo/datum.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "engine/maps/layers/capa_polilineas.h"
#include "engine/vectormaps/dib_vect.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "tests/vectormaps/mapa_pueblo.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
constexpr double kEscala = 1.0;  // pixels per metre

// A projected shape for cairo: its pixels, colour, opacity and, for a line, its width (0 an area).
struct Trazo {
  std::vector<TPointIG> puntos;
  uint32_t color;
  double alfa;
  int ancho;
};

// A map painted into an 800 x 480 565 buffer, and the shapes it holds, projected for cairo.
struct Escena {
  std::vector<uint16_t> destino = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  TRasterizerZKV16s r;
  IDC_QuorvGPS dc;
  TMapaVectorialFast mapa{nullptr};
  std::vector<Trazo> trazos;
  bool ok = false;

  ~Escena() { dc.rasterizer = nullptr; }

  // The view north up at `escala` pixels per metre, centred on (cx, cy) of the map's projection; false
  // when it finds no visible area.
  bool Pon_Vista(double escala, double cx, double cy) {
    r.SetBuffer(kW, kH, 565, destino.data());
    dc.rasterizer = &r;
    dc.view_width = kW;
    dc.view_height = kH;
    dc.SetProjection(mapa.proyeccion);
    TMatrices3 m;
    m.ground.SetRow(0, vector3D(escala, 0.0, kW / 2.0 - escala * cx));
    m.ground.SetRow(1, vector3D(0.0, -escala, kH / 2.0 + escala * cy));
    m.ground.SetRow(2, vector3D(0.0, 0.0, 1.0));
    m.ground.Invert(m.inverse);
    dc.SetMatrices3(m);
    dc.view_factor = escala;
    return dc.ComputeVisibleArea();
  }
};

// The folder comes first among the bases, so that it goes after the map that was written into it.
struct Datos : CarpetaBench, Escena {
  Datos() {
    DString error;
    if (!Datums_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    std::string const ruta = Ruta() + "/town.vmap";
    std::string e;
    if (!pueblo::Escribe(ruta, true, e) ||
        !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) {
      std::fprintf(stderr, "%s%s\n", e.c_str(), error.c_str());
      return;
    }
    pueblo::Ajusta_Estilos(*mapa.capas);
    double const cx = pueblo::kOeste + 450 + 37, cy = pueblo::kSur + 450 - 23;
    if (!Pon_Vista(kEscala, cx, cy)) return;
    Proyecta(cx, cy);
    ok = true;
  }

  // The cells' shapes as the view places them, areas first, then roads (casings, then centres).
  void Proyecta(double cx, double cy) {
    double const u = pueblo::kCelda / 4091.0;
    std::vector<Trazo> centros;
    for (int f = 0; f < 3; ++f)
      for (int c = 0; c < 3; ++c) {
        double const ox = pueblo::kOeste + c * pueblo::kCelda, oy = pueblo::kSur + (2 - f) * pueblo::kCelda;
        // Only the cells the view reaches.
        if (ox > cx + kW / 2.0 || ox + pueblo::kCelda < cx - kW / 2.0 || oy > cy + kH / 2.0 ||
            oy + pueblo::kCelda < cy - kH / 2.0)
          continue;
        auto pon = [&](pueblo::Forma const& forma, uint32_t color, int ancho, std::vector<Trazo>& a) {
          Trazo t{{}, color, pueblo::Capa_De(forma.first).alfa, ancho};
          for (auto [gx, gy] : forma.second) {
            vector2D const p = dc.ground.Transform2D(vector2D(ox + (gx - 2) * u, oy + (gy - 2) * u));
            t.puntos.emplace_back(static_cast<int>(p.x + 0.5), static_cast<int>(p.y + 0.5));
          }
          a.push_back(t);
        };
        for (pueblo::Forma const& a : pueblo::Areas(f, c)) pon(a, pueblo::Capa_De(a.first).color, 0, trazos);
        for (pueblo::Forma const& l : pueblo::Lineas(f, c)) {
          pueblo::Capa const& k = pueblo::Capa_De(l.first);
          int ancho = static_cast<int>(k.ancho_m * kEscala);
          if (ancho % 2 == 0) --ancho;
          if (k.estilo_linea == 6) {
            pon(l, k.color, ancho, trazos);
            pon(l, 0xF0F0F0, ancho - 4, centros);
          } else {
            pon(l, k.color, ancho, centros);
          }
        }
      }
    trazos.insert(trazos.end(), centros.begin(), centros.end());
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

// False, and the benchmark skipped with the reason, when its data could not be made.
bool Listos(benchmark::State& state, bool ok, char const* sin_datos) {
  if (!ok) state.SkipWithError(sin_datos);
  return ok;
}

constexpr char const* kSinPueblo = "datumsb.dat is not beside the program, or the map was not made";
constexpr char const* kSinMonaco = "the Monaco map did not open (datumsb.dat beside the program?)";

// Our painter, each iteration one frame; the frame before the runs fills the cell cache.
void Pinta_Nuestro(benchmark::State& state, Escena& d) {
  d.mapa.Paint_Levels(d.dc, 0);
  for (auto _ : state) {
    d.mapa.Paint_Levels(d.dc, 0);
    benchmark::DoNotOptimize(d.destino.data());
  }
}

void BM_Plano_Nuestro(benchmark::State& state) {
  Datos& d = LosDatos();
  if (Listos(state, d.ok, kSinPueblo)) Pinta_Nuestro(state, d);
}

// Cairo drawing the shapes in order, each iteration one frame.
void Pinta_Cairo(benchmark::State& state, std::vector<uint16_t>& destino, std::vector<Trazo> const& trazos) {
  cairo_surface_t* superficie = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(destino.data()), CAIRO_FORMAT_RGB16_565, kW, kH, kW * 2);
  cairo_t* cr = cairo_create(superficie);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (auto _ : state) {
    for (Trazo const& t : trazos) {
      cairo_new_path(cr);
      for (TPointIG const& p : t.puntos) cairo_line_to(cr, p.x + 0.5, p.y + 0.5);
      cairo_set_source_rgba(cr, (t.color & 0xFF) / 255.0, ((t.color >> 8) & 0xFF) / 255.0,
                            ((t.color >> 16) & 0xFF) / 255.0, t.alfa);
      if (t.ancho == 0) {
        cairo_close_path(cr);
        cairo_fill(cr);
      } else {
        cairo_set_line_width(cr, t.ancho);
        cairo_stroke(cr);
      }
    }
    cairo_surface_flush(superficie);
    benchmark::DoNotOptimize(destino.data());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(superficie);
}

void BM_Plano_Cairo(benchmark::State& state) {
  Datos& d = LosDatos();
  if (Listos(state, d.ok, kSinPueblo)) Pinta_Cairo(state, d.destino, d.trazos);
}

// The Monaco map, one frame at 2 m a pixel over the middle of its frame.
struct DatosMonaco : Escena {
  static constexpr double kEscalaMonaco = 0.5;  // pixels per metre

  DatosMonaco() {
    DString error;
    std::string const ruta = std::string(QUORV_SOURCE_DIR) + "/tests/fixtures/vectormaps/monaco.vmap";
    if (!Datums_Engine().Load(error) || !mapa.Open_Map_File(TStringNomFitx(ruta.c_str()), error, nullptr, nullptr, false)) {
      std::fprintf(stderr, "monaco.vmap: %s\n", error.c_str());
      return;
    }
    TLevelVectorialFast& n = mapa.niveles[0];
    double const cx = (n.oeste + n.este) / 2, cy = (n.sur + n.norte) / 2;
    if (!Pon_Vista(kEscalaMonaco, cx, cy)) return;
    ok = Proyecta(n, cx, cy);
  }

  // The level-0 cells the view reaches, their areas first, then lines (casings, then centres), with
  // the widths and colours of the map's own styles as the painter takes them.
  bool Proyecta(TLevelVectorialFast& n, double cx, double cy) {
    std::vector<Trazo> centros;
    double const ancho_celda = (n.este - n.oeste) / n.columnas, alto_celda = (n.norte - n.sur) / n.filas;
    double const x0 = cx - kW / 2.0 / kEscalaMonaco, x1 = cx + kW / 2.0 / kEscalaMonaco;
    double const y0 = cy - kH / 2.0 / kEscalaMonaco, y1 = cy + kH / 2.0 / kEscalaMonaco;
    for (int32_t f = 0; f < n.filas; ++f)
      for (int32_t c = 0; c < n.columnas; ++c) {
        double const ox = n.oeste + c * ancho_celda, oy = n.norte - (f + 1) * alto_celda;
        if (ox > x1 || ox + ancho_celda < x0 || oy > y1 || oy + alto_celda < y0) continue;
        TDibVect d;
        if (!mapa.Read_Cell(d, n, f, c)) return false;
        for (int32_t k = 0; k < d.num_features; ++k) {
          TFeatureVect const& v = d.features[k];
          if (v.capa == nullptr || (v.Kind() != 0 && v.Kind() != 3)) continue;
          TEstiloCapa const& st = v.capa->Current_Style();
          Trazo t{{}, st.color_brocha & 0xFFFFFFu, 1.0, 0};
          for (int32_t i = 0; i < v.Point_Count(); ++i) {
            double gx, gy, fx, fy;
            d.Point(v.primer_punto + i, gx, gy);
            d.Grid_To_Frame(gx, gy, fx, fy);
            vector2D const p = dc.ground.Transform2D(vector2D(fx, fy));
            t.puntos.emplace_back(static_cast<int>(p.x + 0.5), static_cast<int>(p.y + 0.5));
          }
          if (v.Kind() == 3) {
            trazos.push_back(t);
            continue;
          }
          int minimo = st.ancho_pluma % 2 == 0 ? st.ancho_pluma - 1 : st.ancho_pluma;
          int ancho = std::max(static_cast<int>(std::lround(std::floor(st.ancho) * kEscalaMonaco)), minimo);
          bool const casing = (st.estilo_linea == 6 || st.estilo_linea == 7) && ancho >= 3;
          if (ancho % 2 == 0) --ancho;
          ancho = std::max(ancho, 1);
          t.color = (casing || st.estilo_linea < 6 ? st.color_pluma : st.color_brocha) & 0xFFFFFFu;
          t.ancho = ancho;
          if (casing) {
            trazos.push_back(t);
            t.color = st.color_brocha & 0xFFFFFFu;
            t.ancho = std::max(ancho - 2, 1);
          }
          centros.push_back(t);
        }
      }
    trazos.insert(trazos.end(), centros.begin(), centros.end());
    return !trazos.empty();
  }
};

// Kept to the process's end: the map's cells sit in the engine's cell cache, which may go first.
DatosMonaco& Monaco() {
  static DatosMonaco* d = new DatosMonaco();
  return *d;
}

void BM_Monaco_Nuestro(benchmark::State& state) {
  DatosMonaco& d = Monaco();
  if (Listos(state, d.ok, kSinMonaco)) Pinta_Nuestro(state, d);
}

void BM_Monaco_Cairo(benchmark::State& state) {
  DatosMonaco& d = Monaco();
  if (Listos(state, d.ok, kSinMonaco)) Pinta_Cairo(state, d.destino, d.trazos);
}

}  // namespace

BENCHMARK(BM_Plano_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Plano_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Monaco_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Monaco_Cairo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Plano", "Monaco"}); }
