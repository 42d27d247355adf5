#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// One projection definition file ("QuorvProy_*.dat") in memory: the catalogue projection it
// specialises and the values of the keys it gave. `mascara` has one bit per key read, so a projection
// family can refuse a definition that lacks a key it needs or carries one it cannot use.
class QUORV_API TDefinicionProy {
 public:
  static constexpr int kVersion = 1;
  static constexpr int kProjection = 2;
  static constexpr int kName = 4;
  static constexpr int kLonOrigin = 8;
  static constexpr int kLatOrigin = 16;
  static constexpr int kScaleFactor = 32;
  static constexpr int kFN = 64;
  static constexpr int kFE = 128;
  static constexpr int kLat1 = 256;
  static constexpr int kLat2 = 512;

  TDefinicionProy() = default;
  ~TDefinicionProy() = default;

  // Reads a definition file (a name in the system's form); angles in the coordinate text's form
  // ("40 30 N") or as decimal degrees. False for a file that cannot be opened, a
  // line without '=', a key outside the format, a version other than 1 or a value that is no number
  // where a number belongs; a file without lines is an empty definition. Keys are matched without
  // case; a repeated key's last value wins, other names accumulate.
  bool Read(char const* nombre_fichero);
  // The same on text already read.
  bool Read_Text(char const* texto, int longitud);

  DString nombre;
  DString proyeccion;
  double lon_origen = 0.0;
  double lat_origen = 0.0;
  double falso_norte = 0.0;
  double falso_este = 0.0;
  double escala = 1.0;
  double lat1 = 0.0;
  double lat2 = 0.0;
  int mascara = 0;
  DString otros_nombres;
  int datum_preferido = -1;
  int unidad = 10;  // metres; 14 for feet
};

// The key=value lines of the definition files: each non-blank line split at its first '=', the key
// trimmed and upper-cased, the value trimmed. False at the first line without '='.
QUORV_API bool Lineas_Definicion(char const* texto, int longitud, Vector<DString>& claves, Vector<DString>& valores);
// A decimal number and nothing else around blanks, '.' or ',' as its mark, in the C locale.
QUORV_API bool Numero_Definicion(char const* texto, double& valor);
// The whole text of a definition file, converted from its code page; false when it cannot be read.
QUORV_API bool Texto_Definicion(char const* nombre_fichero, DString& texto);
