#pragma once

#include <cstdint>

#include "engine/base/export.h"

class TRedMapa;
class TRoutingEngine;
class TRuta;
struct TRouteRequest;

// One route calculation on the engine's selected networks, made by the engine for each calculation.
class QUORV_API TRouteJob {
 public:
  explicit TRouteJob(TRoutingEngine& motor);
  TRouteJob(TRouteJob const&) = delete;
  TRouteJob& operator=(TRouteJob const&) = delete;
  virtual ~TRouteJob();

  // Snaps both ends within the squared radius (degrees squared) and searches the route between them
  // into the request's route, inside the old route's corridor when one is given. The search itself
  // comes with the route search; until then no route is found.
  virtual bool Calculate(TRouteRequest& peticion, double radio2, TRuta* antigua, bool acepta_nodo);

  TRoutingEngine& Engine;
  TRedMapa* Start_Network;
  TRedMapa* End_Network;
};
