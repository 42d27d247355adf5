#include "engine/navigation/routing_engine.h"

TRoutingEngine::TRoutingEngine(TCjtoCharts* conjunto) : Map_Set(conjunto) {}

TRoutingEngine::~TRoutingEngine() = default;
