#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/temps.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

// Sunrise and sunset in UTC for a position and a date, and whether the sun is up at a time: the
// compact almanac algorithm (the default) or the NOAA solar calculator, which the full variant extends
// with the sun's azimuth and elevation at the time asked. Angles and times are single-precision floats
// as the published formulas were run. Against an ephemeris (PyEphem, the sun's centre 50' below the
// horizon) up to 50 degrees of latitude, the almanac is within 1.5 minutes and NOAA within 0.1.
//
// Where the sun stays up all day the answer is sunrise 00:00 and sunset 24:00 of that date; where it
// stays down, both at 12:00, so IsSunOn is right in both cases.
//
// Results are cached: a new calculation happens only for another date, a time three minutes or more
// after the cached one, or a position outside ±0.1 degree of the cached one.
class QUORV_API TSunPosition {
 public:
  enum SunPositionAlgotithm { CalSunNOAA = 0, CalSunNOAAFull = 1, CalSunServiastro = 2 };

  TSunPosition();
  TSunPosition(TPuntoCoord const& punto, int day, int month, int year);
  TSunPosition(TPuntoCoord const& punto, TTempsUTC const& t);
  TSunPosition(TSunPosition const&) = default;
  TSunPosition& operator=(TSunPosition const&) = default;

  void calcSun(TPuntoCoord const& punto, TTempsUTC const& t);
  void calcSun(TPuntoCoord const& punto, int day, int month, int year);

  void getSunRise(TTempsUTC& t) const;
  void getSunSet(TTempsUTC& t) const;
  // Strictly between sunrise and sunset.
  bool IsSunOn(TTempsUTC const& t) const;
  // Also makes the next calcSun calculate again.
  void SetAlgorithm(int algoritmo);
  int Algorithm() const { return algoritmo; }

  // ---- The NOAA formulas: degrees, minutes of time and Julian centuries since J2000.0 ----
  static bool isLeapYear(int yr);
  static int calcDayOfYear(int mn, int dy, bool lpyr);
  static char const* calcDayOfWeek(double juld);
  static float calcTimeJulianCent(double jd);
  static double calcJDFromJulianCent(float t);
  static float calcGeomMeanLongSun(float t);
  static float calcGeomMeanAnomalySun(float t);
  static float calcEccentricityEarthOrbit(float t);
  static float calcSunEqOfCenter(float t);
  static float calcSunTrueLong(float t);
  static float calcSunTrueAnomaly(float t);
  static float calcSunRadVector(float t);
  static float calcSunApparentLong(float t);
  static float calcMeanObliquityOfEcliptic(float t);
  static float calcObliquityCorrection(float t);
  static float calcSunRtAscension(float t);
  static float calcSunDeclination(float t);
  static float calcEquationOfTime(float t);
  // Radians; NaN where the sun does not reach the horizon that day.
  static float calcHourAngleSunrise(float lat, float solarDec);
  static float calcHourAngleSunset(float lat, float solarDec);
  // Minutes after 0 h UTC of the Julian day's date; east longitudes positive.
  static float calcSolNoonUTC(float t, float longitude);
  static float calcSunriseUTC(double JD, float latitude, float longitude);
  static float calcSunsetUTC(double JD, float latitude, float longitude);
  // The first of the coming days (up to a year) with a sunrise (sunset), its Julian day in `JD` and the
  // time in minutes as the answer; NaN when there is none within the year.
  static float findNextSunrise(double& JD, float latitude, float longitude);
  static float findNextSunset(double& JD, float latitude, float longitude);
  static float radToDeg(float angleRad);
  static float degToRad(float angleDeg);

  // The cached box, date and time.
  TRectCoord caja;
  int32_t dia, mes, anyo;
  int32_t hora, minuto, segundo;
  bool con_hora;
  int algoritmo;
  TTempsUTC salida;
  TTempsUTC puesta;
  // What the NOAA algorithms leave: minutes, degrees, the cosine of the zenith distance.
  float solar_noon, equation_of_time, declination, azimuth, elevation, cos_zenith;
  float longitude, latitude, refracted_zenith;

 private:
  bool Vigente(TPuntoCoord const& punto, int day, int month, int year, TTempsUTC const* t) const;
  void Calcula(TPuntoCoord const& punto, int day, int month, int year, TTempsUTC const* t);
  void Serviastro();
  void NOAA(bool completo);
  void Pon_Hora(TTempsUTC& destino, float minutos) const;
};

// The Julian day at 0 h UTC of a Gregorian date.
QUORV_API double Julian_Day(int year, int month, int day);
