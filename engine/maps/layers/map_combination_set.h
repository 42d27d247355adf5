#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TMapa;

// One side of a combination rule: the map it names (by identifier, else by file extension) and the
// layers hidden on that map while the rule holds.
class QUORV_API TMapCombinationSide {
 public:
  TMapCombinationSide() : Hidden_Layers(10, 10) {}

  int32_t Id = 0;
  DString Type;
  Vector<int> Hidden_Layers;
};

// A pair of vector maps that cover the same ground, with the layers of each that would be drawn twice.
class QUORV_API TMapCombination {
 public:
  TMapCombinationSide Side[2];
};

// The layer visibility rules for pairs of vector maps that the loaded-map set applies to its drawn
// maps after every change: every layer is first switched on again, then the rules whose two maps are
// both drawn hide their layers.
class QUORV_API TMapCombinationSet {
 public:
  TMapCombinationSet() : Rules(10, 10, true) {}
  TMapCombinationSet(TMapCombinationSet const&) = delete;
  TMapCombinationSet& operator=(TMapCombinationSet const&) = delete;

  // `mapa` is the map whose change led here; the rules do not depend on it.
  void Apply_Rules(VectorP<TMapa>& dibujados, TMapa* mapa);

  // The rules file has been read.
  uint8_t Loaded = 0;
  // Owned, in file order.
  VectorP<TMapCombination> Rules;
};
