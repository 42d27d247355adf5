#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/balizas.h"

// The common base of routes and tracks: a waypoint list that is also a line, followed by the moving
// object through a nearest-segment search that remembers where it last found the position.
class QUORV_API TTrackRutaBase : public TBalizasBase {
 public:
  TTrackRutaBase(TTipoObjetoGPS tipo, TElementoGPS* padre) : TBalizasBase(tipo, padre) {}

  // Forgets the remembered positions of the nearest-segment search, so the next search looks at the
  // whole line again (after the line's geometry changed).
  void Reset_Search_Cache();

  // Where the last nearest-segment search found the position; -1 none.
  int32_t Cache_Segment = -1;
  double Cache_Distance = -1.0;
};
