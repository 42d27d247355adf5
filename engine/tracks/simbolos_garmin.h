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
