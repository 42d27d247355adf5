/*
 * Checks distances, bearings, plane offsets, moves and angle folding for geographic points.
 * Expected values come from formulas written out in the tests, from one method compared with
 * another, or from GeographicLib's GeodSolve and GeoConvert, run as external programs with one
 * line of text per case. A number selects the method, and the numbering differs by operation: for
 * distances 0 is the UTM plane, 2 the great circle, 3 the ellipsoid series, 4 flat and 5 quick
 * flat, whereas for bearings 0 is the ellipsoid and 1 flat. TPuntoGrados takes longitude first,
 * while the external programs are given and return latitude first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/transverse_mercator.h"
#include "engine/gl3d/vector2d.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::ConDatums;

constexpr double kPi = 3.14159265358979323846;

using geo_test::Punto;

// ---- Methods ----

TEST_F(ConDatums, DistanceMethodsFollowTheirFormulas) {
  // One degree of longitude at 60 N is as long as half a degree of latitude, since cos 60 = 0.5.
  TPuntoGrados const a(0, 60);
  TPuntoGrados const b(1, 60);
  struct Caso {
    char const* que;
    TPuntoGrados p, q;
    int metodo;
    double metros;
    double tolerancia;
  };
  // Metres in one degree of a great circle on a sphere of radius 6371000 m.
  double const grado = 111194.92664455874;
  // The flat method takes its cosine from the first point: from latitude 0 it is 1, so one degree
  // of longitude counts in full although the other end is at 60 N. The quick one adds the
  // differences, 0.7 * 1 + 1 = 1.7 degrees, whatever the latitude. The short great-circle case is
  // about 4.6 m long. An unknown method number gives 0, not -1.
  Caso const casos[] = {
      {"flat, half a degree of latitude", a, b, 4, grado / 2, 1e-6},
      {"flat, the other way", b, a, 4, grado / 2, 1e-6},
      {"flat scales by the first latitude only", TPuntoGrados(0, 0), TPuntoGrados(1, 60), 4,
       std::hypot(1.0, 60.0) * grado, 1e-6},
      {"quick flat weighs longitude by 0.7", TPuntoGrados(0, 80), TPuntoGrados(1, 81), 5, 1.7 * 111194.93, 0.02},
      {"great circle on the equator", TPuntoGrados(0, 0), TPuntoGrados(1, 0), 2, 6371000 * kPi / 180, 1e-6},
      {"great circle of identical points", a, a, 2, 0, 0},
      {"great circle below 10 m is flat", TPuntoGrados(0, 45), TPuntoGrados(0.00004, 45.00003), 2,
       std::hypot(0.00004 * std::cos(45 * kPi / 180), 0.00003) * grado, 1e-9},
      {"great circle of antipodes", TPuntoGrados(0, 0), TPuntoGrados(180, 0), 2, 6371000 * kPi, 1e-6},
      {"method 6", a, b, 6, 0, 0},
      {"method -1", a, b, -1, 0, 0},
  };
  for (Caso const& c : casos) {
    EXPECT_NEAR(TPuntoGrados::Distance(c.p, c.q, c.metodo), c.metros, c.tolerancia) << c.que;
  }
  // Method 1 matches the great circle on this line of some 56 km, and the flat method on the next
  // one, about 2.4 m long.
  EXPECT_EQ(TPuntoGrados::Distance(a, b, 1), TPuntoGrados::Distance(a, b, 2));
  EXPECT_EQ(TPuntoGrados::Distance(TPuntoGrados(3, 40), TPuntoGrados(3.00001, 40.00002), 1),
            TPuntoGrados::Distance(TPuntoGrados(3, 40), TPuntoGrados(3.00001, 40.00002), 4));
}

TEST_F(ConDatums, DistancesToAnUnsetPointAreMinusOne) {
  TPuntoCoord const p = Punto(2, 41);
  TPuntoCoord const vacio;
  // -1 marks an unset end in each distance method, so callers must test for it before adding up
  // lengths. The unset point is tried on both sides because either operand can be the empty one.
  for (int metodo = 0; metodo <= 5; ++metodo) {
    EXPECT_EQ(p.Distance(vacio, metodo), -1) << metodo;
    EXPECT_EQ(vacio.Distance(p, metodo), -1) << metodo;
  }
  EXPECT_EQ(p.Fast_Distance(vacio), -1);
  EXPECT_EQ(vacio.Fast_Distance(vacio), -1);
  EXPECT_EQ(p.Bearing_To(vacio, 1), -1.0f);
}

TEST_F(ConDatums, UtmPlaneDistanceAcrossZones) {
  // Zones 30 and 31 meet at 0 degrees: measured in a's zone, close to the great circle.
  TPuntoCoord const a = Punto(-0.5, 40);
  TPuntoCoord const b = Punto(0.5, 40.2);
  double const plano = a.Distance(b, 0);
  double const elipsoide = a.Distance(b, 3);
  EXPECT_NEAR(plano, elipsoide, elipsoide * 0.001);
  TPuntoUTM ua;
  TPuntoUTM ub;
  ASSERT_TRUE(a.Get_UTM(ua));
  ASSERT_TRUE(b.Get_UTM(ub));
  EXPECT_EQ(ua.zona, 30);
  EXPECT_EQ(ub.zona, 31);
  // To_Zone rewrites the point in place, so a copy is converted and ub keeps its own zone.
  TPuntoUTM ub30 = ub;
  DString error;
  // T is the latitude band from 40 to 48 N, which holds both points.
  ASSERT_TRUE(ub30.To_Zone(30, 'T', error));
  // Pins down which plane is used: b is re-projected into the zone of a before the plain
  // hypotenuse is taken.
  EXPECT_DOUBLE_EQ(plano, std::hypot(ub30.x - ua.x, ub30.y - ua.y));
  // Zones 30 and 33 are too far apart: the great circle measures.
  TPuntoCoord const c = Punto(15.5, 40.2);
  EXPECT_NEAR(a.Distance(c, 0), a.Distance(c, 2), 0.01);
  // Two points of one zone on both sides of the equator.
  TPuntoCoord const n = Punto(3, 0.01);
  TPuntoCoord const s = Punto(3, -0.01);
  // Northings start again at the equator, with 10,000 km added in the south. Unless both points
  // are brought to one hemisphere the result is off by that amount; the right length is about
  // 2210.6 m. 0.9996 is the UTM scale on the central meridian, here 3 E.
  EXPECT_NEAR(n.Distance(s, 0), 2 * 0.01 * 110574 * 0.9996, 1);
  vector2D v;
  ASSERT_TRUE(n.UTM_Offset_To(s, v));
  EXPECT_NEAR(v.x, 0, 1e-6);
  // The offset is destination minus origin, so a point to the south gives a negative y.
  EXPECT_NEAR(v.y, -2 * 0.01 * 110574 * 0.9996, 1);
}

TEST_F(ConDatums, OffsetsNeedPlausiblePoints) {
  // Starts away from zero, so the checks below show that a refused call writes zeros into the
  // vector.
  vector2D v(5, 5);
  EXPECT_FALSE(Punto(0, 0).UTM_Offset_To(Punto(1, 1), v));
  EXPECT_EQ(v.x, 0);
  EXPECT_EQ(v.y, 0);
  // Latitude 93 does not exist; the implausible point may be the destination as well as the
  // origin.
  EXPECT_FALSE(Punto(1, 1).UTM_Offset_To(Punto(1, 93), v));
  ASSERT_TRUE(Punto(2, 41).UTM_Offset_To(Punto(2.01, 41.01), v));
  // The 15 m leave room for grid north. At 2 E, one degree west of the central meridian, it is
  // turned about 0.66 degree from true north, which moves the 1.1 km northward leg some 13 m
  // sideways.
  EXPECT_NEAR(v.x, 0.01 * 111320 * std::cos(41 * kPi / 180), 15);
  EXPECT_NEAR(v.y, 0.01 * 111050, 15);
}

TEST(FastDistance, IntegerEstimateOfNearPoints) {
  TPuntoCoord a;
  TPuntoCoord b;
  a.Set_Raw(0, 0);
  b.Set_Raw(0, 16777216);
  // The largest latitude difference accepted, 2^24 units or 2.8125 degrees. 16777216 >> 8 = 65536,
  // times 1221 and >> 8 gives 312576 m. One unit more, below, returns -1.
  EXPECT_EQ(a.Fast_Distance(b), ((16777216 >> 8) * 1221) >> 8);
  b.Set_Raw(0, 16777217);
  EXPECT_EQ(a.Fast_Distance(b), -1);
  // Longitude words weigh 11/16; the difference is taken in 64 bits.
  a.Set_Raw(INT32_MIN / 2 + 10, 100);
  b.Set_Raw(INT32_MIN / 2 + 10 + 160000, 100);
  // 160000 * 11 / 16 = 110000; >> 8 = 429; 429 * 1221 >> 8 = 2046. Both shifts drop the remainder,
  // so the expected value has to be built in the same order.
  EXPECT_EQ(a.Fast_Distance(b), (((160000 * 11 / 16) >> 8) * 1221) >> 8);
  EXPECT_EQ(b.Fast_Distance(a), a.Fast_Distance(b));
  TPuntoCoord const c = Punto(2, 41);
  TPuntoCoord const d = Punto(2, 44);
  // Three degrees of latitude pass the 2.8125 degree limit, so the quick estimate declines and the
  // caller needs another method.
  EXPECT_EQ(c.Fast_Distance(d), -1);
  // Extreme words do not overflow.
  a.Set_Raw(INT32_MIN, 0);
  b.Set_Raw(INT32_MAX, 0);
  EXPECT_EQ(a.Fast_Distance(b), -1);
}

TEST(Distance3D, AltitudesBelowMinus950CountAsZero) {
  TPuntoCoord a = Punto(0, 0, 100);
  TPuntoCoord b = Punto(0, 0, 40);
  // The second argument is the horizontal distance: 60 m of height and 80 m along the ground make
  // 100 m.
  EXPECT_FLOAT_EQ(a.Distance_3D(b, 80), 100.0f);
  b.altitud = TPuntoCoord::kSinAltitud;
  // The missing altitude counts as 0, so the height difference is the whole 100 m of a.
  EXPECT_FLOAT_EQ(a.Distance_3D(b, 0), 100.0f);
}

TEST_F(ConDatums, FlatAndEllipsoidBearings) {
  TPuntoCoord const o = Punto(2, 41);
  struct Caso {
    TPuntoCoord destino;
    int metodo;
    double radianes;
  };
  // Bearings run clockwise from north in radians. Due north is 0 with the flat method and 2 pi
  // with the ellipsoid one, so code comparing the two has to fold the difference. The diagonal is
  // 0.6477, about 37 degrees and not 45, because a degree of longitude is shorter at 41 N.
  Caso const casos[] = {
      {Punto(2.1, 41), 1, kPi / 2},    {Punto(2, 41.1), 1, 0},          {Punto(2, 40.9), 1, kPi},
      {Punto(1.9, 41), 1, 3 * kPi / 2}, {Punto(2, 41.1), 0, 2 * kPi},   {Punto(2, 40.9), 0, kPi},
      {Punto(2.1, 41.1), 0, 0.6477},    {Punto(1.9, 40.9), 0, 0.6477 + kPi},
  };
  for (Caso const& c : casos) {
    EXPECT_NEAR(o.Bearing_To(c.destino, c.metodo), c.radianes, 2e-3) << c.metodo;
  }
  // With no direction to give, the flat method returns -1 and the ellipsoid one 0, which cannot be
  // told apart from a bearing to the north.
  EXPECT_EQ(o.Bearing_To(o, 1), -1.0f);
  EXPECT_EQ(o.Bearing_To(o, 0), 0.0f);
}

// Peer: GeographicLib GeodSolve (the exact geodesic on WGS 84), 64 lines per length from latitudes -70
// to 80 in 8 directions. The second-order series is a short-line formula; measured: distance within
// 0.03 mm at 10 km, 3 cm at 100 km and 26 m at 1000 km, bearing within 8e-5, 8e-4 and 8e-3 degree.
// The bounds are those with some room.
TEST_F(ConDatums, EllipsoidSeriesAgainstTheGeodesic) {
  // Line length and the largest errors allowed at that length.
  struct Fila {
    double km;
    double metros;     // distance error
    double grados;     // bearing error
  };
  Fila const filas[] = {{1, 1e-4, 2e-5}, {10, 1e-3, 2e-4}, {100, 0.05, 2e-3}, {1000, 40, 0.02}};
  double const azimuts[] = {0, 30, 75, 90, 135, 180, 225, 300};
  double const latitudes[] = {-70, -40, -5, 0, 20, 45, 65, 80};
  for (Fila const& f : filas) {
    std::string entrada;
    struct Caso {
      TPuntoGrados a, b;
    };
    std::vector<Caso> casos;
    // The end points come from the direct geodesic problem.
    std::string directa;
    // Each input line is latitude, longitude, azimuth and distance in metres. The loops further
    // down repeat this nesting, and k relies on it to pair answers with starts.
    for (double lat : latitudes) {
      for (double az : azimuts) directa += std::to_string(lat) + " 2.5 " + std::to_string(az) + " " +
                                           std::to_string(f.km * 1000) + "\n";
    }
    std::vector<std::string> fin = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-p 9", directa);
    ASSERT_EQ(fin.size(), std::size(latitudes) * std::size(azimuts));
    size_t k = 0;
    for (double lat : latitudes) {
      for (size_t i = 0; i < std::size(azimuts); ++i, ++k) {
        std::vector<double> v = geo_test::Numeros(fin[k]);
        // The answer begins with latitude and longitude, hence the swapped indices.
        casos.push_back({TPuntoGrados(2.5, lat), TPuntoGrados(v[1], v[0])});
        // Cuts the last column, the azimuth at the end point, and passes the rest on as text. The
        // inverse problem then starts from the very digits that were parsed into casos.
        entrada += std::to_string(lat) + " 2.5 " + fin[k].substr(0, fin[k].rfind(' ')) + "\n";
      }
    }
    std::vector<std::string> inversa = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-i -p 9", entrada);
    ASSERT_EQ(inversa.size(), casos.size());
    double peor_d = 0;
    double peor_r = 0;
    for (size_t i = 0; i < casos.size(); ++i) {
      std::vector<double> v = geo_test::Numeros(inversa[i]);
      double d = 0;
      double r = 0;
      ASSERT_TRUE(TPuntoGrados::Ellipsoid_Distance_Bearing(casos[i].a, casos[i].b, d, r));
      // Distance with method 3 has to give the same length as the combined call.
      EXPECT_DOUBLE_EQ(d, TPuntoGrados::Distance(casos[i].a, casos[i].b, 3));
      // GeodSolve gives azimuths from -180 to 180, the series a full turn: -60 becomes 300.
      double az = v[0] < 0 ? v[0] + 360 : v[0];
      double diferencia = std::fabs(r * 180 / kPi - az);
      // Takes the short way round, so that 359.9999 against 0 counts as 0.0001 degree.
      if (diferencia > 180) diferencia = 360 - diferencia;
      peor_d = std::max(peor_d, std::fabs(d - v[2]));
      peor_r = std::max(peor_r, diferencia);
    }
    std::printf("%6.0f km: distance %.6f m, bearing %.7f degrees\n", f.km, peor_d, peor_r);
    EXPECT_LT(peor_d, f.metros) << f.km;
    EXPECT_LT(peor_r, f.grados) << f.km;
  }
}

// Peer: GeographicLib GeodSolve. Lines of about 100 km that cross the 180th meridian (their ends on
// its two sides, or given a turn away), in eight directions from four latitudes, and the pair of the
// review: the ellipsoid bearing (method 0) and the series distance within the series' bounds at
// 100 km (2e-3 degree, 5 cm).
TEST_F(ConDatums, EllipsoidBearingAcrossTheAntimeridian) {
  // Start and end of one line; the end may lie on the other side of the meridian or be written a
  // full turn away.
  struct Caso {
    TPuntoGrados a, b;
  };
  std::vector<Caso> casos = {{TPuntoGrados(178.9, 42.7), TPuntoGrados(-179.9, 42.6)},
                             {TPuntoGrados(-179.9, 42.6), TPuntoGrados(178.9, 42.7)}};
  // Starts on both sides of the meridian; the direct problem gives ends in [-180, 180].
  double const salidas[] = {179.6, -179.6, 180, 359.8};
  double const latitudes[] = {-60, -10, 20, 65};
  double const azimuts[] = {10, 60, 90, 135, 200, 250, 270, 330};
  std::string directa;
  for (double lon : salidas)
    for (double lat : latitudes)
      for (double az : azimuts)
        directa += std::to_string(lat) + " " + std::to_string(lon) + " " + std::to_string(az) + " 100000\n";
  std::vector<std::string> const fin = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-p 9", directa);
  ASSERT_EQ(fin.size(), std::size(salidas) * std::size(latitudes) * std::size(azimuts));
  size_t k = 0;
  for (double lon : salidas)
    for (double lat : latitudes)
      for (size_t i = 0; i < std::size(azimuts); ++i, ++k) {
        std::vector<double> const v = geo_test::Numeros(fin[k]);
        ASSERT_GE(v.size(), 2u);
        // The end keeps the longitude as GeodSolve wrote it. From a start at 359.8 it is therefore
        // about a turn away in number, although the points are 100 km apart.
        casos.push_back({TPuntoGrados(lon, lat), TPuntoGrados(v[1], v[0])});
      }
  std::string inversa;
  char b[160];
  for (Caso const& c : casos) {
    // Written from casos itself, including the two pairs placed there by hand, so that answer i
    // belongs to casos[i].
    std::snprintf(b, sizeof(b), "%.12f %.12f %.12f %.12f\n", c.a.lat, c.a.lon, c.b.lat, c.b.lon);
    inversa += b;
  }
  std::vector<std::string> const geodesica = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-i -p 9", inversa);
  ASSERT_EQ(geodesica.size(), casos.size());
  for (size_t i = 0; i < casos.size(); ++i) {
    Caso const& c = casos[i];
    SCOPED_TRACE(std::to_string(c.a.lon) + " " + std::to_string(c.a.lat) + " to " + std::to_string(c.b.lon) + " " +
                 std::to_string(c.b.lat));
    std::vector<double> const v = geo_test::Numeros(geodesica[i]);
    ASSERT_EQ(v.size(), 3u);
    double d = 0;
    double r = 0;
    ASSERT_TRUE(TPuntoGrados::Ellipsoid_Distance_Bearing(c.a, c.b, d, r));
    EXPECT_NEAR(d, v[2], 0.05);
    // The remainder folds the difference into -180 to 180, so 359.9995 against -0.0005 counts as 0
    // and not as 360.
    double diferencia = std::fabs(std::remainder(r * 180 / kPi - v[0], 360.0));
    EXPECT_LT(diferencia, 2e-3) << r * 180 / kPi << " against " << v[0];
    EXPECT_NEAR(TPuntoGrados::Bearing_To(c.a, c.b, 0), r, 1e-6);
  }
}

// The flat methods and the flat bearing measure a pair across the 180th meridian as the same pair
// with one end a turn away, where the raw difference is already short.
TEST_F(ConDatums, FlatMethodsAcrossTheAntimeridian) {
  // b_seguido is the place of b written one turn away, on the same side as a: -179.9 becomes
  // 180.1, which is 1.2 degrees from 178.9.
  struct Par {
    TPuntoGrados a, b, b_seguido;
  };
  Par const pares[] = {
      {TPuntoGrados(178.9, 42.7), TPuntoGrados(-179.9, 42.6), TPuntoGrados(180.1, 42.6)},
      {TPuntoGrados(-179.95, -30), TPuntoGrados(179.97, -30.02), TPuntoGrados(-180.03, -30.02)},
      {TPuntoGrados(359.9, 10), TPuntoGrados(0.05, 10.01), TPuntoGrados(360.05, 10.01)},
  };
  for (Par const& p : pares) {
    for (int metodo : {0, 2, 3, 4, 5}) {
      double const seguido = TPuntoGrados::Distance(p.a, p.b_seguido, metodo);
      // Needed because the next check compares two results of the same code: two equal zeros, or
      // two -1 marks, would otherwise pass.
      EXPECT_GT(seguido, 0) << metodo;
      EXPECT_NEAR(TPuntoGrados::Distance(p.a, p.b, metodo), seguido, seguido * 1e-6) << metodo << " " << p.a.lon;
    }
    EXPECT_NEAR(TPuntoGrados::Bearing_To(p.a, p.b, 1), TPuntoGrados::Bearing_To(p.a, p.b_seguido, 1), 1e-6);
    EXPECT_NEAR(TPuntoGrados::Bearing_To(p.a, p.b, 0), TPuntoGrados::Bearing_To(p.a, p.b_seguido, 0), 1e-6);
  }
}

// ---- Move ----

TEST_F(ConDatums, MoveAlongABearingInTheUtmPlane) {
  TPuntoCoord const o = Punto(2, 41, 150);
  TPuntoCoord p;
  o.Move(p, kPi / 2, 1000);
  // Move shifts the position in the plane and carries the altitude over to the new point.
  EXPECT_FLOAT_EQ(p.altitud, 150);
  EXPECT_NEAR(o.Distance(p, 0), 1000, 0.05);
  // The move follows grid east, while this bearing refers to true north. One degree from the
  // central meridian at 41 N the two differ by about 0.0115 radian, inside the tolerance of 0.02.
  EXPECT_NEAR(o.Bearing_To(p, 1), kPi / 2, 0.02);
  TPuntoCoord q;
  // A negative distance goes backwards along the same bearing, so this returns to the start.
  p.Move(q, kPi / 2, -1000);
  EXPECT_NEAR(o.Distance(q, 0), 0, 0.05);
  TPuntoCoord r;
  // Moving an unset point leaves the destination unset, so there is no error result to look at;
  // Rellenado tells.
  TPuntoCoord().Move(r, 0, 10);
  EXPECT_FALSE(r.Rellenado());
}

// Peers: GeographicLib GeodSolve (the geodesic) for the lengths and GeoConvert (UTM both ways) for the
// moved points. Points on the two sides of the 180th meridian, or given a turn away from the
// longitudes the zones number, are measured and moved as the same points in [-180, 180).
TEST_F(ConDatums, UtmDistanceAndMoveAcrossTheAntimeridian) {
  struct Par {
    double lon_a, lat_a, lon_b, lat_b;
  };
  // Zone numbers 59 apart are measured on the great circle (a sphere, within 0.5% of the geodesic);
  // neighbouring zones in the plane of the first (within the UTM scale, 0.1%).
  Par const pares[] = {
      {179.99, 10, 180, 10},       {179.999, -33, -179.999, -33.001}, {-180, 60, 179.98, 60.01},
      {359.99, 45, 0.01, 45},      {-359, 10, -358.99, 10.01},        {190, 60, 190.02, 60},
  };
  std::string entrada;
  for (Par const& p : pares) {
    entrada += std::to_string(p.lat_a) + " " + std::to_string(p.lon_a) + " " + std::to_string(p.lat_b) + " " +
               std::to_string(p.lon_b) + "\n";
  }
  std::vector<std::string> const geodesica = geo_test::Ejecuta_Peer("GeodSolve", "geographiclib-tools", "-i -p 6", entrada);
  ASSERT_EQ(geodesica.size(), std::size(pares));
  for (size_t i = 0; i < std::size(pares); ++i) {
    Par const& p = pares[i];
    // The third number of the inverse answer is the length; the two before it are azimuths.
    double const s12 = geo_test::Numeros(geodesica[i])[2];
    double const d = Punto(p.lon_a, p.lat_a).Distance(Punto(p.lon_b, p.lat_b), 0);
    EXPECT_NEAR(d, s12, s12 * 0.005) << p.lon_a << " " << p.lat_a << " to " << p.lon_b << " " << p.lat_b;
  }

  // A start, a bearing in radians and a length in metres.
  struct Paso {
    double lon, lat, rumbo, metros;
  };
  Paso const pasos[] = {
      {180, 10, 0, 1000}, {-180, 10, kPi / 2, 1000}, {190, -20, 0, 1000}, {-359, 45, kPi, 500}, {359.5, 70, 0, 1000},
  };
  for (Paso const& m : pasos) {
    SCOPED_TRACE(std::to_string(m.lon) + " " + std::to_string(m.lat));
    // GeoConvert picks the zone itself. Its answer, zone with hemisphere, easting and northing, is
    // the reference plane for the move.
    std::vector<std::string> const utm = geo_test::Ejecuta_Peer(
        "GeoConvert", "geographiclib-tools", "-u -p 6", std::to_string(m.lat) + " " + std::to_string(m.lon) + "\n");
    ASSERT_EQ(utm.size(), 1u);
    char zona[8] = {};
    double x = 0;
    double y = 0;
    // The width 7 leaves room for the final zero in the eight-character buffer.
    ASSERT_EQ(std::sscanf(utm[0].c_str(), "%7s %lf %lf", zona, &x, &y), 3) << utm[0];
    char movido[128];
    // The expected move is plain plane geometry: sine of the bearing to the east, cosine to the
    // north. Bearing pi with 500 m lowers the northing by 500.
    std::snprintf(movido, sizeof(movido), "%s %.6f %.6f\n", zona, x + m.metros * std::sin(m.rumbo),
                  y + m.metros * std::cos(m.rumbo));
    std::vector<std::string> const grados = geo_test::Ejecuta_Peer("GeoConvert", "geographiclib-tools", "-p 9", movido);
    ASSERT_EQ(grados.size(), 1u);
    std::vector<double> const esperado = geo_test::Numeros(grados[0]);
    ASSERT_EQ(esperado.size(), 2u);
    TPuntoCoord destino;
    Punto(m.lon, m.lat, 7).Move(destino, m.rumbo, m.metros);
    ASSERT_TRUE(destino.Rellenado());
    EXPECT_FLOAT_EQ(destino.altitud, 7);
    double lon = 0;
    double lat = 0;
    destino.Get_Position(lon, lat);
    // Within two units of the compact point (3.4e-7 degree, 4 cm).
    EXPECT_NEAR(lat, esperado[0], 3.4e-7);
    // 180 and -180 are the same meridian, so a difference of a whole turn has to count as zero.
    EXPECT_NEAR(std::remainder(lon - esperado[1], 360.0), 0, 3.4e-7) << lon;
  }
}

// ---- Angles ----

TEST(Angles, FoldingAndDifferences) {
  // Both ends of the range are kept: a difference of exactly 180 stays 180, and -180 stays -180.
  // One degree beyond, 181 folds to -179.
  EXPECT_EQ(Angle_Difference_Degrees(190, 10), 180);
  EXPECT_EQ(Angle_Difference_Degrees(10, 190), -180);
  EXPECT_EQ(Angle_Difference_Degrees(720, 0), 0);
  EXPECT_EQ(Angle_Difference_Degrees(-540, 0), -180);
  EXPECT_EQ(Angle_Difference_Degrees(181, 0), -179);
  // The difference is 4294967295, too large for 32 bits. Modulo 360 it is 255, which folds to
  // -105.
  EXPECT_EQ(Angle_Difference_Degrees(INT32_MAX, INT32_MIN), -105);
  EXPECT_DOUBLE_EQ(Normalize_Angle_2Pi(-0.1), 2 * kPi - 0.1);
  // A full turn is left as 2 pi and not folded to 0, so the range is closed at its upper end.
  EXPECT_DOUBLE_EQ(Normalize_Angle_2Pi(2 * kPi), 2 * kPi);
  EXPECT_DOUBLE_EQ(Normalize_Angle_2Pi(7), 7 - 2 * kPi);
  EXPECT_NEAR(Normalize_Angle_2Pi(1e12), std::fmod(1e12, 2 * kPi), 1e-3);
  // NaN and infinity come back as they are; folding has to end for them as well.
  EXPECT_TRUE(std::isnan(Normalize_Angle_2Pi(std::nan(""))));
  EXPECT_TRUE(std::isinf(Normalize_Angle_2Pi(INFINITY)));
  EXPECT_DOUBLE_EQ(Complement_Angle(0.25), kPi / 2 - 0.25);
  // 3 - (-3) = 6 is more than half a turn, so a full turn is taken off: about -0.283.
  EXPECT_DOUBLE_EQ(Angle_Difference_Double(3, -3), 6 - 2 * kPi);
  EXPECT_DOUBLE_EQ(Angle_Difference_Double(-3, 3), 2 * kPi - 6);
  EXPECT_NEAR(Angle_Difference_Double(1e9, 0), std::remainder(1e9, 2 * kPi), 1e-6);
  EXPECT_FLOAT_EQ(Angle_Difference(3.0f, -3.0f), 6.0f - 6.2831855f);
  EXPECT_FLOAT_EQ(Angle_Difference(0.5f, 0.25f), 0.25f);
  // Floats of this size lie much further apart than a full turn, so the exact angle means nothing
  // and the range alone is checked.
  EXPECT_LE(std::fabs(Angle_Difference(1e20f, 0.0f)), 3.1415927f);
  EXPECT_TRUE(std::isinf(Angle_Difference(INFINITY, 0.0f)));
}

}  // namespace
