#include "engine/tracks/frame_graficas_inferior.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc.h"
#include "engine/graphics/imagen_ig.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/graph_plot.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "tests/geo/entorno_geo.h"
#include "tests/graphics/recording_driver.h"
#include "tests/support/test_env.h"
#include "tests/support/track_andorra.h"

#include <png.h>

namespace {

using geo_test::Punto;

constexpr double kT0 = 1714558830.0;
double g_ahora = kT0;
uint32_t g_tick = 1000;
double Reloj() { return g_ahora; }
uint32_t Tick() { return g_tick; }
uint16_t const kRojo = TColorIG(255, 0, 0).Col16bits_565();

// n points going north about 100 m apart, one a second, altitudes rising and falling.
TVolGPS* Track(int n, double t0 = kT0) {
  auto* t = new TVolGPS();
  t->zona_propia = true;
  t->zona_horaria = 0.0;
  for (int k = 0; k < n; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    p.posicion = Punto(2.0, 41.0 + k * 0.0009);
    p.posicion.altitud = static_cast<float>(1000 + 300 * std::sin(k / 10.0));
    p.tiempo = t0 + k;
  }
  t->recalcular = true;
  t->Recalculate(true);
  return t;
}

TRuta* Ruta(int n) {
  auto* r = new TRuta(nullptr);
  for (int k = 0; k < n; ++k) {
    auto* b = new TBaliza(r);
    b->posicion = Punto(2.0, 41.0 + k * 0.01);
    b->posicion.altitud = 500.0f + 10 * k;
    r->Insert_Waypoint(b, -1, false);
  }
  return r;
}

// The protected members reached by the tests.
template <class Base>
struct Expuesto : Base {
  using Base::Calcula_Zooms_Vista;
  using Base::Pinta_Grafica_Bitmap;
};
using FrameTrack = Expuesto<TFrameGraficasInferior_Track>;
using FrameRuta = Expuesto<TFrameGraficasInferior_Ruta>;

class Frame : public geo_test::ConDatums {
 protected:
  void SetUp() override {
    ConDatums::SetUp();
    g_ahora = kT0;
    g_tick = 1000;
    Set_Reloj(&Reloj);
    Set_Reloj_Vista(&Tick);
    TConfig::Global().Graficas_Gradient = 0;
    TConfig::Global().ParamX_Graficas = 1;
    TConfig::Global().Vision_Nocturna = 0;
    ASSERT_TRUE(pantalla_.Crea(kAncho, kAlto));
  }
  void TearDown() override {
    Set_Reloj(nullptr);
    Set_Reloj_Vista(nullptr);
    Bind_Campos_Settings(nullptr);
    TConfig::Global().Graficas_Gradient = 1;
    TConfig::Global().ParamX_Graficas = -1;
    TConfig::Global().Vision_Nocturna = 0;
    ConDatums::TearDown();
  }
  TDatosMovilMovingMap* Movil(float distancia) {
    auto* m = doc_.flota.Anyade_Movil(new TDatosMovilMovingMap(&doc_.flota));
    // The object the frame follows, beside the own receiver's.
    doc_.flota.Select_Mobile(m);
    m->distancia_ruta = distancia;
    return m;
  }
  // Repaints the frame at the rectangle onto the screen bitmap, filled black first.
  void Repinta(TFrameGraficasInferior& f, TRectIG const& r) {
    dc_.BeginPaint(pantalla_);
    dc_.SetPen(TColorIG(0, 0, 0), 1, 0);
    dc_.SetBrush(TColorIG(0, 0, 0), 0);
    dc_.Rectangle(TRectIG(0, 0, kAncho, kAlto));
    f.Repinta(dc_, r, 0);
    dc_.EndPaint();
  }
  int Cuenta(uint16_t c, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += pantalla_.GetPixel(x, y).Col16bits_565() == c;
    return n;
  }
  static constexpr int kAncho = 400;
  static constexpr int kAlto = 120;
  TDatos_QuorvGPS doc_;
  TDibIGrasterizable pantalla_;
  IDC dc_;
};

TEST_F(Frame, ZoomInAndOutAndTheirQueries) {
  doc_.tracks.Add_Child(Track(50), -1);
  FrameTrack f;
  f.Init(&doc_);
  EXPECT_EQ(f.AlturaIdeal(), 60);
  EXPECT_EQ(f.estado, 1);
  EXPECT_FALSE(f.Flag_Frame());
  for (float z : {2.0f, 4.0f, 8.0f, 16.0f}) {
    EXPECT_TRUE(f.CanZoomDins());
    EXPECT_TRUE(f.ZoomDins());
    EXPECT_EQ(f.zoom, z);
  }
  EXPECT_FALSE(f.CanZoomDins());
  EXPECT_FALSE(f.ZoomDins());
  EXPECT_EQ(f.zoom, 16.0f);
  for (float z : {8.0f, 4.0f, 2.0f, 1.0f}) {
    EXPECT_TRUE(f.CanZoomFora());
    EXPECT_TRUE(f.ZoomFora());
    EXPECT_EQ(f.zoom, z);
  }
  EXPECT_FALSE(f.CanZoomFora());
  EXPECT_FALSE(f.ZoomFora());
  EXPECT_EQ(f.zoom, 1.0f);
}

TEST_F(Frame, VisibleWindowFollowsTheMovingObject) {
  TVolGPS* t = Track(101);
  doc_.tracks.Add_Child(t, -1);
  float const largo = t->Total_Length();
  ASSERT_NEAR(largo, 10000.0f, 100.0f);
  TDatosMovilMovingMap* m = Movil(1000.0f);
  FrameTrack f;
  f.Init(&doc_);
  f.zoom = 2.0f;
  Repinta(f, TRectIG(0, 0, 200, 60));
  EXPECT_DOUBLE_EQ(f.rango_metros[0], 0.0);
  EXPECT_NEAR(f.rango_metros[1], largo / 2, 0.01);
  EXPECT_TRUE(f.tope_izq);
  EXPECT_FALSE(f.tope_der);
  EXPECT_NEAR(f.plot->eje_x.origen, 0.0f, 0.01);
  EXPECT_NEAR(f.plot->eje_x.span, largo / 2, 0.01);

  m->distancia_ruta = largo - 500.0f;
  f.Calcula_Zooms_Vista();
  EXPECT_NEAR(f.rango_metros[1], largo, 1.0);
  EXPECT_NEAR(f.rango_metros[1] - f.rango_metros[0], largo / 2, 0.01);
  EXPECT_FALSE(f.tope_izq);
  EXPECT_TRUE(f.tope_der);

  f.zoom = 1.0f;
  f.Calcula_Zooms_Vista();
  EXPECT_EQ(f.plot->rango_visible, nullptr);
  EXPECT_TRUE(f.tope_izq);
  EXPECT_TRUE(f.tope_der);
}

TEST_F(Frame, GrowingTrackIsRebuiltAtMostEveryNineSeconds) {
  TVolGPS* t = Track(20);
  doc_.tracks.Add_Child(t, -1);
  TDatosMovilMovingMap* m = Movil(100.0f);
  m->track = t;
  FrameTrack f;
  f.Init(&doc_);
  EXPECT_TRUE(f.Recalcula_Ruta_Grafica());
  std::vector<int> rebuilds;
  for (int s = 1; s <= 30; ++s) {
    g_ahora = kT0 + s;
    TPuntVol& p = t->puntos.New_Item();
    p.posicion = Punto(2.0, 41.0 + (20 + s) * 0.0009);
    p.posicion.altitud = 900.0f;
    p.tiempo = kT0 + 20 + s;
    if (f.Recalcula_Ruta_Grafica()) rebuilds.push_back(s);
  }
  EXPECT_EQ(rebuilds, (std::vector<int>{10, 20, 30}));
}

TEST_F(Frame, RenderPostponedWithinFiveDurationsAndAtOnceOnAHeightChange) {
  TVolGPS* t = Track(20);
  doc_.tracks.Add_Child(t, -1);
  FrameTrack f;
  f.Init(&doc_);
  Repinta(f, TRectIG(0, 0, 200, 60));
  ASSERT_EQ(f.renders, 1);
  // A render of 100 ms ended just now.
  f.tick_render = g_tick;
  f.duracion_render = 100;
  Repinta(f, TRectIG(0, 0, 200, 60));
  EXPECT_EQ(f.renders, 1);
  // A rebuild becomes due: the track grew and 10 s passed; at 300 ms it waits, at 600 ms it renders.
  for (int k = 0; k < 3; ++k) {
    TPuntVol& p = t->puntos.New_Item();
    p.posicion = Punto(2.0, 41.1 + k * 0.0009);
    p.tiempo = kT0 + 100 + k;
  }
  g_ahora = kT0 + 10;
  g_tick += 300;
  Repinta(f, TRectIG(0, 0, 200, 60));
  EXPECT_EQ(f.renders, 1);
  g_tick += 300;
  Repinta(f, TRectIG(0, 0, 200, 60));
  EXPECT_EQ(f.renders, 2);
  // A height change renders at once, however recent the last render.
  f.tick_render = g_tick;
  Repinta(f, TRectIG(0, 0, 200, 70));
  EXPECT_EQ(f.renders, 3);
  // Zero or negative sizes render nothing and keep no bitmap.
  Repinta(f, TRectIG(0, 0, 0, 60));
  EXPECT_EQ(f.bitmap, nullptr);
  Repinta(f, TRectIG(0, 60, 200, 50));
  EXPECT_EQ(f.bitmap, nullptr);
}

TEST_F(Frame, MarkerStandsAtThePlotterPosition) {
  TVolGPS* t = Track(101);
  doc_.tracks.Add_Child(t, -1);
  TDatosMovilMovingMap* m = Movil(5000.0f);
  m->historia->puntos[TDatosMovilMovingMap::kPuntosHistoria - 1].posicion.altitud = 1100.0f;
  FrameTrack f;
  f.Init(&doc_);
  TRectIG const r(10, 20, 210, 80);
  Repinta(f, r);
  ASSERT_NE(f.plot, nullptr);
  int const x = r.left + f.plot->PositionToScreenX(5000.0);
  int const y = r.top + f.plot->ValueToScreenY(1100.0);
  EXPECT_EQ(Cuenta(kRojo, x, r.top, x + 1, r.bottom), r.Height());
  // From x - 5 up to x + 5, the end pixel left out as every line's is.
  EXPECT_EQ(Cuenta(kRojo, x - 6, y, x + 7, y + 1), 10);
  EXPECT_TRUE(f.Has_Current_Position());

  // Nothing is drawn on the moving object's own recorded track.
  m->track = t;
  Repinta(f, r);
  EXPECT_EQ(Cuenta(kRojo, x, r.top, x + 1, r.bottom), 0);

  // A marker in the outer quarter whose edge is not reached renders again.
  m->track = nullptr;
  EXPECT_TRUE(f.ZoomDins());
  Repinta(f, r);
  EXPECT_FALSE(f.tope_izq);
  EXPECT_FALSE(f.tope_der);
  int const antes = f.renders;
  m->distancia_ruta = 6700.0f;
  Repinta(f, r);
  EXPECT_GT(f.renders, antes);
}

TEST_F(Frame, BackgroundsBySettings) {
  TintConfig modo(0);
  TAjustesCampos a;
  a.off_road_on_road_mode = &modo;
  Bind_Campos_Settings(&a);
  struct {
    int noche, modo;
    uint32_t color;
  } const casos[] = {{1, 1, 0x1E1E1E}, {1, 0, 0x3333}, {0, 1, 0xFFFFFF}, {0, 0, 0xFFFFFF}};
  for (auto const& c : casos) {
    TConfig::Global().Vision_Nocturna = c.noche;
    modo = c.modo;
    FrameTrack t;
    EXPECT_EQ(t.fondo.color, c.color) << c.noche << c.modo;
    FrameRuta r;
    EXPECT_EQ(r.fondo.color, 0xFFFFFFu);
  }
}

TEST_F(Frame, InactiveWithoutALine) {
  FrameTrack f;
  f.Init(&doc_);
  EXPECT_FALSE(f.Activado());
  EXPECT_FALSE(f.HayRuta());
  Repinta(f, TRectIG(0, 0, 200, 60));
  EXPECT_EQ(Cuenta(TColorIG(0, 0, 0).Col16bits_565(), 0, 0, kAncho, kAlto), kAncho * kAlto);
  // An empty track leaves the frame inactive.
  doc_.tracks.Add_Child(new TVolGPS(), -1);
  EXPECT_FALSE(f.Activado());
  Repinta(f, TRectIG(0, 0, 200, 60));
  doc_.tracks.hijos.Delete_At(0);
  FrameTrack sin_documento;
  EXPECT_FALSE(sin_documento.Activado());
  Repinta(sin_documento, TRectIG(0, 0, 200, 60));
  // A track without altitudes: shown, but the frame is not active.
  TVolGPS* plano = new TVolGPS();
  for (int k = 0; k < 3; ++k) plano->puntos.New_Item().posicion = Punto(2.0, 41.0 + k * 0.001);
  plano->recalcular = true;
  plano->Recalculate(true);
  doc_.tracks.Add_Child(plano, -1);
  EXPECT_TRUE(f.HayRuta());
  EXPECT_EQ(f.Activado(), plano->Has_Altitudes());
}

// A copy that fails shows as the light-red diagonal across the frame's rectangle. Without a moving
// object no marker is drawn, so every light-red pixel is the diagonal's.
TEST_F(Frame, FailedCopyDrawsTheLightRedDiagonal) {
  doc_.tracks.Add_Child(Track(101), -1);
  FrameTrack f;
  f.Init(&doc_);
  Repinta(f, TRectIG(10, 20, 210, 80));
  ASSERT_EQ(f.renders, 1);
  EXPECT_EQ(Cuenta(kRojo, 0, 0, kAncho, kAlto), 0);

  // A frame whose 16-bit bitmap would pass 2 GB: the bitmap is refused before anything is allocated
  // and there is nothing to copy.
  Repinta(f, TRectIG(0, 0, 60000, 40000));
  EXPECT_EQ(f.bitmap, nullptr);
  EXPECT_EQ(f.renders, 1);
  // The line rises 2 rows every 3 columns: one pixel a column down to the screen's last row.
  int en_linea = 0;
  for (int y = 0; y < kAlto; ++y)
    for (int x = 0; x < kAncho; ++x) {
      if (pantalla_.GetPixel(x, y).Col16bits_565() != kRojo) continue;
      ++en_linea;
      EXPECT_LE(std::abs(3 * y - 2 * x), 3) << x << "," << y;
    }
  EXPECT_NEAR(en_linea, kAlto * 3 / 2, 2);

  // A surface whose device refuses the bitmap: the diagonal is drawn in its place, and only then.
  for (bool const acepta : {true, false}) {
    SCOPED_TRACE(acepta);
    std::vector<std::string> log;
    IDC gl;
    auto* driver = new RecordingDriver(&log);
    driver->acepta_bitmaps = acepta;
    gl.driver = driver;
    gl.opengl_active = true;
    f.Repinta(gl, TRectIG(10, 20, 210, 80), 0);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "DrawBitmap 10,20");
    std::vector<std::string> const diagonal = {"DrawBitmap 10,20",
                                               std::string("SetColor ") + std::to_string(TColorIG(255, 0, 0).color),
                                               "SetLineWidth 1", "Line 10,20 210,80"};
    if (acepta) {
      EXPECT_EQ(log, std::vector<std::string>{"DrawBitmap 10,20"});
    } else {
      EXPECT_EQ(log, diagonal);
    }
  }
}

TEST_F(Frame, TheLineChosen) {
  TVolGPS* primero = Track(10);
  TVolGPS* del_movil = Track(12);
  TVolGPS* explicito = Track(14);
  doc_.tracks.Add_Child(primero, -1);
  doc_.tracks.Add_Child(del_movil, -1);
  doc_.tracks.Add_Child(explicito, -1);
  FrameTrack f;
  f.Init(&doc_);
  EXPECT_TRUE(f.HayRuta());
  EXPECT_EQ(f.linea, primero);
  TDatosMovilMovingMap* m = Movil(10.0f);
  m->track = del_movil;
  EXPECT_TRUE(f.Recalcula_Ruta_Grafica());
  EXPECT_EQ(f.linea, del_movil);
  f.track_explicito = explicito;
  EXPECT_TRUE(f.Recalcula_Ruta_Grafica());
  EXPECT_EQ(f.linea, explicito);
  EXPECT_FALSE(f.Recalcula_Ruta_Grafica());

  // The route frame: the followed route, or without a moving object the first route.
  TRuta* r1 = Ruta(3);
  TRuta* r2 = Ruta(4);
  doc_.rutas.Insert_Child(r1, -1);
  doc_.rutas.Insert_Child(r2, -1);
  FrameRuta fr;
  fr.Init(&doc_);
  EXPECT_FALSE(fr.HayRuta());  // a moving object that follows no route
  m->ruta = r2;
  fr.Actualiza();
  EXPECT_EQ(fr.linea, r2);
  EXPECT_EQ(fr.posicion, 10.0f);
  // No moving object at all, the own receiver's neither.
  doc_.flota.Close(false);
  EXPECT_TRUE(fr.Recalcula_Ruta_Grafica());
  EXPECT_EQ(fr.linea, r1);
  EXPECT_FALSE(fr.Recalcula_Ruta_Grafica());
  // A changed point count rebuilds.
  auto* b = new TBaliza(r1);
  b->posicion = Punto(2.1, 41.1);
  r1->Insert_Waypoint(b, -1, false);
  EXPECT_TRUE(fr.Recalcula_Ruta_Grafica());
  EXPECT_EQ(fr.num_puntos, r1->Num_Points());
  EXPECT_EQ(fr.plot->eje_x.tipo, 1);
}

TEST_F(Frame, DeletedLineIsForgotten) {
  // Without a moving object the route frame shows the first route.
  doc_.flota.Close(false);
  TVolGPS* a = Track(10);
  TVolGPS* b = Track(20);
  doc_.tracks.Add_Child(a, -1);
  FrameTrack f;
  f.Init(&doc_);
  f.track_explicito = a;
  Repinta(f, TRectIG(0, 0, 200, 60));
  ASSERT_EQ(f.linea, a);
  doc_.tracks.hijos.Delete_At(0);
  // Read through the freed line, these would fault under the address sanitizer.
  Repinta(f, TRectIG(0, 0, 200, 60));
  f.Actualiza();
  EXPECT_FALSE(f.HayRuta());
  EXPECT_FALSE(f.Activado());
  EXPECT_EQ(f.linea, nullptr);
  EXPECT_EQ(f.plot, nullptr);
  doc_.tracks.Add_Child(b, -1);
  EXPECT_TRUE(f.Activado());
  EXPECT_EQ(f.linea, b);

  TRuta* r = Ruta(3);
  doc_.rutas.Insert_Child(r, -1);
  FrameRuta fr;
  fr.Init(&doc_);
  Repinta(fr, TRectIG(0, 0, 200, 60));
  ASSERT_EQ(fr.linea, r);
  doc_.rutas.hijos.Delete_At(0);
  Repinta(fr, TRectIG(0, 0, 200, 60));
  fr.Actualiza();
  EXPECT_FALSE(fr.HayRuta());
  EXPECT_FALSE(fr.Activado());
}

// The profile of a real track (Andorra's roads, SRTM altitudes) at 320 x 60, written as a PNG in the
// test's folder for a person to look at; its pixels are checked as the other tests check them.
TEST_F(Frame, AndorraProfileAsAPicture) {
  quorv_test::OpcionesAndorra o;
  o.largo = 12000.0;
  o.paso = 10.0;
  o.velocidad = quorv_test::kVelocidadCoche;
  std::vector<quorv_test::PuntoAndorra> puntos;
  std::string error;
  ASSERT_TRUE(quorv_test::Track_Andorra(o, puntos, error)) << error;
  auto* t = new TVolGPS();
  quorv_test::Llena_Track(*t, puntos);
  doc_.tracks.Add_Child(t, -1);
  ASSERT_TRUE(t->Has_Altitudes());
  FrameTrack f;
  f.Init(&doc_);
  ASSERT_TRUE(f.Activado());
  TRectIG const r(0, 0, 320, 60);
  Repinta(f, r);
  ASSERT_NE(f.bitmap, nullptr);

  // Written as 8-bit RGB from the 5-6-5 pixels.
  std::vector<uint8_t> rgb(320 * 60 * 3);
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 320; ++x) {
      TColorIG const c = pantalla_.GetPixel(x, y);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * 320 + x) * 3];
      p[0] = static_cast<uint8_t>(c.Red());
      p[1] = static_cast<uint8_t>(c.Green());
      p[2] = static_cast<uint8_t>(c.Blue());
    }
  std::string const nombre = quorv_test::TempDir() + "/perfil_andorra.png";
  png_image img;
  std::memset(&img, 0, sizeof(img));
  img.version = PNG_IMAGE_VERSION;
  img.width = 320;
  img.height = 60;
  img.format = PNG_FORMAT_RGB;
  ASSERT_NE(png_image_write_to_file(&img, nombre.c_str(), 0, rgb.data(), 0, nullptr), 0) << img.message;
  std::printf("profile picture: %s\n", nombre.c_str());

  // Under the curve the profile colour (the gradient off), above it the background.
  TGraphPlot& g = *f.plot;
  int bajo = 0, encima = 0, vistos = 0;
  for (size_t i = 0; i < puntos.size(); i += puntos.size() / 40) {
    int const x = g.PositionToScreenX(t->Distance_At_Point(static_cast<int32_t>(i)));
    int const y = g.ValueToScreenY(t->puntos[static_cast<int32_t>(i)].posicion.altitud);
    if (x <= g.margen_izq + 1 || x >= 318 || y < 3 || g.ValueToScreenY(g.curvas[0].minimo) - y < 4) continue;
    ++vistos;
    bajo += pantalla_.GetPixel(x, y + 3).Col16bits_565() == TColorIG(0x39628C).Col16bits_565();
    encima += pantalla_.GetPixel(x, y - 3).Col16bits_565() == TColorIG(0xFFFFFF).Col16bits_565();
  }
  ASSERT_GT(vistos, 10);
  // A steep stretch may put a neighbour's line within 3 pixels; nearly all columns agree.
  EXPECT_GE(bajo, vistos - 2);
  EXPECT_GE(encima, vistos - 4);
}

}  // namespace
