#include "engine/tracks/track_ruta_base.h"

void TTrackRutaBase::Reset_Search_Cache() {
  Cache_Segment = -1;
  Cache_Distance = -1.0;
}
