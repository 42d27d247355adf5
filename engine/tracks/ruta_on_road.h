#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/base/vectores.h"

// One point of a route on the road network: the node reached, the road that leads there, its length
// and the speed and time along it.
struct TPuntRutaOnRoad {
  int32_t nodo = -1;
  int32_t nodo_previo = -1;
  int32_t carretera = -1;
  float longitud = 0.0f;
  // Metres per second, at least 1.
  float velocidad = 1.0f;
  // Seconds: length / speed.
  float tiempo = 0.0f;
  uint8_t nivel = 0;
  int32_t extra = 0;
  // Above 20 m/s.
  uint8_t rapido = 0;
};

// The on-road data of a route calculated on the road networks: its points and the figures the
// calculation leaves.
class QUORV_API TRutaOnRoad {
 public:
  static constexpr float kVelocidadMinima = 1.0f;
  static constexpr float kVelocidadRapida = 20.0f;

  TRutaOnRoad() = default;
  TRutaOnRoad(TRutaOnRoad const&) = delete;
  TRutaOnRoad& operator=(TRutaOnRoad const&) = delete;

  // A point reached by road `carretera` from the node before, `longitud` metres at `velocidad` m/s.
  void Add_Point(int32_t nodo, int32_t carretera, float longitud, float velocidad, float factor_tiempo);
  void Clear();
  int32_t Count() const { return puntos.Count(); }

  VectorQ<TPuntRutaOnRoad> puntos;
  // The first stretch not detailed yet.
  int32_t Detailed_Up_To = 0;
  // Seconds: the engine's search, the main-road route, the whole calculation, then the request's
  // times (until the search, search, post-processing, detailing) and one kept free.
  float Tiempos[8] = {};
  // The request's counts: attempts, further passes allowed, lowest penalty code.
  int32_t Intentos = 0;
  int32_t Mas_Pasadas = 0;
  int32_t Penalizacion = 0;
};
