// One full repaint of the map viewer into a 480 x 800 16-bit application buffer: the Andorra sample
// map (its vector data over a grey image of the country), a 2000-point track, a route and 200
// waypoints, with the phase times of the last paint as counters; beside cairo drawing the same track,
// route legs and waypoint crosses into an RGB16_565 image surface. After the runs it prints how many
// times faster than cairo the viewer's whole frame is (cairo draws no map, so this is a floor).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_ratio.h"
#include "bench/datums_bench.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/elements/balizas.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/maps/mapa.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/vectormaps/mapa_vectorial.h"
#include "engine/viewer/visor_quorv_gps_pocket.h"
#include "tests/support/mapa_ficheros.h"

namespace {

// Prepares one drawing in two forms and times a repaint of each. Fotograma::Prepara fills a
// document bound to a viewer and, from the same coordinates, an Escena already in screen pixels.
// BM_Fotograma_Nuestro repaints the viewer through Pinta and then reads the phase times, while
// BM_Fotograma_Cairo takes only the Escena and never paints the viewer. Prepara has to succeed
// before Pinta, because its last steps create the image and hand it to the application context.
// Each benchmark function builds its own Fotograma, so neither depends on the other having run.
constexpr int kW = 480;
constexpr int kH = 800;
// Centre of the view in UTM metres. At 0.2 pixels a metre the 480 x 800 view spans 2400 x 4000 m,
// so anything within 1200 m east or west and 2000 m north or south of here is visible.
constexpr double kCx = 377500.0;
constexpr double kCy = 4706500.0;
// Pixels per metre: 5 m a pixel.
constexpr float kEscala = 0.2f;

TPuntoCoord UTM(double x, double y) {
  TPuntoUTM u;
  u.x = x;
  u.y = y;
  u.zona = 31;
  u.banda = 'N';
  TPuntoCoord p;
  p.Set_UTM(u);
  return p;
}

// False on a short write as well as on a failed open. fclose stands first in the last condition so
// that the file is closed even after a short write, and its result counts because buffered bytes
// may only reach the disk there.
bool Escribe(std::string const& ruta, std::string const& bytes) {
  FILE* f = std::fopen(ruta.c_str(), "wb");
  if (f == nullptr) return false;
  bool const ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The same drawing's data in screen pixels for the peer.
struct Escena {
  std::vector<std::pair<double, double>> track;
  std::vector<std::pair<double, double>> ruta;
  std::vector<std::pair<double, double>> balizas;
};

// Must agree with the viewer's CenterOn(UTM(kCx, kCy), kEscala), or cairo would draw elsewhere.
// North is up while pixel rows grow downwards, hence the minus sign: the first track point, 1100 m
// west and 1805 m south of the centre, lands at about (20, 761).
std::pair<double, double> Pixel(double x, double y) {
  return {kW / 2.0 + (x - kCx) * kEscala, kH / 2.0 - (y - kCy) * kEscala};
}

class Fotograma {
 public:
  // Builds everything the two benchmarks share and returns false with the reason in error at the
  // first step that fails. The failing returns use the comma operator: the text is assigned and
  // the value returned is false.
  bool Prepara(std::string& error) {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a literal.
    char plantilla[] = "/tmp/viewer_paint_bench_XXXXXX";
    if (mkdtemp(plantilla) == nullptr) return (error = "no temporary folder", false);
    std::string const dir = plantilla;
    std::string const bmp = dir + "/andorra.bmp";
    std::string const map = dir + "/andorra.map";
    if (!Escribe(bmp, mapa_test::Bmp(400, 350, [](int, int) { return 0x808080u; })) ||
        !Escribe(map, mapa_test::Ozi_Utm(bmp.c_str(), 400, 350, 365000.0, 4728000.0, 100.0))) {
      return (error = "the grey image was not written", false);
    }
    documento_ = std::make_unique<TDatos_QuorvGPS_Pocket>(&visor_.elemento);
    // Viewer and document point at each other: the document is constructed with the viewer's
    // elemento, then each is given the other before any map or element is added.
    visor_.Bind_Document(documento_.get());
    documento_->visor = &visor_;
    auto* mapa = new TMapa(&documento_->maps);
    DString e;
    if (!mapa->TMapa::LeeEx(TStringNomFitx(map.c_str()), e, nullptr, false, nullptr)) return (error = e.c_str(), false);
    mapa->flags |= TElementoGPS::kFlagVisible;
    auto* vect = new TMapaVectorialFast(mapa);
    std::string const nombre = std::string(QUORV_BIN_DIR) + "/maps/Andorra.vmap";
    if (!vect->Open_Map_File(TStringNomFitx(nombre.c_str()), e, nullptr, nullptr, false)) return (error = e.c_str(), false);
    // The vector map is opened and attached before the map joins the document's list, so a failed
    // open never leaves a half-built map in that list.
    mapa->Vector_Map = vect;
    mapa->Kind = 0x1;
    if (!documento_->maps.Add_Map(mapa, 1, e, nullptr, nullptr, nullptr)) return (error = e.c_str(), false);
    // Projection and view size come before CenterOn, which places a coordinate in that view.
    visor_.idc.SetProjection(mapa->Projection);
    visor_.idc.view_width = kW;
    visor_.idc.view_height = kH;
    visor_.idc.CenterOn(UTM(kCx, kCy), kEscala);

    // A walk across the view, a route of 20 points along it and 200 waypoints on a grid.
    auto* track = new TVolGPS(&documento_->tracks);
    documento_->Add_Element(track);
    track->flags |= TElementoGPS::kFlagVisible;
    // The points run from 1100 m west to about 1099 m east and climb some 3600 m, staying inside
    // the view. The term (i * 37) % 11 runs through 0 to 10, so less 5 it shifts a point by up to
    // 5 m, one pixel, which keeps the line from being straight.
    for (int i = 0; i < 2000; ++i) {
      double const x = kCx - 1100.0 + 1.1 * i;
      double const y = kCy - 1800.0 + 1.8 * i + ((i * 37) % 11) - 5.0;
      track->puntos.New_Item().posicion = UTM(x, y);
      escena.track.push_back(Pixel(x, y));
    }
    track->Rebuild_Extent();
    auto* ruta = new TRuta(&documento_->rutas);
    documento_->Add_Element(ruta);
    ruta->flags |= TElementoGPS::kFlagVisible;
    // The route goes the other way across the view, west while climbing north, in legs of about
    // 197 m or 39 pixels.
    for (int i = 0; i < 20; ++i) {
      double const x = kCx + 1000.0 - 100.0 * i;
      double const y = kCy - 1700.0 + 170.0 * i;
      ruta->New_Waypoint()->posicion = UTM(x, y);
      escena.ruta.push_back(Pixel(x, y));
    }
    auto* fichero = new TBalizas(&documento_->balizas);
    documento_->Add_Element(fichero);
    fichero->flags |= TElementoGPS::kFlagVisible;
    // Ten columns 200 m apart and twenty rows 190 m apart, that is 40 by 38 pixels: i = 23 gives
    // column 3, row 2. The 8-pixel crosses cairo draws therefore do not touch.
    for (int i = 0; i < 200; ++i) {
      double const x = kCx - 1000.0 + 200.0 * (i % 10);
      double const y = kCy - 1900.0 + 190.0 * (i / 10);
      TBaliza* b = fichero->New_Waypoint();
      b->posicion = UTM(x, y);
      b->flags |= TElementoGPS::kFlagVisible;
      escena.balizas.push_back(Pixel(x, y));
    }
    if (!imagen_.CreaCompatibleSiCambia(kW, -kH, 16, 0)) return (error = "no buffer", false);
    app_.view_width = kW;
    app_.view_height = kH;
    app_.BeginPaint(imagen_);
    return true;
  }
  // Explicit order: the application context and the viewer are shut down while the document still
  // exists, and the document goes while visor_, whose address it was given, is still alive.
  ~Fotograma() {
    app_.Cerrar();
    visor_.Shutdown();
    documento_.reset();
  }
  void Pinta() { visor_.RepintateI(&app_, nullptr, false); }
  uint32_t Fase(int i) const { return visor_.tiempos_fase_pintado[i]; }

  Escena escena;

 private:
  TVisor_QuorvGPSPocket visor_;
  std::unique_ptr<TDatos_QuorvGPS_Pocket> documento_;
  TImagenIG imagen_;
  IDC app_;
};

void BM_Fotograma_Nuestro(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Fotograma f;
  std::string error;
  if (!f.Prepara(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // One paint before the timed loop, so that work done only on a first paint stays out of the
  // measurement.
  f.Pinta();
  for (auto _ : state) f.Pinta();
  static char const* const kFases[] = {"grids_ms", "maps_ms",  "tracks_ms", "routes_ms", "layers_ms",
                                       "favs_ms",  "wpts_ms", "ninth_ms",  "frames_ms", "rest_ms"};
  // The names are matched to the phases by index alone, so kFases has to keep the order and the
  // length of the range read here. Setting the counters after the loop makes them those of the
  // last repaint.
  for (int i = 0; i < 10; ++i) state.counters[kFases[i]] = f.Fase(i);
}

void BM_Fotograma_Cairo(benchmark::State& state) {
  if (!Datums_O_Salta(state)) return;
  Fotograma f;
  std::string error;
  if (!f.Prepara(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  // A reference into f, which must outlive the loop; the pixel lists are ready, so no projection
  // is timed on cairo's side.
  Escena const& e = f.escena;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB16_565, kW, kH);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  for (auto _ : state) {
    // The opaque fill covers the previous iteration's drawing, so every iteration starts from the
    // same picture.
    cairo_set_source_rgb(cr, 0.8, 0.8, 0.6);
    cairo_paint(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
    cairo_new_path(cr);
    for (size_t k = 0; k < e.track.size(); ++k) {
      if (k == 0) {
        cairo_move_to(cr, e.track[k].first, e.track[k].second);
      } else {
        cairo_line_to(cr, e.track[k].first, e.track[k].second);
      }
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.0, 0.0, 1.0);
    for (size_t k = 0; k < e.ruta.size(); ++k) {
      if (k == 0) {
        cairo_move_to(cr, e.ruta[k].first, e.ruta[k].second);
      } else {
        cairo_line_to(cr, e.ruta[k].first, e.ruta[k].second);
      }
    }
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 1.0, 0.0, 0.0);
    // All 200 crosses go into one path and are stroked once. Each arm needs its own move_to, or it
    // would be joined to the one before.
    for (auto const& [x, y] : e.balizas) {
      cairo_move_to(cr, x - 4, y);
      cairo_line_to(cr, x + 4, y);
      cairo_move_to(cr, x, y - 4);
      cairo_line_to(cr, x, y + 4);
    }
    cairo_stroke(cr);
    // cairo asks for a flush before the pixels are read directly; it also brings any pending
    // drawing inside the timed loop.
    cairo_surface_flush(s);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(s));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

BENCHMARK(BM_Fotograma_Nuestro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fotograma_Cairo)->Unit(benchmark::kMillisecond);

}  // namespace

// "Cairo" and "Fotograma" are both parts of the names registered above, so check these arguments
// when renaming a benchmark.
int main(int argc, char** argv) { return InformeRazon::Main(argc, argv, "Cairo", {"Fotograma"}); }
