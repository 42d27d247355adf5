#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

struct TMD5Context;

// The signature line of this system's IGC files: "GAA23DE96" and the MD5 digest, as 32 upper-case
// hexadecimal digits, of every byte before the line followed by the key of "IGC_Signature_Salt". It
// tells a file this system wrote and nobody changed since; it is no proof of who wrote it, since every
// installation shares the default key.
QUORV_API void IGC_Signature_Start(TMD5Context& contexto);
QUORV_API void IGC_Signature_Add(TMD5Context& contexto, void const* datos, int64_t longitud);
// Ends the digest with the key and gives the line, without a line end.
QUORV_API DString IGC_Signature_Line(TMD5Context& contexto);
// A line with either of the program's tags (the older "GAA23DE95" too).
QUORV_API bool IGC_Is_Signature_Line(char const* texto);
// Whether the line holds the "GAA23DE96" tag and then, with every "G", CR, LF, tab and blank removed,
// exactly the 32 digits of the bytes' digest with the key.
QUORV_API bool IGC_Check_Signature(void const* bytes, int64_t longitud, char const* linea);
