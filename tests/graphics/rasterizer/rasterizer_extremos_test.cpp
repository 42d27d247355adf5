// Round shapes and wide pens far larger than the buffer: what falls inside the clip is drawn as the
// geometry says, without any term leaving its range, and at the cost of the clip's rows, not of the
// shape's size (these cases took seconds each when the loops walked the whole shape).

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kTinta = 0xFFFF;

struct CasoExtremo {
  char const* que;
  std::function<void(TRasterizerZKV16&)> dibuja;
  // The signed distance of a pixel centre from the shape's edge (negative inside); pixels within a
  // pixel and a half of the edge may go either way.
  std::function<double(double, double)> al_borde;
};

double Disco(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

// Distance from the band of half width h around the line through (x1, y1) and (x2, y2), negative inside
// (the ends lie far outside every buffer here).
double Banda(double x, double y, double x1, double y1, double x2, double y2, double h) {
  double const dx = x2 - x1, dy = y2 - y1;
  return std::fabs((x - x1) * dy - (y - y1) * dx) / std::hypot(dx, dy) - h;
}

TEST(RasterizerExtremeTest, HugeShapesAndPensDrawWhatTheGeometrySays) {
  auto lleno = [](double, double) { return -1e9; };
  CasoExtremo const casos[] = {
      {"filled circle r 1e8", [](TRasterizerZKV16& r) { r.FilledCircle(TPointIG(50, 50), 100000000); }, lleno},
      {"filled circle r INT_MAX", [](TRasterizerZKV16& r) { r.FilledCircle(TPointIG(50, 50), INT_MAX); }, lleno},
      {"anti-aliased circle r 1e8", [](TRasterizerZKV16& r) { r.FilledCircleAA(TPointIG(50, 50), 100000000); },
       lleno},
      {"anti-aliased circle r 2e9", [](TRasterizerZKV16& r) { r.FilledCircleAA(TPointIG(50, 50), 2000000000); },
       lleno},
      {"ellipse 2e9 x 2e9", [](TRasterizerZKV16& r) { r.FilledEllipse(TPointIG(50, 50), 2000000000, 2000000000); },
       lleno},
      {"ellipse INT_MAX x 3e8", [](TRasterizerZKV16& r) { r.FilledEllipse(TPointIG(-7, 120), INT_MAX, 300000000); },
       lleno},
      {"rounded rectangle corner 2e9",
       [](TRasterizerZKV16& r) {
         r.Rectangle_Arrodonit(TRectIG(-1000000000, -1000000000, 1000000000, 1000000000), 2000000000);
       },
       [](double x, double y) { return Disco(x, y, 0, 0, 1000000000); }},
      // Rims that cross the buffer.
      {"circle rim across",
       [](TRasterizerZKV16& r) { r.FilledCircle(TPointIG(50, 1000000040), 1000000000); },
       [](double x, double y) { return Disco(x, y, 50, 1000000040, 1000000000); }},
      {"anti-aliased rim across",
       [](TRasterizerZKV16& r) { r.FilledCircleAA(TPointIG(-1500000000, 50), 1500000030); },
       [](double x, double y) { return Disco(x, y, -1500000000, 50, 1500000030); }},
      {"ellipse rim across",
       [](TRasterizerZKV16& r) { r.FilledEllipse(TPointIG(50, -400000000), 900000000, 400000060); },
       [](double x, double y) {
         double const u = (x - 50) / 900000000.0, v = (y + 400000000) / 400000060.0;
         return (std::sqrt(u * u + v * v) - 1.0) * 400000060.0;
       }},
      {"pen 2e9",
       [](TRasterizerZKV16& r) {
         r.SetPenWidth(2000000000);
         r.DrawLine(TPointIG(-1000000000, 50), TPointIG(1000000000, 60), 0);
       },
       lleno},
      {"pen INT_MAX steep",
       [](TRasterizerZKV16& r) {
         r.SetPenWidth(INT_MAX);
         r.DrawLine(TPointIG(INT_MIN, INT_MIN), TPointIG(INT_MAX, INT_MAX - 5), 1);
       },
       lleno},
      {"pen 1e7 polyline",
       [](TRasterizerZKV16& r) {
         r.SetPenWidth(10000000);
         TPointIG const p[] = {TPointIG(-20000000, 3), TPointIG(30, 40), TPointIG(25000000, -9000000)};
         r.Polyline(p, 3, nullptr);
       },
       lleno},
      // A band wider than the buffer whose edge runs across it.
      {"band edge across",
       [](TRasterizerZKV16& r) {
         r.SetPenWidth(300);
         r.DrawLine(TPointIG(-100000000, -100000000 + 200), TPointIG(100000000, 100000000 + 200), 0);
       },
       [](double x, double y) { return Banda(x, y, -1e8, -1e8 + 200, 1e8, 1e8 + 200, 150); }},
      {"shallow band edge across",
       [](TRasterizerZKV16& r) {
         r.SetPenWidth(1000);
         r.DrawLine(TPointIG(-2000000000, -480), TPointIG(2000000000, -420), 0);
       },
       [](double x, double y) { return Banda(x, y, -2e9, -480, 2e9, -420, 500); }},
  };
  for (auto const& c : casos) {
    SCOPED_TRACE(c.que);
    Lienzo l(100, 100);
    l.r.SetPen(TColorIG(0xFFFFFF));
    l.r.SetBrush(TColorIG(0xFFFFFF));
    c.dibuja(l.r);
    EXPECT_TRUE(l.GuardaIntacta());
    int malos = 0;
    std::string primero;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        double const d = c.al_borde(x + 0.5, y + 0.5);
        if (std::fabs(d) < 1.5) continue;
        bool const lleva = l.At(x, y) == kTinta;
        if (lleva != (d < 0)) {
          if (malos++ == 0) primero = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(malos, 0) << "first at " << primero;
  }
}

// An outline far larger than the buffer lights only the pixels its rim passes through.
TEST(RasterizerExtremeTest, HugeOutlinesLightOnlyTheirRim) {
  Lienzo l(100, 100);
  l.r.SetPen(TColorIG(0xFFFFFF));
  l.r.CircleOutline(TPointIG(50, 1000000040), 1000000000);
  for (int x = 0; x < 100; ++x) {
    // The rim is nearly level: row 40 within a pixel at every column.
    int encendidos = 0;
    int fila = -1;
    for (int y = 0; y < 100; ++y) {
      if (l.At(x, y) == kTinta) {
        ++encendidos;
        fila = y;
      }
    }
    EXPECT_EQ(encendidos, 1) << "column " << x;
    EXPECT_NEAR(fila, 40, 1) << "column " << x;
  }
  Lienzo dentro(100, 100);
  dentro.r.CircleOutline(TPointIG(50, 50), INT_MAX);
  dentro.r.CircleOutline(TPointIG(INT_MIN, INT_MAX), INT_MAX);
  EXPECT_EQ(dentro.Cuenta(0xFFFF), 0);
  EXPECT_TRUE(dentro.GuardaIntacta());
}

// Widths at the ends of the range keep every derived half and border in range.
TEST(RasterizerExtremeTest, PenWidthsAtTheEndsOfTheRange) {
  for (int w : {INT_MIN, -1, 0, INT_MAX, INT_MAX - 1}) {
    for (int estilo : {0, 3, TRasterizerZKV16::kEstiloBandaInteriorAncha, TRasterizerZKV16::kEstiloBandaExteriorAncha,
                       TRasterizerZKV16::kEstiloSuave}) {
      SCOPED_TRACE(std::to_string(w) + " style " + std::to_string(estilo));
      Lienzo l(20, 20);
      l.r.SetPen(TColorIG(0xFFFFFF));
      l.r.SetPenWidth(w);
      l.r.SetPenStyle(estilo);
      l.r.DrawLine(TPointIG(-5, 3), TPointIG(25, 17), 1);
      l.r.DrawLineAA(TPointIG(-5, 3), TPointIG(25, 17));
      TPointIG const p[] = {TPointIG(0, 0), TPointIG(19, 5), TPointIG(3, 19)};
      l.r.Polyline(p, 3, nullptr);
      l.r.PolylineAA(p, 3);
      EXPECT_TRUE(l.GuardaIntacta());
      if (w > 0) {
        EXPECT_GT(l.Cuenta(kTinta), 0);
      }
    }
  }
}

}  // namespace
