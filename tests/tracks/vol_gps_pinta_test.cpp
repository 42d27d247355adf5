#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/baliza.h"
#include "engine/elements/campos.h"
#include "engine/elements/contenedor.h"
#include "engine/facade/config.h"
#include "engine/facade/vector_comandas.h"
#include "engine/geo/proyeccion.h"
#include "engine/maps/elevation/color_variable_params.h"
#include "engine/maps/vector_hit_query.h"
#include "engine/tracks/vol_gps.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;

using namespace elements_test::plano;

constexpr double kT0 = 1714558830.0;

// A 16-bit buffer under a plan view of UTM 31 T at one pixel per metre, the centre at pixel
// (100, 100); points in metres from the centre (x right, y up).
class PintaTrack : public geo_test::ConDatums {
 protected:
  PintaTrack() : lienzo_(kLado, kLado), dc_(kLado, kLado) {}
  void SetUp() override {
    geo_test::ConDatums::SetUp();
    lienzo_.Fill(kGris);
    dc_.rasterizer = &lienzo_.r;
    dc_.Plano(kX0, kY0, 1.0f);
  }
  void TearDown() override {
    TConfig::Global().Vision_Nocturna = 0;
    geo_test::ConDatums::TearDown();
  }
  static void Agrega(TVolGPS& t, double dx, double dy, double tiempo = 0.0) {
    TPuntVol& p = t.puntos.New_Item();
    p.posicion = Utm(kX0 + dx + 0.1, kY0 + dy - 0.1);
    p.posicion.altitud = 0.0f;
    p.tiempo = tiempo;
  }
  Lienzo lienzo_;
  Mapa dc_;
};

TEST_F(PintaTrack, DragLinesFollowTheModeAndNightVision) {
  // Points at pixels (50, 100), (100, 100) and (150, 100); the cursor at (100, 150).
  TVolGPS t;
  for (double dx : {-50.0, 0.0, 50.0}) Agrega(t, dx, 0);
  struct Caso {
    int32_t i, modo;
    bool noche;
    uint16_t desde0, desde1, desde2;
    char const* por_que;
  };
  for (Caso const& c : {
           Caso{1, 1, false, kNegro, kGris, kNegro, "mode 1 in the middle: the previous and next point"},
           Caso{1, 2, false, kGris, kNegro, kNegro, "other modes: the point itself and the next"},
           Caso{0, 1, false, kNegro, kNegro, kGris, "at i = 0 the point itself"},
           Caso{2, 2, false, kGris, kGris, kNegro, "the last point has no next"},
           Caso{1, 1, true, kBlanco, kGris, kBlanco, "night vision draws white"},
           Caso{3, 1, false, kGris, kGris, kGris, "no point 3"},
       }) {
    lienzo_.Fill(kGris);
    TConfig::Global().Vision_Nocturna = c.noche ? 1 : 0;
    t.Pinta_Drag(dc_, TPointIG(100, 150), c.i, c.modo);
    EXPECT_EQ(lienzo_.At(75, 125), c.desde0) << c.por_que;
    EXPECT_EQ(lienzo_.At(100, 125), c.desde1) << c.por_que;
    EXPECT_EQ(lienzo_.At(125, 125), c.desde2) << c.por_que;
  }
  TVolGPS uno;
  Agrega(uno, 0, 0);
  lienzo_.Fill(kGris);
  uno.Pinta_Drag(dc_, TPointIG(150, 100), 0, 1);
  EXPECT_EQ(lienzo_.At(125, 100), kNegro);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaTrack, PointNamesAndTheScreenCache) {
  TVolGPS t;
  for (int k = 0; k < 3; ++k) Agrega(t, k, 0);
  t.puntos[1].tramo = new TDatosTramoTrack;
  t.puntos[1].tramo->nombre = "leg";
  t.puntos[2].tramo = new TDatosTramoTrack;
  t.puntos[2].tramo->nombre = "leg2";
  t.puntos[2].Set_Icon("a.bmp", "the picture", &t);
  EXPECT_STREQ(t.Point_Name(0).c_str(), "");
  EXPECT_STREQ(t.Point_Name(1).c_str(), "leg");
  EXPECT_STREQ(t.Point_Name(2).c_str(), t.puntos[2].adjuntos->Get_Text().c_str());
  EXPECT_STREQ(t.Point_Name(7).c_str(), "");
  for (int k = 0; k < 3; ++k) t.puntos[k].pantalla_x = 5;
  t.Reset_Screen_Cache();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(t.puntos[k].pantalla_x, TPuntVol::kSinPantalla);
}

// A track east along 300 points one metre apart, markers at points 0, 150 and 190.
class CercanoTrack : public PintaTrack {
 protected:
  void SetUp() override {
    PintaTrack::SetUp();
    for (int k = 0; k < 300; ++k) Agrega(t_, k - 150.0, 0.0, kT0 + k);
    t_.recalcular = true;
    t_.Recalculate(true);
    t_.lista_puntos->balizas.Clear(true);
    for (int i : {0, 150, 190}) {
      auto* b = new TBaliza(t_.lista_puntos);
      b->posicion = t_.puntos[i].posicion;
      b->indice_spare = i;
      t_.lista_puntos->balizas.Insert(b);
    }
    TProyeccion utm;
    utm.Create(0);
    utm.Set_Zone(('T' << 8) | 31);
    id_utm_ = utm.Stock_Id();
  }
  TVolGPS t_;
  uint16_t id_utm_ = 0;
};

TEST_F(CercanoTrack, PointsOnlyOverLongRangesSegmentsOverShortOnes) {
  TVectorHitQuery q;
  q.id_proyeccion = id_utm_;
  q.flags = TVectorHitQuery::kVertices | TVectorHitQuery::kSegmentos | TVectorHitQuery::kPuntoCercano |
            TVectorHitQuery::kDistanciaRecorrida;
  q.tolerancia_metros = 5.0f;
  // 10.6 m east of marker 0's point, 2 m north: 150 points, searched by points only.
  TPuntoCoord const pos = Utm(kX0 - 150.0 + 10.6, kY0 + 2.0);
  ASSERT_TRUE(t_.Nearest_Point(0, pos, q));
  EXPECT_EQ(q.primero, 0);
  EXPECT_EQ(q.ultimo, 150);
  EXPECT_EQ(q.segmento, -1);
  EXPECT_EQ(q.vertice, 11);
  EXPECT_NEAR(q.distancia_recorrida, t_.puntos[11].distancia - t_.puntos[0].distancia, 1e-3);
  // 40 points: the segment's foot.
  TVectorHitQuery s;
  s.id_proyeccion = id_utm_;
  s.flags = q.flags;
  s.tolerancia_metros = 5.0f;
  TPuntoCoord const pos2 = Utm(kX0 + 10.6, kY0 + 2.0);
  ASSERT_TRUE(t_.Nearest_Point(1, pos2, s));
  EXPECT_EQ(s.primero, 150);
  EXPECT_EQ(s.ultimo, 190);
  EXPECT_EQ(s.segmento, 160);
  EXPECT_EQ(s.vertice, -1);
  // Projected positions are kept as floats: at a northing of 4700 km they hold half a metre.
  EXPECT_NEAR(s.punto_cercano.Distance(Utm(kX0 + 10.6, kY0 - 0.1), 0), 0.0, 0.5);
  EXPECT_NEAR(s.distancia_recorrida, t_.puntos[160].distancia - t_.puntos[150].distancia + 0.5, 0.5);
  // The last marker runs to the last point.
  TVectorHitQuery f;
  f.id_proyeccion = id_utm_;
  f.flags = TVectorHitQuery::kVertices;
  EXPECT_TRUE(t_.Nearest_Point(2, Utm(kX0 + 149.1, kY0), f));
  EXPECT_EQ(f.ultimo, 299);
  EXPECT_FALSE(t_.Nearest_Point(3, pos, f));
  EXPECT_FALSE(t_.Nearest_Point(-1, pos, f));
}

TEST_F(CercanoTrack, HeadingAfterTheLookAheadAndMercatorForATrackNeverDrawn) {
  ASSERT_EQ(t_.id_proyeccion, 0);
  TVectorHitQuery q;
  q.flags = TVectorHitQuery::kSegmentosSinVertice | TVectorHitQuery::kVertices;
  q.tolerancia_metros = 5.0f;
  q.anticipacion = 20.0f;
  ASSERT_TRUE(t_.Nearest_Point(1, Utm(kX0 + 5.1, kY0 + 1.0), q));
  EXPECT_NE(t_.id_proyeccion, 0) << "the Mercator cache stays";
  EXPECT_NE(q.id_proyeccion, 0);
  EXPECT_EQ(q.vertice, 5);
  // Steps are 0.9996 m long on the ground (the UTM scale), so 20 m beyond point 155 the walk stops
  // at point 176, and the heading is that of the point before.
  ASSERT_LT(t_.puntos[175].distancia, t_.puntos[155].distancia + 20.0f);
  ASSERT_GE(t_.puntos[176].distancia, t_.puntos[155].distancia + 20.0f);
  EXPECT_NEAR(q.rumbo, t_.Point_Heading(175), 1e-6);
  TVolGPS vacio;
  EXPECT_FALSE(vacio.Nearest_Point(0, Utm(kX0, kY0), q));
}

std::vector<int32_t> Comandas(TVectorComandas const& m) {
  std::vector<int32_t> v;
  for (int32_t i = 0; i < m.Count(); ++i) v.push_back(m[i].comanda);
  return v;
}

TEST_F(PintaTrack, PopupMenus) {
  TVolGPS t;
  for (int k = 0; k < 3; ++k) Agrega(t, k, 0);
  struct Caso {
    int32_t flags;
    bool activo, solo_lectura, bloqueado;
    int32_t punto;
    std::vector<int32_t> esperado;
    char const* por_que;
  } const casos[] = {
      {8, false, false, false, -1, {751, 853}, "bar"},
      {64, false, false, false, -1, {751, 755, 157, 853}, "tree"},
      {64, true, false, false, -1, {751, 755, 157, 750}, "tree, active log"},
      {1, false, false, false, -1, {751, 752, 750, 762, 760, 853, 767, 761, 711}, "selected"},
      {1, true, true, false, -1, {751, 750, 761, 711}, "selected, active and read-only"},
      {0, false, false, false, -1, {751, 750, 598, 753, 599, 10, 755, 761, 10, 10, 762, 760, 10, 756, 767, 10, 786, 853},
       "plain"},
      {2, false, false, false, -1, {751, 750, 598, 786, 753, 599, 10, 755, 758, 157, 10, 10, 762, 10, 756, 10, 2202, 853},
       "list mode"},
      {0, true, true, true, -1, {751, 750, 598, 10, 755, 761, 10, 10, 760, 10, 756, 10}, "active, read-only, locked"},
  };
  for (Caso const& c : casos) {
    t.es_log_activo = c.activo;
    t.flags = (t.flags & ~(TElementoGPS::kFlagSoloLectura | 128u)) | (c.solo_lectura ? TElementoGPS::kFlagSoloLectura : 0u) |
              (c.bloqueado ? 128u : 0u);
    TVectorComandas m;
    EXPECT_TRUE(t.SetMenuPopup(m, c.flags, c.punto));
    EXPECT_EQ(Comandas(m), c.esperado) << c.por_que;
    if (c.flags != 64) { EXPECT_TRUE(m[0].defecto) << c.por_que; }
  }
  t.es_log_activo = false;
  t.flags &= ~(TElementoGPS::kFlagSoloLectura | 128u);

  // The variable-colour submenu: "no field" first, then every colourable field.
  TVectorComandas m;
  t.SetMenuPopup(m, 1, -1);
  TItemComanda const& color = m.Last();
  ASSERT_NE(color.submenu, nullptr);
  EXPECT_STREQ(color.nombre.c_str(), "Variable Color");
  TCampos campos;
  campos.Set_Campos_Disponibles_Colorv();
  ASSERT_EQ(color.submenu->Count(), campos.Numero() + 1);
  for (int32_t i = 0; i < color.submenu->Count(); ++i) EXPECT_EQ((*color.submenu)[i].comanda, 711);

  // Attachments of the point: one file is a command, two a submenu.
  t.puntos[1].Create_Attachments(&t);
  t.puntos[1].adjuntos->Add_File("/data/one.jpg", TFitxCont::kFoto, "");
  TVectorComandas uno;
  t.SetMenuPopup(uno, 0, 1);
  std::vector<int32_t> const v1 = Comandas(uno);
  ASSERT_EQ(v1[5], 150);
  EXPECT_EQ(std::string(uno[5].nombre.c_str()), std::string(TIdiomaDefGPS::Texto('E', 137).c_str()) + "one.jpg");
  EXPECT_EQ(uno[5].submenu, nullptr);
  t.puntos[1].adjuntos->Add_File("/data/two.wav", TFitxCont::kSonido, "");
  TVectorComandas dos;
  t.SetMenuPopup(dos, 0, 1);
  ASSERT_NE(dos[5].submenu, nullptr);
  EXPECT_STREQ(dos[5].nombre.c_str(), TIdiomaDefGPS::Texto('E', 137).c_str());
  ASSERT_EQ(dos[5].submenu->Count(), 2);
  EXPECT_STREQ((*dos[5].submenu)[1].nombre.c_str(), "two.wav");
  EXPECT_EQ((*dos[5].submenu)[1].comanda, 150);
  TVectorComandas sin;
  t.SetMenuPopup(sin, 0, 0);
  EXPECT_EQ(Comandas(sin)[5], 10) << "a point with no file";
}

}  // namespace

namespace {

double g_ahora = 0.0;
double Reloj_Prueba() { return g_ahora; }

// A red track east along row 100, from pixel 50 to 150, one point a metre (a pixel).
class DibujoTrack : public PintaTrack {
 protected:
  void SetUp() override {
    PintaTrack::SetUp();
    g_ahora = kT0 + 1000.0;
    Set_Reloj(&Reloj_Prueba);
    TAjustesPintaTrack a;
    a.modo_pintar_track_moving_map = &modo_;
    a.tiempo_cola_track_movingmap = &cola_;
    a.animacion_retardada = &retardo_;
    a.espesor_m_track_movingmap = &espesor_;
    a.ignore_error_points2 = &ignora_;
    Bind_Track_Paint_Settings(&a);
    t_.color = TColorIG(0x0000FF);  // red, 0x00BBGGRR
    t_.ancho = 1;
    t_.flags |= TElementoGPS::kFlagVisible;
    // Times one a second up to g_ahora.
    for (int k = 0; k <= 100; ++k) Agrega(t_, k - 50.0, 0.0, g_ahora - 1000.0 + k * 10.0);
    t_.recalcular = true;
    t_.Recalculate(true);
  }
  void TearDown() override {
    Bind_Track_Paint_Settings(nullptr);
    Set_Reloj(nullptr);
    PintaTrack::TearDown();
  }
  // The red columns of row 100.
  std::pair<int, int> Rojo() { return lienzo_.Extension(100, kRojo); }
  void Pinta() {
    lienzo_.Fill(kGris);
    TTrackPaintParams p;
    p.guarda_pantalla = true;
    t_.Paint(dc_, p);
  }
  TVolGPS t_;
  TintConfig modo_{0};
  TfloatConfig cola_{7200.0f};
  TDifTempsConfig retardo_{TDifTemps(0.0)};
  TfloatConfig espesor_{2.0f};
  TboolConfig ignora_{true};
};

TEST_F(DibujoTrack, VisibilityCachesAndTrails) {
  Pinta();
  // The rasterizer leaves out the first pixel of a line.
  EXPECT_EQ(Rojo(), std::make_pair(51, 150));
  EXPECT_EQ(t_.puntos[50].pantalla_x, 100);
  EXPECT_EQ(lienzo_.At(100, 103), kGris) << "one pixel wide";

  // Hidden: nothing drawn, the cache kept.
  t_.flags &= ~TElementoGPS::kFlagVisible;
  Pinta();
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  EXPECT_EQ(t_.puntos[50].pantalla_x, 100);
  t_.flags |= TElementoGPS::kFlagVisible;

  // Off the view: the cache goes.
  dc_.Plano(kX0 + 5000.0, kY0, 1.0f);
  Pinta();
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  EXPECT_EQ(t_.puntos[50].pantalla_x, TPuntVol::kSinPantalla);
  dc_.Plano(kX0, kY0, 1.0f);

  // The active log: mode 3 draws nothing; mode 1 with 600 s only the last ten minutes (points 40 on).
  t_.es_log_activo = true;
  modo_ = 3;
  Pinta();
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  modo_ = 1;
  cola_ = 600;
  Pinta();
  EXPECT_EQ(Rojo(), std::make_pair(91, 150));
  // A delayed animation of 30 s stops three points before the end.
  modo_ = 0;
  retardo_ = TDifTemps(30.0);
  Pinta();
  EXPECT_EQ(Rojo(), std::make_pair(51, 147));
  retardo_ = TDifTemps(0.0);
  // An invisible moving object hides its log.
  TElementoGPS movil(TipoObj_Generico, nullptr);
  movil.flags &= ~TElementoGPS::kFlagVisible;
  t_.movil = &movil;
  Pinta();
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0);
  t_.movil = nullptr;
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(DibujoTrack, WidthsInPixelsAndMetres) {
  struct Caso {
    int32_t ancho;
    float metros;
    bool activo;
    int32_t flags;
    bool a2, a4;  // red at 2 and 4 pixels below the line
    char const* por_que;
  } const casos[] = {
      {1, -1.0f, false, 0, false, false, "one pixel"},
      {6, -1.0f, false, 0, true, false, "the track's width"},
      {1, 10.0f, false, 0, true, true, "ten metres at a pixel a metre"},
      {1, 1.5f, false, 0, false, false, "metres under 2 pixels do not count"},
      {1, -1.0f, true, 0, false, false, "the active log's 2 m"},
      {1, -1.0f, false, 1, false, false, "the highlight's extra pixel"},
  };
  for (Caso const& c : casos) {
    t_.ancho = c.ancho;
    t_.ancho_metros = c.metros;
    t_.es_log_activo = c.activo;
    espesor_ = c.activo ? 9.0f : 2.0f;
    lienzo_.Fill(kGris);
    TTrackPaintParams p;
    p.flags = c.flags;
    t_.Paint(dc_, p);
    EXPECT_EQ(lienzo_.At(100, 102) == kRojo, c.a2 || c.activo) << c.por_que;
    EXPECT_EQ(lienzo_.At(100, 104) == kRojo, c.a4 || c.activo) << c.por_que;
    EXPECT_EQ(lienzo_.At(100, 100), kRojo) << c.por_que;
  }
}

TEST_F(DibujoTrack, SegmentsGapsAndInvalidPoints) {
  // A boundary without segment data leaves a gap; one with segment data changes the colour.
  t_.puntos[50].flags &= ~TPuntVol::kUnido;
  Pinta();
  // The rasterizer leaves out the first pixel of a line: the second run starts at pixel 101.
  EXPECT_EQ(lienzo_.Fila(100, kRojo).substr(98, 4), "##?#");
  t_.puntos[50].flags |= TPuntVol::kUnido;
  t_.puntos[50].tramo = new TDatosTramoTrack;
  t_.puntos[50].tramo->color = 0x00FF00;  // green
  Pinta();

  EXPECT_EQ(lienzo_.Extension(100, kRojo), std::make_pair(51, 100));
  EXPECT_EQ(lienzo_.Extension(100, kVerde), std::make_pair(101, 150));
  EXPECT_EQ(lienzo_.Cuenta(kGris) + lienzo_.Cuenta(kRojo) + lienzo_.Cuenta(kVerde), kLado * kLado);
  // A segment whose extent is off the view is skipped.
  t_.puntos[50].tramo->extension = new TRectCoord;
  t_.puntos[50].tramo->extension->Extend(Utm(kX0 + 9000.0, kY0));
  t_.puntos[50].tramo->extension->Extend(Utm(kX0 + 9010.0, kY0 + 10.0));
  Pinta();
  EXPECT_EQ(lienzo_.Cuenta(kVerde), 0);
  EXPECT_GT(lienzo_.Cuenta(kRojo), 40);
  delete t_.puntos[50].tramo;
  t_.puntos[50].tramo = nullptr;

  // A point without a valid position is skipped while "Ignore_Error_Points2" is on; the points are
  // thinned to one in five pixels, so the line then ends at point 95.
  t_.puntos[100].flags &= ~TPuntVol::kPosicionValida;
  Pinta();
  EXPECT_EQ(Rojo().second, 145);
  ignora_ = false;
  Pinta();
  EXPECT_EQ(Rojo().second, 150);
}

}  // namespace

namespace {

TEST_F(DibujoTrack, PerPointColoursAndSquareMarkers) {
  TintConfig colorear{3};
  TAjustesTracks a;
  a.colorear = &colorear;
  Bind_Track_Settings(&a);
  TColorVariableParams escala;
  t_.escala_color = &escala;
  for (int k = 0; k <= 100; ++k) t_.puntos[k].color_punto = k < 50 ? 0x00FF00u : 0xFF0000u;  // green, blue
  lienzo_.Fill(kGris);
  TTrackPaintParams p;
  p.flags = 8;
  t_.Paint(dc_, p);
  EXPECT_EQ(lienzo_.Cuenta(kRojo), 0) << "the points' colours, not the track's";
  EXPECT_GT(lienzo_.Cuenta(kVerde), 0);
  EXPECT_GT(lienzo_.Cuenta(kAzul), 0);
  // Squares 7 pixels high on the marked points (with colours: squares, whatever the count).
  EXPECT_EQ(lienzo_.At(60, 103), kVerde);
  EXPECT_EQ(lienzo_.At(60, 104), kGris);
  // The colour override disables them.
  TColorIG negro(0, 0, 0);
  lienzo_.Fill(kGris);
  TTrackPaintParams q;
  q.color = &negro;
  t_.Paint(dc_, q);
  EXPECT_EQ(lienzo_.Cuenta(kVerde), 0);
  EXPECT_GT(lienzo_.Cuenta(kNegro), 90);
  t_.escala_color = nullptr;
  Bind_Track_Settings(nullptr);
}

TEST_F(DibujoTrack, ArrowsWhereTheTrackMoves) {
  // 600 points a metre and a second apart: one arrow wanted, at the step 576 (24 squared).
  TVolGPS t;
  t.color = TColorIG(0x0000FF);
  t.ancho = 1;
  t.flags |= TElementoGPS::kFlagVisible;
  for (int k = 0; k < 600; ++k) Agrega(t, k - 50.0, 0.0, kT0 + k);
  t.recalcular = true;
  t.Recalculate(true);
  dc_.Plano(kX0 + 500.0, kY0, 1.0f);
  TboolConfig flechas{false};
  TAjustesPintaTrack a;
  a.draw_track_arrows = &flechas;
  Bind_Track_Paint_Settings(&a);
  auto fuera_de_linea = [&] {
    int n = 0;
    for (int y = 0; y < kLado; ++y) {
      if (y >= 99 && y <= 101) continue;
      for (int x = 0; x < kLado; ++x) n += lienzo_.At(x, y) != kGris;
    }
    return n;
  };
  lienzo_.Fill(kGris);
  TTrackPaintParams p;
  t.Paint(dc_, p);
  EXPECT_EQ(fuera_de_linea(), 0);
  flechas = true;
  lienzo_.Fill(kGris);
  TTrackPaintParams q;
  t.Paint(dc_, q);
  EXPECT_GT(fuera_de_linea(), 4) << "the arrow at point 576 (pixel 126)";
  // Only near the arrow's point: column 60 holds the line alone.
  for (int y = 0; y < kLado; ++y) {
    if (y != 100) { EXPECT_EQ(lienzo_.At(60, y), kGris) << y; }
  }
  // Standing still: no arrows.
  for (int k = 0; k < 600; ++k) t.puntos[k].tiempo = kT0 + 100.0 * k;
  t.recalcular = true;
  t.Recalculate(true);
  lienzo_.Fill(kGris);
  TTrackPaintParams r;
  t.Paint(dc_, r);
  EXPECT_EQ(fuera_de_linea(), 0);
  Bind_Track_Paint_Settings(nullptr);
}

}  // namespace

namespace {

TEST_F(DibujoTrack, PerspectiveModeDrawsThroughTheCameraWithinSixPixels) {
  dc_.Plano_3D(kX0, kY0, 1.0f);
  t_.ancho = 20;
  Pinta();
  EXPECT_EQ(lienzo_.At(100, 100), kRojo);
  EXPECT_GT(lienzo_.Cuenta(kRojo), 90);
  EXPECT_NE(lienzo_.At(100, 105), kRojo) << "at most 6 pixels in mode 2";
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

}  // namespace

namespace {

TEST_F(DibujoTrack, PointsAddedAfterAPaintLandInTheCachedProjection) {
  Pinta();
  ASSERT_NE(t_.id_proyeccion, 0);
  for (int k = 1; k <= 20; ++k) {
    auto* p = new TPuntVol;
    p->posicion = Utm(kX0 + 50.0 + k + 0.1, kY0 - 0.1);
    p->posicion.altitud = 0.0f;
    p->tiempo = g_ahora + k;
    t_.Add_Point(p, -1, true);
  }
  Pinta();
  EXPECT_EQ(Rojo(), std::make_pair(51, 170));
}

}  // namespace
