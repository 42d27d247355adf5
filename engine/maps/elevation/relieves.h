#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TRelieve;

// The data root's reliefs (element type 29, "Relleus"): the reliefs opened as reliefs, the reliefs of
// the loaded maps' hypermaps that the loaded-map set hands in, and both together. Queries go to the
// list in use: both together while "Dems_as_Maps" is on (the loaded maps' reliefs are then shown and
// asked like the user's own), else only the own reliefs. UI thread only.
class QUORV_API TRelieves : public TElementoGPS {
 public:
  explicit TRelieves(TElementoGPS* padre);
  TRelieves(TRelieves const&) = delete;
  TRelieves& operator=(TRelieves const&) = delete;
  ~TRelieves() override;

  // The list in use.
  int32_t Count() const;
  bool Is_Valid_Index(int32_t i) const;
  // Null outside the list in use.
  TRelieve* Get(int32_t i) const;
  // The combined list again: the own reliefs, then the map reliefs.
  void Rebuild_All();

  // Owned; kept finest grid first.
  VectorP<TRelieve> Own_Reliefs;
  // Not owned: they belong to the loaded maps, and leave this list before their maps are deleted.
  VectorP<TRelieve> Map_Reliefs;
  // Not owned.
  VectorP<TRelieve> All_Reliefs;

 private:
  VectorP<TRelieve> const& En_Uso() const;
};
