// The process-wide polygon switch: polygons filled, or drawn as their outlines.

#include <gtest/gtest.h>

#include "engine/graphics/idc.h"
#include "tests/support/lienzo.h"

namespace {

constexpr uint16_t kRojo = 0xF800;
constexpr uint16_t kAzul = 0x001F;

TEST(IDCPoligonosContorno, OutlineSwitchDrawsPolygonsAsTheirOutlinesOnly) {
  TPointIG const cuadrado[] = {TPointIG(10, 10), TPointIG(30, 10), TPointIG(30, 30), TPointIG(10, 30)};
  int const anillos[] = {4, 4};
  TPointIG dos[8];
  for (int i = 0; i < 4; ++i) {
    dos[i] = cuadrado[i];
    dos[4 + i] = TPointIG(cuadrado[i].x + 20, cuadrado[i].y + 20);
  }
  for (int modo : {IDC::kPoligonosRellenos, IDC::kPoligonosContorno}) {
    Lienzo lienzo(64, 64);
    IDC dc;
    dc.rasterizer = &lienzo.r;
    dc.SetBrush(TColorIG(0, 0, 255), 0);
    dc.SetPen(TColorIG(255, 0, 0), 1, 0);
    IDC::polygon_switch = modo;
    dc.Polygon(cuadrado, 4, false);
    // Inside the square only a fill reaches.
    EXPECT_EQ(lienzo.At(20, 20) == kAzul, modo == IDC::kPoligonosRellenos) << modo;
    if (modo == IDC::kPoligonosContorno) {
      EXPECT_EQ(lienzo.At(20, 10), kRojo);
      EXPECT_EQ(lienzo.At(10, 20), kRojo);
      // The ring that closes the outline runs from the last point back to the first.
      EXPECT_EQ(lienzo.At(10, 25), kRojo);
      lienzo.Fill(Lienzo::kFondo);
      dc.PolyPolygon(dos, anillos, 2);
      EXPECT_EQ(lienzo.At(40, 30), kRojo);
      EXPECT_EQ(lienzo.At(50, 40), kRojo);
      EXPECT_EQ(lienzo.At(45, 45), Lienzo::kFondo);
    }
    IDC::polygon_switch = IDC::kPoligonosRellenos;
    dc.rasterizer = nullptr;
  }
}

}  // namespace
