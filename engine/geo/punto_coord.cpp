/*
 * Stores points in four forms and converts between them: a compact one with integer angles, plain
 * degrees, UTM with zone and band, and an extended one whose `tipo` says how x and y are to be
 * read. Conversions between forms meet in TPuntoGrados, and kinds that are neither geographic nor
 * UTM go through the catalogue projection of that id. A datum of -1 stands for the current one.
 * The compact form has no error state of its own, so a failed conversion into it leaves the
 * unfilled marker in `lat`.
 */
#include "engine/geo/punto_coord.h"

#include <cctype>
#include <cmath>

#include "engine/base/fichero_zkv.h"
#include "engine/geo/datum.h"
#include "engine/geo/lista_proyecciones.h"
#include "engine/geo/transverse_mercator.h"

namespace {

// The compact form holds angles strictly below this magnitude.
constexpr double kGradosMaximos = 360.0;

// A datum change is not made this close to a pole.
constexpr double kLatitudMaximaCambioDatum = 89.9;

// The northing may lie this far from its false northing; clamping puts it one metre inside.
constexpr double kNorteMaximo = 9886785.0;
constexpr double kNorteClamp = 9886784.0;

// NaN compares false and so does not fit, which keeps it away from the integer cast.
bool Cabe(double grados) { return std::fabs(grados) < kGradosMaximos; }

// Truncates toward zero. Callers check Cabe first, since casting a value outside the integer range
// is undefined.
int32_t A_Unidades(double grados) { return static_cast<int32_t>(grados * TPuntoCoord::kUnidadesPorGrado); }

// A float of an angle word range, truncated into a word without overflow.
int32_t Palabra(float v) {
  // The negated comparison also catches NaN, which becomes 0. The upper limit is tested as 2^31
  // because a float cannot hold 2147483647.
  if (!(v > -2147483648.0f)) return v < 0 ? INT32_MIN : 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(v);
}

// The two datums of a change, -1 resolved; false when they are the same.
bool Resuelve_Cambio(int origen, int destino, int& o, int& d) {
  // The resolved indices are written even when the answer is false. With datum 5 current, a change
  // from -1 to 5 is no change.
  TListaDatums const& lista = Datums_Engine();
  o = origen < 0 ? lista.Current_Index() : origen;
  d = destino < 0 ? lista.Current_Index() : destino;
  return o != d;
}

// The shift of a datum change; false, and nothing to store, near a pole or when the shift fails.
bool Cambia_Grados(TPuntoGrados& g, int o, int d) {
  if (std::fabs(g.lat) > kLatitudMaximaCambioDatum) return false;
  DString error;
  return Transforma_Grados_Datum(g, o, d, error);
}

// Allows some overshoot past 180 and 90 but refuses a point at the origin, which looks like unset
// data. Longitude 0 with latitude 45 passes, as only one of the two must differ from zero; NaN
// fails.
bool Plausible(double lon, double lat) {
  double const alon = std::fabs(lon);
  double const alat = std::fabs(lat);
  return alon <= 200.0 && alat <= 92.0 && (alon >= 1e-6 || alat >= 1e-6);
}

}  // namespace

// ---- TPuntoCoord ----

bool TPuntoCoord::Is_Plausible() const { return Plausible(lon * kGradosPorUnidad, lat * kGradosPorUnidad); }

// Both angles are stored or neither: longitude 400 with a good latitude still marks the whole
// point unfilled. Altitude is left alone.
void TPuntoCoord::Set_Position(TPuntoGrados const& g) {
  if (Cabe(g.lon) && Cabe(g.lat)) {
    lon = A_Unidades(g.lon);
    lat = A_Unidades(g.lat);
  } else {
    lon = 0;
    lat = kLatNoRellenado;
  }
}

void TPuntoCoord::Set_Grados(TPuntoGrados const& g) {
  Set_Position(g);
  altitud = g.altitud;
}

// Answers true even for an unfilled point, so callers that care test Rellenado first, as Get_UTM
// does. The datum plays no part because the angles are returned as stored.
bool TPuntoCoord::Get_Grados(TPuntoGrados& g, int /*datum*/) const {
  g.lon = lon * kGradosPorUnidad;
  g.lat = lat * kGradosPorUnidad;
  g.altitud = altitud;
  return true;
}

void TPuntoCoord::Get_Position(double& longitud, double& latitud) const {
  longitud = lon * kGradosPorUnidad;
  latitud = lat * kGradosPorUnidad;
}

void TPuntoCoord::Set_Position_Float(float longitud, float latitud) {
  Set_Position(TPuntoGrados(longitud, latitud));
}

void TPuntoCoord::Set_UTM(TPuntoUTM const& utm) {
  TPuntoGrados g;
  DString error;
  // Taken before the conversion, so the altitude survives even when the position ends up unfilled.
  altitud = utm.altitud;
  if (UTM_a_Grados(utm, g, -1, -1, error)) {
    Set_Position(g);
  } else {
    lon = 0;
    lat = kLatNoRellenado;
  }
}

bool TPuntoCoord::Get_UTM(TPuntoUTM& utm, int datum) const {
  TPuntoGrados g;
  DString error;
  if (Rellenado() && Get_Grados(g, datum) && Grados_a_UTM(g, utm, datum, datum, error)) return true;
  // Failure resets everything but the altitude, which gives Write_Stream a definite record to
  // write although it ignores the result.
  utm = TPuntoUTM();
  utm.altitud = altitud;
  return false;
}

// When the shift is refused, for example at latitude 89.95, the point keeps its old coordinates
// and the caller gets no sign of it.
void TPuntoCoord::Change_Datum(int origen, int destino) {
  int o = 0;
  int d = 0;
  if (!Resuelve_Cambio(origen, destino, o, d)) return;
  TPuntoGrados g;
  Get_Grados(g, o);
  if (Cambia_Grados(g, o, d)) Set_Grados(g);
}

// `t` is the weight of `a`: 1 gives `a` and 0 gives `b`. Altitude is not interpolated. Float
// arithmetic keeps about 24 significant bits, so large angle words lose their lowest bits even at
// the ends.
void TPuntoCoord::Interpolate(TPuntoCoord const& a, TPuntoCoord const& b, float t) {
  float const u = 1.0f - t;
  lon = Palabra(static_cast<float>(a.lon) * t + static_cast<float>(b.lon) * u);
  lat = Palabra(static_cast<float>(a.lat) * t + static_cast<float>(b.lat) * u);
}

// `geografico` selects the record layout and must match the value used when writing, because
// nothing in the record tells the two apart. UTM records are taken in the current datum.
void TPuntoCoord::Read_Stream(TFicheroZKV& fichero, bool geografico) {
  if (geografico) {
    TPuntoGrados g;
    g.Read_Stream(fichero);
    Set_Grados(g);
  } else {
    TPuntoUTM u;
    u.Read_Stream(fichero);
    Set_UTM(u);
  }
}

void TPuntoCoord::Write_Stream(TFicheroZKV& fichero, bool geografico) const {
  if (geografico) {
    TPuntoGrados g;
    Get_Grados(g, -1);
    g.Write_Stream(fichero);
  } else {
    TPuntoUTM u;
    Get_UTM(u, -1);
    u.Write_Stream(fichero);
  }
}

// ---- TPuntoGrados ----

bool TPuntoGrados::Is_Plausible() const { return Plausible(lon, lat); }

// The altitude is a double in the stream but a float in memory; reading it straight into the field
// would change the record's size.
void TPuntoGrados::Read_Stream(TFicheroZKV& fichero) {
  double alt = 0;
  fichero >> lon >> lat >> alt;
  altitud = static_cast<float>(alt);
}

void TPuntoGrados::Write_Stream(TFicheroZKV& fichero) const {
  fichero << lon << lat << static_cast<double>(altitud);
}

// ---- TPuntoUTM ----

void TPuntoUTM::Set_Zone(char const* texto) {
  // Shorter texts leave zone and band as they were. Having two characters also guarantees that
  // texto[cifras] is at worst the terminator.
  if (texto == nullptr || texto[0] == 0 || texto[1] == 0) return;
  auto digito = [](char c) { return c >= '0' && c <= '9'; };
  // A one-digit zone before its letter ("5T") is zone 5, not the value of "5T".
  int const cifras = digito(texto[0]) && !digito(texto[1]) ? 1 : 2;
  DString numero;
  numero.strncpy(texto, cifras);
  zona = static_cast<int8_t>(numero.atoi());
  char const b = texto[cifras];
  // "31t" gives band T, and so does "31", where the letter is absent. The cast is needed because
  // toupper is undefined for negative char values.
  banda = b == 0 ? 'T' : static_cast<char>(std::toupper(static_cast<unsigned char>(b)));
}

// The letter records only the hemisphere: T for north, G for south. Anything but N or n counts as
// south.
void TPuntoUTM::Band_From_Hemisphere(char hemisferio) { banda = hemisferio == 'N' || hemisferio == 'n' ? 'T' : 'G'; }

void TPuntoUTM::Band_From_Latitude(double latitud) {
  if (!std::isfinite(latitud)) return;
  if (latitud > 84.0) {
    banda = 'Z';
  } else if (latitud < -80.0) {
    banda = 'A';
  } else if (latitud >= 0.0) {
    // Bands are closed at their upper end; the equator opens band N.
    static char const kNorte[] = "NPQRSTUVWX";
    // Latitude 8 stays in N while 8.1 gives ceil(1.0125) - 1 = 1, band P. The cap at 9 stretches X
    // up to 84.
    int const k = latitud <= 8.0 ? 0 : static_cast<int>(std::ceil(latitud / 8.0)) - 1;
    banda = kNorte[k > 9 ? 9 : k];
  } else {
    static char const kSur[] = "MLKJHGFEDC";
    // Truncation puts -0.5 in M and exactly -8 in L, keeping the upper end closed. The cap places
    // -80 in C.
    int const k = static_cast<int>(-latitud / 8.0);
    banda = kSur[k > 9 ? 9 : k];
  }
}

bool TPuntoUTM::To_Zone(int nueva_zona, char nueva_banda, DString& error) {
  // Within the same zone the requested band is ignored and the point stays unchanged.
  if (nueva_zona == zona) return true;
  return UTM_Rezone(*this, nueva_zona, nueva_banda, error);
}

// Removes the southern false northing so that northings run on through the equator, negative to
// the south. Setting a northern band makes a second call do nothing.
void TPuntoUTM::Continuous_North() {
  if (!Is_South()) return;
  y -= kFalsoNorteSur;
  banda = 'T';
}

void TPuntoUTM::Read_Stream(TFicheroZKV& fichero) {
  char z = 0;
  fichero >> x >> y >> altitud >> z >> banda;
  zona = static_cast<int8_t>(z);
}

void TPuntoUTM::Write_Stream(TFicheroZKV& fichero) const {
  fichero << x << y << altitud << static_cast<char>(zona) << banda;
}

// ---- TPuntoCoordE ----

bool TPuntoCoordE::Rellenado() const {
  // What counts as empty depends on the kind: geographic points are unfilled when out of range, so
  // 0, 0 is a real position, while in other kinds 0, 0 means unfilled.
  if (tipo == kTipoGeografico) return std::fabs(x) < 190.0 && std::fabs(y) < 100.0;
  return std::fabs(x) > 0.001 || std::fabs(y) > 0.001;
}

void TPuntoCoordE::Set_Coord(TPuntoCoord const& c) {
  tipo = kTipoGeografico;
  c.Get_Position(x, y);
  altitud = c.altitud;
}

void TPuntoCoordE::Set_Grados(TPuntoGrados const& g) {
  tipo = kTipoGeografico;
  x = g.lon;
  y = g.lat;
  altitud = g.altitud;
}

void TPuntoCoordE::Set_UTM(TPuntoUTM const& utm) {
  tipo = kTipoUTM;
  x = utm.x;
  y = utm.y;
  zona = utm.zona;
  banda = utm.banda;
  altitud = utm.altitud;
}

// Get_Grados and Get_UTM call each other, but each answers its own kind directly, so the recursion
// ends after one step.
bool TPuntoCoordE::Get_Grados(TPuntoGrados& g, int datum) const {
  if (tipo == kTipoGeografico) {
    g.lon = x;
    g.lat = y;
    g.altitud = altitud;
    return true;
  }
  if (tipo == kTipoUTM) {
    TPuntoUTM u;
    Get_UTM(u, datum);
    DString error;
    return UTM_a_Grados(u, g, datum, datum, error);
  }
  // Projection kinds are answered by the projection of that id in the catalogue; without one the
  // kind has no geographic meaning.
  TProyeccionVirtual* p = Proyecciones_Engine().Find_By_Id(tipo);
  if (p == nullptr) return false;
  // The projection is handed a height of 0 and writes that into g, so the real altitude is
  // restored afterwards.
  if (!p->Inverse(vector3D(x, y, 0.0), g, datum)) return false;
  g.altitud = altitud;
  return true;
}

bool TPuntoCoordE::Get_UTM(TPuntoUTM& utm, int datum) const {
  if (tipo == kTipoUTM) {
    utm.x = x;
    utm.y = y;
    utm.zona = zona;
    utm.banda = banda;
    utm.altitud = altitud;
    return true;
  }
  TPuntoGrados g;
  DString error;
  return Get_Grados(g, datum) && Grados_a_UTM(g, utm, datum, datum, error);
}

bool TPuntoCoordE::Get_Coord(TPuntoCoord& c, int datum) const {
  TPuntoGrados g;
  bool const ok = Get_Grados(g, datum);
  c = TPuntoCoord();
  if (ok) c.Set_Position(g);
  c.altitud = altitud;
  // Set_Position may still refuse angles of 360 or more, hence the second test. The altitude is
  // set either way.
  return ok && c.Rellenado();
}

TPuntoCoord TPuntoCoordE::Get_Coord(int datum) const {
  TPuntoCoord c;
  Get_Coord(c, datum);
  return c;
}

bool TPuntoCoordE::Convert_To_Kind(int nuevo_tipo, bool convertir, int datum) {
  if (nuevo_tipo < 0 || nuevo_tipo > kTipoMaximo) return false;
  // Without conversion only the label changes, and the same x and y are read as the new kind from
  // then on.
  if (!convertir) {
    tipo = static_cast<uint8_t>(nuevo_tipo);
    return true;
  }
  if (nuevo_tipo == tipo) return true;
  TPuntoGrados g;
  if (!Get_Grados(g, datum)) return false;
  if (nuevo_tipo == kTipoGeografico) {
    x = g.lon;
    y = g.lat;
  } else if (nuevo_tipo == kTipoUTM) {
    TPuntoUTM u;
    DString error;
    // The result goes into a local point first, so a failure here leaves this one untouched.
    if (!Grados_a_UTM(g, u, datum, datum, error)) return false;
    x = u.x;
    y = u.y;
    zona = u.zona;
    banda = u.banda;
  } else {
    // A projection the catalogue does not hold gives the kind with coordinates 0.
    x = 0;
    y = 0;
    if (TProyeccionVirtual* p = Proyecciones_Engine().Find_By_Id(nuevo_tipo)) {
      vector3D v;
      if (!p->Forward(g, v, datum)) return false;
      x = v.x;
      y = v.y;
    }
  }
  tipo = static_cast<uint8_t>(nuevo_tipo);
  return true;
}

void TPuntoCoordE::Change_Datum(int origen, int destino) {
  int o = 0;
  int d = 0;
  if (!Resuelve_Cambio(origen, destino, o, d)) return;
  TPuntoGrados g;
  if (!Get_Grados(g, o) || !Cambia_Grados(g, o, d)) return;
  // Set_Grados overwrites `tipo`, so the kind is saved to convert back in the target datum. A UTM
  // point gets its zone and band computed anew.
  int const antes = tipo;
  Set_Grados(g);
  Convert_To_Kind(antes, true, d);
}

bool TPuntoCoordE::Set_Zone(int nueva_zona, char nueva_banda, bool convertir) {
  if (!convertir) {
    zona = static_cast<int8_t>(nueva_zona);
    banda = nueva_banda;
    return true;
  }
  TPuntoUTM u;
  DString error;
  // Any kind is first turned into UTM in the current datum, so success leaves a UTM point. Work
  // happens on `u`, so failure changes nothing.
  if (!Get_UTM(u, -1) || !u.To_Zone(nueva_zona, nueva_banda, error)) return false;
  Set_UTM(u);
  return true;
}

void TPuntoCoordE::Clamp() {
  if (tipo == kTipoGeografico) {
    if (y > 90.0) y = 90.0;
    if (y < -90.0) y = -90.0;
  } else if (tipo == kTipoUTM) {
    // The distance is measured from the hemisphere's own false northing, so one limit serves both.
    // In band T a northing of 10000000 becomes 9886784, which a second call leaves alone.
    double const falso_norte = banda >= 'A' && banda < 'N' ? TPuntoUTM::kFalsoNorteSur : 0.0;
    if (y - falso_norte > kNorteMaximo) y = falso_norte + kNorteClamp;
    if (y - falso_norte < -kNorteMaximo) y = falso_norte - kNorteClamp;
  }
}

void TPuntoCoordE::Clamp_X() {
  if (tipo == kTipoGeografico) {
    if (x > 180.0) x = 180.0;
    if (x < -180.0) x = -180.0;
  } else if (tipo == kTipoUTM) {
    // For UTM the zone is tested rather than x: zone 61 becomes zone 60 with x = 750000, which is
    // 250 km east of the central meridian; a negative zone goes the same distance west in zone 1.
    if (zona < 0) {
      zona = 1;
      x = 250000.0;
    } else if (zona > 60) {
      zona = 60;
      x = 750000.0;
    }
  }
}
