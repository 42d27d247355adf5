#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/base/vectores.h"

class TItemXML;
class TMapa;

// One side of a combination rule: the map it names (by identifier, else by file extension) and the
// layers hidden on that map while the rule holds.
class QUORV_API TMapCombinationSide {
 public:
  TMapCombinationSide() : Hidden_Layers(10, 10) {}

  // Identifiers below 2 name no map: 0 and 1 are what maps without an identifier of their own carry.
  bool Matches(TMapa const& mapa) const;
  bool Valid() const { return Id != 0 || !Type.IsEmpty(); }

  int32_t Id = 0;
  // A file extension, without the point.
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
// both drawn hide their layers. The rules come from "MixMapRules.xml" in the program folder.
class QUORV_API TMapCombinationSet {
 public:
  static constexpr char const* kFichero = "MixMapRules.xml";

  TMapCombinationSet() : Rules(10, 10, true) {}
  TMapCombinationSet(TMapCombinationSet const&) = delete;
  TMapCombinationSet& operator=(TMapCombinationSet const&) = delete;

  // Reads the rules file. A file that cannot be read, or whose root is not "MapRules", leaves the set
  // unloaded and without rules, so that the next application reads it again.
  void Load_Rules();
  // `mapa` is the map whose change led here; the rules do not depend on it.
  void Apply_Rules(VectorP<TMapa>& dibujados, TMapa* mapa);

  // The rules file has been read.
  uint8_t Loaded = 0;
  // Owned, in file order; only rules whose two sides name a map.
  VectorP<TMapCombination> Rules;

 private:
  void Read_Rules(TItemXML const& raiz);
};
