// Labels, anti-aliased lines and anti-aliased discs on an 800 x 480 buffer, beside cairo drawing the
// same on an RGB16_565 image surface: 300 labels of 38 characters at 16 pixels with the same FreeType
// face (ours straight from the font and through the drawing context, which measures every label
// first), 2000 one-pixel anti-aliased segments, and 500 anti-aliased discs of radius 3 to 40. After the
// runs each case prints how many times faster than cairo it is (the text goal is at least 1.0).

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/lienzos_565.h"
#include "engine/graphics/font_ig.h"
#include "engine/graphics/fuente_ft.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
constexpr int kEtiquetas = 300;
constexpr int kAltoTexto = 16;

struct Escena {
  std::vector<std::string> textos;
  std::vector<std::u16string> textos16;
  std::vector<TPointIG> posiciones;
  std::vector<std::pair<TPointIG, TPointIG>> segmentos;
  std::vector<std::pair<TPointIG, int>> discos;

  Escena() {
    uint32_t s = 73;
    auto azar = [&s](int n) {
      s = s * 1664525u + 1013904223u;
      return static_cast<int>((s >> 8) % static_cast<uint32_t>(n));
    };
    static char const* const kCalles[] = {"Carrer Major", "Avinguda Meritxell", "Carretera de la Comella",
                                          "Placa del Poble", "Passeig de l'Obac"};
    for (int i = 0; i < kEtiquetas; ++i) {
      std::string t = std::string(kCalles[i % 5]) + ", " + std::to_string(100 + i) + " Andorra la Vella";
      t.resize(38, ' ');
      textos.push_back(t);
      textos16.emplace_back(t.begin(), t.end());
      posiciones.emplace_back(azar(kW - 300), azar(kH - 20));
    }
    for (int i = 0; i < 2000; ++i) {
      TPointIG const a(azar(kW), azar(kH));
      segmentos.emplace_back(a, TPointIG(a.x + azar(121) - 60, a.y + azar(121) - 60));
    }
    for (int i = 0; i < 500; ++i) discos.emplace_back(TPointIG(azar(kW), azar(kH)), 3 + azar(38));
  }
};

Escena const& LaEscena() {
  static Escena e;
  return e;
}

// Both sides start from white.
struct Nuestro : Lienzo565 {
  Nuestro() : Lienzo565(kW, kH, 0xFFFF) {}
};

struct Cairo : Cairo565 {
  Cairo() : Cairo565(kW, kH) {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
};

// The face the engine chose for Arial at the cell height, for both sides; it lives for the process.
TFontIG& Fuente() {
  static TFontIG* f = [] {
    auto* x = new TFontIG();
    x->Create("Arial", kAltoTexto, 1, false, 1.0f);
    return x;
  }();
  return *f;
}

// cairo's face over the same face file; cairo's font caches may outlive any one run, so the face and
// its FreeType library live for the process.
cairo_font_face_t* CaraCairo(TFuenteFT const& f) {
  static cairo_font_face_t* cara = [&f]() -> cairo_font_face_t* {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, f.Archivo(), f.IndiceCara(), &face) != 0) return nullptr;
    return cairo_ft_font_face_create_for_ft_face(face, 0);
  }();
  return cara;
}

void BM_Texto_Nuestro(benchmark::State& state) {
  Nuestro n;
  TFuenteFT const* f = Fuente().Fuente();
  if (f == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (int i = 0; i < kEtiquetas; ++i) {
      f->Dibuja(n.r, e.posiciones[i].x, e.posiciones[i].y, e.textos16[i].data(),
                static_cast<int>(e.textos16[i].size()), 0x0000);
    }
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_TextoContexto_Nuestro(benchmark::State& state) {
  Nuestro n;
  IDC dc;
  dc.rasterizer = &n.r;
  dc.SetTextColor(TColorIG(0, 0, 0));
  dc.SetBkMode(1);
  dc.SetFont("Arial", kAltoTexto, 0, 0, 0, 0, false, false, 1.0f);
  Escena const& e = LaEscena();
  for (auto _ : state) {
    // Every label is drawn, overlapping or not: the placed-label record is emptied before each.
    for (int i = 0; i < kEtiquetas; ++i) {
      dc.ClearLabels();
      dc.TextOut(e.posiciones[i].x, e.posiciones[i].y, e.textos[i].c_str(), 0);
    }
    benchmark::DoNotOptimize(n.px.data());
  }
}

void Texto_Cairo(benchmark::State& state) {
  Cairo c;
  TFuenteFT const* f = Fuente().Fuente();
  cairo_font_face_t* cara = f != nullptr ? CaraCairo(*f) : nullptr;
  if (cara == nullptr) {
    state.SkipWithError("no font");
    return;
  }
  cairo_set_font_face(c.cr, cara);
  cairo_set_font_size(c.cr, f->Em26_6() / 64.0);
  cairo_set_source_rgb(c.cr, 0, 0, 0);
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (int i = 0; i < kEtiquetas; ++i) {
      cairo_move_to(c.cr, e.posiciones[i].x, e.posiciones[i].y + f->Ascent());
      cairo_show_text(c.cr, e.textos[i].c_str());
    }
    c.Termina();
  }
}

void BM_Texto_Cairo(benchmark::State& state) { Texto_Cairo(state); }
void BM_TextoContexto_Cairo(benchmark::State& state) { Texto_Cairo(state); }

void BM_LineasAA_Nuestro(benchmark::State& state) {
  Nuestro n;
  n.r.SetPen(TColorIG(20, 60, 200));
  n.r.SetPenWidth(1);
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (auto const& s : e.segmentos) n.r.DrawLineAA(s.first, s.second);
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_LineasAA_Cairo(benchmark::State& state) {
  Cairo c;
  cairo_set_source_rgb(c.cr, 20 / 255.0, 60 / 255.0, 200 / 255.0);
  cairo_set_line_width(c.cr, 1);
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (auto const& s : e.segmentos) {
      cairo_move_to(c.cr, s.first.x + 0.5, s.first.y + 0.5);
      cairo_line_to(c.cr, s.second.x + 0.5, s.second.y + 0.5);
      cairo_stroke(c.cr);
    }
    c.Termina();
  }
}

void BM_CirculosAA_Nuestro(benchmark::State& state) {
  Nuestro n;
  n.r.SetBrush(TColorIG(200, 30, 30));
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (auto const& d : e.discos) n.r.FilledCircleAA(d.first, d.second);
    benchmark::DoNotOptimize(n.px.data());
  }
}

void BM_CirculosAA_Cairo(benchmark::State& state) {
  Cairo c;
  cairo_set_source_rgb(c.cr, 200 / 255.0, 30 / 255.0, 30 / 255.0);
  Escena const& e = LaEscena();
  for (auto _ : state) {
    for (auto const& d : e.discos) {
      cairo_arc(c.cr, d.first.x, d.first.y, d.second, 0, 2 * M_PI);
      cairo_fill(c.cr);
    }
    c.Termina();
  }
}

BENCHMARK(BM_Texto_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Texto_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextoContexto_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextoContexto_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasAA_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineasAA_Cairo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CirculosAA_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CirculosAA_Cairo)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, "Cairo", {"Texto", "TextoContexto", "LineasAA", "CirculosAA"});
}
