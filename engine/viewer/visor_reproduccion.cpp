// Track playback: a loaded track (or a simulated route) driven on the map by a replay object along
// its recorded times, with pause, normal speed, fast and stop, and the moving-map state the panels
// show for it.

#include <cmath>

#include "engine/base/idioma_def_gps.h"
#include "engine/elements/thread_block_elem.h"
#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/tracks/ruta.h"
#include "engine/tracks/vol_gps.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

constexpr uint32_t kCajaError = 16;
constexpr int32_t kLineaSinTiempos = 233;
// The port entry that takes replayed fixes as a receiver would send them.
constexpr int32_t kPuertoReproduccion = -104;
// Transition speeds at or below this count as standing still; above it Get_MovingMap_State answers
// 0.
constexpr float kTransicionParada = 0.0001f;

// Uses datos without a test, so callers check it for null first.
void Sin_Tiempos(TDatos_QuorvGPS* datos) {
  datos->MessageBox(TIdiomaDefGPS::Texto('R', kLineaSinTiempos).c_str(), TIdiomaDefGPS::Texto('E', 1).c_str(),
                    kCajaError, 0);
}

TVolGPS* Primer_Track(TDatos_QuorvGPS& datos) {
  for (int32_t i = 0; i < datos.tracks.Count(); ++i) {
    if (TVolGPS* t = datos.tracks.Track(i)) return t;
  }
  return nullptr;
}

}  // namespace

// The order of the tests decides the answer: a moving transition (0) hides the flags, then fast
// (5) comes before forward (4), plain play (1) and pause (2). Without a fleet selection the answer
// is 3, whatever the flags say.
int32_t TVisor_QuorvGPS_Comun::Get_MovingMap_State() {
  if (datos == nullptr || !datos->flota.Is_Active_With_Selection()) return 3;
  if (Is_CPU100_Mode()) {
    if (std::fabs(transicionador.velocidad) > kTransicionParada) return 0;
    if (datos->replay_avance_rapido != 0) return 5;
    if (datos->replay_pausa == 0) return datos->replay_adelante != 0 ? 4 : 1;
    return 2;
  }
  return datos->replay_pausa != 0 ? 2 : 3;
}

bool TVisor_QuorvGPS_Comun::Query_30() {
  return datos != nullptr && datos->ruta_simulada != nullptr && datos->Find_Route(datos->ruta_simulada) != nullptr;
}

// Picks up a flagged replay where its clock stands, or starts the document's first track from its
// beginning. Returns false when there is no document, no track or no start time.
bool TVisor_QuorvGPS_Comun::Start_Playback() {
  if (datos == nullptr) return false;
  TVolGPS* primero = Primer_Track(*datos);
  if (primero == nullptr) return false;
  bool const en_curso = datos->replay_pausa != 0 || datos->replay_adelante != 0 || datos->replay_avance_rapido != 0;
  // With a track and one of the flags set, reloj_replay is not rewritten here, so a paused replay
  // goes on from its own time.
  if (datos->track_replay != nullptr && en_curso) {
    Begin_Playback_State();
    return true;
  }
  if (!(datos->replay_pausa != 0 && datos->track_replay != nullptr)) {
    // The start time is tested before a field is written, so a track without one leaves the
    // present replay state as it was.
    TTempsUTC const inicio = primero->Start_Time();
    if (inicio.Is_Null()) return false;
    datos->track_replay = primero;
    datos->ruta_simulada = nullptr;
    datos->reloj_replay = inicio;
  }
  if (datos->reloj_replay.Is_Null()) return false;
  Begin_Playback_State();
  return true;
}

// Common entry of the play methods. The caller sets reloj_replay and the track or route first,
// because this method only clears the flags and reads them.
void TVisor_QuorvGPS_Comun::Begin_Playback_State() {
  if (datos == nullptr) return;
  datos->replay_pausa = 0;
  datos->replay_adelante = 0;
  datos->replay_avance_rapido = 0;
  // The source call is made only for the replay port and an inactive fleet, so starting another
  // track during a replay does not reach it.
  if (TConfig::Global().Puertos.Get_Port(0).Port_Id == kPuertoReproduccion && !datos->flota.Is_Active()) {
    datos->Start_Or_Stop_Source(0, true, false, true, 0);
  }
  TDatosMovilMovingMap* movil = datos->ruta_simulada != nullptr ? datos->flota.Replay_Track(datos->ruta_simulada)
                                                                  : datos->Start_Replay(false);
  // A null result keeps the previous conductor_vista.
  if (movil != nullptr) conductor_vista = movil;
  Start_CPU100_Mode();
}

void TVisor_QuorvGPS_Comun::Stop_Playback() {
  if (datos == nullptr) return;
  datos->flota.Reset_Selection();
  datos->replay_pausa = 0;
  datos->replay_adelante = 0;
  datos->replay_avance_rapido = 0;
  datos->track_replay = nullptr;
  datos->ruta_simulada = nullptr;
  Stop_Routing();
  // Checked after the replay pointers are cleared: a focused element goes if it is not owned here,
  // or if it has type 12 and is not also the document's selection.
  if (seleccionado != nullptr &&
      (!Owns_Element(seleccionado) || (seleccionado->tipo_obj == 12 && seleccionado != datos->seleccionado))) {
    seleccionado = nullptr;
  }
}

// Acts only in state 1, so a request during a transition, in forward or in fast changes nothing.
void TVisor_QuorvGPS_Comun::Pause_Playback() {
  if (datos == nullptr || Get_MovingMap_State() != 1) return;
  datos->replay_pausa = 1;
  datos->replay_adelante = 0;
  datos->replay_avance_rapido = 0;
}

// At most one of paused, forward and fast is set: a speed chosen while paused plays.
void TVisor_QuorvGPS_Comun::Play_Normal_Speed() {
  if (datos == nullptr) return;
  // Start_Playback clears the three flags through Begin_Playback_State, so the speed must be set
  // after it.
  if (!Is_CPU100_Mode() && !Start_Playback()) return;
  datos->replay_pausa = 0;
  datos->replay_adelante = 1;
  datos->replay_avance_rapido = 0;
}

void TVisor_QuorvGPS_Comun::Play_Fast() {
  if (datos == nullptr) return;
  if (!Is_CPU100_Mode() && !Start_Playback()) return;
  datos->replay_pausa = 0;
  datos->replay_adelante = 0;
  datos->replay_avance_rapido = 1;
}

void TVisor_QuorvGPS_Comun::Play_Track_From_Point(TVolGPS* track, int32_t punto) {
  if (datos == nullptr || track == nullptr) return;
  if (track->Has_No_Times()) {
    Sin_Tiempos(datos);
    return;
  }
  // A point without a time ends the call before the replay state is touched.
  TTempsUTC const tiempo = track->Point_Time(punto);
  if (tiempo.Is_Null()) return;
  datos->reloj_replay = tiempo;
  datos->track_replay = track;
  datos->ruta_simulada = nullptr;
  Begin_Playback_State();
  // The route following also depends on OffRoadOnRoadMode here, which Play_Track does not ask.
  if (track->Num_Points() > 2 && static_cast<int32_t>(TConfig::Global().OffRoadOnRoadMode) == 0) {
    Follow_Element_Route(track);
  }
}

void TVisor_QuorvGPS_Comun::Play_Track(TVolGPS* track) {
  if (datos == nullptr || track == nullptr || track->Num_Points() < 2) return;
  if (track->Has_No_Times()) {
    Sin_Tiempos(datos);
    return;
  }
  TTempsUTC const inicio = track->Start_Time();
  if (inicio.Is_Null()) return;
  datos->reloj_replay = inicio;
  datos->track_replay = track;
  datos->ruta_simulada = nullptr;
  Begin_Playback_State();
  if (callback_close_page != nullptr) callback_close_page(callback_close_page_user, -1);
  if (track->Num_Points() > 2) Follow_Element_Route(track);
}

void TVisor_QuorvGPS_Comun::Follow_Element_Route(TElementoGPS* elemento) {
  if (datos == nullptr) return;
  // Routes are searched before tracks; an element that is neither is ignored.
  TTrackRutaBase* linea = datos->Find_Route(elemento);
  if (linea == nullptr) linea = datos->Find_Track(elemento);
  if (linea == nullptr) return;
  if (!datos->flota.Is_Active()) Set_MovingMap(-1);
  datos->flota.Follow_Route(linea, true, 1);
}

void TVisor_QuorvGPS_Comun::Simulate_Along(TTrackRutaBase* linea) {
  if (datos == nullptr || linea == nullptr) return;
  auto* ruta = dynamic_cast<TRuta*>(linea);
  auto* track = dynamic_cast<TVolGPS*>(linea);
  TTempsUTC ahora;
  ahora.Set_Ahora();
  // A computed route is timed from now by its road data; the play starts at the line's own start.
  if (ruta != nullptr) {
    // The write lock covers only the timing and is released at the end of this block, before the
    // fleet is called.
    TThreadBlockElem bloqueo(ruta, BlockElem_Escritura);
    ruta->Set_Times_From_Road_Data(ahora);
  }
  TTempsUTC inicio = linea->Start_Time();
  // A line with a null start, or one at or before Unix second 0, is played from the present time.
  if (inicio.Is_Null() || inicio.Unix_Seconds() <= 0.0) inicio = ahora;
  datos->reloj_replay = inicio;
  datos->ruta_simulada = ruta;
  // A route clears the track pointer, so Begin_Playback_State can choose between them by
  // ruta_simulada alone.
  datos->track_replay = ruta == nullptr ? track : nullptr;
  Begin_Playback_State();
  datos->flota.Follow_Route(linea, true, 1);
  TConfig::Global().IsRoutingNow = false;
}
