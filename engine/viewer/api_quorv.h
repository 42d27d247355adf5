// The word handling of the program interface's requests, apart from the viewer so that it can be
// checked and fuzzed on its own.

#ifndef QUORV_ENGINE_VIEWER_API_QUORV_H
#define QUORV_ENGINE_VIEWER_API_QUORV_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/dstring.h"
#include "engine/base/export.h"

class TBalizas;
class TPuntoGrados;

// The longest request line read; longer lines are cut.
inline constexpr size_t kApiLineaMaxima = 200;

// A request line as another program sent it: at most 200 bytes, taken up to the first NUL byte and
// cut at the first line feed, split at the first "|" into the letter text and the parameter text.
// False (and `error` "Error in TX format") for a line without "|".
QUORV_API bool API_Split_Line(char const* datos, size_t longitud, DString& letra, DString& parametros, DString& error);

// The text split at every `separador`, empty words kept; an empty text has no word.
QUORV_API std::vector<std::string> API_Words(char const* texto, char separador);

// A whole word (blanks around it allowed) read as a number in the C locale; false for anything else.
QUORV_API bool API_Number(std::string const& palabra, double& valor);
// Likewise for a whole number that fits 32 bits.
QUORV_API bool API_Integer(char const* palabra, int32_t& valor);

// Degrees another program gives: false for a value that is not finite, a latitude beyond 90 or any
// value of 360 or more in magnitude; a longitude between 180 and 360 in magnitude names a real
// meridian and is folded into -180..180.
QUORV_API bool API_Degrees(double longitud, double latitud, TPuntoGrados& grados);

// ---- The waypoint commands (engine/facade/datos_api.cpp) ----

// Appends a waypoint from degrees in WGS 84, converted into `datum`, marking the list modified; false,
// nothing added, for degrees out of range or a list that refuses edits.
QUORV_API bool API_Add_Waypoint_To(TBalizas& balizas, int32_t datum, double longitud, double latitud, float altitud,
                                   char const* nombre, char const* descripcion, char const* simbolo);
// The text commands "4" to "7" on the list; false (answer untouched) for any other head.
QUORV_API bool API_Waypoint_Command(TBalizas& balizas, int32_t datum, char const* comando, DString& respuesta);

#endif  // QUORV_ENGINE_VIEWER_API_QUORV_H
