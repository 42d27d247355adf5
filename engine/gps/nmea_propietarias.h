#pragma once

// The proprietary waypoint, route and track sentences of the Magellan and MLR protocols. Readers
// throw a TErrorPr with the raw sentence as detail; every failure may be retried except a route
// waypoint that was not received.

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/gps/nmea_sentence.h"

class TBaliza;
class TBalizasBase;
class TPuntVol;

// ---- Magellan (positions in WGS 84, datum number 0) ----

// Position, altitude in whole metres (below -200 written as 0), "M", name, comment, symbol code.
QUORV_API void Write_PMGNWPL(TNmeaSentence& s, TBaliza const& baliza);
QUORV_API void Read_PMGNWPL(TNmeaSentence const& s, TBaliza& baliza);
// Position, altitude, "M", time of day, "A", an empty name and the date ddmmyy.
QUORV_API void Write_PMGNTRK(TNmeaSentence& s, TPuntVol const& punto);
QUORV_API void Read_PMGNTRK(TNmeaSentence const& s, TPuntVol& punto);
// Message `numero` of `mensajes`: "c", the route number (at least 1), the route name, then the given
// waypoints' names in capitals.
QUORV_API void Write_PMGNRTE(TNmeaSentence& s, int32_t mensajes, int32_t numero, int32_t numero_ruta,
                             char const* nombre_ruta, TBalizasBase const& ruta, int32_t desde, int32_t hasta);
// Adds copies of the named received waypoints to the route; with `con_nombre` the route name follows
// the route number. Answers the message count and number.
QUORV_API void Read_PMGNRTE(TNmeaSentence const& s, TBalizasBase const& recibidas, TBalizasBase& ruta,
                            bool con_nombre, int32_t& mensajes, int32_t& numero);

// ---- MLR (positions in the engine's datum) ----

// Position, then one field: the name padded or cut to 6 characters, the symbol's code character and
// the comment.
QUORV_API void Write_MLR_WPL(TNmeaSentence& s, TBaliza const& baliza);
QUORV_API void Read_MLR_WPL(TNmeaSentence const& s, TBaliza& baliza);
// A track point record; answers the point number.
QUORV_API int32_t Read_WPWPL(TNmeaSentence const& s, TPuntVol& punto);
// Message `numero` (from 0) of `mensajes`: "C", the route number, then waypoints 5n to 5n+4.
QUORV_API void Write_MLR_GPRTE(TNmeaSentence& s, int32_t mensajes, int32_t numero, int32_t numero_ruta,
                               TBalizasBase const& ruta);
// The route is named "RTE" and its number; up to five named received waypoints are added.
QUORV_API void Read_MLR_GPRTE(TNmeaSentence const& s, TBalizasBase const& recibidas, TBalizasBase& ruta,
                              int32_t& mensajes, int32_t& numero);
