#include "engine/geo/transverse_mercator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/error_texto.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "tests/geo/entorno_geo.h"

namespace {

using geo_test::ConDatums;

constexpr double kK0 = 0.9996;

struct Punto {
  double lat;
  double dlon;  // from the central meridian
};

// A grid of points over latitudes -80 to 84 and the given longitude offsets.
std::vector<Punto> Malla(std::vector<double> const& desplazamientos) {
  std::vector<Punto> v;
  for (double lat = -80; lat <= 84; lat += 1) {
    for (double d : desplazamientos) v.push_back({lat, d});
  }
  return v;
}

// GeographicLib's exact Transverse Mercator (central meridian 0, no false origin) of the points.
std::vector<std::vector<double>> Exacta(std::vector<Punto> const& puntos, std::string const& elipsoide) {
  std::string entrada;
  char b[96];
  for (Punto const& p : puntos) {
    std::snprintf(b, sizeof(b), "%.12f %.12f\n", p.lat, p.dlon);
    entrada += b;
  }
  std::vector<std::vector<double>> r;
  for (std::string const& l : geo_test::Ejecuta_Peer("TransverseMercatorProj", "geographiclib-tools",
                                                    "-p 6 -k 0.9996 -l 0 " + elipsoide, entrada)) {
    r.push_back(geo_test::Numeros(l));
  }
  return r;
}

struct Errores {
  double directa = 0;  // metres
  double inversa = 0;  // metres along the ground
};

// The series on datum `datum` against the exact projection, over the points, zone 31 (central
// meridian 3 degrees east).
Errores Mide(std::vector<Punto> const& puntos, int datum, std::string const& elipsoide) {
  Errores e;
  std::vector<std::vector<double>> exacta = Exacta(puntos, elipsoide);
  EXPECT_EQ(exacta.size(), puntos.size());
  if (exacta.size() != puntos.size()) return e;
  TParametrosTM p;
  UTM_Params_From_Zone(p, 31, 'T');
  for (size_t i = 0; i < puntos.size(); ++i) {
    TPuntoGrados g(3.0 + puntos[i].dlon, puntos[i].lat);
    double x = 0;
    double y = 0;
    EXPECT_TRUE(Grados_a_TM(g, x, y, datum, p));
    double const xe = exacta[i][0] + 500000.0;
    double const ye = exacta[i][1];
    e.directa = std::max(e.directa, std::hypot(x - xe, y - ye));
    TPuntoGrados inv;
    EXPECT_TRUE(TM_a_Grados(xe, ye, inv, datum, p));
    double const dlat = (inv.lat - g.lat) * 111320.0;
    double const dlon = (inv.lon - g.lon) * 111320.0 * std::cos(g.lat * M_PI / 180);
    e.inversa = std::max(e.inversa, std::hypot(dlat, dlon));
  }
  return e;
}

// Peer: GeographicLib TransverseMercatorProj (exact, Lee's formulation), UTM scale.
TEST_F(ConDatums, SeriesAgreeWithTheExactProjectionWithinThreeDegrees) {
  std::vector<double> const dentro = {-3.0, -2.75, -2.5, -2, -1.5, -1, -0.5, 0.0, 0.5, 1, 1.5, 2, 2.5, 2.75, 3.0};
  Errores const wgs = Mide(Malla(dentro), 0, "");
  EXPECT_LT(wgs.directa, 0.001);
  EXPECT_LT(wgs.inversa, 0.0005);
  // The same series on another ellipsoid (International 1924 of European 1950).
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  ASSERT_GE(ed50, 0);
  Errores const intl = Mide(Malla(dentro), ed50, "-e 6378388 1/297");
  EXPECT_LT(intl.directa, 0.001);
  EXPECT_LT(intl.inversa, 0.0005);
  std::printf("within 3 degrees: forward %.6f m, inverse %.6f m\n", wgs.directa, wgs.inversa);
}

// Beyond 3 degrees the truncated series drifts from the exact projection; the bounds below are the
// measured error (WGS 84, latitudes -80 to 84) with some room, so a change of the series shows.
TEST_F(ConDatums, SeriesErrorBeyondThreeDegreesIsBounded) {
  struct Fila {
    double dlon;
    double directa;
    double inversa;
  };
  Fila const filas[] = {
      {4.5, 0.003, 0.01},
      {6.0, 0.02, 0.08},
      {9.0, 0.3, 1.2},
  };
  for (Fila const& f : filas) {
    Errores const e = Mide(Malla({-f.dlon, f.dlon}), 0, "");
    std::printf("at %.1f degrees: forward %.4f m, inverse %.4f m\n", f.dlon, e.directa, e.inversa);
    EXPECT_LT(e.directa, f.directa) << f.dlon;
    EXPECT_LT(e.inversa, f.inversa) << f.dlon;
  }
}

// ---- UTM ----

struct Utm {
  bool ok;
  TPuntoUTM u;
  std::string error;
};

Utm A_Utm(double lon, double lat, int origen = -1, int destino = -1) {
  Utm r;
  DString error;
  r.ok = Grados_a_UTM(TPuntoGrados(lon, lat, 12.5f), r.u, origen, destino, error);
  r.error = error.c_str();
  return r;
}

// GeoConvert's UTM of each point (latitude, longitude in degrees), in its standard zone or, with
// `zona` ("31n", "01s"), in that zone and hemisphere.
struct UtmPeer {
  int zona;
  bool sur;
  double x, y;
};

std::vector<UtmPeer> GeoConvert_Utm(std::vector<std::pair<double, double>> const& latlon, std::string const& zona) {
  std::string entrada;
  char b[96];
  for (auto const& p : latlon) {
    std::snprintf(b, sizeof(b), "%.12f %.12f\n", p.first, p.second);
    entrada += b;
  }
  std::vector<UtmPeer> r;
  for (std::string const& l : geo_test::Ejecuta_Peer("GeoConvert", "geographiclib-tools",
                                                    "-u -p 4" + (zona.empty() ? "" : " -z " + zona), entrada)) {
    UtmPeer u{};
    char hemisferio = 0;
    if (std::sscanf(l.c_str(), "%d%c %lf %lf", &u.zona, &hemisferio, &u.x, &u.y) != 4) {
      ADD_FAILURE() << "GeoConvert wrote: " << l;
      break;
    }
    u.sur = hemisferio == 's';
    r.push_back(u);
  }
  EXPECT_EQ(r.size(), latlon.size());
  return r;
}

// Peer: GeographicLib GeoConvert, forced into the zone and hemisphere of each row: the same point,
// whatever turn its longitude is given in, to within a millimetre (all rows lie within 3 degrees of
// their central meridian).
TEST_F(ConDatums, UtmZonesAndBands) {
  struct Caso {
    double lon, lat;
    int zona;
    char banda;
  };
  Caso const casos[] = {
      {3, 0, 31, 'N'},    {3, 1, 31, 'N'},     {3, -0.001, 31, 'M'}, {-3, 41, 30, 'T'},  {-6, 40, 29, 'S'},
      {179, 10, 60, 'P'}, {180, 10, 1, 'P'},   {-180, 10, 1, 'P'},   {540, 10, 1, 'P'},  {-186, 10, 60, 'P'},
      {0, 84, 31, 'X'},   {0, 84.001, 31, 'Z'}, {0, -80, 31, 'C'},   {0, -80.5, 31, 'A'}, {0, -8, 31, 'L'},
  };
  for (Caso const& c : casos) {
    Utm const r = A_Utm(c.lon, c.lat);
    ASSERT_TRUE(r.ok) << c.lon << " " << c.lat << ": " << r.error;
    EXPECT_EQ(r.u.zona, c.zona) << c.lon << " " << c.lat;
    EXPECT_EQ(r.u.banda, c.banda) << c.lon << " " << c.lat;
    EXPECT_FLOAT_EQ(r.u.altitud, 12.5f);
    char zona[8];
    std::snprintf(zona, sizeof(zona), "%02d%c", c.zona, r.u.Is_South() ? 's' : 'n');
    std::vector<UtmPeer> const peer = GeoConvert_Utm({{c.lat, c.lon}}, zona);
    ASSERT_EQ(peer.size(), 1u);
    EXPECT_NEAR(r.u.x, peer[0].x, 1e-3) << c.lon << " " << c.lat;
    EXPECT_NEAR(r.u.y, peer[0].y, 1e-3) << c.lon << " " << c.lat;
  }
  Utm const ecuador = A_Utm(3, 0);
  EXPECT_DOUBLE_EQ(ecuador.u.x, 500000);
  EXPECT_DOUBLE_EQ(ecuador.u.y, 0);
  Utm const norte = A_Utm(3, 1);
  EXPECT_NEAR(norte.u.y, 0.9996 * Meridian_Arc(1 * M_PI / 180, 0), 1e-9);
}

// Peer: GeographicLib GeoConvert in its standard zones. Longitudes at and beyond the 180th meridian,
// and a turn away from those the zones number: the zone, the hemisphere, the easting and the northing
// of the folded longitude (within 1 mm: every point lies within 3 degrees of its central meridian),
// and the inverse comes back to the point, a whole number of turns away.
TEST_F(ConDatums, UtmOfLongitudesAtAndBeyondTheAntimeridian) {
  double const longitudes[] = {180, -180, 179.99, -179.99, 190, -190, 359, -359, 540, -540, -186, 719.5};
  // Clear of the Norwegian and Svalbard exceptions of the standard zones.
  double const latitudes[] = {-79.5, -45, -0.5, 0.5, 10, 45, 71.5, 83.5};
  std::vector<std::pair<double, double>> puntos;
  for (double lat : latitudes)
    for (double lon : longitudes) puntos.emplace_back(lat, lon);
  std::vector<UtmPeer> const peer = GeoConvert_Utm(puntos, "");
  ASSERT_EQ(peer.size(), puntos.size());
  for (size_t i = 0; i < puntos.size(); ++i) {
    double const lat = puntos[i].first;
    double const lon = puntos[i].second;
    SCOPED_TRACE(std::to_string(lon) + " " + std::to_string(lat));
    Utm const r = A_Utm(lon, lat);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.u.zona, peer[i].zona);
    EXPECT_EQ(r.u.Is_South(), peer[i].sur);
    EXPECT_NEAR(r.u.x, peer[i].x, 1e-3);
    EXPECT_NEAR(r.u.y, peer[i].y, 1e-3);
    TPuntoGrados g;
    DString error;
    ASSERT_TRUE(UTM_a_Grados(r.u, g, -1, -1, error)) << error.c_str();
    // Within a millimetre of the point, on the meridian the longitude names.
    double const dlon = std::remainder(g.lon - lon, 360.0);
    EXPECT_LT(std::hypot((g.lat - lat) * 111000, dlon * 111000 * std::cos(lat * M_PI / 180)), 0.001) << g.lon;
  }
  // A zone given beside the point takes the point's meridian the short way too.
  TPuntoUTM u;
  DString error;
  ASSERT_TRUE(Grados_a_UTM(TPuntoGrados(179.9, 10), u, -1, -1, error, 1, 'P'));
  std::vector<UtmPeer> const en_1 = GeoConvert_Utm({{10, 179.9}}, "01n");
  ASSERT_EQ(en_1.size(), 1u);
  EXPECT_NEAR(u.x, en_1[0].x, 1e-3);
  EXPECT_NEAR(u.y, en_1[0].y, 1e-3);
}

TEST_F(ConDatums, PointsJustSouthOfTheEquatorConvertBothWays) {
  Utm const r = A_Utm(3.2, -0.2);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.u.banda, 'M');
  EXPECT_GT(r.u.y, 9886785);
  TPuntoGrados g;
  DString error;
  ASSERT_TRUE(UTM_a_Grados(r.u, g, -1, -1, error)) << error.c_str();
  EXPECT_NEAR(g.lat, -0.2, 1e-10);
  EXPECT_NEAR(g.lon, 3.2, 1e-10);
  EXPECT_FLOAT_EQ(g.altitud, 12.5f);
}

// Forward then inverse comes back within a millimetre up to 3 degrees from the central meridian.
TEST_F(ConDatums, UtmRoundTripAndRefusals) {
  for (double lat : {-79.0, -45.5, -0.5, 0.0, 12.25, 41.4, 70.0, 83.9}) {
    for (double lon : {-177.5, -3.1, 0.0, 2.9, 179.9}) {
      Utm const r = A_Utm(lon, lat);
      ASSERT_TRUE(r.ok);
      TPuntoGrados g;
      DString error;
      ASSERT_TRUE(UTM_a_Grados(r.u, g, -1, -1, error)) << error.c_str();
      double const metros = std::hypot((g.lat - lat) * 111000, (g.lon - lon) * 111000 * std::cos(lat * M_PI / 180));
      EXPECT_LT(metros, 0.001) << lon << " " << lat;
    }
  }
  struct Caso {
    double x, y;
    int zona;
    char banda;
    char const* error;
  };
  Caso const casos[] = {
      {500000, 9886786, 31, 'T', "utm.y superior a 9886785"},
      {500000, -9886786, 31, 'T', "utm.y superior a 9886785"},
      {500000, 10000000 - 9886786, 31, 'G', "utm.y superior a 9886785"},
      {500000, NAN, 31, 'T', "utm.y superior a 9886785"},
      {40000001, 0, 31, 'T', "utm.x big out of domail value"},
      {-40000001, 0, 31, 'T', "utm.x big out of domail value"},
      {20000000, 4000000, 31, 'T', "error in TM_a_Grados"},
      {500000, 4000000, 0, 'T', "Error in the UTM zome. It must be a value between 1 and 60"},
  };
  for (Caso const& c : casos) {
    TPuntoUTM u;
    u.x = c.x;
    u.y = c.y;
    u.zona = static_cast<int8_t>(c.zona);
    u.banda = c.banda;
    TPuntoGrados g;
    DString error;
    EXPECT_FALSE(UTM_a_Grados(u, g, -1, -1, error)) << c.x << " " << c.y;
    EXPECT_STREQ(error.c_str(), c.error) << c.x << " " << c.y;
  }
  // The forward series has no value for a position that is not a number. (At a pole it gives the
  // central meridian's point, which the inverse then refuses as beyond its northing limit.)
  EXPECT_FALSE(A_Utm(NAN, 40).ok);
  Utm const polo = A_Utm(3, 90);
  ASSERT_TRUE(polo.ok);
  EXPECT_NEAR(polo.u.x, 500000, 1e-6);
  EXPECT_NEAR(polo.u.y, 0.9996 * Meridian_Arc(M_PI / 2, 0), 1e-6);
  EXPECT_EQ(A_Utm(NAN, 40).error, "error in Grados_a_TM");
  Utm const mal = A_Utm(3, 40, 9999, 0);
  EXPECT_FALSE(mal.ok);
  EXPECT_EQ(mal.error, "Datum index out of the datum list: 9999");
}

TEST_F(ConDatums, UtmWithADatumShift) {
  int const ed50 = Datums_Engine().Find_Datum("European 1950");
  TPuntoGrados g(2.17, 41.38);
  TPuntoGrados shift = g;
  DString error;
  ASSERT_TRUE(Transforma_Grados_Datum(shift, 0, ed50, error));
  TPuntoUTM u;
  ASSERT_TRUE(Grados_a_UTM(g, u, 0, ed50, error));
  TParametrosTM p;
  UTM_Params_From_Zone(p, 31, 'T');
  double x = 0;
  double y = 0;
  ASSERT_TRUE(Grados_a_TM(shift, x, y, ed50, p));
  EXPECT_DOUBLE_EQ(u.x, x);
  EXPECT_DOUBLE_EQ(u.y, y);
  TPuntoGrados vuelta;
  ASSERT_TRUE(UTM_a_Grados(u, vuelta, ed50, 0, error));
  EXPECT_NEAR(vuelta.lat, g.lat, 1e-6);
  EXPECT_NEAR(vuelta.lon, g.lon, 1e-6);
  // -1 follows the current datum.
  *Coord_Settings().datum = ed50;
  TPuntoUTM v;
  ASSERT_TRUE(Grados_a_UTM(shift, v, -1, -1, error));
  EXPECT_DOUBLE_EQ(v.x, x);
}

TEST_F(ConDatums, RezoningKeepsThePlaceAndIgnoresTheBand) {
  Utm const r = A_Utm(5.9, 43.7);
  ASSERT_TRUE(r.ok);
  TPuntoUTM u = r.u;
  DString error;
  ASSERT_TRUE(UTM_Rezone(u, 31, 'G', error));
  EXPECT_EQ(u.x, r.u.x);
  EXPECT_EQ(u.banda, 'T');
  ASSERT_TRUE(UTM_Rezone(u, 32, 'T', error));
  EXPECT_EQ(u.zona, 32);
  EXPECT_LT(u.x, 500000);
  TPuntoGrados g;
  ASSERT_TRUE(UTM_a_Grados(u, g, -1, -1, error));
  EXPECT_NEAR(g.lon, 5.9, 1e-8);
  EXPECT_NEAR(g.lat, 43.7, 1e-8);
  EXPECT_FLOAT_EQ(u.altitud, 12.5f);
  TPuntoUTM mal = u;
  mal.y = 9999999;
  EXPECT_FALSE(UTM_Rezone(mal, 31, 'T', error));
  EXPECT_STREQ(error.c_str(), "utm.y superior a 9886785");
}

TEST_F(ConDatums, SeriesPartsAndBadDatumIndexes) {
  TDatum const& w = Datums_Engine().Datum(0);
  EXPECT_EQ(Meridian_Arc(5e-11, 0), 0.0);
  // A quarter meridian of WGS 84.
  EXPECT_NEAR(Meridian_Arc(M_PI / 2, 0), 10001965.729, 0.01);
  double const mu = Rectifying_Latitude(Meridian_Arc(0.7, 0), 0);
  EXPECT_NEAR(Footpoint_Latitude(mu, 0), 0.7, 1e-11);
  double n = 0;
  ASSERT_TRUE(Radius_Prime_Vertical(0, n, 0));
  EXPECT_DOUBLE_EQ(n, w.a);
  EXPECT_THROW(Meridian_Arc(0.5, 9999), TErrorTexto);
  TParametrosTM p;
  double x = 0;
  double y = 0;
  EXPECT_FALSE(Grados_a_TM(TPuntoGrados(1, 1), x, y, 9999, p));
  TPuntoGrados g;
  EXPECT_FALSE(TM_a_Grados(0, 0, g, 9999, p));
}

}  // namespace
