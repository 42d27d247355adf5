/*
 * Checks the three point types: the compact one with integer words, the UTM one with zone and
 * band, and the extended one that carries a kind byte. Values are set in degrees or UTM,
 * converted, changed of datum or written to a stream, and compared with the original within a few
 * units of the compact form. Much of the attention goes to what failures leave behind: an unset
 * point, an unchanged point or a zone of 0. Tests on the ConDatums fixture use the datum table,
 * the plain ones need no datum.
 */
#include "engine/geo/punto_coord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/datum.h"
#include "engine/geo/transverse_mercator.h"
#include "tests/geo/entorno_geo.h"
#include "tests/support/nombre_fitx.h"
#include "tests/support/test_env.h"

namespace {

using geo_test::ConDatums;

using geo_test::Punto;

// The altitude is compared by its bits, so a NaN equals the same NaN, and 0.0 differs from -0.0.
bool Iguales(TPuntoCoord const& a, TPuntoCoord const& b) {
  return a.lon == b.lon && a.lat == b.lat && std::memcmp(&a.altitud, &b.altitud, sizeof(float)) == 0;
}

// ---- The compact point ----

TEST(CompactPoint, UnsetFilledAndUnits) {
  static_assert(sizeof(TPuntoCoord) == 12, "three 32-bit words");
  TPuntoCoord const vacio;
  EXPECT_FALSE(vacio.Rellenado());
  // The latitude word at its maximum marks an unset point. A default point has longitude 0 and
  // altitude 0, which are valid values and say nothing about being set.
  EXPECT_EQ(vacio.lat, 2147483647);
  EXPECT_EQ(vacio.lon, 0);
  EXPECT_EQ(vacio.altitud, 0.0f);
  EXPECT_TRUE(Punto(0, 179.99).Rellenado());
  EXPECT_FALSE(Punto(0, 180).Rellenado());
  EXPECT_FALSE(Punto(0, -180).Rellenado());

  TPuntoCoord p = Punto(360.0, 10, 55);
  // The words span less than 360 degrees each way: 360 * 5965232.3556 is 2147483648, one more than
  // an int32_t holds. The position becomes unset, but the altitude given with it is kept.
  EXPECT_FALSE(p.Rellenado());
  EXPECT_EQ(p.lon, 0);
  EXPECT_EQ(p.altitud, 55.0f);
  p = Punto(359.9, -359.9);
  EXPECT_EQ(p.lon, static_cast<int32_t>(359.9 * 5965232.355555556));
  EXPECT_EQ(p.lat, -p.lon);
  // Truncation toward zero: a value and its negation give words of equal magnitude.
  EXPECT_EQ(Punto(1.23456789, -1.23456789).lat, -Punto(1.23456789, -1.23456789).lon);
  // 1e-7 degree is 0.6 of a unit and truncates to 0, while 2e-7 is 1.19 units and gives 1.
  EXPECT_EQ(Punto(1e-7, 0).lon, 0);
  EXPECT_EQ(Punto(2e-7, 0).lon, 1);

  double lon = 0;
  double lat = 0;
  Punto(2.5, -41.25).Get_Position(lon, lat);
  EXPECT_NEAR(lon, 2.5, 2e-7);
  EXPECT_NEAR(lat, -41.25, 2e-7);

  // Values beyond the compact range, or not numbers, leave the point unset.
  for (double malo : {400.0, -1e300, std::nan(""), static_cast<double>(INFINITY)}) {
    // Starting from a filled point shows that a bad value clears the old position rather than
    // leaving it in place. The altitude of 7 must survive.
    TPuntoCoord q = Punto(2, 41, 7);
    q.Set_Position(TPuntoGrados(malo, 3));
    EXPECT_FALSE(q.Rellenado()) << malo;
    EXPECT_EQ(q.altitud, 7.0f);
    q = Punto(2, 41);
    q.Set_Position_Float(3.0f, static_cast<float>(malo));
    EXPECT_FALSE(q.Rellenado()) << malo;
  }
}

TEST(CompactPoint, Plausibility) {
  struct Caso {
    double lon, lat;
    bool plausible;
  };
  // Longitudes count as plausible up to 200 and latitudes a little beyond 90, so -92 passes and
  // 92.5 does not. A point within a millionth of a degree of (0, 0) on both axes is taken as not
  // plausible.
  Caso const casos[] = {
      {0, 0, false}, {0.0000005, 0.0000005, false}, {0.000001, 0, true}, {0, 92.5, false}, {200, 10, true},
      {200.1, 10, false}, {-3, -92, true},
  };
  for (Caso const& c : casos) {
    EXPECT_EQ(TPuntoGrados(c.lon, c.lat).Is_Plausible(), c.plausible) << c.lon << " " << c.lat;
  }
  // The compact point tests its own words: 1e-6 degree truncates to 5 units, below 1e-6.
  EXPECT_FALSE(Punto(0.000001, 0).Is_Plausible());
  // 1.1e-6 degree is 6.56 units, truncated to 6, which is still 1.006e-6 degree and so above the
  // limit.
  EXPECT_TRUE(Punto(0.0000011, 0).Is_Plausible());
  EXPECT_FALSE(Punto(0, 92.5).Is_Plausible());
  EXPECT_FALSE(TPuntoCoord().Is_Plausible());
  EXPECT_EQ(TPuntoGrados(-1, 0).Hemisphere_Lon(), 'W');
  EXPECT_EQ(TPuntoGrados(0, 0).Hemisphere_Lat(), 'N');
  EXPECT_EQ(TPuntoGrados(0, -0.1).Hemisphere_Lat(), 'S');
}

TEST(CompactPoint, InterpolateInFloatArithmetic) {
  TPuntoCoord a = Punto(2, 40, 100);
  TPuntoCoord b = Punto(4, 44, 200);
  TPuntoCoord m;
  // The fraction is the weight of the first point: 0.25 * 2 + 0.75 * 4 = 3.5 and 0.25 * 40 + 0.75
  // * 44 = 43. The altitude is not interpolated and comes out as 0.
  m.Interpolate(a, b, 0.25f);
  double lon = 0;
  double lat = 0;
  m.Get_Position(lon, lat);
  EXPECT_NEAR(lon, 3.5, 1e-4);
  EXPECT_NEAR(lat, 43, 1e-4);
  EXPECT_EQ(m.altitud, 0.0f);
  // Far outside the segment the words saturate instead of overflowing.
  m.Interpolate(a, b, 1e6f);
  // The weight 1e6 puts the longitude near -2000000 degrees, far below the smallest word.
  EXPECT_EQ(m.lon, INT32_MIN);
}

TEST_F(ConDatums, UtmOfCompactPoints) {
  TPuntoCoord p = Punto(2.17, 41.38, 30);
  TPuntoUTM u;
  ASSERT_TRUE(p.Get_UTM(u));
  EXPECT_EQ(u.zona, 31);
  EXPECT_EQ(u.banda, 'T');
  EXPECT_FLOAT_EQ(u.altitud, 30);
  TPuntoCoord q;
  q.Set_UTM(u);
  EXPECT_TRUE(q.Same_Position(p) || std::abs(q.lon - p.lon) + std::abs(q.lat - p.lat) <= 2);
  EXPECT_FLOAT_EQ(q.altitud, 30);
  // A failed inverse leaves the point unset; an unset point has no UTM form.
  u.y = 9999999;
  // q held a good position from the round trip above, so this shows that a failed inverse clears
  // it.
  q.Set_UTM(u);
  EXPECT_FALSE(q.Rellenado());
  EXPECT_FALSE(TPuntoCoord().Get_UTM(u));
  // A failed Get_UTM also resets the zone, which was 31 before the call.
  EXPECT_EQ(u.zona, 0);
}

TEST_F(ConDatums, ChangeDatumOfCompactPoints) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  TPuntoCoord const p = Punto(2.17, 41.38, 30);
  TPuntoCoord q = p;
  q.Change_Datum(0, ed50);
  TPuntoGrados g(2.17, 41.38);
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(g, 0, ed50, error));
  TPuntoCoord esperado = Punto(g.lon, g.lat, 30);
  double lon = 0;
  double lat = 0;
  // The exact expectation must start from the degrees p really stores, since p was truncated when
  // it was set. Starting from the typed decimals, as g does, can differ by a unit or two.
  p.Get_Position(lon, lat);
  TPuntoGrados exacto(lon, lat);
  ASSERT_TRUE(Transforma_Grados_Datum(exacto, 0, ed50, error));
  EXPECT_TRUE(Iguales(q, Punto(exacto.lon, exacto.lat, 30)));
  EXPECT_LT(std::abs(q.lat - esperado.lat), 3);
  // Equal datums, -1 naming the same datum, and points near the poles stay bit for bit.
  TPuntoCoord r = p;
  r.Change_Datum(ed50, ed50);
  EXPECT_TRUE(Iguales(r, p));
  *Coord_Settings().datum = ed50;
  r.Change_Datum(-1, ed50);
  EXPECT_TRUE(Iguales(r, p));
  TPuntoCoord polo = Punto(10, 89.95, 3);
  TPuntoCoord const polo0 = polo;
  polo.Change_Datum(0, ed50);
  EXPECT_TRUE(Iguales(polo, polo0));
  TPuntoCoord malo = p;
  // An index that names no datum leaves the point as it was, and Change_Datum gives no sign of it
  // through a result.
  malo.Change_Datum(0, 9999);
  EXPECT_TRUE(Iguales(malo, p));
}

// ---- UTM points ----

TEST(UtmPoint, ZoneTextBandsAndHemispheres) {
  struct Caso {
    char const* texto;
    int zona;
    char banda;
  };
  // Without a letter the band is T, so a bare number means the northern hemisphere. Lower case is
  // raised, and one digit is enough when a letter follows it.
  Caso const casos[] = {{"31T", 31, 'T'}, {"31", 31, 'T'}, {"05g", 5, 'G'}, {"5T", 5, 'T'}, {"60X", 60, 'X'}};
  for (Caso const& c : casos) {
    TPuntoUTM u;
    u.Set_Zone(c.texto);
    EXPECT_EQ(u.zona, c.zona) << c.texto;
    EXPECT_EQ(u.banda, c.banda) << c.texto;
  }
  TPuntoUTM u;
  u.zona = 12;
  u.banda = 'Q';
  // A lone digit, null and empty text are all ignored and keep zone 12 and band Q.
  u.Set_Zone("3");
  u.Set_Zone(nullptr);
  u.Set_Zone("");
  EXPECT_EQ(u.zona, 12);
  EXPECT_EQ(u.banda, 'Q');

  u.Band_From_Hemisphere('n');
  EXPECT_EQ(u.banda, 'T');
  u.Band_From_Hemisphere('S');
  EXPECT_EQ(u.banda, 'G');
  EXPECT_TRUE(u.Is_South());
  // Letters before N are southern. The zero band below counts as north, although its code is lower
  // than any letter.
  for (char b : {'A', 'C', 'M'}) {
    u.banda = b;
    EXPECT_TRUE(u.Is_South()) << b;
  }
  for (char b : {'N', 'X', 'Z', '\0'}) {
    u.banda = b;
    EXPECT_FALSE(u.Is_South()) << b;
  }

  struct Banda {
    double lat;
    char banda;
  };
  // A latitude on a band edge goes to the band on its southern side: 8 is still N, -8 is L and 40
  // is S. The equator is N, -80 is C, and A and Z take what lies beyond -80 and 84.
  Banda const bandas[] = {{0, 'N'},     {-0.0001, 'M'}, {8, 'N'},      {8.0001, 'P'}, {-8, 'L'},  {84, 'X'},
                          {84.001, 'Z'}, {72, 'W'},      {-79.999, 'C'}, {-80, 'C'},   {-80.5, 'A'}, {40, 'S'}};
  for (Banda const& b : bandas) {
    TPuntoUTM v;
    v.Band_From_Latitude(b.lat);
    EXPECT_EQ(v.banda, b.banda) << b.lat;
  }
  TPuntoUTM v;
  v.banda = 'Q';
  v.Band_From_Latitude(std::nan(""));
  EXPECT_EQ(v.banda, 'Q');

  TPuntoUTM sur;
  sur.y = 9950000;
  sur.banda = 'M';
  // Removes the false northing of the south: 9950000 - 10000000 = -50000. The band turns to T as
  // well, which is what makes a second call harmless.
  sur.Continuous_North();
  EXPECT_DOUBLE_EQ(sur.y, -50000);
  EXPECT_EQ(sur.banda, 'T');
  sur.Continuous_North();
  EXPECT_DOUBLE_EQ(sur.y, -50000);
}

// ---- Extended points ----

TEST_F(ConDatums, ExtendedPointKinds) {
  TPuntoCoordE const vacio;
  EXPECT_FALSE(vacio.Rellenado());
  EXPECT_EQ(vacio.Tipo(), 1);
  TPuntoCoordE e(Punto(2.17, 41.38, 30));
  EXPECT_TRUE(e.Rellenado());
  EXPECT_EQ(e.zona, 0);
  // Kind 0 is UTM and kind 1 is degrees. In degrees x is the longitude, y the latitude and the
  // zone is 0.
  ASSERT_TRUE(e.Convert_To_Kind(0, true));
  EXPECT_EQ(e.Tipo(), 0);
  EXPECT_EQ(e.zona, 31);
  EXPECT_GT(e.x, 400000);
  EXPECT_FLOAT_EQ(e.altitud, 30);
  TPuntoCoord c;
  ASSERT_TRUE(e.Get_Coord(c));
  EXPECT_LE(std::abs(c.lat - Punto(2.17, 41.38).lat), 2);
  EXPECT_FLOAT_EQ(c.altitud, 30);
  TPuntoUTM u;
  ASSERT_TRUE(e.Get_UTM(u));
  EXPECT_EQ(u.x, e.x);
  ASSERT_TRUE(e.Convert_To_Kind(1, true));
  EXPECT_NEAR(e.x, 2.17, 1e-6);
  EXPECT_NEAR(e.y, 41.38, 1e-6);

  // An id the catalogue does not hold gives the kind with coordinates 0; ids are bytes, read unsigned.
  TPuntoCoordE p(Punto(2.17, 41.38));
  ASSERT_TRUE(p.Convert_To_Kind(200, true));
  EXPECT_EQ(p.Tipo(), 200);
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_FALSE(p.Rellenado());
  // The range is tested before the id is cut to a byte: 256 would otherwise become 0, the UTM
  // kind, and -1 would become 255.
  EXPECT_FALSE(p.Convert_To_Kind(256, false));
  EXPECT_FALSE(p.Convert_To_Kind(-1, false));
  EXPECT_EQ(p.Tipo(), 200);
  TPuntoGrados g;
  EXPECT_FALSE(p.Get_Grados(g));
  EXPECT_FALSE(p.Get_Coord(c));
  // c was filled by the earlier conversion, so the failed Get_Coord must have cleared it.
  EXPECT_FALSE(c.Rellenado());
  // Without conversion only the kind byte changes.
  ASSERT_TRUE(p.Convert_To_Kind(1, false));
  EXPECT_EQ(p.x, 0);
}

TEST_F(ConDatums, ExtendedPointZonesAndClamps) {
  TPuntoCoordE e(Punto(5.9, 43.7));
  // Longitude 5.9 belongs to zone 31. With true the coordinates are re-expressed in zone 32 and
  // the place stays the same. With false, below, the zone is relabelled without converting.
  ASSERT_TRUE(e.Set_Zone(32, 'T', true));
  EXPECT_EQ(e.Tipo(), 0);
  EXPECT_EQ(e.zona, 32);
  TPuntoGrados g;
  ASSERT_TRUE(e.Get_Grados(g));
  EXPECT_NEAR(g.lon, 5.9, 1e-6);
  ASSERT_TRUE(e.Set_Zone(33, 'T', false));
  EXPECT_EQ(e.zona, 33);

  struct Caso {
    int zona;
    double x;
    int zona_final;
    double x_final;
  };
  // A zone outside 1 to 60 is brought to the nearest end and x is replaced too, 250000 at the low
  // end and 750000 at the high one. Zone 0 is left alone with its x.
  Caso const casos[] = {{-3, 123, 1, 250000}, {61, 123, 60, 750000}, {0, 123, 0, 123}, {30, 123, 30, 123}};
  for (Caso const& c : casos) {
    TPuntoCoordE u;
    TPuntoUTM p;
    p.x = c.x;
    p.zona = static_cast<int8_t>(c.zona);
    u.Set_UTM(p);
    u.Clamp_Range();
    EXPECT_EQ(u.zona, c.zona_final);
    EXPECT_EQ(u.x, c.x_final);
  }
  TPuntoCoordE geo;
  geo.Set_Grados(TPuntoGrados(-190, 95));
  geo.Clamp();
  geo.Clamp_X();
  EXPECT_EQ(geo.x, -180);
  EXPECT_EQ(geo.y, 90);

  // Northings: a valid point never moves, one beyond the limit comes one metre inside it.
  struct Norte {
    char banda;
    double y, final;
  };
  // The northern limit implied here is 9886785. Southern northings carry 10000000 more, so their
  // limits are 113215 and 19886785: 113214 is one metre beyond and moves to 113216.
  Norte const nortes[] = {{'T', 9886786, 9886784}, {'T', -9886786, -9886784}, {'T', 9000000, 9000000},
                          {'M', 9950000, 9950000}, {'M', 113214, 113216},      {'G', 19886786, 19886784}};
  for (Norte const& n : nortes) {
    TPuntoCoordE u;
    TPuntoUTM p;
    p.y = n.y;
    p.zona = 31;
    p.banda = n.banda;
    u.Set_UTM(p);
    u.Clamp();
    EXPECT_EQ(u.y, n.final) << n.banda << " " << n.y;
  }
}

TEST_F(ConDatums, ExtendedPointChangeDatumKeepsItsKind) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  TPuntoCoordE e(Punto(2.17, 41.38));
  ASSERT_TRUE(e.Convert_To_Kind(0, true, 0));
  TPuntoCoordE const antes = e;
  e.Change_Datum(0, ed50);
  EXPECT_EQ(e.Tipo(), 0);
  TPuntoGrados g;
  Punto(2.17, 41.38).Get_Grados(g);
  TPuntoUTM u;
  DString error;
  ASSERT_TRUE(Grados_a_UTM(g, u, 0, ed50, error));
  EXPECT_NEAR(e.x, u.x, 0.01);
  EXPECT_NEAR(e.y, u.y, 0.01);
  // Guards against a change of datum that does nothing: the coordinates must really move, here by
  // more than 50 m.
  EXPECT_GT(std::hypot(e.x - antes.x, e.y - antes.y), 50);
  TPuntoCoordE f = antes;
  f.Change_Datum(ed50, ed50);
  EXPECT_EQ(f.x, antes.x);
}

// ---- Stream forms ----

TEST_F(ConDatums, StreamFormsRoundTrip) {
  std::string const ruta = quorv_test::TempDir() + "/puntos.bin";
  TPuntoCoord const p = Punto(-3.7, 40.4, 650);
  TPuntoCoord const sur = Punto(151.2, -33.9, TPuntoCoord::kSinAltitud);
  {
    TFicheroZKV f;
    ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_WRITE | FZKV_BINARY));
    p.Write_Stream(f, true);
    p.Write_Stream(f, false);
    sur.Write_Stream(f, false);
    TPuntoCoord().Write_Stream(f, false);
    TPuntoCoord().Write_Stream(f, true);
    ASSERT_TRUE(f.Cierra());
  }
  std::string const bytes = quorv_test::ReadFileBytes(ruta);
  // The degree form takes 24 bytes and the UTM form 22, with the zone at offset 20 and the band at
  // 21. Unset points take the full size as well, so a reader keeps its place.
  ASSERT_EQ(bytes.size(), 24u + 22u + 22u + 22u + 24u);
  double lon = 0;
  std::memcpy(&lon, bytes.data(), 8);
  EXPECT_NEAR(lon, -3.7, 2e-7);
  EXPECT_EQ(bytes[24 + 20], 30);   // zone
  EXPECT_EQ(bytes[24 + 21], 'T');  // band
  // The second UTM record starts at 24 + 22 = 46. Latitude -33.9 lies in band H, which runs from
  // -40 to -32.
  EXPECT_EQ(bytes[46 + 21], 'H');

  TFicheroZKV f;
  ASSERT_TRUE(f.Abre(quorv_test::Nombre(ruta), FZKV_READ | FZKV_BINARY));
  TPuntoCoord q;
  // The records hold no mark of their form, so the reads must follow the order of the writes and
  // pass the same flag. The degree form returns the same bits, the UTM form may differ by two
  // units.
  q.Read_Stream(f, true);
  EXPECT_TRUE(Iguales(q, p));
  q.Read_Stream(f, false);
  EXPECT_LE(std::abs(q.lon - p.lon) + std::abs(q.lat - p.lat), 2);
  EXPECT_FLOAT_EQ(q.altitud, 650);
  q.Read_Stream(f, false);
  EXPECT_LE(std::abs(q.lon - sur.lon) + std::abs(q.lat - sur.lat), 2);
  EXPECT_FLOAT_EQ(q.altitud, TPuntoCoord::kSinAltitud);
  q.Read_Stream(f, false);
  EXPECT_FALSE(q.Rellenado());
  // Filled again first, so that the unset result can only come from the record just read.
  q = p;
  q.Read_Stream(f, true);
  EXPECT_FALSE(q.Rellenado());
}

}  // namespace
