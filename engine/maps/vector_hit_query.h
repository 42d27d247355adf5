#pragma once

#include <cstdint>

#include "engine/base/export.h"
#include "engine/geo/punto_coord.h"
#include "engine/gl3d/vector2d.h"

// The query record of a hit test at a point. The map-set queries fill the first block (a feature of a
// vector map); polylines and the line elements built on them use the second. The two blocks read the
// 16-bit slot and the flags differently, so each reading has a member of its own.
class QUORV_API TVectorHitQuery {
 public:
  // Request flags of polyline hit tests.
  static constexpr uint32_t kVertices = 1;
  static constexpr uint32_t kSegmentos = 2;
  static constexpr uint32_t kPuntoCercano = 4;
  static constexpr uint32_t kDistanciaRecorrida = 8;
  // Segments only when no vertex lies within the tolerance; also asks for the bearing, looking
  // `anticipacion` metres ahead.
  static constexpr uint32_t kSegmentosSinVertice = 16;
  // A negative tolerance in metres stands for this.
  static constexpr float kToleranciaDefecto = 10.0f;

  TVectorHitQuery() = default;

  // A negative tolerance in metres becomes 10 m; the tolerance in degrees follows on a sphere of
  // 6 500 000 m, and replaces the tolerance in metres when the query works in degrees (projection id
  // 0) or in a projection whose units are not metres; the squared tolerance follows.
  void Update_Tolerance();
  // Every result back to its value at construction.
  void Reset_Results();

  // ---- Feature queries of the map set ----
  void* rasgo = nullptr;  // the feature found, not owned
  int32_t celda = -1;
  int16_t clase_escala = 0;
  int32_t cuenta = 0;
  float distancia = -1.0f;
  float distancia2 = -1.0f;
  float tolerancia = 100.0f;
  // The second asks for the nearest feature.
  uint8_t opciones[2] = {0, 0};
  // The first two: level and feature index of the hit.
  int32_t indices[4] = {-1, -1, -1, -1};
  TPuntoCoord posicion;
  int32_t resultado = 0;
  float distancia3 = -1.0f;

  // ---- Polyline and line-element queries ----
  // The range of points a line element searches (-1 none).
  int32_t primero = -1;
  int32_t ultimo = -1;
  // Stock id of the projection the test works in; 0 in degrees.
  uint16_t id_proyeccion = 0;
  uint32_t flags = 0;
  float tolerancia_metros = -1.0f;
  float tolerancia_grados = 0.0f;
  float tolerancia_cuadrado = 0.0f;
  // Metres: line elements stop looking beyond it (-1 none).
  float limite_distancia = -1.0f;
  // Metres looked ahead of the hit for its bearing (the bearing span); 1 or below takes the bearing of
  // the segment hit.
  float anticipacion = 100.0f;
  // Results: the vertex hit (as an offset from the range start for line elements), the segment hit
  // (the point count for the closing segment of a closed polyline), the nearest point, its distance
  // along the line in metres and the bearing there in radians.
  int32_t vertice = -1;
  int32_t segmento = -1;
  TPuntoCoord punto_cercano;
  // The nearest point in the query's units (projected, or degrees), before it is made a position.
  vector2D punto_xy;
  float distancia_recorrida = 0.0f;
  float rumbo = -1.0f;
};
