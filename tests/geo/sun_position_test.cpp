#include "engine/geo/sun_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/geo/peer.h"

namespace {

TPuntoCoord Punto(double lon, double lat) {
  TPuntoCoord p;
  p.Set_Grados(TPuntoGrados(lon, lat));
  return p;
}

// Minutes from 0 h UTC of the given date (negative the day before).
double Minutos(TTempsUTC const& t, int year, int month, int day) {
  TTempsUTC const cero(year, month, day, 0, 0, 0);
  return (t.Unix_Seconds() - cero.Unix_Seconds()) / 60.0;
}

struct Horas {
  double salida, puesta;
};

Horas Calcula(int algoritmo, double lon, double lat, int year, int month, int day) {
  TSunPosition s;
  s.SetAlgorithm(algoritmo);
  s.calcSun(Punto(lon, lat), day, month, year);
  TTempsUTC a, b;
  s.getSunRise(a);
  s.getSunSet(b);
  return {Minutos(a, year, month, day), Minutos(b, year, month, day)};
}

// Peer: PyEphem, the sun's centre 50' below the horizon without atmosphere (the same horizon as the
// almanac's refraction and radius), the rising and setting around the local noon of the date.
TEST(SunPosition, AgreesWithEphem) {
  struct Caso {
    double lon, lat;
    int year, month, day;
  } const casos[] = {
      {0, 0, 2024, 3, 21},      {2.2, 41.4, 2024, 6, 21},   {2.2, 41.4, 2024, 12, 21}, {-3.7, 40.4, 2025, 9, 1},
      {-74, 40.7, 2024, 2, 10}, {151.2, -33.9, 2024, 7, 4}, {-58.4, -34.6, 2024, 1, 15}, {13.4, 49.9, 2024, 11, 5},
      {-123, 49.3, 2025, 5, 20}, {37.6, -12, 2023, 10, 10}, {170, 0, 2024, 3, 21},      {-170, 5, 2024, 8, 8},
      {7.42, 43.73, 2030, 4, 1}, {1.52, 42.5, 2024, 10, 27},
  };
  std::ostringstream entrada;
  entrada.precision(10);
  for (auto const& c : casos) entrada << c.lon << ' ' << c.lat << ' ' << c.year << ' ' << c.month << ' ' << c.day << '\n';
  std::string salida;
  ASSERT_TRUE(quorv_test::RunPython(R"(import sys, math, ephem
for line in sys.stdin.read().split('\n'):
    if not line.strip():
        continue
    lon, lat, y, m, d = line.split()
    o = ephem.Observer()
    o.lon, o.lat = lon, lat
    o.pressure = 0
    o.horizon = '-0:50'
    cero = ephem.Date('%s/%s/%s 00:00' % (y, m, d))
    o.date = ephem.Date(cero + 0.5 - float(lon) / 360.0)
    sol = ephem.Sun()
    sale = o.previous_rising(sol, use_center=True)
    pone = o.next_setting(sol, use_center=True)
    print('%.3f %.3f' % ((sale - cero) * 1440.0, (pone - cero) * 1440.0))
)",
                                    entrada.str(), salida, "python3-ephem"));
  std::istringstream lector(salida);
  for (auto const& c : casos) {
    double sale = 0, pone = 0;
    ASSERT_TRUE(lector >> sale >> pone);
    for (int algoritmo : {TSunPosition::CalSunServiastro, TSunPosition::CalSunNOAA, TSunPosition::CalSunNOAAFull}) {
      Horas const h = Calcula(algoritmo, c.lon, c.lat, c.year, c.month, c.day);
      EXPECT_NEAR(h.salida, sale, 3.0) << algoritmo << " at " << c.lon << "," << c.lat << " " << c.day << "/" << c.month;
      EXPECT_NEAR(h.puesta, pone, 3.0) << algoritmo << " at " << c.lon << "," << c.lat << " " << c.day << "/" << c.month;
    }
  }
}

TEST(SunPosition, AlmanacExamples) {
  Horas h = Calcula(TSunPosition::CalSunServiastro, 0, 0, 2024, 3, 21);
  EXPECT_NEAR(h.salida, 6 * 60 + 5, 1.0);
  EXPECT_NEAR(h.puesta, 18 * 60 + 11, 1.0);
  Horas const este = Calcula(TSunPosition::CalSunServiastro, 15, 0, 2024, 3, 21);
  EXPECT_NEAR(este.salida, h.salida - 60, 1.0);
  EXPECT_NEAR(este.puesta, h.puesta - 60, 1.0);
  h = Calcula(TSunPosition::CalSunServiastro, 2.2, 41.4, 2024, 6, 21);
  EXPECT_NEAR(h.salida, 4 * 60 + 18, 1.0);
  EXPECT_NEAR(h.puesta, 19 * 60 + 28, 1.0);

  // Far east, the sunrise falls on the day before in UTC, and the sun is up across midnight UTC.
  TSunPosition s(Punto(170, 0), 21, 3, 2024);
  TTempsUTC sale;
  s.getSunRise(sale);
  EXPECT_EQ(sale.day, 20);
  EXPECT_EQ(sale.month, 3);
  EXPECT_TRUE(s.IsSunOn(TTempsUTC(2024, 3, 21, 0, 30, 0)));
  EXPECT_FALSE(s.IsSunOn(TTempsUTC(2024, 3, 21, 12, 0, 0)));

  EXPECT_EQ(Julian_Day(2000, 1, 1), 2451544.5);
  EXPECT_TRUE(TSunPosition::isLeapYear(2000));
  EXPECT_FALSE(TSunPosition::isLeapYear(1900));
  EXPECT_EQ(TSunPosition::calcDayOfYear(3, 1, true), 61);
  EXPECT_EQ(TSunPosition::calcDayOfYear(3, 1, false), 60);
  EXPECT_STREQ(TSunPosition::calcDayOfWeek(Julian_Day(2024, 3, 21)), "Thursday");
}

TEST(SunPosition, PolarDayAndNight) {
  for (int algoritmo : {TSunPosition::CalSunServiastro, TSunPosition::CalSunNOAA, TSunPosition::CalSunNOAAFull}) {
    SCOPED_TRACE(algoritmo);
    TSunPosition s;
    s.SetAlgorithm(algoritmo);
    s.calcSun(Punto(20, 75), 21, 6, 2024);
    TTempsUTC a, b;
    s.getSunRise(a);
    s.getSunSet(b);
    EXPECT_EQ(a, TTempsUTC(2024, 6, 21, 0, 0, 0));
    EXPECT_EQ(b, TTempsUTC(2024, 6, 22, 0, 0, 0));
    EXPECT_TRUE(s.IsSunOn(TTempsUTC(2024, 6, 21, 23, 0, 0)));

    s.calcSun(Punto(20, 75), 21, 12, 2024);
    s.getSunRise(a);
    s.getSunSet(b);
    EXPECT_EQ(a, TTempsUTC(2024, 12, 21, 12, 0, 0));
    EXPECT_EQ(a, b);
    EXPECT_FALSE(s.IsSunOn(TTempsUTC(2024, 12, 21, 12, 0, 0)));

    // The southern summer at the same time.
    s.calcSun(Punto(20, -78), 21, 12, 2024);
    EXPECT_TRUE(s.IsSunOn(TTempsUTC(2024, 12, 21, 3, 0, 0)));
    // The pole itself gives a defined answer.
    s.calcSun(Punto(0, 89.999), 21, 3, 2024);
    s.getSunRise(a);
    EXPECT_FALSE(a.Is_Null());
  }
}

TEST(SunPosition, Cache) {
  TSunPosition s;
  TPuntoCoord const p = Punto(2.2, 41.4);
  s.calcSun(p, TTempsUTC(2024, 6, 21, 10, 0, 0));
  // A marker that only a new calculation replaces.
  s.salida.hour = 99;
  s.calcSun(Punto(2.21, 41.405), TTempsUTC(2024, 6, 21, 10, 2, 0));
  EXPECT_EQ(s.salida.hour, 99);
  s.calcSun(p, TTempsUTC(2024, 6, 21, 10, 3, 0));
  EXPECT_EQ(s.salida.hour, 4);

  s.salida.hour = 99;
  s.calcSun(Punto(2.4, 41.4), TTempsUTC(2024, 6, 21, 10, 3, 0));
  EXPECT_EQ(s.salida.hour, 4);

  // Without a time: the same date and box keep the answer, another position does not.
  s.calcSun(p, 22, 6, 2024);
  s.salida.hour = 99;
  s.calcSun(p, 22, 6, 2024);
  EXPECT_EQ(s.salida.hour, 99);
  s.calcSun(Punto(-3.7, 40.4), 22, 6, 2024);
  EXPECT_EQ(s.salida.hour, 4);

  s.salida.hour = 99;
  s.SetAlgorithm(s.Algorithm());
  s.calcSun(Punto(-3.7, 40.4), 22, 6, 2024);
  EXPECT_NE(s.salida.hour, 99);

  // An unset position has no times.
  TSunPosition vacio(TPuntoCoord(), 22, 6, 2024);
  TTempsUTC t;
  vacio.getSunRise(t);
  EXPECT_TRUE(t.Is_Null());
  EXPECT_FALSE(vacio.IsSunOn(TTempsUTC(2024, 6, 22, 12, 0, 0)));

  TSunPosition copia(s);
  TTempsUTC x, y;
  copia.getSunSet(x);
  s.getSunSet(y);
  EXPECT_EQ(x, y);
}

TEST(SunPosition, NoaaFullSunPlace) {
  TSunPosition s;
  s.SetAlgorithm(TSunPosition::CalSunNOAAFull);
  // Near the subsolar point at the March equinox noon the sun stands almost overhead.
  s.calcSun(Punto(0, 0), TTempsUTC(2024, 3, 20, 12, 7, 0));
  EXPECT_GT(s.elevation, 88.0f);
  EXPECT_NEAR(s.declination, 0.0f, 0.5f);
  // Barcelona in the morning: the sun in the east-south-east, low.
  s.calcSun(Punto(2.2, 41.4), TTempsUTC(2024, 6, 21, 6, 0, 0));
  EXPECT_GT(s.azimuth, 70.0f);
  EXPECT_LT(s.azimuth, 100.0f);
  EXPECT_GT(s.elevation, 10.0f);
  EXPECT_LT(s.elevation, 40.0f);
  // At night: below 18 degrees the place is not given.
  s.calcSun(Punto(2.2, 41.4), TTempsUTC(2024, 12, 21, 0, 0, 0));
  EXPECT_EQ(s.elevation, -1.0f);
  EXPECT_EQ(s.azimuth, -1.0f);
}

}  // namespace
