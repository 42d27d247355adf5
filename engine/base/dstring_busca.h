#pragma once

#include "engine/base/export.h"

// Case-insensitive comparison of two C strings, ASCII letters only (a null pointer reads as the empty
// text); the sign of the first difference of the lower-cased bytes.
QUORV_API int Dstrcmpi(char const* a, char const* b);
// The same over at most the first n characters.
QUORV_API int Dstrncmpi(char const* a, char const* b, int n);

// Fills n bytes with the value; n <= 0 does nothing.
QUORV_API void Dsetmem(void* memoria, int n, char valor);
// Clears n bytes; n <= 0 does nothing.
QUORV_API void DZeroMemory(void* memoria, int n);
