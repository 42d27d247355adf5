#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TintConfigRtng;
class TRoutingEngine;
struct TRouteRequest;

// What post-processing, detailing and fixed-path routing are given: the engine and the current
// profile's routing mask ("Params_Shortest_Route"; bit value 8 is walking).
class QUORV_API TRoutingParams {
 public:
  static constexpr int32_t kBitAPie = 8;
  // Continuations a fixed-path route follows.
  static constexpr int32_t kContinuacionesFijas = 15;

  explicit TRoutingParams(TRoutingEngine& motor);
  // With whether the map set holds vector maps, and the mask of the profile the caller copied.
  TRoutingParams(TRoutingEngine& motor, bool mapas_vectoriales, int32_t mascara);
  TRoutingParams(TRoutingParams const&) = delete;
  TRoutingParams& operator=(TRoutingParams const&) = delete;
  virtual ~TRoutingParams();

  // Follows the roads from the route's last on-road node (TRoutingEngine::Follow_Road, 15
  // continuations), the detour limit as the start heading; false when nothing was added.
  virtual bool Fixed_Path_Route(TRouteRequest& peticion, float limite_desvio);

  // The current profile's routing mask.
  static int32_t Profile_Mask();
  // Binds the profile's setting; null goes back to the engine's own.
  static void Bind_Mask_Setting(TintConfigRtng* ajuste);

  TRoutingEngine& Engine;
  int32_t Mask;
  uint8_t Vector_Maps = 1;
};
