#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"

class TRuta;
class TVolGPS;

// A thing moving on the map: the device's own receiver, a fleet vehicle or a replayed track. What is
// here is what the profile graph reads of it: its recorded track, its followed route, how far along
// its line it is and where it is shown.
class QUORV_API TDatosMovilMovingMap : public TElementoGPS {
 public:
  explicit TDatosMovilMovingMap(TElementoGPS* padre = nullptr);
  TDatosMovilMovingMap(TDatosMovilMovingMap const&) = delete;
  TDatosMovilMovingMap& operator=(TDatosMovilMovingMap const&) = delete;
  ~TDatosMovilMovingMap() override;

  // The position shown for the object, with its altitude: the newest fix (an unset point before the
  // first). The mode, cache and ground choices shape it only where on-road snapping and the viewer's
  // shown position exist; here the newest fix is the answer for every mode.
  TPuntoCoord Current_Position(TPuntoCoord& punto, int32_t modo, bool usa_cache, bool suelo);

  // 0 the own GPS, 3 a simulated source.
  int32_t tipo_fuente = 0;
  // Metres along the followed line; -1 none.
  float distancia_ruta = -1.0f;
  // The track the object records into, held by the document's track collection (not owned).
  TVolGPS* track = nullptr;
  // The route it follows, held by the document's route collection (not owned); null none.
  TRuta* ruta = nullptr;
  // The newest fix.
  TPuntoCoord ultima_posicion;
};
