#pragma once

// The symbol names of other programs and devices, turned into this system's own.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// The system's symbol name for an OziExplorer symbol number; empty when there is none.
QUORV_API DString Ozi_Symbol_Name(int32_t numero);
// The system's symbol name for the form other programs write (case ignored); the text itself when
// it names no symbol.
QUORV_API DString Symbol_Name_From_Alias(char const* texto);

// The MLR icon code of a symbol name (case ignored); 53 ("Waypoint") for a name that has none here.
QUORV_API int32_t MLR_Symbol_Code(char const* nombre);
// The symbol name of an MLR icon code; a one-character text holding the code's character when no
// symbol has it.
QUORV_API DString MLR_Symbol_Name(int32_t codigo);
// The Magellan icon code of a symbol name (case ignored); "ai" ("Waypoint") when none has one.
QUORV_API DString Magellan_Symbol_Code(char const* nombre);
// The symbol name of a Magellan icon code (compared with case); empty when none has it.
QUORV_API DString Magellan_Symbol_Name(char const* codigo);
