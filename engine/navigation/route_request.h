#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/geo/punto_coord.h"
#include "engine/navigation/network_hit.h"

class TMonitorProc;
class TRuta;

// One route to calculate, filled by its caller (the routing thread, route planning) and read and
// written by the map set and the route job.
struct TRouteRequest {
  TPuntoCoord Start;
  // Radians; -1.0 none. The map set also uses it as the detour limit, -1.0 for walking.
  float Start_Heading = -1.0f;
  float Start_Radius = 0.0f;
  TPuntoCoord Goal;
  float Goal_Radius = 0.0f;
  // Stretches to detail at once; 0 all.
  int32_t Stretches_At_Once = 0;
  // The positions the ends are snapped from.
  TPuntoCoord Start_Snap_Position;
  TPuntoCoord Goal_Snap_Position;
  // May be null.
  TMonitorProc* Monitor = nullptr;
  void* Caller_Value = nullptr;
  // Filled by the job.
  TPuntoCoord Snapped_Start;
  TPuntoCoord Snapped_Goal;
  // Where the map set placed the two ends.
  TNetworkHit Start_Hit;
  TNetworkHit Goal_Hit;
  // Not owned.
  TRuta* Route = nullptr;
  DString Error;
  int32_t Attempts = 0;
  uint8_t Further_Passes = 0;
  int32_t Lowest_Penalty = 0;
  // Milliseconds.
  uint32_t Time_To_Search = 0;
  uint32_t Time_Search = 0;
  uint32_t Time_Post = 0;
  uint32_t Time_Detail = 0;
};
