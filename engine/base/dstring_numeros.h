#pragma once

#include "engine/base/export.h"

QUORV_API bool Disdigit(char c);
// The value 0-15 of a hexadecimal digit (either case); -1 for any other character.
QUORV_API int Valor_Hex(char c);

// Lenient decimal reading in the C locale whatever the process locale: leading spaces, one optional
// "-", the integer digits, then the digits after the first "." of the text (with `coma` also the first
// ",", the earlier mark counting). There is no exponent form; a text without a number gives 0.
QUORV_API double Datof(char const* texto, bool coma);
