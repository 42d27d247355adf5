#pragma once

#include <cstdint>

#include "engine/base/dstring.h"
#include "engine/base/export.h"
#include "engine/navigation/datos_movil_moving_map.h"

class TDatos_QuorvGPS;
class TTrackRutaBase;

// A moving object that follows a recorded track in time instead of taking fixes: at every frame the
// document's replay clock and rate give the moment, and the track gives the position, heading and speed
// there. Kind 3 (a simulated object): no recording track, no live tracking, no clock adjustment.
class QUORV_API TDatosMovilMovingMapPlayTrack : public TDatosMovilMovingMap {
 public:
  static constexpr int32_t kTipoReplay = 3;

  // `track` is the document's (not owned; may be null). `factor` is the replay speed factor the fleet
  // control gives.
  TDatosMovilMovingMapPlayTrack(TDatos_QuorvGPS* documento, TTrackRutaBase* track, float factor,
                                TElementoGPS* padre = nullptr);
  ~TDatosMovilMovingMapPlayTrack() override;

  // The track's description, else its name, else "Animation".
  void Nom__Elemento(DString& texto) override;
  // `punto` carries the milliseconds since the previous frame and `modo` is passed on. With a track, a
  // set replay clock and elapsed time: the track's state at the replay clock plus the rate × the elapsed
  // time, read under the track's lock. Otherwise, or before the track answers for that moment (past its
  // end), the moving object's own answer.
  bool GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo_vista, bool& rota, float& velocidad_vista,
                     int32_t& tipo_camara, int32_t modo, float& escala) override;
  TElementoGPS* Get_Played_Track() override;
  // The track's icon name, else the moving object's.
  DString Icon_Bitmap_Name() override;
  DString Icon_3D_File() override;
  // As Nom__Elemento, falling back to the moving object's shown name.
  DString Display_Name() override;

  // Not owned.
  TTrackRutaBase* track_reproducido = nullptr;
  float factor_velocidad = 1.0f;

 private:
  // The track's description, else its name; empty without either.
  DString Nombre_Track();
};
