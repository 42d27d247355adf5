#include <algorithm>

#include "engine/facade/config.h"
#include "engine/graphics/idc_quorv_gps.h"
#include "engine/viewer/visor_quorv_gps_comun.h"

void TVisor_QuorvGPS_Comun::Set_View_Driver(TElementoGPS* elemento, bool animar, int32_t duracion) {
  if (transicionador.activo && elemento != &transicionador) transicionador.Stop();
  if (!animar || duracion_ultimo_pintado >= kPintadoLentoMs || elemento == nullptr || dc == nullptr) {
    conductor_vista = elemento;
    return;
  }
  if (Start_Transition(transicionador, *dc, elemento, duracion)) {
    elemento_a_seguir = elemento;
    dc->camera_animation = true;
    Start_CPU100_Mode();
    conductor_vista = &transicionador;
  } else {
    conductor_vista = elemento;
  }
}

float TVisor_QuorvGPS_Comun::Auto_Zoom_Factor(float velocidad) {
  TConfig& cfg = TConfig::Global();
  if (static_cast<int>(cfg.Autozoom_MovingMap) == 0 || !(velocidad > -0.5f) || cfg.OffRoadOnRoadMode != 1)
    return -1.0f;
  bool const tres_d = dc != nullptr && dc->mode != 0;
  float a = tres_d ? static_cast<float>(cfg.Autozoom_Scale_0Kmh_3D) : static_cast<float>(cfg.Autozoom_Scale_0Kmh_2D);
  float b =
      tres_d ? static_cast<float>(cfg.Autozoom_Scale_100Kmh_3D) : static_cast<float>(cfg.Autozoom_Scale_100Kmh_2D);
  if (a < 0.001f) a = 1.0f;
  if (b < 0.001f) b = 2.77777f;
  return 1.0f / std::max(a, b * velocidad * 3.6f * 0.01f);
}
