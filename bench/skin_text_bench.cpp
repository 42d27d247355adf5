// Skin texts: a 40-word paragraph wrapped in 200 pixels at 16 pixels, laid out and drawn by the
// bitmap font renderer into a 16-bit buffer, beside cairo showing the same words with DejaVu Sans at
// the same pixel size on an RGB16_565 image surface (its own line breaking by measured words); and
// the TrueType renderer's measuring of the text beside FreeType's own advance sum. The bitmap font is
// made from DejaVu Sans by make_qfont before the runs. After the runs each case prints how many times
// faster ours is than its peer (cairo, FreeType).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "app/uiengine/pdaui_engine_font_renderer_gdi.h"
#include "app/uiengine/pdaui_engine_font_renderer_qfont.h"
#include "bench/bench_ratio.h"
#include "engine/graphics/idc_dir.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "platform/wintypes.h"

namespace {

char const* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kAncho = 200;
constexpr int kAlto = 16;

std::string const& Parrafo() {
  static std::string const t = [] {
    static char const* const kPalabras[] = {"the", "road", "turns", "left", "after", "bridge", "over",
                                            "river", "towards", "Andorra", "la", "Vella", "centre"};
    std::string s;
    for (int i = 0; i < 40; ++i) {
      if (i > 0) s += ' ';
      s += kPalabras[i % 13];
    }
    return s;
  }();
  return t;
}

TPDAUIEngineFontRendererQFONT& Qfont() {
  static TPDAUIEngineFontRendererQFONT* f = [] {
    std::string ruta = "/tmp/skin_text_bench_DejaVu.qfont";
    std::string orden = std::string(QUORV_BIN_DIR) + "/make_qfont " + kDejaVu + " " + ruta + " 12,16,20 0:0";
    if (std::system(orden.c_str()) != 0) std::abort();
    return new TPDAUIEngineFontRendererQFONT(ruta.c_str(), "");
  }();
  return *f;
}

void BM_Paragraph_Nuestro(benchmark::State& state) {
  TPDAUIEngineFontRendererQFONT& f = Qfont();
  if (!f.Loaded()) std::abort();
  std::vector<uint16_t> px(kAncho * 240, 0xFFFF);
  TRasterizerZKV16s raster;
  raster.SetBuffer(kAncho, 240, 565, px.data());
  IDCdir dc;
  dc.rasterizer = &raster;
  TPDAUIEngineFontDesc d;
  d.name = "DejaVu";
  d.size = kAlto;
  DString texto(Parrafo().c_str());
  for (auto _ : state) {
    TRectIG r(0, 0, kAncho, 240);
    f.DrawText(dc, d, TColorIG(0, 0, 0), nullptr, texto, r, DT_WORDBREAK, -1);
    benchmark::DoNotOptimize(px.data());
  }
  dc.rasterizer = nullptr;
}
BENCHMARK(BM_Paragraph_Nuestro);

void BM_Paragraph_cairo(benchmark::State& state) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kAncho, 240);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kAlto);
  cairo_set_source_rgb(cr, 0, 0, 0);
  std::vector<std::string> palabras;
  std::string const& p = Parrafo();
  for (size_t a = 0; a < p.size();) {
    size_t b = p.find(' ', a);
    if (b == std::string::npos) b = p.size();
    palabras.push_back(p.substr(a, b - a));
    a = b + 1;
  }
  for (auto _ : state) {
    // Lines filled word by word by their measured widths, then shown.
    std::string linea;
    double y = kAlto;
    for (std::string const& w : palabras) {
      std::string prueba = linea.empty() ? w : linea + " " + w;
      cairo_text_extents_t e;
      cairo_text_extents(cr, prueba.c_str(), &e);
      if (e.x_advance > kAncho && !linea.empty()) {
        cairo_move_to(cr, 0, y);
        cairo_show_text(cr, linea.c_str());
        y += kAlto;
        linea = w;
      } else {
        linea = prueba;
      }
    }
    cairo_move_to(cr, 0, y);
    cairo_show_text(cr, linea.c_str());
    cairo_surface_flush(s);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}
BENCHMARK(BM_Paragraph_cairo);

void BM_TrueTypeMeasure_Nuestro(benchmark::State& state) {
  static TPDAUIEngineFontRendererGDI r(kDejaVu, "", "DejaVu Sans");
  TPDAUIEngineFontDesc d;
  d.name = "DejaVu Sans";
  d.size = kAlto;
  d.CreateStockFont(nullptr);
  DString texto(Parrafo().c_str());
  for (auto _ : state) benchmark::DoNotOptimize(r.MeasureText(d, texto, 0, 0));
}
BENCHMARK(BM_TrueTypeMeasure_Nuestro);

void BM_TrueTypeMeasure_FreeType(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Face cara = nullptr;
  FT_Init_FreeType(&lib);
  FT_New_Face(lib, kDejaVu, 0, &cara);
  FT_Set_Pixel_Sizes(cara, 0, kAlto);
  std::string const& p = Parrafo();
  for (auto _ : state) {
    long suma = 0;
    for (unsigned char c : p) {
      FT_Load_Char(cara, c, FT_LOAD_DEFAULT);
      suma += cara->glyph->advance.x;
    }
    benchmark::DoNotOptimize(suma);
  }
  FT_Done_Face(cara);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_TrueTypeMeasure_FreeType);

}  // namespace

int main(int argc, char** argv) {
  return InformeRazon::Main(argc, argv, {{"Paragraph", "cairo"}, {"TrueTypeMeasure", "FreeType"}});
}
