/*
 * Projects positions onto a cone, or onto an equal-area plane centred on an origin, and takes them
 * back. The cones share TBaseLambert: each kind derives n, F and the origin's radius in its own
 * Init_Constants, and Directa_Conica and Inversa_Conica then do the conversion with them. The
 * French zones and Lambert 93 only supply fixed numbers. A conversion first resolves its datum to
 * an index and rebuilds the constants when that index is new, so Forward and Inverse can write to
 * the object. It does not notice changed parameters: code that sets them must run Init_Constants
 * afterwards. Unusable parameters and points are answered with false.
 */
#include "engine/geo/proyeccion_lambert.h"

#include <cmath>
#include <cstdio>

#include "engine/base/idioma_def_gps.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/geo/definicion_proy.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

namespace {


// tan(π/4 − φ/2) beyond this: the pole opposite the cone's apex.
constexpr double kTanPolo = 1e10;
// The conic inverse iterates the latitude until it moves by at most 0.1 arc second.
constexpr double kConvergencia = 4.84813681109536e-7;
constexpr int kMaxIteraciones = 20;
// Below these the cone has no usable constants.
constexpr double kNMin = 1e-8;
constexpr double kNMinInversa = 1e-9;
constexpr double kFMin = 1e-9;
constexpr double kFaMin2SP = 0.0001;
constexpr double kFaMin1SP = 1e-6;
constexpr double kT0Min1SP = 1e-5;
constexpr double kTMin = 1e-8;
// All ten keys of a definition file: the conics need every one.
constexpr int kMascaraCompleta = 1023;
// The equal-area projection refuses sines of the authalic latitude this close to 1 (the poles).
constexpr double kSenoMax = 0.9999999999999;
// The origin's own distance from itself: below it the inverse answers the origin.
constexpr double kRhoOrigen = 0.0001;

// The NTF zones' central meridian: Paris in Greenwich degrees.
constexpr double kMeridianoParis = 2.337229166666667;

// The parameter readers run this before they set a field, so a line with an infinite or NaN value
// leaves the projection as it was.
bool Finitos(double const* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// φ from the isometric t by the conformal iteration; false when it does not settle.
bool Latitud_Conforme(double t, double e, double& phi) {
  // The start hardly matters, since e is small and each round shrinks the error strongly. Two
  // cases need no search: t = 0 gives the North Pole, and t = 1 gives the equator.
  phi = 0.0;
  for (int i = 0; i < kMaxIteraciones; ++i) {
    double const s = e * std::sin(phi);
    double const cociente = (1.0 - s) / (1.0 + s);
    // Refuses a NaN as well as a negative base, which pow could not raise to a fractional power.
    if (!(cociente >= 0.0)) return false;
    double const nuevo = kPi / 2.0 - 2.0 * std::atan(t * std::pow(cociente, e / 2.0));
    if (!std::isfinite(nuevo)) return false;
    double const cambio = std::fabs(nuevo - phi);
    phi = nuevo;
    if (cambio <= kConvergencia) {
      // The last change is about the error still left (up to 3 mm of latitude); the iteration gains
      // two digits a round, so one more takes it well below a millimetre.
      double const s2 = e * std::sin(phi);
      double const ultimo = kPi / 2.0 - 2.0 * std::atan(t * std::pow((1.0 - s2) / (1.0 + s2), e / 2.0));
      if (std::isfinite(ultimo)) phi = ultimo;
      return true;
    }
  }
  return false;
}

// Takes the datum of a conversion, recomputing a cone's constants when it names another ellipsoid.
template <class Cono>
bool Prepara_Cono(Cono& c, int datum_arg) {
  // Resolving first turns -1 into the index it stands for now, so a change of the current datum is
  // noticed even though the argument is the same.
  int const resuelto = Datums_Engine().Resolve(datum_arg);
  if (resuelto < 0) return false;
  if (resuelto != c.Datum_Resuelto()) {
    // Set before Init_Constants, which reads the ellipsoid from this field.
    c.datum = resuelto;
    c.Init_Constants();
  }
  return c.constantes_ok;
}

}  // namespace

// ---- TBaseLambert ----

TBaseLambert::TBaseLambert() {}
TBaseLambert::~TBaseLambert() {}

// The distance from the cone's apex. F takes the sign of n, so a cone opening from the south has
// negative radii throughout. The one-parallel cone has its own version with the scale factor.
double TBaseLambert::Radius(double t) { return F * a_ * std::pow(t, n); }

double TBaseLambert::M_Factor(double phi) const {
  double const s = std::sin(phi);
  return std::cos(phi) / std::sqrt(1.0 - e2_ * s * s);
}

// The isometric measure the cone is built on: 1 on the equator, 0 at the North Pole and growing
// without limit towards the South Pole, which is therefore refused.
bool TBaseLambert::T_Factor(double phi, double& t) const {
  double const tg = std::tan(kPi / 4.0 - phi / 2.0);
  if (!(std::fabs(tg) <= kTanPolo)) return false;
  double const s = e_ * std::sin(phi);
  t = tg / std::pow((1.0 - s) / (1.0 + s), e_ / 2.0);
  return std::isfinite(t);
}

bool TBaseLambert::Elipsoide(int datum_indice) {
  int const resuelto = Datums_Engine().Resolve(datum_indice);
  TDatum const* d = resuelto >= 0 ? Datums_Engine().Find_Index(resuelto) : nullptr;
  if (d == nullptr) return false;
  a_ = d->a;
  e_ = d->e;
  e2_ = d->e2;
  // Recorded only once the ellipsoid is loaded, so the index always describes the values in a_, e_
  // and e2_.
  datum_resuelto_ = resuelto;
  return true;
}

bool TBaseLambert::Directa_Conica(double t, double longitud, double rho0, vector3D& salida) {
  double const rho = Radius(t);
  // Longitude differences shrink by n on the flattened cone: with n = 0.5, ten degrees become an
  // angle of five.
  double const theta = n * (longitud * kGradARad - lambda0);
  salida.x = rho * std::sin(theta) + falso_este;
  salida.y = rho0 + falso_norte - rho * std::cos(theta);
  return std::isfinite(salida.x) && std::isfinite(salida.y);
}

// The northing comes apart from the point because a caller may have adjusted it, and k is the
// scale factor contained in the caller's radii, 1 when there is none.
bool TBaseLambert::Inversa_Conica(vector3D const& proyectado, double norte, double rho0, double k, double fa_min,
                                  TPuntoGrados& grados) const {
  double const dx = proyectado.x - falso_este;
  double const rho_p = rho0 - (norte - falso_norte);
  double rho = std::sqrt(rho_p * rho_p + dx * dx);
  // Gives the radius the sign of F, so that the quotient raised to 1 / n below is positive.
  if (n < 0.0) rho = -rho;
  if (!(std::fabs(F * a_) >= fa_min)) return false;
  // Solves rho = k F a t^n for t, the reverse of Radius.
  double const t = std::pow(rho / (k * F * a_), 1.0 / n);
  double phi = 0.0;
  if (!Latitud_Conforme(t, e_, phi)) return false;
  // For n < 0 both dx and rho_p change sign, and their quotient, the tangent of the cone angle,
  // stays the same.
  double const lambda = std::atan(dx / rho_p) / n + lambda0;
  if (!std::isfinite(lambda)) return false;
  grados.lon = lambda * kRadAGrad;
  grados.lat = phi * kRadAGrad;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

// ---- Two standard parallels ----

TProyeccionLambert_2SP::TProyeccionLambert_2SP()
    : TProyeccionVirtual(4), nombre("Lambert 2SP"), latitud_origen(15.0), paralelo1(10.0), paralelo2(20.0) {}

TProyeccionLambert_2SP::TProyeccionLambert_2SP(int id_clase, char const* nombre_clase, double lat0, double p1,
                                               double p2, double lon0, double fe, double fn,
                                               char const* datum_preferido_nombre)
    : TProyeccionVirtual(id_clase), nombre(nombre_clase), latitud_origen(lat0), paralelo1(p1), paralelo2(p2) {
  meridiano_central = lon0;
  falso_este = fe;
  falso_norte = fn;
  // Only a preference: the constants below are computed on the ellipsoid of the datum field, not
  // on this one.
  datum_preferido = Datums_Engine().Find_Datum(datum_preferido_nombre);
  Init_Constants();
}

DString TProyeccionLambert_2SP::Display_Name() {
  // Only the generic name is replaced; a fixed zone or a definition from a file shows its own.
  if (nombre == "Lambert 2SP") return DString("Lambert Conformal Conic");
  return nombre;
}

void TProyeccionLambert_2SP::Write_Params(DString& texto) {
  Anyade_Param(texto, paralelo1);
  Anyade_Param(texto, paralelo2);
  Anyade_Param(texto, latitud_origen);
  Anyade_Param(texto, meridiano_central);
  Anyade_Param(texto, falso_este);
  Anyade_Param(texto, falso_norte);
}

// Word 0 is skipped, and the order is that of Write_Params: both parallels, origin latitude,
// meridian, false easting, false northing.
bool TProyeccionLambert_2SP::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 7) return false;
  double const v[6] = {palabras[1].atof(), palabras[2].atof(), palabras[3].atof(),
                       palabras[4].atof(), palabras[5].atof(), palabras[6].atof()};
  if (!Finitos(v, 6)) return false;
  paralelo1 = v[0];
  paralelo2 = v[1];
  latitud_origen = v[2];
  meridiano_central = v[3];
  falso_este = v[4];
  falso_norte = v[5];
  return Init_Constants();
}

// A foreign line is laid out differently: the meridian is word 2, the false origin words 4 and 5,
// and the parallels words 6 and 7.
bool TProyeccionLambert_2SP::Read_Foreign_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 8) return false;
  double const v[5] = {palabras[2].atof(), palabras[4].atof(), palabras[5].atof(), palabras[6].atof(),
                       palabras[7].atof()};
  if (!Finitos(v, 5)) return false;
  meridiano_central = v[0];
  falso_este = v[1];
  falso_norte = v[2];
  paralelo1 = v[3];
  paralelo2 = v[4];
  latitud_origen = (paralelo1 + paralelo2) / 2.0;
  return Init_Constants();
}

bool TProyeccionLambert_2SP::Init_Constants() {
  constantes_ok = false;
  if (!Elipsoide(datum)) return false;
  phi1 = paralelo1 * kGradARad;
  phi2 = paralelo2 * kGradARad;
  phi0 = latitud_origen * kGradARad;
  lambda0 = meridiano_central * kGradARad;
  m1 = M_Factor(phi1);
  m2 = M_Factor(phi2);
  if (!T_Factor(phi1, t1) || !T_Factor(phi2, t2)) return false;
  // A parallel beyond a pole gives a negative cosine, which has no logarithm.
  if (!(m1 >= 0.0 && m2 >= 0.0 && t1 >= 0.0 && t2 >= 0.0)) return false;
  // On a sphere, parallels of 10 and 20 degrees give 0.04689 / 0.18095 = 0.2591, close to the sine
  // of 15. Equal parallels give 0 / 0, and the negated test below refuses that NaN; parallels
  // symmetric about the equator give n = 0 and are refused too.
  n = (std::log(m1) - std::log(m2)) / (std::log(t1) - std::log(t2));
  if (!(std::fabs(n) >= kNMin)) return false;
  // Chosen so that the radius at the first parallel is a m1 / n, which makes the scale true there;
  // the formula for n makes it true at the second as well.
  F = m1 / (n * std::pow(t1, n));
  if (!(std::fabs(F) >= kFMin)) return false;
  if (!T_Factor(phi0, t0)) return false;
  // The radius at the origin latitude. Subtracting a point's radius from it puts the origin at the
  // false northing.
  rho0 = Radius(t0);
  constantes_ok = std::isfinite(rho0);
  return constantes_ok;
}

bool TProyeccionLambert_2SP::Prepara(int datum_arg) { return Prepara_Cono(*this, datum_arg); }

bool TProyeccionLambert_2SP::Forward(TPuntoGrados const& grados, vector3D& salida, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  double t = 0.0;
  // The lower limit refuses the North Pole, where t is 0, and latitudes beyond it, where t is
  // negative.
  if (!T_Factor(grados.lat * kGradARad, t) || !(t >= kTMin)) return false;
  return Directa_Conica(t, grados.lon, rho0, salida);
}

// Leaves the northing unchanged. Inverse hands over a copy, so a change made here would not reach
// the caller's point.
void TProyeccionLambert_2SP::Adjust_Northing(double*) {}

bool TProyeccionLambert_2SP::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum_arg) {
  // A cone made with its class's defaults has its constants only once a conversion prepares them, so
  // n is tested after that.
  if (!Prepara(datum_arg)) return false;
  if (!(std::fabs(n) >= kNMinInversa)) return false;
  double norte = proyectado.y;
  Adjust_Northing(&norte);
  return Inversa_Conica(proyectado, norte, rho0, 1.0, kFaMin2SP, grados);
}

bool TProyeccionLambert_2SP::Set_Definition(TDefinicionProy const& d, int id_nuevo) {
  // 1023 has its ten low bits set, one for each key, so a definition lacking a single key is
  // refused before a field changes.
  if (d.mascara != kMascaraCompleta) return false;
  double const v[6] = {d.lat1, d.lat2, d.lon_origen, d.lat_origen, d.falso_este, d.falso_norte};
  if (!Finitos(v, 6)) return false;
  id = id_nuevo;
  nombre = d.nombre;
  paralelo1 = d.lat1;
  paralelo2 = d.lat2;
  meridiano_central = d.lon_origen;
  latitud_origen = d.lat_origen;
  falso_este = d.falso_este;
  falso_norte = d.falso_norte;
  datum_preferido = d.datum_preferido;
  definida_fichero = true;
  return Init_Constants();
}

void TProyeccionLambert_2SP::Valid_Area(TRectCoord& area) {
  // The area reaches 45 degrees to each side of the mean parallel and stops at the poles:
  // parallels 44 and 49 give 46.5, hence 1.5 to 90.
  double const m = (paralelo1 + paralelo2) / 2.0;
  area.Clamp_Latitudes(std::fmax(-90.0, m - 45.0), std::fmin(90.0, m + 45.0));
}

TProyeccionLambert_2SP* TProyeccionLambert_2SP::Nueva() { return new TProyeccionLambert_2SP; }

TProyeccionVirtual* TProyeccionLambert_2SP::Clone() {
  // Nueva decides the class of the copy; this method only fills in the fields.
  TProyeccionLambert_2SP* clon = Nueva();
  Copia_Base_A(*clon);
  clon->nombre = nombre;
  clon->latitud_origen = latitud_origen;
  clon->paralelo1 = paralelo1;
  clon->paralelo2 = paralelo2;
  clon->meridiano_central = meridiano_central;
  clon->falso_este = falso_este;
  clon->falso_norte = falso_norte;
  clon->datum = datum;
  clon->ajuste = ajuste;
  // Runs last, since it derives the cone from the parameters and the datum copied above.
  clon->Init_Constants();
  return clon;
}

// ---- The French zones and Lambert 93 ----

TProyeccionLambert_I::TProyeccionLambert_I()
    : TProyeccionLambert_Fija(8, "France Lambert I", 49.5, 48.59852277777778, 50.39591166666666, kMeridianoParis,
                              600000.0, 1200000.0, "NTF France") {}

TProyeccionLambert_II::TProyeccionLambert_II() : TProyeccionLambert_II(9, "France Lambert II") {}

// Zone II and its extended form share this cone and its false origin; they differ only in id and
// name.
TProyeccionLambert_II::TProyeccionLambert_II(int id_clase, char const* nombre_clase)
    : TProyeccionLambert_Fija(id_clase, nombre_clase, 46.8, 45.898918888888886, 47.696014444444444, kMeridianoParis,
                              600000.0, 2200000.0, "NTF France") {}

// The millions digit of the false northing is the zone's number: 1200000, 2200000, 3200000 and,
// for zone IV, 4185861.369.
TProyeccionLambert_III::TProyeccionLambert_III()
    : TProyeccionLambert_Fija(10, "France Lambert III", 44.1, 43.19929138888889, 44.99609388888889, kMeridianoParis,
                              600000.0, 3200000.0, "NTF France") {}

TProyeccionLambert_IV::TProyeccionLambert_IV()
    : TProyeccionLambert_Fija(11, "France Lambert IV", 42.165, 41.56038777777778, 42.76766333333333, kMeridianoParis,
                              234.358, 4185861.369, "NTF France") {}

TProyeccionLambert_II_etendu::TProyeccionLambert_II_etendu() : TProyeccionLambert_II(12, "") {}

// Takes the name from the language texts, so it does not depend on the name given to the
// constructor.
DString TProyeccionLambert_II_etendu::Short_Name() { return TIdiomaDefGPS::Texto('G', 263); }

// Unlike the older zones, it counts from 3 degrees east of Greenwich and prefers WGS84. Its
// origin, 46.5 north and 3 east, projects to (700000, 6600000).
TProyeccionLambert_93::TProyeccionLambert_93()
    : TProyeccionLambert_Fija(27, "Lambert 93", 46.5, 44.0, 49.0, 3.0, 700000.0, 6600000.0, "WGS84") {}

// ---- One standard parallel ----

TProyeccionLambert_1SP::TProyeccionLambert_1SP() : TProyeccionVirtual(5), latitud_origen(18.0), escala(1.0) {
  meridiano_central = -77.0;
  falso_este = 250000.0;
  falso_norte = 150000.0;
  // The default cone is ready at once, after all its parameters are set; the default two-parallel
  // cone waits for its first conversion.
  Init_Constants();
}

// The scale multiplies the origin's radius too, so the origin keeps its false northing while
// distances from it are scaled.
double TProyeccionLambert_1SP::Radius(double t) { return escala * F * a_ * std::pow(t, n); }

void TProyeccionLambert_1SP::Write_Params(DString& texto) {
  Anyade_Param(texto, latitud_origen);
  Anyade_Param(texto, meridiano_central);
  Anyade_Param(texto, falso_este);
  Anyade_Param(texto, falso_norte);
  Anyade_Param(texto, escala);
}

bool TProyeccionLambert_1SP::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 6) return false;
  double const v[5] = {palabras[1].atof(), palabras[2].atof(), palabras[3].atof(), palabras[4].atof(),
                       palabras[5].atof()};
  if (!Finitos(v, 5)) return false;
  latitud_origen = v[0];
  meridiano_central = v[1];
  falso_este = v[2];
  falso_norte = v[3];
  escala = v[4];
  return Init_Constants();
}

bool TProyeccionLambert_1SP::Init_Constants() {
  constantes_ok = false;
  if (!Elipsoide(datum)) return false;
  phi0 = latitud_origen * kGradARad;
  lambda0 = meridiano_central * kGradARad;
  if (!T_Factor(phi0, t0)) return false;
  // With a single parallel the cone touches the ellipsoid there and n is the sine of its latitude:
  // 18 degrees gives 0.3090.
  n = std::sin(phi0);
  m0 = M_Factor(phi0);
  // An origin on the equator would make the cone a cylinder with n = 0, one at the North Pole
  // would leave t0 at 0, and a scale of zero or less has no meaning.
  if (!(t0 >= kT0Min1SP) || !(std::fabs(n) >= kNMin) || !(escala > 0.0)) return false;
  F = m0 / (n * std::pow(t0, n));
  rho0 = Radius(t0);
  constantes_ok = std::isfinite(F) && std::isfinite(rho0);
  return constantes_ok;
}

bool TProyeccionLambert_1SP::Prepara(int datum_arg) { return Prepara_Cono(*this, datum_arg); }

bool TProyeccionLambert_1SP::Forward(TPuntoGrados const& grados, vector3D& salida, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  double t = 0.0;
  // Here t = 0, the North Pole, may pass: for n > 0 it falls on the apex with radius 0, and for n
  // < 0 the radius is infinite and Directa_Conica refuses it.
  if (!T_Factor(grados.lat * kGradARad, t) || !(t >= 0.0)) return false;
  return Directa_Conica(t, grados.lon, rho0, salida);
}

bool TProyeccionLambert_1SP::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  // The radius carries the scale factor, so the isometric latitude takes it off again.
  return Inversa_Conica(proyectado, proyectado.y, rho0, escala, kFaMin1SP, grados);
}

TProyeccionVirtual* TProyeccionLambert_1SP::Clone() {
  TProyeccionLambert_1SP* clon = new TProyeccionLambert_1SP;
  Copia_Base_A(*clon);
  clon->latitud_origen = latitud_origen;
  clon->meridiano_central = meridiano_central;
  clon->falso_este = falso_este;
  clon->falso_norte = falso_norte;
  clon->escala = escala;
  clon->datum = datum;
  clon->Init_Constants();
  return clon;
}

// ---- Azimuthal equal-area ----

TProyeccionLambert_AzimuthalEqualArea::TProyeccionLambert_AzimuthalEqualArea() : TProyeccionVirtual(26) {
  otros_nombres = "(A)Lambert Azimuthual Equal Area";
}

// The area measure of a latitude; divided by its value at the pole it is the sine of the authalic
// latitude, the latitude on a sphere of equal area.
double TProyeccionLambert_AzimuthalEqualArea::Q(double phi) const {
  double const s = std::sin(phi);
  // On a sphere q is the limit 2 sin φ, where the general form divides by e = 0.
  if (e == 0.0) return 2.0 * s;
  return (1.0 - e2) * (s / (1.0 - e2 * s * s) - (1.0 / (2.0 * e)) * std::log((1.0 - e * s) / (1.0 + e * s)));
}

void TProyeccionLambert_AzimuthalEqualArea::Write_Params(DString& texto) {
  Anyade_Param(texto, latitud_origen);
  Anyade_Param(texto, longitud_origen);
  Anyade_Param(texto, falso_este);
  Anyade_Param(texto, falso_norte);
}

bool TProyeccionLambert_AzimuthalEqualArea::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 5) return false;
  double const v[4] = {palabras[1].atof(), palabras[2].atof(), palabras[3].atof(), palabras[4].atof()};
  if (!Finitos(v, 4)) return false;
  latitud_origen = v[0];
  longitud_origen = v[1];
  falso_este = v[2];
  falso_norte = v[3];
  return Init_Constants();
}

bool TProyeccionLambert_AzimuthalEqualArea::Read_Foreign_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 3) return false;
  double const v[2] = {palabras[1].atof(), palabras[2].atof()};
  if (!Finitos(v, 2)) return false;
  latitud_origen = v[0];
  longitud_origen = v[1];
  // The foreign line supplies only the origin, so the false origin is reset to keep values of an
  // earlier definition from staying in force.
  falso_este = 0.0;
  falso_norte = 0.0;
  return Init_Constants();
}

// Passes the addresses of the fields themselves. A value written through them takes effect in
// conversions only after Init_Constants, because phi0, lambda0 and q0 are derived from them.
void TProyeccionLambert_AzimuthalEqualArea::List_Params(TListaParamProy& lista, bool) {
  TParamProy::Add_Angle(lista, &latitud_origen, "Latitude of Origin", true);
  TParamProy::Add_Angle(lista, &longitud_origen, "Longitud of Origin", false);
  TParamProy::Add_Number(lista, &falso_este, "False Easting");
  TParamProy::Add_Number(lista, &falso_norte, "False Northing");
}

bool TProyeccionLambert_AzimuthalEqualArea::Init_Constants() {
  // Cleared first, so any early return leaves the projection marked unusable.
  preparada = false;
  int const resuelto = Datums_Engine().Resolve(datum_);
  TDatum const* d = resuelto >= 0 ? Datums_Engine().Find_Index(resuelto) : nullptr;
  if (d == nullptr) return false;
  datum_resuelto_ = resuelto;
  phi0 = latitud_origen * kGradARad;
  lambda0 = longitud_origen * kGradARad;
  a = d->a;
  e = d->e;
  e2 = e * e;
  e4 = e2 * e2;
  e6 = e4 * e2;
  q0 = Q(phi0);
  qp = Q(kPi / 2.0);
  // The radius of the sphere with the ellipsoid's surface area; for a sphere qp is 2 and this is
  // a.
  Rq = a * std::sqrt(qp / 2.0);
  preparada = std::isfinite(Rq) && Rq > 0.0;
  return preparada;
}

bool TProyeccionLambert_AzimuthalEqualArea::Prepara(int datum_arg) {
  int const resuelto = Datums_Engine().Resolve(datum_arg);
  if (resuelto < 0) return false;
  // Unlike the cones, an unprepared projection tries again on each conversion, which also covers a
  // new object, whose constructor computes nothing.
  if (resuelto != datum_resuelto_ || !preparada) {
    datum_ = resuelto;
    Init_Constants();
  }
  return preparada;
}

bool TProyeccionLambert_AzimuthalEqualArea::Forward(TPuntoGrados const& grados, vector3D& salida, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  double const phi = grados.lat * kGradARad;
  double const dl = grados.lon * kGradARad - lambda0;
  q = Q(phi);
  // The origin is tested as well as the point: an origin at a pole has cos(beta0) = 0, which dd
  // divides by.
  if (!(std::fabs(q / qp) <= kSenoMax) || !(std::fabs(q0 / qp) <= kSenoMax)) return false;
  double const beta = std::asin(q / qp);
  double const beta0 = std::asin(q0 / qp);
  double const s0 = std::sin(phi0);
  // Stretches x and shrinks y by the same factor, so the scale at the origin is right in all
  // directions while areas are kept. It is 1 on a sphere.
  double const dd = a * (std::cos(phi0) / std::sqrt(1.0 - e2 * s0 * s0)) / (Rq * std::cos(beta0));
  // At the origin the divisor is 2 and b equals Rq. At the opposite point it falls to 0, and the
  // finite test at the end refuses the result.
  double const b = Rq * std::sqrt(2.0 / (1.0 + std::sin(beta0) * std::sin(beta) +
                                         std::cos(beta0) * std::cos(beta) * std::cos(dl)));
  salida.x = falso_este + b * dd * std::cos(beta) * std::sin(dl);
  salida.y = falso_norte + (b / dd) * (std::cos(beta0) * std::sin(beta) - std::sin(beta0) * std::cos(beta) * std::cos(dl));
  return std::isfinite(salida.x) && std::isfinite(salida.y);
}

bool TProyeccionLambert_AzimuthalEqualArea::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  if (!(std::fabs(q0 / qp) <= kSenoMax)) return false;
  double const beta0 = std::asin(q0 / qp);
  double const s0 = std::sin(phi0);
  double const dd = a * (std::cos(phi0) / std::sqrt(1.0 - e2 * s0 * s0)) / (Rq * std::cos(beta0));
  double const x = proyectado.x - falso_este;
  double const y = proyectado.y - falso_norte;
  // Takes the stretch by dd off both axes, leaving the distance on the equal-area sphere's map.
  double const rho = std::sqrt((x / dd) * (x / dd) + (dd * y) * (dd * y));
  // The whole sphere fits in a disc of radius 2 Rq, and a point outside it belongs to no position;
  // asin below needs this limit too.
  if (!(std::fabs(rho / (2.0 * Rq)) <= 1.0)) return false;
  grados.altitud = static_cast<float>(proyectado.z);
  if (rho < kRhoOrigen) {
    // The origin: every direction from it is the same point.
    grados.lon = longitud_origen;
    grados.lat = latitud_origen;
    return true;
  }
  // The angle between origin and point, from rho = 2 Rq sin(c / 2): a distance of Rq gives 60
  // degrees.
  double const c = 2.0 * std::asin(rho / (2.0 * Rq));
  double const bp = std::asin(std::cos(c) * std::sin(beta0) + dd * y * std::sin(c) * std::cos(beta0) / rho);
  // A series up to e^6 turns the authalic latitude into the geodetic one without iterating; on a
  // sphere its terms vanish and phi is bp.
  double const phi = bp + (e2 / 3.0 + 31.0 * e4 / 180.0 + 517.0 * e6 / 5040.0) * std::sin(2.0 * bp) +
                     (23.0 * e4 / 360.0 + 251.0 * e6 / 3780.0) * std::sin(4.0 * bp) +
                     (761.0 * e6 / 45360.0) * std::sin(6.0 * bp);
  // The quadrant is kept for points more than a quarter turn from the origin.
  double const lambda = lambda0 + std::atan2(x * std::sin(c), dd * rho * std::cos(beta0) * std::cos(c) -
                                                                  dd * dd * y * std::sin(beta0) * std::sin(c));
  if (!std::isfinite(phi) || !std::isfinite(lambda)) return false;
  grados.lon = lambda * kRadAGrad;
  grados.lat = phi * kRadAGrad;
  return true;
}

bool TProyeccionLambert_AzimuthalEqualArea::Set_Definition(TDefinicionProy const& d, int id_nuevo) {
  if (d.mascara != kMascaraCompleta) return false;
  double const v[4] = {d.lon_origen, d.lat_origen, d.falso_este, d.falso_norte};
  if (!Finitos(v, 4)) return false;
  id = id_nuevo;
  longitud_origen = d.lon_origen;
  latitud_origen = d.lat_origen;
  falso_este = d.falso_este;
  falso_norte = d.falso_norte;
  datum_preferido = d.datum_preferido;
  // The result is not passed on: the definition counts as accepted, and Prepara computes the
  // constants again if they are not ready.
  Init_Constants();
  return true;
}

TProyeccionVirtual* TProyeccionLambert_AzimuthalEqualArea::Clone() {
  TProyeccionLambert_AzimuthalEqualArea* clon = new TProyeccionLambert_AzimuthalEqualArea;
  Copia_Base_A(*clon);
  clon->latitud_origen = latitud_origen;
  clon->longitud_origen = longitud_origen;
  clon->falso_este = falso_este;
  clon->falso_norte = falso_norte;
  // Copied before Init_Constants, so the copy is prepared for the same datum.
  clon->datum_ = datum_;
  clon->Init_Constants();
  return clon;
}
