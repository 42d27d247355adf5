/*
 * Translates between the byte records of Garmin devices and the engine's waypoints, routes,
 * tracks, clock times and fixes. Readers check the length of a record's fixed part and then pick
 * fields at fixed offsets; writers size and clear the buffer, then fill it through the same kind
 * of little-endian helpers. Both directions share the conversions for positions, times, altitudes,
 * texts and colours, which also map each side's "no value" to the other's. TProtCaps holds the
 * record types and protocol numbers of a device, built from its tags or copied from the list of
 * known products. Unknown types and short records end in a retryable TErrorPr.
 */
#include "engine/gps/registros_garmin.h"

#include <cmath>
#include <cstring>

#include "engine/base/idioma_def_gps.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/elements/baliza.h"
#include "engine/facade/datos_gps_actual.h"
#include "engine/gps/error_pr.h"
#include "engine/tracks/punt_vol.h"
#include "engine/tracks/simbolos_garmin.h"
#include "engine/tracks/vol_gps.h"

namespace {

// A semicircle count spreads 180 degrees over 2^31 steps, so 45 degrees is 536870912.
constexpr double kGradosPorSemicirculo = 180.0 / 2147483648.0;
constexpr double kSemicirculosPorGrado = 2147483648.0 / 180.0;
constexpr double kGradosPorRadian = 57.29577951308232;
constexpr double kPi = 3.14159265358979323846;
// Floats beyond this are the records' "no value" (1.0e25) or garbage.
constexpr float kLimiteFloat = 1.0e10f;
constexpr float kMaxProfundidad = 20000.0f;
// Symbol ids from here up are the device's own; they read as the plain waypoint.
constexpr int32_t kMaxSimbolo = 20000;
constexpr int32_t kSimboloWaypoint = 18;
// D700 positions nearer than this (radians) to (0, 0) come from a device without a fix.
constexpr double kPosicionCero = 1e-5;
// Written to both coordinates of a point without a position. Read back, it is a latitude of almost
// 180 degrees, which fails the 90 degree check in Garmin_Position_From_Degrees, so it comes back
// as no position.
constexpr int32_t kSemicirculoInvalido = 0x7FFFFFFF;

[[noreturn]] void Error_Tipo(char const* texto) { TErrorPr::Throw_New(true, texto, ""); }
[[noreturn]] void Error_Tipo(char const* texto, int32_t tipo) {
  DString m(texto);
  m << tipo;
  TErrorPr::Throw_New(true, m.c_str(), "");
}

// Has to run before the fixed-offset accessors below, which index the vector without a bounds
// check of their own. Longer records pass, since only a minimum is asked for.
void Exige(std::vector<uint8_t> const& d, size_t minimo, int32_t tipo) {
  if (d.size() < minimo) Error_Tipo("Garmin record too short D", tipo);
}

// Builds the value from single bytes, so neither the host's byte order nor an odd offset matters:
// bytes 0x34 0x12 give 0x1234.
uint16_t U16(std::vector<uint8_t> const& d, size_t o) {
  return static_cast<uint16_t>(d[o] | (d[o + 1] << 8));
}
int16_t I16(std::vector<uint8_t> const& d, size_t o) { return static_cast<int16_t>(U16(d, o)); }
uint32_t U32(std::vector<uint8_t> const& d, size_t o) {
  return static_cast<uint32_t>(d[o]) | static_cast<uint32_t>(d[o + 1]) << 8 |
         static_cast<uint32_t>(d[o + 2]) << 16 | static_cast<uint32_t>(d[o + 3]) << 24;
}
int32_t I32(std::vector<uint8_t> const& d, size_t o) { return static_cast<int32_t>(U32(d, o)); }
// The bits are copied with memcpy because reading the integer through a float pointer would break
// the aliasing rules.
float F32(std::vector<uint8_t> const& d, size_t o) {
  uint32_t u = U32(d, o);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
double F64(std::vector<uint8_t> const& d, size_t o) {
  uint64_t u = static_cast<uint64_t>(U32(d, o)) | static_cast<uint64_t>(U32(d, o + 4)) << 32;
  double f;
  std::memcpy(&f, &u, 8);
  return f;
}

void P16(std::vector<uint8_t>& d, size_t o, uint32_t v) {
  d[o] = static_cast<uint8_t>(v);
  d[o + 1] = static_cast<uint8_t>(v >> 8);
}
void P32(std::vector<uint8_t>& d, size_t o, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[o + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
void PF32(std::vector<uint8_t>& d, size_t o, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  P32(d, o, u);
}
// The result of the conversion is dropped: an out-of-range position raises no error and leaves a
// default point that keeps its former altitude.
void Lee_Posicion(std::vector<uint8_t> const& d, size_t o, TPuntoCoord& p) {
  float const alt = p.altitud;
  Garmin_Position_From_Semicircles(I32(d, o), I32(d, o + 4), p);
  p.altitud = alt;
}
void Pon_Posicion(std::vector<uint8_t>& d, size_t o, TPuntoCoord const& p) {
  int32_t lat = 0;
  int32_t lon = 0;
  Garmin_Position_To_Semicircles(p, lat, lon);
  P32(d, o, static_cast<uint32_t>(lat));
  P32(d, o + 4, static_cast<uint32_t>(lon));
}

// The record's float altitude of an engine altitude: none is the record's "no value".
float Altitud_Registro(float altitud) {
  return altitud <= TPuntoCoord::kSinAltitud ? kGarminSinValor : altitud;
}
// The negated comparison also catches NaN, which must not reach the cast. Values above 32767 are
// clamped, the rest lose their fraction: 12.9 becomes 12 and -12.9 becomes -12.
int16_t Altitud_Entera(float altitud) {
  if (!(altitud > -32768.0f)) return static_cast<int16_t>(TPuntoCoord::kSinAltitud);
  if (altitud > 32767.0f) return 32767;
  return static_cast<int16_t>(altitud);
}

// Ids over 20000 become symbol 18. The bitmap pointer and the not-found flag belong to the
// previous symbol name, so both are reset along with it. Callers pass unsigned bytes or 16-bit
// values, so the id is not negative.
void Pon_Simbolo(TBaliza& b, int32_t id) {
  if (id > kMaxSimbolo) id = kSimboloWaypoint;
  b.simbolo = Garmin_Symbol_Name(id);
  b.bitmap_simbolo = nullptr;
  b.pantalla &= ~TBaliza::kSimboloNoEncontrado;
}

// The first of two zero-terminated texts, and the second; both end at the packet's end.
void Lee_Textos(std::vector<uint8_t> const& d, int32_t desde, TBaliza& b) {
  DString nombre;
  // The room given is the whole packet size, so a zero byte or the packet's end stops the text. If
  // the name has no terminator, the next index is the packet's end and the description comes out
  // empty.
  int32_t sig = Garmin_Read_Text(d, desde, static_cast<int32_t>(d.size()), nombre);
  b.nom = nombre.c_str();
  Garmin_Read_Text(d, sig, static_cast<int32_t>(d.size()), b.descripcion);
}

// Gives the variable-length texts the same cut that Garmin_Fixed_Text makes: "A.B.C" becomes "A",
// and a leading dot leaves nothing.
DString Hasta_Punto(DString const& texto) {
  int const punto = texto.strchr('.');
  return punto >= 0 ? texto.SubString(0, punto) : texto;
}

DString Nombre_Sin_Ruta(TElementoGPS const& e) { return TStringNomFitx(e.nom).nom_fitx_sinext(); }

// Writes up to maximo characters plus the zero, so the caller must leave maximo + 1 bytes from the
// offset, or the text's length + 1 when that is less.
void Pon_Texto_Terminado(std::vector<uint8_t>& d, size_t o, DString const& t, int32_t maximo) {
  int32_t n = t.strlen();
  if (n > maximo) n = maximo;
  for (int32_t i = 0; i < n; ++i) d[o + static_cast<size_t>(i)] = static_cast<uint8_t>(t[i]);
  d[o + static_cast<size_t>(n)] = 0;
}

// Both signs count: a cleared flag or a value at or below kSinAltitud is enough to treat the point
// as having no altitude.
bool Sin_Altitud(TPuntVol const& p) {
  return (p.flags & TPuntVol::kAltitudValida) == 0 || p.posicion.altitud <= TPuntoCoord::kSinAltitud;
}

}  // namespace

// ---- Conversions ----

double Garmin_Semicircles_To_Degrees(int32_t s) { return s * kGradosPorSemicirculo; }

// Clamps before the cast, since converting a double outside the int32_t range is undefined. 180
// degrees would be 2147483648, one too many, and becomes INT32_MAX; NaN fails the first comparison
// and becomes INT32_MIN. Other values are cut towards zero.
int32_t Garmin_Degrees_To_Semicircles(double grados) {
  double const s = grados * kSemicirculosPorGrado;
  if (!(s > -2147483648.0)) return INT32_MIN;
  if (!(s < 2147483647.0)) return INT32_MAX;
  return static_cast<int32_t>(s);
}

double Garmin_Time_To_Unix(uint32_t s) { return s == kGarminSinTiempo ? 0.0 : s + kGarminEpoch; }

// NaN, times before the epoch and times too large for 32 bits all become the record's "no time".
// The 0.0 that Garmin_Time_To_Unix returns for a missing time lies before the epoch, so a missing
// time survives a round trip.
uint32_t Unix_To_Garmin_Time(double s) {
  if (!(s >= kGarminEpoch) || s - kGarminEpoch >= 4294967295.0) return kGarminSinTiempo;
  return static_cast<uint32_t>(s - kGarminEpoch);
}

// NaN fails both comparisons, so it yields kSinAltitud just as infinities and 1.0e25 do.
float Garmin_Altitude(float a) { return a > -kLimiteFloat && a < kLimiteFloat ? a : TPuntoCoord::kSinAltitud; }

// Depth lowers the altitude: 100 with a depth of 12 gives 88, and an unknown altitude with that
// depth gives -12. A depth that is zero, negative, NaN or 20000 and more is ignored.
float Garmin_Altitude_Depth(float a, float profundidad) {
  float alt = Garmin_Altitude(a);
  if (profundidad > 0.0f && profundidad < kMaxProfundidad) {
    alt = alt == TPuntoCoord::kSinAltitud ? -profundidad : alt - profundidad;
  }
  return alt;
}

// The point is reset first, so on failure it holds a default position and nothing of its old one;
// only the altitude is carried over. Callers may therefore set the altitude before the position,
// as Garmin_Read_Pvt does. The negated comparisons turn NaN away as well.
bool Garmin_Position_From_Degrees(double lat, double lon, TPuntoCoord& p) {
  float const alt = p.altitud;
  p = TPuntoCoord();
  p.altitud = alt;
  if (!(std::fabs(lat) <= 90.0) || !(std::fabs(lon) <= 180.0)) return false;
  p.Set_Position(TPuntoGrados(lon, lat));
  p.Change_Datum(0, -1);
  return p.Rellenado();
}

bool Garmin_Position_From_Semicircles(int32_t lat, int32_t lon, TPuntoCoord& p) {
  return Garmin_Position_From_Degrees(Garmin_Semicircles_To_Degrees(lat), Garmin_Semicircles_To_Degrees(lon), p);
}

void Garmin_Position_To_Semicircles(TPuntoCoord const& punto, int32_t& lat, int32_t& lon) {
  if (!punto.Rellenado()) {
    lat = lon = kSemicirculoInvalido;
    return;
  }
  TPuntoCoord p = punto;
  // Undoes the Change_Datum(0, -1) of the reading side. It works on a copy, so the caller's point
  // keeps its datum.
  p.Change_Datum(-1, 0);
  TPuntoGrados g;
  p.Get_Grados(g);
  lat = Garmin_Degrees_To_Semicircles(g.lat);
  lon = Garmin_Degrees_To_Semicircles(g.lon);
}

// Fills exactly room bytes, padded with blanks and without a terminating zero. The text stops at
// its first dot: "PEAK.1" in 6 bytes becomes "PEAK" and two blanks. A null text gives blanks
// alone.
void Garmin_Fixed_Text(uint8_t* campo, int32_t room, char const* texto) {
  int32_t i = 0;
  for (; i < room && texto != nullptr && texto[i] != 0 && texto[i] != '.'; ++i) {
    campo[i] = static_cast<uint8_t>(texto[i]);
  }
  for (; i < room; ++i) campo[i] = ' ';
}

// Returns where the next field starts. For the bytes "AB", 0, "CD" read from 0 the loop stops at
// index 2 and the result is 3, past the zero; when the room or the packet runs out first there is
// no zero to skip, and the stopping index itself is returned. Trimming the text does not change
// that index.
int32_t Garmin_Read_Text(std::vector<uint8_t> const& d, int32_t desde, int32_t room, DString& texto) {
  texto.Empty();
  int32_t const n = static_cast<int32_t>(d.size());
  int32_t i = desde;
  for (; i < n && i - desde < room && d[static_cast<size_t>(i)] != 0; ++i) {
    texto += static_cast<char>(d[static_cast<size_t>(i)]);
  }
  texto.Saca_Espacios_AntesDespues();
  return i < n && i - desde < room ? i + 1 : i;
}

TColorIG Garmin_Colour(int32_t i) {
  switch (i) {
    case 1: return TColoresIG::F_DarkRed();
    case 2: return TColoresIG::F_DarkGreen();
    case 3: return TColoresIG::F_DarkYellow();
    case 4: return TColoresIG::F_DarkBlue();
    case 5:
    case 6: return TColoresIG::F_DarkCyan();
    case 7: return TColoresIG::F_LtGray();
    case 8: return TColoresIG::F_Gray();
    case 9: return TColoresIG::F_LtRed();
    case 10: return TColoresIG::F_LtGreen();
    case 11: return TColoresIG::F_Yellow();
    case 12: return TColoresIG::F_LtBlue();
    case 13: return TColoresIG::F_Magenta();
    case 14: return TColoresIG::F_LtCyan();
    case 15: return TColoresIG::F_White();
    default: return TColoresIG::F_Black();
  }
}

// The first match wins, so dark cyan, which two indices share, is written as 5. A colour outside
// the table gives 255, which Garmin_Read_Track_Header answers with the next default colour.
int32_t Garmin_Colour_Index(TColorIG color) {
  for (int32_t i = 0; i <= 15; ++i) {
    if (Garmin_Colour(i) == color) return i;
  }
  return 255;
}

// ---- Device capabilities ----

void TProtCaps::Reset() {
  // Type and protocol fields at -1 have no default. Pvt_Type in particular must be -1 before the
  // tags are applied, because Set_Tag stores a D80x number only while it is.
  Product_Id = -1;
  Waypoint_Type = 100;
  Route_Header_Type = 201;
  Route_Link_Type = -1;
  Track_Point_Type = 300;
  Track_Header_Type = -1;
  Almanac_Type = -1;
  Date_Time_Type = 600;
  Position_Type = 0;
  Pvt_Type = -1;
  Link_Protocol = 1;
  Command_Protocol = 0;
  Waypoint_Transfer = 0;
  Route_Transfer = 200;
  Track_Transfer = -1;
  Almanac_Transfer = -1;
  Date_Time_Transfer = 0;
  Position_Transfer = 0;
  Pvt_Protocol = -1;
  Lap_Protocol = 0;
  Laps = 0;
  Courses = 0;
}

// Sorts a tag by its letter and leading digits: A301 divides to 3 and sets Track_Transfer, while
// D110 divides to 11, matches no case and is taken as a waypoint type because it lies between 100
// and 199. Numbers without a case, such as A400, are ignored, and a later tag normally replaces an
// earlier one.
void TProtCaps::Set_Tag(char tag, int32_t n) {
  switch (tag) {
    case 'L':
      Link_Protocol = n;
      return;
    case 'A':
      switch (n / 100) {
        case 0: Command_Protocol = n; break;
        case 1: Waypoint_Transfer = n; break;
        case 2: Route_Transfer = n; break;
        case 3: Track_Transfer = n; break;
        case 5: Almanac_Transfer = n; break;
        case 6: Date_Time_Transfer = n; break;
        case 7: Position_Transfer = n; break;
        case 8: Pvt_Protocol = n; break;
        case 9: Lap_Protocol = n; break;
        default: break;
      }
      // These two need the whole number: 906 has also set Lap_Protocol above, while 1006 divides
      // to 10 and matches no case there.
      if (n == 906) Laps = 1;
      if (n == 1006) Courses = 1;
      return;
    case 'D':
      switch (n / 10) {
        case 20: Route_Header_Type = n; break;
        case 21: Route_Link_Type = n; break;
        case 30: Track_Point_Type = n; break;
        case 31: Track_Header_Type = n; break;
        case 50: Almanac_Type = n; break;
        case 60: Date_Time_Type = n; break;
        case 70: Position_Type = n; break;
        case 80:
          // The first D80x tag is kept and later ones are ignored, unlike the other types.
          if (Pvt_Type == -1) Pvt_Type = n;
          break;
        default:
          if (n >= 100 && n <= 199) Waypoint_Type = n;
          break;
      }
      return;
    default:
      return;
  }
}

// With no match the caller gets the defaults of Reset under the requested id, not an error. If an
// id is listed twice, the first entry is used.
void TProtCaps::Find(VectorP<TProtCaps> const& lista, int32_t product_id, TProtCaps& caps) {
  caps.Reset();
  caps.Product_Id = product_id;
  for (int32_t i = 0; i < lista.Count(); ++i) {
    if (lista[i].Product_Id == product_id) {
      caps = lista[i];
      return;
    }
  }
}

namespace {

// Lives until the library is unloaded, with the other engine tables.
VectorP<TProtCaps>*& Productos_Conocidos() {
  // The function returns a reference to this pointer, not a copy, so that
  // Release_Garmin_Known_Products can null it.
  static auto* lista = new VectorP<TProtCaps>(0, 50, true);
  return lista;
}

}  // namespace

VectorP<TProtCaps>& Garmin_Known_Products() { return *Productos_Conocidos(); }

// Garmin_Known_Products must not be called after this: the static pointer is initialised once, so
// it stays null and the list is not built again. A repeated release does nothing, as deleting null
// is allowed.
void Release_Garmin_Known_Products() {
  delete Productos_Conocidos();
  Productos_Conocidos() = nullptr;
}

// ---- Records ----

int32_t Garmin_Record_Size(int32_t tipo) {
  switch (tipo) {
    case 100: return 58;
    case 103: return 60;
    case 104:
    case 107: return 65;
    // Types 108 to 110 are a fixed part plus 165 bytes of room for texts. This is the size the
    // writer starts from, not the length of a finished record, which is cut to the texts.
    case 108: return 48 + 165;
    case 109: return 52 + 165;
    case 110: return 62 + 165;
    case 150: return 115;
    case 151:
    case 152: return 124;
    case 154: return 126;
    case 155: return 127;
    case 201: return 21;
    case 202: return 0 + 30;
    case 210: return 20 + 30;
    case 300: return 13;
    case 301: return 21;
    case 302: return 25;
    case 303: return 20;
    case 304: return 24;
    case 310:
    case 312: return 2 + 51;
    case 311: return 2;
    case 600: return 8;
    case 906: return 32;
    case 1006: return 22;
    case 1007: return 32;
    default: Error_Tipo("Estructura Garmin desconocida D", tipo);
  }
}

// Lays out name, zero, comment, zero and two more zeros, and returns the bytes used: "AB" and
// "CDE" take 2 + 1 + 3 + 1 + 2 = 9. Texts that do not fit are refused before anything is written,
// never shortened; with a room of 165, name and comment may have 159 characters together.
int32_t Str_a_GarminVarios(uint8_t* buffer, int32_t room, char const* name, char const* comment) {
  int32_t const a = static_cast<int32_t>(std::strlen(name));
  int32_t const c = static_cast<int32_t>(std::strlen(comment));
  if (a + c + 6 > room) Error_Tipo("Error 2 in Str_a_GarminVarios");
  int32_t const largo = a + 1 + c + 1 + 2;
  if (largo >= room) Error_Tipo("Error 1 in Str_a_GarminVarios");
  std::memcpy(buffer, name, static_cast<size_t>(a));
  buffer[a] = 0;
  std::memcpy(buffer + a + 1, comment, static_cast<size_t>(c));
  buffer[a + 1 + c] = 0;
  buffer[a + c + 2] = 0;
  buffer[a + c + 3] = 0;
  return largo;
}

void Garmin_Read_Waypoint(std::vector<uint8_t> const& d, int32_t tipo, TBaliza& b) {
  // The fixed part each type's fields lie in.
  size_t minimo = 0;
  switch (tipo) {
    case 100: minimo = 58; break;
    case 103: minimo = 60; break;
    case 104:
    case 107: minimo = 65; break;
    case 108: minimo = 48; break;
    case 109: minimo = 52; break;
    case 110: minimo = 62; break;
    case 150: minimo = 115; break;
    case 151:
    case 152: minimo = 124; break;
    case 154: minimo = 126; break;
    case 155: minimo = 127; break;
    default: Error_Tipo("Formato de Balizas desconocido: D", tipo);
  }
  // After this check the second switch can read its fixed offsets freely; only the texts of types
  // 108 to 110 lie beyond the minimum, and Garmin_Read_Text stops at the packet's end.
  Exige(d, minimo, tipo);
  float altitud = TPuntoCoord::kSinAltitud;
  DString texto;
  switch (tipo) {
    case 108:
    case 109:
    case 110: {
      Lee_Posicion(d, 24, b.posicion);
      altitud = tipo == 108 ? Garmin_Altitude(F32(d, 32)) : Garmin_Altitude_Depth(F32(d, 32), F32(d, 36));
      Pon_Simbolo(b, U16(d, 4));
      // The texts follow the fixed part directly, so their start equals the minimum length checked
      // above.
      Lee_Textos(d, tipo == 108 ? 48 : tipo == 109 ? 52 : 62, b);
      break;
    }
    case 150:
      Garmin_Read_Text(d, 0, 6, texto);
      b.nom = texto.c_str();
      Lee_Posicion(d, 9, b.posicion);
      Garmin_Read_Text(d, 75, 40, b.descripcion);
      // Type 150 has its position at 9, so the altitude falls on the odd offset 17, which the
      // byte-wise accessors can read.
      altitud = I16(d, 17);
      break;
    default:
      Garmin_Read_Text(d, 0, 6, texto);
      b.nom = texto.c_str();
      Lee_Posicion(d, 6, b.posicion);
      Garmin_Read_Text(d, 18, 40, b.descripcion);
      if (tipo == 103) {
        // Type 103 has its own one-byte symbol numbering, so it goes through a separate lookup
        // instead of Pon_Simbolo.
        b.simbolo = Garmin_Symbol_Name_D103(d[58]);
        b.bitmap_simbolo = nullptr;
        b.pantalla &= ~TBaliza::kSimboloNoEncontrado;
      }
      if (tipo == 104) Pon_Simbolo(b, U16(d, 62));
      if (tipo == 107) Pon_Simbolo(b, d[58]);
      // The "at least" comparisons rely on the first switch having refused unlisted types: here
      // they mean 151, 152, 154 and 155, and below 154 and 155.
      if (tipo >= 151) altitud = I16(d, 118);
      if (tipo >= 154) Pon_Simbolo(b, U16(d, 124));
      break;
  }
  // Assigned last for all types, so a waypoint that held an altitude before loses it when the
  // record carries none, as with types 100, 103, 104 and 107.
  b.posicion.altitud = altitud;
}

void Garmin_Write_Waypoint(TBaliza const& b, int32_t tipo, std::vector<uint8_t>& d) {
  int32_t const tamanyo = Garmin_Record_Size(tipo);
  // The size lookup has already thrown for unknown types; this refuses types that have a size but
  // are not waypoints, such as 300.
  if (tipo < 100 || tipo > 199) Error_Tipo("Formato de Balizas desconocido");
  DString const nombre = b.Name_Key();
  DString const descripcion = b.Description_Key();
  int32_t const simbolo = Garmin_Symbol_Id(b.simbolo.c_str());
  float const altitud = b.posicion.altitud;
  // Clears whatever the buffer held, so bytes that no case below sets are sent as 0.
  d.assign(static_cast<size_t>(tamanyo), 0);
  switch (tipo) {
    case 100:
    case 103:
    case 104:
    case 107:
    case 151:
    case 152:
    case 154:
    case 155:
      Garmin_Fixed_Text(&d[0], 6, nombre.c_str());
      Pon_Posicion(d, 6, b.posicion);
      Garmin_Fixed_Text(&d[18], 40, descripcion.c_str());
      if (tipo == 103) d[58] = static_cast<uint8_t>(Garmin_Symbol_D103(b.simbolo.c_str()));
      if (tipo == 104) P16(d, 62, static_cast<uint32_t>(simbolo));
      if (tipo == 107) d[58] = static_cast<uint8_t>(simbolo);
      if (tipo >= 151) {
        P16(d, 118, static_cast<uint16_t>(Altitud_Entera(altitud)));
        // The user waypoint class of each type.
        d[123] = tipo == 151 ? 2 : 4;
      }
      if (tipo >= 154) P16(d, 124, static_cast<uint32_t>(simbolo));
      return;
    case 150:
      Garmin_Fixed_Text(&d[0], 6, nombre.c_str());
      d[8] = 4;
      Pon_Posicion(d, 9, b.posicion);
      P16(d, 17, static_cast<uint16_t>(Altitud_Entera(altitud)));
      Garmin_Fixed_Text(&d[75], 40, descripcion.c_str());
      return;
    case 108:
    case 109:
    case 110: {
      size_t const textos = tipo == 108 ? 48 : tipo == 109 ? 52 : 62;
      if (tipo == 108) {
        d[1] = 255;
        d[3] = 0x60;
      } else {
        d[0] = 1;
        d[2] = 31;
        d[3] = tipo == 109 ? 0x70 : 0x80;
      }
      P16(d, 4, static_cast<uint32_t>(simbolo));
      for (size_t i = 10; i < 24; ++i) d[i] = 0xFF;
      Pon_Posicion(d, 24, b.posicion);
      // For types 109 and 110 the depth at 36 stays 0, which Garmin_Altitude_Depth ignores, so the
      // altitude reads back unchanged.
      PF32(d, 32, Altitud_Registro(altitud));
      for (size_t i = 44; i < 48; ++i) d[i] = ' ';
      // Type 108 is left out because its texts begin at offset 48.
      if (tipo != 108) P32(d, 48, kGarminSinTiempo);
      if (tipo == 110) {
        PF32(d, 52, kGarminSinValor);
        P32(d, 56, kGarminSinTiempo);
      }
      int32_t const largo = Str_a_GarminVarios(&d[textos], tamanyo - static_cast<int32_t>(textos),
                                               Hasta_Punto(nombre).c_str(), Hasta_Punto(descripcion).c_str());
      // Drops the unused text room. A type 109 record named "AB" with the comment "CDE" ends up
      // with 52 + 9 = 61 bytes.
      d.resize(textos + static_cast<size_t>(largo));
      return;
    }
    default:
      Error_Tipo("Formato de Balizas desconocido");
  }
}

void Garmin_Read_Route_Header(std::vector<uint8_t> const& d, int32_t tipo, TElementoGPS& ruta, int32_t& numero) {
  DString nombre;
  if (tipo == 201) {
    Exige(d, 21, tipo);
    numero = d[0];
    Garmin_Read_Text(d, 1, 20, nombre);
  } else if (tipo == 202) {
    // Type 202 carries no route number, so -1 tells the caller there is none. The whole packet is
    // the name, which is why no minimum length is checked.
    numero = -1;
    Garmin_Read_Text(d, 0, static_cast<int32_t>(d.size()), nombre);
  } else {
    Error_Tipo("Error: estructura D20X desconocida");
  }
  ruta.nom = Safe_Name_Component(nombre.c_str()).c_str();
}

void Garmin_Write_Route_Header(TElementoGPS const& ruta, int32_t numero, int32_t tipo, std::vector<uint8_t>& d) {
  DString nombre = Nombre_Sin_Ruta(ruta);
  if (tipo == 201) {
    d.assign(21, 0);
    // The route number is cut to its low 8 bits: 256 would be sent as 0.
    d[0] = static_cast<uint8_t>(numero);
    nombre.A_Mayusculas(false);
    Garmin_Fixed_Text(&d[1], 20, nombre.c_str());
  } else if (tipo == 202) {
    // The limit counts the zero, so 39 characters is the longest name and a longer one throws
    // instead of being cut. The record is as long as its text: "RUTA" takes 5 bytes.
    if (nombre.strlen() + 1 > 40) Error_Tipo("Error Rellenando D202");
    d.assign(static_cast<size_t>(nombre.strlen() + 1), 0);
    Pon_Texto_Terminado(d, 0, nombre, 39);
  } else {
    Error_Tipo("Error: estructura D2XX desconocida");
  }
}

// The link is the same 21 bytes whatever the route; nothing of the two waypoints it joins goes
// into it.
void Garmin_Write_Route_Link(std::vector<uint8_t>& d) {
  d.assign(21, 0);
  P16(d, 0, 3);
  for (size_t i = 8; i < 20; ++i) d[i] = 0xFF;
}

void Garmin_Read_Track_Point(std::vector<uint8_t> const& d, int32_t tipo, TPuntVol& p) {
  // Offset of the byte that marks the start of a new segment; it differs by type and is read at
  // the end, after the length check has covered it.
  size_t nuevo = 0;
  switch (tipo) {
    case 300: Exige(d, 13, tipo); nuevo = 12; break;
    case 301: Exige(d, 21, tipo); nuevo = 20; break;
    case 302: Exige(d, 25, tipo); nuevo = 24; break;
    case 303: Exige(d, 20, tipo); nuevo = 17; break;
    // The standard D304 ends with its sensor byte (23 bytes); the byte after it is ours.
    case 304: Exige(d, 23, tipo); nuevo = 22; break;
    default: Error_Tipo("Error: estructura D3XX desconocida D", tipo);
  }
  // Starts with all flags set and clears those the record disproves, so each missing value below
  // must clear its own flag.
  p.flags = 0xFF;
  p.posicion.altitud = TPuntoCoord::kSinAltitud;
  if (!Garmin_Position_From_Semicircles(I32(d, 0), I32(d, 4), p.posicion)) p.flags &= ~TPuntVol::kPosicionValida;
  p.tiempo = Garmin_Time_To_Unix(U32(d, 8));
  float altitud = TPuntoCoord::kSinAltitud;
  // Offset 16 is a depth in types 301 and 302 but a distance in 304, so the types must not share
  // this branch.
  if (tipo == 301 || tipo == 302) altitud = Garmin_Altitude_Depth(F32(d, 12), F32(d, 16));
  if (tipo == 303 || tipo == 304) altitud = Garmin_Altitude(F32(d, 12));
  if (altitud == TPuntoCoord::kSinAltitud) p.flags &= ~TPuntVol::kAltitudValida;
  p.posicion.altitud = altitud;
  if (tipo == 304) {
    float const dist = F32(d, 16);
    // A negative, NaN or huge distance, the 1.0e25 "no value" included, becomes -1.
    p.distancia = dist >= 0.0f && dist <= kLimiteFloat ? dist : -1.0f;
  }
  if (d[nuevo] != 0) p.flags &= ~TPuntVol::kUnido;
}

void Garmin_Write_Track_Point(TPuntVol const& p, int32_t tipo, std::vector<uint8_t>& d) {
  if (tipo < 300 || tipo > 304) Error_Tipo("Error: estructura D3XX desconocida");
  d.assign(static_cast<size_t>(Garmin_Record_Size(tipo)), 0);
  Pon_Posicion(d, 0, p.posicion);
  P32(d, 8, Unix_To_Garmin_Time(p.tiempo));
  float const altitud = Sin_Altitud(p) ? kGarminSinValor : p.posicion.altitud;
  // The record's mark is the opposite of the engine's flag: a point joined to the previous one
  // writes 0, one that starts a segment writes 1.
  uint8_t const nuevo = p.Joined() ? 0 : 1;
  switch (tipo) {
    case 300:
      d[12] = nuevo;
      return;
    case 301:
    case 302:
      PF32(d, 12, altitud);
      PF32(d, 16, kGarminSinValor);
      if (tipo == 302) PF32(d, 20, 20.0f);
      d[tipo == 301 ? 20 : 24] = nuevo;
      return;
    case 303:
      PF32(d, 12, altitud);
      d[17] = nuevo;
      return;
    default:
      PF32(d, 12, altitud);
      PF32(d, 16, p.distancia);
      d[20] = 0;
      d[21] = 0xFF;
      d[22] = nuevo;
      d[23] = 0;
      return;
  }
}

void Garmin_Read_Track_Header(std::vector<uint8_t> const& d, int32_t tipo, TVolGPS& track) {
  if (tipo == 310 || tipo == 312) {
    Exige(d, 2, tipo);
    // 255 is also what Garmin_Write_Track_Header sends for a colour outside the table, so such a
    // colour does not survive a round trip.
    if (d[1] == 255) {
      track.Take_Next_Default_Colour();
    } else {
      track.color = Garmin_Colour(d[1]);
    }
    DString nombre;
    Garmin_Read_Text(d, 2, static_cast<int32_t>(d.size()), nombre);
    track.nom = Safe_Name_Component(nombre.c_str()).c_str();
  } else if (tipo == 311) {
    Exige(d, 2, tipo);
    // Type 311 holds neither name nor colour, so both are set here to keep an earlier track's
    // values from staying behind.
    track.nom = "";
    track.color = Garmin_Colour(0);
  } else {
    Error_Tipo("Error, Unknown D31X structure ", tipo);
  }
}

void Garmin_Write_Track_Header(TVolGPS& track, int32_t tipo, std::vector<uint8_t>& d) {
  if (tipo != 310 && tipo != 311 && tipo != 312 && tipo != 906 && tipo != 1006 && tipo != 1007) {
    Error_Tipo("Error, Unknown D31X structure ", tipo);
  }
  d.assign(static_cast<size_t>(Garmin_Record_Size(tipo)), 0);
  DString const nombre = Nombre_Sin_Ruta(track);
  uint32_t const indice = static_cast<uint32_t>(track.numero_vuelo);
  switch (tipo) {
    case 310:
    case 312:
      d[0] = 1;
      d[1] = static_cast<uint8_t>(Garmin_Colour_Index(track.color));
      // Cut to the name before it is written: "TRACK" needs 2 + 5 + 1 = 8 bytes. The 50 here must
      // match the limit passed on the next line, or the closing zero would land outside the
      // buffer.
      d.resize(2 + static_cast<size_t>(std::min(nombre.strlen(), 50)) + 1);
      Pon_Texto_Terminado(d, 2, nombre, 50);
      return;
    case 311:
      P16(d, 0, indice);
      return;
    case 906: {
      P32(d, 0, indice);
      double const centesimas = track.Duration() * 100.0;
      // Duration in hundredths of a second: 65.5 seconds become 6550. A negative, NaN or too large
      // value is sent as 0, because casting it would be undefined.
      P32(d, 4, centesimas > 0 && centesimas < 4294967295.0 ? static_cast<uint32_t>(centesimas) : 0);
      PF32(d, 8, track.Length_3D());
      // Both end positions start as "no position" and are replaced only when the track has at
      // least two points.
      for (size_t i = 12; i < 28; i += 4) P32(d, i, 0x7FFFFFFF);
      int32_t const n = track.puntos.Count();
      if (n >= 2) {
        Pon_Posicion(d, 12, track.puntos[0].posicion);
        Pon_Posicion(d, 20, track.puntos[n - 1].posicion);
      }
      return;
    }
    case 1006:
      P16(d, 0, indice);
      // At most 15 characters and the zero fill bytes 4 to 19, right up to the index at 20.
      Pon_Texto_Terminado(d, 4, nombre, 15);
      P16(d, 20, indice);
      return;
    default:
      return;
  }
}

// The fields are copied as they come, with no check that they form a real date.
void Garmin_Read_Date_Time(std::vector<uint8_t> const& d, int32_t tipo, TTempsUTC& t) {
  if (tipo != 600 && tipo != 601) Error_Tipo("Error: estructura D6XX desconocida");
  Exige(d, 8, tipo);
  t.month = d[0];
  t.day = d[1];
  t.year = U16(d, 2);
  t.hour = I16(d, 4);
  t.minute = d[6];
  t.seconds = d[7];
}

void Garmin_Write_Date_Time(TTempsUTC const& t, int32_t tipo, std::vector<uint8_t>& d) {
  if (tipo != 600) Error_Tipo("Error: estructura D6XX desconocida");
  d.assign(8, 0);
  d[0] = static_cast<uint8_t>(t.month);
  d[1] = static_cast<uint8_t>(t.day);
  P16(d, 2, static_cast<uint32_t>(t.year));
  P16(d, 4, static_cast<uint32_t>(t.hour));
  d[6] = static_cast<uint8_t>(t.minute);
  d[7] = static_cast<uint8_t>(t.seconds);
}

bool Garmin_Read_Position(std::vector<uint8_t> const& d, TPuntoCoord& p) {
  Exige(d, 16, 700);
  double const lat = F64(d, 0);
  double const lon = F64(d, 8);
  // Both coordinates must be near zero, so a point on the equator or on the Greenwich meridian
  // alone is accepted. The limit is about 60 metres on the ground. This case throws, whereas
  // coordinates out of range just return false.
  if (std::fabs(lat) < kPosicionCero && std::fabs(lon) < kPosicionCero) {
    TErrorPr::Throw_New(true, TIdiomaDefGPS::Texto('M', 1).c_str(), "Latitud 0!");
  }
  return Garmin_Position_From_Degrees(lat * kGradosPorRadian, lon * kGradosPorRadian, p);
}

void Garmin_Read_Pvt(std::vector<uint8_t> const& d, int32_t tipo, TDatosGPSActual& fix) {
  if (tipo != 800) Error_Tipo("Error: Unknown D8XX structure.");
  Exige(d, 64, tipo);
  float const alt = F32(d, 0);
  float const msl = F32(d, 54);
  fix.Position_Error = F32(d, 4);
  int32_t const tipo_fix = U16(d, 16);
  double const tow = F64(d, 18);
  // Adds the seconds of the week to the days at the week's start and takes off the leap seconds:
  // 100000 s, 12000 days and 18 leap seconds give 1036899982 seconds since the Garmin epoch.
  double segundos = tow + static_cast<double>(U32(d, 60)) * 86400.0 - I16(d, 58);
  bool valido = tipo_fix != 0 && tipo_fix != 1;
  if (std::isfinite(segundos) && segundos >= 0.0 && segundos < 4.0e9) {
    // Whole seconds and fraction are passed on separately, so the fraction is added to the seconds
    // field and not to the large epoch count.
    double const enteros = std::floor(segundos);
    fix.Time.Set_Unix_Seconds(enteros + kGarminEpoch);
    fix.Time.seconds += static_cast<float>(segundos - enteros);
    fix.Time_Valid = true;
  } else {
    fix.Time_Valid = false;
  }
  // The record gives the height over the ellipsoid and the ellipsoid's height over sea level;
  // their sum is the altitude over sea level: 150 and -50 give 100.
  float const altitud = std::isfinite(alt + msl) ? Garmin_Altitude(alt + msl) : TPuntoCoord::kSinAltitud;
  fix.Position.altitud = altitud;
  // A position out of range makes the fix invalid even when the receiver reports a good fix type.
  if (!Garmin_Position_From_Degrees(F64(d, 26) * kGradosPorRadian, F64(d, 34) * kGradosPorRadian, fix.Position)) {
    valido = false;
  }
  fix.Position_Valid = valido;
  float const este = F32(d, 42);
  float const norte = F32(d, 46);
  if (std::isfinite(este) && std::isfinite(norte)) {
    fix.Speed = std::hypot(este, norte);
    // Turns the mathematical angle, anticlockwise from east, into a course clockwise from north in
    // radians. Due east gives pi/2; due west gives -pi/2, which the correction below lifts to 3
    // pi/2, so the course stays out of the negative range that marks "none".
    double rumbo = kPi / 2.0 - std::atan2(static_cast<double>(norte), static_cast<double>(este));
    rumbo = std::fmod(rumbo, 2.0 * kPi);
    if (rumbo < 0.0) rumbo += 2.0 * kPi;
    fix.Course = static_cast<float>(rumbo);
  } else {
    fix.Speed = -1.0f;
    fix.Course = -1.0f;
  }
}

void Garmin_Read_Satellites(std::vector<uint8_t> const& d, TDatosGPSActual& fix) {
  constexpr size_t kRegistros = 12;
  constexpr size_t kTamanyo = 7;
  // The packet is twelve records of 7 bytes, 84 in all; the 114 serves only as the number in the
  // error text.
  Exige(d, kRegistros * kTamanyo, 114);
  TDatosGPSActual::Begin_Satellites_Text(fix);
  int32_t usados = 0;
  for (size_t r = 0; r < kRegistros; ++r) {
    size_t const o = r * kTamanyo;
    int32_t const svid = d[o] >= 255 ? 0 : d[o];
    uint32_t const snr = U16(d, o + 1);
    // Scales the 16-bit signal to thousandths of full range: 32768 gives 500. Zero and values from
    // 65280 up count as no signal.
    float const senyal = snr == 0 || snr >= 65280 ? 0.0f : static_cast<float>(snr * 1000.0 / 65536.0);
    bool const usado = (d[o + 6] & 4) != 0;
    if (usado) ++usados;
    TDatosGPSActual::Add_Satellite(fix, svid, static_cast<float>(d[o + 3]), static_cast<float>(U16(d, o + 4)),
                                   senyal, usado);
  }
  // With no satellite in use the count is -1, not 0.
  fix.Satellites = usados > 0 ? usados : -1;
}
