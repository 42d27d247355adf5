/*
 * Checks how positions are written as text and read back: angles in five display modes, UTM texts,
 * the two kinds of file form (0 UTM, 1 geographic), free-form angles typed with a quadrant letter,
 * and the IGC form. The usual path is to build a point, format it, compare the text or parse it
 * again, and measure how far the result moved. One test also compares the display values with
 * GeoConvert. The coordinate tests share the code page and the coordinate settings, which outlive
 * a single test, so their fixture puts them back afterwards. The free-form angle, IGC and fraction
 * tests run without that fixture.
 */
#include "engine/geo/coord_texto.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "engine/base/palabras_str.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::Punto;

// Coordinate texts in both code pages of the degree mark, with the settings back at their defaults.
class CoordTexto : public geo_test::ConDatums {
 protected:
  // Tests change the settings through pointers and may end with them changed: AngleModesAndCarries
  // leaves the angle mode at 4. Resetting here rather than at the end of each test also covers a
  // test that an ASSERT leaves early. The base class is torn down last, after the settings are
  // back.
  void TearDown() override {
    Set_Coord_Text_Codepage(65001);
    *Coord_Settings().sistema = 1;
    *Coord_Settings().modo_grados_min_seg = 1;
    *Coord_Settings().precision_display = 0;
    geo_test::ConDatums::TearDown();
  }
  // The point constructor takes longitude first and latitude second, so the tested value goes in
  // the second place here and in the first place in Lon. Swapping them would write 0 for every
  // case.
  static std::string Lat(double v, int modo) {
    DString t;
    TPuntoGrados(0, v).Latitude_Text(t, modo);
    return t.c_str();
  }
  static std::string Lon(double v, int modo) {
    DString t;
    TPuntoGrados(v, 0).Longitude_Text(t, modo);
    return t.c_str();
  }
};

// Covers each angle mode, the hemisphere letter, zero padding (two degree digits for latitude,
// three for longitude) and rounding that carries. 41.99999999 in mode 1 has 59.9999994 minutes,
// which round to 60.000 and must become 42 degrees 00.000. In mode 2, 41.9999999 carries twice,
// from seconds to minutes and from minutes to degrees.
TEST_F(CoordTexto, AngleModesAndCarries) {
  Set_Coord_Text_Codepage(1252);
  struct Caso {
    double v;
    bool latitud;
    int modo;
    char const* texto;
  };
  // The literals are split after the degree mark because a hex escape takes in every hex digit
  // that follows it, so a mark followed directly by 23 would be read as one long escape. Mode 3
  // writes grads, degrees divided by 0.9: 41.3879167 gives 45.9865741. Its longitudes count from
  // the meridian at 2.337229166666667 degrees east, so 1.0 gives -1.3372292 / 0.9, written as
  // 1.4858102 W. Mode 5 is not a mode and writes nothing.
  Caso const casos[] = {
      {41.3879167, true, 0, "41.3879167\xBAN"},
      {41.3879167, true, 1, "41\xBA" "23.275'N"},
      {41.3879167, true, 2, "41\xBA" "23'16.5\"N"},
      {41.3879167, true, 3, "45.9865741gr N"},
      {41.3879167, true, 4, "41.3879167"},
      {41.99999999, true, 1, "42\xBA" "00.000'N"},
      {41.9999999, true, 2, "42\xBA" "00'00.0\"N"},
      {10.5, true, 2, "10\xBA" "30'00.0\"N"},
      {0.0, true, 2, "00\xBA" "00'00.0\"N"},
      {0.0, false, 2, "000\xBA" "00'00.0\"E"},
      {-2.16992, false, 1, "002\xBA" "10.195'W"},
      {2.337229166666667, false, 3, "0.0000000gr E"},
      {1.0, false, 3, "1.4858102gr W"},
      {-33.5, true, 4, "-33.5000000"},
      {-33.5, true, 0, "33.5000000\xBAS"},
      {-179.99999999, false, 1, "180\xBA" "00.000'W"},
      {41.3879167, true, 5, ""},
  };
  for (Caso const& c : casos) {
    EXPECT_EQ(c.latitud ? Lat(c.v, c.modo) : Lon(c.v, c.modo), c.texto) << c.v << " mode " << c.modo;
  }
  // UTF-8: the mark takes two bytes in every mode that writes one.
  Set_Coord_Text_Codepage(65001);
  EXPECT_EQ(Lat(41.3879167, 0), "41.3879167\xC2\xBAN");
  EXPECT_EQ(Lat(41.3879167, 1), "41\xC2\xBA" "23.275'N");
  EXPECT_EQ(Lat(41.3879167, 2), "41\xC2\xBA" "23'16.5\"N");
  EXPECT_EQ(Lat(41.3879167, 3), "45.9865741gr N");
  // -1 is the setting.
  *Coord_Settings().modo_grados_min_seg = 4;
  // Mode 4 writes the bare signed number, with neither mark nor letter, so the sign is the one
  // thing that tells south from north.
  EXPECT_EQ(Lat(-1.25, -1), "-1.2500000");
  // The minutes come without the sign of the angle: -2.5 degrees gives 30, not -30.
  EXPECT_NEAR(TPuntoGrados(-2.5, 41.25).Latitude_Minutes(), 15, 1e-9);
  EXPECT_NEAR(TPuntoGrados(-2.5, 41.25).Longitude_Minutes(), 30, 1e-9);
}

// The combined text must equal the two single texts joined, latitude first. The flag picks the
// separator: false gives a space, true a tab.
TEST_F(CoordTexto, LatLonTextKeepsBothAnglesInEveryMode) {
  Set_Coord_Text_Codepage(1252);
  TPuntoGrados const g(2.16992, 41.3879167);
  for (int modo = 0; modo <= 4; ++modo) {
    DString t;
    g.Lat_Lon_Text(t, false, modo);
    EXPECT_EQ(std::string(t.c_str()), Lat(41.3879167, modo) + " " + Lon(2.16992, modo)) << modo;
  }
  DString t;
  g.Lat_Lon_Text(t, true, 4);
  EXPECT_STREQ(t.c_str(), "41.3879167\t2.1699200");
}

// Peer: GeographicLib GeoConvert, decimal degrees to degrees, minutes and seconds (-d, seconds with
// two decimals) and to UTM (-u, whole metres). Its marks, minute decimals and hemisphere letters
// differ, so the values are compared; the table keeps away from Norway's zones and zone boundaries.
TEST_F(CoordTexto, DisplayValuesAgreeWithGeoConvert) {
  struct P {
    double lat, lon;
  };
  P const puntos[] = {{41.3879167, 2.16992},  {-33.8688, 151.2093}, {40.4168, -3.7038},  {-22.9068, -43.1729},
                      {35.6762, 139.6503},    {64.1466, -21.9426},  {-54.8019, -68.303}, {0.5, 33.1},
                      {-0.25, -78.5},         {78.2232, 15.6267},   {19.4326, -99.1332}, {-77.846, 166.6863}};
  std::string entrada;
  // std::to_string writes six decimals, so 41.3879167 reaches the peer as 41.387917. The point
  // under test is built further down from the same rounded text; using the original value would
  // add a difference that has nothing to do with formatting.
  for (P const& p : puntos) entrada += std::to_string(p.lat) + " " + std::to_string(p.lon) + "\n";
  std::vector<std::string> dms = geo_test::Ejecuta_Peer("GeoConvert", "geographiclib-tools", "-: -p 1", entrada);
  std::vector<std::string> utm = geo_test::Ejecuta_Peer("GeoConvert", "geographiclib-tools", "-u -p 0", entrada);
  // Results are paired with the points by index, so a missing line must stop the test here, before
  // the loop reads past the end or compares the wrong points.
  ASSERT_EQ(dms.size(), std::size(puntos));
  ASSERT_EQ(utm.size(), std::size(puntos));
  // Turns the peer's degrees:minutes:seconds with a trailing letter into signed degrees:
  // 41:23:16.50N gives 41 + 23/60 + 16.5/3600 = 41.3879167. The sign is applied to the finished
  // sum, so an angle such as 0:15:00S, whose degrees are zero, still comes out as -0.25.
  auto de_dms = [](std::string s) {
    double d = 0, m = 0, sg = 0;
    char h = 0;
    std::sscanf(s.c_str(), "%lf:%lf:%lf%c", &d, &m, &sg, &h);
    double v = d + m / 60 + sg / 3600;
    return h == 'S' || h == 'W' ? -v : v;
  };
  // What rounding may cost in modes 0 to 2, in degrees: one unit of the seventh decimal, half of
  // 0.001 minute, and half of 0.1 second. The comparisons add 0.005 / 3600, half of the peer's
  // last digit of 0.01 second.
  double const tolerancia[] = {1e-7, 0.0005 / 60, 0.05 / 3600};
  for (size_t i = 0; i < std::size(puntos); ++i) {
    std::string const lat_peer = dms[i].substr(0, dms[i].find(' '));
    std::string const lon_peer = dms[i].substr(dms[i].find(' ') + 1);
    TPuntoGrados const g(std::stod(std::to_string(puntos[i].lon)), std::stod(std::to_string(puntos[i].lat)));
    for (int modo = 0; modo <= 2; ++modo) {
      DString la;
      DString lo;
      g.Latitude_Text(la, modo);
      g.Longitude_Text(lo, modo);
      bool es_lat = false;
      double v = 0;
      DString error;
      // The written text is read back to a number rather than compared as a string, which also
      // checks that the parser accepts what the formatter writes and takes the axis from the
      // letter.
      ASSERT_TRUE(Parse_Angle_Text(la.c_str(), es_lat, v, error)) << la.c_str() << error.c_str();
      EXPECT_TRUE(es_lat);
      EXPECT_NEAR(v, de_dms(lat_peer), tolerancia[modo] + 0.005 / 3600) << la.c_str() << " / " << lat_peer;
      ASSERT_TRUE(Parse_Angle_Text(lo.c_str(), es_lat, v, error)) << lo.c_str() << error.c_str();
      EXPECT_FALSE(es_lat);
      EXPECT_NEAR(v, de_dms(lon_peer), tolerancia[modo] + 0.005 / 3600) << lo.c_str() << " / " << lon_peer;
    }
    // UTM: "31n 430600 4582153" against "31N  x=430600  y=4582153".
    int zona = 0;
    char hemisferio = 0;
    long long x = 0;
    long long y = 0;
    ASSERT_EQ(std::sscanf(utm[i].c_str(), "%d%c %lld %lld", &zona, &hemisferio, &x, &y), 4) << utm[i];
    DString t;
    TPuntoCoord p;
    p.Set_Grados(g);
    p.Format_In_System(0, t, true, -1);
    int z2 = 0;
    char banda = 0;
    long long x2 = 0;
    long long y2 = 0;
    ASSERT_EQ(std::sscanf(t.c_str(), "%d%c\t%lld\t%lld", &z2, &banda, &x2, &y2), 4) << t.c_str();
    EXPECT_EQ(z2, zona) << t.c_str();
    // The two sides name the hemisphere differently. Ours writes a latitude band, where letters
    // from N upwards lie north of the equator, while the peer writes n or s.
    EXPECT_EQ(banda >= 'N', hemisferio == 'n') << t.c_str();
    // Both sides round to whole metres, so a value close to a half may land one metre apart.
    EXPECT_LE(std::llabs(x2 - x), 1) << t.c_str() << " / " << utm[i];
    EXPECT_LE(std::llabs(y2 - y), 1) << t.c_str() << " / " << utm[i];
  }
}

TEST_F(CoordTexto, DisplayInSystems) {
  Set_Coord_Text_Codepage(1252);
  TPuntoCoord const p = Punto(2.16992, 41.3879167);
  // The text starts out filled so that the next check proves a point without a position clears it
  // instead of leaving the old words.
  DString t("old");
  TPuntoCoord().Format_In_System(1, t, false);
  EXPECT_TRUE(t.IsEmpty());
  p.Format_In_System(1, t, false);
  EXPECT_STREQ(t.c_str(), "41\xBA" "23.275'N 002\xBA" "10.195'E");
  p.Format_In_System(0, t, false);
  EXPECT_STREQ(t.c_str(), "31T  x=430600  y=4582153");
  p.Format_In_System(0, t, true);
  EXPECT_STREQ(t.c_str(), "31T\t430600\t4582153");
  *Coord_Settings().precision_display = 2;
  p.Format_In_System(0, t, false);
  // With two decimals the easting is seen to be 430599.57, which is why the whole-metre text above
  // says 430600.
  EXPECT_EQ(std::string(t.c_str()).rfind("31T  x=430599.57", 0), 0u) << t.c_str();
  EXPECT_NE(std::string(t.c_str()).find("  y=4582153."), std::string::npos) << t.c_str();
  *Coord_Settings().precision_display = 0;
  // A projection the catalogue does not hold writes the kind's coordinates, with no zone text.
  p.Format_In_System(77, t, false);
  EXPECT_STREQ(t.c_str(), "x=0  y=0");
  p.Format_In_System(300, t, false);
  EXPECT_STREQ(t.c_str(), "---");
  *Coord_Settings().sistema = 0;
  // This call takes the system from the setting, 0 being UTM here, where Format_In_System is told
  // it by its argument.
  p.Coord_a_String(t, false);
  EXPECT_STREQ(t.c_str(), "31T  x=430600  y=4582153");
  DString lon;
  DString lat;
  p.Longitude_Text(lon);
  p.Latitude_Text(lat);
  // In UTM the longitude text holds the zone and the easting, and the latitude text the northing.
  // The easting is cut, not rounded: 430599.57 gives 430599 here but 430600 in the full text.
  EXPECT_STREQ(lon.c_str(), "31  430599");
  EXPECT_STREQ(lat.c_str(), "4582153");
  *Coord_Settings().sistema = 1;
  lon.Empty();
  p.Longitude_Text(lon);
  EXPECT_STREQ(lon.c_str(), "002\xBA" "10.195'E");
  DString d;
  d.SetPrecision_Floats(3);
  p.Debug_Text(d);
  // The debug text cuts to the set number of decimals as well: 2.16992 shows as 2.169, where
  // rounding would give 2.170.
  EXPECT_STREQ(d.c_str(), " x=2.169 y=41.387");
}

TEST_F(CoordTexto, UtmTexts) {
  TPuntoUTM u;
  DString t;
  u.Zone_Text(t);
  EXPECT_TRUE(t.IsEmpty());
  u.zona = 5;
  u.banda = 'M';
  u.Zone_Text(t);
  EXPECT_STREQ(t.c_str(), "05M");
  u.x = 430599.5;
  u.y = -12.5;
  DString x;
  DString y;
  // Halves round away from zero on both sides: 430599.5 becomes 430600 and -12.5 becomes -13.
  u.X_Text(x);
  u.Y_Text(y);
  EXPECT_STREQ(x.c_str(), "430600");
  EXPECT_STREQ(y.c_str(), "-13");
  *Coord_Settings().precision_display = 2;
  x.Empty();
  u.Easting_Text(x);
  EXPECT_STREQ(x.c_str(), "430599.50");

  struct Caso {
    char const* x;
    char const* y;
    char const* zona;
    bool ok;
    char const* error;
    int zona_leida;
    char banda;
  };
  char const* const kZona = "Error in the UTM zome. It must be a value between 1 and 60";
  char const* const kX = "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000";
  // A decimal comma and a lower-case band are accepted, and a zone without a letter gets its band
  // from the northing, so 31 with 4582153 reads as T. One digit is enough when a letter follows,
  // as in 5T, but a lone 3 is refused. The northing is checked against the band: 9950000 suits the
  // southern band M, while 9886786 does not suit the northern band T.
  Caso const casos[] = {
      {"430600", "4582153", "31T", true, "", 31, 'T'},
      {"430600,5", "4582153", "31t", true, "", 31, 'T'},
      {"430600", "4582153", "31", true, "", 31, 'T'},
      {"430600", "4582153", "5T", true, "", 5, 'T'},
      {"430600", "9950000", "31M", true, "", 31, 'M'},
      {"430600", "9886786", "31T", false, "Error in the Y Coordinate(9886786)", 0, 0},
      {"430600", "4582153", "61T", false, kZona, 0, 0},
      {"430600", "4582153", "00T", false, kZona, 0, 0},
      {"430600", "4582153", "3", false, kZona, 0, 0},
      {"430600", "4582153", "31_", false, kZona, 0, 0},
      {"49999", "4582153", "31T", false, kX, 0, 0},
      {"950001", "4582153", "31T", false, kX, 0, 0},
      {"950000", "4582153", "31T", true, "", 31, 'T'},
  };
  for (Caso const& c : casos) {
    TPuntoUTM v;
    DString error;
    EXPECT_EQ(v.Set_From_Text(c.x, c.y, c.zona, error), c.ok) << c.x << " " << c.y << " " << c.zona;
    EXPECT_STREQ(error.c_str(), c.error) << c.zona;
    if (c.ok) {
      EXPECT_EQ(v.zona, c.zona_leida) << c.zona;
      EXPECT_EQ(v.banda, c.banda) << c.zona;
    } else {
      // A refused text must leave the point without a zone, so that a caller can't take half-read
      // values for a position.
      EXPECT_EQ(v.zona, 0) << c.zona;
    }
  }
  TPuntoUTM w;
  EXPECT_TRUE(w.From_Text("500000.5", "4000000", 33, 's'));
  EXPECT_EQ(w.zona, 33);
  EXPECT_EQ(w.banda, 'G');
  EXPECT_DOUBLE_EQ(w.x, 500000.5);
}

TEST_F(CoordTexto, FileFormRoundTrips) {
  Set_Coord_Text_Codepage(1252);
  TPuntoCoord const p = Punto(2.16992, 41.3879167);
  DString t;
  p.To_String(t, ",", 1);
  // Only the start of the number is compared, since its last digits depend on how the position is
  // stored. In the geographic form the word A stands where the UTM form has its zone.
  EXPECT_EQ(std::string(t.c_str()).rfind("A,41.38791", 0), 0u) << t.c_str();
  EXPECT_NE(std::string(t.c_str()).find("\xBAN,2.16991"), std::string::npos) << t.c_str();
  EXPECT_EQ(t.Ultimo_Caracter(), 'E');
  // Every point of either sign reads back to the same words.
  std::mt19937 azar(7);
  std::uniform_real_distribution<double> lon(-180, 180);
  std::uniform_real_distribution<double> lat(-90, 90);
  for (int i = 0; i < 20000; ++i) {
    TPuntoCoord const a = Punto(lon(azar), lat(azar));
    DString s;
    a.To_String(s, ",", 1);
    TPuntoCoord b;
    ASSERT_TRUE(b.String_a_Coord(s.c_str(), ",", 1)) << s.c_str();
    // The demand is the same stored position, not a near one, so saving and loading again can't
    // make a point drift. The fixed seed gives the same 20000 points on each run.
    ASSERT_TRUE(b.Same_Position(a)) << s.c_str();
  }
  for (double polo : {90.0, -90.0}) {
    TPuntoCoord const a = Punto(10, polo);
    DString s;
    a.To_String(s, ",", 1);
    TPuntoCoord b;
    ASSERT_TRUE(b.String_a_Coord(s.c_str(), ",", 1)) << s.c_str();
    EXPECT_TRUE(b.Same_Position(a)) << s.c_str();
  }
  // UTM form: south of the equator the northing carries another 10 000 000.
  TPuntoCoord const sur = Punto(-58.4, -9);
  DString s;
  sur.To_String(s, " ", 0);
  TPuntoUTM u;
  ASSERT_TRUE(sur.Get_UTM(u));
  char zona[8] = {};
  double x = 0;
  double y = 0;
  ASSERT_EQ(std::sscanf(s.c_str(), "%7s %lf %lf", zona, &x, &y), 3) << s.c_str();
  EXPECT_STREQ(zona, "21L");
  // Get_UTM gives a negative northing south of the equator, and the file form adds 10 000 000 to
  // keep it positive. The limit is half of the 0.1 m step of the text plus a little slack.
  EXPECT_NEAR(y, u.y + 10000000, 0.051);
  TPuntoCoord b;
  ASSERT_TRUE(b.String_a_Coord(s.c_str(), " ", 0));
  EXPECT_LT(b.Distance(sur, 2), 0.1);
  // The text carries no altitude, so the point read back must hold the no-altitude value and not
  // 0, which would be a real height.
  EXPECT_EQ(b.altitud, TPuntoCoord::kSinAltitud);
  DString nada;
  p.To_String(nada, ",", 5);
  EXPECT_TRUE(nada.IsEmpty());
  TPuntoCoordE e(p);
  DString te;
  e.To_String(te, ",", 1);
  EXPECT_STREQ(te.c_str(), t.c_str());
}

// The UTM file form reads back for every point it is given: over the whole globe (longitudes of either
// turn included) to within the text's 0.1 m; near the poles, where the inverse refuses the northing
// the forward series gives, the writer uses the geographic form, which readers of both kinds take.
TEST_F(CoordTexto, UtmFileFormRoundTripsEverywhere) {
  Set_Coord_Text_Codepage(1252);
  // Approximate distance in metres, at 111320 m to a degree. The remainder brings the longitude
  // difference to within half a turn, so 359.5 and -0.5 count as the same meridian, and the cosine
  // shrinks it near the poles, where a large difference in longitude is a short way.
  auto metros = [](TPuntoCoord const& a, TPuntoCoord const& b) {
    double alon = 0, alat = 0, blon = 0, blat = 0;
    a.Get_Position(alon, alat);
    b.Get_Position(blon, blat);
    double const dlon = std::remainder(blon - alon, 360.0);
    return std::hypot((blat - alat) * 111320, dlon * 111320 * std::cos(alat * M_PI / 180));
  };
  // Fixed points for the places a random draw would rarely hit: the poles, both sides of the
  // latitude where the writer changes form (88.9 and 89.2), the equator and just south of it, the
  // 180 meridian, and a longitude past 180.
  std::vector<TPuntoCoord> puntos = {Punto(179.9999999, 89.9999999), Punto(-179.9999999, -89.9999999),
                                     Punto(0, 90),    Punto(0, -90),  Punto(3, 89.2),   Punto(3, 88.9),
                                     Punto(3, -88.9), Punto(3, -89.2), Punto(180, 85), Punto(359.5, -84.5),
                                     Punto(3, 0),     Punto(3, -1e-7), Punto(-177, 84.001)};
  std::mt19937 azar(72);
  std::uniform_real_distribution<double> lon(-180, 360);
  std::uniform_real_distribution<double> lat(-90, 90);
  for (int i = 0; i < 20000; ++i) puntos.push_back(Punto(lon(azar), lat(azar)));
  int geograficos = 0;
  for (TPuntoCoord const& a : puntos) {
    DString s;
    a.To_String(s, ",", 0);
    ASSERT_FALSE(s.IsEmpty());
    bool const geografico = s.c_str()[0] == 'A';
    geograficos += geografico;
    TPuntoCoord b;
    ASSERT_TRUE(b.String_a_Coord(s.c_str(), ",", 0)) << s.c_str();
    EXPECT_LT(metros(a, b), 0.1) << s.c_str();
    // A point that fell back to degrees must come back exactly, not merely within 0.1 m, and the
    // same text must also read as kind 1.
    if (geografico) {
      EXPECT_TRUE(b.Same_Position(a)) << s.c_str();
      TPuntoCoord c;
      ASSERT_TRUE(c.String_a_Coord(s.c_str(), ",", 1)) << s.c_str();
      EXPECT_TRUE(c.Same_Position(a)) << s.c_str();
    }
  }
  // Latitudes drawn evenly: about one in ninety lies within a degree of a pole.
  EXPECT_GT(geograficos, 100);
  // Of 180 degrees of latitude about two are near a pole, so some 20000 * 2 / 180 = 222 random
  // points should take the geographic form, plus a few of the fixed ones. The wide limits catch a
  // writer that falls back far too often or hardly at all.
  EXPECT_LT(geograficos, 400);

  // The review's point: written as degrees, read by the UTM reader.
  TPuntoCoord const polar = Punto(179.9999999, 89.9999999);
  DString s;
  polar.To_String(s, ",", 0);
  EXPECT_EQ(std::string(s.c_str()).rfind("A,89.99999", 0), 0u) << s.c_str();
  DString zona;
  double x = 0;
  double y = 0;
  // Though asked for kind 0, the point hands out degrees here and says so with the zone text A.
  // The three pieces belong together: x and y can't be understood without the zone text they came
  // with.
  ASSERT_TRUE(polar.Get_Kind_XY(0, zona, x, y));
  EXPECT_STREQ(zona.c_str(), "A");
  TPuntoCoord piezas;
  ASSERT_TRUE(piezas.Set_Kind_XY(0, zona.c_str(), x, y));
  EXPECT_TRUE(piezas.Same_Position(polar));
  // The UTM text of a point short of the limit is still UTM.
  DString cerca;
  Punto(3, 88.9).To_String(cerca, ",", 0);
  EXPECT_EQ(std::string(cerca.c_str()).rfind("31Z,", 0), 0u) << cerca.c_str();
  // Marked words are degrees in a UTM file whatever zone text stands before them.
  TPuntoCoord marcado;
  ASSERT_TRUE(marcado.String_a_Coord("31T,41.5N,2.25E", ",", 0));
  double mlon = 0;
  double mlat = 0;
  marcado.Get_Position(mlon, mlat);
  EXPECT_NEAR(mlon, 2.25, 2e-7);
  EXPECT_NEAR(mlat, 41.5, 2e-7);
  EXPECT_FALSE(marcado.String_a_Coord("A,95N,2E", ",", 0));
  // The zone text "A" stands before degrees in a UTM file as in a geographic one.
  EXPECT_FALSE(marcado.String_a_Coord("A,2.25,95", ",", 0));
  ASSERT_TRUE(marcado.String_a_Coord("A,2.25,41.5", ",", 0));
  marcado.Get_Position(mlon, mlat);
  EXPECT_NEAR(mlon, 2.25, 2e-7);
  EXPECT_NEAR(mlat, 41.5, 2e-7);
}

TEST_F(CoordTexto, ParsingWords) {
  TPuntoCoord p;
  Vector<DString> dos(2, 2);
  DString("A,41.5N").Separa_En_Palabras(",", dos, -1, false);
  // A position takes three words counted from the start index: the zone or A, then two values. Two
  // words are too few, and so is starting at index 1 of three, as checked below.
  EXPECT_FALSE(p.Parse_Words(dos, 0, 1));
  Vector<DString> tres(3, 3);
  DString("31T 430600 4582153").Separa_En_Palabras(" ", tres, -1, false);
  ASSERT_TRUE(p.Parse_Words(tres, 0, 0));
  TPuntoUTM u;
  ASSERT_TRUE(p.Get_UTM(u));
  EXPECT_EQ(u.banda, 'T');
  EXPECT_NEAR(u.x, 430600, 0.05);
  EXPECT_FALSE(p.Parse_Words(tres, 1, 0));

  struct Caso {
    char const* texto;
    bool ok;
    double lon, lat;
  };
  // The letter may stand before or after the number, and S or W makes it negative. A letter
  // without digits, a word that is no number, a latitude beyond 90 and a missing word are each
  // refused.
  Caso const casos[] = {
      {"A,41.5N,2.25E", true, 2.25, 41.5},
      {"A,45.5S,2.25W", true, -2.25, -45.5},
      {"A,S45.5,W2.25", true, -2.25, -45.5},
      {"A,N45.5,E2.25", true, 2.25, 45.5},
      {"A,2.25,41.5", true, 2.25, 41.5},
      {"A,95N,2E", false, 0, 0},
      {"A,N,2E", false, 0, 0},
      {"A,abc,2E", false, 0, 0},
      {"A,41.5N", false, 0, 0},
  };
  for (Caso const& c : casos) {
    TPuntoCoord q;
    EXPECT_EQ(q.String_a_Coord(c.texto, ",", 1), c.ok) << c.texto;
    if (!c.ok) continue;
    double lon = 0;
    double lat = 0;
    q.Get_Position(lon, lat);
    EXPECT_NEAR(lon, c.lon, 2e-7) << c.texto;
    EXPECT_NEAR(lat, c.lat, 2e-7) << c.texto;
  }
  DString linea("W,A,41.5N,2.25E");
  TPalabrasStr palabras(linea, ",", 0, false);
  TPuntoCoord q;
  // The start index points at the A, past the record's leading W. Starting one word later leaves
  // just two words, so that call must fail.
  ASSERT_TRUE(q.Parse_Lat_Lon(palabras, 1, 1));
  double lon = 0;
  double lat = 0;
  q.Get_Position(lon, lat);
  EXPECT_NEAR(lat, 41.5, 2e-7);
  EXPECT_FALSE(q.Parse_Lat_Lon(palabras, 2, 1));

  double v = 0;
  EXPECT_TRUE(Parse_Signed_Value("45.5S", v));
  EXPECT_EQ(v, -45.5);
  EXPECT_TRUE(Parse_Signed_Value("S45.5", v));
  EXPECT_EQ(v, -45.5);
  EXPECT_TRUE(Parse_Signed_Value("2.25\xC2\xBA" "E", v));
  EXPECT_EQ(v, 2.25);
  EXPECT_FALSE(Parse_Signed_Value("N", v));
  EXPECT_FALSE(Parse_Signed_Value("", v));
}

TEST(AngleText, FreeFormAngles) {
  struct Caso {
    char const* texto;
    bool ok;
    bool latitud;
    double grados;
  };
  // Degrees, minutes and seconds may be split by marks or spaces, and the letter may be of either
  // case. A minus together with W stays negative instead of turning east. Minutes and seconds must
  // be below 60, and a second letter, a fourth number or a signed minute is refused.
  Caso const casos[] = {
      {"41.3879167\xBAN", true, true, 41.3879167},
      {"41.3879167\xC2\xBAN", true, true, 41.3879167},
      {"41\xBA" "23'16.5\"N", true, true, 41.3879167},
      {"41 23 16.5 N", true, true, 41.3879167},
      {"  2 10.1952' e ", true, false, 2.16992},
      {"41\xC2\xB0" "23.275'N", true, true, 41.3879167},
      {"S45.5", true, true, -45.5},
      {"45.5w", true, false, -45.5},
      {"-3.7W", true, false, -3.7},
      {"179 59 59.9 E", true, false, 179.99997222},
      {"N", false, false, 0},
      {"41 60 0 N", false, false, 0},
      {"41 23 60 N", false, false, 0},
      {"91N", false, false, 0},
      {"41x23N", false, false, 0},
      {"41N 2E", false, false, 0},
      {"41 23 16 5 N", false, false, 0},
      {"41 -23 N", false, false, 0},
  };
  for (Caso const& c : casos) {
    bool lat = false;
    double g = 0;
    DString error;
    EXPECT_EQ(Parse_Angle_Text(c.texto, lat, g, error), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_EQ(lat, c.latitud) << c.texto;
      EXPECT_NEAR(g, c.grados, 1e-7) << c.texto;
    } else {
      // Each refusal must also fill the error text, which is how the caller learns the reason.
      EXPECT_FALSE(error.IsEmpty()) << c.texto;
    }
  }
  bool lat = false;
  double g = 0;
  DString error;
  // Without a letter nothing tells latitude from longitude, so a plain number is refused here,
  // although the file reader accepts one by its place.
  EXPECT_FALSE(Parse_Angle_Text("41.5", lat, g, error));
  EXPECT_STREQ(error.c_str(), "Error in format lat/lon NO quadrant leter found: (N,S,E,W)");
  EXPECT_FALSE(Parse_Angle_Text(nullptr, lat, g, error));
}

TEST(IgcForm, FormatParseAndRefusals) {
  DString t;
  TPuntoGrados(2.16992, 41.3879167).Format_IGC(t);
  // The form has no separators: two degree digits for latitude or three for longitude, then
  // minutes in thousandths over five digits, then the letter. 41.3879167 is 41 degrees 23.275
  // minutes, hence 4123275N.
  EXPECT_STREQ(t.c_str(), "4123275N00210195E");
  DString c;
  TPuntoGrados(-179.99999999, -41.99999999).Format_IGC(c);
  EXPECT_STREQ(c.c_str(), "4200000S18000000W");
  TPuntoGrados g;
  ASSERT_TRUE(g.Parse_IGC("4123275N00210195E"));
  EXPECT_NEAR(g.lat, 41 + 23.275 / 60, 1e-12);
  EXPECT_NEAR(g.lon, 2 + 10.195 / 60, 1e-12);
  // Characters after the closing letter are ignored. The degrees are 0 here, so the minus must
  // come from the letter S applied to the whole angle, giving -0.5 / 60.
  ASSERT_TRUE(g.Parse_IGC("0000500S17959999Wxyz"));
  EXPECT_LT(g.lat, 0);
  EXPECT_LT(g.lon, 0);
  // Format, parse and format again give the same text.
  std::mt19937 azar(3);
  std::uniform_real_distribution<double> lon(-180, 180);
  std::uniform_real_distribution<double> lat(-90, 90);
  for (int i = 0; i < 5000; ++i) {
    DString a;
    TPuntoGrados(lon(azar), lat(azar)).Format_IGC(a);
    TPuntoGrados b;
    ASSERT_TRUE(b.Parse_IGC(a.c_str())) << a.c_str();
    DString again;
    b.Format_IGC(again);
    // The texts are compared rather than the angles, since the first format already rounds to a
    // thousandth of a minute. From then on the value must stay put.
    ASSERT_STREQ(again.c_str(), a.c_str());
  }
  TPuntoGrados const antes(1, 2);
  // In order: no closing letter, a wrong letter in each place, a letter among the digits, 60
  // minutes, latitude 91, longitude 181, and an empty text. Each must fail and leave the point as
  // it was, which the latitude of 2 shows.
  for (char const* malo : {"4123275N00210195", "4123275X00210195E", "4123275N00210195Q", "41232a5N00210195E",
                           "4160000N00210195E", "9100000N00210195E", "4123275N18100000E", ""}) {
    TPuntoGrados h = antes;
    EXPECT_FALSE(h.Parse_IGC(malo)) << malo;
    EXPECT_EQ(h.lat, 2);
  }
  EXPECT_FALSE(g.Parse_IGC(nullptr));
}

TEST(FractionWithCarry, RoundsAndCarries) {
  int acarreo = -1;
  // 59.9996 rounds to 60.000 at three decimals, which reaches the limit of 60, so the text wraps
  // to 00.000 and the carry of 1 goes to the next larger unit. The carry is also written when it
  // is 0, so a value left from an earlier call can't leak into the next.
  EXPECT_STREQ(Format_Fraction_With_Carry(59.9996, 3, 60, acarreo).c_str(), "00.000");
  EXPECT_EQ(acarreo, 1);
  EXPECT_STREQ(Format_Fraction_With_Carry(23.275, 3, 60, acarreo).c_str(), "23.275");
  EXPECT_EQ(acarreo, 0);
  EXPECT_STREQ(Format_Fraction_With_Carry(5.96, 1, 60, acarreo).c_str(), "06.0");
  // A huge or undefined value gives an empty text instead of digits, and the angle writers below
  // likewise write nothing.
  EXPECT_TRUE(Format_Fraction_With_Carry(1e300, 3, 60, acarreo).IsEmpty());
  EXPECT_TRUE(Format_Fraction_With_Carry(NAN, 3, 60, acarreo).IsEmpty());
  // Angles no position has write nothing.
  DString t;
  TPuntoGrados(0, 1e300).Latitude_Text(t, 2);
  TPuntoGrados(NAN, 0).Longitude_Text(t, 1);
  TPuntoGrados(INFINITY, 0).Format_IGC(t);
  EXPECT_TRUE(t.IsEmpty());
}

}  // namespace
