#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"

class TCjtoCharts;
class TRedMapa;

// The one object through which route calculations reach the road networks of the loaded-map set
// that owns it. Calculations, network-cache releases and detailing take its lock, so the routing
// thread and the user-interface thread never work on the networks at once.
class QUORV_API TRoutingEngine {
 public:
  explicit TRoutingEngine(TCjtoCharts* conjunto);
  TRoutingEngine(TRoutingEngine const&) = delete;
  TRoutingEngine& operator=(TRoutingEngine const&) = delete;
  ~TRoutingEngine();

  TCriticalSection* Lock() { return &seccion_; }
  // Bytes of network data the engine holds of its own: the networks belong to the maps, so none.
  int64_t Network_Memory() const { return 0; }

  // Not owned; the same network for a search inside one map.
  TRedMapa* Start_Network = nullptr;
  TRedMapa* End_Network = nullptr;
  // Not owned: the set owns the engine.
  TCjtoCharts* Map_Set;

 private:
  TCriticalSection seccion_;
};
