// Distances and bearings between positions, and the angle helpers they use.

#include <cmath>
#include <cstdint>

#include "engine/base/vectores.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/datum.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/transverse_mercator.h"
#include "engine/gl3d/vector2d.h"

namespace {

constexpr double kDosPi = 2 * kPi;

constexpr double kRadioTierra = 6371000.0;
// 6 371 000 m x pi / 180.
constexpr double kMetrosPorGrado = 111194.92664455874;
constexpr float kMetrosPorGradoF = 111194.93f;
// Below this the great circle's acos has lost its precision: the flat formula measures instead.
constexpr double kCosenoMaximo = 0.999999999999999;
constexpr double kGranCirculoMinimo = 10.0;
// Flat offsets below this in both axes (degrees) have no direction.
constexpr double kSinDireccion = 1e-8;
// Keeps the ellipsoid bearing's atan finite when the north component vanishes.
constexpr double kEpsilonRumbo = 1e-13;

// 2^24 angle units (2.8125 degrees): beyond, the integer estimate is not attempted.
constexpr int64_t kMaxUnidadesRapida = 16777216;

// An altitude below this is no altitude for the slant distance.
constexpr float kAltitudMinima = -950.0f;

// Zones more than this apart are too far for one zone's plane.
constexpr int kMaxZonasPlano = 2;

// The ellipsoid of a datum index, or WGS 84 while the catalogue holds none.
TDatum const& Elipsoide(int indice) {
  TDatum const* d = Datums_Engine().Find_Index(indice);
  if (d != nullptr) return *d;
  static TDatum const* const wgs84 = [] {
    TDatum* w = new TDatum();
    w->nombre = "WGS 84";
    w->a = 6378137.0;
    w->inv_f = 298.257223563;
    w->Deriva();
    return w;
  }();
  return *wgs84;
}

double Plana(TPuntoGrados const& a, TPuntoGrados const& b) {
  double const dx = Diferencia_Longitud(a.lon - b.lon) * std::cos(a.lat * kGradARad);
  double const dy = a.lat - b.lat;
  return std::sqrt(dx * dx + dy * dy) * kMetrosPorGrado;
}

double Gran_Circulo(TPuntoGrados const& a, TPuntoGrados const& b) {
  double const la = a.lat * kGradARad;
  double const lb = b.lat * kGradARad;
  double c = std::cos((a.lon - b.lon) * kGradARad) * std::cos(la) * std::cos(lb) + std::sin(la) * std::sin(lb);
  if (c >= 1) return 0;
  // Rounding can put antipodes just beyond -1, where acos has no value.
  if (c < -1) c = -1;
  double const angulo = c < kCosenoMaximo ? std::acos(c) : 0.0;
  double const d = angulo * kRadioTierra;
  return d >= kGranCirculoMinimo ? d : Plana(a, b);
}

double Plana_Rapida(TPuntoGrados const& a, TPuntoGrados const& b) {
  float const dlon = static_cast<float>(Diferencia_Longitud(a.lon - b.lon) * 0.7);
  float const dlat = static_cast<float>(a.lat - b.lat);
  return (std::fabs(dlat) + std::fabs(dlon)) * kMetrosPorGradoF;
}

// The second-order series on an ellipsoid; the bearing in degrees before its quadrant is settled is
// A, E' tells north from south when A is 0, and the longitude of b less a's (degrees, the short way
// round) tells east from west.
struct Serie {
  double distancia = -1;
  double e_prima = 0;
  double f_prima = 0;
  double a_grados = 0;
  double dlon = 0;
};

bool Calcula_Serie(TPuntoGrados const& pa, TPuntoGrados const& pb, TDatum const& d, bool con_rumbo, Serie& s) {
  double const la = pa.lat * kGradARad;
  double const lb = pb.lat * kGradARad;
  double const lat_m = (la + lb) / 2;
  double const dlat = lb - la;
  // Across the 180th meridian the raw difference is nearly a turn: the half angle w then lies near 180
  // degrees, which keeps the distance but turns the bearing round.
  double const dlon = Diferencia_Longitud(pb.lon - pa.lon);
  double const w = -dlon * kGradARad / 2;
  double const sm = std::sin(lat_m);
  if (1 - d.e2 * sm * sm < 0) return false;
  double const cm = std::cos(lat_m);
  // eta^2 of the series is e'^2 cos^2: with e^2 in its place every distance is 7e-5 of itself off
  // (0.7 m in 10 km).
  double const eta2 = d.ep2 * cm * cm;
  double const v2 = 1 + eta2;
  double const tm = std::tan(lat_m);
  double const t2 = tm * tm;
  double const E = std::cos(w) * std::sin(dlat / (2 * v2));
  double const F = cm * std::sin(w);
  double const G = E * E * eta2;
  double const Ep = E * (1 - F * F * eta2 / 3 + (v2 - (5 - 4 * v2) * t2) * G / 2);
  double const Fp = F * (1 + ((2 * v2 + 7) * t2 + 1) * G / 6);
  double const s2 = Ep * Ep + Fp * Fp;
  if (1 - s2 < 0) return false;
  double const sv = std::sqrt(s2);
  double const sigma = std::atan(sv / std::sqrt(1 - s2));
  double const raiz_v2 = std::sqrt(v2);
  s.distancia = 2 * d.c_polar * sigma / raiz_v2;
  s.e_prima = Ep;
  s.f_prima = Fp;
  s.dlon = dlon;
  if (con_rumbo) {
    s.a_grados = (std::atan(Fp / (Ep + kEpsilonRumbo)) - std::atan(sm * std::tan(v2 * w) / std::cos(dlat / 2)) / raiz_v2) *
                 kRadAGrad;
  }
  return true;
}

// Radians clockwise from north from the series' A: north comes out as 2 pi, identical points as 0.
double Rumbo_Serie(Serie const& s) {
  bool const este = s.dlon > 0;
  bool const oeste = s.dlon < 0;
  double A = s.a_grados;
  if (A < 0 && este) {
    A = -A;
  } else if (A > 0) {
    if (este) {
      A = 180 - A;
    } else if (oeste) {
      A = 360 - A;
    }
  } else if (A < 0 && oeste) {
    A = 180 - A;
  }
  if (A == 0) {
    if (s.e_prima > 0) A = 360;
    if (s.e_prima < 0) A = 180;
  }
  return A * kGradARad;
}

// Plane offsets need both northings on one scale: a point of the other hemisphere of the same zone
// is moved across the false northing.
void Al_Hemisferio_De(TPuntoUTM const& a, TPuntoUTM& b) {
  if (a.Is_South() == b.Is_South()) return;
  b.y += a.Is_South() ? TPuntoUTM::kFalsoNorteSur : -TPuntoUTM::kFalsoNorteSur;
  b.banda = a.banda;
}

// b in a's zone and hemisphere.
bool En_Zona_De(TPuntoUTM const& a, TPuntoUTM& b) {
  DString error;
  if (!b.Same_Zone(a) && !b.To_Zone(a.zona, a.banda, error)) return false;
  Al_Hemisferio_De(a, b);
  return true;
}

}  // namespace

// ---- TPuntoGrados ----

double TPuntoGrados::Distance(TPuntoGrados const& a, TPuntoGrados const& b, int metodo) {
  switch (metodo) {
    case 0: {
      TPuntoUTM ua;
      TPuntoUTM ub;
      DString error;
      if (!Grados_a_UTM(a, ua, -1, -1, error) || !Grados_a_UTM(b, ub, -1, -1, error)) return -1;
      return TPuntoUTM::Distance(ua, ub);
    }
    case 1:
    case 2:
      return Gran_Circulo(a, b);
    case 3: {
      Serie s;
      return Calcula_Serie(a, b, Elipsoide(0), false, s) ? s.distancia : -1;
    }
    case 4:
      return Plana(a, b);
    case 5:
      return Plana_Rapida(a, b);
    default:
      return 0;
  }
}

bool TPuntoGrados::Ellipsoid_Distance_Bearing(TPuntoGrados const& a, TPuntoGrados const& b, double& distancia,
                                              double& bearing) {
  distancia = -1;
  bearing = -1;
  Serie s;
  if (!Calcula_Serie(a, b, Elipsoide(-1), true, s)) return false;
  distancia = s.distancia;
  bearing = Rumbo_Serie(s);
  return true;
}

float TPuntoGrados::Bearing_To(TPuntoGrados const& a, TPuntoGrados const& b, int metodo) {
  if (metodo == 0) {
    double distancia = 0;
    double bearing = 0;
    Ellipsoid_Distance_Bearing(a, b, distancia, bearing);
    return static_cast<float>(bearing);
  }
  double const dx = Diferencia_Longitud(b.lon - a.lon) * std::cos(a.lat * kGradARad);
  double const dy = b.lat - a.lat;
  if (std::fabs(dx) < kSinDireccion && std::fabs(dy) < kSinDireccion) return -1.0f;
  return static_cast<float>(Normalize_Angle_2Pi(Complement_Angle(std::atan2(dy, dx))));
}

// ---- TPuntoUTM ----

double TPuntoUTM::Distance(TPuntoUTM const& a, TPuntoUTM const& b) {
  int const separacion = std::abs(a.zona - b.zona);
  if (separacion > kMaxZonasPlano) {
    TPuntoGrados ga;
    TPuntoGrados gb;
    DString error;
    if (!UTM_a_Grados(a, ga, -1, -1, error) || !UTM_a_Grados(b, gb, -1, -1, error)) return -1;
    return TPuntoGrados::Distance(ga, gb, 2);
  }
  TPuntoUTM c = b;
  if (!En_Zona_De(a, c)) return -1;
  double const dx = c.x - a.x;
  double const dy = c.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool TPuntoUTM::Offset_To(TPuntoUTM const& a, TPuntoUTM const& b, vector2D& offset) {
  TPuntoUTM c = b;
  if (!En_Zona_De(a, c)) {
    offset = vector2D(0, 0);
    return false;
  }
  offset = vector2D(c.x - a.x, c.y - a.y);
  return true;
}

// ---- TPuntoCoord ----

double TPuntoCoord::Distance(TPuntoCoord const& otro, int metodo) const {
  if (!Rellenado() || !otro.Rellenado()) return -1;
  if (metodo == 0) {
    TPuntoUTM a;
    TPuntoUTM b;
    if (!Get_UTM(a, -1) || !otro.Get_UTM(b, -1)) return -1;
    return TPuntoUTM::Distance(a, b);
  }
  TPuntoGrados a;
  TPuntoGrados b;
  Get_Grados(a, -1);
  otro.Get_Grados(b, -1);
  return TPuntoGrados::Distance(a, b, metodo);
}

bool TPuntoCoord::UTM_Offset_To(TPuntoCoord const& otro, vector2D& offset) const {
  offset = vector2D(0, 0);
  if (!Is_Plausible() || !otro.Is_Plausible()) return false;
  try {
    TPuntoUTM a;
    TPuntoUTM b;
    if (!Get_UTM(a, -1) || !otro.Get_UTM(b, -1)) return false;
    return TPuntoUTM::Offset_To(a, b, offset);
  } catch (...) {
    offset = vector2D(0, 0);
    return false;
  }
}

int TPuntoCoord::Fast_Distance(TPuntoCoord const& otro) const {
  if (!Rellenado() || !otro.Rellenado()) return -1;
  int64_t const dlon = static_cast<int64_t>(lon) - otro.lon;
  int64_t dx = (dlon * 11) >> 4;
  if (dx < 0) dx = -dx;
  int64_t dy = static_cast<int64_t>(lat) - otro.lat;
  if (dy < 0) dy = -dy;
  if (dx > kMaxUnidadesRapida || dy > kMaxUnidadesRapida) return -1;
  return static_cast<int>((((dx + dy) >> 8) * 1221) >> 8);
}

float TPuntoCoord::Distance_3D(TPuntoCoord const& otro, double horizontal) const {
  float const ha = altitud < kAltitudMinima ? 0.0f : altitud;
  float const hb = otro.altitud < kAltitudMinima ? 0.0f : otro.altitud;
  double const dh = ha - hb;
  return static_cast<float>(std::sqrt(horizontal * horizontal + dh * dh));
}

float TPuntoCoord::Bearing_To(TPuntoCoord const& otro, int metodo) const {
  if (!Rellenado() || !otro.Rellenado()) return -1.0f;
  TPuntoGrados a;
  TPuntoGrados b;
  Get_Grados(a, -1);
  otro.Get_Grados(b, -1);
  return TPuntoGrados::Bearing_To(a, b, metodo);
}

void TPuntoCoord::Move(TPuntoCoord& destino, double bearing, double distancia) const {
  TPuntoUTM u;
  if (!Get_UTM(u, -1)) {
    destino = TPuntoCoord();
    destino.altitud = altitud;
    return;
  }
  u.x += distancia * std::sin(bearing);
  u.y += distancia * std::cos(bearing);
  destino.Set_UTM(u);
  destino.altitud = altitud;
}

// ---- Angles ----

double Complement_Angle(double angulo) { return kPi / 2 - angulo; }

double Angle_Difference_Double(double a, double b) {
  double d = a - b;
  if (!std::isfinite(d)) return d;
  if (std::fabs(d) > 4 * kDosPi) d = std::fmod(d, kDosPi);
  while (d > kPi) d -= kDosPi;
  while (d < -kPi) d += kDosPi;
  return d;
}

float Angle_Difference(float a, float b) {
  constexpr float kPiF = 3.1415927f;
  constexpr float kDosPiF = 6.2831855f;
  float d = a - b;
  if (!std::isfinite(d)) return d;
  if (std::fabs(d) > 4 * kDosPiF) d = std::fmod(d, kDosPiF);
  while (d > kPiF) d -= kDosPiF;
  while (static_cast<double>(d) < -kPi) d += kDosPiF;
  return d;
}

int Angle_Difference_Degrees(int a, int b) {
  int64_t d = static_cast<int64_t>(a) - b;
  if (d > 180) d -= ((d - 181) / 360 + 1) * 360;
  if (d < -180) d += ((-181 - d) / 360 + 1) * 360;
  return static_cast<int>(d);
}

double Normalize_Angle_2Pi(double angulo) {
  NormalizeAngle2Pi(angulo);
  return angulo;
}
