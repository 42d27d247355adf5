/*
 * Replays a recorded track as if it were a live moving object. On each view request the document's
 * replay clock is advanced by the rate times the elapsed milliseconds, the track is queried for
 * that moment, and its answer fills position, heading and speed; when there is no usable answer,
 * the base class replies instead. Name and icon follow the same pattern, track first and base
 * class second. The track belongs to the document and may be null, so it is tested before it is
 * locked or read.
 */
#include "engine/navigation/datos_movil_play_track.h"

#include <cmath>

#include "engine/base/temps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/geo/punto_coord.h"
#include "engine/tracks/track_ruta_base.h"
#include "engine/tracks/track_time_query.h"

namespace {

constexpr double kDosPi = 6.283185307179586476925286766559;

}  // namespace

TDatosMovilMovingMapPlayTrack::TDatosMovilMovingMapPlayTrack(TDatos_QuorvGPS* documento_, TTrackRutaBase* track,
                                                             float factor, TElementoGPS* padre)
    : TDatosMovilMovingMap(padre, documento_), track_reproducido(track), factor_velocidad(factor) {
  // The base class compares this kind with 3 to pick the animation icon settings and the "Sim"
  // name, and to leave the day or night field unanswered.
  tipo_fuente = kTipoReplay;
}

TDatosMovilMovingMapPlayTrack::~TDatosMovilMovingMapPlayTrack() = default;

DString TDatosMovilMovingMapPlayTrack::Nombre_Track() {
  DString texto;
  if (track_reproducido == nullptr) return texto;
  TThreadBlockElem bloqueo(track_reproducido, BlockElem_Lectura);
  if (track_reproducido->Get_Description(texto) && !texto.IsEmpty()) return texto;
  // Clears anything Get_Description left behind before the name is asked for.
  texto = "";
  track_reproducido->Nom__Elemento(texto);
  return texto;
}

void TDatosMovilMovingMapPlayTrack::Nom__Elemento(DString& texto) {
  texto = Nombre_Track();
  if (texto.IsEmpty()) texto = "Animation";
}

DString TDatosMovilMovingMapPlayTrack::Display_Name() {
  DString texto = Nombre_Track();
  if (texto.IsEmpty()) return TDatosMovilMovingMap::Display_Name();
  return texto;
}

TElementoGPS* TDatosMovilMovingMapPlayTrack::Get_Played_Track() { return track_reproducido; }

DString TDatosMovilMovingMapPlayTrack::Icon_Bitmap_Name() {
  if (track_reproducido != nullptr) {
    TThreadBlockElem bloqueo(track_reproducido, BlockElem_Lectura);
    char const* icono = track_reproducido->Icon_Name();
    // The returned string is built before the lock's destructor runs, so the characters are read
    // while the track is still held.
    if (icono != nullptr && *icono != '\0') return DString(icono);
  }
  return TDatosMovilMovingMap::Icon_Bitmap_Name();
}

DString TDatosMovilMovingMapPlayTrack::Icon_3D_File() { return TDatosMovilMovingMap::Icon_3D_File(); }

bool TDatosMovilMovingMapPlayTrack::GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo_vista, bool& rota,
                                                  float& velocidad_vista, int32_t& tipo_camara, int32_t modo,
                                                  float& escala) {
  int32_t const transcurrido = punto;
  if (track_reproducido != nullptr && transcurrido != 0 && documento != nullptr) {
    TTempsUTC const reloj = documento->Replay_Clock();
    // Before a replay starts there is no moment to show.
    if (!reloj.Is_Null()) {
      double const tasa = documento->Replay_Rate();
      // The elapsed time is in milliseconds, the clock in seconds: a clock at 1000 s, rate 2 and
      // 500 ms elapsed give 1000 + 2 × 500 × 0.001 = 1001 s.
      TTemps64_UTC const momento(reloj.To_Temps64().segundos + tasa * static_cast<double>(transcurrido) * 0.001);
      TTrackTimeQuery consulta;
      consulta.peticion = TTrackTimeQuery::kPosicion | TTrackTimeQuery::kAltitud | TTrackTimeQuery::kVelocidad |
                          TTrackTimeQuery::kRumbo | TTrackTimeQuery::kRumboGirado;
      bool responde = false;
      {
        // The track may be recorded or edited on another thread meanwhile.
        TThreadBlockElem bloqueo(track_reproducido, BlockElem_Lectura);
        responde = track_reproducido->Position_At_Time(momento, consulta);
      }
      // Past the track's end the track holds its last point; the replay has nothing to show there.
      if (responde && consulta.tras_final == 0 && consulta.posicion.Rellenado()) {
        posicion = consulta.posicion;
        posicion.altitud = consulta.altitud;
        // std::fmod keeps the sign of its first argument, so a negative heading needs one more
        // full turn to land in 0 to 2π: -0.5 rad becomes about 5.78.
        double rumbo = std::fmod(static_cast<double>(consulta.rumbo), kDosPi);
        if (rumbo < 0.0) rumbo += kDosPi;
        rumbo_vista = static_cast<float>(rumbo);
        velocidad_vista = consulta.velocidad;
        // On this path rota, tipo_camara and escala keep the values the caller passed in.
        return true;
      }
    }
  }
  return TDatosMovilMovingMap::GetCoordsView(punto, posicion, rumbo_vista, rota, velocidad_vista, tipo_camara, modo,
                                             escala);
}
