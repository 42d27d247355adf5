/*
 * Checks rectangles built from geographic points in three forms: corner points in degrees or UTM,
 * integer units, and float degrees, with the ordering of points that such extents rely on. Most
 * tests grow a rectangle point by point from empty, then query its corners, centre, size or
 * overlap. A margin in metres moves the corner form from degrees to UTM, so many cases mix both
 * kinds on purpose. The tests on the ConDatums fixture use datums or UTM; the integer and float
 * forms run without it.
 */
#include "engine/geo/rect_coord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "engine/geo/datum.h"
#include "engine/graphics/rect_ig.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::ConDatums;

using geo_test::Punto;

// Get_Position writes both coordinates at once, so the latitude is read and dropped. The results
// are compared with the degrees handed to Punto.
double Lon(TPuntoCoord const& p) {
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  return lon;
}

double Lat(TPuntoCoord const& p) {
  double lon = 0;
  double lat = 0;
  p.Get_Position(lon, lat);
  return lat;
}

TEST_F(ConDatums, ExtendingByPoints) {
  TRectCoord r;
  EXPECT_FALSE(r.Is_Valid());
  // (0, 0) is refused with the check and taken without it.
  EXPECT_FALSE(r.Extend(Punto(0, 0)));
  EXPECT_FALSE(r.Is_Valid());
  EXPECT_TRUE(r.Extend(Punto(0, 0), 0, false));
  EXPECT_TRUE(r.Is_Valid());
  r.Clear();
  // An unset point is refused even with the check off, unlike (0, 0).
  EXPECT_FALSE(r.Extend(TPuntoCoord(), 0, false));

  // The rectangle is empty again here, so this first point becomes both corners, which is why
  // their x values match exactly.
  ASSERT_TRUE(r.Extend(Punto(2, 41, 100)));
  EXPECT_EQ(r.esquina1.x, r.esquina2.x);
  EXPECT_TRUE(r.Is_Small());
  ASSERT_TRUE(r.Extend(Punto(1.5, 42, TPuntoCoord::kSinAltitud)));
  ASSERT_TRUE(r.Extend(Punto(2.5, 40.5, 300)));
  EXPECT_NEAR(r.esquina1.x, 1.5, 1e-6);
  EXPECT_NEAR(r.esquina1.y, 40.5, 1e-6);
  EXPECT_NEAR(r.esquina2.x, 2.5, 1e-6);
  EXPECT_NEAR(r.esquina2.y, 42, 1e-6);
  // The no-altitude value lowers corner 1.
  EXPECT_EQ(r.esquina1.altitud, TPuntoCoord::kSinAltitud);
  EXPECT_EQ(r.esquina2.altitud, 300);
  // The range is a plain subtraction: the no-altitude value counts as a number and is not skipped.
  EXPECT_FLOAT_EQ(r.Altitude_Range(), 300 - TPuntoCoord::kSinAltitud);
  EXPECT_FALSE(r.Is_Small());

  // A rectangle from 179 to -179 spans 358 degrees; its centre lies at longitude 0.
  TRectCoord ancho;
  ancho.Extend(Punto(179, 10));
  ancho.Extend(Punto(-179, 11));
  TPuntoCoord c;
  ASSERT_TRUE(ancho.Center(c));
  // The centre is the plain mean, (179 + -179) / 2 = 0, not the short way round through 180.
  EXPECT_NEAR(Lon(c), 0, 1e-6);
  EXPECT_NEAR(Lat(c), 10.5, 1e-6);
  EXPECT_NEAR(ancho.esquina2.x - ancho.esquina1.x, 358, 1e-6);
}

TEST_F(ConDatums, MarginsTurnCornersIntoUtm) {
  TRectCoord r;
  r.Extend(Punto(2, 41));
  ASSERT_TRUE(r.Extend(Punto(2.01, 41.01), 100));
  // Kind 0 is UTM and kind 1 is degrees. The first point went in as degrees; the margin of the
  // second call converted both corners.
  EXPECT_EQ(r.esquina1.Tipo(), 0);
  EXPECT_EQ(r.esquina2.Tipo(), 0);
  TPuntoUTM a;
  TPuntoUTM b;
  ASSERT_TRUE(Punto(2, 41).Get_UTM(a));
  ASSERT_TRUE(Punto(2.01, 41.01).Get_UTM(b));
  // Corner 1 stays at the first point: 0.01 degrees of longitude is about 840 m here, so even b.x
  // - 100 lies east of a.x.
  EXPECT_NEAR(r.esquina1.x, a.x, 0.5);
  EXPECT_NEAR(r.esquina2.x, b.x + 100, 0.5);
  EXPECT_NEAR(r.esquina2.y, b.y + 100, 0.5);
  EXPECT_NEAR(r.Width_Metres(), b.x + 100 - a.x, 0.5);
  EXPECT_TRUE(r.Contains(Punto(2.005, 41.005)));
  EXPECT_FALSE(r.Contains(Punto(2.05, 41.005)));

  // Across the equator the UTM northings are compared on one scale.
  TRectCoord e;
  e.Extend(Punto(3, -0.01));
  ASSERT_TRUE(e.Extend(Punto(3.01, 0.01), 10));
  // Southern northings count from 10000000, so latitude -0.01 is stored near 9998895 and 0.01 near
  // 1105. Compared raw, the southern corner would seem the northern one and these points would
  // fall outside.
  EXPECT_TRUE(e.Contains(Punto(3.005, 0)));
  EXPECT_TRUE(e.Contains(Punto(3.005, -0.005)));
  EXPECT_FALSE(e.Contains(Punto(3.005, 0.05)));
  // Corner 1 came without margin, corner 2 with 10 m.
  EXPECT_NEAR(e.Height_Metres(), 0.02 * 110574 * 0.9996 + 10, 2);
  TPuntoCoord c;
  ASSERT_TRUE(e.Center(c));
  EXPECT_NEAR(Lat(c), 0, 1e-4);
  EXPECT_NEAR(Lon(c), 3.005, 1e-4);
}

TEST_F(ConDatums, ContainsIncludesTheBoundaryAndIntersectsTouching) {
  TRectCoord r(Punto(1, 40), Punto(2, 41));
  EXPECT_TRUE(r.Contains(Punto(1, 40)));
  EXPECT_TRUE(r.Contains(Punto(2, 40.5)));
  EXPECT_FALSE(r.Contains(Punto(2.001, 40.5)));
  EXPECT_FALSE(r.Contains(TPuntoCoord()));
  EXPECT_FALSE(TRectCoord().Contains(Punto(1.5, 40.5)));
  TRectCoord toca(Punto(2, 41), Punto(3, 42));
  // The two share only the corner (2, 41), which is enough because the comparison includes the
  // edges.
  EXPECT_TRUE(r.Intersects(toca));
  TRectCoord lejos(Punto(2.1, 40), Punto(3, 42));
  EXPECT_FALSE(r.Intersects(lejos));
  EXPECT_FALSE(r.Intersects(TRectCoord()));
  // The other rectangle in UTM is brought to this one's kind.
  TRectCoord utm;
  utm.Extend(Punto(1.5, 40.5));
  // This margin is what makes the rectangle UTM; without it both corners would stay in degrees and
  // the conversion would go untested.
  utm.Extend(Punto(1.6, 40.6), 10);
  EXPECT_TRUE(r.Intersects(utm));
  TRectCoord fuera;
  fuera.Extend(Punto(5, 40.5));
  fuera.Extend(Punto(5.1, 40.6), 10);
  EXPECT_FALSE(r.Intersects(fuera));
  // Extending by rectangles.
  TRectCoord suma;
  // An empty rectangle adds nothing and reports false, while an empty receiver simply takes over
  // the first valid one.
  EXPECT_FALSE(suma.Extend_By_Rect(TRectCoord()));
  EXPECT_TRUE(suma.Extend_By_Rect(r));
  EXPECT_TRUE(suma.Extend_By_Rect(toca));
  EXPECT_NEAR(suma.esquina1.x, 1, 1e-6);
  EXPECT_NEAR(suma.esquina2.y, 42, 1e-6);
  TRectCoordInt ri;
  EXPECT_FALSE(suma.Extend_By_RectInt(ri));
  ri.Extend(Punto(-1, 39));
  EXPECT_TRUE(suma.Extend_By_RectInt(ri));
  EXPECT_NEAR(suma.esquina1.x, -1, 1e-6);
}

TEST_F(ConDatums, MeasuresCentresAndCorners) {
  TRectCoord r(Punto(1, -10), Punto(2, 20));
  // Opposite sides of the equator measure on the equator.
  EXPECT_NEAR(r.Width_Metres(), 6378137.0 * M_PI / 180, 0.02);
  TRectCoord n(Punto(1, 50), Punto(2, 60));
  // Width is taken at the latitude of the rectangle nearest the equator, where it is greatest: 50
  // here, about 71555 m for one degree, against 111319 m for the rectangle above that spans
  // latitude 0.
  EXPECT_NEAR(n.Width_Metres(), std::cos(50 * M_PI / 180) * 6378137.0 * M_PI / 180, 0.02);
  EXPECT_GT(n.Height_Metres(), 1100000);
  EXPECT_DOUBLE_EQ(n.Max_Side_Metres(), std::max(n.Width_Metres(), n.Height_Metres()));
  EXPECT_EQ(TRectCoord().Height_Metres(), 0);
  EXPECT_EQ(TRectCoord().Max_Side_Metres(), 0);
  EXPECT_FALSE(TRectCoord().Is_Small());
  TPuntoCoord c;
  EXPECT_FALSE(TRectCoord().Center(c));
  n.Center_Fast(c);
  EXPECT_NEAR(Lon(c), 1.5, 1e-6);
  EXPECT_NEAR(Lat(c), 55, 1e-6);
  TPuntoCoord esquinas[4];
  n.Corners(esquinas);
  // Corners run counter-clockwise from the south-west: SW, SE, NE, NW.
  double const esperadas[4][2] = {{1, 50}, {2, 50}, {2, 60}, {1, 60}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Lon(esquinas[i]), esperadas[i][0], 1e-6) << i;
    EXPECT_NEAR(Lat(esquinas[i]), esperadas[i][1], 1e-6) << i;
  }
  EXPECT_NEAR(Lat(n.Corner_NW()), 60, 1e-6);
  EXPECT_NEAR(Lon(n.Corner_SE()), 2, 1e-6);
  TRectIGd b;
  TRectCoord al_reves(Punto(2, 60), Punto(1, 50));
  // Get_Bounds orders the corners itself, so no Normalize is needed first. Top is the larger
  // latitude.
  al_reves.Get_Bounds(b);
  EXPECT_NEAR(b.left, 1, 1e-6);
  EXPECT_NEAR(b.right, 2, 1e-6);
  EXPECT_NEAR(b.top, 60, 1e-6);
  EXPECT_NEAR(b.bottom, 50, 1e-6);
  TRectGrados f;
  TRectCoord().Get_Float_Bounds(f);
  EXPECT_EQ(f.lon_min, -1000);
  EXPECT_EQ(f.lat_max, -1000);
  n.Get_Float_Bounds(f);
  EXPECT_FLOAT_EQ(f.lat_max, 60);
  EXPECT_FALSE(n.Corner_Test());
}

TEST_F(ConDatums, NormalizeInflateAndClamps) {
  TRectCoord r(Punto(2, 60), Punto(1, 50));
  r.Normalize();
  EXPECT_NEAR(r.esquina1.x, 1, 1e-6);
  EXPECT_NEAR(r.esquina1.y, 50, 1e-6);
  r.Inflate(700);
  // The 700 m become the same 0.006366 degrees on both axes; the longitude step is not widened for
  // latitude.
  EXPECT_NEAR(r.esquina1.x, 1 - 0.006366, 1e-6);
  EXPECT_NEAR(r.esquina2.y, 60 + 0.006366, 1e-6);
  TRectCoord polo(Punto(1, 89.999), Punto(2, 89.9999));
  polo.Inflate(5000);
  // At that scale 5000 m is about 0.045 degrees, which would pass the pole, so the latitude stops
  // at exactly 90.
  EXPECT_EQ(polo.esquina2.y, 90);
  // UTM corners: whole corners swap by zone and x.
  TRectCoord u;
  // Longitude 6 divides zones 31 and 32. The western corner has x near 736000 and the eastern near
  // 268000, so ordering by x without the zone would reverse them.
  u.Extend(Punto(5.9, 43));
  u.Extend(Punto(6.1, 44), 1);
  std::swap(u.esquina1, u.esquina2);
  u.Normalize();
  EXPECT_LT(u.esquina1.zona, u.esquina2.zona);
  EXPECT_LT(u.esquina1.y, u.esquina2.y);
  u.Inflate(10);
  EXPECT_TRUE(u.Contains(Punto(6, 43.5)));
  ASSERT_TRUE(u.Clamp_Latitudes(43.2, 43.8));
  // Clamping to latitudes leaves the corners in degrees, so the values below are read as degrees,
  // not metres.
  EXPECT_EQ(u.esquina1.Tipo(), 1);
  EXPECT_NEAR(u.esquina1.y, 43.2, 1e-9);
  EXPECT_NEAR(u.esquina2.y, 43.8, 1e-9);
  ASSERT_TRUE(u.Clamp_Longitudes(5.95, 6.05));
  EXPECT_NEAR(u.esquina1.x, 5.95, 1e-9);
  TRectCoord p;
  p.valido = true;
  p.esquina1.Convert_To_Kind(90, false);
  EXPECT_FALSE(p.Clamp_Latitudes(0, 1));
}

TEST_F(ConDatums, Wgs84Boxes) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  *Coord_Settings().datum = ed50;
  TRectCoord r;
  // The box is given in WGS 84 but stored in the current datum, so corner 1 must equal the same
  // point shifted from datum 0 to ed50.
  r.Set_From_WGS84(2, 41, 3, 42);
  EXPECT_TRUE(r.Is_Valid());
  TPuntoGrados g(2, 41);
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(g, 0, ed50, error));
  EXPECT_NEAR(r.esquina1.x, g.lon, 1e-9);
  EXPECT_NEAR(r.esquina1.y, g.lat, 1e-9);
  TRectIGd b;
  r.Get_Box_WGS84(b);
  EXPECT_NEAR(b.left, 2, 1e-5);
  EXPECT_NEAR(b.bottom, 41, 1e-5);
  EXPECT_NEAR(b.right, 3, 1e-5);
  EXPECT_NEAR(b.top, 42, 1e-5);
  double a1 = 1, a2 = 1, a3 = 1, a4 = 1;
  TRectCoord().Get_WGS84(a1, a2, a3, a4);
  EXPECT_EQ(a1 + a2 + a3 + a4, 0);
}

TEST(RectCoordInt, IntegerExtents) {
  TRectCoordInt r;
  EXPECT_TRUE(r.Is_Empty());
  TPuntoCoord c;
  EXPECT_FALSE(r.Center(c));
  EXPECT_FALSE(r.Contains(Punto(0, 0)));
  r.Extend(TPuntoCoord());
  EXPECT_TRUE(r.Is_Empty());
  r.Extend(Punto(1, 40));
  r.Extend(Punto(2, 41));
  EXPECT_FALSE(r.Is_Empty());
  EXPECT_TRUE(r.Contains(Punto(1.5, 40.5)));
  // The boundary is outside; a margin brings it in.
  EXPECT_FALSE(r.Contains(Punto(1, 40.5)));
  // The margin is in integer units: moving the edge out by one is enough for the strict comparison
  // to accept a point lying on it.
  EXPECT_TRUE(r.Contains_With_Margin(Punto(1, 40.5), 1));
  ASSERT_TRUE(r.Center(c));
  EXPECT_NEAR(Lon(c), 1.5, 1e-6);
  TRectCoordInt otro;
  otro.Extend(Punto(2, 41));
  otro.Extend(Punto(3, 42));
  // Touching at (2, 41) counts as intersecting, although Contains leaves the boundary out.
  EXPECT_TRUE(r.Intersects(otro));
  EXPECT_FALSE(r.Intersects(TRectCoordInt()));
  TRectCoordInt lejos;
  lejos.Extend(Punto(5, 41));
  EXPECT_FALSE(r.Intersects(lejos));
  // Centres and margins do not overflow at the ends of the range.
  TRectCoordInt extremo;
  extremo.lon_min = INT32_MAX - 10;
  extremo.lon_max = INT32_MAX;
  extremo.lat_min = 1073741000;
  extremo.lat_max = 1073741820;
  ASSERT_TRUE(extremo.Center(c));
  // Adding the two longitudes in 32 bits would overflow; the middle of a span of 10 lies 5 below
  // the top.
  EXPECT_EQ(c.lon, INT32_MAX - 5);
  TPuntoCoord borde;
  borde.Set_Raw(INT32_MAX - 1, 1073741800);
  EXPECT_TRUE(extremo.Contains_With_Margin(borde, INT32_MAX));

  TRectGrados f;
  // A default float rectangle empties r, dropping the extent it held.
  r.Set_From_Grados(f);
  EXPECT_TRUE(r.Is_Empty());
  f.lon_min = 1;
  f.lat_min = 40;
  f.lon_max = 2;
  f.lat_max = 41;
  r.Set_From_Grados(f);
  EXPECT_EQ(r.lon_min, static_cast<int32_t>(1.0f * TPuntoCoord::kUnidadesPorGrado));
  EXPECT_EQ(r.lat_max, static_cast<int32_t>(41.0f * TPuntoCoord::kUnidadesPorGrado));
  // Far beyond the integer range once scaled, so the result saturates instead of wrapping.
  f.lon_max = 1e9f;
  r.Set_From_Grados(f);
  EXPECT_EQ(r.lon_max, INT32_MAX);
  TPuntoCoord mn;
  TPuntoCoord mx;
  r.Min_Corner(mn);
  r.Max_Corner(mx);
  EXPECT_EQ(mn.lat, r.lat_min);
  EXPECT_EQ(mx.lon, r.lon_max);
}

TEST(RectGrados, FloatTests) {
  TRectGrados r;
  RectGrados_Clear(r);
  EXPECT_FALSE(RectGrados_Contains(r, Punto(1, 1), 0));
  r.lon_min = 1;
  r.lat_min = 40;
  r.lon_max = 2;
  r.lat_max = 41;
  EXPECT_TRUE(RectGrados_Contains(r, Punto(1.5, 40.5), 0));
  EXPECT_FALSE(RectGrados_Contains(r, Punto(1, 40.5), 0));
  // Here the margin is in degrees: 1 - 0.1 = 0.9, which is west of 0.95.
  EXPECT_TRUE(RectGrados_Contains(r, Punto(0.95, 40.5), 0.1f));
  EXPECT_FALSE(RectGrados_Contains(r, TPuntoCoord(), 1000));
  // The first segment lies wholly west of the rectangle and the second wholly north. The two
  // accepted ones have both ends outside and cross it, the last along its diagonal from (1, 40) to
  // (2, 41).
  EXPECT_FALSE(RectGrados_Segment_Test(r, Punto(0, 40), Punto(0.5, 42)));
  EXPECT_FALSE(RectGrados_Segment_Test(r, Punto(0, 42), Punto(3, 43)));
  EXPECT_TRUE(RectGrados_Segment_Test(r, Punto(0, 40.5), Punto(3, 40.5)));
  EXPECT_TRUE(RectGrados_Segment_Test(r, Punto(0, 39), Punto(3, 42)));
}

TEST_F(ConDatums, OrderOfExtendedPoints) {
  TPuntoCoordE a(Punto(2, 41));
  TPuntoCoordE b(Punto(3, 40));
  EXPECT_EQ(TPuntoCoordE::Compare_X(a, b), -1);
  EXPECT_EQ(TPuntoCoordE::Compare_Y(a, b), 1);
  EXPECT_EQ(TPuntoCoordE::Compare_X(a, a), 0);
  TPuntoCoordE u = b;
  ASSERT_TRUE(u.Convert_To_Kind(0, true));
  // With mixed kinds the comparison still follows the place, and swapping the arguments flips the
  // sign.
  EXPECT_EQ(TPuntoCoordE::Compare_X(u, a), 1);
  EXPECT_EQ(TPuntoCoordE::Compare_X(a, u), -1);
  EXPECT_EQ(TPuntoCoordE::Compare_Y(a, u), 1);
  TPuntoCoordE m = TPuntoCoordE::Min_X(u, a);
  // The western point is a, given in degrees, yet it comes back in UTM, the kind of the first
  // argument.
  EXPECT_EQ(m.Tipo(), 0);
  EXPECT_EQ(m.zona, 31);
  EXPECT_LT(m.x, u.x);
  TPuntoUTM ua;
  ASSERT_TRUE(Punto(2, 41).Get_UTM(ua));
  EXPECT_NEAR(TPuntoCoordE::Max_Y(u, a), ua.y, 0.01);
  EXPECT_DOUBLE_EQ(TPuntoCoordE::Min_Y(a, b), b.y);
  EXPECT_DOUBLE_EQ(TPuntoCoordE::Max_X(a, b).x, b.x);
  TPuntoUTM z30;
  z30.zona = 30;
  z30.x = 900000;
  TPuntoUTM z31;
  z31.zona = 31;
  z31.x = 100000;
  // The zone decides before x: 900000 in zone 30 is west of 100000 in zone 31.
  EXPECT_EQ(TPuntoUTM::Compare_X(z30, z31), -1);
  TPuntoUTM sur;
  sur.zona = 31;
  sur.banda = 'M';
  sur.y = 9999000;
  TPuntoUTM norte = sur;
  norte.banda = 'N';
  norte.y = 1000;
  // Northing 9999000 in band M means 1000 m south of the equator, so it sorts below 1000 in band
  // N.
  EXPECT_EQ(TPuntoUTM::Compare_Y(sur, norte), -1);
  // b's x, zone and band; a's northing stays where it is on b's band's scale.
  TPuntoUTM mx = TPuntoUTM::Max_X(sur, z31);
  EXPECT_EQ(mx.x, 100000);
  EXPECT_EQ(mx.banda, 0);
  // Band 0 counts as northern, so the southern northing becomes 9999000 - 10000000 = -1000.
  EXPECT_EQ(mx.y, -1000);
}

}  // namespace
