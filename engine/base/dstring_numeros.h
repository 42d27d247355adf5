#pragma once

#include "engine/base/export.h"

QUORV_API bool Disdigit(char c);
// The value 0-15 of a hexadecimal digit (either case); -1 for any other character.
QUORV_API int Valor_Hex(char c);

// Lenient decimal reading in the C locale whatever the process locale: leading spaces, one optional
// "-", the integer digits, then the digits after the first "." of the text (with `coma` also the first
// ",", the earlier mark counting). There is no exponent form; a text without a number gives 0.
QUORV_API double Datof(char const* texto, bool coma);
// The number a whole text writes, read exactly in the C locale whatever the process locale: blanks
// around it, one optional sign, digits with at most one decimal mark ("."; with `coma` a "," also
// serves when the text has no "."), then an optional exponent ("e" or "E", a sign, digits), as the
// header texts of other programs write small and large values ("1e-05"). False, with `valor`
// unchanged, for any other text (empty, words, hexadecimal, infinities, NaN) and for a value beyond a
// double's range.
QUORV_API bool Datof_Completo(char const* texto, bool coma, double& valor);
