#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/elements/elemento_gps.h"
#include "engine/geo/punto_coord.h"

class IDC_QuorvGPS;

// The element that flies the camera from its place to another element's (when the view starts
// following an object or switches between 2D and 3D). While it flies it drives the view. It belongs
// to no collection.
//
// The flight speeds up evenly over its first half; over the second half the braking is worked out
// again at every step from what remains, so that the camera arrives exactly when the time is up, on
// the target's latest position even when the target moved meanwhile. Scales are kept in the map
// context's focal units (the camera distance in metres that shows them). User-interface thread.
class QUORV_API TTransicionador3D : public TElementoGPS {
 public:
  // Results of Step.
  static constexpr int32_t kInactivo = 0;
  static constexpr int32_t kVolando = 1;
  static constexpr int32_t kTerminado = 2;
  // A flight lasts 3.3333333 ms per pixel of screen distance, at most 7 s; below 100 ms (30 pixels)
  // the target is taken over at once, below 1 m too.
  static constexpr double kMsPorPixel = 3.3333333;
  static constexpr double kDuracionMinimaMs = 100.0;
  static constexpr int32_t kDuracionMaximaMs = 7000;
  static constexpr double kDistanciaMinima = 1.0;
  // Screen distance of a point the projection cannot take.
  static constexpr double kPixelesFuera = 10000.0;
  // Scale modes: bit 0 animates to a target scale, bit 1 passes through a middle scale.
  static constexpr int32_t kEscalaObjetivo = 1;
  static constexpr int32_t kEscalaMedia = 2;

  TTransicionador3D() : TElementoGPS(TipoObj_Generico, nullptr) {}
  TTransicionador3D(TTransicionador3D const&) = delete;
  TTransicionador3D& operator=(TTransicionador3D const&) = delete;
  ~TTransicionador3D() override = default;

  // Starts a flight from the view's centre to `objetivo` (the element's position: the element, not
  // owned, may move during the flight and is asked again at every step). A duration below 1 ms is
  // taken from the screen distance; a target scale (view units) of 1e-6 or more is zoomed to; a
  // target rotation above -0.5 is reported at the end. False when no flight is needed.
  bool Start(IDC_QuorvGPS& contexto, TElementoGPS* elemento, TPuntoCoord const& objetivo, int32_t duracion_ms,
             float escala, float rotacion);
  // Advances the flight to the view's tick: kInactivo when none runs or the target stopped answering
  // (the flight then ends), kVolando, or kTerminado on the step that arrives.
  int32_t Step(IDC_QuorvGPS& contexto);
  // Ends the flight at once (its target is going away).
  void Stop();

  // The camera position, the target rotation, no rotate flag, the camera kind and, while a scale
  // mode is set, the current scale (else -1.0); answers whether a flight runs.
  bool GetCoordsView(int32_t punto, TPuntoCoord& posicion, float& rumbo, bool& rota, float& velocidad_sal,
                     int32_t& tipo_camara_sal, int32_t modo, float& escala) override;

  // ---- Fields, in order ----
  int32_t duracion = 0;
  float distancia = 0.0f;
  float media_distancia = 0.0f;
  uint32_t tick_inicio = 0;
  uint32_t tick_ultimo_paso = 0;
  uint32_t tick_inicio_copia = 0;
  uint32_t tick_fin = 0;
  TPuntoCoord posicion_inicio;
  TPuntoCoord posicion_objetivo;
  TPuntoCoord posicion_camara;
  // Metres per second, and metres per second squared.
  float velocidad = 0.0f;
  float aceleracion = 0.0f;
  float rumbo_camara = 0.0f;
  float rotacion_objetivo = 0.0f;
  int32_t modo_escala = 0;
  float escala_inicio = 0.0f;
  float escala_objetivo = 0.0f;
  float escala_media = 0.0f;
  // View units; -1.0 until a step computed one.
  float escala_actual = -1.0f;
  bool activo = false;
  int32_t tipo_camara = 2;
  // Not owned.
  TElementoGPS* elemento_objetivo = nullptr;
};
