#pragma once

#include <cstdint>

#include "engine/base/export.h"

class DString;
class TBaliza;
class TRoutingParams;
class TRuta;

// The last follow-up pass of route detailing: what the driver sees and hears of each manoeuvre.
//
// Arrows, only with "DrawOnRoadRouteArrows" on, over the whole route from the last waypoint down: an
// on-road point gets a green arrow along the road through its waypoint (30 m of the stretch before and
// 30 m of the stretch after, the whole stretch after for a roundabout; a run's marks set the rest)
// with a five-point head, and an arrow that overlaps the next one ahead takes that one in (the later
// point's state becomes 99; a closing 1601 there goes, the last stretch dropping by one).
//
// Cues, from the first waypoint to the last stretch: each waypoint's symbol (the roundabout's icon
// carried to its exit), its voice word's sound file with the proximity warnings for the leg that
// arrives at it (attached once), and the point value 0.001.
QUORV_API void Attach_Arrows_And_Cues(TRoutingParams& parametros, TRuta& ruta, int32_t primera, int32_t& ultimo);

// The arrow icon of the waypoint's code as its symbol, from the carried symbol name (504 keeps the
// carried name itself); the cached picture dropped so that it is looked up again. A code without icon
// changes nothing.
QUORV_API void Set_Manoeuvre_Symbol(TBaliza& baliza, DString const& llevado);
