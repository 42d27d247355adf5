#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/facade/perfil_ruta.h"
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
  int32_t Stretches_At_Once = 20;
  // The positions the ends are snapped from.
  TPuntoCoord Start_Snap_Position;
  TPuntoCoord Goal_Snap_Position;
  // May be null.
  TMonitorProc* Monitor = nullptr;
  void* Caller_Value = nullptr;
  // Filled by the job.
  TPuntoCoord Snapped_Start;
  TPuntoCoord Snapped_Goal;
  // Where the map set placed the two ends: taken unchanged by the job when the node is at least 0, or
  // the road id and both end nodes are; with every field unset the job snaps the end itself.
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
  // Metres from the road beyond which the start or the goal counts as off the road; below 0 never.
  float Start_Off_Road = -1.0f;
  float Goal_Off_Road = -1.0f;
  // The job of the navigation's route call that asked, -1 none.
  int32_t Job_Index = -1;
  // The destination's manoeuvre code; 0 means the plain end (402).
  int32_t End_Code = 0;
  // 2: the main-road route, every on-road point a waypoint at its node; else the on-road result goes
  // to waypoint building and detailing.
  int32_t Mode = 0;
  // The routing profile the caller copied on the settings' thread; read instead of the settings when
  // filled.
  TPerfilRuta Profile;
  uint8_t Profile_Filled = 0;
  // Set by the calculation when the user should accept the route before it is followed.
  uint8_t Confirm_Route = 0;
};
