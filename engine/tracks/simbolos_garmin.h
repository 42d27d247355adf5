#pragma once

// The symbol names of other programs and devices, turned into this system's own, and the course
// point types of course files.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

// One row of the symbol table. Codes of -1 mean the row has none.
struct TGarminIcon {
  int32_t garmin_id;
  int32_t ozi_numero;
  int32_t mlr_codigo;
  int32_t d103_numero;
  char const* alternativo;  // the form other programs write; the name itself when there is no other
  char const* nombre;
  char const* magellan_codigo;  // nullptr when the row has none
};

// The engine-wide table, built on first use (once, whatever the number of threads asking).
QUORV_API VectorP<TGarminIcon> const& Garmin_Symbol_Table();

// The Garmin id of a symbol name (case ignored); 18 ("Waypoint") for an unknown name.
QUORV_API int32_t Garmin_Symbol_Id(char const* nombre);
// The symbol name of a Garmin id; "_garminID" and the id when no row has it.
QUORV_API DString Garmin_Symbol_Name(int32_t id);
// The D103 symbol number of a symbol name (case ignored); 0 when unknown or when the row has none.
QUORV_API int32_t Garmin_Symbol_D103(char const* nombre);
// The symbol name of a D103 symbol number; empty when none has it.
QUORV_API DString Garmin_Symbol_Name_D103(int32_t numero);

// The system's symbol name for an OziExplorer symbol number; empty when there is none.
QUORV_API DString Ozi_Symbol_Name(int32_t numero);
// The system's symbol name for the form other programs write (case ignored); the text itself when
// it names no symbol.
QUORV_API DString Symbol_Name_From_Alias(char const* texto);

// The MLR icon code of a symbol name (case ignored): -1 for a row without one, 53 ("Waypoint") for
// an unknown name.
QUORV_API int32_t MLR_Symbol_Code(char const* nombre);
// The symbol name of an MLR icon code; a one-character text holding the code's character when no
// symbol has it, empty for a code that is no character (outside 1-255).
QUORV_API DString MLR_Symbol_Name(int32_t codigo);
// The Magellan icon code of a symbol name (case ignored); "ai" ("Waypoint") when none has one.
QUORV_API DString Magellan_Symbol_Code(char const* nombre);
// The symbol name of a Magellan icon code (compared with case); empty when none has it.
QUORV_API DString Magellan_Symbol_Name(char const* codigo);

// The index (0-15) of a course point type name of course files, compared with case; 0 ("Generic")
// when unknown.
QUORV_API int32_t Course_Point_Type_Id(char const* nombre);
