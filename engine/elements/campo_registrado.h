#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/unidades.h"
#include "engine/elements/campos.h"
#include "engine/elements/tipo_objeto_gps.h"

// The field registry: names, abbreviations, magnitudes and units of field numbers. Fixed numbers
// below 10000 are built in; named fields that files and option pages declare at run time get numbers
// from 10000 up in one engine-wide registry. Fields are never removed and their numbers never change.
// Registration may come from any thread (file readers run as slow processes), so the registry keeps a
// lock.

// One run-time field.
class QUORV_API TCampoRegistrado {
 public:
  static constexpr TEnumCampo kPrimerCampo = 10000;

  TEnumCampo campo = -1;
  // May begin with an owner prefix and ":" ("TrkPnt:", "Wpt:", "Trk:").
  DString nombre;
  // Shown for the field, already translated.
  DString nombre_display;
  // The untranslated display name when it was a language reference beginning with "{", else empty.
  DString referencia_display;
  TEnumTipoMagnitudes magnitud = 0;
  TTipoObjetoGPS propietario = TipoObj_Generico;
};

// The display name of a field; variant 0, 1 or 2 picks one of up to three forms separated by "|". A
// number without a name reads "Error (n)".
QUORV_API void Nombre_Campo(TEnumCampo campo, DString& nombre, int32_t variante = 0);
// The short name of a field: a few have their own, the others the name's variant 1.
QUORV_API void Abreviacion_Campo(TEnumCampo campo, DString& texto);
// The text a value is displayed with: the value of a secret field (the password) is shown masked.
// The property editor reads and writes the real value.
QUORV_API void Texto_Mostrado(TEnumCampo campo, TValCampo& valor);
// The fixed magnitude table, then the registered magnitude; 0 (text) for any other number.
QUORV_API TEnumTipoMagnitudes Magnitud_Campo(TEnumCampo campo);

// The number of the run-time field with that name, registering it when new. A display name beginning
// with "{" is a language reference, kept and translated. An owner prefix "TrkPnt", "Wpt" or "Trk"
// before a ":" (after the first character) sets the owner to track point, waypoint or track. A name
// holding "," cannot stand in a field list and is refused with -1.
QUORV_API TEnumCampo Register_Named_Field(char const* nombre, char const* nombre_display,
                                          TEnumTipoMagnitudes magnitud, TTipoObjetoGPS propietario);
// Null when the number is not registered.
QUORV_API char const* Registered_Field_Name(TEnumCampo campo);
// -1 when no run-time field has exactly that name.
QUORV_API TEnumCampo Registered_Field_Id(char const* nombre);
// A copy of the record of a run-time field; false when the number is not registered.
QUORV_API bool Registered_Field(TEnumCampo campo, TCampoRegistrado& registro);
// Appends, in registry order, every run-time field registered with that owner type.
QUORV_API void Anyade_Campos_Registrados(TCampos& campos, TTipoObjetoGPS propietario);
// The unit of a field's values: none for field 313, minutes for 828, else the user's unit of its
// magnitude; and that unit's short name.
QUORV_API TEnumUnidades Unidad_Campo(TEnumCampo campo);
QUORV_API char const* Str_Unidad_Campo(TEnumCampo campo);

// After a change of language: display names that were language references are translated again.
QUORV_API void Retranslate_Registered_Fields();

// The line by which a track file declares a run-time field: "LXQV FIELD:" name "," display name ","
// magnitude.
constexpr char const* kPrefijoDeclaracionCampo = "LXQV FIELD:";
QUORV_API void Write_Field_Declaration(TEnumCampo campo, DString& linea);
// Registers the field of a declaration line; -1 for a line without the prefix or with fewer than three
// parts after it. A magnitude this system does not know registers as 0 (text).
QUORV_API TEnumCampo Read_Field_Declaration(DString const& linea);

// The field of a three-letter sensor code of track files, -1 for any other code; and back, "XXX" for a
// field without a code.
QUORV_API TEnumCampo Sensor_Code_To_Field(DString const& codigo);
QUORV_API void Field_To_Sensor_Code(TEnumCampo campo, DString& codigo);

// Magnitudes this system knows; a number read from outside that is none of them stands for text.
QUORV_API TEnumTipoMagnitudes Magnitud_Conocida(TEnumTipoMagnitudes magnitud);

// How many run-time fields exist.
QUORV_API int32_t Num_Registered_Fields();
