/*
 * Converts between longitude/latitude in degrees and planar x, y for plain lat/long, two Mercators
 * and a plate carrée. Forward and Inverse of a projection must stay exact mirrors, since points go
 * out through one and come back through the other. Where the scale follows the datum it comes from
 * Semieje_Datum, so an unknown datum index makes the conversion answer false. Altitude passes
 * through unprojected, though Inverse narrows it to float.
 */
#include "engine/geo/proyecciones_cilindricas.h"

#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"

namespace {

constexpr double kCuartoPi = 0.7853981633974483;

// Metres per degree of lat/long in degrees, for its scale factors.
constexpr double kMetrosPorGrado = 111323.87156969607;

// tan(φ/2 + π/4) below this: the pole, where Mercator has no northing.
constexpr double kMercatorPolo = 1e-9;
// A Mercator northing beyond this many radii is no latitude a double can tell from the pole.
constexpr double kMercatorYMax = 500.0;

// WGS 84's eccentricity and its half, fixed whatever the datum.
constexpr double kExcentricidad = 0.08181919084262188;
constexpr double kMitadExcentricidad = 0.04090959542131094;
// The conformal-latitude series of the inverse, in degrees.
constexpr double kSerie2 = 0.19231623288524355;
constexpr double kSerie4 = 0.00037654056982577356;
constexpr double kSerie6 = 1.011020892869177e-6;
constexpr double kSerie8 = 3.0529932612493172e-9;

constexpr double kParaleloEstandar = 0.8115781247615814;  // 46.5 degrees
// These three constants describe one circle: the half circumference is 180 times the metres per
// degree, and the degrees per metre are its reciprocal. Forward uses the first and Inverse the
// other two, so changing one alone breaks the round trip.
constexpr double kMetrosPorGradoEqc = 111319.49389102063;
constexpr double kSemiCircunferencia = 20037508.90038371;
constexpr double kGradosPorMetroEqc = 8.98315259121622e-6;

// The northing is a·ln(tan(φ/2 + π/4)). At latitude 45 the tangent is 2.41421 and its logarithm
// 0.881374, so with a = 6378137 y is about 5621521 m.
bool Mercator_Forward(TPuntoGrados const& g, vector3D& salida, int datum, bool elipsoide) {
  double a = 0.0;
  if (!Semieje_Datum(datum, a)) return false;
  double const lambda = g.lon * kGradARad;
  double const phi = g.lat * kGradARad;
  double const s = std::tan(phi / 2.0 + kCuartoPi);
  // Written as a negated comparison so that a NaN latitude fails too. Latitudes past 90 make the
  // tangent negative and stop here, before the logarithm.
  if (!(s >= kMercatorPolo)) return false;
  double factor = s;
  if (elipsoide) {
    // The ellipsoid's correction multiplies inside the logarithm, so one log serves both variants.
    // It is 1 at the equator and lowers the northing by about 30 km at latitude 45.
    double const es = kExcentricidad * std::sin(phi);
    factor *= std::pow((1.0 - es) / (1.0 + es), kMitadExcentricidad);
  }
  salida.x = a * lambda;
  salida.y = a * std::log(factor);
  salida.z = g.altitud;
  return true;
}

// Ground distance per projected distance, equal in both directions because Mercator is conformal:
// 0.5 at latitude 60. The ellipsoidal variant shares this spherical value.
void Mercator_Scale(TPuntoCoord const& punto, double& kx, double& ky) {
  double lon = 0.0, lat = 0.0;
  punto.Get_Position(lon, lat);
  kx = ky = std::cos(lat * kGradARad);
}

}  // namespace

// On failure `a` keeps its old value, so callers must test the result before scaling by it.
bool Semieje_Datum(int datum, double& a) {
  TDatum const* d = Datums_Engine().Find_Index(datum);
  if (d == nullptr) return false;
  a = d->a;
  return true;
}

// ---- Lat/long ----

TProyeccionLatLon::TProyeccionLatLon() : TProyeccionLatLon(1) {}

TProyeccionLatLon::TProyeccionLatLon(int id_clase) : TProyeccionVirtual(id_clase) { metrico = false; }

// In degrees the scale stays 1 and the datum is not looked up, so an unknown index fails only in
// metric mode. There the scale is metres per degree, about 111319.49 for a = 6378137.
bool TProyeccionLatLon::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  double escala = 1.0;
  if (metrico) {
    if (!Semieje_Datum(datum, escala)) return false;
    escala *= kGradARad;
  }
  salida.x = grados.lon * escala;
  salida.y = grados.lat * escala;
  salida.z = grados.altitud;
  return true;
}

bool TProyeccionLatLon::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  double escala = 1.0;
  if (metrico) {
    if (!Semieje_Datum(datum, escala)) return false;
    escala *= kGradARad;
  }
  grados.lon = proyectado.x / escala;
  grados.lat = proyectado.y / escala;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

DString TProyeccionLatLon::Short_Name() { return DString("Lat/Long"); }
DString TProyeccionLatLon::Display_Name() { return TIdiomaDefGPS::Texto('K', 21); }

// The list receives a pointer to the live `metrico` field, so writing through the record switches
// this projection's units at once.
void TProyeccionLatLon::List_Params(TListaParamProy& lista, bool flag) {
  if (!flag) TParamProy::Add_Bool(lista, &metrico, "Meters");
}

// Metres per projected unit. In degrees at latitude 60, kx is about 55662 and ky 111324; in metric
// mode they are 0.5 and 1.
void TProyeccionLatLon::Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) {
  double const c = metrico ? 1.0 : kMetrosPorGrado;
  double lon = 0.0, lat = 0.0;
  punto.Get_Position(lon, lat);
  kx = std::cos(lat * kGradARad) * c;
  ky = c;
}

TProyeccionVirtual* TProyeccionLatLon::Clone() {
  TProyeccionLatLon* clon = new TProyeccionLatLon;
  clon->metrico = metrico;
  clon->datum_preferido = datum_preferido;
  return clon;
}

TProyeccionLatLonGrados::TProyeccionLatLonGrados() : TProyeccionLatLon(17) {}

// Needed although the fields copied are the same: the inherited Clone would build a plain lat/long
// with id 1.
TProyeccionVirtual* TProyeccionLatLonGrados::Clone() {
  TProyeccionLatLonGrados* clon = new TProyeccionLatLonGrados;
  clon->metrico = metrico;
  clon->datum_preferido = datum_preferido;
  return clon;
}

// ---- Spherical Mercator ----

TProyeccionMercator::TProyeccionMercator() : TProyeccionVirtual(2) {}

bool TProyeccionMercator::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  return Mercator_Forward(grados, salida, datum, false);
}

bool TProyeccionMercator::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  double a = 0.0;
  if (!Semieje_Datum(datum, a)) return false;
  double const x = proyectado.x / a;
  double const y = proyectado.y / a;
  // Checked before std::exp, which stays finite within this bound. The negated test also refuses
  // NaN, and x needs its own check because it is not bounded.
  if (!(std::fabs(y) <= kMercatorYMax) || !std::isfinite(x)) return false;
  grados.lon = x * kRadAGrad;
  // Undoes the logarithm and tangent of Forward: y/a = 0.881374 gives exp 2.41421, whose
  // arctangent is 67.5 degrees; less 45 and doubled, that is latitude 45.
  grados.lat = (std::atan(std::exp(y)) - kCuartoPi) * 2.0 * kRadAGrad;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

DString TProyeccionMercator::Short_Name() { return DString("Mercator"); }
DString TProyeccionMercator::Display_Name() { return TIdiomaDefGPS::Texto('K', 22); }
void TProyeccionMercator::Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) {
  Mercator_Scale(punto, kx, ky);
}
TProyeccionVirtual* TProyeccionMercator::Clone() { return new TProyeccionMercator; }

// ---- Ellipsoidal Mercator ----

TProyeccionMercatorElliptical::TProyeccionMercatorElliptical() : TProyeccionVirtual(30) {}

bool TProyeccionMercatorElliptical::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  return Mercator_Forward(grados, salida, datum, true);
}

bool TProyeccionMercatorElliptical::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  double a = 0.0;
  if (!Semieje_Datum(datum, a)) return false;
  double const x = proyectado.x / a;
  double const y = proyectado.y / a;
  if (!(std::fabs(y) <= kMercatorYMax) || !std::isfinite(x)) return false;
  // chi is the conformal latitude in radians. The series then adds degrees to it, so chi is
  // converted first while the sines still take radians. For chi = 45 degrees the sum is 45 +
  // 0.192316 - 0.000001 = 45.192315.
  double const chi = kPi / 2.0 - 2.0 * std::atan(1.0 / std::exp(y));
  grados.lat = chi * kRadAGrad + kSerie2 * std::sin(2.0 * chi) + kSerie4 * std::sin(4.0 * chi) +
               kSerie6 * std::sin(6.0 * chi) + kSerie8 * std::sin(8.0 * chi);
  grados.lon = x * kRadAGrad;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

DString TProyeccionMercatorElliptical::Short_Name() { return DString("Elliptical Mercator"); }
DString TProyeccionMercatorElliptical::Display_Name() { return DString("Elliptical Mercator"); }
void TProyeccionMercatorElliptical::Scale_Factors(TPuntoCoord const& punto, double& kx, double& ky) {
  Mercator_Scale(punto, kx, ky);
}
TProyeccionVirtual* TProyeccionMercatorElliptical::Clone() { return new TProyeccionMercatorElliptical; }

// ---- Plate carrée ----

TProyeccionEquirectangular::TProyeccionEquirectangular() : TProyeccionVirtual(29) {}

// Longitudes shrink by cos 46.5° = 0.68835, so a degree of longitude is about 76627 m everywhere
// and a degree of latitude 111319 m.
bool TProyeccionEquirectangular::Forward(TPuntoGrados const& grados, vector3D& salida, int) {
  salida.x = grados.lon * std::cos(kParaleloEstandar) * kMetrosPorGradoEqc;
  salida.y = grados.lat * kMetrosPorGradoEqc;
  salida.z = grados.altitud;
  return true;
}

bool TProyeccionEquirectangular::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int) {
  grados.lon = proyectado.x * 180.0 / (std::cos(kParaleloEstandar) * kSemiCircunferencia);
  grados.lat = proyectado.y * kGradosPorMetroEqc;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

DString TProyeccionEquirectangular::Short_Name() { return DString("Equirectangular"); }
DString TProyeccionEquirectangular::Display_Name() { return DString("Equirectangular"); }
TProyeccionVirtual* TProyeccionEquirectangular::Clone() { return new TProyeccionEquirectangular; }
