#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TMonitorProc;
class TRoutingParams;
class TRuta;
struct TRouteRequest;

// Waypoint building and detailing of a calculated route: what turns the on-road result of a route job
// into a route a driver can follow.

// One waypoint per on-road point (code 1, to be classified), the start and the arrival named and coded
// ("OLC" 21 or "MovingMap" 211 off the road; "MovingMap" 191 or 214), each on-road point after the
// first with the node before it; an end farther from its snapped position than the request's
// off-road threshold (metres; below 0 or not a number: never) gets an extra waypoint at the requested
// position with a straight stretch and an on-road point of its own (1 m/s, 1 s). A stop request ends
// the building where it stands.
QUORV_API void Build_Route_Waypoints(TRoutingParams& parametros, TRouteRequest& peticion);

// Details stretches of the route: each stretch's road shape (the straight line when none), the
// waypoint named after its road and its manoeuvre classified, then the follow-up passes over the range
// detailed. `ultimo` -1 details the next 10 stretches after those already detailed; the arrival is
// always detailed, and roundabouts and marked runs are followed one stretch further. Returns at once,
// changing nothing, while another thread holds the engine's lock. Takes the route's write lock.
QUORV_API void Detail_Route(TRoutingParams& parametros, TRuta& ruta, int32_t& ultimo, TMonitorProc* monitor);
