#include <cmath>

#include "engine/facade/config.h"
#include "engine/facade/datos_quorv_gps.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/graphics/zoom_scrolls.h"
#include "engine/maps/elevation/relieve.h"
#include "engine/maps/raster/cache_celdas.h"
#include "engine/navigation/datos_movil_moving_map.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

namespace {

// Speeds below this count as no animation.
constexpr float kVelocidadMinima = 0.0001f;
// A tilt animation moves at more than this (radians per 100 ms).
constexpr float kVelocidadTilt = 0.01f;

}  // namespace

bool TVisor_QuorvGPS_Comun::Animation_Step(uint32_t ms, bool& repintar_ya) {
  bool sigue = false;
  IDC_QuorvGPS* const c = dc;
  if (c == nullptr) return seguir_animando;
  TConfig& cfg = TConfig::Global();

  // 1. Rotation and tilt of the camera.
  if (std::fabs(velocidad_tilt) > kVelocidadMinima || std::fabs(velocidad_rotacion) > kVelocidadMinima) {
    float const f = static_cast<float>(ms) * 0.01f;
    // What remains of the turn, taken before it moves: the stop is decided on the signed remainder,
    // since a folded rotation never "passes" a target beyond half a turn.
    float const resto = Angle_Difference(rotacion_objetivo, c->rotation);
    float const giro = velocidad_rotacion * f;
    c->tilt += velocidad_tilt * f;
    c->SetRotation(c->rotation + giro);
    float const limite = tilt_reducido ? kTiltLimiteReducido : kTiltLimite;
    if (velocidad_tilt > kVelocidadTilt && c->tilt > limite) {
      c->tilt = limite;
      velocidad_tilt = 0.0f;
      c->camera_animation = false;
      Update_Checks();
    }
    if (velocidad_tilt < -kVelocidadTilt && c->tilt < 0.0f) {
      c->tilt = 0.0f;
      velocidad_tilt = 0.0f;
      c->camera_animation = false;
      Global_Release_Textures();
      c->Leave3DMode(true);
      Update_Checks();
      if (cfg.OffRoadOnRoadMode == 1 && datos != nullptr && datos->relieves.Count() > 0) {
        TRelieve* primero = datos->relieves.Get(0);
        if (primero != nullptr) Delete_Element(primero);
      }
    }
    if (std::fabs(velocidad_rotacion) > kVelocidadMinima &&
        ((velocidad_rotacion > 0.0f && giro >= resto) || (velocidad_rotacion < 0.0f && giro <= resto))) {
      c->SetRotation(rotacion_objetivo);
      velocidad_rotacion = 0.0f;
      c->camera_animation = false;
      if (static_cast<int>(cfg.TrackUp_MovingMap) == 0) Update_Checks();
    }
    c->UpdateCamera3D();
    sigue = true;
    repintar_ya = true;
  }

  // 2. The zoom controller's own animations, at the view's tick.
  if (c->IsAnimating()) {
    bool const paso = c->AnimateStep();
    if (paso || c->IsAnimating()) {
      sigue = true;
      repintar_ya = true;
    }
  }

  // 3. A flight.
  if (transicionador.activo) {
    int32_t const r = transicionador.Step(*c);
    if (r == TTransicionador3D::kTerminado) {
      TElementoGPS* siguiente = elemento_a_seguir;
      elemento_a_seguir = nullptr;
      Set_View_Driver(siguiente, false, -1);
      c->camera_animation = false;
      repintar_ya = true;
      Update_Checks();
    } else if (r == TTransicionador3D::kInactivo) {
      // The target stopped answering: nobody drives the camera rather than a flight that has ended.
      if (conductor_vista == &transicionador) conductor_vista = nullptr;
      elemento_a_seguir = nullptr;
      c->camera_animation = false;
      repintar_ya = true;
      Update_Checks();
    } else {
      sigue = true;
      repintar_ya = true;
    }
  }

  // 4. The driving element's camera still moves.
  if (conductor_vista != nullptr && c->IsAnimating()) {
    sigue = true;
    repintar_ya = true;
  }

  // 5. The fleet.
  if (datos != nullptr) {
    TControlFlota& flota = datos->flota;
    if (flota.Is_Active_Without_Selection()) {
      if (cfg.Animate_Extrapolating && !Global_Loader_Busy()) {
        TDatosMovilMovingMap* movil = flota.Get_Current_Mobile();
        if (movil != nullptr && movil->Extrapolated_Position()) {
          sigue = true;
          repintar_ya = true;
        }
      }
    }
  }

  // 6. The view with heights repaints until its deadline.
  if (c->mode == 2 && fin_redibujo_continuo != 0) {
    sigue = true;
    if (static_cast<int32_t>(Tick_Vista() - fin_redibujo_continuo) >= 0) repintar_ya = true;
  }

  return seguir_animando || sigue;
}

bool TVisor_QuorvGPS_Comun::Start_Transition(TTransicionador3D& transicion, IDC_QuorvGPS& contexto,
                                             TElementoGPS* elemento, int32_t duracion) {
  if (elemento == nullptr) return false;
  transicion.tipo_camara = 2;
  TPuntoCoord posicion;
  float rotacion = -10.0f;
  bool rota = true;
  float velocidad = -1.0f;
  int32_t tipo = 2;
  float escala = -1.0f;
  if (!elemento->GetCoordsView(0, posicion, rotacion, rota, velocidad, tipo, 2, escala) || !posicion.Rellenado())
    return false;
  if (velocidad > -0.5f && !(escala > 0.0f)) escala = Auto_Zoom_Factor(velocidad, contexto);
  return transicion.Start(contexto, elemento, posicion, duracion, escala, rotacion);
}

void TVisor_QuorvGPS_Comun::Adjust_3D_Height_Range() {}

void TVisor_QuorvGPS_Comun::Update_Route_Points_Ahead() {}
