#include "engine/navigation/routing_engine.h"

#include "engine/elements/elemento_gps.h"
#include "engine/maps/cjto_charts.h"

TRoutingEngine::TRoutingEngine(TCjtoCharts* conjunto) : Map_Set(conjunto) {}

TRoutingEngine::~TRoutingEngine() = default;

bool TRoutingEngine::Collect_Networks() {
  Start_Network = End_Network = nullptr;
  Current_Network_Id = 0;
  return false;
}

// Until the network decodes its blocks no node has links to leave by.
int32_t TRoutingEngine::Node_Continuations(TRedMapa*, int32_t, VectorP<TAlternativaRuta>&, bool) { return 0; }

TRoutingEngine* Routing_Engine_Of(TElementoGPS* elemento) {
  // Parents form a short chain (map, map element, map set); the bound only guards a cycle.
  int pasos = 0;
  for (TElementoGPS* e = elemento != nullptr ? elemento->GetPadre() : nullptr; e != nullptr && pasos < 64;
       e = e->GetPadre(), ++pasos) {
    if (auto* conjunto = dynamic_cast<TCjtoCharts*>(e)) return conjunto->Routing_Engine;
  }
  return nullptr;
}
