#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/campos.h"
#include "engine/geo/punto_coord.h"

class TContenedor;

// What a line answers about one moment of its recording (`Position_At_Time`): the caller sets the
// request flags and the field, the line fills what they ask.
class QUORV_API TTrackTimeQuery {
 public:
  static constexpr int32_t kPosicion = 0x1;
  // The heading smoothed across the neighbouring step.
  static constexpr int32_t kRumboSuave = 0x2;
  static constexpr int32_t kAltitud = 0x10;
  static constexpr int32_t kAltitud2 = 0x20;
  static constexpr int32_t kInclinacion = 0x40;
  static constexpr int32_t kVelocidad = 0x200;
  static constexpr int32_t kAdjuntos = 0x800;
  static constexpr int32_t kValorCampo = 0x1000;
  static constexpr int32_t kRumbo = 0x2000;
  // The heading as a bearing (clockwise from north) instead of an angle from east.
  static constexpr int32_t kRumboGirado = 0x4000;

  int32_t peticion = 0;
  TEnumCampo campo = -1;
  uint8_t tras_final = 0;
  uint8_t dentro = 0;
  TPuntoCoord posicion;
  float rumbo = 0.0f;  // radians
  float reservado_inicio = 0.0f;
  float altitud = 0.0f;
  float altitud2 = 0.0f;
  float inclinacion = 0.0f;  // bank angle, radians
  float vario_inicio = 0.0f;
  float velocidad = 0.0f;
  float reservado = 0.0f;
  float valor_campo = 0.0f;
  TContenedor* adjuntos = nullptr;  // not owned
  double tiempo_desde_tramo = 0.0;  // seconds
};
