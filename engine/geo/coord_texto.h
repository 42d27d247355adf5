#pragma once

#include "engine/base/dstring.h"
#include "engine/base/export.h"

// Text forms of positions: the angle and coordinate texts shown to the user, the file form of the
// engine's own text formats and the IGC form are members of the point types (engine/geo/punto_coord.h);
// these are the pieces they share.

// The degree mark of the engine's text code page: the byte 0xBA, or 0xC2 0xBA in UTF-8.
QUORV_API char const* Signo_Grado();

// One angle typed freely: degrees, or degrees, minutes and seconds separated by blanks, degree marks,
// apostrophes or double quotes, with a hemisphere letter N, S, E or W anywhere (a latitude with N or S,
// negative for S and W). False with a text when no letter is found ("Error in format lat/lon NO
// quadrant leter found: (N,S,E,W)") or the text is not such an angle (letters of both axes, something
// that is no number, minutes or seconds of 60 or more, a latitude beyond 90 degrees).
QUORV_API bool Parse_Angle_Text(char const* texto, bool& es_latitud, double& grados, DString& error);

// The number that starts the word (after a leading hemisphere letter, if any), negative when the word
// holds 'S' or 'W'. False when the word holds no number there.
QUORV_API bool Parse_Signed_Value(char const* palabra, double& valor);

// The minutes or seconds field of an angle text: the integer part "%02d", a point and `decimales`
// rounded decimals; a value that rounds up to `ciclo` gives "00" and a carry of 1 to the field above.
// Empty for a value that is no angle's part (not finite, or beyond 1e9) or more than 9 decimals.
QUORV_API DString Format_Fraction_With_Carry(double valor, int decimales, int ciclo, int& acarreo);
