#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/baliza.h"

class TRoutingParams;
class TRuta;

// The follow-up passes of route detailing over a detailed range of a calculated route: from the first
// waypoint detailed to the last stretch detailed. Each takes the route's write lock itself (a holder
// of the lock may take it again).

// A waypoint's manoeuvre code: the waypoint's spare index, which it carries and copies without reading.
inline int32_t Manoeuvre_Code(TBaliza const& b) { return b.indice_spare; }
inline void Set_Manoeuvre_Code(TBaliza& b, int32_t codigo) { b.indice_spare = codigo; }

// Pass 1: a run of marked stretches from a waypoint coded 1600 to the first 1601 after it (up to the
// last stretch) is classified once more as one junction, the engine's stop node standing for the run;
// the code goes to the run's first waypoint, and with "DrawOnRoadRouteArrows" on both the first and
// the closing waypoint carry 100000 more until their arrows are built. The scan goes on after the
// closing waypoint's stretch. The engine's lock is the caller's.
QUORV_API void Reclassify_Marked_Runs(TRoutingParams& parametros, TRuta& ruta, int32_t primera, int32_t ultimo);

// Pass 2: a roundabout entry (501 or 550) followed, up to the last stretch, by 1 to 8 passed or left
// exits (502, 504; 403 passed over, any other code ends the count) becomes 505-512 or 551-558.
QUORV_API void Number_Roundabout_Exits(TRoutingParams& parametros, TRuta& ruta, int32_t primera, int32_t ultimo);

// Pass 3, from the last stretch back to the first waypoint (never below 1): a junction coded 2000
// (102000 with the arrows' mark) stays only as a turn of 40 degrees or more between the last 20 m of
// the stretch before and the first 20 m of the stretch after (201 to the right, 302 to the left), and a
// marked one not before a roundabout less than 30 m ahead. Waypoints coded 0, 403, 502 and 1600-1602
// and the junctions dropped go, each joining its stretch to the one before; a dropped 102000 takes the
// closing 101601 that then stands at its place with it. The last stretch drops by one per waypoint
// removed.
QUORV_API void Settle_Junctions(TRoutingParams& parametros, TRuta& ruta, int32_t primera, int32_t& ultimo);
