#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/color_ig.h"
#include "engine/base/temps.h"
#include "engine/base/var_config.h"
#include "engine/facade/config.h"
#include "engine/geo/proyeccion.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/images/dib_ig_format.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/elevation/dem.h"
#include "engine/maps/elevation/filtro_dib_dem.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/elevation/relieve_ajustes.h"
#include "engine/maps/mapa.h"
#include "engine/maps/mapa_ajustes.h"
#include "engine/maps/raster/informe_raster.h"
#include "engine/maps/raster/visor_grandes_bitmaps.h"
#include "tests/support/lienzo.h"
#include "tests/maps/elevation/dem_fixture.h"
#include "tests/maps/mapa_fixture.h"

namespace {

using mapa_test::Texto;

constexpr int kLado = 200;
constexpr double kX = 400000.0;
constexpr double kY = 4700000.0;
constexpr uint16_t kBlanco = 0xFFFF;
constexpr double kGrado = M_PI / 180.0;

uint16_t C565(uint32_t rgb) { return TColorIG((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF).Col16bits_565(); }

uint32_t Rojo(int, int) { return 0xFF0000; }

// The map view whose interaction the test decides.
class Vista : public IDC_QuorvGPS {
 public:
  bool IsInteracting() override { return interactua; }
  bool interactua = false;
};

// A raster viewer that records the request it is handed and answers with the result state the test
// sets; state 1 produces a green picture of the target's size.
class VisorGrabador : public TVisorGrandesBitmaps {
 public:
  VisorGrabador(int w, int h) {
    width = w;
    height = -h;
    sirve_subimagenes = 1;
  }
  void Close() override {}
  bool Open(TStringNomFitx const&, DString&, int, char const*) override { return true; }
  int Get_Bits_Per_Pixel() override { return 24; }
  bool Generate_Sub_Bitmap(TRectIG& origen, TRectIG const& destino, TParamsSubTDib& params) override {
    ++llamadas;
    origen_pedido = origen;
    solo_buscar = params.solo_buscar;
    interaccion = params.estado_interaccion;
    multithread = params.multithread;
    alpha = params.valor_display;
    modo_dibujo = params.modo_dibujo;
    usar_2d = params.usar_transformacion_2d;
    escala = params.escala;
    cuadrante = params.cuadrante_vista;
    for (int i = 0; i < 10; ++i) geometria[i] = params.geometria_vista[i];
    con_matriz_3d = params.matriz_vista_3d != nullptr;
    callback = params.progreso_callback != nullptr ? *params.progreso_callback : TProgresoCallback{nullptr, nullptr};
    params.estado_resultado = resultado;
    params.calidad_media = 0.25;
    params.escala_tile = 3.5;
    if (resultado == 1) {
      int const w = destino.Width(), h = destino.Height();
      if (!params.dib->Crea(w, -h, 16)) return false;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) params.dib->SetPixel(x, y, TColorIG(0, 255, 0), 255);
    }
    return true;
  }
  int32_t Get_Online_Kind() override { return tipo_online; }
  int32_t Get_Tile_Sources() override { return fuentes; }

  int llamadas = 0;
  int resultado = 2;
  TRectIG origen_pedido{0, 0, 0, 0};
  int solo_buscar = -1, interaccion = -1, multithread = -1, alpha = -1, modo_dibujo = -1, usar_2d = -1;
  float escala = 0.0f;
  int cuadrante = -1;
  double geometria[10] = {};
  bool con_matriz_3d = false;
  TProgresoCallback callback{nullptr, nullptr};
  int32_t tipo_online = 0;
  int32_t fuentes = 0;
};

// A white 200 x 200 buffer under a north-up UTM view centred on (kX, kY) at 1 m per pixel.
class DibujoMapa : public mapa_test::MapaTest {
 protected:
  DibujoMapa() : lienzo_(kLado, kLado) {}
  void SetUp() override {
    mapa_test::MapaTest::SetUp();
    Set_Reloj_Vista(&mapa_test::Tick_Fijo);
    utm_.Create(0);
    utm_.Set_Zone(('T' << 8) | 31);
    vista_.SetProjection(utm_);
    vista_.view_width = kLado;
    vista_.view_height = kLado;
    Centra(kX, kY, 1.0f);
    vista_.rasterizer = &lienzo_.r;
    lienzo_.Fill(kBlanco);
  }
  void TearDown() override {
    Set_Reloj_Vista(nullptr);
    Pintar_Grid_Todo_DEM_Setting() = false;
    mapa_test::MapaTest::TearDown();
  }
  void Centra(double x, double y, float pixeles_por_metro) {
    vista_.SetViewFactor(pixeles_por_metro);
    vista_.PlacePointAt(vector3D(x, y, 0.0), nullptr, pixeles_por_metro, nullptr);
    vista_.UpdateView();
    vista_.ComputeVisibleArea();
  }
  // A 100 x 100 map at 1 m per pixel whose top-left corner is (x0, y0).
  void Mapa(TMapa& m, double x0, double y0, std::function<uint32_t(int, int)> const& color = Rojo,
            bool descendente = false, char const* base = "m") {
    ASSERT_TRUE(Lee_Mapa(m, base, 100, 100, x0, y0, 1.0, color, descendente));
    DString error;
    bool falta = false;
    ASSERT_TRUE(m.Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  }
  bool Pinta(TMapa& m, TParamsSubTDib* params = nullptr) {
    return m.Paint(vista_, nullptr, 0, false, nullptr, 0, params, 0, 255);
  }
  int Cuenta(uint16_t v) const { return lienzo_.Cuenta(v); }

  Lienzo lienzo_;
  TProyeccion utm_;
  Vista vista_;
};

TEST_F(DibujoMapa, DrawsTheImageWhereTheViewShowsIt) {
  TMapa m(nullptr);
  Mapa(m, kX - 50, kY + 50);
  EXPECT_FLOAT_EQ(vista_.UnitsPerPixel(), 1.0f);
  EXPECT_TRUE(vista_.AdvRenderizer_Enabled());
  ASSERT_TRUE(Pinta(m));
  uint16_t const rojo = C565(0xFF0000);
  EXPECT_EQ(lienzo_.At(100, 100), rojo);
  EXPECT_EQ(lienzo_.At(52, 52), rojo);
  EXPECT_EQ(lienzo_.At(147, 147), rojo);
  EXPECT_EQ(lienzo_.At(10, 10), kBlanco);
  EXPECT_EQ(lienzo_.At(190, 190), kBlanco);
  EXPECT_NEAR(Cuenta(rojo), 100 * 100, 250);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
  EXPECT_NE(m.Last_Paint, 0u);
}

TEST_F(DibujoMapa, ZoomLimitsAndOrientation) {
  struct Zoom {
    float max, min, escala;
    bool visible;
  };
  Zoom const zooms[] = {{10, -1, 8, true},  {10, -1, 12, false}, {-1, -1, 0.01f, true}, {-1, -1, 5000, true},
                        {-1, 2, 1, false},  {-1, 2, 3, true}};
  TMapa m(nullptr);
  m.Modifica_Visible(true);
  for (Zoom const& z : zooms) {
    m.Max_Zoom = z.max;
    m.Min_Zoom = z.min;
    EXPECT_EQ(m.Visible_At_Scale(z.escala, 0.0f), z.visible) << z.max << " " << z.min << " at " << z.escala;
  }
  m.Max_Zoom = m.Min_Zoom = -1;
  m.Orientation = static_cast<float>(90 * kGrado);
  m.Orientation_Half_Range = static_cast<float>(10 * kGrado);
  for (auto [grados, visible] : std::vector<std::pair<double, bool>>{{81, true}, {99, true}, {79, false}, {101, false},
                                                                    {90 + 360, true}, {-270, true}}) {
    EXPECT_EQ(m.Visible_At_Scale(1.0f, static_cast<float>(grados * kGrado)), visible) << grados;
  }
  m.Modifica_Visible(false);
  m.Orientation = m.Orientation_Half_Range = -1;
  EXPECT_FALSE(m.Visible_At_Scale(1.0f, 0.0f));

  // Through the view: the view's metres per pixel decide.
  TMapa d(nullptr);
  Mapa(d, kX - 50, kY + 50);
  d.Max_Zoom = 10;
  Centra(kX, kY, 1.0f / 12.0f);
  EXPECT_NEAR(vista_.UnitsPerPixel(), 12.0f, 0.01f);
  EXPECT_FALSE(Pinta(d));
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  Centra(kX, kY, 1.0f / 8.0f);
  EXPECT_TRUE(Pinta(d));
  EXPECT_LT(Cuenta(kBlanco), kLado * kLado);
}

TEST_F(DibujoMapa, TheAdvancedRendererDrawsTheImageItself) {
  TMapa m(nullptr);
  Mapa(m, kX - 50, kY + 50);
  // A bitmap of its own in place of the image: the drawing replaces it, and it is not leaked.
  m.Drawn_Image = new TDibIG;
  ASSERT_TRUE(Pinta(m));
  EXPECT_EQ(m.Drawn_Image, static_cast<TDibIG*>(m.Image));
  EXPECT_EQ(lienzo_.At(100, 100), C565(0xFF0000));
}

TEST_F(DibujoMapa, AnImageOutsideTheViewDrawsNothing) {
  TMapa m(nullptr);
  Mapa(m, kX + 500, kY + 50);
  EXPECT_FALSE(Pinta(m));
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
}

TEST_F(DibujoMapa, AlphaBlendsAndAColourKeyKeys) {
  // Left half red, right half blue.
  auto dos = [](int x, int) -> uint32_t { return x < 50 ? 0xFF0000 : 0x0000FF; };
  TMapa m(nullptr);
  Mapa(m, kX - 50, kY + 50, dos);
  m.Alpha = 128;
  ASSERT_TRUE(Pinta(m));
  TColorIG const izquierda = lienzo_.r.GetPixel(TPointIG(75, 100));
  TColorIG const derecha = lienzo_.r.GetPixel(TPointIG(125, 100));
  // Half of white and half of the colour.
  EXPECT_NEAR(izquierda.Red(), 255, 16);
  EXPECT_NEAR(izquierda.Green(), 128, 12);
  EXPECT_NEAR(izquierda.Blue(), 128, 12);
  EXPECT_NEAR(derecha.Red(), 128, 12);
  EXPECT_NEAR(derecha.Blue(), 255, 16);

  // With a colour key: the red half is not drawn, the blue half is blended.
  lienzo_.Fill(kBlanco);
  TColorIG clave(255, 0, 0);
  TParamsSubTDib params;
  params.color_transparente = &clave;
  ASSERT_TRUE(Pinta(m, &params));
  EXPECT_EQ(lienzo_.At(75, 100), kBlanco);
  TColorIG const mezcla = lienzo_.r.GetPixel(TPointIG(125, 100));
  EXPECT_NEAR(mezcla.Red(), 128, 12);
  EXPECT_NEAR(mezcla.Blue(), 255, 16);
  // The caller's record comes back, its own pointers kept.
  EXPECT_EQ(params.color_transparente, &clave);
  EXPECT_EQ(params.dib, nullptr);
  EXPECT_EQ(params.valor_display, 128);
}

TEST_F(DibujoMapa, ABottomUpImageDrawsUpright) {
  for (bool descendente : {false, true}) {
    lienzo_.Fill(kBlanco);
    TMapa m(nullptr);
    Mapa(m, kX - 50, kY + 50);
    // Top half red, bottom half blue, with the rows stored either way.
    auto* imagen = new TDibIGformat;
    ASSERT_TRUE(imagen->Crea(100, descendente ? -100 : 100, 24));
    for (int fila = 0; fila < 100; ++fila) {
      int const y = descendente ? fila : 99 - fila;
      for (int x = 0; x < 100; ++x)
        imagen->SetPixel(x, fila, y < 50 ? TColorIG(255, 0, 0) : TColorIG(0, 0, 255), 255);
    }
    delete m.Image;
    m.Image = imagen;
    m.Drawn_Image = nullptr;
    ASSERT_TRUE(Pinta(m));
    EXPECT_EQ(lienzo_.At(100, 60), C565(0xFF0000)) << descendente;
    EXPECT_EQ(lienzo_.At(100, 140), C565(0x0000FF)) << descendente;
  }
}

TEST_F(DibujoMapa, HypermapsAndReliefs) {
  TMapa h(nullptr);
  Mapa(h, kX - 50, kY + 50);
  h.Hyper_Layers = new THyperMapLayers;
  h.Hyper_Layers->sub_mapas.Insert(new TMapa(&h));
  EXPECT_FALSE(Pinta(h));
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);

  TRelieve r(nullptr);
  EXPECT_EQ(r.Tipo_Obj(), TipoObj_Relieve);
  EXPECT_EQ(r.As_Relieve(), &r);
  // A relief reads only elevation grids: its map part is given the map above through the map's own
  // reader, to see that the map drawing holds a relief back.
  DString error;
  ASSERT_TRUE(r.TMapa::LeeEx(quorv_test::Nombre(dir + "/m.map"), error, nullptr, false, nullptr)) << Texto(error);
  bool falta = false;
  ASSERT_TRUE(r.TMapa::Load_Image(1, error, &falta, 0, nullptr, nullptr)) << Texto(error);
  EXPECT_FALSE(Pinta(r));
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  Pintar_Grid_Todo_DEM_Setting() = true;
  EXPECT_TRUE(Pinta(r));
  EXPECT_LT(Cuenta(kBlanco), kLado * kLado);
}

TEST_F(DibujoMapa, AGridDrawsItsReliefWholeOnlyWhenAskedAndNotAsAMap) {
  dem_test::Carga_Catalogos();
  // 400 x 400 cells of 1 m around the view's centre, a constant 1500 m: flat, so the filter's colour
  // of the altitude alone.
  dem_test::Rejilla g = dem_test::Hace_Rejilla(400, 400, [](int, int) { return 1500; });
  g.paso = 1.0;
  g.ulx = kX - 200.0;
  g.uly = kY + 200.0;
  std::string const qdem =
      dem_test::Hace_Qdem(dem_test::Escribe_Ehdr(g, "plano"), "plano", "--projection UTM --zone 31 --cell 128x128");
  TRelieve r(nullptr);
  DString error;
  ASSERT_TRUE(r.Lee(quorv_test::Nombre(qdem), error, nullptr)) << Texto(error);
  ASSERT_NE(r.Image, nullptr);
  r.Modifica_Visible(true);
  TConfig::Global().Dems_as_Maps = true;
  TboolConfig halftone(false);
  Bind_Relief_Settings(&halftone);
  TParamsSubTDib params;
  params.multithread = 0;
  // Off, or on while loaded maps paint the reliefs: nothing.
  r.Paint_Grid(vista_, 0, &params);
  Pintar_Grid_Todo_DEM_Setting() = true;
  r.Paint_Grid(vista_, 0, &params);
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  TConfig::Global().Dems_as_Maps = false;
  r.Paint_Grid(vista_, 0, &params);
  TConfig::Global().Dems_as_Maps = true;
  Bind_Relief_Settings(nullptr);
  // The colour the grid's filter gives the sample, as the 5-6-5 buffer holds it.
  TDibIG muestras;
  ASSERT_TRUE(muestras.Crea(8, 8, 16));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) muestras.SetPixelIndex(x, y, 1500);
  TDibIG color;
  ASSERT_TRUE(r.Grid->Colour_Filter->Apply(muestras, color, nullptr, 1.0, nullptr, 1));
  EXPECT_EQ(lienzo_.At(100, 100), color.GetPixel(4, 4).Col16bits_565());
  EXPECT_EQ(lienzo_.At(30, 170), color.GetPixel(4, 4).Col16bits_565());
  // The cached viewer's part reaches the view's last row but one (the whole-image maps fill it).
  EXPECT_LE(Cuenta(kBlanco), kLado);
}

// A map whose image is a recording viewer.
class DibujoGrabado : public DibujoMapa {
 protected:
  void SetUp() override {
    DibujoMapa::SetUp();
    Mapa(m_, kX - 50, kY + 50);
    visor_ = new VisorGrabador(100, 100);
    m_.Image->Set_Visor(visor_, true);
  }
  TMapa m_{nullptr};
  VisorGrabador* visor_ = nullptr;
};

TEST_F(DibujoGrabado, TheRequestFollowsTheView) {
  m_.Alpha = 200;
  TParamsSubTDib params;
  params.multithread = 1;
  ASSERT_TRUE(Pinta(m_, &params));
  ASSERT_EQ(visor_->llamadas, 1);
  EXPECT_EQ(visor_->solo_buscar, 0);
  EXPECT_EQ(visor_->interaccion, 0);
  EXPECT_EQ(visor_->multithread, 1);
  EXPECT_EQ(visor_->alpha, 200);
  EXPECT_EQ(visor_->modo_dibujo, 0);
  EXPECT_EQ(visor_->usar_2d, 1);
  // The viewer drew into the context itself: nothing more is drawn.
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  EXPECT_FLOAT_EQ(m_.Load_Progress, 0.25f);
  EXPECT_FLOAT_EQ(m_.Load_Progress_2, 3.5f);
  EXPECT_EQ(params.estado_resultado, 2);
  EXPECT_DOUBLE_EQ(params.calidad_media, 0.25);
  // The whole image is in view.
  EXPECT_EQ(visor_->origen_pedido, TRectIG(0, 0, 100, 100));

  // While the user drags only held cells are drawn; at display scale 3 cells load synchronously.
  vista_.interactua = true;
  vista_.display_scale = 3;
  ASSERT_TRUE(Pinta(m_, &params));
  EXPECT_EQ(visor_->solo_buscar, 1);
  EXPECT_EQ(visor_->interaccion, 1);
  EXPECT_EQ(visor_->multithread, 0);

  // A view that keeps the progress leaves it alone.
  m_.Load_Progress = 0.5f;
  vista_.keep_progress = 1;
  ASSERT_TRUE(Pinta(m_, &params));
  EXPECT_FLOAT_EQ(m_.Load_Progress, 0.5f);
}

TEST_F(DibujoGrabado, AProducedSubImageIsDrawn) {
  visor_->resultado = 1;
  ASSERT_TRUE(Pinta(m_));
  uint16_t const verde = C565(0x00FF00);
  EXPECT_EQ(lienzo_.At(100, 100), verde);
  EXPECT_EQ(lienzo_.At(10, 10), kBlanco);
  EXPECT_NEAR(Cuenta(verde), 100 * 100, 250);
}

// What the progress reaches: the sink, and the change hook when the sink throws.
struct Receptor : TReceptorProgresoMapa {
  void Progress_Report(int32_t codigo, float fraccion) override {
    codigos.push_back(codigo);
    fracciones.push_back(fraccion);
    if (lanza) throw std::runtime_error("sink");
  }
  std::vector<int32_t> codigos;
  std::vector<float> fracciones;
  bool lanza = false;
};

std::vector<std::pair<int32_t, std::string>> g_informes;
void Informe(int32_t codigo, char const* texto) { g_informes.emplace_back(codigo, texto); }

TEST_F(DibujoGrabado, ProgressReachesTheSink) {
  ASSERT_TRUE(Pinta(m_));
  ASSERT_NE(visor_->callback.funcion, nullptr);
  // Without a sink nothing is stored.
  visor_->callback.funcion(visor_->callback.contexto, 0.75);
  EXPECT_FLOAT_EQ(m_.Load_Progress, 0.25f);
  Receptor r;
  m_.Progress_Sink = &r;
  visor_->callback.funcion(visor_->callback.contexto, 0.75);
  m_.Report_Progress(-1.0f);
  EXPECT_FLOAT_EQ(m_.Load_Progress, 0.75f);
  EXPECT_EQ(r.codigos, (std::vector<int32_t>{4, 4}));
  EXPECT_EQ(r.fracciones, (std::vector<float>{0.75f, -1.0f}));
  ASSERT_NE(m_.Progress_Callback, nullptr);
  EXPECT_EQ(m_.Progress_Callback_User, &m_);

  g_informes.clear();
  Set_Raster_Report_Receiver(&Informe);
  r.lanza = true;
  m_.Report_Progress(0.5f);
  Set_Raster_Report_Receiver(nullptr);
  ASSERT_EQ(g_informes.size(), 1u);
  EXPECT_EQ(g_informes[0].first, 11001);
  EXPECT_EQ(g_informes[0].second, "EvEndChart undef exception");
}

TEST_F(DibujoGrabado, ATiltedViewSendsItsGeometry) {
  struct Caso {
    double rumbo;
    int cuadrante;
  };
  for (Caso c : {Caso{0, 0}, Caso{45, 1}, Caso{300, 3}, Caso{180, 2}}) {
    vista_.tilt = 0.6f;
    vista_.SetRotation(static_cast<float>(c.rumbo * kGrado));
    vista_.mode = 1;
    Centra(kX, kY, 1.0f);
    vista_.mode = 1;
    visor_->llamadas = 0;
    Pinta(m_);
    ASSERT_EQ(visor_->llamadas, 1) << c.rumbo;
    EXPECT_EQ(visor_->modo_dibujo, 1);
    EXPECT_EQ(visor_->cuadrante, c.cuadrante) << c.rumbo;
    EXPECT_TRUE(visor_->con_matriz_3d);
    // The map's resolution over the view's: 1 pixel per metre both.
    EXPECT_NEAR(visor_->escala, m_.Pixels_Per_Metre(0) / vista_.GetScale(), 1e-4);
    // The eye's ground position in image pixels: the image's centre lies under the target.
    vector2D ojo;
    ASSERT_TRUE(m_.Coord_To_Pixel([&] {
      TPuntoCoord p;
      EXPECT_TRUE(utm_.Unproject(vector3D(vista_.eye.x, vista_.eye.y, 0.0), p, -1));
      return p;
    }(), ojo));
    EXPECT_NEAR(visor_->geometria[0], ojo.x, 0.5) << c.rumbo;
    EXPECT_NEAR(visor_->geometria[1], ojo.y, 0.5) << c.rumbo;
    for (int i = 0; i < 4; ++i) {
      TPuntoCoord p;
      ASSERT_TRUE(utm_.Unproject(vector3D(vista_.visible_quad[i].x, vista_.visible_quad[i].y, 0.0), p, -1));
      vector2D q;
      ASSERT_TRUE(m_.Coord_To_Pixel(p, q));
      EXPECT_NEAR(visor_->geometria[2 + 2 * i], q.x, 0.5) << c.rumbo << " corner " << i;
      EXPECT_NEAR(visor_->geometria[3 + 2 * i], q.y, 0.5) << c.rumbo << " corner " << i;
    }
  }
}

TEST_F(DibujoMapa, Outlines) {
  TMapa m(nullptr);
  Mapa(m, kX - 50, kY + 50);
  struct Caso {
    int32_t flags;
    TColorIG color;
  };
  Color_Marco_Mapas_Setting() = TColorIG(80, 80, 80);
  for (Caso c : {Caso{1, TColorIG(255, 0, 0)}, Caso{2, TColorIG(0, 0, 255)}, Caso{8, TColorIG(80, 80, 80)}}) {
    lienzo_.Fill(kBlanco);
    m.Pinta_Elemento(vista_, c.flags, TTemps64_UTC(), nullptr);
    uint16_t const color = c.color.Col16bits_565();
    // The border runs along the image's edges; the inside stays white.
    EXPECT_GT(Cuenta(color), 300) << c.flags;
    EXPECT_EQ(lienzo_.At(100, 100), kBlanco) << c.flags;
    EXPECT_EQ(Cuenta(color) + Cuenta(kBlanco), kLado * kLado) << c.flags;
  }
  // Bit value 4 draws the image too.
  lienzo_.Fill(kBlanco);
  m.Pinta_Elemento(vista_, 4, TTemps64_UTC(), nullptr);
  EXPECT_EQ(lienzo_.At(100, 100), C565(0xFF0000));
}

TEST_F(DibujoMapa, CoversTheView) {
  TMapa m(nullptr);
  Mapa(m, kX - 50, kY + 50);
  // The view is larger than the map.
  EXPECT_FALSE(m.Covers_View(vista_));
  // At 4 pixels per metre the 100 m map covers the 50 m the view shows.
  Centra(kX, kY, 4.0f);
  EXPECT_TRUE(m.Covers_View(vista_));
  EXPECT_EQ(Cuenta(kBlanco), kLado * kLado);
  m.Semi_Transparent = 1;
  EXPECT_FALSE(m.Covers_View(vista_));
  m.Semi_Transparent = 0;
  m.Transparent_Colour = 0xFFFFFF;
  EXPECT_FALSE(m.Covers_View(vista_));
  m.Transparent_Colour = -1;
  m.Blank = 1;
  EXPECT_FALSE(m.Covers_View(vista_));
  m.Blank = 0;
  m.Max_Zoom = 0.1f;
  EXPECT_FALSE(m.Covers_View(vista_));
}

}  // namespace
