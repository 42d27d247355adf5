#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/thread_zkv.h"
#include "engine/base/vectores.h"

class TAlternativaRuta;
class TCjtoCharts;
class TElementoGPS;
class TRedMapa;

// The one object through which route calculations and the map side's junction questions reach the
// road networks of the loaded-map set that owns it. Calculations, network-cache releases and
// detailing take its lock, so the routing thread and the user-interface thread never work on the
// networks at once. This form holds what the address search asks: the networks collected from the
// map set, the current (start) network, and the roads that meet at a node. The route jobs, virtual
// nodes and network table come with the route search.
class QUORV_API TRoutingEngine {
 public:
  explicit TRoutingEngine(TCjtoCharts* conjunto);
  TRoutingEngine(TRoutingEngine const&) = delete;
  TRoutingEngine& operator=(TRoutingEngine const&) = delete;
  virtual ~TRoutingEngine();

  TCriticalSection* Lock() { return &seccion_; }
  // Bytes of network data the engine holds of its own: the networks belong to the maps, so none.
  int64_t Network_Memory() const { return 0; }

  // Takes the networks of the map set's vector maps; the last loaded one becomes the start network.
  // False when no network is loaded. Without a route search there is nothing to collect here.
  virtual bool Collect_Networks();
  // The continuations that leave a node of a network, appended to the list (owning): each with the
  // road's shape from the node, its far end and, in `etiqueta`, the road's name. With `todas` every
  // link counts, usable or not. The count appended; 0 for a network that holds no links.
  virtual int32_t Node_Continuations(TRedMapa* red, int32_t nodo, VectorP<TAlternativaRuta>& lista, bool todas);

  // Not owned; the same network for a search inside one map.
  TRedMapa* Start_Network = nullptr;
  TRedMapa* End_Network = nullptr;
  // The current network's identifier (2..63 when several networks take part), 0 inside one network.
  int32_t Current_Network_Id = 0;
  // Not owned: the set owns the engine.
  TCjtoCharts* Map_Set;

 private:
  TCriticalSection seccion_;
};

// The routing engine of the map set the element hangs from (the first ancestor, itself excluded, that
// is a loaded-map set), or null.
QUORV_API TRoutingEngine* Routing_Engine_Of(TElementoGPS* elemento);
