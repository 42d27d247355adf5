/*
 * Derives a hit test's tolerances from the one in metres and clears its polyline results, leaving
 * the request itself as it was.
 */
#include "engine/maps/vector_hit_query.h"

#include "engine/geo/proyeccion.h"

namespace {

// 1 / (6 500 000 x pi): metres to degrees (times 180) on the sphere hit tests measure on.
constexpr double kGradosPorMetro180 = 4.897075172058318e-8;

}  // namespace

void TVectorHitQuery::Update_Tolerance() {
  if (tolerancia_metros < 0.0f) tolerancia_metros = kToleranciaDefecto;
  // 10 m gives about 0.000088 degrees.
  tolerancia_grados = static_cast<float>(static_cast<double>(tolerancia_metros) * 180.0 * kGradosPorMetro180);
  bool en_grados = id_proyeccion == 0;
  if (!en_grados) {
    TProyeccionStock const proyeccion(id_proyeccion);
    en_grados = !proyeccion.Is_Metric();
  }
  // From here the field holds degrees, so it must be set in metres again before another call.
  if (en_grados) tolerancia_metros = tolerancia_grados;
  tolerancia_cuadrado = tolerancia_metros * tolerancia_metros;
}

void TVectorHitQuery::Reset_Results() {
  vertice = -1;
  segmento = -1;
  punto_cercano = TPuntoCoord();
  punto_xy = vector2D();
  distancia_recorrida = 0.0f;
  rumbo = -1.0f;
}
