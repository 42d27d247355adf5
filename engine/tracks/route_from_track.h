#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TRuta;
class TVolGPS;

// Leg mode of Route_From_Track that leaves straight legs between the waypoints.
constexpr int32_t kRutaTramosRectos = 5;
// The steady speed (m/s) of the times given to a track without usable ones, so that its points can be
// matched with those of its reduced copy by time.
constexpr double kVelocidadTiemposRuta = 100.0;
// A track shorter than this (seconds) gets such times as well.
constexpr double kDuracionMinimaRuta = 2.0;

// Replaces the route's waypoints by waypoints made from the track: the track is thinned to `objetivo`
// points (its integer part; not a number or below 0 counts as 0) and its points are walked in order.
// The first point gives "Start", each point at which the next reduced point is reached a number, each
// point with attachments a waypoint named by their text (with a copy of them, and the file of an icon
// attachment as symbol name), and the last point "End". Every waypoint but "End" takes as its leg the
// track points from it to the next waypoint, both included, unless `modo_tramos` is
// kRutaTramosRectos. The track is left as it was; the caller marks the route modified.
// False, the route untouched, for a null track or route, a track without points or a route that
// refuses edits.
QUORV_API bool Route_From_Track(TVolGPS* track, TRuta* ruta, int32_t modo_tramos, double objetivo);
