#include "engine/geo/coord_texto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/base/dstring_numeros.h"
#include "engine/base/palabras_str.h"
#include "engine/base/var_config.h"
#include "engine/base/vectores.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/punto_coord.h"
#include "engine/geo/transverse_mercator.h"

namespace {

// A longitude in grads counts from the meridian of Paris.
constexpr double kParisGrados = 2.337229166666667;
constexpr double kGradosAGrads = 1.1111111111111112;
constexpr double kSegundoGrado = 0.0002777777777777778;
constexpr double kFalsoNorteSur = TPuntoUTM::kFalsoNorteSur;
// The northing may lie this far from its false northing; the easting within this range.
constexpr double kNorteMaximo = 9886785.0;
constexpr double kEsteMinimo = 50000.0;
constexpr double kEsteMaximo = 950000.0;

char const kErrorZona[] = "Error in the UTM zome. It must be a value between 1 and 60";
char const kErrorFormato[] = "Error in format lat/lon ";

void Anyade(DString& t, char const* formato, double v) {
  char b[64];
  std::snprintf(b, sizeof(b), formato, v);
  t += b;
}

void Anyade_Int(DString& t, char const* formato, long long v) {
  char b[32];
  std::snprintf(b, sizeof(b), formato, v);
  t += b;
}

// Whole metres, half away from zero, so that negative coordinates round like positive ones.
long long Metros(double v) { return static_cast<long long>(std::llround(v)); }

int Modo(int modo) { return modo < 0 ? static_cast<int>(*Coord_Settings().modo_grados_min_seg) : modo; }

// No angle of a position comes near this; beyond it the fields would not fit their integers.
constexpr double kAnguloMaximo = 1e9;

// One angle in a mode; nothing for an unknown mode or an angle that is no position's.
void Angulo(DString& t, double v, bool latitud, int modo) {
  if (!(std::fabs(v) < kAnguloMaximo)) return;
  double a = std::fabs(v);
  char letra = latitud ? (v >= 0 ? 'N' : 'S') : (v >= 0 ? 'E' : 'W');
  char const* const anchura = latitud ? "%02lld" : "%03lld";
  switch (modo) {
    case 0:
      Anyade(t, "%0.7f", a);
      t << Signo_Grado() << letra;
      break;
    case 1: {
      long long d = static_cast<long long>(a);
      int acarreo = 0;
      DString minutos = Format_Fraction_With_Carry((a - d) * 60, 3, 60, acarreo);
      Anyade_Int(t, anchura, d + acarreo);
      t << Signo_Grado() << minutos << '\'' << letra;
      break;
    }
    case 2: {
      long long d = static_cast<long long>(a);
      double const m = (a - d) * 60;
      int acarreo = 0;
      DString segundos = Format_Fraction_With_Carry((m - std::trunc(m)) * 60, 1, 60, acarreo);
      long long minutos = static_cast<long long>(m) + acarreo;
      if (minutos >= 60) {
        minutos = 0;
        ++d;
      }
      Anyade_Int(t, anchura, d);
      t << Signo_Grado();
      Anyade_Int(t, "%02lld", minutos);
      t << '\'' << segundos << '"' << letra;
      break;
    }
    case 3: {
      // Grads of longitude count from Paris: the letter tells the side of that meridian.
      double const g = latitud ? v : v - kParisGrados;
      if (!latitud) letra = g >= 0 ? 'E' : 'W';
      Anyade(t, "%0.7fgr ", std::fabs(g) * kGradosAGrads);
      t << letra;
      break;
    }
    case 4:
      Anyade(t, "%.7f", v);
      break;
    default:
      break;
  }
}

bool Es_Cifra(char c) { return c >= '0' && c <= '9'; }

// A whole word that is a decimal number: an optional sign, digits and at most one point or comma.
bool Numero_Estricto(char const* s, double& v) {
  char const* p = s;
  if (*p == '-' || *p == '+') ++p;
  int cifras = 0;
  int marcas = 0;
  for (; *p != 0; ++p) {
    if (Es_Cifra(*p)) {
      ++cifras;
    } else if ((*p == '.' || *p == ',') && marcas == 0) {
      ++marcas;
    } else {
      return false;
    }
  }
  if (cifras == 0) return false;
  v = Datof(s, true);
  return std::isfinite(v);
}

bool Es_Hemisferio(char c) { return c == 'N' || c == 'S' || c == 'E' || c == 'W'; }

// The words of the file form through either word list.
template <class Palabra>
bool Lee_Palabras(TPuntoCoord& p, int n, int primera, int tipo, Palabra palabra) {
  if (n < 3 || primera < 0 || primera + 2 >= n) return false;
  char const* zona = palabra(primera);
  char const* w1 = palabra(primera + 1);
  char const* w2 = palabra(primera + 2);
  double v1 = 0;
  double v2 = 0;
  if (!Parse_Signed_Value(w1, v1) || !Parse_Signed_Value(w2, v2)) return false;
  // A latitude is marked by N or S, after the number or in front of it.
  bool latitud = false;
  for (char const* c = w1; *c != 0; ++c) {
    if (*c == 'N' || *c == 'S') latitud = true;
  }
  double const x = latitud ? v2 : v1;
  double const y = latitud ? v1 : v2;
  // A latitude beyond the pole is no position, marked or not (the zone text "A" stands before degrees
  // in a UTM file too).
  bool const grados =
      latitud || tipo == TPuntoCoordE::kTipoGeografico || (zona != nullptr && std::strcmp(zona, "A") == 0);
  if (grados && std::fabs(y) > 90.0) return false;
  // Marked words are degrees in any kind's file: a UTM writer writes the points it cannot express in
  // UTM this way.
  return p.Set_Kind_XY(latitud ? TPuntoCoordE::kTipoGeografico : tipo, zona, x, y);
}

}  // namespace

char const* Signo_Grado() {
  // The masculine ordinal of Windows-1252 serves as the degree mark; in UTF-8 it takes two bytes.
  return Coord_Text_Codepage() == 65001 ? "\xC2\xBA" : "\xBA";
}

DString Format_Fraction_With_Carry(double valor, int decimales, int ciclo, int& acarreo) {
  acarreo = 0;
  if (!(std::fabs(valor) < kAnguloMaximo) || decimales < 0 || decimales > 9) return DString();
  long long i = static_cast<long long>(valor);
  long long p = 1;
  for (int k = 0; k < decimales; ++k) p *= 10;
  double r = p * (valor - i) + 0.5;
  if (r >= p) {
    ++i;
    r = 0;
  }
  acarreo = 0;
  if (i == ciclo) {
    acarreo = 1;
    i = 0;
  }
  DString t;
  Anyade_Int(t, "%02lld", i);
  t << '.';
  char b[32];
  std::snprintf(b, sizeof(b), "%0*lld", decimales, static_cast<long long>(r));
  t << b;
  return t;
}

bool Parse_Signed_Value(char const* palabra, double& valor) {
  if (palabra == nullptr) return false;
  char const* p = palabra;
  while (*p == ' ' || *p == '\t') ++p;
  char const inicial = *p;
  if (Es_Hemisferio(inicial)) ++p;
  while (*p == ' ' || *p == '\t') ++p;
  char const* q = p;
  if (*q == '-' || *q == '+') ++q;
  if (!Es_Cifra(*q) && !((*q == '.' || *q == ',') && Es_Cifra(q[1]))) return false;
  double v = Datof(p, false);
  if (!std::isfinite(v)) return false;
  bool negativo = inicial == 'S' || inicial == 'W';
  for (char const* c = palabra + 1; *c != 0 && !negativo; ++c) negativo = *c == 'S' || *c == 'W';
  valor = negativo ? -v : v;
  return true;
}

bool Parse_Angle_Text(char const* texto, bool& es_latitud, double& grados, DString& error) {
  DString t(texto);
  t.Saca_EspaciosTabs_AntesDespues();
  bool lat = false;
  bool lon = false;
  bool negativo = false;
  DString resto;
  for (char const* s = t.c_str(); *s != 0; ++s) {
    char c = *s;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (Es_Hemisferio(c)) {
      if (c == 'N' || c == 'S') lat = true;
      if (c == 'E' || c == 'W') lon = true;
      if (c == 'S' || c == 'W') negativo = true;
      continue;
    }
    resto += c;
  }
  if (!lat && !lon) {
    error = kErrorFormato;
    error += "NO quadrant leter found: (N,S,E,W)";
    return false;
  }
  auto malo = [&]() {
    error = kErrorFormato;
    error += texto;
    return false;
  };
  // One angle has one axis.
  if (lat && lon) return malo();
  // Degrees, minutes and seconds are separated by blanks or by their marks (the degree mark is the
  // byte 0xBA, in UTF-8 after 0xC2, or 0xB0).
  Vector<DString> partes(4, 4);
  resto.Separa_En_Palabras(" \t'\"\xB0\xBA\xC2", partes, -1, false);
  if (partes.Count() == 0 || partes.Count() > 3) return malo();
  double v[3] = {0, 0, 0};
  for (int32_t k = 0; k < partes.Count(); ++k) {
    if (!Numero_Estricto(partes[k].c_str(), v[k])) return malo();
    // Only the degrees may carry a sign; minutes and seconds lie in [0, 60).
    if (k > 0 && (v[k] < 0 || v[k] >= 60 || partes[k][0] == '-' || partes[k][0] == '+')) return malo();
  }
  if (v[0] < 0) {
    negativo = true;
    v[0] = -v[0];
  }
  double const valor = v[0] + v[1] / 60 + v[2] * kSegundoGrado;
  if (lat && valor > 90.0) return malo();
  es_latitud = lat;
  grados = negativo ? -valor : valor;
  return true;
}

// ---- TPuntoGrados ----

void TPuntoGrados::Latitude_Text(DString& texto, int modo) const { Angulo(texto, lat, true, Modo(modo)); }

void TPuntoGrados::Longitude_Text(DString& texto, int modo) const { Angulo(texto, lon, false, Modo(modo)); }

void TPuntoGrados::Lat_Lon_Text(DString& texto, bool tabs, int modo) const {
  DString latitud;
  DString longitud;
  Latitude_Text(latitud, modo);
  Longitude_Text(longitud, modo);
  texto << latitud << (tabs ? '\t' : ' ') << longitud;
}

double TPuntoGrados::Latitude_Minutes() const {
  double const a = std::fabs(lat);
  return a * 60 - std::trunc(a) * 60;
}

double TPuntoGrados::Longitude_Minutes() const {
  double const a = std::fabs(lon);
  return a * 60 - std::trunc(a) * 60;
}

void TPuntoGrados::Format_IGC(DString& texto) const {
  // Degrees, minutes and thousandths come from one count of thousandths of a minute, so that a
  // carry reaches the minutes and the degrees.
  if (!(std::fabs(lat) < kAnguloMaximo) || !(std::fabs(lon) < kAnguloMaximo)) return;
  auto parte = [&](double v, char const* formato, char positiva, char negativa) {
    long long const milesimas = static_cast<long long>(std::fabs(v) * 60000 + 0.001);
    char b[32];
    std::snprintf(b, sizeof(b), formato, milesimas / 60000, milesimas / 1000 % 60, milesimas % 1000,
                  v >= 0 ? positiva : negativa);
    texto << b;
  };
  parte(lat, "%02lld%02lld%03lld%c", 'N', 'S');
  parte(lon, "%03lld%02lld%03lld%c", 'E', 'W');
}

bool TPuntoGrados::Parse_IGC(char const* texto) {
  if (texto == nullptr || std::strlen(texto) < 17) return false;
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15}) {
    if (!Es_Cifra(texto[i])) return false;
  }
  char const ns = texto[7];
  char const ew = texto[16];
  if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return false;
  auto numero = [&](int desde, int n) {
    int v = 0;
    for (int i = desde; i < desde + n; ++i) v = v * 10 + (texto[i] - '0');
    return v;
  };
  int const mlat = numero(2, 5);
  int const mlon = numero(11, 5);
  if (mlat >= 60000 || mlon >= 60000) return false;
  double const la = numero(0, 2) + mlat / 60000.0;
  double const lo = numero(8, 3) + mlon / 60000.0;
  if (la > 90.0 || lo > 180.0) return false;
  lat = ns == 'N' ? la : -la;
  lon = ew == 'E' ? lo : -lo;
  return true;
}

// ---- TPuntoUTM ----

void TPuntoUTM::Zone_Text(DString& texto) const {
  if (zona == 0 && banda == 0) return;
  Anyade_Int(texto, "%02lld", static_cast<long long>(zona));
  if (banda != 0) texto << banda;
}

namespace {

void Metros_Texto(DString& texto, double v) {
  if (*Coord_Settings().precision_display == 2) {
    texto.SetPrecision_Floats(2);
    texto << v;
  } else {
    texto.Empty();
    Anyade_Int(texto, "%lld", Metros(v));
  }
}

}  // namespace

void TPuntoUTM::Easting_Text(DString& texto) const { Metros_Texto(texto, x); }

void TPuntoUTM::Northing_Text(DString& texto) const { Metros_Texto(texto, y); }

bool TPuntoUTM::Set_From_Text(char const* tx, char const* ty, char const* tzona, DString& error) {
  TPuntoUTM u;
  u.x = Datof(tx, true);
  u.y = Datof(ty, true);
  u.Set_Zone(tzona);
  if (u.banda < 'A' || u.banda > 'Z' || u.zona < 1 || u.zona > 60) {
    error = kErrorZona;
    return false;
  }
  double const falso_norte = u.Is_South() ? kFalsoNorteSur : 0.0;
  if (!(std::fabs(u.y - falso_norte) <= kNorteMaximo)) {
    error = "Error in the Y Coordinate";
    char b[64];
    std::snprintf(b, sizeof(b), "(%.10g)", u.y);
    error += b;
    return false;
  }
  if (!(u.x >= kEsteMinimo && u.x <= kEsteMaximo)) {
    error = "Error in the X Coordinate: In UTM, the x value must be between 100 000 and 900 000";
    return false;
  }
  u.altitud = altitud;
  *this = u;
  return true;
}

bool TPuntoUTM::Set_From_Strings(char const* tx, char const* ty, int nueva_zona, char hemisferio) {
  x = Datof(tx, true);
  y = Datof(ty, true);
  zona = static_cast<int8_t>(nueva_zona);
  Band_From_Hemisphere(hemisferio);
  return true;
}

// ---- TPuntoCoord ----

void TPuntoCoord::Coord_a_String(DString& texto, bool tabs, int datum) const {
  Format_In_System(*Coord_Settings().sistema, texto, tabs, datum);
}

void TPuntoCoord::Format_In_System(int sistema, DString& texto, bool tabs, int datum) const {
  texto.Empty();
  if (!Rellenado()) return;
  if (sistema == TPuntoCoordE::kTipoUTM) {
    TPuntoUTM u;
    if (!Get_UTM(u, datum)) {
      texto = "---";
      return;
    }
    DString este;
    DString norte;
    u.Easting_Text(este);
    u.Northing_Text(norte);
    u.Zone_Text(texto);
    texto << (tabs ? "\t" : "  x=") << este << (tabs ? "\t" : "  y=") << norte;
    return;
  }
  if (sistema == TPuntoCoordE::kTipoGeografico) {
    TPuntoGrados g;
    Get_Grados(g, datum);
    g.Lat_Lon_Text(texto, tabs, -1);
    return;
  }
  // The projection of that id writes its coordinates; one the catalogue does not hold gives the
  // coordinates of the kind conversion without zone text.
  TPuntoCoordE e(*this);
  if (!e.Convert_To_Kind(sistema, true, datum)) {
    texto = "---";
    return;
  }
  if (!tabs) texto << "x=";
  Anyade_Int(texto, "%lld", Metros(e.x));
  texto << (tabs ? "\t" : "  y=");
  Anyade_Int(texto, "%lld", Metros(e.y));
}

namespace {

// One axis of the point in the configured system: degrees in the angle mode, or for UTM the zone and
// easting (appended) or the northing (replacing the text).
void Texto_Eje(TPuntoCoord const& p, DString& texto, bool latitud) {
  if (*Coord_Settings().sistema != TPuntoCoordE::kTipoUTM) {
    TPuntoGrados g;
    p.Get_Grados(g, -1);
    if (latitud) {
      g.Latitude_Text(texto, -1);
    } else {
      g.Longitude_Text(texto, -1);
    }
    return;
  }
  TPuntoUTM u;
  p.Get_UTM(u, -1);
  if (latitud) {
    texto.Empty();
    Anyade_Int(texto, "%07lld", static_cast<long long>(u.y));
    return;
  }
  Anyade_Int(texto, "%02lld", static_cast<long long>(u.zona));
  texto << "  ";
  Anyade_Int(texto, "%06lld", static_cast<long long>(u.x));
}

}  // namespace

void TPuntoCoord::Longitude_Text(DString& texto) const { Texto_Eje(*this, texto, false); }

void TPuntoCoord::Latitude_Text(DString& texto) const { Texto_Eje(*this, texto, true); }

namespace {

// The file form's northing of a UTM point: one scale across the equator.
double Norte_Fichero(TPuntoUTM const& u) { return u.Is_South() ? u.y + kFalsoNorteSur : u.y; }

// Whether the UTM text of the point, with its one decimal, reads back: the inverse refuses northings
// within about a degree of the poles (bands Z and A), which the forward series still gives.
bool Texto_UTM_Legible(TPuntoUTM const& u) {
  DString x;
  DString y;
  Anyade(x, "%.1f", u.x);
  Anyade(y, "%.1f", Norte_Fichero(u));
  TPuntoUTM leido = u;
  if (!Parse_Signed_Value(x.c_str(), leido.x) || !Parse_Signed_Value(y.c_str(), leido.y)) return false;
  if (leido.Is_South()) leido.y -= kFalsoNorteSur;
  TPuntoGrados g;
  DString error;
  return UTM_a_Grados(leido, g, -1, -1, error);
}

}  // namespace

bool TPuntoCoord::Get_Kind_XY(int tipo, DString& zona, double& x, double& y) const {
  if (tipo == TPuntoCoordE::kTipoGeografico) {
    zona = "A";
    Get_Position(x, y);
    return true;
  }
  if (tipo == TPuntoCoordE::kTipoUTM) {
    TPuntoUTM u;
    if (!Get_UTM(u, -1)) return false;
    if (!Texto_UTM_Legible(u)) return Get_Kind_XY(TPuntoCoordE::kTipoGeografico, zona, x, y);
    zona.Empty();
    u.Zone_Text(zona);
    x = u.x;
    y = Norte_Fichero(u);
    return true;
  }
  return false;
}

bool TPuntoCoord::Set_Kind_XY(int tipo, char const* zona, double x, double y) {
  // "A" is no UTM zone text (those have two digits): the geographic pieces of a UTM file.
  bool const geografico_en_utm = tipo == TPuntoCoordE::kTipoUTM && zona != nullptr && std::strcmp(zona, "A") == 0;
  if (tipo == TPuntoCoordE::kTipoGeografico || geografico_en_utm) {
    Set_Grados(TPuntoGrados(x, y, 0.0f));
    return Rellenado();
  }
  if (tipo == TPuntoCoordE::kTipoUTM) {
    TPuntoUTM u;
    u.x = x;
    u.y = y;
    u.Set_Zone(zona);
    u.altitud = kSinAltitud;
    if (u.Is_South()) u.y -= kFalsoNorteSur;
    Set_UTM(u);
    return Rellenado();
  }
  return false;
}

void TPuntoCoord::To_String(DString& texto, char const* separador, int tipo) const {
  DString zona;
  double x = 0;
  double y = 0;
  if (!Get_Kind_XY(tipo, zona, x, y)) return;
  char const sep = separador != nullptr ? separador[0] : 0;
  texto << zona;
  if (sep != 0) texto << sep;
  if (tipo == TPuntoCoordE::kTipoGeografico || zona == "A") {
    // The middle of the word's cell, so that reading the text back (which truncates) finds the same
    // word again.
    double const medio_lon = (lon + (lon < 0 ? -0.5 : 0.5)) * kGradosPorUnidad;
    double medio_lat = (lat + (lat < 0 ? -0.5 : 0.5)) * kGradosPorUnidad;
    // The pole's word is exactly 90 degrees, and a latitude beyond 90 would not be read.
    if (std::fabs(medio_lat) > 90.0 && std::fabs(y) <= 90.0) medio_lat = y;
    Anyade(texto, "%.8f", std::fabs(medio_lat));
    texto << Signo_Grado() << (lat >= 0 ? 'N' : 'S');
    if (sep != 0) texto << sep;
    Anyade(texto, "%.8f", std::fabs(medio_lon));
    texto << Signo_Grado() << (lon >= 0 ? 'E' : 'W');
    return;
  }
  Anyade(texto, "%.1f", x);
  if (sep != 0) texto << sep;
  Anyade(texto, "%.1f", y);
}

bool TPuntoCoord::String_a_Coord(char const* texto, char const* separadores, int tipo) {
  Vector<DString> palabras(3, 3);
  CDString(texto).Separa_En_Palabras(separadores, palabras, 3, false, -1);
  return Parse_Words(palabras, 0, tipo);
}

bool TPuntoCoord::Parse_Words(Vector<DString> const& palabras, int primera, int tipo) {
  return Lee_Palabras(*this, palabras.Count(), primera, tipo,
                      [&](int i) { return palabras[i].c_str(); });
}

bool TPuntoCoord::Parse_Lat_Lon(TPalabrasStr const& palabras, int primera, int tipo) {
  return Lee_Palabras(*this, palabras.Numero(), primera, tipo,
                      [&](int i) { return palabras[i].c_str(); });
}

void TPuntoCoord::Debug_Text(DString& texto) const {
  double x = 0;
  double y = 0;
  Get_Position(x, y);
  texto << " x=" << x << " y=" << y;
}

// ---- TPuntoCoordE ----

void TPuntoCoordE::To_String(DString& texto, char const* separador, int tipo_texto) const {
  TPuntoCoord c;
  if (Get_Coord(c, -1)) c.To_String(texto, separador, tipo_texto);
}
