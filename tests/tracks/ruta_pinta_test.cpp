#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/elements/baliza.h"
#include "engine/facade/config.h"
#include "engine/geo/polilinea_coords.h"
#include "engine/tracks/ruta.h"
#include "tests/elements/mapa_prueba.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/lienzo.h"

namespace {

using elements_test::Mapa;
using elements_test::Utm;

using namespace elements_test::plano;

// A 16-bit buffer under a plan view of UTM 31 T at one pixel per metre, the centre at pixel
// (100, 100); waypoints in metres from the centre (x right, y up).
class PintaRuta : public geo_test::ConDatums {
 protected:
  PintaRuta() : lienzo_(kLado, kLado), dc_(kLado, kLado) {}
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
  // A tenth of a pixel right of and below the exact pixel, so that the compact position never
  // truncates to the pixel before.
  static void Agrega(TRuta& r, double dx, double dy) {
    auto* b = new TBaliza(&r);
    b->posicion = Utm(kX0 + dx + 0.1, kY0 + dy - 0.1);
    r.Insert_Waypoint(b, -1, false);
  }
  Lienzo lienzo_;
  Mapa dc_;
};

TEST_F(PintaRuta, DragLinesFollowTheModeAndNightVision) {
  // Waypoints at pixels (50, 100), (100, 100) and (150, 100); the cursor at (100, 150). The middles
  // of the three possible lines are (75, 125), (100, 125) and (125, 125).
  TRuta r(nullptr);
  for (double dx : {-50.0, 0.0, 50.0}) Agrega(r, dx, 0);
  struct Caso {
    int32_t i, modo;
    bool noche;
    // The middles of the lines from waypoints 0, 1 and 2.
    uint16_t desde0, desde1, desde2;
    char const* por_que;
  };
  for (Caso const& c : {
           Caso{1, 2, false, kGris, kNegro, kNegro, "mode 2: from the waypoint and the next one"},
           Caso{1, 1, false, kNegro, kGris, kNegro, "mode 1: from the previous and the next one"},
           Caso{1, 0, true, kGris, kBlanco, kBlanco, "white at night"},
           Caso{0, 1, false, kGris, kNegro, kGris, "mode 1 on the first waypoint: only from the next one"},
           Caso{0, 2, false, kNegro, kNegro, kGris, "mode 2 on the first waypoint"},
           Caso{2, 2, false, kGris, kGris, kNegro, "the last waypoint: only from itself"},
           Caso{2, 1, false, kGris, kNegro, kGris, "mode 1 on the last waypoint: only from the previous one"},
           Caso{5, 2, false, kGris, kGris, kGris, "no waypoint 5"},
           Caso{-1, 2, false, kGris, kGris, kGris, "no waypoint -1"},
       }) {
    lienzo_.Fill(kGris);
    TConfig::Global().Vision_Nocturna = c.noche ? 1 : 0;
    r.Pinta_Drag(dc_, TPointIG(100, 150), c.i, c.modo);
    EXPECT_EQ(lienzo_.At(75, 125), c.desde0) << c.por_que;
    EXPECT_EQ(lienzo_.At(100, 125), c.desde1) << c.por_que;
    EXPECT_EQ(lienzo_.At(125, 125), c.desde2) << c.por_que;
  }
  TConfig::Global().Vision_Nocturna = 0;

  // A route of one waypoint draws only its line, whatever the mode.
  TRuta una(nullptr);
  Agrega(una, 0, 0);
  for (int32_t modo : {1, 2}) {
    lienzo_.Fill(kGris);
    una.Pinta_Drag(dc_, TPointIG(150, 100), 0, modo);
    EXPECT_EQ(lienzo_.At(125, 100), kNegro) << modo;
    EXPECT_EQ(lienzo_.At(100, 101), kGris) << modo;
  }
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaRuta, HighlightCirclesAndTheStraightLegOfAnInnerWaypoint) {
  TRuta r(nullptr);
  r.color_linea = 0x00FF00;  // green, 0x00BBGGRR
  for (double dx : {-60.0, 0.0, 60.0, 90.0}) Agrega(r, dx, 0);

  struct Caso {
    int32_t i;
    int centro_x;
    bool linea;
    char const* por_que;
  };
  for (Caso const& c : {
           Caso{1, 100, true, "inner waypoint without a leg"},
           Caso{0, 40, false, "the first waypoint"},
           Caso{3, 190, false, "the last waypoint"},
       }) {
    lienzo_.Fill(kGris);
    r.Highlight_Waypoint(dc_, c.i);
    // Left of the centre, where no leg line runs: the three rings and the gaps between them.
    for (int radio : {3, 6, 9}) EXPECT_EQ(lienzo_.At(c.centro_x - radio, 100), kRojo) << c.por_que << " " << radio;
    for (int hueco : {1, 5, 8, 12}) EXPECT_EQ(lienzo_.At(c.centro_x - hueco, 100), kGris) << c.por_que << " " << hueco;
    EXPECT_EQ(lienzo_.At(c.centro_x, 100 - 9), kRojo) << c.por_que;
    int const verdes = lienzo_.Cuenta(kVerde);
    if (c.linea) {
      for (int y : {99, 100, 101}) EXPECT_EQ(lienzo_.At(130, y), kVerde) << y;
      EXPECT_EQ(lienzo_.At(130, 103), kGris) << "three pixels wide";
      EXPECT_GT(verdes, 100);
    } else {
      EXPECT_EQ(verdes, 0) << c.por_que;
    }
  }

  // With a leg of its own the inner waypoint draws only its rings.
  TBaliza& b = r.Waypoint(2);
  b.polilinea = new TPolilineaCoords(&b);
  b.polilinea->puntos.New_Item() = b.posicion;
  b.polilinea->puntos.New_Item() = r.Waypoint(3).posicion;
  b.polilinea->Update_Extent();
  lienzo_.Fill(kGris);
  r.Highlight_Waypoint(dc_, 2);
  EXPECT_EQ(lienzo_.At(160 - 3, 100), kRojo);
  EXPECT_EQ(lienzo_.Cuenta(kVerde), 0);

  for (int32_t fuera : {-1, 4}) {
    lienzo_.Fill(kGris);
    r.Highlight_Waypoint(dc_, fuera);
    EXPECT_EQ(lienzo_.Cuenta(kGris), kLado * kLado) << fuera;
  }
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

// The 16-bit form of a 0x00BBGGRR colour.
constexpr uint16_t Rgb565(uint32_t c) {
  return static_cast<uint16_t>((((c & 0xFF) >> 3) << 11) | ((((c >> 8) & 0xFF) >> 2) << 5) | (((c >> 16) & 0xFF) >> 3));
}

// Pixels of the colour at least three rows off row 100, where a horizontal leg three pixels wide never
// reaches, and the leftmost column among them (kLado when none).
struct FueraDeFila {
  int cuenta = 0;
  int x_minima = kLado;
};
FueraDeFila Fuera_De_Fila(Lienzo& l, uint16_t color) {
  FueraDeFila f;
  for (int y = 0; y < kLado; ++y) {
    if (std::abs(y - 100) < 3) continue;
    for (int x = 0; x < kLado; ++x) {
      if (l.At(x, y) != color) continue;
      ++f.cuenta;
      f.x_minima = std::min(f.x_minima, x);
    }
  }
  return f;
}

TEST_F(PintaRuta, LegsAreArrowsUpToTwentyWaypointsWithoutRoadData) {
  struct Caso {
    std::vector<double> dx;
    bool on_road;
    bool cabeza;
    int x_minima_desde, x_minima_hasta;  // where the head's wings end
    char const* por_que;
  };
  std::vector<double> veintiuno;
  for (int k = 0; k < 21; ++k) veintiuno.push_back(-90.0 + 9.0 * k);
  std::vector<double> veinte(veintiuno.begin(), veintiuno.end() - 1);
  for (Caso const& c : {
           Caso{{0.0, 15.0}, false, true, 103, 107, "15 units: a head 10 long, from pixel 115 back to 105"},
           Caso{{-50.0, 50.0}, false, true, 127, 133, "100 units: a head 20 long, from pixel 150 back to 130"},
           Caso{veinte, false, true, 0, kLado, "twenty waypoints still have arrows"},
           Caso{veintiuno, false, false, 0, 0, "21 waypoints: plain lines"},
           Caso{{-50.0, 50.0}, true, false, 0, 0, "on-road data: plain lines"},
       }) {
    TRuta r(nullptr);
    r.color_linea = 0xFF0000;  // blue
    for (double dx : c.dx) Agrega(r, dx, 0);
    if (c.on_road) {
      auto* o = new TRutaOnRoad();
      o->Add_Point(1, 11, 100.0f, 10.0f, 1, -1);
      r.Set_On_Road(o);
    }
    lienzo_.Fill(kGris);
    r.Paint(dc_, false, -1, 0, INT32_MAX, false);
    EXPECT_EQ(lienzo_.At(static_cast<int>(100 + c.dx.back()) - 3, 100), kAzul) << c.por_que;
    FueraDeFila const f = Fuera_De_Fila(lienzo_, kAzul);
    if (c.cabeza) {
      EXPECT_GT(f.cuenta, 0) << c.por_que;
      EXPECT_GE(f.x_minima, c.x_minima_desde) << c.por_que;
      EXPECT_LE(f.x_minima, c.x_minima_hasta) << c.por_que;
    } else {
      EXPECT_EQ(f.cuenta, 0) << c.por_que;
    }
  }
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaRuta, HiddenOrEmptyRoutesDrawNothing) {
  TRuta vacia(nullptr);
  TRuta oculta(nullptr);
  for (double dx : {-50.0, 50.0}) Agrega(oculta, dx, 0);
  oculta.flags &= ~TElementoGPS::kFlagVisible;
  for (TRuta* r : {&vacia, &oculta}) {
    lienzo_.Fill(kGris);
    r->Paint(dc_, false, -1, 0, INT32_MAX, true);
    EXPECT_EQ(lienzo_.Cuenta(kGris), kLado * kLado);
  }
}

TEST_F(PintaRuta, ClosedCourseOfFourToTenWaypoints) {
  uint16_t const verde = Rgb565(0x00AA00);
  for (int n : {4, 10, 11, 3}) {
    TRuta r(nullptr);
    r.color_linea = 0xFF0000;
    r.circuito_cerrado = 1;
    // Start and finish at the bottom, 20 px apart; the turnpoints on a circle of 70 px.
    Agrega(r, -10, -80);
    for (int k = 0; k < n - 2; ++k) {
      double const a = 2.0 * M_PI * k / (n - 2);
      Agrega(r, 70.0 * std::cos(a), 70.0 * std::sin(a));
    }
    Agrega(r, 10, -80);
    lienzo_.Fill(kGris);
    r.Paint(dc_, false, -1, 0, INT32_MAX, false);
    bool const circuito = n >= 4 && n <= 10;
    if (circuito) {
      EXPECT_GT(lienzo_.Cuenta(verde), 100) << n;
      // The light red line from start (90, 180) to finish (110, 180), four pixels wide.
      EXPECT_EQ(lienzo_.At(100, 180), kRojo) << n;
    } else {
      EXPECT_EQ(lienzo_.Cuenta(verde), 0) << n;
      EXPECT_NE(lienzo_.At(100, 180), kRojo) << n;
    }
  }
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaRuta, OnRoadLegsWaitForFiveScreenUnitsAndSetTheLastDrawn) {
  // Four waypoints 40 px apart; on-road lengths of 2, 2 and 40 m at one pixel per metre: the first two
  // legs add up to 4 units and are skipped, the third brings the sum past 5 and is drawn.
  TRuta r(nullptr);
  r.color_linea = 0xFF0000;
  for (double dx : {-60.0, -20.0, 20.0, 60.0}) Agrega(r, dx, 0);
  auto* o = new TRutaOnRoad();
  for (float largo : {2.0f, 2.0f, 40.0f}) o->Add_Point(1, 11, largo, 10.0f, 1, -1);
  r.Set_On_Road(o);
  lienzo_.Fill(kGris);
  r.Paint(dc_, false, -1, 0, INT32_MAX, false);
  EXPECT_EQ(lienzo_.At(60, 100), kGris) << "leg 0 skipped";
  EXPECT_EQ(lienzo_.At(100, 100), kGris) << "leg 1 skipped, 4 units in all";
  EXPECT_EQ(lienzo_.At(140, 100), kAzul) << "leg 2 drawn";
  EXPECT_EQ(r.On_Road()->Last_Drawn, 3);

  // At a scale of 0.02 nothing reaches five units, and nothing counts as drawn.
  dc_.Plano(kX0, kY0, 0.02f);
  r.Paint(dc_, false, -1, 0, INT32_MAX, false);
  EXPECT_EQ(r.On_Road()->Last_Drawn, -1);
}

TEST_F(PintaRuta, StraightLegsOfAnFaiTriangleHideFromTwoMetres) {
  struct Caso {
    int32_t tipo_fai;
    float radio;
    bool rectas;
    char const* por_que;
  };
  for (Caso const& c : {
           Caso{TRuta::kFaiNinguno, 0.0f, true, "no FAI type"},
           Caso{TRuta::kFaiTriangulo, 0.0f, false, "FAI distance 120 m"},
           Caso{TRuta::kFaiTriangulo, 100.0f, true, "radii larger than the legs: FAI distance below 2 m"},
       }) {
    TRuta r(nullptr);
    r.color_linea = 0xFF0000;
    for (double dx : {-60.0, -20.0, 20.0, 60.0}) Agrega(r, dx, 0);
    for (int32_t i = 0; i < 4; ++i) r.Waypoint(i).radio.Set(c.radio);
    r.tipo_fai = c.tipo_fai;
    lienzo_.Fill(kGris);
    r.Paint(dc_, false, -1, 0, INT32_MAX, false);
    EXPECT_EQ(lienzo_.At(100, 100), c.rectas ? kAzul : kGris) << c.por_que;
  }
}

TEST_F(PintaRuta, OnRoadArrowsAreDrawnTwiceAboveAFifthOfAPixelPerMetre) {
  uint16_t const fondo = Rgb565(0x0E1B27);
  uint16_t const frente = Rgb565(0x24B4A1);
  TRuta r(nullptr);
  r.color_linea = 0xFF0000;
  for (double dx : {-50.0, 50.0}) Agrega(r, dx, 0);
  auto* o = new TRutaOnRoad();
  o->Add_Point(1, 11, 100.0f, 10.0f, 1, -1);
  // The arrow of leg 0, vertical and away from the leg: pixel column 130 from row 20 to row 80.
  auto* flecha = new TPolilineaCoords(nullptr);
  flecha->puntos.New_Item() = Utm(kX0 + 30.1, kY0 + 80.0);
  flecha->puntos.New_Item() = Utm(kX0 + 30.1, kY0 + 20.0);
  flecha->Update_Extent();
  o->Point(0)->Set_Arrow(flecha);
  r.Set_On_Road(o);

  lienzo_.Fill(kGris);
  r.Paint(dc_, false, -1, 0, INT32_MAX, false);
  EXPECT_EQ(lienzo_.At(130, 50), frente) << "half width on top";
  EXPECT_GT(lienzo_.Cuenta(fondo), 0) << "full width below";
  EXPECT_GT(lienzo_.Cuenta(fondo), lienzo_.Cuenta(frente) / 4);

  // At 0.2 px/m the leg (100 m, 20 units) is still drawn, its arrow no longer.
  dc_.Plano(kX0, kY0, 0.2f);
  lienzo_.Fill(kGris);
  r.Paint(dc_, false, -1, 0, INT32_MAX, false);
  EXPECT_GT(lienzo_.Cuenta(kAzul), 0);
  EXPECT_EQ(lienzo_.Cuenta(fondo), 0);
  EXPECT_EQ(lienzo_.Cuenta(frente), 0);
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaRuta, TheSelectedWaypointIsPaintedOnTopOfTheLegs) {
  // Waypoints at pixels (40, 100), (100, 100) and (160, 100): the selection rings of waypoint 1 (black
  // at radii 10 and 14, white at 12 and 16) cross the legs at (88, 100) and (112, 100).
  TRuta r(nullptr);
  r.color_linea = 0xFF0000;
  for (double dx : {-60.0, 0.0, 60.0}) Agrega(r, dx, 0);
  struct Caso {
    int32_t seleccionado;
    bool simbolos;
    uint16_t en_el_tramo;
    char const* por_que;
  };
  for (Caso const& c : {
           Caso{1, true, kBlanco, "the ring over the leg"},
           Caso{-1, true, kAzul, "nothing selected"},
           Caso{1, false, kAzul, "no symbols drawn"},
           Caso{3, true, kAzul, "no waypoint 3"},
       }) {
    lienzo_.Fill(kGris);
    r.Paint(dc_, false, c.seleccionado, 0, INT32_MAX, c.simbolos);
    EXPECT_EQ(lienzo_.At(88, 100), c.en_el_tramo) << c.por_que;
    EXPECT_EQ(lienzo_.At(112, 100), c.en_el_tramo) << c.por_que;
    EXPECT_EQ(lienzo_.At(100, 100 - 10), c.en_el_tramo == kBlanco ? kNegro : kGris) << c.por_que;
  }
  EXPECT_TRUE(lienzo_.GuardaIntacta());
}

TEST_F(PintaRuta, TheSlotPaintsHighlightedLegsTwoPixelsWider) {
  TRuta r(nullptr);
  r.color_linea = 0xFF0000;
  for (double dx : {-60.0, 60.0}) Agrega(r, dx, 0);
  for (int32_t modo : {0, 2}) {
    lienzo_.Fill(kGris);
    r.Pinta_Elemento(dc_, modo, TTemps64_UTC(), nullptr);
    EXPECT_EQ(lienzo_.At(100, 101), kAzul) << modo;
    EXPECT_EQ(lienzo_.At(100, 102), modo == 2 ? kAzul : kGris) << "5 pixels wide highlighted, else 3";
    EXPECT_EQ(lienzo_.At(100, 104), kGris) << modo;
  }
}

}  // namespace
