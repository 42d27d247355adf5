#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/string_nom_fitx.h"
#include "engine/base/vectores.h"

class TFicheroZKV;
class TPuntoCoord;
class TPuntoGrados;

// One datum of the catalogue: its names, its ellipsoid and the translation of its centre relative to
// the common reference datum (WGS 84, whose entry has no translation).
class QUORV_API TDatum {
 public:
  TDatum();
  TDatum(TDatum const&) = delete;
  TDatum& operator=(TDatum const&) = delete;

  // The ellipsoid values the projections and distances need, from 1/f and a. 1/f = 0 is a sphere.
  // False, and nothing derived, for a non-finite value, a <= 0, 1/f < 0, 0 < 1/f <= 1, or an ellipsoid
  // whose polar radius of curvature a^2 / b is beyond the doubles.
  bool Deriva();
  // The aliases text split at ";" (empty words dropped).
  void Separa_Alias();

  DString nombre;
  DString alias_texto;
  Vector<DString> alias;
  int32_t codigo;  // carried, not interpreted (-1 when never set)
  DString nombre2;
  double inv_f;
  double a;
  double dx;
  double dy;
  double dz;

  // Derived by Deriva.
  double f;
  double b;       // semi-minor axis
  double e2;      // first eccentricity squared
  double e;
  double ep2;     // second eccentricity squared
  double e1;      // (1 - sqrt(1 - e2)) / (1 + sqrt(1 - e2)), of the inverse Transverse Mercator series
  double c_polar; // a^2 / b, the polar radius of curvature

  // The meridian arc is a[m0 phi - m2 sin 2phi + m4 sin 4phi - m6 sin 6phi]; the footpoint latitude is
  // mu + p2 sin 2mu + p4 sin 4mu + p6 sin 6mu + p8 sin 8mu.
  double m0, m2, m4, m6;
  double p2, p4, p6, p8;
};

// The datum catalogue: "datumsb.dat" beside the program and the user's additions in "datumsbp.dat".
// Entries are addressed by index; -1 is the current datum (setting "Datum"), which falls back to
// entry 0 while the setting names no entry (the setting itself is left as it is). Filled at start,
// then only read.
//
// Both files: int32 version (below 3), int32 count (0 to 1000), then per record a name, int32 code,
// doubles 1/f, a, dx, dy, dz, an aliases text and, from version 2, a second name; a text is a 16-bit
// length, the bytes and a zero byte; little-endian.
class QUORV_API TListaDatums {
 public:
  TListaDatums();
  TListaDatums(TListaDatums const&) = delete;
  TListaDatums& operator=(TListaDatums const&) = delete;

  // Empties the list, then loads the main file of the program folder and, when present, the user's
  // file. False with "Error reading file DATUMSB.DAT " and the reader's text when the main file
  // fails; a failure of the user's file only leaves its text in the error.
  bool Load(DString& error);
  // Appends the entries of one file. A damaged entry is not kept; the ones before it stay.
  bool Load_File(TStringNomFitx const& nombre, DString& error);

  int32_t Count() const { return datums_.Count(); }
  int32_t Num_Main() const { return num_principal_; }
  // -1 resolved to the current datum; an index that names no entry is a container error.
  TDatum& Datum(int indice);
  TDatum& Current_Datum() { return Datum(-1); }
  // The entry of an index (-1 resolved), or null when there is none.
  TDatum const* Find_Index(int indice) const;
  // -1 resolved to the current datum's index; -1 when the index names no entry.
  int Resolve(int indice) const;
  int Current_Index() const;

  // Names; an index that names no entry gives an empty text.
  void Datum_Name(DString& texto, int indice) const;
  void Current_Datum_Name(DString& texto) const { Datum_Name(texto, -1); }
  void Display_Datum_Name(DString& texto) const;

  // By name, alias or second name, without case; "_" reads as a blank, a few fixed aliases of WGS 84
  // and "Europeo 1979" are mapped first, and a name beginning "Auto Shift" is the current datum. -1
  // when none.
  int Find_Datum(char const* nombre) const;
  // "G  ", the current datum's name and CR LF: the datum line of the text formats.
  void Write_Datum_Line(TFicheroZKV& fichero) const;

  TStringNomFitx nombre_principal;
  TStringNomFitx nombre_usuario;

 private:
  VectorP<TDatum> datums_;
  int32_t num_principal_ = 0;
};

// The engine-wide catalogue.
QUORV_API TListaDatums& Datums_Engine();

// Moves a position in degrees between two datums by the standard Molodensky transformation at zero
// ellipsoidal height; the altitude is untouched. Points within 0.0001 degree of a pole are left as
// they are. False with a text for an index that names no datum.
QUORV_API bool Transforma_Grados_Datum(TPuntoGrados& punto, int origen, int destino, DString& error);

// Height of the geoid above WGS 84 in metres from a 10-degree grid of whole metres of an older model,
// interpolated bilinearly; latitudes from 80 degrees on take the 80-degree row and longitudes are held
// inside +-180. Against EGM96 at the grid's 646 nodes it is 1.2 m off on average and 10.5 m at worst;
// between nodes the 10-degree spacing adds its own error where the geoid bends.
QUORV_API double Geoid_Separation(TPuntoCoord const& punto);
