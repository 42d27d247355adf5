// A waypoint file of 5000 waypoints, 2000 of them in an 800 x 480 plan view of UTM zone 31 T, each
// with a 16 x 16 symbol with transparency: the list's paint (culling, projection and symbol blits)
// beside cairo painting the same symbol images at the same pixels on an RGB16_565 surface. After the
// runs it prints how many times faster than cairo the whole paint is.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "bench/bench_ratio.h"
#include "engine/base/dstring.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/geo/datum.h"
#include "engine/graphics/images/dib_ig_y_mask.h"
#include "engine/graphics/rasterizer/rasterizer_zkv16.h"
#include "tests/elements/mapa_prueba.h"

namespace {

constexpr int kW = 800;
constexpr int kH = 480;
constexpr int kBalizas = 5000;
constexpr int kEnVista = 2000;
constexpr int kLado = 16;
constexpr int kSimbolos = 8;
constexpr double kX0 = 400000.0;
constexpr double kY0 = 4700000.0;
constexpr float kEscala = 0.05f;  // pixels per metre: the view is 16 x 9.6 km

struct Datos {
  std::vector<uint16_t> destino = std::vector<uint16_t>(static_cast<size_t>(kW) * kH);
  TRasterizerZKV16s r;
  elements_test::Mapa dc{kW, kH};
  TBalizas lista;
  TDibIGyMask simbolos[kSimbolos];
  // ARGB32 copies of the symbols for cairo, and the pixel each shown waypoint was drawn at.
  std::vector<std::vector<uint32_t>> argb;
  std::vector<cairo_surface_t*> fuentes;
  std::vector<TPointIG> pixeles;
  std::vector<int> cual;
  bool ok = false;

  Datos() {
    DString error;
    if (!Datums_Engine().Load(error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return;
    }
    r.SetBuffer(kW, kH, 565, destino.data());
    dc.rasterizer = &r;
    dc.Plano(kX0, kY0, kEscala);

    // Symbols: a disc of colour k with a clear outside.
    for (int k = 0; k < kSimbolos; ++k) {
      TDibIGyMask& s = simbolos[k];
      s.Crea(kLado, -kLado, 16, true);
      uint16_t* px = s.Dib.GetBitsMem16();
      uint8_t* alfa = s.Dib.GetAlphaBits();
      int const paso = TDibIG::ScanBytes(kLado, 16) / 2;
      std::vector<uint32_t> copia(kLado * kLado);
      for (int y = 0; y < kLado; ++y) {
        for (int x = 0; x < kLado; ++x) {
          int const dx = 2 * x - kLado + 1, dy = 2 * y - kLado + 1;
          bool const dentro = dx * dx + dy * dy <= kLado * kLado;
          uint16_t const c = static_cast<uint16_t>((k * 4 + 3) << 11 | (x * 4) << 5 | y * 2);
          px[y * paso + x] = dentro ? c : 0;
          alfa[y * s.Dib.AlphaLineSize() + x] = dentro ? 0 : 255;
          uint32_t const r8 = ((c >> 11) & 31) * 255 / 31, g8 = ((c >> 5) & 63) * 255 / 63, b8 = (c & 31) * 255 / 31;
          copia[y * kLado + x] = dentro ? (0xFF000000u | r8 << 16 | g8 << 8 | b8) : 0;
        }
      }
      argb.push_back(std::move(copia));
    }
    for (auto& a : argb) {
      fuentes.push_back(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(a.data()),
                                                            CAIRO_FORMAT_ARGB32, kLado, kLado, kLado * 4));
    }

    // 2000 waypoints spread over the view, 3000 beyond it to the east.
    lista.tipo_lista = TBalizas::kSinNombreDefecto;
    lista.Reserve_Packed(kBalizas);
    uint32_t semilla = 12345;
    auto azar = [&semilla](double maximo) {
      semilla = semilla * 1664525u + 1013904223u;
      return (semilla >> 8) * (maximo / 16777216.0);
    };
    for (int i = 0; i < kBalizas; ++i) {
      TBaliza* b = lista.New_Waypoint();
      double const ancho = kW / kEscala, alto = kH / kEscala;
      double x = kX0 - ancho / 2 + azar(ancho), y = kY0 - alto / 2 + azar(alto);
      if (i >= kEnVista) x += ancho + azar(ancho);
      b->posicion = elements_test::Utm(x, y);
      b->pantalla = TBaliza::kVerNombre | TBaliza::kVerSimbolo;
      b->nom = "wpt";
      b->bitmap_simbolo = &simbolos[i % kSimbolos];
      if (i < kEnVista) {
        TPointIG p;
        dc.CoordToPixel(b->posicion, p);
        pixeles.push_back(p);
        cual.push_back(i % kSimbolos);
      }
    }
    ok = true;
  }
  ~Datos() {
    for (cairo_surface_t* s : fuentes) cairo_surface_destroy(s);
  }
};

Datos& LosDatos() {
  static Datos d;
  return d;
}

void BM_Simbolos_Nuestro(benchmark::State& state) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("datumsb.dat is not beside the program");
    return;
  }
  for (auto _ : state) {
    d.lista.Paint_Waypoints(d.dc, false, nullptr, nullptr);
    benchmark::DoNotOptimize(d.destino.data());
  }
}

void BM_Simbolos_Cairo(benchmark::State& state) {
  Datos& d = LosDatos();
  if (!d.ok) {
    state.SkipWithError("datumsb.dat is not beside the program");
    return;
  }
  cairo_surface_t* superficie = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(d.destino.data()), CAIRO_FORMAT_RGB16_565, kW, kH, kW * 2);
  cairo_t* cr = cairo_create(superficie);
  for (auto _ : state) {
    for (size_t i = 0; i < d.pixeles.size(); ++i) {
      cairo_set_source_surface(cr, d.fuentes[d.cual[i]], d.pixeles[i].x - kLado / 2, d.pixeles[i].y - kLado / 2);
      cairo_paint(cr);
    }
    cairo_surface_flush(superficie);
    benchmark::DoNotOptimize(d.destino.data());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(superficie);
}

}  // namespace

BENCHMARK(BM_Simbolos_Nuestro)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Simbolos_Cairo)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Simbolos"}); }
