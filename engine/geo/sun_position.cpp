/*
 * Turns a position and a UTC date into sunrise and sunset times and, in one variant, the sun's
 * azimuth and elevation. Each calcSun asks Vigente whether the cached answer still holds; if not,
 * Calcula stores the box, date, time and coordinates in the object and runs an algorithm that
 * reads them there. Results pass through Pon_Hora into salida and puesta, which the getters and
 * IsSunOn merely read, so calcSun must come first. The NOAA formulas are stateless functions
 * chained from Julian centuries up to event minutes, with NaN meaning that the horizon is not
 * crossed.
 */
#include "engine/geo/sun_position.h"

#include <cmath>

namespace {

constexpr float kPiF = 3.14159265f;
constexpr float kDosPiF = 6.28318531f;
constexpr double kJ2000 = 2451545.0;
constexpr double kDiasSiglo = 36525.0;

// Half a degree around the cached position: a new position inside it keeps the cached times.
constexpr double kCajaGrados = 0.1;
// Minutes after the cached time of day that keep the cached answer.
constexpr int kMinutosCache = 3;

// The horizon of sunrise and sunset: the sun's upper limb with standard refraction, 90° 50'.
constexpr float kZenitOrto = 90.833f;

// Polar answers: the sun stays up from 00:00 to 24:00, or rises and sets at the same noon.
constexpr float kInicioDia = 0.0f;
constexpr float kFinDia = 1440.0f;
constexpr float kMediodia = 720.0f;

// An hour angle where the sun is on the horizon; false (and the polar answer to take) where it never
// reaches it that day: `siempre_arriba` tells which.
bool Angulo_Horizonte(float argumento, float& angulo, bool& siempre_arriba) {
  // The argument is the cosine of the hour angle. At latitude 70 and declination 23 it is -2.75 *
  // 0.42, about -1.17: no hour angle fits and the sun stays up.
  if (argumento < -1.0f) {
    siempre_arriba = true;
    return false;
  }
  if (argumento > 1.0f) {
    siempre_arriba = false;
    return false;
  }
  // The comparisons above have already caught both infinities, so only NaN gets here; it takes the
  // sun-stays-down answer.
  if (!std::isfinite(argumento)) {
    siempre_arriba = false;
    return false;
  }
  angulo = std::acos(argumento);
  return true;
}

float Reduce_2Pi(float a) {
  // fmod keeps the sign of its argument, so a negative angle needs one more turn: -1 becomes about
  // 5.28.
  a = std::fmod(a, kDosPiF);
  if (a < 0.0f) a += kDosPiF;
  return a;
}

}  // namespace

double Julian_Day(int year, int month, int day) {
  // January and February count as months 13 and 14 of the previous year, which puts the leap day
  // at the end of the counted year. For 1 January 2000: year 1999, month 13, a = 19, b = -13, and
  // 2452653 + 428 + 1 - 13 - 1524.5 = 2451544.5.
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  double const a = std::floor(year / 100.0);
  double const b = 2.0 - a + std::floor(a / 4.0);
  return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

// ---- Construction and cache ----

TSunPosition::TSunPosition()
    : dia(0), mes(0), anyo(0), hora(0), minuto(0), segundo(0), con_hora(false), algoritmo(CalSunServiastro),
      solar_noon(0), equation_of_time(0), declination(0), azimuth(0), elevation(0), cos_zenith(0), longitude(0),
      latitude(0), refracted_zenith(0) {}

// Delegating to the default constructor leaves dia at 0, so Vigente refuses the cache and calcSun
// really calculates.
TSunPosition::TSunPosition(TPuntoCoord const& punto, int day, int month, int year) : TSunPosition() {
  calcSun(punto, day, month, year);
}

TSunPosition::TSunPosition(TPuntoCoord const& punto, TTempsUTC const& t) : TSunPosition() { calcSun(punto, t); }

bool TSunPosition::Vigente(TPuntoCoord const& punto, int day, int month, int year, TTempsUTC const* t) const {
  // Day 0 is no date: nothing cached, or a recalculation asked for.
  if (dia == 0 || day != dia || month != mes || year != anyo) return false;
  if (!caja.Contains(punto)) return false;
  // Without a time, date and position are enough. With one, an answer cached at 10:00 serves 10:02
  // (602 < 603) but not 10:03. A date-only calculation caches 00:00 as its time.
  return t == nullptr || t->hour * 60 + t->minute < hora * 60 + minuto + kMinutosCache;
}

void TSunPosition::calcSun(TPuntoCoord const& punto, TTempsUTC const& t) {
  if (Vigente(punto, t.day, t.month, t.year, &t)) return;
  Calcula(punto, t.day, t.month, t.year, &t);
}

void TSunPosition::calcSun(TPuntoCoord const& punto, int day, int month, int year) {
  if (Vigente(punto, day, month, year, nullptr)) return;
  Calcula(punto, day, month, year, nullptr);
}

void TSunPosition::Calcula(TPuntoCoord const& punto, int day, int month, int year, TTempsUTC const* t) {
  // An unset point has no sky; the cache stays empty and the times null.
  if (!punto.Rellenado()) {
    *this = TSunPosition();
    return;
  }
  double lon = 0.0, lat = 0.0;
  punto.Get_Position(lon, lat);
  TPuntoCoord esquina1, esquina2;
  esquina1.Set_Position(TPuntoGrados(lon - kCajaGrados, lat - kCajaGrados));
  esquina2.Set_Position(TPuntoGrados(lon + kCajaGrados, lat + kCajaGrados));
  caja = TRectCoord(esquina1, esquina2);
  // These fields must be set before the switch: the algorithms take no arguments and Pon_Hora
  // copies the date from here into each result.
  dia = day;
  mes = month;
  anyo = year;
  con_hora = t != nullptr;
  hora = t != nullptr ? t->hour : 0;
  minuto = t != nullptr ? t->minute : 0;
  segundo = t != nullptr ? static_cast<int32_t>(t->seconds) : 0;
  longitude = static_cast<float>(lon);
  latitude = static_cast<float>(lat);
  switch (algoritmo) {
    case CalSunNOAA:
      NOAA(false);
      break;
    case CalSunNOAAFull:
      NOAA(true);
      break;
    // SetAlgorithm accepts any int, so values outside the enumeration also end here, together with
    // CalSunServiastro.
    default:
      Serviastro();
      break;
  }
}

void TSunPosition::Pon_Hora(TTempsUTC& destino, float minutos) const {
  destino = TTempsUTC();
  destino.day = dia;
  destino.month = mes;
  destino.year = anyo;
  // Minutes may fall outside the day, since they count from 0 h UTC at any longitude. Flooring
  // keeps the remainder positive: -30 gives hour -1 and minute 30, and 1440 gives hour 24.
  // Normaliza must therefore run last, also because the seconds can round up to 60.
  float const horas = std::floor(minutos / 60.0f);
  float const resto = minutos - horas * 60.0f;
  destino.hour = static_cast<int32_t>(horas);
  destino.minute = static_cast<int32_t>(std::floor(resto));
  destino.seconds = std::round((resto - std::floor(resto)) * 60.0f);
  destino.Normaliza();
}

void TSunPosition::getSunRise(TTempsUTC& t) const {
  t = salida;
  t.Normaliza();
}

void TSunPosition::getSunSet(TTempsUTC& t) const {
  t = puesta;
  t.Normaliza();
}

bool TSunPosition::IsSunOn(TTempsUTC const& t) const {
  if (salida.Is_Null() || puesta.Is_Null()) return false;
  // Both comparisons are strict, so equal times (the answer for a day without sun) make this false
  // for every t.
  return salida < t && t < puesta;
}

void TSunPosition::SetAlgorithm(int a) {
  algoritmo = a;
  // Day 0 makes Vigente fail, so results of the previous algorithm are not served as those of the
  // new one.
  dia = 0;
}

// ---- The compact almanac algorithm ----

void TSunPosition::Serviastro() {
  double const jd = Julian_Day(anyo, mes, dia);
  double const n = std::floor(jd);
  float const d = static_cast<float>(n - 2444000.5);
  float const omega = 4.93204f + 8.22e-7f * d;
  // m is the mean anomaly in radians; the sine terms below turn it into the true anomaly, and
  // adding omega gives the sun's ecliptic longitude l.
  float const m = Reduce_2Pi(2.12344f + 0.0172019f * d);
  float nu = m + 0.033436f * std::sin(m) + 0.00034936f * std::sin(2.0f * m);
  if (nu < 0.0f) nu += kDosPiF;
  float const l = Reduce_2Pi(nu + omega);
  float const anyos = static_cast<float>((n - 2415020.5) / 365.2422);
  float const eps = degToRad(23.452294f - (0.46845f + 5.9e-7f * anyos) * anyos / 3600.0f);
  float const delta = std::asin(std::sin(l) * std::sin(eps));
  // Equation of time in seconds, with the opposite sign to calcEquationOfTime: here it is added to
  // the clock time, there it is subtracted.
  float const e = 459.778f * std::sin(m) + 4.804f * std::sin(2.0f * m) - 591.430f * std::sin(2.0f * (m + omega)) +
                  12.719f * std::sin(4.0f * (m + omega));
  float const phi = degToRad(latitude);

  float h0 = 0.0f;
  bool arriba = false;
  // The polar case is decided with the sun's centre on the geometric horizon; refraction and
  // radius enter only later, in evento.
  if (!Angulo_Horizonte(-std::tan(delta) * std::tan(phi), h0, arriba)) {
    Pon_Hora(salida, arriba ? kInicioDia : kMediodia);
    Pon_Hora(puesta, arriba ? kFinDia : kMediodia);
    return;
  }
  float const h0_grados = radToDeg(h0);
  // Change of declination in degrees per day: the sun's daily 0.9856 degrees along the ecliptic
  // times the slope of declination against longitude.
  float const k = 0.9856f * std::sin(eps) * std::cos(l) / std::cos(delta);

  // One event: sunrise with signo -1, sunset with +1. The declination moves on to the event's time,
  // then the half-degree of refraction and radius widens the hour angle.
  auto evento = [&](float signo) {
    // The fraction of the day since local midnight scales k: with h0 at 90 degrees, sunrise uses
    // 90/360 = 0.25 of the daily change and sunset 270/360 = 0.75.
    float const dd = radToDeg(delta) + (180.0f + signo * h0_grados) * k / 360.0f;
    float const dr = degToRad(dd);
    float arg = -std::tan(dr) * std::tan(phi);
    // The sun only grazes the horizon: keep the hour angle at its limit.
    if (arg < -1.0f) arg = -1.0f;
    // The moved declination can push the argument past 1 even though the first test passed, and
    // acos would then return NaN.
    if (arg > 1.0f) arg = 1.0f;
    float const h = signo * std::acos(arg);
    // 5/6 of a degree is divided by the rate at which the sun climbs. sin(h) carries the sign of
    // the event, so sunrise moves earlier and sunset later: at the equator at an equinox, -90
    // becomes about -90.83.
    float hg = radToDeg(h) + 5.0f / (6.0f * std::sin(h) * std::cos(dr) * std::cos(phi));
    // Where the correction blows up (the sun skimming the horizon), the event stays within its half
    // of the day.
    if (!std::isfinite(hg)) hg = signo * 180.0f;
    if (signo < 0.0f) hg = std::fmax(-180.0f, std::fmin(0.0f, hg));
    if (signo > 0.0f) hg = std::fmax(0.0f, std::fmin(180.0f, hg));
    // UTC hours: 15 degrees of hour angle or longitude make one hour, and east longitudes bring
    // the event forward. The result can be negative or above 24.
    float const t = hg / 15.0f + e / 3600.0f + 12.0f - longitude / 15.0f;
    float horas = std::floor(t);
    // Rounds to the nearest whole minute. It may yield 60, which is harmless because only the
    // total is returned: 5.996 h gives 5 * 60 + 60 = 360.
    float minutos = std::floor((t - horas) * 60.0f + 0.5f);
    return horas * 60.0f + minutos;
  };
  Pon_Hora(salida, evento(-1.0f));
  Pon_Hora(puesta, evento(1.0f));
}

// ---- NOAA ----

bool TSunPosition::isLeapYear(int yr) { return (yr % 4 == 0 && yr % 100 != 0) || yr % 400 == 0; }

// Relies on integer division. For 1 March, 275 * 3 / 9 = 91 and (3 + 9) / 12 = 1, so a leap year
// gives 91 - 1 + 1 - 30 = 61 and a common year 60. In January and February the leap term is 0.
int TSunPosition::calcDayOfYear(int mn, int dy, bool lpyr) {
  int const k = lpyr ? 1 : 2;
  return (275 * mn) / 9 - k * ((mn + 9) / 12) + dy - 30;
}

char const* TSunPosition::calcDayOfWeek(double juld) {
  static char const* const kDias[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  double a = std::fmod(juld + 1.5, 7.0);
  // The negated test also catches NaN, which becomes index 0; a negative remainder moves up by a
  // week. Adding 7 to a tiny negative can round to exactly 7, hence the limit below.
  if (!(a >= 0.0)) a = std::isfinite(a) ? a + 7.0 : 0.0;
  int i = static_cast<int>(a);
  if (i > 6) i = 6;
  return kDias[i];
}

float TSunPosition::radToDeg(float angleRad) { return 180.0f * angleRad / kPiF; }
float TSunPosition::degToRad(float angleDeg) { return kPiF * angleDeg / 180.0f; }

// The subtraction is done in double before narrowing. Between 0.25 and 0.5 centuries neighbouring
// floats lie about 1.6 minutes apart, so a time recovered from t is no finer than that.
float TSunPosition::calcTimeJulianCent(double jd) { return static_cast<float>((jd - kJ2000) / kDiasSiglo); }
double TSunPosition::calcJDFromJulianCent(float t) { return t * kDiasSiglo + kJ2000; }

float TSunPosition::calcGeomMeanLongSun(float t) {
  float l0 = 280.46646f + t * (36000.76983f + 0.0003032f * t);
  l0 = std::fmod(l0, 360.0f);
  if (l0 < 0.0f) l0 += 360.0f;
  return l0;
}

// Not reduced to one turn, unlike the mean longitude; true anomaly inherits this, so reduce it
// before showing it as an angle.
float TSunPosition::calcGeomMeanAnomalySun(float t) { return 357.52911f + t * (35999.05029f - 0.0001537f * t); }

float TSunPosition::calcEccentricityEarthOrbit(float t) { return 0.016708634f - t * (0.000042037f + 0.0000001267f * t); }

float TSunPosition::calcSunEqOfCenter(float t) {
  float const m = degToRad(calcGeomMeanAnomalySun(t));
  return std::sin(m) * (1.914602f - t * (0.004817f + 0.000014f * t)) + std::sin(2.0f * m) * (0.019993f - 0.000101f * t) +
         std::sin(3.0f * m) * 0.000289f;
}

float TSunPosition::calcSunTrueLong(float t) { return calcGeomMeanLongSun(t) + calcSunEqOfCenter(t); }
float TSunPosition::calcSunTrueAnomaly(float t) { return calcGeomMeanAnomalySun(t) + calcSunEqOfCenter(t); }

float TSunPosition::calcSunRadVector(float t) {
  float const v = calcSunTrueAnomaly(t);
  float const e = calcEccentricityEarthOrbit(t);
  return (1.000001018f * (1.0f - e * e)) / (1.0f + e * std::cos(degToRad(v)));
}

float TSunPosition::calcSunApparentLong(float t) {
  float const omega = 125.04f - 1934.136f * t;
  return calcSunTrueLong(t) - 0.00569f - 0.00478f * std::sin(degToRad(omega));
}

float TSunPosition::calcMeanObliquityOfEcliptic(float t) {
  // Arcseconds beyond 23 degrees 26 minutes; at t = 0 the result is about 23.4393 degrees.
  float const segundos = 21.448f - t * (46.8150f + t * (0.00059f - t * 0.001813f));
  return 23.0f + (26.0f + segundos / 60.0f) / 60.0f;
}

float TSunPosition::calcObliquityCorrection(float t) {
  float const omega = 125.04f - 1934.136f * t;
  return calcMeanObliquityOfEcliptic(t) + 0.00256f * std::cos(degToRad(omega));
}

float TSunPosition::calcSunRtAscension(float t) {
  float const e = degToRad(calcObliquityCorrection(t));
  float const lambda = degToRad(calcSunApparentLong(t));
  return radToDeg(std::atan2(std::cos(e) * std::sin(lambda), std::cos(lambda)));
}

float TSunPosition::calcSunDeclination(float t) {
  float const e = degToRad(calcObliquityCorrection(t));
  float const lambda = degToRad(calcSunApparentLong(t));
  return radToDeg(std::asin(std::sin(e) * std::sin(lambda)));
}

float TSunPosition::calcEquationOfTime(float t) {
  float const epsilon = degToRad(calcObliquityCorrection(t));
  float const l0 = degToRad(calcGeomMeanLongSun(t));
  float const e = calcEccentricityEarthOrbit(t);
  float const m = degToRad(calcGeomMeanAnomalySun(t));
  float y = std::tan(epsilon / 2.0f);
  y *= y;
  float const etime = y * std::sin(2.0f * l0) - 2.0f * e * std::sin(m) + 4.0f * e * y * std::sin(m) * std::cos(2.0f * l0) -
                      0.5f * y * y * std::sin(4.0f * l0) - 1.25f * e * e * std::sin(2.0f * m);
  // The series gives radians; the Earth turns one degree in 4 minutes, so the result is in minutes
  // of time.
  return radToDeg(etime) * 4.0f;
}

float TSunPosition::calcHourAngleSunrise(float lat, float solarDec) {
  float const lat_rad = degToRad(lat);
  float const sd_rad = degToRad(solarDec);
  // The cosine of 90.833 degrees is slightly negative and widens the angle: at the equator with
  // declination 0 the result is 90.833 degrees, in radians. Outside -1 to 1 acos returns NaN,
  // which callers use as the sign of a polar day or night.
  float const arg = std::cos(degToRad(kZenitOrto)) / (std::cos(lat_rad) * std::cos(sd_rad)) - std::tan(lat_rad) * std::tan(sd_rad);
  return std::acos(arg);
}

float TSunPosition::calcHourAngleSunset(float lat, float solarDec) { return -calcHourAngleSunrise(lat, solarDec); }

float TSunPosition::calcSolNoonUTC(float t, float lon) {
  float const tnoon = calcTimeJulianCent(calcJDFromJulianCent(t) - lon / 360.0);
  // First estimate of noon; the equation of time is then evaluated again at that moment. At 15
  // degrees east this starts from 720 - 60 = 660 minutes.
  float solar = 720.0f - 4.0f * lon - calcEquationOfTime(tnoon);
  float const newt = calcTimeJulianCent(calcJDFromJulianCent(t) - 0.5 + solar / 1440.0);
  solar = 720.0f - 4.0f * lon - calcEquationOfTime(newt);
  return solar;
}

namespace {

// Sunrise (signo +1) or sunset (-1) in minutes, refined once at the first estimate; NaN when the sun
// does not cross the horizon that day.
float Orto_Ocaso(double jd, float lat, float lon, float signo) {
  float const t = TSunPosition::calcTimeJulianCent(jd);
  float const noon = TSunPosition::calcSolNoonUTC(t, lon);
  float const tnoon = TSunPosition::calcTimeJulianCent(jd + noon / 1440.0);
  float eq = TSunPosition::calcEquationOfTime(tnoon);
  float dec = TSunPosition::calcSunDeclination(tnoon);
  // The sign convention is the reverse of evento in Serviastro: +1 is sunrise here. With longitude
  // and equation of time 0, an angle of 90.833 gives 720 - 363.3, about 05:57.
  float ha = signo * TSunPosition::calcHourAngleSunrise(lat, dec);
  float tiempo = 720.0f - 4.0f * (lon + TSunPosition::radToDeg(ha)) - eq;
  // Second pass with the sun's place at the estimated event. A NaN from the first pass spreads
  // through this time into the final result.
  float const newt = TSunPosition::calcTimeJulianCent(TSunPosition::calcJDFromJulianCent(t) + tiempo / 1440.0);
  eq = TSunPosition::calcEquationOfTime(newt);
  dec = TSunPosition::calcSunDeclination(newt);
  ha = signo * TSunPosition::calcHourAngleSunrise(lat, dec);
  tiempo = 720.0f - 4.0f * (lon + TSunPosition::radToDeg(ha)) - eq;
  return tiempo;
}

}  // namespace

float TSunPosition::calcSunriseUTC(double JD, float lat, float lon) { return Orto_Ocaso(JD, lat, lon, 1.0f); }
float TSunPosition::calcSunsetUTC(double JD, float lat, float lon) { return Orto_Ocaso(JD, lat, lon, -1.0f); }

float TSunPosition::findNextSunrise(double& JD, float lat, float lon) {
  // The starting day itself is tried first. On success the return comes before the increment, so
  // JD stays on the day found; on failure it has advanced 366 days.
  for (int i = 0; i < 366; ++i, JD += 1.0) {
    float const t = calcSunriseUTC(JD, lat, lon);
    if (std::isfinite(t)) return t;
  }
  return NAN;
}

float TSunPosition::findNextSunset(double& JD, float lat, float lon) {
  for (int i = 0; i < 366; ++i, JD += 1.0) {
    float const t = calcSunsetUTC(JD, lat, lon);
    if (std::isfinite(t)) return t;
  }
  return NAN;
}

void TSunPosition::NOAA(bool completo) {
  double const jd = Julian_Day(anyo, mes, dia);
  float const t = calcTimeJulianCent(jd);
  float const lat = latitude;
  float const lon = longitude;

  // Only this block writes azimuth, elevation, cos_zenith and refracted_zenith; in the plain
  // variant they keep their earlier values.
  if (completo) {
    float const minutos = hora * 60.0f + minuto + segundo / 60.0f;
    float const tt = calcTimeJulianCent(jd + minutos / 1440.0);
    float const eq = calcEquationOfTime(tt);
    float const dec = calcSunDeclination(tt);
    float tst = minutos + eq + 4.0f * lon;
    while (tst > 1440.0f) tst -= 1440.0f;
    while (tst < 0.0f) tst += 1440.0f;
    // True solar time to hour angle: 720 minutes gives 0 at noon, and 1080 gives 90 in the
    // afternoon.
    float ha = tst / 4.0f - 180.0f;
    if (ha < -180.0f) ha += 360.0f;
    float const lr = degToRad(lat), dr = degToRad(dec);
    float csz = std::sin(lr) * std::sin(dr) + std::cos(lr) * std::cos(dr) * std::cos(degToRad(ha));
    // Rounding can carry the cosine just past 1, where acos would return NaN.
    csz = std::fmax(-1.0f, std::fmin(1.0f, csz));
    float const zenit = radToDeg(std::acos(csz));
    float const den = std::cos(lr) * std::sin(degToRad(zenit));
    float az = 0.0f;
    // The divisor vanishes at the poles and with the sun at the zenith or nadir; a fixed azimuth
    // by hemisphere replaces the division there.
    if (std::fabs(den) > 0.001f) {
      float r = (std::sin(lr) * std::cos(degToRad(zenit)) - std::sin(dr)) / den;
      r = std::fmax(-1.0f, std::fmin(1.0f, r));
      // Degrees clockwise from north. acos cannot tell morning from afternoon, so the hour angle
      // does: at an equinox sunrise gives 90, and sunset gives -90, turned into 270 below.
      az = 180.0f - radToDeg(std::acos(r));
      if (ha > 0.0f) az = -az;
    } else {
      az = lat > 0.0f ? 180.0f : 0.0f;
    }
    if (az < 0.0f) az += 360.0f;
    float const elev_ex = 90.0f - zenit;
    float corr = 0.0f;
    if (elev_ex <= 85.0f) {
      float const te = std::tan(degToRad(elev_ex));
      if (elev_ex > 5.0f)
        corr = 58.1f / te - 0.07f / (te * te * te) + 0.000086f / (te * te * te * te * te);
      else if (elev_ex > -0.575f)
        corr = 1735.0f + elev_ex * (-518.2f + elev_ex * (103.4f + elev_ex * (-12.79f + elev_ex * 0.711f)));
      else
        corr = -20.774f / te;
      // The fits above give arcseconds. At elevation 0 the refraction is 1735, or 0.48 degrees, so
      // the sun appears at zenith distance 89.52.
      corr /= 3600.0f;
    }
    refracted_zenith = zenit - corr;
    if (refracted_zenith < 90.0f) {
      elevation = 90.0f - refracted_zenith;
      cos_zenith = std::cos(degToRad(refracted_zenith));
    } else {
      elevation = 90.0f - refracted_zenith;
      cos_zenith = 0.0f;
    }
    azimuth = az;
    // From 18 degrees below the horizon on, both angles are replaced by -1. Computed azimuths have
    // been brought to 0 or more, so a negative azimuth marks this case.
    if (refracted_zenith >= 108.0f) {
      azimuth = -1.0f;
      elevation = -1.0f;
    }
  }

  solar_noon = calcSolNoonUTC(t, lon);
  float const tnoon = calcTimeJulianCent(jd + solar_noon / 1440.0);
  float const sale = calcSunriseUTC(jd, lat, lon);
  float const pone = calcSunsetUTC(jd, lat, lon);
  // A single missing event is enough to take the polar answer for the whole day.
  if (std::isfinite(sale) && std::isfinite(pone)) {
    Pon_Hora(salida, sale);
    Pon_Hora(puesta, pone);
  } else {
    // The horizon is not crossed: up all day when the noon sun stands above it.
    float const dec = calcSunDeclination(tnoon);
    // Latitude and declination must share a sign and leave the midnight sun no more than 0.833
    // degrees below the horizon: 70 and 23 add up to 93, above 89.167, so the sun stays up; 70 and
    // -23 fail on the sign.
    bool const arriba = lat * dec > 0.0f && std::fabs(lat) + std::fabs(dec) >= 90.0f - 0.833f;
    Pon_Hora(salida, arriba ? kInicioDia : kMediodia);
    Pon_Hora(puesta, arriba ? kFinDia : kMediodia);
  }
  equation_of_time = calcEquationOfTime(tnoon);
  declination = calcSunDeclination(tnoon);
}
