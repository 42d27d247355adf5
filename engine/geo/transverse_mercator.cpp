/*
 * Converts points between degrees and Transverse Mercator metres, with UTM zones and datum changes
 * layered on top. Directa and Inversa hold the two series and work on a datum already looked up;
 * the exported functions find the datum, choose the projection's parameters and check ranges.
 * Going to UTM, the datum changes first and the projection follows on the target ellipsoid; coming
 * back, the projection is undone on the point's own ellipsoid before the datum changes. Points and
 * parameters hold degrees, while the series work in radians.
 */
#include "engine/geo/transverse_mercator.h"

#include <cmath>

#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"

namespace {

// Below this the meridian arc is taken as 0.
constexpr double kLatitudNula = 1e-10;
// What the inverse may answer: the footpoint latitude of a northing beyond the limit, or an easting
// far outside any zone, gives values here or beyond.
constexpr double kLatitudInversaMaxima = 90.01;
constexpr double kLongitudInversaMaxima = 1800.0;

// The northing is accepted this far from its false northing (about 89 degrees of latitude), the
// easting this far from 0.
constexpr double kNorteMaximo = 9886785.0;
constexpr double kEsteMaximo = 40000000.0;

constexpr double kEscalaUTM = 0.9996;
constexpr double kFalsoEsteUTM = 500000.0;

char const kErrorDirecta[] = "error in Grados_a_TM";

double Arco(double phi, TDatum const& d) {
  if (std::fabs(phi) < kLatitudNula) return 0.0;
  return d.a * (d.m0 * phi - d.m2 * std::sin(2 * phi) + d.m4 * std::sin(4 * phi) - d.m6 * std::sin(6 * phi));
}

// n is written only when w is positive. The test is negated so that a latitude that is not a
// number fails too.
bool Radio(double phi, double& n, TDatum const& d) {
  double const s = std::sin(phi);
  double const w = 1 - d.e2 * s * s;
  if (!(w > 0)) return false;
  n = d.a / std::sqrt(w);
  return true;
}

// Turns a rectifying latitude into the latitude with that meridian arc by a sine series, so Arco
// is undone without iterating.
double Pie(double mu, TDatum const& d) {
  return mu + d.p2 * std::sin(2 * mu) + d.p4 * std::sin(4 * mu) + d.p6 * std::sin(6 * mu) + d.p8 * std::sin(8 * mu);
}

bool Directa(TPuntoGrados const& g, double& x, double& y, TDatum const& d, TParametrosTM const& p) {
  double const phi = g.lat * kGradARad;
  double const cp = std::cos(phi);
  double const tp = std::tan(phi);
  // A longitude a whole turn from the central meridian (180 in zone 1, or beyond 180) is on it.
  double const A = cp * Diferencia_Longitud(g.lon - p.meridiano_central) * kGradARad;
  double const T = tp * tp;
  double const C = d.ep2 * cp * cp;
  double n = 0;
  if (!Radio(phi, n, d)) return false;
  double const A2 = A * A;
  double const A3 = A2 * A;
  double const A4 = A2 * A2;
  double const ep2 = d.ep2;
  double const xs = p.falso_este + p.escala * n *
                                       (A + (1 - T + C) * A3 / 6 + (5 - 18 * T + T * T + 72 * C - 58 * ep2) * A4 * A / 120);
  // The arc from the latitude of origin to the point, plus the rise of the parallel away from the
  // central meridian. With A = 0 the bracket vanishes and the scaled arc alone remains.
  double const ys =
      p.falso_norte +
      p.escala * (Arco(phi, d) - Arco(p.latitud_origen * kGradARad, d) +
                  n * tp *
                      (A2 / 2 + (5 - T + 9 * C + 4 * C * C) * A4 / 24 +
                       (61 - 58 * T + T * T + 600 * C - 330 * ep2) * A4 * A2 / 720));
  // At a pole tan(phi) has no value: the series cannot be evaluated there.
  if (!std::isfinite(xs) || !std::isfinite(ys)) return false;
  x = xs;
  y = ys;
  return true;
}

bool Inversa(double x, double y, TPuntoGrados& g, TDatum const& d, TParametrosTM const& p) {
  // Undoes the false northing and the scale, then adds the origin's arc back, so m counts from the
  // equator as Pie needs.
  double const m = Arco(p.latitud_origen * kGradARad, d) + (y - p.falso_norte) / p.escala;
  double const phi1 = Pie(m / (d.a * d.m0), d);
  double n1 = 0;
  if (!Radio(phi1, n1, d)) return false;
  double const s1 = std::sin(phi1);
  double const c1 = std::cos(phi1);
  double const t1 = std::tan(phi1);
  double const D = (x - p.falso_este) / (n1 * p.escala);
  double const T1 = t1 * t1;
  double const C1 = d.ep2 * c1 * c1;
  double const w = 1 - d.e2 * s1 * s1;
  // Radius of curvature along the meridian. Radio has already accepted phi1, so w is positive
  // here.
  double const R1 = d.a * (1 - d.e2) / (w * std::sqrt(w));
  double const D2 = D * D;
  double const D4 = D2 * D2;
  double const ep2 = d.ep2;
  double const lon =
      p.meridiano_central +
      (D - (1 + 2 * T1 + C1) * D2 * D / 6 + (5 - 2 * C1 + 28 * T1 - 3 * C1 * C1 + 8 * ep2 + 24 * T1 * T1) * D4 * D / 120) /
          c1 * kRadAGrad;
  double const lat =
      (phi1 - (n1 * t1 / R1) * (D2 / 2 - (5 + 3 * T1 + 10 * C1 - 4 * C1 * C1 - 9 * ep2) * D4 / 24 +
                                (61 + 90 * T1 + 298 * C1 + 45 * T1 * T1 - 252 * ep2 - 3 * C1 * C1) * D4 * D2 / 720)) *
      kRadAGrad;
  g.lon = lon;
  g.lat = lat;
  // Comparisons with a value that is not a number are false, so such a result is refused as well.
  return std::fabs(lat) < kLatitudInversaMaxima && std::fabs(lon) < kLongitudInversaMaxima;
}

TDatum const* Datum_De(int indice, DString& error) {
  TDatum const* d = Datums_Engine().Find_Index(indice);
  if (d == nullptr) {
    error = "Datum index out of the datum list: ";
    error << indice;
  }
  return d;
}

}  // namespace

double Meridian_Arc(double latitud, TDatum const& d) { return Arco(latitud, d); }

double Meridian_Arc(double latitud, int datum) { return Arco(latitud, Datums_Engine().Datum(datum)); }

bool Radius_Prime_Vertical(double latitud, double& n, int datum) {
  return Radio(latitud, n, Datums_Engine().Datum(datum));
}

double Rectifying_Latitude(double arco, int datum) {
  TDatum const& d = Datums_Engine().Datum(datum);
  return arco / (d.a * d.m0);
}

double Footpoint_Latitude(double mu, int datum) { return Pie(mu, Datums_Engine().Datum(datum)); }

bool Grados_a_TM(TPuntoGrados const& g, double& x, double& y, int datum, TParametrosTM const& p) {
  TDatum const* d = Datums_Engine().Find_Index(datum);
  return d != nullptr && Directa(g, x, y, *d, p);
}

bool TM_a_Grados(double x, double y, TPuntoGrados& g, int datum, TParametrosTM const& p) {
  TDatum const* d = Datums_Engine().Find_Index(datum);
  return d != nullptr && Inversa(x, y, g, *d, p);
}

void UTM_Params_From_Zone(TParametrosTM& p, int zona, char banda) {
  p.meridiano_central = 6.0 * zona - 183.0;
  p.latitud_origen = 0.0;
  // Any band outside A to M, the default 0 included, gets the northern false northing of 0.
  p.falso_norte = banda >= 'A' && banda < 'N' ? TPuntoUTM::kFalsoNorteSur : 0.0;
  p.falso_este = kFalsoEsteUTM;
  p.escala = kEscalaUTM;
}

int UTM_Zone_Of_Longitude(double longitud) {
  if (!std::isfinite(longitud)) return 0;
  double const l = Diferencia_Longitud(longitud);
  // The cast cuts toward zero, hence the step down for negatives: -3 gives 0, then -1, then zone
  // 30, while 3 gives zone 31. -180 gives -30 - 1 + 31 = 0, which is raised to 1.
  int z = static_cast<int>(l / 6.0);
  if (l < 0) --z;
  z += 31;
  if (z < 1) return 1;
  return z > 60 ? 60 : z;
}

bool Grados_a_UTM(TPuntoGrados const& g, TPuntoUTM& utm, int datum_origen, int datum_destino, DString& error,
                  int zona, char banda) {
  TListaDatums const& lista = Datums_Engine();
  // Resolved indices are compared, so that -1 and the current datum's own index count as one datum
  // and no transformation runs.
  int const o = lista.Resolve(datum_origen);
  int const t = lista.Resolve(datum_destino);
  if (Datum_De(datum_origen, error) == nullptr) return false;
  TDatum const* d = Datum_De(datum_destino, error);
  if (d == nullptr) return false;
  TPuntoGrados p = g;
  if (o != t && !Transforma_Grados_Datum(p, o, t, error)) return false;
  // Checked before the int8_t casts below: a zone of 300 would otherwise wrap to 44.
  if (!std::isfinite(p.lon) || !std::isfinite(p.lat) || zona < INT8_MIN || zona > INT8_MAX) {
    error = kErrorDirecta;
    return false;
  }
  TPuntoUTM r;
  // Taken from the input point, not from p, so a datum change does not alter the altitude.
  r.altitud = g.altitud;
  if (zona != 0) {
    r.zona = static_cast<int8_t>(zona);
    r.banda = banda;
  } else {
    r.zona = static_cast<int8_t>(UTM_Zone_Of_Longitude(p.lon));
    r.Band_From_Latitude(p.lat);
  }
  TParametrosTM params;
  UTM_Params_From_Zone(params, r.zona, r.banda);
  if (!Directa(p, r.x, r.y, *d, params)) {
    error = kErrorDirecta;
    return false;
  }
  // Written only after all steps have succeeded. UTM_Rezone relies on this to keep its point when
  // the conversion fails.
  utm = r;
  return true;
}

bool UTM_a_Grados(TPuntoUTM const& utm, TPuntoGrados& g, int datum_utm, int datum_destino, DString& error) {
  TListaDatums const& lista = Datums_Engine();
  TDatum const* d = Datum_De(datum_utm, error);
  if (d == nullptr || Datum_De(datum_destino, error) == nullptr) return false;
  // A point without zone has no central meridian to be converted from.
  if (utm.zona == 0) {
    error = "Error in the UTM zome. It must be a value between 1 and 60";
    return false;
  }
  double const falso_norte = utm.Is_South() ? TPuntoUTM::kFalsoNorteSur : 0.0;
  // For a southern point y may run from 113 215 to 19 886 785. The negated comparison also refuses
  // a y that is not a number.
  if (!(std::fabs(utm.y - falso_norte) <= kNorteMaximo)) {
    error = "utm.y superior a 9886785";
    return false;
  }
  if (!(std::fabs(utm.x) <= kEsteMaximo)) {
    error = "utm.x big out of domail value";
    return false;
  }
  g.altitud = utm.altitud;
  TParametrosTM params;
  UTM_Params_From_Zone(params, utm.zona, utm.banda);
  if (!Inversa(utm.x, utm.y, g, *d, params)) {
    error = "error in TM_a_Grados";
    return false;
  }
  int const o = lista.Resolve(datum_utm);
  int const t = lista.Resolve(datum_destino);
  if (o != t) return Transforma_Grados_Datum(g, o, t, error);
  return true;
}

bool UTM_Rezone(TPuntoUTM& utm, int zona, char banda, DString& error) {
  if (utm.zona == zona) return true;
  TPuntoGrados g;
  // Goes through degrees in the current datum both ways, so no datum transformation takes part. A
  // zona of 0 lets Grados_a_UTM pick the zone and band from the position.
  if (!UTM_a_Grados(utm, g, -1, -1, error)) return false;
  return Grados_a_UTM(g, utm, -1, -1, error, zona, banda);
}
