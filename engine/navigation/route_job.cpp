#include "engine/navigation/route_job.h"

#include "engine/navigation/routing_engine.h"

TRouteJob::TRouteJob(TRoutingEngine& motor)
    : Engine(motor), Start_Network(motor.Start_Network), End_Network(motor.End_Network) {}

TRouteJob::~TRouteJob() = default;

bool TRouteJob::Calculate(TRouteRequest& /*peticion*/, double /*radio2*/, TRuta* /*antigua*/, bool /*acepta_nodo*/) {
  return false;
}
