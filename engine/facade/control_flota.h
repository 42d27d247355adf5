#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"
#include "engine/elements/elemento_gps.h"

class TDatosMovilMovingMap;

// The fleet of moving objects of the document: it owns every moving object and knows which one is
// current (the one the map follows and the profile graph marks).
class QUORV_API TControlFlota : public TElementoGPS {
 public:
  explicit TControlFlota(TElementoGPS* padre = nullptr);
  TControlFlota(TControlFlota const&) = delete;
  TControlFlota& operator=(TControlFlota const&) = delete;
  ~TControlFlota() override;

  // The current moving object, or null.
  TDatosMovilMovingMap* Get_Current_Mobile();
  // Takes ownership; the first object added becomes current.
  TDatosMovilMovingMap* Anyade_Movil(TDatosMovilMovingMap* movil);
  // Deletes the object; the current one becomes none when it was that one.
  void Elimina_Movil(TDatosMovilMovingMap* movil);
  void Set_Current_Mobile(TDatosMovilMovingMap* movil);

  VectorP<TDatosMovilMovingMap> moviles;

 private:
  TDatosMovilMovingMap* actual_ = nullptr;
};
