// The old route's corridor: its boxes, their drawing into the globe's raster and the lookups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/geo/polilinea_coords.h"
#include "engine/navigation/corridor_grid.h"
#include "engine/navigation/corridor_polyline.h"
#include "engine/tracks/ruta_on_road.h"

namespace {

constexpr double kU = TCorridorPolyline::kUnidadesPorGrado;

// Takes degrees, longitude first; the casts cut towards zero, so a coordinate can fall a fraction
// of a raw unit short.
TPuntoCoord P(double x, double y) {
  TPuntoCoord p;
  p.Set_Raw(static_cast<int32_t>(x * kU), static_cast<int32_t>(y * kU));
  return p;
}

// `n` points eastwards from (1, 42) at `paso` degrees, and on-road data with the levels (none when empty).
struct TRutaVieja {
  TPolilineaCoords puntos{nullptr};
  TRutaOnRoad datos;
  TRutaVieja(int32_t n, double paso, std::vector<int32_t> const& niveles) {
    for (int32_t i = 0; i < n; ++i) puntos.puntos.New_Item() = P(1.0 + paso * i, 42.0);
    for (int32_t i = 0; i < static_cast<int32_t>(niveles.size()); ++i)
      datos.Add_Point(i + 1, 7, 0.0f, 10.0f, static_cast<uint8_t>(niveles[static_cast<size_t>(i)]), -1);
  }
  // Null rather than an empty object stands for a route without on-road data, so the cases with no
  // levels take that path.
  TRutaOnRoad const* Datos() const { return datos.Count() > 0 ? &datos : nullptr; }
};

// The half widths of box i in degrees, as the rectangle holds them.
void Medios(TCorridorPolyline const& c, int32_t i, double& hx, double& hy) {
  TPuntoCoord const& a = c.puntos[i];
  TPuntoCoord const& b = c.puntos[i + 1];
  // Measured from the segment's lower end to the rectangle's lower edge, so the result includes
  // the margin as well as the width.
  hx = (std::min(a.lon, b.lon) - static_cast<double>(c.cajas[i].left)) / kU;
  hy = (std::min(a.lat, b.lat) - static_cast<double>(c.cajas[i].top)) / kU;
}

TEST(Corridor, BoxWidths) {
  // A degree of longitude is shorter than one of latitude here, so the expected east-west half
  // width is divided by this cosine. The margin is not: 0.00085 becomes about 0.00114, and then
  // 0.0001 is added.
  double const cos42 = std::cos(42.0 * 0.017453293005625408);
  struct Caso {
    char const* que;
    int32_t n;
    double paso;
    std::vector<int32_t> niveles;
    bool ancho;
    double margen;
    int32_t caja;
    double w;
  };
  // The short cases use this stretch length: 0.85 of it is the half width in an end zone and 0.4
  // in the middle. Stretches over a degree use 0.05 of their length instead, and a level step adds
  // 0.035 or 0.05 degrees on top.
  double const d = 0.001;
  std::vector<Caso> const casos = {
      {"two points: the end zone", 2, d, {}, false, 0.0001, 0, 0.85 * d},
      {"40 points, the middle", 40, d, {}, false, 0.0001, 30, 0.4 * d},
      {"40 points, the first zone", 40, d, {}, false, 0.0001, 23, 0.85 * d},
      {"40 points, before the last zone", 40, d, {}, false, 0.0001, 33, 0.4 * d},
      {"40 points, the last zone", 40, d, {}, false, 0.0001, 34, 0.85 * d},
      {"longer than a degree", 40, 1.2, {}, false, 0.0001, 30, 0.05 * 1.2},
      {"long at the start: never an end zone", 3, 1.2, {}, false, 0.0001, 0, 0.05 * 1.2},
      {"a level rises by 2 before", 3, d, {0, 2, 2}, false, 0.0001, 1, 0.85 * d + 0.05},
      {"a level rises by 1 after", 3, d, {0, 1, 0}, false, 0.0001, 0, 0.85 * d + 0.035},
      {"steps above 2 count as 2", 3, d, {0, 3, 0}, false, 0.0001, 1, 0.85 * d + 0.05},
      {"wide rebuild", 40, d, {}, true, 0.01, 30, 0.85 * d},
  };
  for (Caso const& c : casos) {
    SCOPED_TRACE(c.que);
    TRutaVieja r(c.n, c.paso, c.niveles);
    TCorridorPolyline cp(r.puntos, r.Datos(), 0.0001);
    // The constructor has already built the boxes with the narrow margin, so this call must
    // replace them; the count of n - 1 below would fail if it appended.
    if (c.ancho || c.margen != 0.0001) cp.Build_Boxes(c.margen, c.ancho, r.Datos());
    ASSERT_EQ(cp.cajas.Count(), c.n - 1);
    double hx = 0, hy = 0;
    Medios(cp, c.caja, hx, hy);
    EXPECT_NEAR(hy, c.w + c.margen, 2e-6);
    EXPECT_NEAR(hx, c.w / cos42 + c.margen, 2e-6);
  }
}

TEST(Corridor, DrawnLevels) {
  {
    // Levels all 2: boxes 15 to 24 at level 2, the others in the end zones at 4.
    // 0.02 degree stretches: each box spans several fine cells.
    TRutaVieja r(30, 0.02, std::vector<int32_t>(30, 2));
    TCorridorPolyline cp(r.puntos, r.Datos(), 0.0001);
    for (int32_t i = 0; i < cp.cajas.Count(); ++i) EXPECT_EQ(cp.Box_Level(i), i >= 15 && i <= 24 ? 2 : 4) << i;
    TCorridorGrid g(r.puntos.puntos[0], r.puntos.puntos[29]);
    cp.Draw(g);
    int32_t nivel = -1, dist = -1;
    // Point i lies at 1 + 0.02 i degrees, so 1.39 falls in box 19, in the middle run at level 2,
    // while 1.05 and 1.55 fall in boxes 2 and 27, in the end zones.
    ASSERT_TRUE(g.Lookup(P(1.39, 42.0), nivel, dist));
    EXPECT_EQ(nivel, 2);
    ASSERT_TRUE(g.Lookup(P(1.05, 42.0), nivel, dist));
    EXPECT_EQ(nivel, 4);
    ASSERT_TRUE(g.Lookup(P(1.55, 42.0), nivel, dist));
    EXPECT_EQ(nivel, 4);
    // Box 19 reaches only 0.4 * 0.02 + 0.0001 = 0.0081 degrees north of the line, well short of
    // 0.05.
    EXPECT_FALSE(g.Lookup(P(1.39, 42.05), nivel, dist));
  }
  {
    // A stretch longer than a degree starts at level 6, which loses to every other.
    TRutaVieja r(2, 1.2, {1, 1});
    TCorridorPolyline cp(r.puntos, r.Datos(), 0.0001);
    // The on-road data says level 1, but the stretch's length overrides it.
    EXPECT_EQ(cp.niveles[0], 6);
    EXPECT_EQ(cp.Box_Level(0), 6);
    TCorridorGrid g(r.puntos.puntos[0], r.puntos.puntos[1]);
    cp.Draw(g);
    int32_t nivel = -1, dist = -1;
    ASSERT_TRUE(g.Lookup(P(1.6, 42.0), nivel, dist));
    EXPECT_EQ(nivel, 6);
  }
  {
    // Fewer than two points: no boxes.
    TRutaVieja r(1, 0.001, {});
    TCorridorPolyline cp(r.puntos, nullptr, 0.0001);
    EXPECT_EQ(cp.cajas.Count(), 0);
  }
}

TEST(Corridor, GridLookupAndGlobe) {
  TPuntoCoord inicio;
  inicio.Set_Raw(0, 0);
  TCorridorGrid g(inicio, inicio);
  int64_t const base = g.Memory_Size();
  // An empty grid already holds its table of 512 by 256 pointers plus 16 bytes; cells add to this
  // only once something is marked.
  EXPECT_EQ(base, static_cast<int64_t>(sizeof(void*)) * 512 * 256 + 16);
  // Three fine cells east and two south of the start's cell.
  TRectCaja r{3 << 15, -(2 << 15), (3 << 15) + 10, -(2 << 15) + 10};
  // A fine cell is 1 << 15 raw units a side, and this rectangle starts on a cell's corner and is
  // 10 units wide, so it stays inside that one cell.
  g.Mark_Rect(r, 2, 7);
  int32_t nivel = -1, dist = -1;
  TPuntoCoord p;
  p.Set_Raw((3 << 15) + 5, -(2 << 15) + 5);
  ASSERT_TRUE(g.Lookup(p, nivel, dist));
  EXPECT_EQ(nivel, 2);
  // The 5 matches three cells east plus two south of the start, not the 7 passed to Mark_Rect.
  EXPECT_EQ(dist, 5);
  EXPECT_EQ(g.Memory_Size(), base + 16388);
  p.Set_Raw(5 << 15, 0);
  EXPECT_FALSE(g.Lookup(p, nivel, dist));
  struct Caso {
    double x, y;
  };
  // The points lie far from the start, near both poles and on both sides of the 180 degree
  // meridian; the last rectangle even reaches past latitude 90.
  for (Caso c : {Caso{-100.0, 10.0}, Caso{150.0, -30.0}, Caso{10.0, 89.99}, Caso{179.99, -89.99}, Caso{-179.99, 90.0}}) {
    TPuntoCoord q = P(c.x, c.y);
    // Must miss before its own marking, which also shows that no earlier rectangle in the loop
    // spilled onto this place.
    EXPECT_FALSE(g.Lookup(q, nivel, dist)) << c.x << " " << c.y;
    g.Mark_Rect(TRectCaja{q.lon - 100, q.lat - 100, q.lon + 100, q.lat + 100}, 1, 0);
    ASSERT_TRUE(g.Lookup(q, nivel, dist)) << c.x << " " << c.y;
    EXPECT_EQ(nivel, 1);
  }
  // A small rectangle can straddle a cell border and open more than one cell, so the total is
  // checked against Cells() instead of a fixed count.
  EXPECT_EQ(g.Memory_Size(), base + 16388 * g.Cells());
  g.Clear();
  EXPECT_EQ(g.Cells(), 0);
  EXPECT_FALSE(g.Lookup(p, nivel, dist));
}

}  // namespace
