/*
 * Converts positions to projected or geocentric coordinates and back, with Forward and Inverse
 * written as a matched pair in each projection class. A conversion answers false instead of
 * handing on a result that is not finite. Parameters come from the words of a definition line, are
 * checked, stored and then turned into constants by Init_Constants. The Albers cone keeps its
 * constants for one datum argument and rebuilds them when another arrives, so a conversion can
 * change the object; code that changes its parameters must call Init_Constants itself. The
 * polyconic looks its datum up on each conversion, the Swiss polynomial ignores it, and the
 * geocentric class works on datum 0 and shifts positions to and from it.
 */
#include "engine/geo/proyeccion_albers.h"

#include <cmath>
#include <cstdio>

#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/rect_coord.h"

namespace {


// Albers: parallels closer than this are one (n = sin φ1); an eccentricity below this a sphere.
constexpr double kParalelosIguales = 1e-10;
constexpr double kEsfera = 1e-7;
constexpr double kEsferaInversa = 1e-10;
constexpr double kPoloQ = 1e-10;
constexpr double kConvergenciaAlbers = 1e-7;
constexpr int kIteracionesAlbers = 25;
constexpr double kDivergencia = 1e15;
constexpr double kNMinAlbers = 1e-10;

// Polyconic: latitudes within this of the equator are the equator.
constexpr double kEcuador = 1e-10;
constexpr int kIteracionesPoli = 10;

// Swiss grid: degrees to units of 10000 arc seconds and back, around the grid's origin in Bern.
constexpr double kUnidadSuiza = 3600.0 * 0.0001;
// 1 / 0.36, the inverse of kUnidadSuiza: a degree is 0.36 unit, so the 16.902866 units of the
// origin's latitude are 46.952406 degrees.
constexpr double kGradosPorUnidadSuiza = 2.7777777777777777;

// Geocentric inverse: the latitude settles to 1e-4 arc second within 20 rounds.
constexpr double kConvergenciaEcef = 4.84813681109536e-10;
constexpr int kIteracionesEcef = 20;
// The altitude that means "none".
constexpr double kSinAltitud = -9999.0;

// The radius of a parallel as a fraction of a, from the sine and cosine of its latitude: 1 on the
// equator, 0 at a pole.
double Albers_M(double e, double s, double c) { return c / std::sqrt(1.0 - (e * s) * (e * s)); }

// Grows with the area between the equator and the latitude, which is what makes the cone
// equal-area. The sphere has its own branch because the general form divides by e; there 30
// degrees gives 2 x 0.5 = 1.
double Albers_Q(double e, double s) {
  if (e <= kEsfera) return 2.0 * s;
  double const e2 = e * e;
  return (1.0 - e2) * (s / (1.0 - e2 * s * s) - (0.5 / e) * std::log((1.0 - e * s) / (1.0 + e * s)));
}

// Rounding, or a point outside the map, can carry q / 2 past 1 or -1, where asin has no value.
double Limita_Seno(double v) { return std::fmax(-1.0, std::fmin(1.0, v)); }

}  // namespace

// ---- Albers ----

TProyeccionAlbers::TProyeccionAlbers() : TProyeccionVirtual(25) { otros_nombres = "Albers Conical Equal Area"; }

void TProyeccionAlbers::Write_Params(DString& texto) {
  Anyade_Param(texto, paralelo1);
  Anyade_Param(texto, paralelo2);
  Anyade_Param(texto, latitud_origen);
  Anyade_Param(texto, meridiano_central);
  Anyade_Param(texto, falso_este);
  Anyade_Param(texto, falso_norte);
}

// Word 0 is skipped and the six values follow in the order of Write_Params. They are all checked
// before the first field is set, so a short line or a non-finite number changes nothing; a false
// from Init_Constants comes with the new values already stored.
bool TProyeccionAlbers::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 7) return false;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    v[i] = palabras[i + 1].atof();
    if (!std::isfinite(v[i])) return false;
  }
  paralelo1 = v[0];
  paralelo2 = v[1];
  latitud_origen = v[2];
  meridiano_central = v[3];
  falso_este = v[4];
  falso_norte = v[5];
  return Init_Constants();
}

bool TProyeccionAlbers::Init_Constants() {
  constantes_ok = false;
  phi1 = paralelo1 * kGradARad;
  phi2 = paralelo2 * kGradARad;
  phi0 = latitud_origen * kGradARad;
  lambda0 = meridiano_central * kGradARad;
  // A negative index, such as the field's starting -2, looks up the current datum. The field
  // itself is not changed, so Prepara still sees a first conversion with -1 as a change.
  TDatum const* d = Datums_Engine().Find_Index(datum < 0 ? -1 : datum);
  if (d == nullptr) return false;
  a = d->a;
  b = d->b;
  e2 = 1.0 - (b / a) * (b / a);
  e = std::sqrt(e2);
  double const s1 = std::sin(phi1), c1 = std::cos(phi1);
  double const s2 = std::sin(phi2), c2 = std::cos(phi2);
  double const m1 = Albers_M(e, s1, c1), m2 = Albers_M(e, s2, c2);
  double const q1 = Albers_Q(e, s1), q2 = Albers_Q(e, s2), q0 = Albers_Q(e, std::sin(phi0));
  // The quotient is 0 / 0 for equal parallels, so one parallel uses its limit, the sine. On a
  // sphere 30 and 45 degrees give (0.75 - 0.5) / (1.41421 - 1) = 0.60355.
  n = std::fabs(phi1 - phi2) > kParalelosIguales ? (m1 * m1 - m2 * m2) / (q2 - q1) : s1;
  // A flat cone (parallels symmetric about the equator) or an origin the cone cannot reach.
  if (!(std::fabs(n) >= kNMinAlbers)) return false;
  // Continuing that example, C = 0.75 + 0.60355 = 1.35355; an origin at 30 degrees leaves 0.75
  // under the root, and rho0 = 0.86603 a / 0.60355 = 1.4349 a.
  C = m1 * m1 + n * q1;
  double const raiz = C - n * q0;
  if (!(raiz >= 0.0)) return false;
  rho0 = a * std::sqrt(raiz) / n;
  constantes_ok = std::isfinite(rho0);
  return constantes_ok;
}

// Constants belong to the last datum argument. When they could not be built, the same argument
// answers false again without a new attempt.
bool TProyeccionAlbers::Prepara(int datum_arg) {
  if (datum_arg != datum) {
    datum = datum_arg;
    Init_Constants();
  }
  return constantes_ok;
}

bool TProyeccionAlbers::Forward(TPuntoGrados const& grados, vector3D& salida, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  double const q = Albers_Q(e, std::sin(grados.lat * kGradARad));
  double const raiz = C - n * q;
  // Written as a negated comparison so that NaN is refused together with negative values.
  if (!(raiz >= 0.0)) return false;
  double const rho = a * std::sqrt(raiz) / n;
  double const theta = n * (grados.lon * kGradARad - lambda0);
  salida.x = falso_este + rho * std::sin(theta);
  salida.y = falso_norte + rho0 - rho * std::cos(theta);
  return std::isfinite(salida.x) && std::isfinite(salida.y);
}

bool TProyeccionAlbers::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum_arg) {
  if (!Prepara(datum_arg)) return false;
  double const xp = proyectado.x - falso_este;
  double const yp = rho0 - (proyectado.y - falso_norte);
  // With n < 0 the radii of Forward are negative. Flipping the signs of rho and of both atan2
  // arguments gives back the same radius and angle.
  double const s = n >= 0.0 ? 1.0 : -1.0;
  double const rho = s * std::sqrt(xp * xp + yp * yp);
  double const theta = rho == 0.0 ? 0.0 : std::atan2(s * xp, s * yp);
  // Solves rho = a sqrt(C - n q) / n for q; the latitude is then the one that has this q.
  double const q = (C - (rho * n / a) * (rho * n / a)) / n;
  double phi = 0.0;
  if (e < kEsferaInversa) {
    phi = std::asin(Limita_Seno(q / 2.0));
  } else {
    // The value of q at the pole. The latitude is set directly there, because the iteration below
    // divides by cos(phi), which is 0 at a pole.
    double const l = 1.0 - ((1.0 - e2) / (2.0 * e)) * std::log((1.0 - e) / (1.0 + e));
    if (std::fabs(std::fabs(q) - std::fabs(l)) <= kPoloQ) {
      phi = q >= 0.0 ? kPi / 2.0 : -kPi / 2.0;
    } else {
      // The sphere's answer is the starting point; each round then adds a Newton correction for
      // the flattening.
      phi = std::asin(Limita_Seno(q / 2.0));
      bool convergido = false;
      for (int i = 0; i < kIteracionesAlbers; ++i) {
        // Stops a runaway latitude, and also a NaN left by the previous round, since NaN fails the
        // comparison.
        if (!(std::fabs(phi) <= kDivergencia)) return false;
        double const sp = std::sin(phi);
        double const c = e * sp;
        double const w = 1.0 - c * c;
        double const delta = 0.5 * w * w / std::cos(phi) *
                             (q / (1.0 - e2) - sp / w + (0.5 / e) * std::log((1.0 - c) / (1.0 + c)));
        phi += delta;
        if (std::fabs(delta) <= kConvergenciaAlbers) {
          convergido = true;
          break;
        }
      }
      if (!convergido) return false;
    }
  }
  double const lambda = theta / n + lambda0;
  // The result is written only after this test, so a refused point leaves grados untouched.
  if (!std::isfinite(phi) || !std::isfinite(lambda)) return false;
  grados.lon = lambda * kRadAGrad;
  grados.lat = phi * kRadAGrad;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

TProyeccionVirtual* TProyeccionAlbers::Clone() {
  TProyeccionAlbers* clon = new TProyeccionAlbers;
  Copia_Base_A(*clon);
  clon->meridiano_central = meridiano_central;
  clon->latitud_origen = latitud_origen;
  clon->falso_este = falso_este;
  clon->falso_norte = falso_norte;
  clon->paralelo1 = paralelo1;
  clon->paralelo2 = paralelo2;
  // The datum must be in place before Init_Constants, which derives the copy's constants from it
  // instead of copying them.
  clon->datum = datum;
  clon->Init_Constants();
  return clon;
}

// ---- Polyconic ----

TProyeccionPolyconic::TProyeccionPolyconic() : TProyeccionVirtual(18) {}

void TProyeccionPolyconic::Write_Params(DString& texto) { Anyade_Param(texto, meridiano_central); }

bool TProyeccionPolyconic::Read_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 2) return false;
  double const v = palabras[1].atof();
  if (!std::isfinite(v)) return false;
  meridiano_central = v;
  return Init_Constants();
}

// A foreign line carries the central meridian in word 2, where the program's own definition line
// has it in word 1.
bool TProyeccionPolyconic::Read_Foreign_Params(Vector<DString>& palabras) {
  if (palabras.Count() < 3) return false;
  double const v = palabras[2].atof();
  if (!std::isfinite(v)) return false;
  meridiano_central = v;
  return Init_Constants();
}

void TProyeccionPolyconic::List_Params(TListaParamProy& lista, bool) {
  TParamProy::Add_Angle(lista, &meridiano_central, "Lon Origin", false);
}

bool TProyeccionPolyconic::Init_Constants() {
  lambda0 = meridiano_central * kGradARad;
  return true;
}

bool TProyeccionPolyconic::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  TDatum const* d = Datums_Engine().Find_Index(datum);
  if (d == nullptr) return false;
  double const phi = grados.lat * kGradARad;
  double const dl = (grados.lon - meridiano_central) * kGradARad;
  double x = 0.0, y = 0.0;
  // The cotangent of the general form grows without limit towards the equator, so the equator uses
  // the limit x = dl.
  if (std::fabs(phi) <= kEcuador) {
    x = dl;
    y = kPi;
  } else {
    double const e = dl * std::sin(phi);
    double const cot = 1.0 / std::tan(phi);
    x = cot * std::sin(e);
    // Northings are counted from pi radii below the equator: the equator lies at y = pi a, and
    // Inverse takes the same pi off.
    y = phi + kPi + cot * (1.0 - std::cos(e));
  }
  salida.x = x * d->a;
  salida.y = y * d->a;
  return std::isfinite(salida.x) && std::isfinite(salida.y);
}

bool TProyeccionPolyconic::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  TDatum const* d = Datums_Engine().Find_Index(datum);
  if (d == nullptr) return false;
  double const x = proyectado.x / d->a;
  double const a = proyectado.y / d->a - kPi;
  double phi = 0.0, lambda = 0.0;
  if (std::fabs(a) <= kEcuador) {
    lambda = x;
  } else {
    double const b = a * a + x * x;
    // The northing angle is the first guess. On the central meridian x is 0 and the guess is
    // already the latitude, so the first delta is 0 apart from rounding.
    phi = a;
    bool convergido = false;
    for (int i = 0; i < kIteracionesPoli; ++i) {
      double const t = std::tan(phi);
      double const delta = (a * (phi * t + 1.0) - phi - 0.5 * (phi * phi + b) * t) / ((phi - a) / t - 1.0);
      phi -= delta;
      if (!std::isfinite(phi)) return false;
      if (std::fabs(delta) <= kEcuador) {
        convergido = true;
        break;
      }
    }
    if (!convergido) return false;
    // Undoes x = cot(phi) sin(e). At 45 degrees latitude and 10 degrees from the meridian, e is
    // 7.0711 degrees and x is 0.1231; here asin gives 7.0711 degrees again, and dividing by
    // sin(phi) gives 10.
    double const arg = x * std::tan(phi);
    if (!(std::fabs(arg) <= 1.0)) return false;
    lambda = std::asin(arg) / std::sin(phi);
  }
  if (!std::isfinite(lambda)) return false;
  grados.lon = lambda * kRadAGrad + meridiano_central;
  grados.lat = phi * kRadAGrad;
  grados.altitud = static_cast<float>(proyectado.z);
  return true;
}

void TProyeccionPolyconic::Valid_Area(TRectCoord& area) {
  // A meridian of 10 degrees, for example, limits the area to -80.5 to 100.5.
  area.Clamp_Longitudes(meridiano_central - 90.5, meridiano_central + 90.5);
}

TProyeccionVirtual* TProyeccionPolyconic::Clone() {
  TProyeccionPolyconic* clon = new TProyeccionPolyconic;
  Copia_Base_A(*clon);
  clon->meridiano_central = meridiano_central;
  clon->Init_Constants();
  return clon;
}

// ---- Swiss grid ----

TProyeccionSuiza::TProyeccionSuiza() : TProyeccionVirtual(14) {
  datum_preferido = Datums_Engine().Find_Datum("CH-1903");
}

// The datum argument is unused and no shift is made, so the position must already be on the grid's
// datum. The origin gives (600000, 200000); one degree further east, l = 0.36, gives about
// (676112, 200485).
bool TProyeccionSuiza::Forward(TPuntoGrados const& grados, vector3D& salida, int) {
  double const p = grados.lat * kUnidadSuiza - 16.902866;
  double const l = grados.lon * kUnidadSuiza - 2.67825;
  double const l2 = l * l, l3 = l2 * l, l4 = l2 * l2, l5 = l4 * l;
  double const p2 = p * p, p3 = p2 * p, p5 = p3 * p2;
  salida.y = 200000.0 + 1e6 * (0.3087707463 * p + 0.0037454089 * l2 + 7.5028e-5 * p2 + 0.000120435 * p3 -
                               0.0001937927 * l2 * p + 4.34e-6 * l2 * p2 - 3.76e-7 * l2 * p3 - 7.346e-7 * l4 +
                               1.444e-7 * l4 * p + 7e-8 * p5);
  salida.x = 600000.0 + 1e6 * (0.2114285339 * l - 0.010939608 * l * p - 2.658e-6 * l * p2 - 8.53e-6 * l * p3 -
                               4.42327e-5 * l3 + 4.291e-6 * l3 * p - 3.09e-7 * l3 * p2 + 1.97e-8 * l5);
  return std::isfinite(salida.x) && std::isfinite(salida.y);
}

// A separate polynomial, not an exact algebraic inverse of Forward, so a round trip returns close
// to the start and not to the last digit.
bool TProyeccionSuiza::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int) {
  double const y = (proyectado.y - 200000.0) * 1e-6;
  double const x = (proyectado.x - 600000.0) * 1e-6;
  double const x2 = x * x, x3 = x2 * x, x4 = x2 * x2, x5 = x4 * x;
  double const y2 = y * y, y3 = y2 * y, y4 = y2 * y2;
  double const l = 2.67825 + 4.72973056 * x + 0.7925714 * x * y + 0.132812 * x * y2 + 0.0255 * x * y3 -
                   0.04427 * x3 - 0.0255 * x3 * y - 0.0096 * x3 * y2 - 0.00096 * x5;
  double const p = 16.902866 + 3.23864877 * y - 0.0025486 * y2 - 0.013245 * y3 + 4.8e-5 * y4 - 0.27135379 * x2 -
                   0.0450442 * x2 * y - 0.007553 * x2 * y2 - 0.00146 * x2 * y3 + 0.002442 * x4 + 0.00132 * x4 * y;
  if (!std::isfinite(l) || !std::isfinite(p)) return false;
  grados.lon = l * kGradosPorUnidadSuiza;
  grados.lat = p * kGradosPorUnidadSuiza;
  return true;
}

void TProyeccionSuiza::Valid_Area(TRectCoord& area) {
  area.Clamp_Longitudes(-38.0, 53.0);
  area.Clamp_Latitudes(35.0, 90.0);
}

// The grid has no parameters of its own, so the base fields are all there is to copy.
TProyeccionVirtual* TProyeccionSuiza::Clone() {
  TProyeccionSuiza* clon = new TProyeccionSuiza;
  Copia_Base_A(*clon);
  return clon;
}

// ---- Geocentric ----

TProyeccionECEF::TProyeccionECEF(bool esfera_) : TProyeccionVirtual(esfera_ ? 24 : 23), esfera(esfera_) {}

bool TProyeccionECEF::Forward(TPuntoGrados const& grados, vector3D& salida, int datum) {
  TDatum const* w = Datums_Engine().Find_Index(0);
  if (w == nullptr) return false;
  // Works on a copy because the shift to datum 0 rewrites the position, and the caller's must stay
  // as it is.
  TPuntoGrados g(grados);
  DString error;
  if (!Transforma_Grados_Datum(g, datum, 0, error)) return false;
  double const e2 = esfera ? 0.0 : w->e2;
  double const phi = g.lat * kGradARad, lambda = g.lon * kGradARad;
  // The marker for no altitude counts as height 0; used as a number it would sink the point 9999
  // metres.
  double const h = g.altitud == kSinAltitud ? 0.0 : g.altitud;
  double const s = std::sin(phi);
  double const nn = w->a / std::sqrt(1.0 - e2 * s * s);
  salida.x = (nn + h) * std::cos(phi) * std::cos(lambda);
  salida.y = (nn + h) * std::cos(phi) * std::sin(lambda);
  // The factor 1 - e2 shortens the polar axis: at the North Pole with h = 0 this is a sqrt(1 -
  // e2), the semi-minor axis.
  salida.z = ((1.0 - e2) * nn + h) * s;
  return std::isfinite(salida.x) && std::isfinite(salida.y) && std::isfinite(salida.z);
}

bool TProyeccionECEF::Inverse(vector3D const& proyectado, TPuntoGrados& grados, int datum) {
  TDatum const* w = Datums_Engine().Find_Index(0);
  if (w == nullptr) return false;
  double const x = proyectado.x, y = proyectado.y, z = proyectado.z;
  // On the Earth's axis the longitude is undefined, so the point is refused.
  if (x == 0.0 && y == 0.0) return false;
  double const e2 = esfera ? 0.0 : w->e2;
  double const lambda = std::atan2(y, x);
  double const p = std::sqrt(x * x + y * y);
  // Exact for a point on the ellipsoid itself; the rounds below only have to account for the
  // height.
  double phi = std::atan2(z, (1.0 - e2) * p);
  double nn = w->a;
  for (int i = 0; i < kIteracionesEcef; ++i) {
    double const s = std::sin(phi);
    nn = w->a / std::sqrt(1.0 - e2 * s * s);
    double const nuevo = std::atan2(z + e2 * nn * s, p);
    bool const fin = std::fabs(nuevo - phi) < kConvergenciaEcef;
    phi = nuevo;
    if (fin) break;
  }
  double const h = p / std::cos(phi) - nn;
  if (!std::isfinite(phi) || !std::isfinite(h)) return false;
  TPuntoGrados g(lambda * kRadAGrad, phi * kRadAGrad, static_cast<float>(h));
  DString error;
  if (!Transforma_Grados_Datum(g, 0, datum, error)) return false;
  // Assigned last, so a failed shift leaves the caller's position unchanged.
  grados = g;
  return true;
}

TProyeccionVirtual* TProyeccionECEF::Clone() {
  // The flag goes through the constructor because it also chooses the id, 24 for the sphere and 23
  // otherwise.
  TProyeccionECEF* clon = new TProyeccionECEF(esfera);
  Copia_Base_A(*clon);
  clon->metrico = metrico;
  return clon;
}
