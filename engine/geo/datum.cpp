/*
 * Keeps the catalogue of datums read from binary files, and uses it to shift positions from one
 * datum to another; a separate fixed grid gives the geoid height. Loading passes each record
 * through a bounds-checked reader, derives its ellipsoid constants and splits its aliases before
 * the list takes it. Lookups by index go through Resolve, which turns a negative index into the
 * current datum taken from the settings. The shift works on the shared catalogue of Datums_Engine,
 * so Load has to run before any index can resolve. The geoid height needs no catalogue entry of
 * its own, just the position and the tables.
 */
#include "engine/geo/datum.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/base/fichero_zkv.h"
#include "engine/base/var_config.h"
#include "engine/geo/ajustes_coordenadas.h"
#include "engine/geo/constantes_geo.h"
#include "engine/geo/punto_coord.h"

namespace {

// A shift is not computed this close to a pole, where the longitude has no meaning.
constexpr double kLatitudMaximaShift = 89.9999;

constexpr int32_t kVersionMaxima = 2;
// Bounds the count read from the file before the loop trusts it, so a corrupt header is refused at
// once.
constexpr int32_t kMaxRegistros = 1000;

// Serves both as the start of a message and as a marker: Load compares against it to avoid putting
// the prefix on twice.
char const kPrefijoLectura[] = "Error reading file DATUMSB.DAT ";

// ---- Reading the records ----

// Values and texts of one record; every read is checked against what the file still holds, so a
// truncated record is an error, never a value made up of nothing.
class Lector {
 public:
  // The size is taken once here, and every later bounds check measures the current position
  // against it.
  explicit Lector(TFicheroZKV& fichero) : f_(fichero), tam_(fichero.FileSize64()) {}

  // The bytes go straight into the variable, so the little-endian file layout must match the
  // machine's own.
  bool Int32(int32_t& v) { return Bytes(&v, 4); }
  bool Double(double& v) { return Bytes(&v, 8); }
  bool Texto(DString& texto) {
    uint16_t n = 0;
    // The length is unsigned, so it cannot be negative and tops out at 65535.
    if (!Bytes(&n, 2)) return false;
    // The extra 1 is the zero byte stored after the text: "WGS 84" takes 2 + 6 + 1 = 9 bytes in
    // the file.
    if (Quedan() < static_cast<int64_t>(n) + 1) return false;
    char* p = texto.pchar(n);
    if (!f_.LeeBytes(p, n + 1)) return false;
    // The end is set here whatever byte the file held in that place, so a damaged terminator
    // cannot let the text run on.
    p[n] = 0;
    return true;
  }

 private:
  int64_t Quedan() { return tam_ - f_.PosActual64(); }
  bool Bytes(void* p, int n) { return Quedan() >= n && f_.LeeBytes(p, n); }

  TFicheroZKV& f_;
  int64_t tam_;
};

// The order of the reads is the file layout, and the first failure stops the chain with the datum
// partly filled; the caller then drops it. With empty texts a version 1 record takes 50 bytes, and
// version 2 adds 3 for the second name.
bool Lee_Registro(Lector& l, int32_t version, TDatum& d) {
  if (!l.Texto(d.nombre) || !l.Int32(d.codigo)) return false;
  if (!l.Double(d.inv_f) || !l.Double(d.a) || !l.Double(d.dx) || !l.Double(d.dy) || !l.Double(d.dz)) return false;
  if (!l.Texto(d.alias_texto)) return false;
  return version < 2 || l.Texto(d.nombre2);
}

// Byte-for-byte comparison with one of the fixed names.
bool Igual(DString const& a, char const* b) { return std::strcmp(a.c_str(), b) == 0; }

// ---- The geoid grid ----

// Geoid heights above WGS 84 in whole metres: rows from 80 N to 80 S every 10 degrees, columns from 0
// to 180 degrees every 10 degrees, east and west; column 0 and column 18 agree between the tables.
// The cell at 20 S 70 E carries -20 (EGM96: -20.6); the +20 once found there was a sign slip.
constexpr int kFilas = 17;
constexpr int kColumnas = 19;

// Row r stands for latitude 80 - 10r and column c for longitude 10c, so the equator is row 8.
int32_t const kGeoideEste[kFilas][kColumnas] = {
    {33, 34, 28, 23, 17, 13, 9, 4, 4, 1, -2, -2, 0, 2, 3, 2, 1, 1, 3},                        // 80
    {51, 43, 29, 20, 12, 5, -2, -10, -14, -12, -10, -14, -12, -6, -2, 3, 6, 4, 2},             // 70
    {47, 41, 21, 18, 14, 7, -3, -22, -29, -32, -32, -26, -15, -2, 13, 17, 19, 6, 2},           // 60
    {47, 48, 42, 28, 12, -10, -19, -33, -43, -42, -43, -29, -2, 17, 23, 22, 6, 2, -8},         // 50
    {52, 48, 35, 40, 33, -9, -28, -39, -48, -59, -50, -28, 3, 23, 37, 18, -1, -11, -12},       // 40
    {36, 28, 29, 17, 12, -20, -15, -40, -33, -34, -34, -28, 7, 29, 43, 20, 4, -6, -7},         // 30
    {31, 26, 15, 6, 1, -29, -44, -61, -67, -59, -36, -11, 21, 39, 49, 39, 22, 10, 5},          // 20
    {22, 23, 2, -3, -7, -36, -59, -90, -95, -63, -24, 12, 53, 60, 58, 46, 36, 26, 13},         // 10
    {18, 12, -13, -9, -28, -49, -62, -89, -102, -63, -9, 33, 58, 73, 74, 63, 50, 32, 22},      // 0
    {12, 13, -2, -14, -25, -32, -38, -60, -75, -63, -26, 0, 35, 52, 68, 76, 64, 52, 36},       // -10
    {17, 23, 21, 8, 0, -10, -11, -20, -40, -47, -45, -25, 5, 23, 45, 58, 57, 63, 51},          // -20
    {22, 27, 34, 29, 14, 15, 15, 7, -9, -25, -37, -39, -23, -14, 15, 33, 34, 45, 46},          // -30
    {18, 26, 31, 33, 39, 41, 30, 24, 13, -2, -20, -32, -33, -27, -14, -2, 5, 20, 21},          // -40
    {25, 26, 34, 39, 45, 45, 38, 39, 28, 13, -1, -15, -22, -22, -18, -15, -14, -10, -15},      // -50
    {16, 19, 25, 30, 35, 35, 33, 30, 27, 10, -2, -14, -23, -30, -33, -29, -35, -43, -45},      // -60
    {16, 16, 17, 21, 20, 26, 26, 22, 16, 10, -1, -16, -29, -36, -46, -55, -54, -59, -61},      // -70
    {-4, -1, 1, 4, 4, 6, 5, 4, 2, -6, -15, -24, -33, -40, -48, -50, -53, -52, -53},            // -80
};

// Columns count westward from Greenwich: column 3 is 30 W. Column 0 must stay equal to the eastern
// table's, or the height would jump at the zero meridian.
int32_t const kGeoideOeste[kFilas][kColumnas] = {
    {33, 34, 33, 34, 31, 27, 19, 11, 9, 5, 1, 3, -1, -3, -3, -3, -2, 1, 3},                    // 80
    {51, 58, 61, 50, 47, 37, 24, 3, -19, -25, -27, -24, -14, -7, -3, -1, 1, 2, 2},             // 70
    {47, 57, 60, 65, 49, 29, 6, -21, -42, -46, -39, -30, -14, 1, 13, 10, 17, 9, 2},            // 60
    {47, 59, 62, 63, 45, 24, -12, -26, -40, -35, -22, -18, -16, -19, -11, 1, 8, 8, -8},        // 50
    {52, 51, 52, 59, 33, 2, -26, -35, -33, -34, -26, -16, -21, -34, -31, -20, -13, -10, -12},  // 40
    {36, 44, 34, 31, 17, -17, -40, -51, -32, -26, -22, -29, -42, -40, -28, -15, -8, -5, -7},   // 30
    {31, 31, 25, 17, -9, -32, -48, -45, -20, -10, -9, -34, -47, -39, -23, -7, 7, 10, 5},       // 20
    {22, 33, 17, 3, -16, -42, -41, -11, 1, 3, -10, -29, -38, -28, -11, 2, 11, 12, 13},         // 10
    {18, 20, 12, 3, -18, -27, -15, 10, 14, -3, -14, -20, -23, -12, 1, 13, 17, 16, 22},         // 0
    {12, 14, 4, -9, -13, -18, 4, 32, 1, -9, -11, -8, -10, -8, -1, 6, 11, 22, 36},              // -10
    {17, 13, 0, -5, -6, -5, 20, 35, 9, -1, -3, -2, -5, -11, -9, 0, 10, 27, 51},                // -20
    {22, 15, 12, 4, -8, 4, 16, 32, 9, 1, -4, -7, -10, -13, -8, -2, 5, 22, 46},                 // -30
    {18, 24, 21, 6, -6, -2, 15, 23, 8, -1, -7, -10, -12, -12, -12, -7, 1, 6, 21},              // -40
    {25, 27, 20, 10, 3, 3, 13, 14, 6, -2, -8, -10, -10, -15, -17, -16, -18, -18, -15},         // -50
    {16, 17, 22, 24, 21, 20, 20, 10, -2, -10, -16, -22, -23, -26, -30, -32, -37, -43, -45},    // -60
    {16, 12, 6, 2, 4, 5, 4, 1, -6, -16, -25, -31, -38, -44, -49, -55, -61, -60, -61},          // -70
    {-4, -8, -12, -16, -19, -21, -23, -24, -26, -26, -29, -38, -38, -42, -48, -52, -55, -54, -53},  // -80
};

// Just inside the grid's last row and column, so that a cell and its neighbour always exist.
constexpr double kLatitudMaximaGeoide = 79.9999;
constexpr double kLongitudMaximaGeoide = 179.9999;

}  // namespace

// ---- TDatum ----

TDatum::TDatum()
    : alias(4, 4), codigo(-1), inv_f(0), a(0), dx(0), dy(0), dz(0), f(0), b(0), e2(0), e(0), ep2(0), e1(0),
      c_polar(0), m0(0), m2(0), m4(0), m6(0), p2(0), p4(0), p6(0), p8(0) {}

// Works in locals until the last check has passed, so a refusal leaves the derived members
// untouched. For 1/f = 2 the flattening is 0.5, e2 is 0.75, b is a / 2, ep2 is 3, e1 is 1/3 and
// c_polar is 2a.
bool TDatum::Deriva() {
  // Infinities and NaN have to go first, because a NaN would slip through the range comparisons
  // below, which are all false for it.
  if (!std::isfinite(inv_f) || !std::isfinite(a) || !std::isfinite(dx) || !std::isfinite(dy) ||
      !std::isfinite(dz)) {
    return false;
  }
  // 1/f at or below 1 would give f >= 1: an ellipsoid with no semi-minor axis.
  if (a <= 0 || inv_f < 0 || (inv_f > 0 && inv_f <= 1)) return false;
  // Zero stands for a sphere and must not reach the division; every derived eccentricity and
  // series term then comes out as 0, and m0 as 1.
  double const fl = inv_f == 0 ? 0.0 : 1.0 / inv_f;
  double const ex2 = 2 * fl - fl * fl;
  // Mathematically this is 1 - f, the ratio b / a. A 1/f barely above 1 can round it to 0, which
  // the next test refuses.
  double const raiz = std::sqrt(1 - ex2);
  // Axes so large or so flat that a^2 / b leaves the doubles give no usable ellipsoid either.
  if (!(raiz > 0) || !std::isfinite(a * a / (a * raiz))) return false;
  f = fl;
  e2 = ex2;
  e = std::sqrt(ex2);
  b = a * raiz;
  ep2 = ex2 / (1 - ex2);
  e1 = (1 - raiz) / (1 + raiz);
  c_polar = a * a / b;
  // The series coefficients depend on the shape alone; the semi-major axis is multiplied in where
  // they are used.
  double const e4 = e2 * e2;
  double const e6 = e4 * e2;
  m0 = 1 - e2 / 4 - 3 * e4 / 64 - 5 * e6 / 256;
  m2 = 3 * e2 / 8 + 3 * e4 / 32 + 45 * e6 / 1024;
  m4 = 15 * e4 / 256 + 45 * e6 / 1024;
  m6 = 35 * e6 / 3072;
  double const e1_2 = e1 * e1;
  double const e1_3 = e1_2 * e1;
  double const e1_4 = e1_3 * e1;
  p2 = 3 * e1 / 2 - 27 * e1_3 / 32;
  p4 = 21 * e1_2 / 16 - 55 * e1_4 / 32;
  p6 = 151 * e1_3 / 96;
  p8 = 1097 * e1_4 / 512;
  return true;
}

void TDatum::Separa_Alias() { alias_texto.Separa_En_Palabras(";", alias, -1, false); }

// ---- TListaDatums ----

TListaDatums::TListaDatums()
    : nombre_principal("datumsb.dat"), nombre_usuario("datumsbp.dat"), datums_(120, 100, true) {}

// Appends without clearing, so it can be called for one file after another. After a failure the
// entries already inserted stay in the list.
bool TListaDatums::Load_File(TStringNomFitx const& nombre, DString& error) {
  TFicheroZKV fichero;
  DString motivo;
  if (!fichero.Abre(nombre, FZKV_READ | FZKV_BINARY, &motivo)) {
    error = "Error opening ";
    error += nombre.nom_fitx_ext();
    return false;
  }
  Lector lector(fichero);
  int32_t version = 0;
  if (!lector.Int32(version) || version > kVersionMaxima) {
    error = "Version error in datumsb.dat";
    return false;
  }
  int32_t n = 0;
  if (!lector.Int32(n) || n < 0 || n > kMaxRegistros) {
    error = "n error in datumsb.dat";
    return false;
  }
  for (int32_t i = 0; i < n; ++i) {
    // The record is owned here until it is complete, so both early returns below free it.
    auto d = std::make_unique<TDatum>();
    if (!Lee_Registro(lector, version, *d)) {
      error = kPrefijoLectura;
      error << "(" << nombre.nom_fitx_ext() << ", record " << static_cast<int>(i + 1) << " is truncated)";
      return false;
    }
    if (!d->Deriva()) {
      error = "inv_v error in datumsb.dat";
      return false;
    }
    d->Separa_Alias();
    // Ownership passes to the list only once the record has been read, derived and split.
    datums_.Insert(d.release());
  }
  return true;
}

// The result tells whether the main file loaded. The error text is not cleared on success and may
// be filled along with a true result when the user's file fails, so test the result first.
bool TListaDatums::Load(DString& error) {
  datums_.Clear(true);
  num_principal_ = 0;
  // A copy receives the program folder, which leaves the public member as the plain name for the
  // next Load.
  TStringNomFitx principal(nombre_principal);
  principal.Set_Path_Exe();
  DString motivo;
  if (!Load_File(principal, motivo)) {
    // A truncated record already starts with the prefix; other reasons, such as a version error,
    // get it added in the branch below.
    if (motivo.strncmp(kPrefijoLectura, static_cast<int>(sizeof(kPrefijoLectura) - 1)) == 0) {
      error = motivo;
    } else {
      error = kPrefijoLectura;
      error += motivo;
    }
    return false;
  }
  // Must be taken before the user's file is appended: indices below this number are main entries,
  // those from it on are the user's.
  num_principal_ = datums_.Count();
  TStringNomFitx usuario(nombre_usuario);
  usuario.Set_Path_Exe();
  if (usuario.Verifica_Existencia_Archivo()) {
    DString motivo_usuario;
    if (!Load_File(usuario, motivo_usuario)) error = motivo_usuario;
  }
  return true;
}

int TListaDatums::Current_Index() const {
  if (datums_.Count() == 0) return -1;
  // The setting is read on each call, so a change takes effect without reloading. With 120 entries
  // a setting of 300 gives entry 0.
  int const v = *Coord_Settings().datum;
  return v >= 0 && v < datums_.Count() ? v : 0;
}

int TListaDatums::Resolve(int indice) const {
  // Any negative index means the current datum, not just -1. The result is still -1 when the list
  // is empty.
  if (indice < 0) return Current_Index();
  return indice < datums_.Count() ? indice : -1;
}

TDatum const* TListaDatums::Find_Index(int indice) const {
  int const r = Resolve(indice);
  return r < 0 ? nullptr : &datums_[r];
}

TDatum& TListaDatums::Datum(int indice) {
  int const r = Resolve(indice);
  // Reports the index as the caller gave it, since the resolved value is just -1 here.
  if (r < 0) datums_.Index_Error(7, indice);
  return datums_[r];
}

void TListaDatums::Datum_Name(DString& texto, int indice) const {
  TDatum const* d = Find_Index(indice);
  if (d == nullptr) {
    texto.Empty();
  } else {
    texto = d->nombre;
  }
}

void TListaDatums::Display_Datum_Name(DString& texto) const {
  int const v = *Coord_Settings().datum_display;
  // A negative setting has to be caught here, because Datum_Name would take it as the current
  // datum and return that name.
  if (v < 0) {
    texto.Empty();
  } else {
    Datum_Name(texto, v);
  }
}

int TListaDatums::Find_Datum(char const* nombre) const {
  if (nombre == nullptr || nombre[0] == 0) return -1;
  DString clave(nombre);
  clave.Saca_Espacios_AntesDespues();
  clave.Sustituye('_', ' ');
  // These fixed names are compared with case, after blanks and underscores are settled: "WGS84" is
  // mapped, while "wgs84" must be found among an entry's own names.
  if (Igual(clave, "Europeo 1979")) {
    clave = "European 1979";
  } else if (Igual(clave, "WGS84") || Igual(clave, "WGS-84") || Igual(clave, "World Geodetic System 1984")) {
    clave = "WGS 84";
  }
  // Tested before the search, so a catalogue entry with such a name cannot be reached by it.
  if (clave.strncmp("Auto Shift", 10) == 0) return Current_Index();
  // Catches a name made of blanks alone, which the test at the top lets through.
  if (clave.IsEmpty()) return -1;
  // The lowest index wins among duplicates, so a main entry hides a user's entry of the same name.
  for (int32_t i = 0; i < datums_.Count(); ++i) {
    TDatum const& d = datums_[i];
    if (d.nombre.Strcmpi(clave) == 0) return i;
    for (int32_t k = 0; k < d.alias.Count(); ++k) {
      if (d.alias[k].Strcmpi(clave) == 0) return i;
    }
  }
  // Second names get their own pass after the whole list, so they never take precedence over
  // another entry's name or alias.
  for (int32_t i = 0; i < datums_.Count(); ++i) {
    DString const& n2 = datums_[i].nombre2;
    if (!n2.IsEmpty() && n2.Strcmpi(clave) == 0) return i;
  }
  return -1;
}

// With an empty catalogue the name is empty and the line is still written, as "G  " and CR LF.
void TListaDatums::Write_Datum_Line(TFicheroZKV& fichero) const {
  DString linea("G  ");
  DString nombre;
  Current_Datum_Name(nombre);
  linea << nombre << "\r\n";
  fichero.GuardaBytes(linea.c_str(), linea.strlen());
}

TListaDatums& Datums_Engine() {
  // Built on the first call and shared from then on; it starts empty until Load fills it.
  static TListaDatums lista;
  return lista;
}

// ---- Datum shift ----

bool Transforma_Grados_Datum(TPuntoGrados& punto, int origen, int destino, DString& error) {
  TListaDatums const& lista = Datums_Engine();
  int const o = lista.Resolve(origen);
  int const d = lista.Resolve(destino);
  if (o < 0 || d < 0) {
    error = "Datum index out of the datum list: ";
    error << (o < 0 ? origen : destino);
    return false;
  }
  // Comes before the finite check, so equal datums succeed without looking at the position.
  // Comparing resolved indices makes -1 equal to the current datum's own number.
  if (o == d) return true;
  if (!std::isfinite(punto.lat) || !std::isfinite(punto.lon)) {
    error = "Datum shift of a position that is not a number";
    return false;
  }
  // The longitude step divides by the cosine of the latitude, which vanishes at the pole. The
  // point is left unshifted and the call still counts as a success.
  if (std::fabs(punto.lat) > kLatitudMaximaShift) return true;
  TDatum const& s = *lista.Find_Index(o);
  TDatum const& t = *lista.Find_Index(d);
  // Both translations lead to the same reference, so their difference, source less target, leads
  // directly from one to the other.
  double const dX = s.dx - t.dx;
  double const dY = s.dy - t.dy;
  double const dZ = s.dz - t.dz;
  // The ellipsoid differences run the other way, target less source; the formula below relies on
  // these opposite signs.
  double const da = t.a - s.a;
  double const df = t.f - s.f;
  double const phi = punto.lat * kGradARad;
  double const lam = punto.lon * kGradARad;
  double const sp = std::sin(phi);
  double const cp = std::cos(phi);
  double const sl = std::sin(lam);
  double const cl = std::cos(lam);
  double const w = 1 - s.e2 * sp * sp;
  // n is the radius of curvature in the prime vertical and m the one in the meridian. At the
  // equator w is 1, so they are a and a(1 - e2).
  double const n = s.a / std::sqrt(w);
  double const m = s.a * (1 - s.e2) / (w * std::sqrt(w));
  double const dphi = (-dX * sp * cl - dY * sp * sl + dZ * cp + (m / (1 - s.f) + n * (1 - s.f)) * sp * cp * df +
                       (n * s.e2 * sp * cp / s.a) * da) /
                      m;
  // With dX = 100 m at the equator and 90 E this is -100 / 6378137 radians on WGS 84 axes, about
  // 0.0009 degree to the west.
  double const dlam = (-dX * sl + dY * cl) / (n * cp);
  punto.lat = (phi + dphi) * kRadAGrad;
  punto.lon = (lam + dlam) * kRadAGrad;
  return true;
}

// ---- Geoid separation ----

double Geoid_Separation(TPuntoCoord const& punto) {
  double lon = 0;
  double lat = 0;
  punto.Get_Position(lon, lat);
  // At exactly 180 or 80 degrees the cell's far neighbour would lie outside the grid.
  if (lon >= 180) lon = kLongitudMaximaGeoide;
  if (lon <= -180) lon = -kLongitudMaximaGeoide;
  if (lat >= 80) lat = kLatitudMaximaGeoide;
  if (lat <= -80) lat = -kLatitudMaximaGeoide;
  // Longitude 0 goes to the western table, which gives the same heights because column 0 agrees in
  // both.
  int32_t const(*h)[kColumnas] = lon > 0 ? kGeoideEste : kGeoideOeste;
  double const ax = std::fabs(lon) / 10;
  int const i = static_cast<int>(ax);
  double const fx = ax - i;
  double const ay = lat / 10;
  // Floor, not truncation, keeps fy between 0 and 1 in the south: for 5 S, ay is -0.5, j is -1 and
  // fy is 0.5, between the rows of the equator and 10 S.
  int const j = static_cast<int>(std::floor(ay));
  double const fy = ay - j;
  // Row r is the southern edge of the cell and r - 1 the northern one, which fy weights. At 45 N 5
  // E, r is 4: the 50 N row gives 47.5, the 40 N row 50, and the result is 48.75 m.
  int const r = 8 - j;
  return (h[r - 1][i] * (1 - fx) + h[r - 1][i + 1] * fx) * fy + (h[r][i] * (1 - fx) + h[r][i + 1] * fx) * (1 - fy);
}
