#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TFicheroZKV;
class TPalabrasStr;
class TPuntoGrados;
class TPuntoUTM;
class vector2D;

// Geographic positions. Angles cross these interfaces in degrees (longitude positive east, latitude
// positive north), distances are metres and bearings radians clockwise from north. A datum argument
// of -1 is the current datum (setting "Datum"), 0 is WGS 84. Every compact point is held in the
// current datum.

// The compact point every stored position is: three 32-bit words, copied by assignment, packed back
// to back in vectors. Angles are integers in units of 360/2^31 degree (about 1.9 cm of latitude), so
// the signed range covers plus or minus 360 degrees.
class QUORV_API TPuntoCoord {
 public:
  // Degrees to units (truncated toward zero) and back.
  static constexpr double kUnidadesPorGrado = 5965232.355555556;
  static constexpr double kGradosPorUnidad = 1.6763806343078613e-7;
  // The latitude word of the unset point.
  static constexpr int32_t kLatNoRellenado = 2147483647;
  static constexpr float kSinAltitud = -9999.0f;

  TPuntoCoord() : altitud(0.0f), lon(0), lat(kLatNoRellenado) {}

  void Set_Raw(int32_t longitud, int32_t latitud) {
    lon = longitud;
    lat = latitud;
  }
  // The latitude word is strictly inside plus or minus 180 degrees (2^30 units).
  bool Rellenado() const { return lat > -1073741824 && lat < 1073741824; }
  bool Same_Position(TPuntoCoord const& otro) const { return lon == otro.lon && lat == otro.lat; }
  // Inside plus or minus 200 degrees of longitude and 92 of latitude, and not at (0, 0).
  bool Is_Plausible() const;

  // Both angles when both are below 360 degrees in magnitude, else the unset point; the altitude is
  // copied either way.
  void Set_Grados(TPuntoGrados const& g);
  // The angles in degrees and the altitude; the point is already in the current datum, so the datum
  // is not used. Always true.
  bool Get_Grados(TPuntoGrados& g, int datum = -1) const;
  // Like Set_Grados for the angles; the altitude is kept.
  void Set_Position(TPuntoGrados const& g);
  void Get_Position(double& longitud, double& latitud) const;
  void Set_Position_Float(float longitud, float latitud);
  // From a UTM point in the current datum, with its altitude. A point that does not convert leaves
  // this one unset.
  void Set_UTM(TPuntoUTM const& utm);
  // The UTM form in the zone of the longitude, with the datum as source and target. False (and a UTM
  // point without zone) for an unset point or a failed conversion.
  bool Get_UTM(TPuntoUTM& utm, int datum = -1) const;
  // Moves the point from one datum to another; skipped within 0.1 degree of the poles. A shift that
  // fails leaves the point as it was.
  void Change_Datum(int origen, int destino);
  // The angles become a x t + b x (1 - t), each word combined in float arithmetic (exact to about
  // 2^7 units); the altitude is not touched.
  void Interpolate(TPuntoCoord const& a, TPuntoCoord const& b, float t);

  // Geographic form: longitude, latitude and altitude as doubles. UTM form: easting and northing as
  // doubles, altitude float, zone and band bytes, in the current datum and the longitude's zone.
  // Reading stores through Set_Grados or Set_UTM; a short read is the file's to report.
  void Read_Stream(TFicheroZKV& fichero, bool geografico);
  void Write_Stream(TFicheroZKV& fichero, bool geografico) const;

  // ---- Distances and bearings ----

  // Metres by the method (0 UTM plane, 1 and 2 great circle, 3 ellipsoid series, 4 flat, 5 quick
  // flat, others 0); -1 when either point is unset or a conversion fails. Every method takes the
  // longitude difference the short way round, so points on the two sides of the 180th meridian are
  // near each other.
  double Distance(TPuntoCoord const& otro, int metodo) const;
  // East and north offset to the other point in this point's UTM zone (current datum); false, and
  // (0, 0), unless both points are plausible and convert.
  bool UTM_Offset_To(TPuntoCoord const& otro, vector2D& offset) const;
  // Whole metres for points within 2.8125 degrees in both axes, from the raw words with no
  // trigonometry (0.01863 m per unit after weighting the longitude by 11/16); -1 beyond or when a
  // point is unset.
  int Fast_Distance(TPuntoCoord const& otro) const;
  // The slant distance over a horizontal distance; an altitude below -950 counts as 0.
  float Distance_3D(TPuntoCoord const& otro, double horizontal) const;
  // Radians clockwise from north by the method (0 ellipsoid, others flat); -1 when either point is
  // unset or no bearing exists.
  float Bearing_To(TPuntoCoord const& otro, int metodo) const;
  // The point reached along the bearing in this point's UTM plane (current datum), with this point's
  // altitude; a negative distance moves backwards.
  void Move(TPuntoCoord& destino, double bearing, double distancia) const;

  // ---- Text ----

  // The point in the coordinate system of the setting "Sistema" (Format_In_System).
  void Coord_a_String(DString& texto, bool tabs, int datum = -1) const;
  // 0: UTM, "31T  x=430000  y=4581000" (or the three fields tab-separated); 1: latitude and
  // longitude in the angle mode of the setting "Modo_Grados_Min_Seg"; others: the projection of that
  // id, "x=...  y=..." in whole metres, or "---" when the point cannot be expressed. Empty for an
  // unset point.
  void Format_In_System(int sistema, DString& texto, bool tabs, int datum = -1) const;
  // Degrees in the configured mode, or for system 0 the zone and easting ("31  430000") and the
  // northing ("4581000").
  void Longitude_Text(DString& texto) const;
  void Latitude_Text(DString& texto) const;
  // The file form of the own text formats, appended: kind 1 "A", the separator, |latitude| with 8
  // decimals, degree mark, N or S, the separator, |longitude| likewise with E or W; kind 0 the zone
  // text, the separator, easting and northing (plus 10 000 000 south of the equator) with one
  // decimal. Other kinds write nothing. The degrees written are the middle of the point's unit, so
  // that reading them back gives the same point. A point whose UTM text the reader could not take
  // back (within about a degree of a pole, where the northing passes the inverse's limit) is written
  // in the geographic form under kind 0 too.
  void To_String(DString& texto, char const* separador, int tipo) const;
  // The pieces of the file form; kind 0 gives the geographic pieces (zone text "A") for a point whose
  // UTM text would not read back.
  bool Get_Kind_XY(int tipo, DString& zona, double& x, double& y) const;
  // Kind 1, or kind 0 with the zone text "A": x longitude, y latitude, altitude 0; kind 0: UTM in the
  // zone text (y with 10 000 000 added south), altitude none. False for other kinds or a position
  // that does not convert.
  bool Set_Kind_XY(int tipo, char const* zona, double x, double y);
  // The file form split at any of the separators into at most three words.
  bool String_a_Coord(char const* texto, char const* separadores, int tipo);
  // Words i (the zone text), i + 1 and i + 2 (x and y, or a latitude marked N or S and a longitude,
  // which is read as degrees whatever the kind).
  bool Parse_Words(Vector<DString> const& palabras, int primera, int tipo);
  bool Parse_Lat_Lon(TPalabrasStr const& palabras, int primera, int tipo);
  // " x=" and " y=" with the degrees, in the text's float precision.
  void Debug_Text(DString& texto) const;

  float altitud;  // metres; kSinAltitud when there is none
  int32_t lon;
  int32_t lat;
};

// A position in degrees.
class QUORV_API TPuntoGrados {
 public:
  TPuntoGrados() : lon(0.0), lat(0.0), altitud(0.0f) {}
  TPuntoGrados(double longitud, double latitud, float alt = 0.0f) : lon(longitud), lat(latitud), altitud(alt) {}

  bool Is_Plausible() const;
  char Hemisphere_Lat() const { return lat >= 0 ? 'N' : 'S'; }
  char Hemisphere_Lon() const { return lon >= 0 ? 'E' : 'W'; }

  // The geographic stream form (three doubles); the altitude is narrowed on reading.
  void Read_Stream(TFicheroZKV& fichero);
  void Write_Stream(TFicheroZKV& fichero) const;

  // ---- Distances and bearings ----

  // Metres by the method (see TPuntoCoord::Distance), on doubles.
  static double Distance(TPuntoGrados const& a, TPuntoGrados const& b, int metodo);
  // Radians clockwise from north: method 0 the ellipsoid bearing (due north is 2 pi, identical points
  // 0), any other the flat bearing (-1 for points closer than 1e-8 degree in both axes).
  static float Bearing_To(TPuntoGrados const& a, TPuntoGrados const& b, int metodo);
  // The second-order ellipsoid series on the current datum's ellipsoid; false with both outputs -1
  // where its square roots have no real value.
  //
  // The series is a short-line formula: against the exact geodesic (GeographicLib) on WGS 84 the
  // distance is within 0.03 mm up to 10 km, 3 cm at 100 km and 26 m at 1000 km, the bearing within
  // 8e-5 degree at 10 km, 8e-4 at 100 km and 8e-3 at 1000 km.
  static bool Ellipsoid_Distance_Bearing(TPuntoGrados const& a, TPuntoGrados const& b, double& distancia,
                                         double& bearing);

  // ---- Text ----

  // One angle appended in a mode (-1: the setting): 0 "41.3879167ºN", 1 "41º23.275'N", 2
  // "41º23'16.5"N" (the double-quote character), 3 grads "45.9865741gr N" (longitudes from the
  // meridian of Paris), 4 signed degrees "41.3879167"; other modes write nothing.
  void Latitude_Text(DString& texto, int modo = -1) const;
  void Longitude_Text(DString& texto, int modo = -1) const;
  // Latitude, a tab or a blank, longitude.
  void Lat_Lon_Text(DString& texto, bool tabs, int modo = -1) const;
  double Latitude_Minutes() const;
  double Longitude_Minutes() const;
  // "DDMMmmmN" and "DDDMMmmmE": degrees, minutes and thousandths of a minute (appended).
  void Format_IGC(DString& texto) const;
  // False, the point unchanged, for a text shorter than 17 characters or not of that form.
  bool Parse_IGC(char const* texto);

  double lon;
  double lat;
  float altitud;
};

// A UTM position: easting with its false easting of 500 000 m, northing with the false northing of
// 10 000 000 m in the southern hemisphere (band letters 'A' to 'M'), zone 1 to 60 (0: none).
class QUORV_API TPuntoUTM {
 public:
  static constexpr double kFalsoNorteSur = 10000000.0;

  TPuntoUTM() : x(0.0), y(0.0), zona(0), banda(0), altitud(0.0f) {}

  // Up to two leading digits give the zone, the next character (upper-cased) the band, 'T' when the
  // text ends there; a text shorter than two characters changes nothing.
  void Set_Zone(char const* texto);
  bool Is_South() const { return banda >= 'A' && banda < 'N'; }
  // 'T' for "N" or "n", 'G' for anything else.
  void Band_From_Hemisphere(char hemisferio);
  // The 8-degree band of the latitude, closed at its upper end; the equator opens 'N', -80 closes 'C',
  // above 84 degrees is 'Z' and below -80 'A'. A latitude that is not a number leaves the band as it
  // was.
  void Band_From_Latitude(double latitud);
  bool Same_Zone(TPuntoUTM const& otro) const { return zona == otro.zona; }
  // Re-expresses the point in another zone (the band gives its hemisphere); nothing happens when the
  // zone number is already this one. False with the conversion's text when it fails.
  bool To_Zone(int nueva_zona, char nueva_banda, DString& error);
  // One northing scale across the equator: a southern point loses its false northing and takes band
  // 'T'.
  void Continuous_North();

  // x, y doubles, altitude float, zone and band bytes.
  void Read_Stream(TFicheroZKV& fichero);
  void Write_Stream(TFicheroZKV& fichero) const;

  // ---- Distances ----

  // Metres; zones 1 or 2 apart are measured in a's zone, further ones on the great circle; -1 when a
  // conversion fails.
  static double Distance(TPuntoUTM const& a, TPuntoUTM const& b);
  // The east and north offset b - a in a's zone; false and (0, 0) when b cannot be re-expressed.
  static bool Offset_To(TPuntoUTM const& a, TPuntoUTM const& b, vector2D& offset);

  // ---- Text ----

  // "31T"; empty for zone and band 0.
  void Zone_Text(DString& texto) const;
  // Whole metres replacing the text, or with "Precision_Display" 2 two decimals appended.
  void Easting_Text(DString& texto) const;
  void Northing_Text(DString& texto) const;
  void X_Text(DString& texto) const { Easting_Text(texto); }
  void Y_Text(DString& texto) const { Northing_Text(texto); }
  // A point typed as texts: zones 1 to 60 with a band letter, northings within 9 886 785 m of their
  // false northing, eastings from 50 000 to 950 000. False with a text, the point unchanged, otherwise.
  bool Set_From_Text(char const* tx, char const* ty, char const* zona_texto, DString& error);
  bool Parse(char const* tx, char const* ty, char const* zona_texto, DString& error) {
    return Set_From_Text(tx, ty, zona_texto, error);
  }
  // Easting and northing from decimal text, the zone as given, the band from a hemisphere letter.
  bool Set_From_Strings(char const* tx, char const* ty, int nueva_zona, char hemisferio);
  bool From_Text(char const* tx, char const* ty, int nueva_zona, char hemisferio) {
    return Set_From_Strings(tx, ty, nueva_zona, hemisferio);
  }

  // ---- Order (rectangles) ----

  // By zone, then by x; -1, 0 or 1.
  static int Compare_X(TPuntoUTM const& a, TPuntoUTM const& b);
  // By northing, on one scale across the equator.
  static int Compare_Y(TPuntoUTM const& a, TPuntoUTM const& b);
  // a with b's x, zone and band when b lies further west (east); a's northing stays where it is.
  static TPuntoUTM Min_X(TPuntoUTM const& a, TPuntoUTM const& b);
  static TPuntoUTM Max_X(TPuntoUTM const& a, TPuntoUTM const& b);

  double x;
  double y;
  int8_t zona;
  char banda;
  float altitud;
};

// A position held in one of several kinds: 1 geographic (x longitude, y latitude in degrees), 0 UTM
// (x easting, y northing, zone and band), or the numeric id (2 to 255) of a projection of the
// catalogue.
class QUORV_API TPuntoCoordE {
 public:
  static constexpr int kTipoUTM = 0;
  static constexpr int kTipoGeografico = 1;
  // Kinds are bytes: a projection id beyond this is refused.
  static constexpr int kTipoMaximo = 255;

  // Geographic with the impossible longitude 200, so it is not filled.
  TPuntoCoordE() : x(200.0), y(0.0), altitud(0.0f), tipo(kTipoGeografico), zona(0), banda(0) {}
  explicit TPuntoCoordE(TPuntoCoord const& c) : zona(0), banda(0) { Set_Coord(c); }

  int Tipo() const { return tipo; }
  bool Rellenado() const;

  // Kind 1 from the compact point; zone and band untouched.
  void Set_Coord(TPuntoCoord const& c);
  void Set_Grados(TPuntoGrados const& g);
  void Set_UTM(TPuntoUTM const& utm);
  void Set_XY(double px, double py) {
    x = px;
    y = py;
  }
  void Set_Y(double py) { y = py; }

  // The position in degrees in the datum; false when the kind cannot be converted.
  bool Get_Grados(TPuntoGrados& g, int datum = -1) const;
  // Kind 0 is copied as it stands (no re-zoning); others go through degrees to the longitude's zone.
  bool Get_UTM(TPuntoUTM& utm, int datum = -1) const;
  // The compact point with this point's altitude; unset when the conversion fails.
  TPuntoCoord Get_Coord(int datum = -1) const;
  // The same; false when the conversion failed.
  bool Get_Coord(TPuntoCoord& c, int datum = -1) const;

  // Without `convertir` only the kind byte changes; with it the coordinates are converted to the
  // kind. The altitude never changes. False for a kind outside 0 to 255 or a failed conversion.
  bool Convert_To_Kind(int nuevo_tipo, bool convertir, int datum = -1);
  // Moves the point between datums through degrees and back to its kind.
  void Change_Datum(int origen, int destino);
  // Without `convertir` only the zone and band bytes; with it the point is re-expressed in that zone
  // as a UTM point (current datum). False when the conversion fails.
  bool Set_Zone(int nueva_zona, char nueva_banda, bool convertir);

  // Kind 1: latitude into [-90, 90]. Kind 0: a northing more than 9 886 785 m from its false northing
  // comes back to one metre inside that limit. A valid point never moves.
  void Clamp();
  // Kind 1: longitude into [-180, 180]. Kind 0: a negative zone becomes zone 1 at easting 250 000, a
  // zone above 60 zone 60 at easting 750 000.
  void Clamp_X();
  void Clamp_Range() { Clamp_X(); }

  // The file form of the compact point (TPuntoCoord::To_String).
  void To_String(DString& texto, char const* separador, int tipo_texto) const;

  // ---- Order (rectangles) ----

  // Same geographic or projection kinds by x (y); otherwise through degrees (when b is geographic) or
  // through UTM in their own zones. -1, 0 or 1.
  static int Compare_X(TPuntoCoordE const& a, TPuntoCoordE const& b);
  static int Compare_Y(TPuntoCoordE const& a, TPuntoCoordE const& b);
  // The point further west (east), b on a tie; for UTM a with b's x, zone and band; b is first
  // converted to a's kind, and a is the answer when it cannot be.
  static TPuntoCoordE Min_X(TPuntoCoordE const& a, TPuntoCoordE const& b);
  static TPuntoCoordE Max_X(TPuntoCoordE const& a, TPuntoCoordE const& b);
  // The smaller (larger) y in a's kind.
  static double Min_Y(TPuntoCoordE const& a, TPuntoCoordE const& b);
  static double Max_Y(TPuntoCoordE const& a, TPuntoCoordE const& b);

  double x;
  double y;
  float altitud;
  // Read unsigned, so that projection ids 128 to 255 stay positive.
  uint8_t tipo;
  int8_t zona;
  char banda;
};

// ---- Angles (radians unless named) ----

QUORV_API double Complement_Angle(double angulo);
// a - b into [-pi, pi].
QUORV_API double Angle_Difference_Double(double a, double b);
// a - b into [-pi, pi] with the float constants of float callers.
QUORV_API float Angle_Difference(float a, float b);
// a - b in whole degrees into [-180, 180].
QUORV_API int Angle_Difference_Degrees(int a, int b);
// Into [0, 2 pi]; exactly 2 pi stays. Angles that are not finite are left as they are.
QUORV_API double Normalize_Angle_2Pi(double angulo);
